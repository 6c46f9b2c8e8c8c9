#include "context/documents/AttachedDocument.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace DocumentSearchLogic {

QJsonObject OutlineEntry::toJson() const
{
    return QJsonObject { { QStringLiteral("title"), title }, { QStringLiteral("page"), page } };
}

OutlineEntry OutlineEntry::fromJson(const QJsonObject &object)
{
    return OutlineEntry { JsonCoding::requireString(object, QStringLiteral("title")),
        JsonCoding::requireInt(object, QStringLiteral("page")) };
}

QString indexedDocumentNote(const DocumentInfo &info)
{
    return QStringLiteral("\nThe user has attached a document named \"") + info.filename
        + QStringLiteral("\":\n<document>\n[indexed document id=") + info.id + QStringLiteral(" pages=")
        + QString::number(info.pageCount)
        + QStringLiteral("] Too long to include in full. It is indexed on the user's computer: passages relevant to "
                         "each message are added automatically, and search_document / read_document_pages fetch "
                         "more.\n</document>");
}

QStringList indexedDocumentIDs(const QStringList &texts)
{
    static const QRegularExpression marker(QStringLiteral(R"(\[indexed document id=([0-9A-Fa-f-]{36}) pages=\d+\])"));
    QStringList ids;
    if (!marker.isValid())
        return ids;
    QSet<QString> seen;
    for (const QString &text : texts) {
        auto matches = marker.globalMatch(text);
        while (matches.hasNext()) {
            const QString id = matches.next().captured(1).toUpper();
            if (!seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
    }
    return ids;
}

} // namespace DocumentSearchLogic

QJsonObject StoredDocument::toJson() const
{
    QJsonArray outlineArray;
    for (const auto &entry : outline)
        outlineArray.append(entry.toJson());
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("filename"), filename },
        { QStringLiteral("pages"), QJsonArray::fromStringList(pages) },
        { QStringLiteral("outline"), outlineArray },
        { QStringLiteral("createdAt"), JsonCoding::toJson(createdAt) },
    };
}

StoredDocument StoredDocument::fromJson(const QJsonObject &object)
{
    StoredDocument document;
    document.id = JsonCoding::requireString(object, QStringLiteral("id"));
    document.filename = JsonCoding::requireString(object, QStringLiteral("filename"));
    for (const QJsonValue &page : JsonCoding::requireArray(object, QStringLiteral("pages"))) {
        if (!page.isString())
            throw JsonDecodeError(QStringLiteral("pages"));
        document.pages.append(page.toString());
    }
    for (const QJsonValue &entry : JsonCoding::requireArray(object, QStringLiteral("outline"))) {
        if (!entry.isObject())
            throw JsonDecodeError(QStringLiteral("outline"));
        document.outline.append(DocumentSearchLogic::OutlineEntry::fromJson(entry.toObject()));
    }
    document.createdAt = JsonCoding::requireDate(object, QStringLiteral("createdAt"));
    return document;
}
