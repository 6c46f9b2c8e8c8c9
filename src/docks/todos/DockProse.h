// The to-do dock's prose: Markdown written for a wide page (issue and pull-request bodies, issue
// descriptions, comments) as a compact styled text for a narrow column, memoised per (title, text);
// and the small texts of the dock's rows (a pull request's change summary, a note's detail, a link's
// source label).
//
// The styled text leaves the base font and colour to the view that shows it: a run whose font has
// point size 0 takes the view's size, and an invalid foreground takes the view's colour
// (`dockProseStyled` resolves both). The memo has no lock: call it on the main thread only.
#pragma once

#include "integrations/github/GitHubToolLogic.h"
#include "platform/text/AttributedText.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

/// @brief One kept line of the block pass: its text without block markers, and whether it is a heading.
struct DockProseEntry {
    bool isHeading = false;
    QString text;

    friend bool operator==(const DockProseEntry &, const DockProseEntry &) = default;
};

/// At most this many lines of a text are read.
inline constexpr int dockProseLineLimit = 120;
/// The memo is emptied whole when it holds more than this many entries as a new one is stored.
inline constexpr int dockProseCacheLimit = 400;

/// The styled text of `text` under `title` (which, when given, drops a first paragraph that only
/// repeats it); nothing when there is no text or nothing displayable. Memoised.
[[nodiscard]] std::optional<AttributedText> dockProseAttributed(
    const std::optional<QString> &text, const std::optional<QString> &title = std::nullopt);

/// The kept lines of `text`: fences and their content, blank lines and rulers dropped, heading and
/// quote markers removed, bullets drawn, the title's repeat removed and headings without a following
/// paragraph pruned.
[[nodiscard]] QList<DockProseEntry> dockProseBlocks(const QString &text, const std::optional<QString> &title);
/// One paragraph's inline Markdown, opaque tokens outside links shortened.
[[nodiscard]] AttributedText dockProseInline(const QString &paragraph);
/// `shortenOpaqueToken` on each piece between single spaces.
[[nodiscard]] QString shortenOpaqueTokens(const QString &text);
/// A commit hash as its first 7 characters, a long identifier as its first 10 and "…"; other words as
/// they are. Surrounding quotes, brackets and punctuation stay.
[[nodiscard]] QString shortenOpaqueToken(const QString &word);

/// The memo's entries (tests), and emptying it (tests that count entries).
[[nodiscard]] qsizetype dockProseCacheCount();
void resetDockProseCache();

/// The white-at-40% colour and 11-point semibold font of a prose heading.
[[nodiscard]] TextAttributes dockProseHeadingAttributes();
/// The link tint of dock prose.
[[nodiscard]] QColor dockProseLinkColor();
/// `text` with the view's base filled in: the font size `size` and white at `opacity` where a run
/// leaves them open, the link tint on links, and `lineSpacing` over every paragraph.
[[nodiscard]] AttributedText dockProseStyled(
    const AttributedText &text, qreal size, double opacity = 0.48, qreal lineSpacing = 1.5);

/// "+12 −3  ·  4 files  ·  main ← feature": a pull request's size and branches; nothing when no part applies.
[[nodiscard]] std::optional<QString> pullRequestChangeSummary(const GitHubToolLogic::PullRequestDetail &detail);
/// What follows a note's first line, normalised and trimmed; nothing when empty.
[[nodiscard]] std::optional<QString> noteDetailText(const QString &text);
/// A note's source link as a short label: its host without "www.", else its scheme capitalised, else "Source".
[[nodiscard]] QString linkSourceLabel(const QUrl &url);
