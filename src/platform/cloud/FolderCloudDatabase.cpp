/*
 * Stores each record as one JSON file in a folder and answers queries by scanning that folder.
 * Names become paths only through pathFor(), which saving, reading and deleting share. A query
 * decodes every candidate file, sorts the matching names and hands them to page(), which reads the
 * records again one by one. The names left over travel in the cursor, so the database keeps no
 * state between pages.
 */
#include "platform/cloud/FolderCloudDatabase.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView fileSuffix { ".record.json" };
// Counted in UTF-16 units before the suffix is added: a name of 200 gives a file name of 212.
constexpr qsizetype maximumNameLength = 200;

// Each value carries a type tag, because JSON alone cannot tell a date or Base64 bytes from plain
// text. Integers are written as text: a reader that holds JSON numbers as doubles would turn
// 9007199254740993 into 9007199254740992. The tags must match those in decodeValue().
QJsonObject encodeValue(const CloudValue &value)
{
    return std::visit(
        [](const auto &v) -> QJsonObject {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return { { u"type"_s, u"text"_s }, { u"value"_s, v } };
            else if constexpr (std::is_same_v<T, qint64>)
                return { { u"type"_s, u"integer"_s }, { u"value"_s, QString::number(v) } };
            else if constexpr (std::is_same_v<T, double>)
                return { { u"type"_s, u"double"_s }, { u"value"_s, v } };
            else if constexpr (std::is_same_v<T, QDateTime>)
                return { { u"type"_s, u"date"_s }, { u"value"_s, v.toUTC().toString(Qt::ISODateWithMs) } };
            else if constexpr (std::is_same_v<T, QByteArray>)
                return { { u"type"_s, u"bytes"_s }, { u"value"_s, QString::fromLatin1(v.toBase64()) } };
            else
                return { { u"type"_s, u"textList"_s }, { u"value"_s, QJsonArray::fromStringList(v) } };
        },
        value);
}

// The reverse of encodeValue(). An unknown tag, or a value whose JSON type does not fit its tag,
// gives none, and decode() then rejects the whole record.
std::optional<CloudValue> decodeValue(const QJsonObject &object)
{
    const QString type = object.value(u"type"_s).toString();
    const QJsonValue value = object.value(u"value"_s);
    if (type == u"text"_s && value.isString())
        return CloudValue(value.toString());
    if (type == u"integer"_s && value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        // Text that is no number or does not fit, such as "9223372036854775808", clears ok.
        return ok ? std::optional<CloudValue>(number) : std::nullopt;
    }
    if (type == u"double"_s && value.isDouble())
        return CloudValue(value.toDouble());
    if (type == u"date"_s && value.isString()) {
        const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        return date.isValid() ? std::optional<CloudValue>(date.toUTC()) : std::nullopt;
    }
    if (type == u"bytes"_s && value.isString()) {
        // Without the abort option, invalid characters would be skipped and different bytes
        // returned as if they were the stored ones.
        auto decoded
            = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? std::optional<CloudValue>(*decoded) : std::nullopt;
    }
    if (type == u"textList"_s && value.isArray()) {
        QStringList list;
        for (const QJsonValue &item : value.toArray()) {
            if (!item.isString())
                return std::nullopt;
            list.append(item.toString());
        }
        return CloudValue(list);
    }
    return std::nullopt;
}

// Whether the name can serve as a single file name. The leading dot rule also catches "." and
// "..", while "a/b" fails on its separator.
bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.size() > maximumNameLength || name.startsWith(u'.'))
        return false;
    return std::none_of(name.cbegin(), name.cend(),
        [](QChar c) { return c == u'/' || c == u'\\' || c == QChar::Null || c.category() == QChar::Other_Control; });
}

/// Orders two values of a sort field: dates, numbers and texts by value; a record without the
/// field (or with another type) after every record that has it.
bool sortsBefore(const std::optional<CloudValue> &a, const std::optional<CloudValue> &b, bool descending)
{
    // Decided before the direction is looked at, so records without the field come last in
    // descending order too. Two without it count as equal.
    if (!a || !b)
        return a.has_value() && !b.has_value();
    // Mixed types are grouped in the order of CloudValue's alternatives, in both directions: texts
    // come before integers. Past this point both hold the same type, which the std::get calls in
    // less rely on.
    if (a->index() != b->index())
        return a->index() < b->index();
    const auto less = [](const CloudValue &x, const CloudValue &y) {
        if (const auto *d = std::get_if<QDateTime>(&x))
            return *d < std::get<QDateTime>(y);
        if (const auto *i = std::get_if<qint64>(&x))
            return *i < std::get<qint64>(y);
        if (const auto *f = std::get_if<double>(&x))
            return *f < std::get<double>(y);
        if (const auto *s = std::get_if<QString>(&x))
            return *s < std::get<QString>(y);
        // Bytes and text lists have no order here; they count as equal and keep their listing
        // order.
        return false;
    };
    // Swapping the arguments, not negating the result, keeps equal values equal: 5 against 5 is
    // false both ways. A negated test would be true both ways, which std::stable_sort does not
    // allow.
    return descending ? less(*b, *a) : less(*a, *b);
}

} // namespace

