/*
 * Works out the SHA-256 that files kept directly in git must have, since the hub publishes none
 * with their downloads. The revision is resolved to a commit, the listing is read at that commit,
 * and each such file is fetched, compared with its git blob id and hashed again with SHA-256. The
 * bytes are then dropped; the resulting map has the form ModelHubClient::snapshot() takes as its
 * pins.
 */
#include "models/local/ModelHubListing.h"

#include "base/Endpoints.h"
#include "models/HttpTypes.h"
#include "models/Transport.h"
#include "models/local/ModelHubCache.h"
#include "models/local/ModelHubClient.h"
#include "models/local/WordVectorFiles.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Holds the whole body in memory, which suits listings and small files. A status that is not a
// success becomes an error naming `what`.
QCoro::Task<QByteArray> hubListingBody(QUrl url, QString what, std::stop_token token)
{
    HttpRequest request = HttpRequest::make(url);
    request.setHeader("Accept-Encoding", "identity");
    const HttpReply reply = co_await sendRetryingIdempotent(request, token);
    if (!reply.response.isSuccess())
        throw ModelDownloadError(u"The model hub could not send %1 (status %2)."_s.arg(what).arg(reply.response.status));
    co_return reply.body;
}

} // namespace

namespace ModelHubListing {

QCoro::Task<Pins> pinSmallFiles(QUrl hub, QString repositoryID, QString revision, QStringList fileNames,
    std::stop_token token)
{
    auto resolving = hubListingBody(
        Endpoints::appending(hub, QString(u"api/models/"_s + repositoryID + u"/revision/"_s + revision)), u"the model listing"_s,
        token);
    const QByteArray revisionJson = co_await resolving;
    Pins pins;
    // Malformed JSON or a missing field gives an empty text, which the length check below turns
    // into an error.
    pins.commit = QJsonDocument::fromJson(revisionJson).object().value(u"sha"_s).toString().toLower();
    if (!ModelHubCache::isHex(pins.commit, 40))
        throw ModelDownloadError(u"The model hub did not say which version of %1 it sends."_s.arg(repositoryID));
    // From here on the address names the commit, so a branch that moves meanwhile cannot pair one
    // version's listing with another's files.
    auto listing = hubListingBody(
        Endpoints::appending(hub, QString(u"api/models/"_s + repositoryID + u"/tree/"_s + pins.commit)), u"the model listing"_s,
        token);
    const QByteArray treeJson = co_await listing;
    QHash<QString, QString> gitBlobs;
    QSet<QString> listed;
    for (const QJsonValue &entry : QJsonDocument::fromJson(treeJson).array()) {
        const QJsonObject file = entry.toObject();
        const QString path = file.value(u"path"_s).toString();
        listed.insert(path);
        // Only an entry without "lfs" has a usable git id for the file's own bytes.
        if (!file.contains(u"lfs"_s))
            gitBlobs.insert(path, file.value(u"oid"_s).toString().toLower());
    }
    for (const QString &name : fileNames) {
        // An answer that is not a JSON array leaves this set empty, so the first requested name
        // fails here.
        if (!listed.contains(name))
            throw ModelDownloadError(u"The model hub's listing does not name %1."_s.arg(name));
        if (!gitBlobs.contains(name))
            continue; // a large file: checked against the SHA-256 the hub publishes with it
        const QString blob = gitBlobs.value(name);
        auto fetching = hubListingBody(
            Endpoints::appending(hub, QString(repositoryID + u"/resolve/"_s + pins.commit + u'/' + name)), name, token);
        const QByteArray bytes = co_await fetching;
        // A missing id is an empty text and never equals a computed one, so it fails as a
        // mismatch.
        if (WordVectorFiles::gitBlobID(bytes) != blob)
            throw ModelDownloadError(
                u"The downloaded file %1 did not match the model hub's listing, so it was not kept."_s.arg(name));
        pins.sha256.insert(name, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
    co_return pins;
}

} // namespace ModelHubListing
