/*
 * Turns a Linear issue feed into the rows and menus the to-do dock shows. The connected feed
 * signals, and changes of lens, user name or fold, lead to rebuild, which groups the visible
 * issues by status, writes one map per group header and unfolded issue, lets applyRows update the
 * list by key, and emits changed so that QML reads the other properties again. Actions from QML go
 * the other way: they look the issue up by id, check the request against the feed's current data
 * and call the feed.
 */
#include "docks/ui/TodoDockLinearModel.h"

#include "base/text/InlineMarkdown.h"
#include "docks/todos/DockProse.h"
#include "docks/ui/TodoDockThread.h"
#include "integrations/linear/LinearToolLogic.h"
#include "integrations/linear/LinearWorkspace.h"
#include "platform/clipboard/QtPasteboard.h"

#include <QCollator>
#include <QDesktopServices>

using namespace Qt::StringLiterals;
using LinearClientLogic::Priority;

namespace TodoDockLinearLogic {

QString shortName(const QString &name)
{
    // Cuts a name that is an e-mail address down to its local part: "ana@host" gives "ana". A name
    // without the sign (-1) or starting with it (0) stays whole, so the result is empty just for
    // an empty name.
    const qsizetype at = name.indexOf(u'@');
    return at > 0 ? name.left(at) : name;
}

bool foldedByDefault(const std::optional<QString> &type, qsizetype groupCount)
{
    // A backlog starts folded when other groups stand beside it; as the single group it starts
    // open, or the section would show no issue at all.
    return groupCount > 1 && type && type->toLower() == u"backlog";
}

bool isFolded(const QString &name, const std::optional<QString> &type, qsizetype groupCount, const QSet<QString> &toggles)
{
    // The set holds departures from the default, not folded groups. A backlog among three groups
    // is folded by default, so having its name in the set opens it; for a "started" group the same
    // entry folds it.
    return foldedByDefault(type, groupCount) != toggles.contains(name);
}

std::optional<QString> shownAssignee(
    const std::optional<QString> &assignee, LinearWorkAssignee filter, const QString &userName)
{
    // Under the "mine" filter the assignee is the same for the whole list and says nothing new.
    if (filter == LinearWorkAssignee::mine || !assignee || assignee->isEmpty())
        return std::nullopt;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The user's own name is left out too, compared without regard to case, so what remains are
    // issues held by somebody else.
    if (collator.compare(*assignee, userName) == 0)
        return std::nullopt;
    return assignee;
}

QString priorityWord(std::optional<Priority> priority)
{
    // A missing priority reads the same as an explicit "none".
    return LinearClientLogic::priorityLabel(priority.value_or(Priority::none));
}

} // namespace TodoDockLinearLogic

using namespace TodoDockLinearLogic;

namespace {

QVariantMap menuItem(const QString &id, const QString &title, bool checked)
{
    // The common shape of the menu entries. The id comes back from QML as the argument of the
    // matching setter, so it must be one that setter can look up.
    return { { u"id"_s, id }, { u"title"_s, title }, { u"checked"_s, checked } };
}

/// Ends a menu's entries with "Showing the first <n> <noun>; more exist." when a bound cut the
/// list: an entry marked "note", which informs and is never chosen.
void appendMoreNote(QVariantList &items, bool more, qsizetype shown, const QString &noun)
{
    if (!more)
        return;
    // The empty id matches nothing to set; the "note" flag is what tells the view to show this
    // entry as information.
    QVariantMap note = menuItem(QString(), LinearToolLogic::moreLine(shown, noun), false);
    note.insert(u"note"_s, true);
    items.append(note);
}

} // namespace

TodoDockLinearModel::TodoDockLinearModel(QObject *parent)
    : TodoDockKeyedRows(parent)
{
}

void TodoDockLinearModel::componentComplete()
{
    // Waits until QML has applied its bindings, so a feed set in the component wins over the
    // shared one.
    if (!m_feed)
        setFeed(&LinearIssueFeed::shared());
}

void TodoDockLinearModel::setFeedObject(QObject *feed)
{
    // An object of another type casts to null and so clears the feed.
    setFeed(qobject_cast<LinearIssueFeed *>(feed));
}

