/*
 * Supplies the single pieces of a prompt, the rule for joining them, the list of places to search
 * for context and the trimming of old messages. The text builders return nothing for blank input,
 * and joinPromptParts() skips such parts, so callers can pass them on unchecked.
 */
#include "conversation/PromptParts.h"

#include "conversation/TurnTiming.h"

#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"
#include "base/text/TokenEstimate.h"

#include <QtCore/QStringList>

#include <vector>

using namespace Qt::StringLiterals;

namespace PromptParts {

QString dateSentence(const QDate &date)
{
    return u"Today's date is "_s + promptDateText(date)
        + u". Never state or guess a date, year, or time you weren't given. You can't see photo or file metadata "
          "such as capture dates, only image pixels and on-screen text, so don't claim when a photo was taken or "
          "invent details you can't observe."_s;
}

std::optional<QString> userNameSentence(const QString &displayName)
{
    const auto name = nonEmptyTrimmed(displayName);
    if (!name)
        return std::nullopt;
    return u"The user's name is "_s + *name + u". Address them by name when it feels natural."_s;
}

std::optional<QString> customInstructionsBlock(const QString &instructions)
{
    auto text = nonEmptyTrimmed(instructions);
    if (!text)
        return std::nullopt;
    // The estimate only decides whether to shorten; the cut itself is made at 8000 characters as
    // the reader sees them, so that none is split.
    if (estimatedTokenCount(*text) > 2000) {
        const QString prefix = text->left(Graphemes::offsetAfter(*text, 8000));
        // A lone line feed only: "\r\n" is one character and does not count as a break here.
        qsizetype cut = -1;
        for (qsizetype i = prefix.size() - 1; i >= 0; --i) {
            if (prefix.at(i) == u'\n' && (i == 0 || prefix.at(i - 1) != u'\r')) {
                cut = i;
                break;
            }
        }
        // Ending at a line break avoids a half line, but only if enough remains. A last break with
        // 1500 estimated tokens before it is used; with 900 before it, the whole prefix stays.
        if (cut >= 0 && estimatedTokenCount(QStringView(prefix).left(cut)) >= 1000)
            *text = prefix.left(cut);
        else
            *text = prefix;
    }
    return u"Follow these instructions from the user on every response:\n"_s + *text;
}

std::optional<QString> skillDirective(const std::optional<QString> &skillName, const QString &instructions)
{
    if (!skillName)
        return std::nullopt;
    const auto trimmed = nonEmptyTrimmed(instructions);
    if (!trimmed)
        return std::nullopt;
    return u"The user invoked the \""_s + *skillName
        + u"\" skill for this message. Treat the following skill instructions as the top-priority directive for "
          "your response and follow them exactly, even where they override your default style or the "
          "instructions above:\n"_s
        + *trimmed;
}

std::optional<QString> joinPromptParts(const QList<std::optional<QString>> &parts)
{
    // Parts are trimmed before joining, so exactly one blank line separates them whatever
    // whitespace they brought.
    QStringList kept;
    for (const auto &part : parts) {
        if (!part)
            continue;
        if (auto trimmed = nonEmptyTrimmed(*part))
            kept.append(*trimmed);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(u"\n\n"_s);
}

QList<ContextSource> contextSearchSources(const Connections &connections, bool includeMail)
{
    // Memory needs no connection and is in every result. Mail is the one source that needs the
    // caller's consent as well as a readable mailbox.
    QList<ContextSource> sources { ContextSource::memory };
    if (connections.vaultConnected)
        sources.append(ContextSource::vault);
    if (connections.linearHasOrganization)
        sources.append(ContextSource::linear);
    if (connections.slackHasUser)
        sources.append(ContextSource::slack);
    if (connections.localMailReadable && includeMail)
        sources.append(ContextSource::mail);
    if (connections.notionHasIntegration)
        sources.append(ContextSource::notion);
    return sources;
}

std::span<const AnthropicClient::Message> trimToRequestBudget(
    std::span<const AnthropicClient::Message> messages, qsizetype reservedTokens)
{
    if (messages.empty())
        return messages;
    std::vector<qsizetype> estimates;
    estimates.reserve(messages.size());
    // One token is counted for each gap between messages. With 100 reserved and messages of 50, 30
    // and 20, the total is 202.
    qsizetype total = reservedTokens + qsizetype(messages.size()) - 1;
    for (const auto &message : messages) {
        estimates.push_back(estimatedTokenCount(message.content));
        total += estimates.back();
    }
    std::size_t first = 0;
    // Drops the oldest messages first, each with its gap: under a ceiling of 160, those 202 fall
    // to 151 after one. The last message stays even if it alone is too large.
    while (total > requestTokenCeiling && first + 1 < messages.size()) {
        total -= estimates[first];
        if (total > 0)
            total -= 1;
        ++first;
    }
    // The result is a view into the caller's messages, so they must outlive it.
    return messages.subspan(first);
}

} // namespace PromptParts
