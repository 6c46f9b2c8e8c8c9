// The composer's vocabularies as the panel reads them: @-mention sources, the built-in slash
// commands, reasoning levels, and the rows of the suggestion panel. The stores of skills, Zuz
// Links and floating windows are read only for their names; the panel takes them as lists.
#pragma once

#include "conversation/TurnPlan.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <array>
#include <optional>

/// @brief A source that "@" + its name pulls into a message.
enum class MentionSource { gmail, calendar, todos, obsidian, notion, granola, slack, linear, memory };

namespace MentionSources {

inline constexpr std::array<MentionSource, 9> all { MentionSource::gmail, MentionSource::calendar, MentionSource::todos,
    MentionSource::obsidian, MentionSource::notion, MentionSource::granola, MentionSource::slack, MentionSource::linear,
    MentionSource::memory };

/// @brief One "@" token of a text. Positions are UTF-16 indices.
struct Token {
    QString text; ///< the letters and digits after the "@", lower-cased; empty for a bare "@"
    qsizetype start = 0; ///< index of the "@"
    qsizetype end = 0; ///< index after the token's last character
    bool reachesEnd = false; ///< nothing follows the token
    friend bool operator==(const Token &, const Token &) = default;
};

[[nodiscard]] QString rawValue(MentionSource source);
/// The source's logo image ("GmailLogo"); none for todos and memory.
[[nodiscard]] std::optional<QString> logoAsset(MentionSource source);
/// The brand tint of the source's logo; white when it has no logo or the logo has no tint.
[[nodiscard]] QColor tint(MentionSource source);
/// The tokens of `text`; an "@" counts at the start or after whitespace.
[[nodiscard]] QList<Token> tokens(const QString &text);
/// The sources whose name starts with `prefix`, in declaration order.
[[nodiscard]] QList<MentionSource> matching(const QString &prefix);
/// The sources `text` names by @tokens ("todo", "task" and "tasks" name todos), in declaration order.
[[nodiscard]] QList<MentionSource> mentioned(const QString &text);
/// `text` with its trailing @token completed to `source`, or with "@source " appended.
[[nodiscard]] QString insertingMention(const QString &text, MentionSource source);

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

/// @brief What decides which commands are offered now.
struct Availability {
    bool vaultConnected = false; ///< recall needs it; note needs it or Notion
    bool notionConnected = false;
};

struct Parsed {
    SlashCommand command;
    QString argument; ///< the rest of the text, trimmed
};

[[nodiscard]] QString keyword(SlashCommand command);
[[nodiscard]] bool isOffered(SlashCommand command, const Availability &availability);
/// Commands that take no argument and run as soon as they are picked.
[[nodiscard]] bool runsWithoutArgument(SlashCommand command);
/// "/" + an offered command's keyword at the head of `text` (spaces and tabs around it ignored).
[[nodiscard]] std::optional<Parsed> parse(const QString &text, const Availability &availability);

} // namespace SlashCommands

namespace ReasoningChoices {
inline constexpr std::array<ReasoningChoice, 4> all { ReasoningChoice::automatic, ReasoningChoice::low,
    ReasoningChoice::medium, ReasoningChoice::high };
/// "auto", "low", "medium", "high".
[[nodiscard]] QString rawValue(ReasoningChoice choice);
} // namespace ReasoningChoices

struct AISkill {
    QUuid id;
    QString name;
    QString instructions;
    friend bool operator==(const AISkill &, const AISkill &) = default;
};

struct UserZuzLink {
    QUuid id;
    QString name;
    QUrl address;
    friend bool operator==(const UserZuzLink &, const UserZuzLink &) = default;
};

struct CopilotWindow {
    QUuid id;
    QString name;
    QUrl address;
    friend bool operator==(const CopilotWindow &, const CopilotWindow &) = default;
};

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
    [[nodiscard]] QString typedText() const;
    friend bool operator==(const SlashSuggestion &a, const SlashSuggestion &b) { return a.id() == b.id(); }
};

/// @brief The lists the "/" suggestions are drawn from, in the user's order.
struct ComposerVocabulary {
    QList<AISkill> skills;
    QList<UserZuzLink> zuzLinks;
    QList<CopilotWindow> copilotWindows;
    SlashCommands::Availability availability;
};

namespace SlashSuggestions {

/// The alphanumeric Unicode scalars of `lowercasedName`.
[[nodiscard]] QString commandSlug(const QString &lowercasedName);
/// A mention row for every source whose name starts with the token's text.
[[nodiscard]] QList<SlashSuggestion> mentionSuggestions(const QString &tokenText);
/// The rows for "/" + `lowercasedPrefix`: offered commands (never gmail), then the Zuz Links,
/// floating windows and skills whose slug starts with the prefix.
[[nodiscard]] QList<SlashSuggestion> suggestions(const QString &lowercasedPrefix, const ComposerVocabulary &vocabulary);

} // namespace SlashSuggestions
