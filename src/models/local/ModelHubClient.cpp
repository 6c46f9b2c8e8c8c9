/*
 * Brings requested files of a repository into the hub cache, each stored under its SHA-256 and
 * linked from the folder of its commit. snapshot() first sends a HEAD request per file to learn
 * checksum, size, address and commit, and only then fetches bytes. fetchInto() starts or continues
 * a partial file, which snapshot() hashes, renames to its blob name and links. The order matters:
 * a blob name is given only after the hash matched, and the ref is written last.
 */
#include "models/local/ModelHubClient.h"

#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/Completion.h"
#include "models/HttpTypes.h"
#include "models/Transport.h"
#include "models/TransportError.h"
#include "models/local/LocalLLMLogging.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

// What the HEAD request settled about one file. The checksum doubles as the blob's file name, and
// the address is the redirect target when the hub gave one.
struct RemoteFile {
    QString name;
    QString sha256;
    qint64 size = -1; // unknown
    QUrl downloadUrl;
};

// Ends a request that is still running when its owner goes out of scope, as after a cancellation.
// Deletion is left to the event loop because the reply may still be emitting signals.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};
using ReplyPointer = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// The hub names a file's SHA-256 in its linked ETag (large files) or its ETag; either may be weak
// or quoted. Anything else (a Git blob's SHA-1, no header) gives nothing.
QString publishedSha256(const HttpResponse &head)
{
    QByteArray tag = head.header("X-Linked-Etag");
    if (tag.isEmpty())
        tag = head.header("ETag");
    tag = tag.trimmed();
    // The weak mark stands outside the quotes, so it has to go first: W/"ab12" becomes "ab12",
    // then ab12.
    if (tag.startsWith("W/"))
        tag = tag.mid(2);
    if (tag.size() >= 2 && tag.startsWith('"') && tag.endsWith('"'))
        tag = tag.mid(1, tag.size() - 2);
    const QString hash = QString::fromLatin1(tag).toLower();
    return ModelHubCache::isHex(hash, 64) ? hash : QString();
}

qint64 announcedSize(const HttpResponse &head)
{
    bool ok = false;
    // A redirect's Content-Length would count the redirect's own body, so it is used only for a
    // success answer. A missing or malformed number gives -1, which switches off the size checks
    // in fetchInto().
    qint64 size = head.header("X-Linked-Size").trimmed().toLongLong(&ok);
    if (!ok && head.isSuccess())
        size = head.header("Content-Length").trimmed().toLongLong(&ok);
    return ok && size >= 0 ? size : -1;
}

QString statusSentence(int status, const QString &fileName)
{
    if (status == 401 || status == 403 || status == 404)
        return u"The model file %1 is not available on the model hub (status %2)."_s.arg(fileName).arg(status);
    return u"The model hub could not send %1 (status %2)."_s.arg(fileName).arg(status);
}

bool makeFolder(const QString &path)
{
    // mkpath also succeeds when the folder already exists, so repeated downloads pass here.
    return QDir().mkpath(path);
}

