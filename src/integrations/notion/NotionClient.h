// The one road to the Notion REST API: the token from the keyring, each call sent once (a read
// resent after a lost connection, a write never; any call again after a rate-limit wait), Notion's refusals
// turned into NotionError, writes cut to Notion's request limits, and the pure conversions
// between Notion blocks and Markdown.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <optional>
#include <stdexcept>
#include <chrono>
#include <stop_token>
#include <utility>

class Clock;

/// Reads the keyring item "notion-token" for every request. Main thread only. Never logs a
/// token, query or page text.
namespace NotionClient {

/// @brief A failed Notion call; `what()` is the sentence for the user (or the model).
class NotionError : public std::runtime_error {
public:
    enum class Kind {
        validation,
        http,
        missingToken,
        badToken,
        notShared,
        restricted,
        rateLimited,
        malformedResponse,
        /// A write went out and no answer came back: it may have been carried out.
        noAnswer,
    };

    [[nodiscard]] static NotionError validation(QString message);
    /// `seconds`: the wait Notion named, when it did; the sentence names it (rounded up).
    [[nodiscard]] static NotionError rateLimited(std::optional<int> seconds);
    /// `status` 0 for a transport failure.
    [[nodiscard]] static NotionError http(int status, QString message);
    /// One of the cases without a payload.
    [[nodiscard]] static NotionError of(Kind kind);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] QString errorDescription() const { return QString::fromUtf8(what()); }

    friend bool operator==(const NotionError &a, const NotionError &b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status && a.errorDescription() == b.errorDescription();
    }

private:
    NotionError(Kind kind, int status, const QString &description);
    Kind m_kind;
    int m_status = 0;
};

/// @brief One search hit, a page or a database.
struct SearchResult {
    QString id;
    QString title; ///< "Untitled" when it has none
    QString kind; ///< "page" or "database"
    std::optional<QString> url;
    std::optional<QDateTime> lastEdited;
    friend bool operator==(const SearchResult &, const SearchResult &) = default;

    /// None without a text "id".
    [[nodiscard]] static std::optional<SearchResult> fromJSON(const QJsonObject &json);
};

/// @brief One page read as text.
struct Page {
    QString id;
    QString title;
    std::optional<QString> url;
    QString markdown;
    /// The page has more top-level blocks than were read (`maxBlockPages` pages of them).
    bool moreBlocks = false;
    /// How many top-level blocks were read.
    int blocksRead = 0;
    friend bool operator==(const Page &, const Page &) = default;
};

/// @brief Who the integration is.
struct Identity {
    QString integrationName;
    std::optional<QString> workspaceName;
};

/// @brief A page just created.
struct Created {
    QString id;
    std::optional<QString> url;
};

/// @brief A page was created but a later run of its blocks failed; `what()` is the failure.
class PartialCreation : public std::runtime_error {
public:
    PartialCreation(Created created, NotionError failure);
    [[nodiscard]] const Created &created() const { return m_created; }
    [[nodiscard]] const NotionError &failure() const { return m_failure; }

private:
    Created m_created;
    NotionError m_failure;
};

using Query = QList<std::pair<QString, QString>>;

// Notion's request limits, and the bounds of reading and waiting.

/// UTF-16 code units of "text.content" in one rich-text item.
inline constexpr qsizetype maxRichTextUnits = 2000;
/// Rich-text items in one block; a longer text continues in further blocks.
inline constexpr qsizetype maxRichTextItems = 100;
/// Blocks in one request.
inline constexpr qsizetype maxBlocksPerRequest = 100;
/// Bytes of one request body.
inline constexpr qsizetype maxPayloadBytes = 500 * 1000;
/// Bytes of one block's rich text, so that any block fits a request with room to spare.
inline constexpr qsizetype maxBlockTextBytes = 250 * 1000;
/// Pages of top-level blocks a page read follows (100 blocks each).
inline constexpr int maxBlockPages = 10;
/// Requests per rate-limited call: the first and two more after Notion's waits.
inline constexpr int maxRateLimitedAttempts = 3;
/// The wait after a 429 that names none, and the longest wait taken (a longer one ends the call).
inline constexpr std::chrono::seconds defaultRateLimitWait { 1 };
inline constexpr std::chrono::seconds longestRateLimitWait { 30 };
/// The least time between two requests of one write (Notion averages three a second).
inline constexpr std::chrono::milliseconds writeRequestSpacing { 350 };

