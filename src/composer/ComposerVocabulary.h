// The composer's vocabularies as the panel reads them: @-mention sources, the built-in slash
// commands, reasoning levels, and the rows of the suggestion panel. The stores of skills, Zuz
// Links and floating windows are read only for their names; the panel takes them as lists.
#pragma once

#include "conversation/TurnPlan.h"
#include "composer/ComposerVocabularyRecords.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>

/// @brief What is connected or switched on at the moment of a reading: it decides which commands
/// are offered and which mention sources can be used.
struct ComposerAvailability {
    bool vaultConnected = false; ///< recall needs it; note needs it or Notion
    bool notionConnected = false;
    bool granolaConnected = false;
    bool slackConnected = false;
    bool linearConnected = false;
    bool googleAccountStored = false; ///< a Google account record is stored and reads back
    bool gmailSendGranted = false; ///< that record was granted the Gmail send scope
    bool localMailReadable = false; ///< the mail kept on this computer can be read
    bool todoDockEnabled = false; ///< the to-do edge dock is switched on
    friend bool operator==(const ComposerAvailability &, const ComposerAvailability &) = default;
};

/// @brief A source that "@" + its name pulls into a message.
enum class MentionSource { gmail, calendar, todos, obsidian, notion, granola, slack, linear, memory };

namespace MentionSources {

inline constexpr std::array<MentionSource, 9> all { MentionSource::gmail, MentionSource::calendar, MentionSource::todos,
    MentionSource::obsidian, MentionSource::notion, MentionSource::granola, MentionSource::slack, MentionSource::linear,
    MentionSource::memory };

/// @brief One "@" token of a text. Positions are UTF-16 indices.
struct Token {
    QString text; ///< the letters and digits after the "@", lower-cased; empty for a bare "@" at the end
    qsizetype start = 0; ///< index of the "@"
    qsizetype end = 0; ///< index after the token's last character
    bool reachesEnd = false; ///< nothing follows the token
    friend bool operator==(const Token &, const Token &) = default;
};

/// @brief A piece of a message for display: plain text, or a mention as typed ("@" included).
struct Segment {
    std::optional<MentionSource> mention; ///< none for a text piece
    QString text;
    friend bool operator==(const Segment &, const Segment &) = default;
};

[[nodiscard]] QString rawValue(MentionSource source);
/// "@" + the source's name.
[[nodiscard]] QString token(MentionSource source);
/// The source's logo image ("GmailLogo"); none for todos and memory.
[[nodiscard]] std::optional<QString> logoAsset(MentionSource source);
/// The symbol image ("envelope").
[[nodiscard]] QString symbolName(MentionSource source);
/// What the source does, shown while it is available.
[[nodiscard]] QString description(MentionSource source);
[[nodiscard]] bool isAvailable(MentionSource source, const ComposerAvailability &availability);
/// What to do to make the source usable; none while it is available (memory always is).
[[nodiscard]] std::optional<QString> unavailableHint(MentionSource source, const ComposerAvailability &availability);
/// The brand tint of the source's logo; white when it has no logo or the logo has no tint.
[[nodiscard]] QColor tint(MentionSource source);
/// The source a word names, lower-cased: one of the nine names, else "todo", "task" or "tasks".
[[nodiscard]] std::optional<MentionSource> named(const QString &word);
/// The tokens of `text`; an "@" counts at the start or after whitespace, and only before a letter
/// or digit or at the very end.
[[nodiscard]] QList<Token> tokens(const QString &text);
/// The sources whose name starts with `prefix`, in declaration order.
[[nodiscard]] QList<MentionSource> matching(const QString &prefix);
/// The sources `text` names by @tokens, each once, in declaration order.
[[nodiscard]] QList<MentionSource> mentioned(const QString &text);
/// `text` split into plain text and the mentions as typed; joined they give `text` back.
[[nodiscard]] QList<Segment> segments(const QString &text);
/// `text` with its trailing @token completed to `source`, or with "@source " appended.
[[nodiscard]] QString insertingMention(const QString &text, MentionSource source);
/// `text` without an unfinished @token at its end.
[[nodiscard]] QString removingTrailingMention(const QString &text);
/// The source a message names when it is one mention and nothing else.
[[nodiscard]] std::optional<MentionSource> quickIntent(const QString &message);
/// What follows a leading mention of `source` in `message`, trimmed; none without that mention.
[[nodiscard]] std::optional<QString> todoCaptureText(MentionSource source, const QString &message);

} // namespace MentionSources

/// @brief A built-in command typed after "/".
enum class SlashCommand {
    createProject,
    projects,
    createPR,
    gmail,
    recall,
    note,
    repos,
    actions,
    release,
    clipboard,
    reasoning
};

