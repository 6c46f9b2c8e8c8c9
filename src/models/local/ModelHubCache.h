// Where downloaded model repositories live: the model hub's own cache layout, so weights fetched
// by other tools on this machine are found and the other way round.
#pragma once

#include <QString>

#include <optional>

/// @brief The hub cache folder ("models--<namespace>--<name>/{blobs,snapshots,refs}").
///
/// Blobs are named by their SHA-256; a snapshot folder per commit links each file name to its blob;
/// "refs/<revision>" holds the commit a revision last resolved to.
class ModelHubCache {
public:
    /// A cache under `root`.
    explicit ModelHubCache(QString root);
    /// HF_HUB_CACHE, else HF_HOME/hub, else the user's cache folder + "huggingface/hub".
    [[nodiscard]] static QString defaultRoot();

    [[nodiscard]] QString root() const { return m_root; }

    /// "mlx-community/Qwen3-4B-4bit" -> {"mlx-community", "Qwen3-4B-4bit"}; nothing when the
    /// identifier is not exactly two plain, non-empty parts.
    struct RepositoryName {
        QString nameSpace;
        QString name;
    };
    [[nodiscard]] static std::optional<RepositoryName> split(const QString &repositoryID);

    /// The repository's folder: the downloaded files. Empty for an identifier that does not split.
    [[nodiscard]] QString repositoryFolder(const QString &repositoryID) const;
    /// The repository's metadata folder (download locks). Empty for an identifier that does not split.
    [[nodiscard]] QString metadataFolder(const QString &repositoryID) const;

    /// The commit `revision` last resolved to, if it was recorded.
    [[nodiscard]] std::optional<QString> commitFor(const QString &repositoryID, const QString &revision) const;
    /// The complete file at `commit`, when its snapshot link leads to an existing blob.
    [[nodiscard]] std::optional<QString> cachedFile(
        const QString &repositoryID, const QString &commit, const QString &fileName) const;

    /// The SHA-256 the file at `path` (a snapshot link) was stored under: the name of the blob it
    /// leads to, when that is a blob of this repository named by a SHA-256.
    [[nodiscard]] std::optional<QString> blobSha256(const QString &repositoryID, const QString &path) const;
    /// Records that the blob named `sha256` was found to hold those bytes, as the file is now (its
    /// size, modification time and inode), so that later checks need not read it again.
    void recordVerified(const QString &repositoryID, const QString &sha256) const;
    /// Whether the file at `path` still holds the bytes its blob is named for: taken from the record
    /// while the blob is unchanged since it was made, else by reading the whole file (recorded when
    /// it matches). False for a path that leads to no such blob. Blocking.
    [[nodiscard]] bool holdsRecordedBytes(const QString &repositoryID, const QString &path) const;

    /// Lower-case hexadecimal SHA-256 of the file's bytes; empty when it cannot be read. Blocking.
    [[nodiscard]] static QString sha256OfFile(const QString &path);

    /// Whether a text is a commit hash or a blob's SHA-256 (lower-case hex of the given length).
    [[nodiscard]] static bool isHex(const QString &text, qsizetype length);

private:
    [[nodiscard]] QString verifiedRecordPath(const QString &repositoryID, const QString &sha256) const;

    QString m_root;
};