// One GET of `url` into `partPath`, resuming after the bytes already there. `onBytes` gets the
// file's length as it grows.
QCoro::Task<void> fetchInto(QUrl url, QString partPath, qint64 expectedSize, QString fileName,
    std::function<void(qint64)> onBytes, std::stop_token token)
{
    QFile part(partPath);
    // ReadWrite creates a missing file but keeps the bytes of an earlier attempt, whose count
    // becomes the resume offset.
    if (!part.open(QIODevice::ReadWrite))
        throw ModelDownloadError(u"Could not write %1: %2"_s.arg(QFileInfo(partPath).fileName(), part.errorString()));
    qint64 offset = part.size();
    // More bytes than the file should have cannot be its beginning, so the download starts from
    // zero.
    if (expectedSize >= 0 && offset > expectedSize) {
        part.resize(0);
        offset = 0;
    }
    // All bytes are here, perhaps from a run stopped before hashing, so no request is sent; the
    // caller's hash decides whether they are right. An expected size of 0 also ends here, with the
    // empty file created.
    if (expectedSize >= 0 && offset == expectedSize)
        co_return;
    part.seek(offset);

    HttpRequest request = HttpRequest::make(url);
    // Sizes, offsets and the checksum all count the file's plain bytes, so a compressed transfer
    // would match none of them.
    request.setHeader("Accept-Encoding", "identity");
    if (offset > 0)
        request.setHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
    throwIfCancelled(token);
    ReplyPointer reply(Transport::network().get(request.request));

    enum class Accept { undecided, write, refuse };
    Accept accept = Accept::undecided;
    int status = 0;
    QString writeError;
    const auto decide = [&] {
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 206) {
            // Only a range that starts where the file ends can be appended.
            const QByteArray range = reply->rawHeader("Content-Range");
            // With 1000 bytes present, the answer must begin "bytes 1000-"; another start would
            // leave a gap or an overlap.
            const QByteArray expected = "bytes " + QByteArray::number(offset) + '-';
            accept = range.startsWith(expected) ? Accept::write : Accept::refuse;
        } else if (status >= 200 && status < 300) {
            // A plain success carries the whole file even if a range was asked for, so the old
            // bytes are dropped instead of appended to.
            part.resize(0);
            part.seek(0);
            offset = 0;
            accept = Accept::write;
        } else {
            accept = Accept::refuse;
        }
    };
    // Declared after the reply and the state its handlers use, so it is destroyed before them.
    // That disconnects the handlers before the deleter's abort() can emit further signals.
    QObject context;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &context, [&] {
        if (accept == Accept::undecided)
            decide();
        // The data is read even when refused, so an error page is drained and never reaches the
        // partial file.
        const QByteArray data = reply->readAll();
        if (accept != Accept::write || !writeError.isEmpty())
            return;
        // The abort finishes the reply and so ends the wait below. The stored text is thrown
        // there, ahead of the transport check, which would otherwise report this abort as a
        // timeout.
        if (part.write(data) != data.size()) {
            writeError = part.errorString();
            reply->abort();
            return;
        }
        onBytes(part.pos());
    });

    auto done = std::make_shared<AsyncDetail::Completion<void>>();
    QObject::connect(reply.get(), &QNetworkReply::finished, &context, [done] { done->setValue({}); });
    {
        // Either the reply finishing or a stop request ends the wait. The inner scope removes the
        // stop callback as soon as the wait is over.
        const std::stop_callback onStop(token, [done] { done->setValue({}); });
        if (!reply->isFinished())
            co_await done->wait();
    }
    // Bytes already written stay in the partial file, so a cancelled download can be resumed.
    throwIfCancelled(token);
    part.flush();
    if (!writeError.isEmpty())
        throw ModelDownloadError(u"Could not write %1: %2"_s.arg(fileName, writeError));
    // An answer without a body never signals readyRead, so its status is still unread here.
    if (accept == Accept::undecided)
        decide();
    const QNetworkReply::NetworkError error = reply->error();
    // Qt also reports HTTP statuses as errors: a 404 gives ContentNotFoundError with a valid
    // status and goes on to the status sentence. A refused connection lies below
    // ContentAccessDenied and counts as a transport failure.
    const bool transportFailure = error != QNetworkReply::NoError
        && (error < QNetworkReply::ContentAccessDenied
            || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    if (transportFailure) {
        // Cancellation and write errors have already been thrown, so a cancelled operation that
        // gets this far is reported as a timeout.
        if (error == QNetworkReply::OperationCanceledError)
            throw TransportError(TransportError::Code::timedOut, error);
        throw TransportError(TransportError::codeFor(error), error);
    }
    if (status == 416 || (status == 206 && accept == Accept::refuse)) {
        // The server cannot continue this file: start it again next time.
        part.resize(0);
        throw ModelDownloadError(u"The download of %1 could not be resumed; it will start again."_s.arg(fileName));
    }
    if (status < 200 || status >= 300)
        throw ModelDownloadError(statusSentence(status, fileName));
    // A short file is kept for resuming. One that is too long, or whose size is unknown, is left
    // to the caller's hash check.
    if (expectedSize >= 0 && part.size() < expectedSize)
        throw TransportError(TransportError::Code::connectionLost, QNetworkReply::RemoteHostClosedError);
}

} // namespace

