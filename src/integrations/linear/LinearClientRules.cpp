// The workflow rules of LinearClientLogic: open work, status groups, priorities, identifiers,
// issue links and name matching.
#include "integrations/linear/LinearClientLogic.h"

#include "integrations/linear/LinearClient.h"

#include <QtCore/QCollator>
#include <QtCore/QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace LinearClient;

namespace LinearClientLogic {

namespace {

bool isLetterOrNumber(QChar c)
{
    return c.isLetter() || c.isNumber();
}

/// Unicode space separators and tabs, not line breaks.
bool isInlineSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Unlike QString::trimmed, this leaves line breaks at the ends in place. Text made only of spaces
// and tabs gives an empty string: the first loop runs up to end, so the second has nothing left to
// do.
QString trimInline(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isInlineSpace(text.at(start)))
        ++start;
    while (end > start && isInlineSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// The range check must come before the cast, because a cast of an arbitrary integer would succeed
// and give a Priority that matches no enumerator.
std::optional<Priority> priorityFromRaw(int raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return Priority(raw);
}

QString priorityLabel(Priority priority)
{
    switch (priority) {
    case Priority::none:
        return u"No priority"_s;
    case Priority::urgent:
        return u"Urgent"_s;
    case Priority::high:
        return u"High"_s;
    case Priority::medium:
        return u"Medium"_s;
    case Priority::low:
        return u"Low"_s;
    }
    return {};
}

// Goes through priorityLabel for each level, so the label texts are spelled in one place. The
// shared collator decides what counts as equal, not a plain code point comparison. Missing, empty
// and unknown labels give no priority at all, which differs from the level Priority::none.
std::optional<Priority> priorityFromLabel(const std::optional<QString> &label)
{
    if (!label || label->isEmpty())
        return std::nullopt;
    for (const Priority p : { Priority::none, Priority::urgent, Priority::high, Priority::medium, Priority::low }) {
        if (collator().compare(*label, priorityLabel(p)) == 0)
            return p;
    }
    return std::nullopt;
}

// Lower ranks sort first. A missing type and a type not named here, such as "completed", share
// rank 4 and so land after backlog.
int workRank(const std::optional<QString> &stateType)
{
    if (!stateType)
        return 4;
    const QString lowered = stateType->toLower();
    if (lowered == u"started")
        return 0;
    if (lowered == u"unstarted")
        return 1;
    if (lowered == u"triage")
        return 2;
    if (lowered == u"backlog")
        return 3;
    return 4;
}

// An issue without a state type counts as open. The cut to limit comes after the sort, so the most
// active issues survive: with limit 2, a backlog, a started and a triage issue come back as
// started, triage.
QList<IssueSummary> openIssues(const QList<IssueSummary> &issues, int limit)
{
    if (limit <= 0)
        return {};
    QList<IssueSummary> open;
    for (const IssueSummary &issue : issues) {
        if (!issue.stateType || !isClosedStateWord(*issue.stateType))
            open.append(issue);
    }
    std::stable_sort(open.begin(), open.end(), [](const IssueSummary &a, const IssueSummary &b) {
        const int ra = workRank(a.stateType);
        const int rb = workRank(b.stateType);
        if (ra != rb)
            return ra < rb;
        // Dated issues go before undated ones. This test also guards the last comparison: past it,
        // both dates are present or both are missing, so checking a alone is enough to dereference
        // b. Two undated issues compare as equal and keep their input order.
        if (a.updatedAt.has_value() != b.updatedAt.has_value())
            return a.updatedAt.has_value();
        return a.updatedAt && *a.updatedAt > *b.updatedAt;
    });
    if (open.size() > limit)
        open.resize(limit);
    return open;
}

// Groups are keyed by the exact, case-sensitive state name. A group takes its type from the first
// issue that opens it; a different type on a later issue with the same name has no effect on where
// the group sorts.
QList<StatusGroup> statusGroups(const QList<IssueSummary> &issues)
{
    QList<StatusGroup> groups;
    for (const IssueSummary &issue : issues) {
        const QString name = issue.state.value_or(u"No status"_s);
        auto found = std::find_if(groups.begin(), groups.end(), [&](const StatusGroup &g) { return g.name == name; });
        if (found == groups.end()) {
            groups.append(StatusGroup { name, issue.stateType, {} });
            // Appending may move the list's storage, which would leave the old iterator dangling,
            // so it is taken again and points at the new last group.
            found = groups.end() - 1;
        }
        found->issues.append(issue);
    }
    // A missing, unknown or "none" priority becomes 5, one past the highest raw value
    // priorityFromRaw accepts, so those issues go to the end of their group instead of the front.
    const auto rank = [](const IssueSummary &issue) {
        const std::optional<Priority> p = priorityFromLabel(issue.priorityLabel);
        return !p || *p == Priority::none ? 5 : int(*p);
    };
    for (StatusGroup &group : groups) {
        std::stable_sort(group.issues.begin(), group.issues.end(),
            [&](const IssueSummary &a, const IssueSummary &b) { return rank(a) < rank(b); });
    }
    // The stable sort keeps groups of equal rank in the order in which their first issue appeared.
    std::stable_sort(groups.begin(), groups.end(),
        [](const StatusGroup &a, const StatusGroup &b) { return workRank(a.type) < workRank(b.type); });
    return groups;
}

// Splits "[ABC-12] Fix crash" into "ABC-12" and "Fix crash". When the prefix doesn't qualify, the
// title comes back exactly as given, with its outer spaces. The check is looser than
// isIssueIdentifier: more than two pieces and digits in the first piece are accepted.
std::pair<std::optional<QString>, QString> splitIdentifierPrefix(const QString &title)
{
    const QString trimmed = trimInline(title);
    const qsizetype close = trimmed.indexOf(u']');
    if (!trimmed.startsWith(u'[') || close < 0)
        return { std::nullopt, title };
    const QString candidate = trimmed.mid(1, close - 1);
    const QString rest = trimInline(trimmed.mid(close + 1));
    const QStringList pieces = candidate.split(u'-');
    bool ok = pieces.size() >= 2 && !rest.isEmpty();
    for (const QString &piece : pieces)
        ok = ok && !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), isLetterOrNumber);
    // Requiring a number in the last piece keeps ordinary bracketed words such as "[follow-up]" in
    // the title. Calling last() is fine because split returns at least one piece, even for "[]".
    ok = ok && std::any_of(pieces.last().begin(), pieces.last().end(), [](QChar c) { return c.isNumber(); });
    if (!ok)
        return { std::nullopt, title };
    return { candidate, rest };
}

// With "Apollo | Phase 2 — Build the UI" and a second name that also starts with "Apollo", the
// shared prefix goes first and the rest is shortened to "P2 · Build the UI". A label that doesn't
// have the phase form is returned after the prefix step alone.
QString phaseLabel(const QString &name, const QStringList &namesInView)
{
    QString label = name;
    const qsizetype bar = name.indexOf(u" | "_s);
    // A single name keeps its prefix, since there is nothing to share it with. The comparison uses
    // only the text before the bar, so the other names need not contain a bar themselves.
    if (namesInView.size() >= 2 && bar >= 0) {
        const QString prefix = name.left(bar);
        const bool shared = std::all_of(
            namesInView.begin(), namesInView.end(), [&](const QString &other) { return other.startsWith(prefix); });
        if (shared)
            label = name.mid(bar + 3);
    }
    // At most four pieces split at spaces; the fourth keeps the rest.
    QStringList pieces;
    qsizetype at = 0;
    while (at < label.size() && pieces.size() < 3) {
        while (at < label.size() && label.at(at) == u' ')
            ++at;
        if (at >= label.size())
            break;
        const qsizetype space = label.indexOf(u' ', at);
        const qsizetype end = space < 0 ? label.size() : space;
        pieces.append(label.mid(at, end - at));
        at = end;
    }
    // Only the spaces before the fourth piece are skipped; spaces inside it stay, so a title of
    // several words remains whole.
    while (at < label.size() && label.at(at) == u' ')
        ++at;
    if (at < label.size())
        pieces.append(label.mid(at));
    if (pieces.size() != 4)
        return label;
    bool number = false;
    // The conversion only tests that the piece is a number. The output reuses the text, so "02"
    // stays "02".
    pieces.at(1).toLongLong(&number, 10);
    const QString dash = pieces.at(2);
    if (pieces.at(0).compare(u"phase"_s, Qt::CaseInsensitive) != 0 || !number
        || !(dash == u"—"_s || dash == u"–"_s || dash == u"-"_s))
        return label;
    return u"P"_s + pieces.at(1) + u" · "_s + pieces.at(3);
}

// Accepts one to seven letters, one hyphen and a number, in either case: "eng-42" passes, while
// "ENG2-42" and "A-B-1" fail. Callers here uppercase the result themselves.
bool isIssueIdentifier(const QString &text)
{
    const QStringList pieces = text.split(u'-');
    if (pieces.size() != 2)
        return false;
    const QString &team = pieces.at(0);
    const QString &number = pieces.at(1);
    return team.size() >= 1 && team.size() <= 7 && std::all_of(team.begin(), team.end(), [](QChar c) { return c.isLetter(); })
        && !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) { return c.isNumber(); });
}