void TodoDockLinearModel::setFeed(LinearIssueFeed *feed)
{
    if (feed == m_feed)
        return;
    // Drops all connections from the old feed first; otherwise its signals would go on triggering
    // rebuilds for a feed no longer shown.
    if (m_feed)
        disconnect(m_feed, nullptr, this, nullptr);
    m_feed = feed;
    if (m_feed) {
        // The loop takes one pointer type, so a signal added here must have the same signature as
        // the others. Each emission causes a full rebuild; applyRows keeps that cheap for the
        // views by reporting just the rows that differ.
        for (const auto signal : { &LinearIssueFeed::scopeChanged, &LinearIssueFeed::scopeLabelChanged,
                 &LinearIssueFeed::assigneeFilterChanged, &LinearIssueFeed::assigneeLabelChanged,
                 &LinearIssueFeed::issuesChanged, &LinearIssueFeed::teamsChanged, &LinearIssueFeed::updatingChanged,
                 &LinearIssueFeed::isLoadingChanged, &LinearIssueFeed::problemChanged,
                 &LinearIssueFeed::emptyTextChanged, &LinearIssueFeed::detailsChanged, &LinearIssueFeed::menusChanged })
            connect(m_feed, signal, this, &TodoDockLinearModel::rebuild);
    }
    rebuild();
}

void TodoDockLinearModel::setLens(const QString &lens)
{
    if (lens == m_lens)
        return;
    m_lens = lens;
    rebuild();
}

QString TodoDockLinearModel::userName() const
{
    // A name set from outside wins even when it is empty; the workspace's name is used as long as
    // none was set.
    return m_userName ? *m_userName : LinearWorkspace::shared().userNameText();
}

void TodoDockLinearModel::setUserName(const QString &name)
{
    if (m_userName == name)
        return;
    m_userName = name;
    rebuild();
}

QList<LinearClient::IssueSummary> TodoDockLinearModel::issuesForLens() const
{
    // A lens that hides Linear rows yields an empty list, which also brings the group rows and the
    // counts to nothing.
    return m_feed && lensShowsRows() ? m_feed->issues() : QList<LinearClient::IssueSummary>();
}

QString TodoDockLinearModel::content() const
{
    // A problem takes precedence over the lens and over issues still held by the feed; rebuild
    // likewise produces no rows while there is one.
    if (m_feed && m_feed->problem())
        return u"problem"_s;
    return issuesForLens().isEmpty() ? u"empty"_s : u"groups"_s;
}

QString TodoDockLinearModel::scopeLabel() const
{
    return m_feed ? m_feed->scopeLabel() : u"Everywhere"_s;
}

QStringList TodoDockLinearModel::projectNames() const
{
    // The names of all loaded projects, which phaseLabel receives along with the one to label.
    // Inline, overflow and per-issue menus pass the same list, so a project is labelled alike in
    // each.
    QStringList names;
    if (m_feed) {
        for (const auto &p : m_feed->projects())
            names.append(p.name);
    }
    return names;
}

QVariantMap TodoDockLinearModel::scopeItem(const LinearWorkScope &scope, const QString &title) const
{
    // The id is the stored form of the scope and returns through setScope when the entry is
    // chosen.
    return menuItem(scope.id(), title, m_feed && m_feed->scope() == scope);
}

QVariantMap TodoDockLinearModel::everywhereItem() const
{
    return scopeItem(LinearWorkScope::everywhere(), u"Everywhere"_s);
}

QVariantList TodoDockLinearModel::projectItems() const
{
    QVariantList out;
    if (!m_feed)
        return out;
    const QStringList names = projectNames();
    const auto &projects = m_feed->projects();
    // The first inlineProjects entries go here and moreProjectItems starts at that same index, so
    // together they list each project once, in the feed's order.
    for (qsizetype i = 0; i < std::min<qsizetype>(projects.size(), inlineProjects); ++i)
        out.append(scopeItem(LinearWorkScope::project(projects[i].id, projects[i].name),
            LinearClientLogic::phaseLabel(projects[i].name, names)));
    return out;
}

QVariantList TodoDockLinearModel::moreProjectItems() const
{
    QVariantList out;
    if (!m_feed)
        return out;
    const QStringList names = projectNames();
    const auto &projects = m_feed->projects();
    for (qsizetype i = inlineProjects; i < projects.size(); ++i)
        out.append(scopeItem(LinearWorkScope::project(projects[i].id, projects[i].name),
            LinearClientLogic::phaseLabel(projects[i].name, names)));
    return out;
}

