// The connected Markdown vault folder: remembered across launches, listed for the indexer, read for
// the user's instructions note, and rendered as the vault block of the system prompt.
#pragma once

#include "vault/ObsidianIndex.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

/// @brief One note file found by the crawl.
struct VaultFile {
    /// Under the vault root, "/"-separated, no leading "/".
    QString relativePath;
    QString filePath;
    QDateTime modifiedAt;
    qint64 size = 0;
    friend bool operator==(const VaultFile &, const VaultFile &) = default;
};

/// @brief What the prompt's vault block shows.
struct VaultMap {
    VaultStats stats;
    std::optional<QString> instructions;
    std::optional<QString> instructionsPath;
    friend bool operator==(const VaultMap &, const VaultMap &) = default;
};

/// @brief The one vault folder the assistant reads and writes. Main thread.
class ObsidianVault : public QObject {
    Q_OBJECT
    /// True while a folder is set (even when it cannot be read at the moment).
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    /// The sentence of an unreadable vault; empty when ready or disconnected.
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)

public:
    enum class Status { disconnected, ready, unreadable };

    static constexpr qint64 largestNote = 2'097'152;

    /// Restores the stored folder ("obsidianVaultPath").
    explicit ObsidianVault(QObject *parent = nullptr);
    [[nodiscard]] static ObsidianVault &shared();

    [[nodiscard]] bool isConnected() const { return m_location.has_value(); }
    [[nodiscard]] std::optional<QString> location() const { return m_location; }
    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] int noteCount() const { return m_noteCount; }
    [[nodiscard]] QString statusMessage() const { return m_message; }

    void connectTo(const QString &folder);
    void disconnect();
    /// Set by the indexer after each crawl.
    void setReady(int noteCount);
    void setUnreadable(const QString &message);

    /// "obsidian://open?vault=<folder name>&file=<path>" with "+" written "%2B"; none without a vault.
    [[nodiscard]] std::optional<QUrl> openURL(const QString &notePath) const;
    /// The user's instructions for the vault: the note named by "obsidianRouterNotePath" (only
    /// when it resolves inside the vault), else Quorvel.md, QUORVEL.md or quorvel.md.
    [[nodiscard]] std::optional<std::pair<QString, QString>> instructionsNote() const;

    /// The vault-relative path of a file under `rootPath`; none outside it.
    [[nodiscard]] static std::optional<QString> relativePath(const QString &filePath, const QString &rootPath);
    /// Every note file under the root: hidden entries and the tool folders skipped, links to
    /// folders never followed, a linked file only when its target is inside the root. Any thread.
    [[nodiscard]] static QList<VaultFile> crawlFiles(const QString &rootPath);
    /// The vault block of the system prompt; none for an empty map.
    [[nodiscard]] static std::optional<QString> promptBlock(const VaultMap &map, bool canCallTools);
    /// The text of a note file: UTF-8, else Latin-1; none when it cannot be read.
    [[nodiscard]] static std::optional<QString> readNoteText(const QString &filePath);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_location;
    Status m_status = Status::disconnected;
    int m_noteCount = 0;
    QString m_message;
};
