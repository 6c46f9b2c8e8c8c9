/*
 * Fetches the word-vector matrix and its tokenizer, records which commit and checksums were
 * stored, and later loads a table from exactly those files. fetch() resolves the main branch once,
 * pins both files from the listing, downloads through ModelHubClient and writes the JSON record
 * last. loadRecorded() works from that record and the cache alone, and gives null if either file
 * is absent or differs. The record is the link between the two, so its keys must stay the same in
 * both directions.
 */
#include "models/local/WordVectorFiles.h"

#include "base/AppPaths.h"
#include "base/Endpoints.h"
#include "models/HttpTypes.h"
#include "models/Transport.h"
#include "models/local/LocalLLMLogging.h"
#include "vault/WordVectorTable.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>

using namespace Qt::StringLiterals;

namespace WordVectorFiles {

namespace {

QCoro::Task<QByteArray> getBody(QUrl url, QString what, std::stop_token token)
{
    HttpRequest request = HttpRequest::make(url);
    request.setHeader("Accept-Encoding", "identity");
    const HttpReply reply = co_await sendRetryingIdempotent(request, token);
    if (!reply.response.isSuccess())
        throw ModelDownloadError(u"The model hub could not send %1 (status %2)."_s.arg(what).arg(reply.response.status));
    co_return reply.body;
}

} // namespace

QString defaultRecordPath()
{
    return AppPaths::dataFile(u"word-vectors.json"_s);
}

// Git hashes a header before the contents: five bytes are hashed as "blob 5", a zero byte, then
// the bytes. The zero is added separately because a plain string literal would end at it.
QString gitBlobID(const QByteArray &bytes)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QByteArray header = QByteArray("blob ") + QByteArray::number(bytes.size()) + QByteArray(1, '\0');
    hash.addData(header);
    hash.addData(bytes);
    return QString::fromLatin1(hash.result().toHex());
}

// Derives a positive id from the matrix checksum, so the same matrix gives the same id on each
// load. The first eight hex digits are read as 32 bits and the top bit is cleared to fit an int:
// "80000005" gives 5. A result of 0, as from "80000000", or an unreadable checksum gives 1.
int tableID(const Record &record)
{
    const QString sha = record.sha256.value(matrixFile);
    bool ok = false;
    const int id = int(sha.left(8).toUInt(&ok, 16) & 0x7fffffffu);
    return ok && id > 0 ? id : 1;
}

// A missing, malformed or incomplete record all give nothing, so callers have one case to handle.
// Broken JSON becomes an empty object and fails the checks at the end.
std::optional<Record> readRecord(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    Record record { object.value(u"repository"_s).toString(), object.value(u"revision"_s).toString(), {} };
    const QJsonObject files = object.value(u"sha256"_s).toObject();
    for (auto it = files.begin(); it != files.end(); ++it)
        record.sha256.insert(it.key(), it.value().toString());
    // Both files need a full SHA-256 and the revision must be a commit, since a branch name could
    // come to mean other files.
    if (record.repository.isEmpty() || !ModelHubCache::isHex(record.revision, 40)
        || !ModelHubCache::isHex(record.sha256.value(matrixFile), 64)
        || !ModelHubCache::isHex(record.sha256.value(tokenizerFile), 64))
        return std::nullopt;
    return record;
}

