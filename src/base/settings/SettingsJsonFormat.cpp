#include "base/settings/SettingsJsonFormat.h"

#include "base/Logging.h"
#include "base/PrivateFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace SettingsJsonFormat {

namespace {

// Bytes are kept as {"$data": "<base64>"}; nothing else is written as an object with that one key.
const QString dataTag = u"$data"_s;

QJsonValue toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            array.append(toJson(element));
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object.insert(it.key(), toJson(it.value()));
        return object;
    }
    default:
        break;
    }
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    if (value.canConvert<QString>())
        return value.toString();
    qCWarning(lcBase) << "Settings: a value of type" << value.typeName() << "cannot be stored";
    return QJsonValue::Null;
}

QVariant fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toVariant(); // qlonglong for integers, double otherwise
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        bool allText = !array.isEmpty();
        QVariantList list;
        list.reserve(array.size());
        for (const QJsonValue &element : array) {
            allText = allText && element.isString();
            list.append(fromJson(element));
        }
        if (allText) {
            QStringList texts;
            texts.reserve(list.size());
            for (const QVariant &element : std::as_const(list))
                texts.append(element.toString());
            return texts;
        }
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.size() == 1 && object.value(dataTag).isString())
            return QByteArray::fromBase64(object.value(dataTag).toString().toLatin1());
        QVariantMap map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

void setAside(QIODevice &device)
{
    auto *file = qobject_cast<QFile *>(&device);
    if (!file) {
        qCWarning(lcBase) << "Settings: the settings data is not a JSON object";
        return;
    }
    const QString copy = file->fileName() % u".unreadable-"_s
        % QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
    if (QFile::exists(copy) || QFile::copy(file->fileName(), copy))
        qCWarning(lcBase) << "Settings: the settings file is not a JSON object; a copy was kept as"
                          << QFileInfo(copy).fileName();
    else
        qCWarning(lcBase) << "Settings: the settings file is not a JSON object and no copy could be kept";
}

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // QSettings reports FormatError and writes the next change over the file: keep a copy.
        setAside(device);
        return false;
    }
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QVariant value = fromJson(it.value());
        if (value.isValid())
            map.insert(it.key(), value);
    }
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(it.key(), toJson(it.value()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // The settings name accounts, folders and repositories: for the user's eyes only.
    if (auto *file = qobject_cast<QFileDevice *>(&device))
        (void)PrivateFiles::restrict(*file);
    return device.write(bytes) == bytes.size();
}

} // namespace

QSettings::Format format()
{
    static const QSettings::Format registered = QSettings::registerFormat(u"json"_s, readJson, writeJson);
    return registered;
}

QString encodedKey(const QString &name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'%')
            key += u"%25";
        else if (c == u'/')
            key += u"%2F";
        else if (c == u'\\')
            key += u"%5C";
        else
            key += c;
    }
    return key;
}

QString decodedKey(const QString &key)
{
    QString name;
    name.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QStringView rest = QStringView(key).sliced(i);
        if (rest.startsWith(u"%25")) {
            name += u'%';
            i += 2;
        } else if (rest.startsWith(u"%2F")) {
            name += u'/';
            i += 2;
        } else if (rest.startsWith(u"%5C")) {
            name += u'\\';
            i += 2;
        } else {
            name += key[i];
        }
    }
    return name;
}

} // namespace SettingsJsonFormat