QString TodoDockLinearModel::moreProjectsNote() const
{
    if (!m_feed || !m_feed->moreProjects())
        return {};
    // The number is how many projects were loaded, not how many are left out.
    return LinearToolLogic::moreLine(m_feed->projects().size(), u"projects"_s);
}

QString TodoDockLinearModel::moreTeamsNote() const
{
    if (!m_feed || !m_feed->moreTeams())
        return {};
    return LinearToolLogic::moreLine(m_feed->teams().size(), u"teams"_s);
}

QVariantList TodoDockLinearModel::teamItems() const
{
    QVariantList out;
    if (!m_feed)
        return out;
    for (const auto &t : m_feed->teams())
        out.append(scopeItem(LinearWorkScope::team(t.id, t.key, t.name), t.name));
    return out;
}

QString TodoDockLinearModel::assigneeLabel() const
{
    // A count of zero is passed as absent, so the label then carries no number.
    const int count = int(issuesForLens().size());
    return LinearWorkAssignees::label(
        m_feed ? m_feed->assigneeFilter() : LinearWorkAssignee::mine, count > 0 ? std::optional(count) : std::nullopt);
}

QVariantList TodoDockLinearModel::assigneeItems() const
{
    QVariantList out;
    for (const LinearWorkAssignee a : LinearWorkAssignees::allCases()) {
        // Counts what each filter would show, not just the active one, so the menu tells the
        // numbers before a choice is made.
        const int count = m_feed && lensShowsRows() ? int(m_feed->visibleIssues(a).size()) : 0;
        out.append(QVariantMap { { u"raw"_s, LinearWorkAssignees::rawValue(a) },
            { u"title"_s, LinearWorkAssignees::label(a, count > 0 ? std::optional(count) : std::nullopt) },
            { u"checked"_s, m_feed && m_feed->assigneeFilter() == a } });
    }
    return out;
}

