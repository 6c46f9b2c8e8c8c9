/*
 * Turns a workspace into the strings its card and editor sheet show, and the sheet's strings back
 * into a workspace. The functions hold no state and store nothing; a caller passes values in and
 * gets new values out. Editing is a round trip: texts() joins the lists with commas, the user
 * changes them, and saved() reads them back through parseList(). The trip also folds the two block
 * lists into the privacy one, so both directions must agree on which list holds what.
 */
#include "organizer/WorkspaceCardLogic.h"

#include "base/text/TextHelpers.h"

#include <QtCore/QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace WorkspaceCardLogic {

namespace {

QString counted(qsizetype n, const QString &noun)
{
    return QString::number(n) + u' ' + noun + (n == 1 ? QString() : u"s"_s);
}

QStringList withoutLaterRepeats(const QStringList &list)
{
    QStringList kept;
    for (const QString &entry : list) {
        if (!kept.contains(entry))
            kept.append(entry);
    }
    return kept;
}

} // namespace

QString subtitle(bool vaultConnected, bool organizerEnabled, qsizetype count)
{
    if (!vaultConnected)
        return u"Needs a vault"_s;
    if (!organizerEnabled)
        return u"Off"_s;
    return counted(count, u"workspace"_s);
}

QString summary(const Workspace &workspace)
{
    QStringList parts { workspace.folder.isEmpty() ? u"vault root"_s : workspace.folder };
    if (workspace.isDefault)
        parts.append(u"default"_s);
    if (!workspace.rules.isEmpty())
        parts.append(counted(workspace.rules.size(), u"rule"_s));
    if (!workspace.privacy.allowsRemoteProcessing)
        parts.append(u"on-device only"_s);
    // An app can stand in both block lists but should count once: "Mail", "Notes" and "Mail" give
    // "2 apps blocked". The comparison is case-sensitive, so "mail" would count separately.
    const QStringList blocked = withoutLaterRepeats(workspace.blockedApps + workspace.privacy.blockedApps);
    if (!blocked.isEmpty())
        parts.append(counted(blocked.size(), u"app"_s) + u" blocked"_s);
    if (workspace.vaultPath)
        parts.append(u"separate vault"_s);
    return parts.join(u" \u00B7 "_s);
}

Workspace newWorkspace(qsizetype existing)
{
    // The current count becomes the sort index, so with three workspaces indexed 0 to 2 the new
    // one gets 3 and sorts after them.
    return Workspace::blank(u"New Workspace"_s, static_cast<int>(existing));
}

EditorTexts texts(const Workspace &workspace)
{
    return { workspace.allowedApps.join(u", "_s),
        withoutLaterRepeats(workspace.blockedApps + workspace.privacy.blockedApps).join(u", "_s),
        workspace.privacy.blockedDomains.join(u", "_s), workspace.vaultPath.value_or(QString()) };
}

QStringList parseList(const QString &text)
{
    QStringList items;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = trimmedOfSpacesAndTabs(piece);
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

Workspace saved(Workspace workspace, const EditorTexts &texts)
{
    workspace.allowedApps = parseList(texts.allowedApps);
    workspace.privacy.blockedApps = parseList(texts.blockedApps);
    // texts() showed both block lists as one text, which now lives in the privacy list. Entries
    // left here would keep blocking an app the user had just deleted from that text.
    workspace.blockedApps.clear();
    workspace.privacy.blockedDomains = parseList(texts.blockedDomains);
    workspace.vaultPath = nonEmptyTrimmed(texts.vaultPath);
    // A rule with a blank value matches nothing, so dropping it leaves routing unchanged.
    workspace.rules.removeIf([](const RoutingRule &rule) { return trimmedOfSpacesAndTabs(rule.value).isEmpty(); });
    return workspace;
}

QString thresholdText(double threshold)
{
    // Cuts rather than rounds: 0.729 shows as 72%.
    return QString::number(static_cast<qint64>(std::trunc(threshold * 100))) + u'%';
}

QString title(const QString &name)
{
    return name.isEmpty() ? u"Workspace"_s : name;
}

QString filingHelp(const QString &folder)
{
    return u"Notes go into "_s + (folder.isEmpty() ? QString() : folder + u'/')
        + u"Projects, People, Decisions, and so on. Off files everything flat."_s;
}

} // namespace WorkspaceCardLogic

namespace WorkspaceCardLogic {

QString inboxSummary(qsizetype waiting)
{
    if (waiting == 0)
        return u"Anything Quorvel isn't confident about waits here for your approval. Nothing is waiting."_s;
    return QString::number(waiting) + (waiting == 1 ? u" item"_s : u" items"_s)
        + u" waiting for your approval before anything is written."_s;
}

QString inboxButton(qsizetype waiting)
{
    return waiting > 0 ? u"Review "_s + QString::number(waiting) : u"Open"_s;
}

} // namespace WorkspaceCardLogic
