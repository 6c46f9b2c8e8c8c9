// What the model hub's file listing says of a repository at one commit: the check for files kept
// in git (small files), whose downloads carry no published SHA-256.
#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <stop_token>

namespace ModelHubListing {

/// A revision resolved to its commit, with the SHA-256 each small file of `fileNames` must have.
struct Pins {
    QString commit;
    QHash<QString, QString> sha256;
};

/// Resolves `revision` once, reads the hub's listing at that commit and, for each file of
/// `fileNames` the listing keeps in git (no large-file entry), fetches it and checks it against the
/// listing's git blob id; its SHA-256 is then pinned. Files the listing keeps as large files are
/// left to the SHA-256 the hub publishes with the download. Throws ModelDownloadError (a file
/// missing from the listing, a mismatch), TransportError or CancelledError. Main thread.
QCoro::Task<Pins> pinSmallFiles(QUrl hub, QString repositoryID, QString revision, QStringList fileNames,
    std::stop_token token = {});

} // namespace ModelHubListing
