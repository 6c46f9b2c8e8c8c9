// The local mail store: whether the user's Maildir tree can be read, and the search, read, newest
// date and vocabulary over its index. Synchronous; run on the store's worker (LocalMailService).
#pragma once

#include "platform/mail/LocalMailQuery.h"
#include "platform/mail/LocalMailStoreError.h"
#include "platform/mail/MailText.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <optional>
#include <variant>

class MaildirIndex;

namespace SQLite {
class Database;
}

namespace LocalMailStore {

/// @brief Whether the mail on this computer can be read.
struct Availability {
    enum class Kind { ready, accessDenied, notConfigured };
    Kind kind = Kind::notConfigured;
    /// The Maildir root, for `ready`.
    QString root;

    [[nodiscard]] static Availability ready(const QString &root) { return { Kind::ready, root }; }
    [[nodiscard]] static Availability accessDenied() { return { Kind::accessDenied, QString() }; }
    [[nodiscard]] static Availability notConfigured() { return { Kind::notConfigured, QString() }; }
    friend bool operator==(const Availability &, const Availability &) = default;
};

/// @brief A search's messages (newest first), the newest receive date of the whole store (none when
/// it holds no mail or the date did not read) and whether the body scan may have missed older
/// matches.
struct SearchResult {
    QList<MailText::MailMessage> messages;
    std::optional<QDateTime> storeNewest;
    bool bodyScanTruncated = false;
};

inline constexpr int bodyScanLimit = 400;
/// The free-text terms a search takes; the rest are dropped.
inline constexpr int maxSearchTerms = 32;
/// The characters of a term (or a from:, to: or subject: value) a search takes; the rest is cut.
inline constexpr qsizetype maxTermLength = 256;
inline constexpr qsizetype snippetLength = 240;
inline constexpr int vocabularyAddressLimit = 20'000;
inline constexpr int vocabularySubjectLimit = 5'000;

/// One listing of the root (configured, "~" expanded, else the first of ~/Maildir, ~/Mail,
/// ~/.mail): `ready` when it lists and it or a direct sub-folder is a Maildir; `accessDenied` when
/// the listing is refused (EACCES, EPERM); `notConfigured` otherwise.
[[nodiscard]] Availability availability(const QString &home, const QString &configuredRoot);

/// One SQL parameter: text or a 64-bit integer.
using Binding = std::variant<QString, qint64>;

/// @brief One row of the message query.
struct Row {
    MailText::MailMessage message;
    /// Seconds since 1970.
    qint64 received = 0;
    QString mailboxURL;
};

/// The message query: the fixed select with `conditions` joined by " AND ", newest first, at most
/// `limit` rows (at least 1). Dates are written in `zone`.
[[nodiscard]] QList<Row> selectRows(SQLite::Database &db, const QStringList &conditions,
    const QList<Binding> &bindings, int limit, const QTimeZone &zone = QTimeZone::systemTimeZone());

/// "INBOX" for "maildir:///INBOX", "[Gmail]/All Mail" for its percent-encoded form; empty when
/// the text is no URL.
[[nodiscard]] QString mailboxLabel(const QString &url);

/// Whether the body scan may have missed matches: query B came back full and the result is short
/// or reaches back no further than B's oldest row.
[[nodiscard]] bool isScanTruncated(qsizetype scannedRows, const QList<Row> &rows, int maxResults,
    qint64 oldestScannedReceived);

/// The search: SQL filters (free-text terms against subject and sender, any term), then a scan of
/// the bodies of the 400 newest otherwise-matching messages for every term. Terms past
/// maxSearchTerms are dropped, and every value is cut to maxTermLength. A statement that does not
/// run throws StoreError::searchFailed.
[[nodiscard]] SearchResult search(MaildirIndex &index, const Query &query,
    const QTimeZone &zone = QTimeZone::systemTimeZone());

/// One message with its body; deleted messages too. Throws StoreError (messageNotFound when the
/// id is no number, not indexed or its file is gone).
[[nodiscard]] MailText::MailMessage readMessage(MaildirIndex &index, const QString &id,
    const QTimeZone &zone = QTimeZone::systemTimeZone());

/// The newest receive date in the index; none when it holds no mail.
[[nodiscard]] std::optional<QDateTime> newestReceived(MaildirIndex &index);

/// Recent sender and recipient addresses and names (at most 20,000 rows) and subjects (5,000),
/// as stored; a statement that fails adds nothing.
[[nodiscard]] QStringList vocabulary(MaildirIndex &index);

/// The plain-text body of a message file (the decoding of LocalMailLogic::bodyText). Throws
/// StoreError::messageNotFound when the file is not there or does not read.
[[nodiscard]] QString loadBody(MaildirIndex &index, qint64 id);

} // namespace LocalMailStore