QVariantMap TodoDockLinearModel::issueEntry(const LinearClient::IssueSummary &issue) const
{
    // An identifier written at the front of the title is split off and preferred over the issue's
    // own, so the row doesn't show it twice.
    const auto [prefix, rest] = LinearClientLogic::splitIdentifierPrefix(issue.title);
    const QString title = rest;
    const QString identifier = prefix.value_or(issue.identifier);
    const auto priority = LinearClientLogic::priorityFromLabel(issue.priorityLabel);
    const QString word = priorityWord(priority);
    QVariantMap e;
    e[u"isGroup"_s] = false;
    e[u"id"_s] = issue.id;
    e[u"displayTitle"_s] = title;
    e[u"displayIdentifier"_s] = identifier;
    // Without a recognised priority this stays an invalid variant, which QML sees as undefined and
    // priorityGlyph draws as no priority.
    e[u"priority"_s] = priority ? QVariant(int(*priority)) : QVariant();
    // Despite its key this holds the short name, not the initials; it is empty when the assignee
    // is not to be shown.
    e[u"initials"_s] = shortName(shownAssignee(issue.assignee, m_feed->assigneeFilter(), userName()).value_or(QString()));
    e[u"accessibleLabel"_s] = QString(title + u", "_s + identifier + u", "_s + word);
    e[u"updating"_s] = m_feed->updating().contains(issue.id);
    e[u"url"_s] = issue.url ? issue.url->toString() : QString();

    const auto states = m_feed->states(issue);
    const auto current = m_feed->currentState(issue);
    QVariantList stateItems;
    for (const auto &s : states)
        stateItems.append(menuItem(s.id, s.name, current && current->id == s.id));
    appendMoreNote(stateItems, m_feed->moreStates(issue), states.size(), u"statuses"_s);
    e[u"stateItems"_s] = stateItems;
    e[u"stateLabel"_s] = issue.state.value_or(u"Status"_s);
    e[u"stateHelp"_s] = QString(u"Move "_s + identifier + u" to another column in Linear"_s);

    QVariantList priorityItems;
    for (const Priority p : { Priority::none, Priority::urgent, Priority::high, Priority::medium, Priority::low })
        priorityItems.append(menuItem(QString::number(int(p)), priorityWord(p), priority == p));
    e[u"priorityItems"_s] = priorityItems;
    e[u"priorityLabel"_s] = priority ? word : u"Priority"_s;
    e[u"priorityHelp"_s] = QString(u"Set the priority of "_s + identifier);

    QVariantList memberItems;
    for (const auto &m : m_feed->members())
        memberItems.append(menuItem(m.id, shortName(m.name), issue.assignee && *issue.assignee == m.name));
    appendMoreNote(memberItems, m_feed->moreMembers(), m_feed->members().size(), u"people"_s);
    e[u"memberItems"_s] = memberItems;
    e[u"assigneeLabel"_s] = issue.assignee && !issue.assignee->isEmpty() ? shortName(*issue.assignee) : u"Assignee"_s;
    e[u"assigneeHelp"_s] = QString(u"Assign "_s + identifier + u" to somebody"_s);

    const QStringList names = projectNames();
    QVariantList projectItems;
    for (const auto &p : m_feed->projects())
        projectItems.append(menuItem(
            p.id, LinearClientLogic::phaseLabel(p.name, names), issue.projectName && *issue.projectName == p.name));
    appendMoreNote(projectItems, m_feed->moreProjects(), m_feed->projects().size(), u"projects"_s);
    e[u"projectItems"_s] = projectItems;
    e[u"projectLabel"_s] = issue.projectName && !issue.projectName->isEmpty()
        ? LinearClientLogic::phaseLabel(*issue.projectName, names)
        : u"Project"_s;
    e[u"projectHelp"_s] = QString(u"Move "_s + identifier + u" into a project"_s);

    // The cases are tried in order: problem, detail, loading, none. Detail already held therefore
    // stays visible while it loads again, but a problem hides it. The keys for problem text,
    // prose, labels and comments exist just in their own case, so QML must look at "detail" before
    // it reads them.
    QString detail = u"none"_s;
    if (m_feed->detailProblem().contains(issue.id)) {
        detail = u"problem"_s;
        e[u"detailProblem"_s] = m_feed->detailProblem().value(issue.id);
    } else if (const auto d = m_feed->details().constFind(issue.id); d != m_feed->details().constEnd()) {
        detail = u"detail"_s;
        // The title is handed over with the description; when no prose results, the entry is an
        // invalid variant, not an empty text.
        const auto prose = dockProseAttributed(d->description, title);
        e[u"prose"_s] = prose ? QVariant::fromValue(*prose) : QVariant();
        e[u"labelsLine"_s] = d->labels.join(u"  \u00B7  "_s);
        QVariantList comments;
        for (const auto &c : d->comments)
            comments.append(QVariant::fromValue(TodoDockComment { shortName(c.author), c.body, c.createdAt, std::nullopt }));
        e[u"comments"_s] = comments;
    } else if (m_feed->loadingDetail().contains(issue.id)) {
        detail = u"loading"_s;
    }
    e[u"detail"_s] = detail;
    return e;
}

void TodoDockLinearModel::rebuild()
{
    // Stays empty without a feed or while it has a problem, so applyRows then removes all rows.
    QList<Entry> rows;
    if (m_feed && !m_feed->problem()) {
        const auto groups = LinearClientLogic::statusGroups(issuesForLens());
        for (const auto &g : groups) {
            const bool folded = isFolded(g.name, g.type, groups.size(), m_foldToggles);
            // Keys must be unique for applyRows. The prefix keeps a group name from meeting an
            // issue id, and since the key is the name, a header keeps its delegate when its count
            // or fold changes.
            rows.append({ u"group:"_s + g.name,
                QVariantMap { { u"isGroup"_s, true }, { u"name"_s, g.name }, { u"type"_s, g.type.value_or(QString()) },
                    { u"count"_s, int(g.issues.size()) }, { u"folded"_s, folded } } });
            // The issues of a folded group leave the list, so their delegates go with them; the
            // header still reports the full count.
            if (folded)
                continue;
            bool first = true;
            for (const auto &issue : g.issues) {
                QVariantMap e = issueEntry(issue);
                // Marks the first issue below its header. It belongs to the map, so a row that
                // gains or loses first place is reported as changed.
                e[u"first"_s] = first;
                first = false;
                rows.append({ issue.id, e });
            }
        }
    }
    applyRows(rows);
    // Emitted even when no row differs, because labels, menus and content are read from the feed
    // and may have changed on their own.
    Q_EMIT changed();
}

