// The derived SQLite index of the user's Maildir tree (the tables the local mail search reads, plus
// the bookkeeping that lets a refresh diff the tree against it).
#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

/// @brief The mail index file of one Maildir root. One thread uses an instance at a time (the
/// store's SerialExecutor); nothing in the Maildir tree is ever written.
class MaildirIndex {
public:
    /// What one refresh changed. Counts only: no subject, address or body reaches a log.
    struct RefreshCounts {
        int added = 0;
        int removed = 0;
        int renamed = 0;
        /// Files that could not be read or parsed this time; they are tried again next time.
        int skipped = 0;
        friend bool operator==(const RefreshCounts &, const RefreshCounts &) = default;
    };

    /// `indexPath` is the SQLite file (created 0600 with WAL); `root` the Maildir root.
    MaildirIndex(QString indexPath, QString root);
    ~MaildirIndex();
    MaildirIndex(const MaildirIndex &) = delete;
    MaildirIndex &operator=(const MaildirIndex &) = delete;

    /// Brings the index up to the tree: lists every folder's cur/ and new/, parses new files, updates
    /// renamed ones (flag changes) and drops vanished ones, in one transaction. An index file that
    /// does not open is set aside and rebuilt. Throws LocalMailStore::StoreError (indexUnavailable).
    RefreshCounts refresh();

    /// The open database (opened on first use). Throws LocalMailStore::StoreError (indexUnavailable).
    [[nodiscard]] SQLite::Database &database();

    /// The file of message `id` as the refresh recorded it, resolved and checked inside the root;
    /// when a flag change renamed it since, the file of the same unique name in its folder.
    /// Nothing when neither exists.
    [[nodiscard]] std::optional<QString> messageFile(qint64 id);

    [[nodiscard]] const QString &root() const { return m_root; }
    [[nodiscard]] const QString &indexPath() const { return m_indexPath; }

private:
    void open();
    void openOrThrow();

    QString m_indexPath;
    QString m_root;
    std::unique_ptr<SQLite::Database> m_db;
};
