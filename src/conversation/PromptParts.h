// The small builders of a turn's prompt: date, name, custom instructions, skill directive, the
// joiner, the cross-source search's reach and the request window.
#pragma once

#include "models/ConversationMessage.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <span>

namespace PromptParts {

/// The ceiling of a whole request in estimated tokens.
inline constexpr qsizetype requestTokenCeiling = 24000;

/// "Today's date is …" with the date's rules for the model.
[[nodiscard]] QString dateSentence(const QDate &date);
/// The sentence with the user's name; none for a blank name.
[[nodiscard]] std::optional<QString> userNameSentence(const QString &displayName);
/// The block of the user's standing instructions, cut to about 2000 tokens; none when blank.
[[nodiscard]] std::optional<QString> customInstructionsBlock(const QString &instructions);
/// The directive of an invoked skill; none without a skill or with blank instructions.
[[nodiscard]] std::optional<QString> skillDirective(
    const std::optional<QString> &skillName, const QString &instructions);
/// The present parts, each trimmed, empty ones dropped, joined by one blank line; none when nothing
/// is left.
[[nodiscard]] std::optional<QString> joinPromptParts(const QList<std::optional<QString>> &parts);

/// The sources the cross-source search may reach, in their fixed order.
enum class ContextSource { memory, vault, linear, slack, mail, notion };
/// What is connected now, as the search's reach needs it.
struct Connections {
    bool vaultConnected = false;
    bool linearHasOrganization = false;
    bool slackHasUser = false;
    bool localMailReadable = false;
    bool notionHasIntegration = false;
};
[[nodiscard]] QList<ContextSource> contextSearchSources(const Connections &connections, bool includeMail);

/// The newest messages that fit the request ceiling with `reservedTokens` for the rest of the
/// request; the newest message is always kept.
[[nodiscard]] std::span<const AnthropicClient::Message> trimToRequestBudget(
    std::span<const AnthropicClient::Message> messages, qsizetype reservedTokens);

} // namespace PromptParts