namespace SlashCommands {

inline constexpr std::array<SlashCommand, 11> all { SlashCommand::createProject, SlashCommand::projects,
    SlashCommand::createPR, SlashCommand::gmail, SlashCommand::recall, SlashCommand::note, SlashCommand::repos,
    SlashCommand::actions, SlashCommand::release, SlashCommand::clipboard, SlashCommand::reasoning };

using Availability = ComposerAvailability;

struct Parsed {
    SlashCommand command;
    QString argument; ///< the rest of the text, spaces and tabs trimmed
};

[[nodiscard]] QString keyword(SlashCommand command);
/// "/" + the keyword.
[[nodiscard]] QString typedText(SlashCommand command);
[[nodiscard]] QString title(SlashCommand command);
[[nodiscard]] QString subtitle(SlashCommand command);
[[nodiscard]] QString symbolName(SlashCommand command);
/// The logo image; note's depends on what is connected.
[[nodiscard]] std::optional<QString> logoAsset(SlashCommand command, const Availability &availability);
/// The command of an exact, case-sensitive keyword.
[[nodiscard]] std::optional<SlashCommand> fromKeyword(const QString &keyword);
[[nodiscard]] bool isOffered(SlashCommand command, const Availability &availability);
/// Commands that take no argument and run as soon as they are picked.
[[nodiscard]] bool runsWithoutArgument(SlashCommand command);
/// Commands whose argument only narrows what opens (the repository browser's filter): typed in
/// full and picked, they open at once instead of waiting for an argument.
[[nodiscard]] bool opensWithoutArgument(SlashCommand command);
/// The leading keyword of `text`: after spaces and tabs, a "/" and the longest run of letters and
/// digits, lower-cased; `end` is the index after the run in the trimmed text.
struct LeadingKeyword {
    QString trimmedText;
    QString keyword;
    qsizetype end = 0;
};
[[nodiscard]] std::optional<LeadingKeyword> leadingKeyword(const QString &text);
/// "/" + an offered command's keyword at the head of `text` (spaces and tabs around it ignored).
[[nodiscard]] std::optional<Parsed> parse(const QString &text, const Availability &availability);

} // namespace SlashCommands

namespace ReasoningChoices {
inline constexpr std::array<ReasoningChoice, 4> all { ReasoningChoice::automatic, ReasoningChoice::low,
    ReasoningChoice::medium, ReasoningChoice::high };
/// "auto", "low", "medium", "high".
[[nodiscard]] QString rawValue(ReasoningChoice choice);
/// "Auto", "Low", "Medium", "High".
[[nodiscard]] QString title(ReasoningChoice choice);
[[nodiscard]] QString subtitle(ReasoningChoice choice);
} // namespace ReasoningChoices

/// @brief One row of the suggestion panel; the member of its kind is set.
struct SlashSuggestion {
    enum class Kind { mention, reasoning, command, zuzLink, copilot, skill };

    Kind kind = Kind::command;
    ReasoningChoice reasoning = ReasoningChoice::automatic;
    MentionSource mention = MentionSource::gmail;
    SlashCommand command = SlashCommand::createProject;
    UserZuzLink zuzLink;
    CopilotWindow copilot;
    AISkill skill;

    static SlashSuggestion ofReasoning(ReasoningChoice choice);
    static SlashSuggestion ofMention(MentionSource source);
    static SlashSuggestion ofCommand(SlashCommand command);
    static SlashSuggestion ofZuzLink(const UserZuzLink &link);
    static SlashSuggestion ofCopilot(const CopilotWindow &window);
    static SlashSuggestion ofSkill(const AISkill &skill);

    /// "reasoning-auto", "mention-slack", "cmd-pr", "zuzLink-<uuid>", "copilot-<uuid>", "skill-<uuid>".
    [[nodiscard]] QString id() const;
    /// The row's first line: "Auto", "@slack", "/pr", "/" + the slug of a name.
    [[nodiscard]] QString title() const;
    /// The row's second line; a mention shows its hint while it cannot be used.
    [[nodiscard]] QString subtitle(const ComposerAvailability &availability) const;
    [[nodiscard]] QString symbolName() const;
    [[nodiscard]] std::optional<QString> logoAsset(const ComposerAvailability &availability) const;
    friend bool operator==(const SlashSuggestion &a, const SlashSuggestion &b) { return a.id() == b.id(); }
};

/// @brief The lists the "/" suggestions are drawn from, in the user's order, and what is connected.
struct ComposerVocabulary {
    QList<AISkill> skills;
    QList<UserZuzLink> zuzLinks;
    QList<CopilotWindow> copilotWindows;
    SlashCommands::Availability availability;
    /// Reads the availability afresh; when set, now() replaces `availability` with its reading.
    std::function<ComposerAvailability()> readAvailability;

    /// This vocabulary with the availability of this moment.
    [[nodiscard]] ComposerVocabulary now() const;
};

namespace SlashSuggestions {

/// The Unicode letters, marks and numbers of `lowercasedName`.
[[nodiscard]] QString commandSlug(const QString &lowercasedName);
/// A mention row for every source whose name starts with the token's text.
[[nodiscard]] QList<SlashSuggestion> mentionSuggestions(const QString &tokenText);
/// The rows for "/" + `lowercasedPrefix`: offered commands (never gmail), then the Zuz Links,
/// floating windows and skills whose slug starts with the prefix.
[[nodiscard]] QList<SlashSuggestion> suggestions(const QString &lowercasedPrefix, const ComposerVocabulary &vocabulary);

} // namespace SlashSuggestions