/// The clock rate-limit waits and write pacing sleep on; none: the system clock. For tests.
void setClock(Clock *clock);

// The wire.

/// The error of a refused call (Notion's "code" and "message" when its body had them).
[[nodiscard]] NotionError mapError(int status, const std::optional<QString> &code, const std::optional<QString> &message);
/// One API call: the reply's JSON object, or NotionError. A GET is sent again once after a lost
/// connection, a search may be; any other call is a write, sent exactly once, and its lost answer
/// is NotionError::Kind::noAnswer. A rate-limited call is sent again after the wait Notion names
/// in Retry-After (seconds, or an HTTP date; rounded up to whole seconds; bounded), up to
/// `maxRateLimitedAttempts` requests.
QCoro::Task<QJsonObject> request(QByteArray method, QString path, Query query = {},
    std::optional<QJsonObject> body = std::nullopt, std::stop_token stop = {});

// Operations.

QCoro::Task<Identity> me(std::stop_token stop = {});
/// Pages and databases, most recently edited first; `limit` clamped to 1...100; one request.
QCoro::Task<QList<SearchResult>> search(QString query, int limit, std::stop_token stop = {});
/// The page and its top-level blocks, list after list (`maxBlockPages` at most; a repeated
/// cursor ends the read); `Page::moreBlocks` tells when blocks were left unread.
QCoro::Task<Page> page(QString reference, std::stop_token stop = {});
/// Creates the page with its first run of blocks, then appends the rest in runs; a failing later
/// run throws PartialCreation.
QCoro::Task<Created> createPage(QString parent, QString title, QString markdown, std::stop_token stop = {});
QCoro::Task<void> append(QString reference, QString markdown, std::stop_token stop = {});
/// Sends the blocks in runs (at most 100 blocks and `maxPayloadBytes` each), in order, each
/// awaited and spaced; stops at the first failure.
QCoro::Task<void> appendBlocks(QList<QJsonObject> blocks, QString pageID, std::stop_token stop = {});

/// The canonical (dashed, lower-case) id of a page id or Notion page URL; none otherwise.
[[nodiscard]] std::optional<QString> pageID(const QString &reference);
/// A page's or database's title; "Untitled" when it has none.
[[nodiscard]] QString title(const QJsonObject &object);

// Blocks and Markdown (pure).

[[nodiscard]] QString markdownFromRichTextItem(const QJsonObject &item);
[[nodiscard]] QString markdownFromRichText(const QJsonArray &items);
[[nodiscard]] QString markdownFromBlocks(const QJsonArray &blocks);
[[nodiscard]] QList<QJsonObject> blocksFromMarkdown(const QString &markdown);
/// Plain text as written rich text: pieces of at most 2000 UTF-16 code units, cut before a space
/// where there is one, else between user-perceived characters, and never inside a surrogate pair.
[[nodiscard]] QJsonArray richText(const QString &text);
/// Consecutive runs of `blocks` that each fit one request: at most `maxBlocksPerRequest` blocks
/// and, with `reservedBytes` of the body taken by the rest of the request, at most
/// `maxPayloadBytes`; a run always holds at least one block.
[[nodiscard]] QList<QJsonArray> requestRuns(const QList<QJsonObject> &blocks, qsizetype reservedBytes);
[[nodiscard]] QJsonObject textBlock(const QString &type, const QString &text);
[[nodiscard]] QJsonObject toDoBlock(const QString &text, bool checked);
[[nodiscard]] QJsonObject codeBlock(const QString &code, const QString &language);
/// The Markdown body of a saved note: its tag line, a blank line, its body.
[[nodiscard]] QString noteMarkdown(const QString &body, const QStringList &tags);

} // namespace NotionClient