// The root is made absolute once, so a later change of the working directory does not move the
// database.
FolderCloudDatabase::FolderCloudDatabase(QString root, QString userRecordName)
    : m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
    , m_userRecordName(std::move(userRecordName))
{
}

// Also true when the folder already exists. Fetching and deleting do not call this, so with no
// folder they fail in pathFor() with storageFailure.
bool FolderCloudDatabase::ensureRoot() const
{
    return QDir().mkpath(m_root);
}

QCoro::Task<CloudAccountStatus> FolderCloudDatabase::accountStatus()
{
    co_return ensureRoot() ? CloudAccountStatus::available : CloudAccountStatus::noAccount;
}

QCoro::Task<std::optional<QString>> FolderCloudDatabase::userRecordName()
{
    // A copy: g++ 12 moves a member named in co_return, which emptied the name after one call.
    co_return std::optional<QString>(m_userRecordName);
}

QString FolderCloudDatabase::pathFor(const QString &recordName) const
{
    if (!isPlainName(recordName))
        throw CloudError(CloudError::Code::invalidArguments);
    const QString rootCanonical = QFileInfo(m_root).canonicalFilePath();
    // The canonical path is empty when the folder does not exist.
    if (rootCanonical.isEmpty())
        throw CloudError(CloudError::Code::storageFailure);
    const QString path = m_root + u'/' + recordName + fileSuffix;
    // A file that is there may be a link: where it leads must stay inside the folder too.
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well. The
    // canonical path of a dangling link is empty and is refused below.
    if (info.exists() || info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        // The slash matters: with the root /data/rec, a target /data/rec2/x would pass a bare
        // prefix test.
        if (target.isEmpty() || !target.startsWith(rootCanonical + u'/'))
            throw CloudError(CloudError::Code::invalidArguments);
    }
    return path;
}

