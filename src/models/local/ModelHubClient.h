// Downloads model files from the model hub into its cache layout.
#pragma once

#include "models/local/ModelHubCache.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>

/// @brief A download that did not give a verified file. `what()` is the sentence for the user.
class ModelDownloadError : public std::exception {
public:
    explicit ModelDownloadError(const QString &message)
        : m_message(message.toStdString())
    {
    }
    [[nodiscard]] const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

/// @brief Fetches files of one model repository at a revision ("<hub>/<repo>/resolve/<revision>/<file>").
///
/// Each file is taken only with the SHA-256 the hub publishes for it (its linked ETag) and kept
/// only when its bytes match (recorded in the cache, so a later load can tell the file is unchanged);
/// a file the hub names no SHA-256 for is refused. A file cut short
/// stays in the cache as "<blob>.incomplete" and the next attempt resumes it with a Range request.
/// Files already in the cache for the revision's recorded commit are used without any request.
/// Call on the main thread (it uses the main network access manager).
class ModelHubClient {
public:
    /// Fraction of the bytes of all requested files that are in the cache, 0 to 1.
    using Progress = std::function<void(double)>;

    /// A client of the hub at `endpoint` (Endpoints' modelHub) writing into `cache`.
    ModelHubClient(QUrl endpoint, ModelHubCache cache);

    /// The repository's snapshot folder holding every file of `fileNames` at `revision`.
    /// Throws ModelDownloadError, TransportError, or CancelledError when `token` is stopped.
    /// `pinnedSha256` names the SHA-256 a file must have when the hub publishes none for it (a small
    /// file kept in git); where the hub publishes one too, the two must agree.
    QCoro::Task<QString> snapshot(QString repositoryID, QString revision, QStringList fileNames, Progress progress = {},
        std::stop_token token = {}, QHash<QString, QString> pinnedSha256 = {});

    [[nodiscard]] const ModelHubCache &cache() const { return m_cache; }

private:
    QUrl m_endpoint;
    ModelHubCache m_cache;
};