void TodoDockLinearModel::toggleFold(const QString &groupName)
{
    // remove returns false when the name was absent, and then it is added, so two calls restore
    // the earlier state.
    if (!m_foldToggles.remove(groupName))
        m_foldToggles.insert(groupName);
    rebuild();
}

void TodoDockLinearModel::reload()
{
    if (m_feed)
        m_feed->refresh(true);
}

void TodoDockLinearModel::reloadMenus()
{
    if (m_feed)
        m_feed->loadMenus(true);
}

void TodoDockLinearModel::setScope(const QString &storedScope)
{
    if (m_feed)
        m_feed->setScopeID(storedScope);
}

void TodoDockLinearModel::setAssigneeFilter(const QString &raw)
{
    if (m_feed)
        m_feed->setAssigneeFilterRaw(raw);
}

std::optional<LinearClient::IssueSummary> TodoDockLinearModel::issue(const QString &issueID) const
{
    // A result implies that the feed exists; the actions below use m_feed after a successful
    // lookup without testing it again.
    if (!m_feed)
        return std::nullopt;
    for (const auto &i : m_feed->issues()) {
        if (i.id == issueID)
            return i;
    }
    // An issue outside the current list may still be known to the feed from an earlier fetch.
    return m_feed->fetchedIssue(issueID);
}

void TodoDockLinearModel::loadDetail(const QString &issueID)
{
    if (const auto i = issue(issueID))
        m_feed->loadDetail(*i);
}

void TodoDockLinearModel::setState(const QString &issueID, const QString &stateID)
{
    const auto i = issue(issueID);
    // While a change to this issue is under way further ones are dropped, not queued. The same
    // rule holds for priority, assignee and project.
    if (!i || m_feed->updating().contains(issueID))
        return;
    // The id is resolved among the states the feed offers for this issue. One that is no longer
    // offered, or the empty id of a note entry, matches nothing and the call ends without effect.
    for (const auto &s : m_feed->states(*i)) {
        if (s.id == stateID) {
            m_feed->setState(*i, s);
            return;
        }
    }
}

void TodoDockLinearModel::setPriority(const QString &issueID, int priority)
{
    const auto i = issue(issueID);
    // A number that is no Linear priority gives no value, and the call does nothing.
    const auto p = LinearClientLogic::priorityFromRaw(priority);
    if (i && p && !m_feed->updating().contains(issueID))
        m_feed->setPriority(*i, *p);
}

void TodoDockLinearModel::setAssignee(const QString &issueID, const QString &memberID)
{
    const auto i = issue(issueID);
    if (!i || m_feed->updating().contains(issueID))
        return;
    // The feed wants the name as well as the id, so the member is looked up here; an unknown id
    // changes nothing.
    for (const auto &m : m_feed->members()) {
        if (m.id == memberID) {
            m_feed->setAssignee(m.id, m.name, *i);
            return;
        }
    }
}

void TodoDockLinearModel::setProject(const QString &issueID, const QString &projectID)
{
    const auto i = issue(issueID);
    if (!i || m_feed->updating().contains(issueID))
        return;
    for (const auto &p : m_feed->projects()) {
        if (p.id == projectID) {
            m_feed->setProject(p, *i);
            return;
        }
    }
}

bool TodoDockLinearModel::openInLinear(const QString &issueID)
{
    const auto i = issue(issueID);
    // The address comes from Linear's data, so it is judged as a third party's link before it is
    // handed to the system, which could otherwise start whatever program handles its scheme.
    if (!i || !i->url || !isOpenableDockLink(i->url->toString(), LinkOrigin::thirdParty))
        return false;
    if (m_open)
        m_open(*i->url);
    else
        QDesktopServices::openUrl(*i->url);
    // True means that the address was handed over; whether a browser really opened is not checked.
    return true;
}

void TodoDockLinearModel::copyLink(const QString &issueID)
{
    const auto i = issue(issueID);
    if (!i || !i->url)
        return;
    // The encoded form keeps the link in one piece when pasted: a space in the address is copied
    // as %20.
    const QString text = i->url->toString(QUrl::FullyEncoded);
    if (m_copy)
        m_copy(text);
    else
        desktopPasteboard().writeText(text, false);
}
