// The to-do dock's Linear section: its rules as tables (short names, folding, the initials shown,
// priority words), both service sections on screen over unconnected feeds, and the Linear menus
// closing on a pick, over a feed that reads a local stand-in for Linear.
#include "docks/ui/TodoDockLinearModel.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/ledger/ActionLedger.h"
#include "docks/ui/TodoDockGitHubModel.h"
#include "integrations/github/GitHubWorkFeed.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearTokenStore.h"
#include "integrations/linear/LinearWorkspace.h"
#include "linear/LinearFakes.h"
#include "platform/PrivateKeyring.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <functional>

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

/// A Linear list answered page after page at `path` under "data", `pageSize` nodes a page, going
/// on without end or (`pages` > 0) ending after that many pages.
FakeLinear::Answer pagedList(
    QStringList path, int pageSize, int pages, std::function<QJsonObject(const QString &id, int index)> node)
{
    // The closure copies its arguments, so it can answer long after pagedList has returned. It
    // keeps no count between calls: the page comes from the request's cursor alone, which makes a
    // repeated request get the same page.
    return [=](const QJsonObject &body) {
        const QString after = body.value(u"variables"_s).toObject().value(u"after"_s).toString();
        // The cursor is simply the next page's number as text. No cursor means page 0, whose
        // answer carries "1", and so on.
        const int page = after.isEmpty() ? 0 : after.toInt();
        QJsonArray nodes;
        // Ids name the list, the page and the place in it, such as "users-1-0", so they stay
        // unique across pages. The index runs on: with 50 nodes a page, the first node of page 1
        // gets 50.
        for (int i = 0; i < pageSize; ++i)
            nodes.append(node(u"%1-%2-%3"_s.arg(path.last()).arg(page).arg(i), page * pageSize + i));
        // With pages at 2, page 0 promises more (1 < 2) and page 1 does not (2 < 2 is false). With
        // pages at 0 the list has no end, so a reader stops only at its own bound.
        const bool next = pages == 0 || page + 1 < pages;
        QJsonObject info { { u"hasNextPage"_s, next } };
        if (next)
            info.insert(u"endCursor"_s, QString::number(page + 1));
        QJsonObject value { { u"nodes"_s, nodes }, { u"pageInfo"_s, info } };
        // Wraps from the innermost name outwards: for team and states the nodes end up under
        // "team", then "states", as the query nests them.
        for (qsizetype i = path.size() - 1; i >= 0; --i)
            value = QJsonObject { { path.at(i), value } };
        return FakeHttpResponse::json(QJsonObject { { u"data"_s, value } });
    };
}

// The index serves as both name and position, so the paged states have a definite order. The
// caller uses -1 for a state placed ahead of them.
QJsonObject stateNode(const QString &id, int index)
{
    return { { u"id"_s, id }, { u"name"_s, u"State %1"_s.arg(index) }, { u"type"_s, u"unstarted"_s },
        { u"position"_s, index } };
}

/// The entries of one of an issue row's menus that are notes.
QStringList notesIn(const QVariantList &items)
{
    // Collects titles in menu order, so comparing with a list of one proves both the wording and
    // that there is a single note.
    QStringList notes;
    for (const QVariant &item : items) {
        if (item.toMap().value(u"note"_s).toBool())
            notes.append(item.toMap().value(u"title"_s).toString());
    }
    return notes;
}

} // namespace

