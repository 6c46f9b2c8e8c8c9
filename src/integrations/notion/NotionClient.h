// The one road to the Notion REST API: the token from the keyring, each call sent once (a GET
// resent once after a lost connection), Notion's refusals turned into NotionError, and the pure
// conversions between Notion blocks and Markdown.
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
#include <stop_token>
#include <utility>

/// Reads the keyring item "notion-token" for every request. Main thread only. Never logs a
/// token, query or page text.
namespace NotionClient {

/// @brief A failed Notion call; `what()` is the sentence for the user (or the model).
class NotionError : public std::runtime_error {
public:
    enum class Kind { validation, http, missingToken, badToken, notShared, restricted, rateLimited, malformedResponse };

    [[nodiscard]] static NotionError validation(QString message);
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

// The wire.

/// The error of a refused call (Notion's "code" and "message" when its body had them).
[[nodiscard]] NotionError mapError(int status, const std::optional<QString> &code, const std::optional<QString> &message);
/// One API call: the reply's JSON object, or NotionError.
QCoro::Task<QJsonObject> request(QByteArray method, QString path, Query query = {},
    std::optional<QJsonObject> body = std::nullopt, std::stop_token stop = {});

// Operations.

QCoro::Task<Identity> me(std::stop_token stop = {});
/// Pages and databases, most recently edited first; `limit` clamped to 1...100; one request.
QCoro::Task<QList<SearchResult>> search(QString query, int limit, std::stop_token stop = {});
QCoro::Task<Page> page(QString reference, std::stop_token stop = {});
/// Creates the page with its first 100 blocks, then appends the rest in runs of 100; a failing
/// later run throws PartialCreation.
QCoro::Task<Created> createPage(QString parent, QString title, QString markdown, std::stop_token stop = {});
QCoro::Task<void> append(QString reference, QString markdown, std::stop_token stop = {});
/// Sends the blocks in runs of at most 100, in order, each awaited; stops at the first failure.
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
/// Plain text as written rich text: pieces of at most 2000 user-perceived characters.
[[nodiscard]] QJsonArray richText(const QString &text);
[[nodiscard]] QJsonObject textBlock(const QString &type, const QString &text);
[[nodiscard]] QJsonObject toDoBlock(const QString &text, bool checked);
[[nodiscard]] QJsonObject codeBlock(const QString &code, const QString &language);
/// The Markdown body of a saved note: its tag line, a blank line, its body.
[[nodiscard]] QString noteMarkdown(const QString &body, const QStringList &tags);

} // namespace NotionClient
