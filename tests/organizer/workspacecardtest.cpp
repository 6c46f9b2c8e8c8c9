// What the workspace card shows and how its editor's texts become the saved workspace.
#include "organizer/WorkspaceCardLogic.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Each slot feeds plain values to functions of WorkspaceCardLogic and compares what comes back, so
// neither a store nor a window is involved and a core application is enough to run it.
class WorkspaceCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void subtitleAndSummary()
    {
        // A missing vault outranks the other two arguments: the feature is on and five workspaces
        // exist, yet the subtitle speaks of the vault.
        QCOMPARE(WorkspaceCardLogic::subtitle(false, true, 5), u"Needs a vault"_s);
        QCOMPARE(WorkspaceCardLogic::subtitle(true, false, 5), u"Off"_s);
        QCOMPARE(WorkspaceCardLogic::subtitle(true, true, 1), u"1 workspace"_s);
        QCOMPARE(WorkspaceCardLogic::subtitle(true, true, 5), u"5 workspaces"_s);

        Workspace root = Workspace::blank(u"Root"_s, 0);
        root.isDefault = true;
        QCOMPARE(WorkspaceCardLogic::summary(root), u"vault root \u00B7 default"_s);
        Workspace busy = Workspace::blank(u"Busy"_s, 1);
        busy.folder = u"Job Search"_s;
        busy.rules = { RoutingRule { QUuid::createUuid(), RoutingRule::Field::text, RoutingRule::Match::contains,
            u"x"_s, 1.0, false } };
        busy.privacy.allowsRemoteProcessing = false;
        busy.blockedApps = { u"Messages"_s };
        // The summary counts distinct spellings across both block lists. "Messages" stands in both
        // and counts once, "messages" differs by case and counts again, which gives "2 apps
        // blocked" from three entries.
        busy.privacy.blockedApps = { u"Messages"_s, u"messages"_s };
        busy.vaultPath = u"/elsewhere"_s;
        QCOMPARE(WorkspaceCardLogic::summary(busy),
            u"Job Search \u00B7 1 rule \u00B7 on-device only \u00B7 2 apps blocked \u00B7 separate vault"_s);
    }

    void editorTextsAndSave()
    {
        // Parsing splits at commas, trims spaces and drops empty pieces. It keeps duplicates and,
        // as the next check shows, a trailing newline.
        QCOMPARE(WorkspaceCardLogic::parseList(u" Slack , ,Mail,, "_s), (QStringList { u"Slack"_s, u"Mail"_s }));
        QCOMPARE(WorkspaceCardLogic::parseList(u"Mail,Mail,Notes\n"_s),
            (QStringList { u"Mail"_s, u"Mail"_s, u"Notes\n"_s }));

        Workspace workspace = WorkspaceCardLogic::newWorkspace(3);
        QCOMPARE(workspace.name, u"New Workspace"_s);
        QCOMPARE(workspace.sortIndex, 3);
        workspace.blockedApps = { u"Messages"_s };
        workspace.privacy.blockedApps = { u"Messages"_s, u"Mail"_s };
        // The first rule's value is blank, so saving drops that rule. The second keeps its
        // surrounding spaces, because a value is tested for blankness but stored untrimmed.
        workspace.rules = { RoutingRule { QUuid::createUuid(), RoutingRule::Field::text, RoutingRule::Match::contains,
                                u"  "_s, 1.0, false },
            RoutingRule { QUuid::createUuid(), RoutingRule::Field::text, RoutingRule::Match::contains, u" offer "_s,
                1.0, false } };
        // The editor shows both block lists as one text without repeats. Saving writes that text
        // to the privacy list and empties the workspace's own list, so an app deleted in the
        // editor cannot linger in the other list.
        WorkspaceCardLogic::EditorTexts texts = WorkspaceCardLogic::texts(workspace);
        QCOMPARE(texts.blockedApps, u"Messages, Mail"_s);
        texts.vaultPath = u"   "_s;
        const Workspace saved = WorkspaceCardLogic::saved(workspace, texts);
        QCOMPARE(saved.privacy.blockedApps, (QStringList { u"Messages"_s, u"Mail"_s }));
        QVERIFY(saved.blockedApps.isEmpty());
        QCOMPARE(saved.vaultPath, std::nullopt);
        QCOMPARE(saved.rules.size(), 1);
        QCOMPARE(saved.rules.first().value, u" offer "_s);
        // Unlike a list entry, the vault path loses its trailing newline too. A path of nothing
        // but spaces became nullopt above, not an empty string.
        texts.vaultPath = u" /home/me/Other \n"_s;
        QCOMPARE(WorkspaceCardLogic::saved(workspace, texts).vaultPath, u"/home/me/Other"_s);

        QCOMPARE(WorkspaceCardLogic::thresholdText(0.72), u"72%"_s);
        // The percentage is cut off, not rounded: 0.57 * 100 is 56.99... in floating point and
        // shows as 56%.
        QCOMPARE(WorkspaceCardLogic::thresholdText(0.57), u"56%"_s);
        QCOMPARE(WorkspaceCardLogic::title(QString()), u"Workspace"_s);
        QCOMPARE(WorkspaceCardLogic::filingHelp(u"Work"_s),
            u"Notes go into Work/Projects, People, Decisions, and so on. Off files everything flat."_s);
    }
};

QTEST_GUILESS_MAIN(WorkspaceCardTest)
#include "workspacecardtest.moc"