std::optional<QString> issueIdentifier(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString host = parsed.host().toLower();
    const QString web = LinearClient::webHost();
    // The dot in front of the suffix makes it match whole subdomains only; a longer host name that
    // merely ends in the same letters is refused.
    if (!parsed.isValid() || host.isEmpty() || !(host == web || host.endsWith(u'.' + web)))
        return std::nullopt;
    const QStringList components = parsed.path().split(u'/', Qt::SkipEmptyParts);
    // The identifier is the component right after "issue", and what follows is ignored: a path of
    // /acme/issue/eng-42/some-title gives "ENG-42".
    const qsizetype issue = components.indexOf(u"issue"_s);
    if (issue < 0 || issue + 1 >= components.size() || !isIssueIdentifier(components.at(issue + 1)))
        return std::nullopt;
    return components.at(issue + 1).toUpper();
}

bool isUUID(const QString &text)
{
    if (text.size() != 36)
        return false;
    // QUuid::fromString returns a null value both for unreadable text and for the all-zero UUID,
    // so the latter needs its own comparison. The length check above rules out the forms with
    // braces or without hyphens.
    return !QUuid::fromString(text).isNull() || text == u"00000000-0000-0000-0000-000000000000"_s;
}

// Brings the accepted forms to one spelling: identifiers in upper case, UUIDs in lower case. A
// UUID has four hyphens, so isIssueIdentifier can't claim it first.
std::optional<QString> normalizedIssueReference(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (std::optional<QString> fromLink = issueIdentifier(trimmed))
        return fromLink;
    if (isIssueIdentifier(trimmed))
        return trimmed.toUpper();
    if (isUUID(trimmed))
        return trimmed.toLower();
    return std::nullopt;
}

