/*
 * Works out what the work dock shows for a chosen tab: which tabs exist, which one is in force,
 * which sections appear and what the summary says. The functions keep no state. available lists
 * the tabs for the connected services, active settles the choice against that list, and its result
 * is the lens that select, help, counts and the section checks expect.
 */
#include "docks/todos/WorkDockLens.h"

using namespace Qt::StringLiterals;

namespace WorkDockLenses {

QString id(WorkDockLens lens)
{
    switch (lens) {
    case WorkDockLens::all:
        return u"all"_s;
    case WorkDockLens::notes:
        return u"notes"_s;
    case WorkDockLens::linear:
        return u"linear"_s;
    case WorkDockLens::github:
        return u"github"_s;
    }
    return u"all"_s;
}

std::optional<WorkDockLens> fromID(const QString &text)
{
    // Compares through id, so the two stay in step. The match is exact, and "Notes" gives none. A
    // new lens must be added to this list as well.
    for (WorkDockLens lens : { WorkDockLens::all, WorkDockLens::notes, WorkDockLens::linear, WorkDockLens::github }) {
        if (id(lens) == text)
            return lens;
    }
    return std::nullopt;
}

QString title(WorkDockLens lens)
{
    switch (lens) {
    case WorkDockLens::all:
        return u"All"_s;
    case WorkDockLens::notes:
        return u"Notes"_s;
    case WorkDockLens::linear:
        return u"Linear"_s;
    case WorkDockLens::github:
        return u"GitHub"_s;
    }
    return {};
}

QString mark(WorkDockLens lens)
{
    switch (lens) {
    case WorkDockLens::linear:
        return u"LinearLogo"_s;
    case WorkDockLens::github:
        return u"GitHubLogo"_s;
    case WorkDockLens::all:
    case WorkDockLens::notes:
        break;
    }
    return {};
}

QList<WorkDockLens> available(bool linear, bool github)
{
    QList<WorkDockLens> lenses { WorkDockLens::all, WorkDockLens::notes };
    if (linear)
        lenses.append(WorkDockLens::linear);
    if (github)
        lenses.append(WorkDockLens::github);
    return lenses;
}

WorkDockLens active(WorkDockLens chosen, const QList<WorkDockLens> &available)
{
    // Two tabs mean that neither service is connected, and then even a choice of notes falls back
    // to all. So does a choice that is not offered: github with only Linear connected gives all.
    return available.size() > 2 && available.contains(chosen) ? chosen : WorkDockLens::all;
}

WorkDockLens select(WorkDockLens tab, WorkDockLens active)
{
    // Picking the active tab again returns to all.
    return tab == active ? WorkDockLens::all : tab;
}

QString help(WorkDockLens tab, WorkDockLens active)
{
    return tab == active ? u"Show everything"_s : u"Show only "_s + title(tab);
}

QString summary(qsizetype open, qsizetype tracked)
{
    const QString openText = QString::number(open);
    const QString trackedText = QString::number(tracked);
    if (open <= 0 && tracked <= 0)
        return u"All caught up"_s;
    if (open <= 0)
        return trackedText + u" tracked"_s;
    if (tracked <= 0)
        return open == 1 ? u"1 thing open"_s : openText + u" things open"_s;
    return openText + u" open  \u00B7  "_s + trackedText + u" tracked"_s;
}

bool showsNotes(WorkDockLens active)
{
    return active == WorkDockLens::all || active == WorkDockLens::notes;
}

bool showsLinear(WorkDockLens active, bool linearConnected)
{
    return linearConnected && (active == WorkDockLens::all || active == WorkDockLens::linear);
}

bool showsGitHub(WorkDockLens active, bool githubConnected)
{
    return githubConnected && (active == WorkDockLens::all || active == WorkDockLens::github);
}

Counts counts(WorkDockLens active, const Sources &sources)
{
    Counts counts;
    if (showsNotes(active)) {
        counts.open = sources.openNotes;
        counts.finished = sources.doneNotes;
    }
    if (active == WorkDockLens::all || active == WorkDockLens::linear)
        counts.linear = sources.linearIssues;
    if (active == WorkDockLens::all || active == WorkDockLens::github)
        counts.github = sources.githubRows;
    // The separate counts follow the lens alone, but the total also needs the connection: 3 issues
    // and 4 rows under all, with only Linear connected, give 3.
    counts.tracked = (showsLinear(active, sources.linearConnected) ? counts.linear : 0)
        + (showsGitHub(active, sources.githubConnected) ? counts.github : 0);
    // Notes count here whatever the lens is, so 2 notes keep the line visible under linear even
    // without issues.
    counts.showsLine = sources.openNotes + sources.doneNotes > 0 || counts.tracked >= 1;
    return counts;
}

} // namespace WorkDockLenses