QCoro::Task<Record> fetch(QUrl hub, ModelHubCache cache, QString recordPath, ModelHubClient::Progress progress,
    std::stop_token token)
{
    // One resolution of the revision; everything after it names the commit.
    auto resolving = getBody(Endpoints::appending(hub, QString(u"api/models/"_s + repository + u"/revision/main"_s)),
        u"the model listing"_s, token);
    const QByteArray revisionJson = co_await resolving;
    const QString commit = QJsonDocument::fromJson(revisionJson).object().value(u"sha"_s).toString().toLower();
    if (!ModelHubCache::isHex(commit, 40))
        throw ModelDownloadError(u"The model hub did not say which version of the word vectors it sends."_s);
    auto listing = getBody(Endpoints::appending(hub, QString(u"api/models/"_s + repository + u"/tree/"_s + commit)),
        u"the model listing"_s, token);
    const QByteArray treeJson = co_await listing;
    QString tokenizerBlob;
    QString matrixSha;
    for (const QJsonValue &entry : QJsonDocument::fromJson(treeJson).array()) {
        const QJsonObject file = entry.toObject();
        const QString path = file.value(u"path"_s).toString();
        // The two files are listed differently: the tokenizer's own "oid" is a git blob id (SHA-1,
        // 40 digits), while the matrix's checksum is the "oid" inside "lfs" (SHA-256, 64 digits).
        if (path == tokenizerFile)
            tokenizerBlob = file.value(u"oid"_s).toString().toLower();
        if (path == matrixFile)
            matrixSha = file.value(u"lfs"_s).toObject().value(u"oid"_s).toString().toLower();
    }
    if (!ModelHubCache::isHex(tokenizerBlob, 40))
        throw ModelDownloadError(u"The model hub's listing does not name %1."_s.arg(tokenizerFile));
    auto tokenizerGet = getBody(
        Endpoints::appending(hub, QString(repository + u"/resolve/"_s + commit + u'/' + tokenizerFile)), tokenizerFile,
        token);
    const QByteArray tokenizer = co_await tokenizerGet;
    // The git id proves the bytes belong to this commit; their SHA-256 can then serve as the pin
    // for the download that is kept.
    if (gitBlobID(tokenizer) != tokenizerBlob)
        throw ModelDownloadError(
            u"The downloaded file %1 did not match the model hub's listing, so it was not kept."_s.arg(tokenizerFile));
    const QString tokenizerSha = QString::fromLatin1(QCryptographicHash::hash(tokenizer, QCryptographicHash::Sha256).toHex());
    QHash<QString, QString> pinned { { tokenizerFile, tokenizerSha } };
    // Without a listed checksum the matrix is simply not pinned, and snapshot() then relies on the
    // one the hub publishes.
    if (ModelHubCache::isHex(matrixSha, 64))
        pinned.insert(matrixFile, matrixSha);

    ModelHubClient client(hub, cache);
    // Passing the commit as the revision keeps the download on the version the pins were made for.
    auto downloading = client.snapshot(repository, commit, { matrixFile, tokenizerFile }, progress, token, pinned);
    const QString folder = co_await downloading;
    Record record { repository, commit, {} };
    for (const QString &name : { matrixFile, tokenizerFile }) {
        // The checksum is read back from the stored link, so the record names the blob that is
        // really in the cache.
        const auto sha = cache.blobSha256(repository, folder + u'/' + name);
        if (!sha)
            throw ModelDownloadError(u"Could not store %1 in %2."_s.arg(name, folder));
        record.sha256.insert(name, *sha);
    }
    QJsonObject files;
    for (auto it = record.sha256.cbegin(); it != record.sha256.cend(); ++it)
        files.insert(it.key(), it.value());
    // QSaveFile replaces the old record only on commit(), so a failed write leaves the earlier one
    // in place. Coming after the download, a new record never names files that were not stored.
    QSaveFile out(recordPath);
    if (recordPath.isEmpty() || !out.open(QIODevice::WriteOnly))
        throw ModelDownloadError(u"Could not record the word vectors."_s);
    out.write(QJsonDocument(QJsonObject { { u"repository"_s, repository }, { u"revision"_s, commit },
                                { u"sha256"_s, files } })
                  .toJson());
    if (!out.commit())
        throw ModelDownloadError(u"Could not record the word vectors."_s);
    qCInfo(lcLocalLLM) << "Word vectors recorded at" << commit;
    co_return record;
}

// Makes no request of its own, but may read both files in full, so it can block for a while.
std::shared_ptr<const WordEmbedding> loadRecorded(const QString &recordPath, const ModelHubCache &cache)
{
    const std::optional<Record> record = readRecord(recordPath);
    if (!record)
        return nullptr;
    QHash<QString, QString> paths;
    for (const QString &name : { matrixFile, tokenizerFile }) {
        const auto path = cache.cachedFile(record->repository, record->revision, name);
        // The checks run from cheap to costly: the link exists, its blob has the recorded name,
        // and only then are the bytes confirmed, which may mean hashing the whole file. A blob
        // without a checksum name compares as unequal and also gives null.
        if (!path || cache.blobSha256(record->repository, *path) != record->sha256.value(name)
            || !cache.holdsRecordedBytes(record->repository, *path))
            return nullptr;
        paths.insert(name, *path);
    }
    return WordVectorTable::fromFiles(paths.value(matrixFile), paths.value(tokenizerFile), tableID(*record));
}

} // namespace WordVectorFiles