// The passes run from strongest to weakest: id, key, full name, start of name. They form the outer
// loop so that a strong match late in the list beats a weak one early on: "eng" picks the team
// with key "ENG" even if a team named "Engine" comes before it. Within a pass, list order decides.
std::optional<Team> matchTeam(const QString &query, const QList<Team> &teams)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty() || teams.isEmpty())
        return std::nullopt;
    for (int pass = 0; pass < 4; ++pass) {
        for (const Team &team : teams) {
            const bool hit = (pass == 0 && team.id.toLower() == q) || (pass == 1 && team.key.toLower() == q)
                || (pass == 2 && team.name.toLower() == q) || (pass == 3 && team.name.toLower().startsWith(q));
            if (hit)
                return team;
        }
    }
    return std::nullopt;
}

// Works like matchTeam without the key pass: id, then full name, then start of name.
std::optional<Project> matchProject(const QString &query, const QList<Project> &projects)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty() || projects.isEmpty())
        return std::nullopt;
    for (int pass = 0; pass < 3; ++pass) {
        for (const Project &project : projects) {
            const bool hit = (pass == 0 && project.id.toLower() == q) || (pass == 1 && project.name.toLower() == q)
                || (pass == 2 && project.name.toLower().startsWith(q));
            if (hit)
                return project;
        }
    }
    return std::nullopt;
}

// A state's own name and type win over the synonym table, which is the last pass. If no state's
// name or type fits "shipped", the first state of type "completed" is returned.
std::optional<WorkflowState> matchState(const QString &query, const Team &team)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty() || team.states.isEmpty())
        return std::nullopt;
    const QString canonical = canonicalStateType(q);
    for (int pass = 0; pass < 4; ++pass) {
        for (const WorkflowState &state : team.states) {
            const bool hit = (pass == 0 && state.name.toLower() == q) || (pass == 1 && state.type.toLower() == q)
                || (pass == 2 && state.name.toLower().startsWith(q)) || (pass == 3 && state.type.toLower() == canonical);
            if (hit)
                return state;
        }
    }
    return std::nullopt;
}

// The keys are lower case, so the caller must lower the word first, as matchState does. A word
// missing from the table is returned unchanged, so "triage" still compares against the type of
// that name.
QString canonicalStateType(const QString &lowered)
{
    static const QHash<QString, QString> words {
        { u"done"_s, u"completed"_s }, { u"close"_s, u"completed"_s }, { u"closed"_s, u"completed"_s },
        { u"complete"_s, u"completed"_s }, { u"completed"_s, u"completed"_s }, { u"finished"_s, u"completed"_s },
        { u"shipped"_s, u"completed"_s }, { u"start"_s, u"started"_s }, { u"started"_s, u"started"_s },
        { u"doing"_s, u"started"_s }, { u"in progress"_s, u"started"_s }, { u"active"_s, u"started"_s },
        { u"cancel"_s, u"canceled"_s }, { u"cancelled"_s, u"canceled"_s }, { u"canceled"_s, u"canceled"_s },
        { u"wontfix"_s, u"canceled"_s }, { u"won't fix"_s, u"canceled"_s }, { u"todo"_s, u"unstarted"_s },
        { u"to do"_s, u"unstarted"_s }, { u"unstarted"_s, u"unstarted"_s }, { u"open"_s, u"unstarted"_s },
        { u"backlog"_s, u"backlog"_s },
    };
    return words.value(lowered, lowered);
}

} // namespace LinearClientLogic
