/*
 * Turns the dock's two choices, scope and assignee filter, into stored text, display text and the
 * listing to fetch. LinearWorkScope::id() writes a scope as one colon-separated string and
 * fromStored() reads it back, so the two must change together. LinearWorkRead::of() reduces scope
 * and filter to a key, and choices that share a listing give equal keys.
 */
#include "integrations/linear/LinearWork.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace LinearWorkAssignees {

QString rawValue(LinearWorkAssignee assignee)
{
    switch (assignee) {
    case LinearWorkAssignee::mine:
        return u"mine"_s;
    case LinearWorkAssignee::anyone:
        return u"anyone"_s;
    case LinearWorkAssignee::unassigned:
        return u"unassigned"_s;
    }
    // Reached only by a value outside the enum, which is then stored as "mine".
    return u"mine"_s;
}

// Compares with rawValue() for each case, so the spellings exist in one place. The match is exact:
// "Mine" or " mine" gives none. A new enumerator must be added to allCases() to be found here.
std::optional<LinearWorkAssignee> fromRaw(const QString &text)
{
    for (const LinearWorkAssignee assignee : allCases()) {
        if (text == rawValue(assignee))
            return assignee;
    }
    return std::nullopt;
}

QList<LinearWorkAssignee> allCases()
{
    return { LinearWorkAssignee::mine, LinearWorkAssignee::anyone, LinearWorkAssignee::unassigned };
}

// A count of 3 for `mine` gives "Yours  3"; a count of 0, or none, gives just "Yours".
QString label(LinearWorkAssignee assignee, std::optional<int> count)
{
    QString word;
    switch (assignee) {
    case LinearWorkAssignee::mine:
        word = u"Yours"_s;
        break;
    case LinearWorkAssignee::anyone:
        word = u"Anyone"_s;
        break;
    case LinearWorkAssignee::unassigned:
        word = u"Unassigned"_s;
        break;
    }
    if (!count || *count < 1)
        return word;
    return word + u"  "_s + QString::number(*count);
}

} // namespace LinearWorkAssignees

LinearWorkScope LinearWorkScope::project(QString id, QString name)
{
    LinearWorkScope scope;
    scope.m_value = Project { std::move(id), std::move(name) };
    return scope;
}

LinearWorkScope LinearWorkScope::team(QString id, QString key, QString name)
{
    LinearWorkScope scope;
    scope.m_value = Team { std::move(id), std::move(key), std::move(name) };
    return scope;
}

// Reads what id() wrote. Only the name may contain colons, since it comes last and is joined again
// from the remaining pieces; id and key are one piece each.
LinearWorkScope LinearWorkScope::fromStored(const std::optional<QString> &stored)
{
    if (!stored)
        return everywhere();
    const QString text = stored->trimmed();
    if (text.isEmpty())
        return everywhere();
    // Empty pieces are kept so that positions hold: "team:t1::Core" gives four pieces with an
    // empty key at 2 and the name at 3. Dropping them would leave three, and the team would be
    // lost.
    const QStringList pieces = text.split(u':', Qt::KeepEmptyParts);
    if (pieces.first() == u"project" && pieces.size() >= 3) {
        const QString id = pieces.at(1);
        // For "project:p1:Web: new" the pieces from 2 on are "Web" and " new", joined back to
        // "Web: new".
        const QString name = pieces.mid(2).join(u':');
        if (!id.isEmpty() && !name.isEmpty())
            return project(id, name);
        return everywhere();
    }
    if (pieces.first() == u"team" && pieces.size() >= 4) {
        const QString id = pieces.at(1);
        const QString name = pieces.mid(3).join(u':');
        // Id and name must be there, but an empty key is accepted.
        if (!id.isEmpty() && !name.isEmpty())
            return team(id, pieces.at(2), name);
        return everywhere();
    }
    // The text "everywhere" ends here as well, along with unknown prefixes and texts with too few
    // pieces.
    return everywhere();
}

// The name goes last because it is free text; a colon in it would otherwise shift the pieces that
// fromStored() counts.
QString LinearWorkScope::id() const
{
    if (const Project *chosen = asProject())
        return u"project:"_s + chosen->id + u':' + chosen->name;
    if (const Team *chosen = asTeam())
        return u"team:"_s + chosen->id + u':' + chosen->key + u':' + chosen->name;
    return u"everywhere"_s;
}

QString LinearWorkScope::name() const
{
    if (const Project *chosen = asProject())
        return chosen->name;
    if (const Team *chosen = asTeam())
        return chosen->name;
    return {};
}

// Checking takes precedence over the filter. For a team named Core, `unassigned` gives "Nothing in
// Core is unassigned.", and while checking it is "Checking Core…" whatever the filter.
QString LinearWorkScope::emptyText(LinearWorkAssignee assignee, bool isChecking) const
{
    const bool whole = isEverywhere();
    const QString shown = name();
    if (isChecking)
        return u"Checking "_s + (whole ? u"Linear"_s : shown) + u"\u2026"_s;
    switch (assignee) {
    case LinearWorkAssignee::mine:
        return whole ? u"Nothing assigned to you in Linear."_s : u"Nothing in "_s + shown + u" is assigned to you."_s;
    case LinearWorkAssignee::anyone:
        return whole ? u"No open issues in this workspace."_s : u"No open issues in "_s + shown + u'.';
    case LinearWorkAssignee::unassigned:
        return whole ? u"No unassigned issues in this workspace."_s : u"Nothing in "_s + shown + u" is unassigned."_s;
    }
    return {};
}

// Covers the same fields as operator==, names included, so a renamed project counts as a different
// scope. The leading 1, 2 or 0 keeps the kinds apart.
size_t qHash(const LinearWorkScope &scope, size_t seed) noexcept
{
    if (const LinearWorkScope::Project *chosen = scope.asProject())
        return qHashMulti(seed, 1, chosen->id, chosen->name);
    if (const LinearWorkScope::Team *chosen = scope.asTeam())
        return qHashMulti(seed, 2, chosen->id, chosen->key, chosen->name);
    return qHashMulti(seed, 0);
}

// Project p1 gives the same read for `mine` and `anyone`, so the filter can't be told from the
// read. Only for the whole workspace does it matter, and there `anyone` and `unassigned` still
// share one.
LinearWorkRead LinearWorkRead::of(const LinearWorkScope &scope, LinearWorkAssignee assignee)
{
    if (const LinearWorkScope::Project *chosen = scope.asProject())
        return { Kind::project, chosen->id };
    if (const LinearWorkScope::Team *chosen = scope.asTeam())
        return { Kind::team, chosen->id };
    if (assignee == LinearWorkAssignee::mine)
        return { Kind::assignedToViewer, {} };
    return { Kind::workspace, {} };
}

// The kind has to be mixed in: the two workspace-wide reads both have an empty id and differ in
// nothing else.
size_t qHash(const LinearWorkRead &read, size_t seed) noexcept
{
    return qHashMulti(seed, int(read.kind), read.id);
}