ModelHubClient::ModelHubClient(QUrl endpoint, ModelHubCache cache)
    : m_endpoint(std::move(endpoint))
    , m_cache(std::move(cache))
{
}

// The arguments are taken by value because the coroutine goes on after the caller's temporaries
// are gone. The client itself must outlive the task, since the cache is used after each wait.
QCoro::Task<QString> ModelHubClient::snapshot(QString repositoryID, QString revision, QStringList fileNames,
    Progress progress, std::stop_token token, QHash<QString, QString> pinnedSha256)
{
    const QString folder = m_cache.repositoryFolder(repositoryID);
    if (folder.isEmpty())
        throw ModelDownloadError(u"“%1” is not a model repository identifier."_s.arg(repositoryID));
    // Files of unknown size add nothing to the total but do report bytes, so the fraction can pass
    // 1: with a total of 100, 150 bytes would give 1.5.
    const auto report = [&progress](double fraction) {
        if (progress)
            progress(std::clamp(fraction, 0.0, 1.0));
    };

    // Already here: no request at all.
    if (const auto commit = m_cache.commitFor(repositoryID, revision)) {
        const bool complete = std::all_of(fileNames.cbegin(), fileNames.cend(),
            [&](const QString &f) { return m_cache.cachedFile(repositoryID, *commit, f).has_value(); });
        if (complete) {
            report(1.0);
            co_return folder + u"/snapshots/"_s + *commit;
        }
    }

    // Resolve every file first, so progress can count all their bytes.
    QString commit;
    QList<RemoteFile> remote;
    for (const QString &fileName : fileNames) {
        const QUrl resolve
            = Endpoints::appending(m_endpoint, QString(repositoryID + u"/resolve/"_s + revision + u'/' + fileName));
        HttpRequest head = HttpRequest::make(resolve, "HEAD");
        // The redirect answer itself is wanted: the checksum, size and commit headers are read
        // from it, not from the address it points to.
        head.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        head.setHeader("Accept-Encoding", "identity");
        const HttpReply answer = co_await sendRetryingIdempotent(head, token);
        const int status = answer.response.status;
        if (status < 200 || status >= 400)
            throw ModelDownloadError(statusSentence(status, fileName));
        RemoteFile file;
        file.name = fileName;
        file.sha256 = publishedSha256(answer.response);
        // A pin and a published checksum must agree, whatever the letter case. A pin alone stands
        // in for a missing checksum if it is 64 hex digits; with neither, the file is refused
        // before any of its bytes are fetched.
        const QString pinned = pinnedSha256.value(fileName).toLower();
        if (!pinned.isEmpty() && !file.sha256.isEmpty() && pinned != file.sha256)
            throw ModelDownloadError(
                u"The model hub's checksum for %1 differs from the recorded one, so it was not downloaded."_s.arg(
                    fileName));
        if (file.sha256.isEmpty() && ModelHubCache::isHex(pinned, 64))
            file.sha256 = pinned;
        if (file.sha256.isEmpty())
            throw ModelDownloadError(
                u"The model hub published no SHA-256 checksum for %1, so it was not downloaded."_s.arg(fileName));
        file.size = announcedSize(answer.response);
        file.downloadUrl = resolve;
        if (status >= 300) {
            const QByteArray location = answer.response.header("Location");
            if (location.isEmpty())
                throw ModelDownloadError(statusSentence(status, fileName));
            // Location may be relative, so it is resolved against the request's address; an
            // absolute one replaces it.
            file.downloadUrl = resolve.resolved(QUrl::fromEncoded(location));
        }
        const QString fileCommit = QString::fromLatin1(answer.response.header("X-Repo-Commit").trimmed()).toLower();
        if (!ModelHubCache::isHex(fileCommit, 40))
            throw ModelDownloadError(u"The model hub did not say which version of %1 it sends."_s.arg(fileName));
        // The first file sets the commit and the others must name the same one, so a branch that
        // moves between two requests cannot mix versions in one snapshot folder.
        if (!commit.isEmpty() && commit != fileCommit)
            throw ModelDownloadError(u"The model repository changed during the download; try again."_s);
        commit = fileCommit;
        remote.append(file);
    }

    qint64 total = 0;
    // Unknown sizes count as 0. If all are unknown, the total stays 0 and only the final 1.0 is
    // reported.
    for (const RemoteFile &file : remote)
        total += std::max<qint64>(file.size, 0);
    qint64 finished = 0;
    const auto reportBytes = [&](qint64 bytes) {
        if (total > 0)
            report(static_cast<double>(finished + bytes) / static_cast<double>(total));
    };

    const QString blobs = folder + u"/blobs"_s;
    const QString snapshotFolder = folder + u"/snapshots/"_s + commit;
    if (!makeFolder(blobs) || !makeFolder(snapshotFolder) || !makeFolder(folder + u"/refs"_s))
        throw ModelDownloadError(u"Could not create the model folder %1."_s.arg(folder));

    for (const RemoteFile &file : remote) {
        const QString blob = blobs + u'/' + file.sha256;
        // The name is the content's hash, so two requested files with equal bytes share one blob
        // and are downloaded once.
        if (!QFileInfo::exists(blob)) {
            // Naming the partial file after the checksum keeps a resume from continuing a
            // different version of the same file.
            const QString partPath = blob + u".incomplete"_s;
            qCInfo(lcLocalLLM) << "Downloading" << file.name;
            std::function<void(qint64)> onBytes = reportBytes;
            co_await fetchInto(file.downloadUrl, partPath, file.size, file.name, onBytes, token);
            // The whole file is read back, since a resumed download includes bytes from earlier
            // runs. This happens on a pool thread to keep the calling thread free.
            auto hashJob = [partPath] { return ModelHubCache::sha256OfFile(partPath); };
            QFuture<QString> hashing = QtConcurrent::run(hashJob);
            const QString actual = co_await hashing;
            throwIfCancelled(token);
            if (actual != file.sha256) {
                // An unreadable file gives an empty hash and ends here too. If a full-length bad
                // file were left, the next fetchInto() would take it as complete and fail again.
                QFile::remove(partPath);
                throw ModelDownloadError(
                    u"The downloaded file %1 did not match its checksum and was deleted."_s.arg(file.name));
            }
            if (!QFile::rename(partPath, blob))
                throw ModelDownloadError(u"Could not store %1 in %2."_s.arg(file.name, blobs));
            // The record describes the blob file as it is now, so it can be made only after the
            // rename.
            m_cache.recordVerified(repositoryID, file.sha256);
        }
        const QString link = snapshotFolder + u'/' + file.name;
        std::error_code ignored;
        // create_symlink fails on an existing name, so an old link is removed first. A removal
        // that fails shows up as the link error below.
        std::filesystem::remove(link.toStdString(), ignored);
        std::error_code linkError;
        // The target is relative to the link: from snapshots/<commit>, two steps up is the
        // repository folder, so the links survive moving the cache.
        std::filesystem::create_symlink(
            QString(u"../../blobs/"_s + file.sha256).toStdString(), link.toStdString(), linkError);
        if (linkError)
            throw ModelDownloadError(u"Could not store %1 in %2."_s.arg(file.name, snapshotFolder));
        // Counted for blobs that were already present too, so progress advances past files that
        // needed no download.
        finished += std::max<qint64>(file.size, 0);
        reportBytes(0);
    }

    QSaveFile ref(folder + u"/refs/"_s + revision);
    // A 40-digit revision is itself a commit and needs no ref. A ref that cannot be written does
    // not fail the call, because the snapshot is already complete.
    if (!ModelHubCache::isHex(revision, 40) && ref.open(QIODevice::WriteOnly)) {
        ref.write(commit.toLatin1());
        ref.commit();
    }
    report(1.0);
    co_return snapshotFolder;
}
