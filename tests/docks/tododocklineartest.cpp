// The to-do dock's Linear section: its rules as tables (short names, folding, the initials shown,
// priority words), and both service sections on screen over unconnected feeds.
#include "docks/ui/TodoDockLinearModel.h"

#include "conversation/ledger/ActionLedger.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "docks/ui/TodoDockGitHubModel.h"
#include "integrations/github/GitHubWorkFeed.h"
#include "integrations/linear/LinearWorkspace.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace TodoDockLinearLogic;


namespace {

// A dock stand-in with the members the sections use.
const QByteArray dockStub = "QtObject { id: dock\n"
                            "property string activeLens: \"all\"\n"
                            "property date now: new Date()\n"
                            "property var open: ({})\n"
                            "signal expandedChanged()\n"
                            "function isExpanded(key) { return !!open[key] }\n"
                            "function toggleExpanded(key) { open[key] = !open[key]; expandedChanged() } }";

} // namespace

class TodoDockLinearTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void shortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << u"Ada Lovelace"_s << u"Ada Lovelace"_s;
        QTest::newRow("email") << u"ada@acme.test"_s << u"ada"_s;
        QTest::newRow("leading at") << u"@ada"_s << u"@ada"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void shortNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(shortName(name), shown);
    }

    void folding_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("toggled");
        QTest::addColumn<bool>("folded");
        QTest::newRow("single backlog") << u"backlog"_s << 1 << false << false;
        QTest::newRow("backlog among two") << u"Backlog"_s << 2 << false << true;
        QTest::newRow("toggled backlog") << u"backlog"_s << 2 << true << false;
        QTest::newRow("started") << u"started"_s << 3 << false << false;
        QTest::newRow("toggled started") << u"started"_s << 3 << true << true;
        QTest::newRow("no type") << QString() << 3 << false << false;
    }

    void folding()
    {
        QFETCH(QString, type);
        QFETCH(int, groups);
        QFETCH(bool, toggled);
        QFETCH(bool, folded);
        const QSet<QString> toggles = toggled ? QSet<QString> { u"G"_s } : QSet<QString>();
        QCOMPARE(isFolded(u"G"_s, type.isNull() ? std::nullopt : std::optional(type), groups, toggles), folded);
    }

    void shownAssignees_data()
    {
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<LinearWorkAssignee>("filter");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mine hides all") << u"Bob"_s << LinearWorkAssignee::mine << QString();
        QTest::newRow("anyone shows others") << u"Bob"_s << LinearWorkAssignee::anyone << u"Bob"_s;
        QTest::newRow("never the user, any case") << u"ADA LOVELACE"_s << LinearWorkAssignee::anyone << QString();
        QTest::newRow("empty") << u""_s << LinearWorkAssignee::unassigned << QString();
    }

    void shownAssignees()
    {
        QFETCH(QString, assignee);
        QFETCH(LinearWorkAssignee, filter);
        QFETCH(QString, shown);
        QCOMPARE(shownAssignee(assignee, filter, u"Ada Lovelace"_s).value_or(QString()), shown);
    }

    void priorityWords()
    {
        QCOMPARE(priorityWord(std::nullopt), u"No priority"_s);
        QCOMPARE(priorityWord(LinearClientLogic::Priority::urgent), u"Urgent"_s);
        QCOMPARE(priorityWord(LinearClientLogic::priorityFromLabel(u"Whenever"_s)), u"No priority"_s);
    }

    // Both sections on screen over unconnected feeds: the GitHub chooser's empty panel and the
    // Linear empty line; the lens hides nothing that is not there.
    void sectionsOffscreen()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        ManualClock clock;
        clock.setWallNow(QDateTime(QDate(2025, 5, 20), QTime(12, 0), Qt::UTC));
        ActionLedger ledger(nullptr, clock);
        LinearWorkspace workspace(&Settings::shared());
        LinearIssueFeed linear({ &Settings::shared(), &clock, &ledger, &workspace });
        GitHubWorkFeed github({ &Settings::shared(), &clock, &ledger, [] { return false; } });

        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel\nColumn { id: root; width: 340; spacing: 8\n"
                          "property QtObject gitHubFeed; property QtObject linearFeed\n"
                          "property alias github: g; property alias linear: l\n"
                          "property QtObject dock: "
                + dockStub
                + "\nTodoDockGitHubSection { id: g; width: parent.width; dock: root.dock; feed: root.gitHubFeed }\n"
                  "TodoDockLinearSection { id: l; width: parent.width; dock: root.dock; feed: root.linearFeed } }",
            QUrl(u"qrc:/test/Probe.qml"_s));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { u"gitHubFeed"_s, QVariant::fromValue<QObject *>(&github) },
                { u"linearFeed"_s, QVariant::fromValue<QObject *>(&linear) } })));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(340, 700);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *githubSection = root->property("github").value<QQuickItem *>();
        auto *linearSection = root->property("linear").value<QQuickItem *>();
        QVERIFY(githubSection && linearSection);
        auto *githubModel = githubSection->property("model").value<TodoDockGitHubModel *>();
        auto *linearModel = linearSection->property("model").value<TodoDockLinearModel *>();
        QVERIFY(githubModel && linearModel);
        QCOMPARE(githubModel->feedObject(), &github);
        QCOMPARE(linearModel->feedObject(), &linear);
        QCOMPARE(githubModel->content(), u"noRepositories"_s);
        QCOMPARE(linearModel->content(), u"empty"_s);
        QVERIFY(githubSection->height() > 0);
        auto *emptyLine = linearSection->findChild<QQuickItem *>(u"linearEmptyText"_s);
        QVERIFY(emptyLine);
        QVERIFY(emptyLine->isVisible());
        QVERIFY(!linearModel->emptyText().isEmpty());
    }
};

QTEST_MAIN(TodoDockLinearTest)
#include "tododocklineartest.moc"
