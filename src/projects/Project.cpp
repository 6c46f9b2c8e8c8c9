/*
 * Turns projects and their files into JSON and back, for the local file and for the mirror's file
 * list. Each type converts itself through toJson and fromJson, and two templates wrap those in one
 * compact array. Decoding is all or nothing: a bad key throws JsonDecodeError inside, and the
 * array decoder turns that into an empty optional.
 */
#include "projects/Project.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

QJsonObject ProjectFile::toJson() const
{
    return { { u"id"_s, JsonCoding::uuidText(id) }, { u"filename"_s, filename }, { u"text"_s, text },
        { u"addedAt"_s, JsonCoding::secondsSinceReferenceDate(addedAt) } };
}

ProjectFile ProjectFile::fromJson(const QJsonObject &object)
{
    // The values fill ProjectFile by position, so their order must match its field order. Braces
    // evaluate left to right, so the first bad key in this order is the one that throws.
    return { JsonCoding::requireUuid(object, u"id"_s), JsonCoding::requireString(object, u"filename"_s),
        JsonCoding::requireString(object, u"text"_s), JsonCoding::requireDate(object, u"addedAt"_s) };
}

QJsonObject Project::toJson() const
{
    QJsonArray fileArray;
    for (const ProjectFile &file : files)
        fileArray.append(file.toJson());
    return { { u"id"_s, JsonCoding::uuidText(id) }, { u"name"_s, name }, { u"instructions"_s, instructions },
        { u"files"_s, fileArray }, { u"createdAt"_s, JsonCoding::secondsSinceReferenceDate(createdAt) },
        { u"updatedAt"_s, JsonCoding::secondsSinceReferenceDate(updatedAt) } };
}

Project Project::fromJson(const QJsonObject &object)
{
    Project project;
    project.id = JsonCoding::requireUuid(object, u"id"_s);
    project.name = JsonCoding::requireString(object, u"name"_s);
    project.instructions = JsonCoding::requireString(object, u"instructions"_s);
    for (const QJsonValue &value : JsonCoding::requireArray(object, u"files"_s)) {
        // toObject() gives an empty object for any other value, so without this check the error
        // would blame a missing "id" instead of "files".
        if (!value.isObject())
            throw JsonDecodeError(u"files"_s);
        project.files.append(ProjectFile::fromJson(value.toObject()));
    }
    project.createdAt = JsonCoding::requireDate(object, u"createdAt"_s);
    project.updatedAt = JsonCoding::requireDate(object, u"updatedAt"_s);
    return project;
}

namespace ProjectCoding {

namespace {

template <typename T>
std::optional<QList<T>> decodeArray(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Empty input is a parse error and gives nullopt, while "[]" gives an empty list, so callers
    // can tell unreadable from empty.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<T> items;
    try {
        for (const QJsonValue &value : document.array()) {
            if (!value.isObject())
                return std::nullopt;
            items.append(T::fromJson(value.toObject()));
        }
    } catch (const JsonDecodeError &) {
        // Items decoded so far are dropped: if the second of three projects lacks "name", the
        // result is nullopt, not a list of one.
        return std::nullopt;
    }
    return items;
}

template <typename T>
QByteArray encodeArray(const QList<T> &items)
{
    QJsonArray array;
    for (const T &item : items)
        array.append(item.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray encode(const QList<Project> &projects)
{
    return encodeArray(projects);
}

std::optional<QList<Project>> decode(const QByteArray &json)
{
    return decodeArray<Project>(json);
}

QByteArray encodeFiles(const QList<ProjectFile> &files)
{
    return encodeArray(files);
}

std::optional<QList<ProjectFile>> decodeFiles(const QByteArray &json)
{
    return decodeArray<ProjectFile>(json);
}

} // namespace ProjectCoding
