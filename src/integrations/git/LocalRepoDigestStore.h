// The one-line descriptions of local checkouts, written by the on-device model and kept sealed in
// "repo-digests.json" so that a checkout is described again only when its fingerprint changes.
#pragma once

#include "account/SealedFile.h"
#include "integrations/git/RepoBrowser.h"

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcLocalRepoDigest)

class Settings;
class SerialExecutor;

/// @brief The description store. Its map lives on the main thread; the file is read and written
/// on the sealed file's worker, and the checkouts' folders are read on a worker of its own.
class LocalRepoDigestStore final : public RepoDigestStore {
public:
    /// One described checkout; a missing digest still counts as done until the fingerprint changes.
    struct Entry {
        QString fingerprint;
        std::optional<RepoDigest> digest;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    static constexpr QLatin1StringView fileName { "repo-digests.json" };
    static constexpr int maxTokens = 64;
    static constexpr float temperature = 0.2f;

    /// The store over the file at `path`, sealed and opened with the two functions; `hasKey` tells
    /// whether their key is there (unset: always). "localLLMInstalled" is read from `settings`
    /// (the shared settings when null).
    LocalRepoDigestStore(QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open,
        SealedFile::HasKey hasKey = {}, Settings *settings = nullptr);
    ~LocalRepoDigestStore() override;

    /// The application's store in the data folder, sealed with the process's at-rest key.
    static LocalRepoDigestStore &shared();

    QCoro::Task<QHash<QString, RepoDigest>> stored(QStringList paths) override;
    QCoro::Task<void> prune(QStringList keep) override;
    /// Describes, one at a time and most active first, the checkouts whose fingerprint changed;
    /// saves after each and hands each new description to `apply`. Stops before the next checkout
    /// once `stop` is requested.
    QCoro::Task<void> refresh(QList<LocalRepoLogic::LocalRepo> repos,
        std::function<void(QString, RepoDigest)> apply, std::stop_token stop) override;

    /// The description of one checkout; none when there is too little to go on, the model fails or
    /// its answer does not read.
    QCoro::Task<std::optional<RepoDigest>> describe(LocalRepoLogic::LocalRepo repo);
    /// Reads the file, once per process.
    QCoro::Task<void> load();

    [[nodiscard]] const QHash<QString, Entry> &entries() const { return m_entries; }

    /// The file's JSON for `entries`, and back; none when the text does not decode.
    [[nodiscard]] static QByteArray encode(const QHash<QString, Entry> &entries);
    [[nodiscard]] static std::optional<QHash<QString, Entry>> decode(const QByteArray &json);

private:
    QCoro::Task<void> save();

    std::shared_ptr<SealedFile> m_file;
    Settings *m_settings;
    std::unique_ptr<SerialExecutor> m_worker;
    QHash<QString, Entry> m_entries;
    bool m_loaded = false;
    std::optional<QFuture<void>> m_loading;
    QSet<QString> m_inFlight;
    qint64 m_generation = 0;
};