// The pure rules are checked as tables. The screen tests build a feed over a fake Linear, show the
// real QML section above it and drive it with clicks, then read the results from the model and the
// items.
class TodoDockLinearTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Accounts saved by these tests go to this private keyring, which lives as long as the test
    // object.
    KeyringTesting::PrivateKeyring m_keyring;

    /// The Linear section over `feed`, in a shown window.
    struct Screen {
        QQmlEngine engine;
        QQuickWindow window;
        std::unique_ptr<QQuickItem> root;
    };
    // Returns false when the QML does not load or the window is not shown in time. In the first
    // case the QML error is logged, because the caller's QVERIFY would only report the false.
    static bool showSection(Screen &screen, QObject *feed)
    {
        // The engine is prepared before any component is made, since the source below imports the
        // application's own module.
        QmlEngineSetup::prepare(screen.engine);
        QQmlComponent component(&screen.engine);
        // The inner dock and feed are bound through root: a plain "dock: dock" would refer to the
        // section's own property and not to the stub.
        component.setData("import QtQuick\nimport Quorvel\nItem { id: root; width: 340; height: 600\n"
                          "property QtObject linearFeed\nproperty alias linear: l\nproperty QtObject dock: "
                + dockStub + "\nTodoDockLinearSection { id: l; width: parent.width; dock: root.dock; feed: root.linearFeed } }",
            QUrl(u"qrc:/test/Scope.qml"_s));
        // The feed is passed as an initial property, so the bindings see it from their first
        // evaluation and the section does not start with a null feed.
        screen.root.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({ { u"linearFeed"_s, QVariant::fromValue(feed) } })));
        if (!screen.root) {
            qWarning("%s", qPrintable(component.errorString()));
            return false;
        }
        screen.window.resize(340, 600);
        // This sets the visual parent only; ownership stays with screen.root.
        screen.root->setParentItem(screen.window.contentItem());
        screen.window.show();
        // Mouse clicks need a window that is really on screen, so the tests go on only once it is
        // exposed.
        return QTest::qWaitForWindowExposed(&screen.window);
    }

    /// The first item under `item` whose `property` reads `value`.
    static QQuickItem *itemWith(QQuickItem *item, const char *property, const QString &value)
    {
        // A property the item does not have reads as an empty string, so searching for an empty
        // value would match nearly any visible item.
        if (item->isVisible() && item->property(property).toString() == value)
            return item;
        // Walks the visual children depth first, and not the QObject children, because delegates
        // made by a Repeater or a view are placed in the visual tree.
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = itemWith(child, property, value))
                return found;
        return nullptr;
    }

    /// The first item named `text` under `item` (menus' items live in the window's overlay).
    static QQuickItem *itemWithText(QQuickItem *item, const QString &text)
    {
        // The type check keeps out other items with the same text, such as a pill whose label
        // equals the entry. It goes by class name because QQuickMenuItem has no public C++ header.
        if (item->isVisible() && item->property("text").toString() == text && item->inherits("QQuickMenuItem"))
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = itemWithText(child, text))
                return found;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The keyring comes first, so that no test can save an account before the private one is
        // in use. start returns the reason for a failure, and an empty string when it worked.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QVERIFY(m_dir.isValid());
        // Settings go to a file in the temporary directory. The tests of one run share it, so a
        // choice made in one is still there in the next unless it is reset.
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void shortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << u"Ada Lovelace"_s << u"Ada Lovelace"_s;
        // An address is cut at its at sign. In the next row the sign comes first, where cutting
        // would leave nothing, so the name stays whole.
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
        // A backlog starts folded only when there is another group beside it: on its own, folding
        // would leave the section with nothing to show.
        QTest::newRow("single backlog") << u"backlog"_s << 1 << false << false;
        // The capital letter shows that the type is matched in any case.
        QTest::newRow("backlog among two") << u"Backlog"_s << 2 << false << true;
        // A toggle turns the default around and does not mean "folded": it opens a backlog among
        // two groups, and in the last toggled row it folds a started group that is open by
        // default.
        QTest::newRow("toggled backlog") << u"backlog"_s << 2 << true << false;
        QTest::newRow("started") << u"started"_s << 3 << false << false;
        QTest::newRow("toggled started") << u"started"_s << 3 << true << true;
        // A null QString stands for a group without a type; the test turns it into nullopt, which
        // an empty but non-null string would not become.
        QTest::newRow("no type") << QString() << 3 << false << false;
    }

    void folding()
    {
        QFETCH(QString, type);
        QFETCH(int, groups);
        QFETCH(bool, toggled);
        QFETCH(bool, folded);
        // The set holds the keys of toggled groups; "G" is the key of the group being asked about,
        // so it is either toggled or the set is empty.
        const QSet<QString> toggles = toggled ? QSet<QString> { u"G"_s } : QSet<QString>();
        QCOMPARE(isFolded(u"G"_s, type.isNull() ? std::nullopt : std::optional(type), groups, toggles), folded);
    }

    void shownAssignees_data()
    {
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<LinearWorkAssignee>("filter");
        QTest::addColumn<QString>("shown");
        // Under "mine" the rows belong to the user, so naming an assignee on them would say
        // nothing.
        QTest::newRow("mine hides all") << u"Bob"_s << LinearWorkAssignee::mine << QString();
        QTest::newRow("anyone shows others") << u"Bob"_s << LinearWorkAssignee::anyone << u"Bob"_s;
        // Under "anyone" other people are named and the user is not. The comparison ignores case,
        // as "ADA LOVELACE" is recognised as the "Ada Lovelace" passed in below.
        QTest::newRow("never the user, any case") << u"ADA LOVELACE"_s << LinearWorkAssignee::anyone << QString();
        QTest::newRow("empty") << u""_s << LinearWorkAssignee::unassigned << QString();
    }

    void shownAssignees()
    {
        QFETCH(QString, assignee);
        QFETCH(LinearWorkAssignee, filter);
        QFETCH(QString, shown);
        // No assignee and an empty one look the same here, because value_or turns the missing
        // value into an empty string.
        QCOMPARE(shownAssignee(assignee, filter, u"Ada Lovelace"_s).value_or(QString()), shown);
    }

    void priorityWords()
    {
        QCOMPARE(priorityWord(std::nullopt), u"No priority"_s);
        QCOMPARE(priorityWord(LinearClientLogic::Priority::urgent), u"Urgent"_s);
        // A label that matches no known priority ends as "No priority" too, and not as an error or
        // as the label itself.
        QCOMPARE(priorityWord(LinearClientLogic::priorityFromLabel(u"Whenever"_s)), u"No priority"_s);
    }

    // Both sections on screen over unconnected feeds: the GitHub chooser's empty panel and the
    // Linear empty line; the lens hides nothing that is not there.
    void sectionsOffscreen()
    {
        // QML warnings carry the address of their source, so a broken binding in either section
        // fails the test. The probe is given a qrc address below and is therefore covered as well.
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        ManualClock clock;
        clock.setWallNow(QDateTime(QDate(2025, 5, 20), QTime(12, 0), Qt::UTC));
        ActionLedger ledger(nullptr, clock);
        // The workspace gets no update here, unlike in the menu tests, and that leaves the Linear
        // feed unconnected.
        LinearWorkspace workspace(&Settings::shared());
        LinearIssueFeed linear({ &Settings::shared(), &clock, &ledger, &workspace });
        GitHubWorkFeed github({ &Settings::shared(), &clock, &ledger, [] { return false; } });

        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        // Both sections share one stub dock, as they do in the real one, so its lens and its open
        // rows apply to both. The aliases let the test reach each section from the root.
        component.setData("import QtQuick\nimport Quorvel\nColumn { id: root; width: 340; spacing: 8\n"
                          "property QtObject gitHubFeed; property QtObject linearFeed\n"
                          "property alias github: g; property alias linear: l\n"
                          "property QtObject dock: "
                + dockStub
                + "\nTodoDockGitHubSection { id: g; width: parent.width; dock: root.dock; feed: root.gitHubFeed }\n"
                  "TodoDockLinearSection { id: l; width: parent.width; dock: root.dock; feed: root.linearFeed } }",
            QUrl(u"qrc:/test/Probe.qml"_s));
        // Checked before creating anything, so a mistake in the QML is reported with its own text
        // and not as a missing root.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The feeds go in as plain QObject pointers to match the QtObject properties that receive
        // them.
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { u"gitHubFeed"_s, QVariant::fromValue<QObject *>(&github) },
                { u"linearFeed"_s, QVariant::fromValue<QObject *>(&linear) } })));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(340, 700);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The sections are reached through the aliases, and their models through the sections, so
        // the test looks at the very objects the screen uses.
        auto *githubSection = root->property("github").value<QQuickItem *>();
        auto *linearSection = root->property("linear").value<QQuickItem *>();
        QVERIFY(githubSection && linearSection);
        auto *githubModel = githubSection->property("model").value<TodoDockGitHubModel *>();
        auto *linearModel = linearSection->property("model").value<TodoDockLinearModel *>();
        QVERIFY(githubModel && linearModel);
        // Proves that the feed travelled from the root's property through the section to its
        // model. The contents checked next would mean little over a missing feed.
        QCOMPARE(githubModel->feedObject(), &github);
        QCOMPARE(linearModel->feedObject(), &linear);
        QCOMPARE(githubModel->content(), u"noRepositories"_s);
        QCOMPARE(linearModel->content(), u"empty"_s);
        QVERIFY(githubSection->height() > 0);
        // Found by objectName, so the item must keep that name in the QML.
        auto *emptyLine = linearSection->findChild<QQuickItem *>(u"linearEmptyText"_s);
        QVERIFY(emptyLine);
        QVERIFY(emptyLine->isVisible());
        QVERIFY(!linearModel->emptyText().isEmpty());
    }

    // A pick in the scope or assignee menu closes the menus: the pick rebuilds the entries, and the
    // entry that was clicked went with them before the menu could close itself.
    void aPickInTheMenusClosesThem_data()
    {
        // An empty submenu means that the entry stands in the first menu. The label is what the
        // pill must read after the pick.
        QTest::addColumn<QString>("menuName");
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("label");
        QTest::newRow("a project") << u"scopeMenu"_s << QString() << u"Alpha"_s << u"Alpha"_s;
        QTest::newRow("a team, in its submenu") << u"scopeMenu"_s << u"Teams"_s << u"Engineering"_s << u"Engineering"_s;
        QTest::newRow("an assignee filter") << u"assigneeMenu"_s << QString() << u"Anyone"_s << u"Anyone"_s;
    }
    void aPickInTheMenusClosesThem()
    {
        QFETCH(QString, menuName);
        QFETCH(QString, submenu);
        QFETCH(QString, entry);
        QFETCH(QString, label);
        FakeLinear linear;
        QVERIFY(linear.start());
        // The override ends with this function. It follows the fake's start, since the address is
        // known only then.
        const Endpoints::ScopedOverride endpoint(&Endpoints::linear, linear.server.baseUrl());
        // One team with no page information, so the list is complete after a single answer.
        linear.onData(u"QuorvelTeams"_s,
            QJsonObject { { u"teams"_s, QJsonObject { { u"nodes"_s, QJsonArray { QJsonObject {
                { u"id"_s, u"t-eng"_s }, { u"key"_s, u"ENG"_s }, { u"name"_s, u"Engineering"_s },
                { u"states"_s, QJsonObject { { u"nodes"_s, QJsonArray {} } } } } } } } } });
        linear.onData(u"QuorvelProjects"_s,
            QJsonObject { { u"projects"_s,
                QJsonObject { { u"nodes"_s,
                    QJsonArray { QJsonObject { { u"id"_s, u"p-a"_s }, { u"name"_s, u"Alpha"_s },
                        { u"status"_s, QJsonObject { { u"type"_s, u"started"_s } } },
                        { u"url"_s, u"https://linear.app/acme/project/alpha"_s } } } } } } });
        // The token store is shared by the whole process, so it is invalidated before this test
        // saves an account of its own.
        LinearTokenStore::shared().invalidate();
        KeychainStore::saveLinearAccount(u"lin_api_menus"_s);
        ManualClock clock;
        ActionLedger ledger(nullptr, clock);
        LinearWorkspace workspace(&Settings::shared());
        // The workspace is told its user and organisation directly, with no sign-in, before the
        // feed that depends on it is built.
        workspace.update({ u"u-ada"_s, u"Ada Lovelace"_s, u"Acme"_s, u"acme"_s });
        LinearIssueFeed feed({ &Settings::shared(), &clock, &ledger, &workspace });
        Screen screen;
        // The section is shown while its lists are still empty, so the menus have to pick up
        // entries that arrive later, as they do in use.
        QVERIFY(showSection(screen, &feed));
        auto *section = screen.root->property("linear").value<QQuickItem *>();
        auto *model = section->property("model").value<TodoDockLinearModel *>();
        QVERIFY(model);
        feed.refresh(true);
        feed.loadMenus(true);
        // Projects and teams come from separate requests that can finish in either order, so the
        // test waits for both.
        QTRY_VERIFY_WITH_TIMEOUT(!model->projectItems().isEmpty() && !model->teamItems().isEmpty(), 10000);

        auto *pill = section->findChild<QQuickItem *>(menuName);
        QVERIFY(pill);
        QObject *menu = pill->property("menu").value<QObject *>();
        QVERIFY(menu);
        // Works out the item's centre at the moment of the click, in scene coordinates, because
        // items move as menus open.
        const auto click = [&](QQuickItem *item) {
            QTest::mouseClick(&screen.window, Qt::LeftButton, {},
                item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };
        click(pill);
        QTRY_VERIFY(menu->property("opened").toBool());
        // Open menus live in the window's overlay, which hangs under the content item, and not
        // under the section. The search therefore starts at the top.
        QQuickItem *overlay = screen.window.contentItem();
        if (!submenu.isEmpty()) {
            QQuickItem *opener = nullptr;
            // The assignment sits inside the check, so the search is repeated until the entry
            // exists and the pointer found last is kept.
            QTRY_VERIFY((opener = itemWithText(overlay, submenu)));
            click(opener);
        }
        QQuickItem *pick = nullptr;
        QTRY_VERIFY((pick = itemWithText(overlay, entry)));
        QTRY_VERIFY(pick->isEnabled());
        QTest::qWait(50); // a submenu's entries take their place after it opens
        click(pick);
        // The label is awaited first: it shows that the pick took effect and the entries were
        // rebuilt. Only then does a closed menu prove that it closed after the rebuild.
        QTRY_COMPARE(pill->property("label").toString(), label);
        QTRY_VERIFY(!menu->property("opened").toBool());
        // The workspace is built over the shared settings, so it is disconnected before the next
        // test starts from them.
        workspace.disconnect();
    }

    // Linear holds more projects than the bounded read brings: the scope menu says so, and shows
    // no note for the teams it lists whole.
    void theScopeMenuSaysWhenProjectsAreCut()
    {
        FakeLinear linear;
        QVERIFY(linear.start());
        const Endpoints::ScopedOverride endpoint(&Endpoints::linear, linear.server.baseUrl());
        linear.onData(u"QuorvelTeams"_s,
            QJsonObject { { u"teams"_s,
                QJsonObject { { u"nodes"_s,
                    QJsonArray { QJsonObject {
                        { u"id"_s, u"t-eng"_s }, { u"key"_s, u"ENG"_s }, { u"name"_s, u"Engineering"_s } } } } } } });
        // Each answer is a full page and promises another, so the read ends only at the client's
        // own bound. The page size is the client's constant, which keeps the test valid when that
        // changes.
        linear.on(u"QuorvelProjects"_s, { [](const QJsonObject &body) {
            const QString after = body.value(u"variables"_s).toObject().value(u"after"_s).toString();
            const int page = after.isEmpty() ? 0 : after.toInt();
            QJsonArray nodes;
            for (int i = 0; i < LinearClient::projectPageSize; ++i)
                nodes.append(QJsonObject { { u"id"_s, u"p%1-%2"_s.arg(page).arg(i) },
                    { u"name"_s, u"Project %1-%2"_s.arg(page).arg(i) },
                    { u"status"_s, QJsonObject { { u"type"_s, u"started"_s } } } });
            // The cursor names the page after this one: page 0 answers "1", and the next request
            // brings it back as "after".
            const QJsonObject info { { u"hasNextPage"_s, true }, { u"endCursor"_s, QString::number(page + 1) } };
            return FakeHttpResponse::json(QJsonObject { { u"data"_s,
                QJsonObject { { u"projects"_s, QJsonObject { { u"nodes"_s, nodes }, { u"pageInfo"_s, info } } } } } });
        } });
        LinearTokenStore::shared().invalidate();
        KeychainStore::saveLinearAccount(u"lin_api_menus"_s);
        ManualClock clock;
        ActionLedger ledger(nullptr, clock);
        LinearWorkspace workspace(&Settings::shared());
        workspace.update({ u"u-ada"_s, u"Ada Lovelace"_s, u"Acme"_s, u"acme"_s });
        LinearIssueFeed feed({ &Settings::shared(), &clock, &ledger, &workspace });
        Screen screen;
        QVERIFY(showSection(screen, &feed));
        auto *section = screen.root->property("linear").value<QQuickItem *>();
        auto *model = section->property("model").value<TodoDockLinearModel *>();
        QVERIFY(model);
        feed.refresh(true);
        feed.loadMenus(true);
        // The number comes from the client's bound, so the test checks the wording and that the
        // bound is the figure named.
        const QString note = u"Showing the first %1 projects; more exist."_s.arg(LinearClient::projectBound);
        QTRY_COMPARE_WITH_TIMEOUT(model->moreProjectsNote(), note, 10000);
        // The teams are awaited before their note is checked, because the note would also be empty
        // while nothing had been read.
        QTRY_VERIFY(!model->teamItems().isEmpty());
        QCOMPARE(model->moreTeamsNote(), QString());

        auto *pill = section->findChild<QQuickItem *>(u"scopeMenu"_s);
        QVERIFY(pill);
        QObject *menu = pill->property("menu").value<QObject *>();
        QTest::mouseClick(&screen.window, Qt::LeftButton, {},
            pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint());
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *shown = nullptr;
        // The search accepts menu items only, so finding the note shows that it is an entry of the
        // open menu; the line after it shows that it cannot be picked.
        QTRY_VERIFY((shown = itemWithText(screen.window.contentItem(), note)));
        QVERIFY(!shown->isEnabled());
        workspace.disconnect();
    }

    // An issue's own menus (status, assignee, project) end with a note when a bound cut their list
    // (the team's states, the workspace's users, its projects): the note informs and cannot be
    // chosen. Lists read whole carry none.
    void anIssuesMenusSayWhenTheirListsAreCut_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("every list past its bound") << true;
        QTest::newRow("every list read whole") << false;
    }
    void anIssuesMenusSayWhenTheirListsAreCut()
    {
        QFETCH(bool, cut);
        FakeLinear linear;
        QVERIFY(linear.start());
        const Endpoints::ScopedOverride endpoint(&Endpoints::linear, linear.server.baseUrl());
        // Zero gives lists without end, which the client must cut. Otherwise each list ends after
        // two pages, so following a cursor is still exercised when nothing is cut.
        const int pages = cut ? 0 : 2;
        // The team's first states come with the teams; the rest page on through the team's own read.
        const QJsonObject firstStates { { u"nodes"_s, QJsonArray { stateNode(u"s-first"_s, -1) } },
            { u"pageInfo"_s, QJsonObject { { u"hasNextPage"_s, true }, { u"endCursor"_s, u"0"_s } } } };
        linear.onData(u"QuorvelTeams"_s,
            QJsonObject { { u"teams"_s,
                QJsonObject { { u"nodes"_s,
                    QJsonArray { QJsonObject { { u"id"_s, u"t-eng"_s }, { u"key"_s, u"ENG"_s },
                        { u"name"_s, u"Engineering"_s }, { u"states"_s, firstStates } } } } } } });
        // The cursor "0" that came with the team makes pagedList answer its page 0, so the
        // separate read goes on from the first state without leaving out a page.
        linear.on(u"QuorvelTeamStates"_s,
            { pagedList({ u"team"_s, u"states"_s }, LinearClient::statePageSize, pages, stateNode) });
        linear.on(u"QuorvelUsers"_s,
            { pagedList({ u"users"_s }, LinearClient::userPageSize, pages, [](const QString &id, int i) {
                // The number is padded to three digits, as in "Person 007", so sorting by name and
                // counting give the same order up to 999.
                return QJsonObject { { u"id"_s, id }, { u"name"_s, u"Person %1"_s.arg(i, 3, 10, QChar(u'0')) } };
            }) });
        linear.on(u"QuorvelProjects"_s,
            { pagedList({ u"projects"_s }, LinearClient::projectPageSize, pages, [](const QString &id, int i) {
                return QJsonObject { { u"id"_s, id }, { u"name"_s, u"Project %1"_s.arg(i) },
                    { u"status"_s, QJsonObject { { u"type"_s, u"started"_s } } } };
            }) });
        // The issue names its team by key, "ENG", which matches the team answered above; the state
        // menu depends on that link. Its state is one of the paged ones, "State 1".
        const QJsonObject issue { { u"id"_s, u"id-1"_s }, { u"identifier"_s, u"ENG-1"_s },
            { u"title"_s, u"Ship the beta"_s }, { u"url"_s, u"https://linear.app/acme/issue/ENG-1"_s },
            { u"updatedAt"_s, u"2025-05-20T10:00:00Z"_s },
            { u"state"_s, QJsonObject { { u"name"_s, u"State 1"_s }, { u"type"_s, u"unstarted"_s } } },
            { u"team"_s, QJsonObject { { u"key"_s, u"ENG"_s } } } };
        const QJsonObject issues { { u"nodes"_s, QJsonArray { issue } } };
        // The same issue answers the assigned list, the recent list and the single read, so the
        // row is there whichever of these the feed uses.
        linear.onData(u"QuorvelAssignedIssues"_s, { { u"viewer"_s, QJsonObject { { u"assignedIssues"_s, issues } } } });
        linear.onData(u"QuorvelRecentIssues"_s, { { u"issues"_s, issues } });
        linear.onData(u"QuorvelIssue"_s, { { u"issue"_s, issue } });
        LinearTokenStore::shared().invalidate();
        KeychainStore::saveLinearAccount(u"lin_api_menus"_s);
        ManualClock clock;
        ActionLedger ledger(nullptr, clock);
        LinearWorkspace workspace(&Settings::shared());
        workspace.update({ u"u-ada"_s, u"Ada Lovelace"_s, u"Acme"_s, u"acme"_s });
        // Disconnects on each way out: the early return for whole lists, and a failed check, since
        // QVERIFY leaves the function. Declared after the workspace and before the feed, it runs
        // when the feed is gone and the workspace still exists.
        const auto disconnect = qScopeGuard([&workspace] { workspace.disconnect(); });
        LinearIssueFeed feed({ &Settings::shared(), &clock, &ledger, &workspace });
        // The user's own issues, whatever an earlier pick left in the settings.
        feed.setScope(LinearWorkScope::everywhere());
        feed.setAssigneeFilter(LinearWorkAssignee::mine);
        Screen screen;
        QVERIFY(showSection(screen, &feed));
        auto *section = screen.root->property("linear").value<QQuickItem *>();
        auto *model = section->property("model").value<TodoDockLinearModel *>();
        QVERIFY(model);
        feed.refresh(true);
        feed.loadMenus(true);
        // An entry is a snapshot, so each use asks the model again; a map kept from before would
        // not show lists that arrive later.
        const auto row = [model] { return model->entry(u"id-1"_s); };
        // The three lists come from separate reads, so the test waits until each has entries
        // before it looks for notes.
        QTRY_VERIFY_WITH_TIMEOUT(!row().value(u"memberItems"_s).toList().isEmpty()
                && !row().value(u"projectItems"_s).toList().isEmpty()
                && !row().value(u"stateItems"_s).toList().isEmpty(),
            10000);

        const QStringList stateNotes = notesIn(row().value(u"stateItems"_s).toList());
        const QStringList memberNotes = notesIn(row().value(u"memberItems"_s).toList());
        const QStringList projectNotes = notesIn(row().value(u"projectItems"_s).toList());
        // The lists are known to have entries by now, so no notes means they were read whole and
        // not that they are still missing. The screen part below needs a note and is left out.
        if (!cut) {
            QCOMPARE(stateNotes, QStringList());
            QCOMPARE(memberNotes, QStringList());
            QCOMPARE(projectNotes, QStringList());
            return;
        }
        // Comparing the whole list of notes also rules out a second one, such as one left behind
        // by an earlier page.
        QCOMPARE(
            stateNotes, QStringList { u"Showing the first %1 statuses; more exist."_s.arg(LinearClient::stateBound) });
        QCOMPARE(
            memberNotes, QStringList { u"Showing the first %1 people; more exist."_s.arg(LinearClient::userBound) });
        const QString projectNote = u"Showing the first %1 projects; more exist."_s.arg(LinearClient::projectBound);
        QCOMPARE(projectNotes, QStringList { projectNote });
        // Each note ends its menu.
        QCOMPARE(row().value(u"projectItems"_s).toList().last().toMap().value(u"title"_s).toString(), projectNote);

        // On screen: the row opened, its project menu ends with the note, which cannot be chosen.
        QVERIFY(QMetaObject::invokeMethod(section, "toggleRow", Q_ARG(QVariant, QVariant(u"id-1"_s))));
        QTRY_VERIFY_WITH_TIMEOUT(itemWith(section, "objectName", u"linearDetail"_s), 10000);
        QQuickItem *pill = nullptr;
        // The pill is recognised by its help text, which contains the issue's identifier, so it is
        // the one of this row.
        QTRY_VERIFY_WITH_TIMEOUT((pill = itemWith(section, "help", u"Move ENG-1 into a project"_s)), 10000);
        QObject *menu = pill->property("menu").value<QObject *>();
        QVERIFY(menu);
        // Sends the pill's signal and not a mouse click, so the test does not depend on where the
        // opened row places the pill in the window.
        QVERIFY(QMetaObject::invokeMethod(pill, "clicked"));
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *note = nullptr;
        QTRY_VERIFY((note = itemWithText(screen.window.contentItem(), projectNote)));
        // Disabled, so a click cannot choose it, and not checkable, so it cannot look like the
        // current project.
        QVERIFY(!note->isEnabled());
        QVERIFY(!note->property("checkable").toBool());
    }
};

// These tests show windows and send mouse events, so they need a GUI application and a platform
// plugin that can expose a window.
QTEST_MAIN(TodoDockLinearTest)
#include "tododocklineartest.moc"