QByteArray FolderCloudDatabase::encode(const CloudRecord &record)
{
    QJsonObject fields;
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it)
        fields.insert(it.key(), encodeValue(*it));
    const QJsonObject object { { u"recordType"_s, record.recordType }, { u"recordName"_s, record.recordName },
        { u"fields"_s, fields } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// All or nothing: one unreadable field rejects the record. If it were merely dropped, a caller
// that saves the record back would erase it from the file.
std::optional<CloudRecord> FolderCloudDatabase::decode(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (!object.value(u"recordType"_s).isString() || !object.value(u"recordName"_s).isString()
        || !object.value(u"fields"_s).isObject())
        return std::nullopt;
    CloudRecord record;
    record.recordType = object.value(u"recordType"_s).toString();
    record.recordName = object.value(u"recordName"_s).toString();
    const QJsonObject fields = object.value(u"fields"_s).toObject();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        if (!it->isObject())
            return std::nullopt;
        std::optional<CloudValue> value = decodeValue(it->toObject());
        if (!value)
            return std::nullopt;
        record.fields.insert(it.key(), std::move(*value));
    }
    return record;
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves the
// earlier record as it was. A failed write() is remembered and makes commit() return false, which
// is why only commit() is checked.
void FolderCloudDatabase::saveOne(const CloudRecord &record) const
{
    const QString path = pathFor(record.recordName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CloudError(CloudError::Code::storageFailure);
    file.write(encode(record));
    if (!file.commit())
        throw CloudError(CloudError::Code::storageFailure);
}

CloudRecord FolderCloudDatabase::readOne(const QString &recordName) const
{
    QFile file(pathFor(recordName));
    // Asked before opening, to tell a missing record (unknownItem) from a file that cannot be
    // opened (storageFailure).
    if (!file.exists())
        throw CloudError(CloudError::Code::unknownItem);
    if (!file.open(QIODevice::ReadOnly))
        throw CloudError(CloudError::Code::storageFailure);
    std::optional<CloudRecord> record = decode(file.readAll());
    // The name inside must match the one asked for. On a file system that ignores case, asking for
    // "Note" can open the file of "note"; that ends here as storageFailure.
    if (!record || record->recordName != recordName)
        throw CloudError(CloudError::Code::storageFailure);
    return *record;
}

// Results keep the order of the input, one for each record. A CloudError from one record becomes
// its result and the loop goes on; if a name occurs twice, the later save replaces the earlier.
QCoro::Task<QList<CloudRecordResult>> FolderCloudDatabase::saveRecords(QList<CloudRecord> records)
{
    if (!ensureRoot())
        throw CloudError(CloudError::Code::storageFailure);
    QList<CloudRecordResult> results;
    for (const CloudRecord &record : records) {
        try {
            saveOne(record);
            results.append({ record.recordName, record, std::nullopt });
        } catch (const CloudError &error) {
            results.append({ record.recordName, std::nullopt, error.code() });
        }
    }
    co_return results;
}

QCoro::Task<CloudRecord> FolderCloudDatabase::fetchRecord(QString recordName)
{
    co_return readOne(recordName);
}

// The contents are not decoded, so a file that no longer reads as a record can still be deleted.
QCoro::Task<void> FolderCloudDatabase::deleteRecord(QString recordName)
{
    QFile file(pathFor(recordName));
    if (!file.exists())
        throw CloudError(CloudError::Code::unknownItem);
    if (!file.remove())
        throw CloudError(CloudError::Code::storageFailure);
    co_return;
}

// Reads names in order until enough matches are found. Skipped names do not count towards the
// limit: for a, b, c, d with limit 2 and b deleted, the page holds a and c, and the cursor holds
// d. The rest may be gone by the next call, so a last page can be empty.
CloudQueryPage FolderCloudDatabase::page(const QString &recordType, QStringList names, int limit) const
{
    CloudQueryPage result;
    qsizetype next = 0;
    // A limit below 1 counts as 1; with 0 the loop would not run and the cursor would not advance.
    while (next < names.size() && result.matches.size() < std::max(limit, 1)) {
        const QString &name = names.at(next++);
        try {
            CloudRecord record = readOne(name);
            // A record that changed its type since the query began no longer matches.
            if (record.recordType == recordType)
                result.matches.append({ name, std::move(record), std::nullopt });
        } catch (const CloudError &error) {
            // A record deleted since the query began is simply gone.
            if (error.code() != CloudError::Code::unknownItem)
                result.matches.append({ name, std::nullopt, error.code() });
        }
    }
    if (next < names.size())
        result.cursor = CloudQueryCursor { names.mid(next), recordType };
    return result;
}

// Fixes the set and order of the names at this moment. Records added later do not show up in
// further pages, and a changed sort field does not move a record.
QCoro::Task<CloudQueryPage> FolderCloudDatabase::query(CloudQuery query, int limit)
{
    if (!ensureRoot())
        throw CloudError(CloudError::Code::storageFailure);
    struct Entry {
        QString name;
        std::optional<CloudValue> sortValue;
    };
    QList<Entry> entries;
    QDirIterator it(m_root, { u"*"_s + fileSuffix }, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        QFile file(it.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Files that do not read as records have no type, so no query matches them.
        const std::optional<CloudRecord> record = decode(file.readAll());
        // The file name must be the one derived from the record name, since page() finds the
        // record again by that name alone.
        if (!record || record->recordType != query.recordType || !isPlainName(record->recordName)
            || it.fileName() != record->recordName + fileSuffix)
            continue;
        std::optional<CloudValue> sortValue;
        if (query.sortField)
            sortValue = record->fields.value(*query.sortField);
        // value() gives a default CloudValue, an empty text, for a missing key. Resetting it makes
        // sortsBefore() see the field as absent rather than as the text "".
        if (query.sortField && !record->fields.contains(*query.sortField))
            sortValue.reset();
        entries.append({ record->recordName, std::move(sortValue) });
    }
    if (query.sortField) {
        // Stable, so records with equal sort values stay in the order the folder listing gave
        // them.
        std::stable_sort(entries.begin(), entries.end(),
            [&](const Entry &a, const Entry &b) { return sortsBefore(a.sortValue, b.sortValue, query.descending); });
    }
    QStringList names;
    names.reserve(entries.size());
    for (const Entry &entry : entries)
        names.append(entry.name);
    co_return page(query.recordType, std::move(names), limit);
}

// Does not scan the folder again: the cursor already holds the names in query order. If the folder
// has vanished, the names come back as matches with storageFailure rather than as a throw.
QCoro::Task<CloudQueryPage> FolderCloudDatabase::queryMore(CloudQueryCursor cursor, int limit)
{
    co_return page(cursor.recordType, std::move(cursor.remaining), limit);
}
