// The text work around the mail search and read tools: the message record, the two tool input
// readers and the result texts.
#pragma once

#include "integrations/google/GoogleToolInputError.h"
#include "platform/mail/MailText.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace GoogleMailLogic {

// The message record and the body clean-up live with the local mail store, which reads them first.
using MailText::cleanBodyText;
using MailText::decodeEntities;
using MailText::htmlToText;
using MailText::MailMessage;
using MailText::maxBodyCharacters;
using MailText::truncateBody;

inline constexpr int defaultSearchResults = 15;
inline constexpr int maxSearchResults = 15;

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

} // namespace GoogleMailLogic
