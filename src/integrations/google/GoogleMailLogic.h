// The text work around the mail search and read tools: the message record, the two tool input
// readers, the result texts and the body clean-up shared with the local mail store.
#pragma once

#include "integrations/google/GoogleToolInputError.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace GoogleMailLogic {

/// @brief One mail message as the store hands it out and the tools write it.
struct MailMessage {
    /// What read_email takes.
    QString id;
    /// The conversation the message belongs to.
    QString threadID;
    /// The sender as shown ("Ada <ada@example.com>"), possibly empty.
    QString from;
    /// The recipients as shown; filled only when a message is read in full.
    QString to;
    /// Decoded; possibly empty.
    QString subject;
    /// Already formatted for display; possibly empty.
    QString date;
    /// A short excerpt of the body, set by a body-scan match.
    QString snippet;
    /// The plain-text body, present only when the message was read in full.
    std::optional<QString> body;
    /// The folders the message is in ("INBOX", "[Gmail]/All Mail").
    QStringList labels;

    friend bool operator==(const MailMessage &, const MailMessage &) = default;
};

inline constexpr int defaultSearchResults = 15;
inline constexpr int maxSearchResults = 15;
/// Body length kept, in user-perceived characters.
inline constexpr qsizetype maxBodyCharacters = 6000;

struct SearchInput {
    /// Trimmed, never empty.
    QString query;
    /// 1 to 15.
    int maxResults = defaultSearchResults;
    friend bool operator==(const SearchInput &, const SearchInput &) = default;
};

/// The search_email input: "query" (a non-blank text) and "max_results" (a number cut toward zero,
/// or a text of ASCII digits with an optional sign; anything else gives 15), bounded to 1...15.
/// Throws GoogleToolLogic::ToolInputError for a missing or blank query.
[[nodiscard]] SearchInput searchInput(const QJsonObject &input);
/// The read_email input: "message_id", trimmed. Throws GoogleToolLogic::ToolInputError when it is
/// missing, not a text or blank.
[[nodiscard]] QString messageIDInput(const QJsonObject &input);

/// One entry of a search result: "1. [id: 42]" and the non-empty subject, sender, date and snippet
/// on lines indented by three spaces. `position` counts from 0.
[[nodiscard]] QString searchResultLine(int position, const MailMessage &message);
/// The whole search result for the model, or the no-match text naming the query.
[[nodiscard]] QString searchResultText(const QList<MailMessage> &messages, const QString &query);
/// One message in full: its header lines, the id, a blank line and the body (or a no-body line).
[[nodiscard]] QString messageText(const MailMessage &message);

/// Plain text of an HTML body: script, style and head blocks that open and close on one line go,
/// line-ending tags become line feeds, other tags go, seven entities are decoded.
[[nodiscard]] QString htmlToText(const QString &html);
/// Replaces &nbsp; &quot; &#39; &apos; &lt; &gt; and, last, &amp; (ignoring case); nothing else.
[[nodiscard]] QString decodeEntities(const QString &text);
/// Lines trimmed of horizontal white space, runs of blank lines cut to one, the whole trimmed.
/// Every line-break character is a separator of its own (CR LF leaves a blank line).
[[nodiscard]] QString cleanBodyText(const QString &text);
/// The text cut to 6000 user-perceived characters, with a note naming the full length.
[[nodiscard]] QString truncateBody(const QString &text);

} // namespace GoogleMailLogic
