// The to-do dock's lenses: which sources the column shows, which tabs exist, the count line and
// what the dock counts under each lens.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

enum class WorkDockLens { all, notes, linear, github };

namespace WorkDockLenses {

/// "all", "notes", "linear", "github".
[[nodiscard]] QString id(WorkDockLens lens);
[[nodiscard]] std::optional<WorkDockLens> fromID(const QString &id);
/// "All", "Notes", "Linear", "GitHub".
[[nodiscard]] QString title(WorkDockLens lens);
/// The tab's logo asset ("LinearLogo", "GitHubLogo"), empty for none.
[[nodiscard]] QString mark(WorkDockLens lens);

/// All and Notes, then Linear and GitHub when they are connected.
[[nodiscard]] QList<WorkDockLens> available(bool linear, bool github);
/// The chosen lens while it is available and there are more than two; All otherwise.
[[nodiscard]] WorkDockLens active(WorkDockLens chosen, const QList<WorkDockLens> &available);
/// The tab action: the active lens's own tab returns to All, any other picks that lens.
[[nodiscard]] WorkDockLens select(WorkDockLens tab, WorkDockLens active);
/// "Show everything" on the selected tab, "Show only " + the title on the others.
[[nodiscard]] QString help(WorkDockLens tab, WorkDockLens active);

/// The count line under the title.
[[nodiscard]] QString summary(qsizetype open, qsizetype tracked);

[[nodiscard]] bool showsNotes(WorkDockLens active);
[[nodiscard]] bool showsLinear(WorkDockLens active, bool linearConnected);
[[nodiscard]] bool showsGitHub(WorkDockLens active, bool githubConnected);

/// What the dock counts, given the sources' sizes.
struct Counts {
    qsizetype open = 0;
    qsizetype finished = 0;
    qsizetype linear = 0;
    qsizetype github = 0;
    qsizetype tracked = 0;
    /// The count line is shown: the store holds a note, or something is tracked.
    bool showsLine = false;
    friend bool operator==(const Counts &, const Counts &) = default;
};
struct Sources {
    qsizetype openNotes = 0;
    qsizetype doneNotes = 0;
    bool linearConnected = false;
    qsizetype linearIssues = 0;
    bool githubConnected = false;
    /// The rows of the kind the GitHub feed shows.
    qsizetype githubRows = 0;
};
[[nodiscard]] Counts counts(WorkDockLens active, const Sources &sources);

} // namespace WorkDockLenses
