// The to-do dock drawn with rows in it, offscreen: notes from a store on a temporary settings file,
// one repository's GitHub issues and the user's Linear issues from the shared feeds against local
// fake services (tokens on a private keyring). What the user sees of the rows, a row opening in
// place, and the dock's motions (groups, rows, counts) with and without reduce motion.
// test-lock: github-token
#include "docks/todos/TodoDockFeeds.h"

#include "support/TodoTestFile.h"
#include "docks/todos/TodoLogic.h"
#include "docks/todos/TodoStore.h"
#include "docks/ui/TodoDockNoteList.h"
#include "docks/ui/TodoDockViewModel.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/github/GitHubWorkFeed.h"
#include "integrations/linear/LinearIssueFeed.h"
#include "integrations/linear/LinearTokenStore.h"
#include "integrations/linear/LinearWorkspace.h"
#include "platform/ui/AccessibilitySettings.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"
#include "support/QuickItems.h"

#include "linear/LinearFakes.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QWheelEvent>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using QuickTesting::itemsNamed;
using QuickTesting::textsOf;
using QuickTesting::Visibility;

namespace {

/// Whether the note row holding `title` shows a finished note.
bool rowIsDone(QQuickItem *title)
{
    for (QQuickItem *item = title; item; item = item->parentItem()) {
        if (item->property("noteId").isValid())
            return item->property("isDone").toBool();
    }
    return false;
}

/// The list row (the note list's delegate) holding the item; null: none.
QQuickItem *entryOf(QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->property("standsIn").isValid())
            return item;
    }
    return nullptr;
}

/// The to-do dock in a window of its own, sized like its panel.
struct RowsScene {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QString error;

    bool create()
    {
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"TodoDock.qml"_s));
        root.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({ { u"kind"_s, u"todos"_s }, { u"edge"_s, u"right"_s } })));
        error = component.errorString();
        if (!root)
            return false;
        window.resize(414, 1400);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(414, 1400));
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    [[nodiscard]] TodoDockViewModel *dock() const { return root->property("model").value<TodoDockViewModel *>(); }
    [[nodiscard]] QQuickItem *first(const QString &name) const
    {
        const QList<QQuickItem *> items = itemsNamed(root.get(), name, Visibility::VisibleOnly);
        return items.isEmpty() ? nullptr : items.first();
    }
    [[nodiscard]] QStringList shown(const QString &name) const
    {
        return textsOf(root.get(), name, Visibility::VisibleOnly);
    }
    /// The shown items named `name`, top to bottom on screen (a list's rows are made in any order).
    [[nodiscard]] QList<QQuickItem *> byPlace(const QString &name) const
    {
        QList<QQuickItem *> items = itemsNamed(root.get(), name, Visibility::VisibleOnly);
        std::stable_sort(items.begin(), items.end(),
            [](QQuickItem *a, QQuickItem *b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
        return items;
    }
    [[nodiscard]] QStringList shownInOrder(const QString &name) const
    {
        QStringList texts;
        for (QQuickItem *item : byPlace(name))
            texts << item->property("text").toString();
        return texts;
    }
    /// The note title shown as `title`; null: none.
    [[nodiscard]] QQuickItem *noteTitled(const QString &title) const
    {
        for (QQuickItem *item : itemsNamed(root.get(), u"noteTitle"_s, Visibility::VisibleOnly)) {
            if (item->property("text").toString() == title)
                return item;
        }
        return nullptr;
    }
    void tap(QQuickItem *item)
    {
        QVERIFY(item);
        // Where it rests: a click mid-motion may be let go beside the item.
        QPointF last = item->mapToScene(QPointF());
        for (int i = 0; i < 40; ++i) {
            QTest::qWait(40);
            if (item->mapToScene(QPointF()) == last)
                break;
            last = item->mapToScene(QPointF());
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }
};

QByteArray dockIssue(int number, const QByteArray &title)
{
    return "{\"number\":" + QByteArray::number(number) + ",\"title\":\"" + title
        + "\",\"html_url\":\"https://github.com/octo/r/issues/" + QByteArray::number(number)
        + "\",\"updated_at\":\"2025-05-20T11:00:00Z\",\"comments\":1,\"body\":\"Steps to reproduce.\"}";
}

QJsonObject linearIssue(const QString &number, const QString &title, const QString &state, const QString &type)
{
    return { { u"id"_s, QString(u"id-"_s + number) }, { u"identifier"_s, QString(u"ENG-"_s + number) },
        { u"title"_s, title }, { u"url"_s, QString(u"https://linear.app/acme/issue/ENG-"_s + number) },
        { u"updatedAt"_s, u"2025-05-20T10:00:00Z"_s }, { u"priorityLabel"_s, u"High"_s },
        { u"state"_s, QJsonObject { { u"name"_s, state }, { u"type"_s, type } } },
        { u"team"_s, QJsonObject { { u"key"_s, u"ENG"_s } } } };
}

QJsonObject linearNodes(const QList<QJsonObject> &items)
{
    QJsonArray array;
    for (const QJsonObject &item : items)
        array.append(item);
    return { { u"nodes"_s, array } };
}

} // namespace

class TodoDockRowsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_todoDir;
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    ManualClock m_clock;
    std::unique_ptr<TodoStore> m_store;
    FakeHttpServer m_github;
    FakeLinear m_linear;
    std::unique_ptr<Endpoints::ScopedOverride> m_githubAPI;
    std::unique_ptr<Endpoints::ScopedOverride> m_linearAPI;

    QUuid addNote(const QString &text)
    {
        const TodoStore::Write write = m_store->add(text, 0, std::nullopt, false, std::nullopt);
        return write.added ? write.added->id : QUuid();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        m_clock.setWallNow(QDateTime(QDate(2025, 5, 20), QTime(12, 0), Qt::UTC));
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
    }

    void init()
    {
        TodoStore::Services services;
        services.file = TodoTesting::freshTodoFile(m_todoDir.filePath(u"todos.dat"_s));
        services.settings = &Settings::shared();
        services.clock = &m_clock;
        services.accountID = [] { return std::optional<QString>(u"account"_s); };
        m_store = std::make_unique<TodoStore>(std::move(services));
        TodoStore::setShared(m_store.get());
    }

    void cleanup()
    {
        AccessibilitySettings::shared().setReduceMotion(false);
        TodoStore::setShared(nullptr);
        m_store->wipe();
        m_store.reset();
    }

    // The dock with two open notes and a finished one, a repository's two issues and three Linear
    // issues in two states: the rows in the order the user reads them, the counts, an issue opening
    // to its comment and closing again, and a Linear row opening to its detail.
    void rowsOnScreen()
    {
        QVERIFY(m_github.start());
        m_githubAPI = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubAPI, m_github.baseUrl());
        m_github.on("GET", u"/user/repos"_s)
            .reply(FakeHttpResponse::json("[{\"name\":\"r\",\"owner\":{\"login\":\"octo\"},"
                                          "\"html_url\":\"https://github.com/octo/r\",\"archived\":false}]"));
        m_github.on("GET", u"/repos/octo/r/issues"_s).reply([](const RecordedRequest &request) {
            if (request.query.hasQueryItem(u"assignee"_s))
                return FakeHttpResponse::json("[]");
            return FakeHttpResponse::json("[" + dockIssue(42, "Crash on start") + "," + dockIssue(7, "Typo in help") + "]");
        });
        m_github.on("GET", u"/repos/octo/r/issues/42/comments"_s)
            .reply(FakeHttpResponse::json("[{\"user\":{\"login\":\"ada\"},\"body\":\"Seen it too\"}]"));
        KeychainStore::saveString(u"ghp_dock"_s, KeychainStore::githubTokenItem);
        Settings::shared().setStoredValue(SettingsKeys::workDockGitHubRepo, u"octo/r"_s);

        QVERIFY(m_linear.start());
        m_linearAPI = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::linear, m_linear.server.baseUrl());
        LinearTokenStore::shared().invalidate();
        KeychainStore::saveLinearAccount(u"lin_api_dock"_s);
        LinearWorkspace::shared().update({ u"u-ada"_s, u"Ada Lovelace"_s, u"Acme"_s, u"acme"_s });
        m_linear.onData(u"QuorvelAssignedIssues"_s,
            { { u"viewer"_s,
                QJsonObject { { u"assignedIssues"_s,
                    linearNodes({ linearIssue(u"1"_s, u"Ship the beta"_s, u"In Progress"_s, u"started"_s),
                        linearIssue(u"2"_s, u"Write release notes"_s, u"Todo"_s, u"unstarted"_s),
                        linearIssue(u"3"_s, u"Fix the login"_s, u"Todo"_s, u"unstarted"_s) }) } } } });
        m_linear.onData(u"QuorvelIssue"_s,
            { { u"issue"_s, linearIssue(u"1"_s, u"Ship the beta"_s, u"In Progress"_s, u"started"_s) } });

        const auto disconnect = qScopeGuard([] {
            LinearWorkspace::shared().disconnect();
            GitHubWorkFeed::shared().setConnected(false);
            KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        });
        addNote(u"Renew the domain"_s);
        addNote(u"Pay rent"_s);
        m_store->toggle(addNote(u"Book flights"_s));

        RowsScene scene;
        QVERIFY2(scene.create(), qPrintable(scene.error));
        TodoDockFeeds::refreshOnReveal();
        QTRY_COMPARE(scene.shown(u"gitHubRowTitle"_s), (QStringList { u"Crash on start"_s, u"Typo in help"_s }));
        QTRY_COMPARE(scene.shown(u"linearRowTitle"_s).size(), 3);
        // Notes first, the finished pile last, the service sections between them.
        QCOMPARE(scene.shown(u"noteTitle"_s), (QStringList { u"Renew the domain"_s, u"Pay rent"_s, u"Book flights"_s }));
        const auto top = [&](const QString &name) {
            QQuickItem *item = scene.first(name);
            return item ? item->mapToScene(QPointF()).y() : -1;
        };
        // The sections slide into place as the feeds arrive: the order holds once they have settled.
        QTRY_VERIFY(top(u"notesGroup"_s) < top(u"linearRows"_s));
        QTRY_VERIFY(top(u"linearRows"_s) < top(u"gitHubRows"_s));
        QTRY_VERIFY(top(u"gitHubRows"_s) < top(u"finishedGroup"_s));
        QStringList groupCounts = scene.shown(u"linearGroupCount"_s);
        groupCounts.sort();
        QCOMPARE(groupCounts, (QStringList { u"1"_s, u"2"_s }));
        QCOMPARE(scene.shown(u"todoCountLine"_s), QStringList { u"2 open  \u00B7  5 tracked"_s });
        // Each row but the last of a list has its divider under it.
        QCOMPARE(itemsNamed(scene.first(u"gitHubRows"_s), u"rowDivider"_s, Visibility::VisibleOnly).size(), 1);
        // (The work sections are rows of the notes' list too.)
        QCOMPARE(itemsNamed(scene.first(u"notes"_s), u"rowDivider"_s, Visibility::VisibleOnly).size()
                - itemsNamed(scene.first(u"linearSlot"_s), u"rowDivider"_s, Visibility::VisibleOnly).size()
                - itemsNamed(scene.first(u"gitHubSlot"_s), u"rowDivider"_s, Visibility::VisibleOnly).size(),
            1);
        QCOMPARE(itemsNamed(scene.first(u"linearRows"_s), u"rowDivider"_s, Visibility::VisibleOnly).size(), 1); // between the groups

        // An issue opens in place to its discussion and closes again.
        QVERIFY(!scene.first(u"issueDetail"_s));
        scene.tap(itemsNamed(scene.root.get(), u"gitHubRowTitle"_s, Visibility::VisibleOnly).first());
        QTRY_VERIFY(scene.first(u"issueDetail"_s));
        QTRY_VERIFY(scene.first(u"issueThread"_s));
        QVERIFY(scene.dock()->isExpanded(u"octo/r#42"_s));
        scene.tap(itemsNamed(scene.root.get(), u"gitHubRowTitle"_s, Visibility::VisibleOnly).first());
        QTRY_VERIFY(!scene.first(u"issueDetail"_s));
        bool readComments = false;
        for (const RecordedRequest &request : m_github.requests())
            readComments = readComments || request.path == u"/repos/octo/r/issues/42/comments"_s;
        QVERIFY(readComments);

        // A Linear row opens to its detail, read once.
        QVERIFY(!scene.first(u"linearDetail"_s));
        scene.tap(itemsNamed(scene.root.get(), u"linearRowTitle"_s, Visibility::VisibleOnly).first());
        QTRY_VERIFY(scene.first(u"linearDetail"_s));
        QTRY_COMPARE(m_linear.operations().count(u"QuorvelIssue"_s), 1);

        // Disconnected, both sections leave the column.
        LinearWorkspace::shared().disconnect();
        GitHubWorkFeed::shared().setConnected(false);
        QTRY_VERIFY(!scene.first(u"gitHubRows"_s));
        QTRY_VERIFY(!scene.first(u"linearRows"_s));
    }

    // The wheel over a note row scrolls the dock's column: the rows' own lists never keep it.
    void wheelOverRowsScrolls()
    {
        for (int i = 0; i < 16; ++i)
            addNote(u"Note %1\nwith a second line"_s.arg(i));
        RowsScene scene;
        QVERIFY2(scene.create(), qPrintable(scene.error));
        scene.window.resize(414, 600);
        scene.root->setSize(QSizeF(414, 600));
        QQuickItem *list = scene.first(u"todoList"_s);
        QVERIFY(list);
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height());
        QQuickItem *row = itemsNamed(scene.root.get(), u"noteTitle"_s, Visibility::VisibleOnly).at(3);
        const QPointF at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        QWheelEvent wheel(at, scene.window.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -240), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&scene.window, &wheel);
        QTRY_VERIFY(list->property("contentY").toReal() > 0);
    }

    // A long list makes the rows near the view and stands in for the others: scrolled to its end,
    // the last notes get their rows, each with its own title, and the first rows keep theirs.
    void rowsAreMadeAsTheyComeIntoView()
    {
        const int count = 60;
        for (int i = 0; i < count; ++i)
            addNote(u"Note %1\nwith a second line"_s.arg(i));
        RowsScene scene;
        QVERIFY2(scene.create(), qPrintable(scene.error));
        QQuickItem *list = scene.first(u"todoList"_s);
        QVERIFY(list);
        QStringList titles;
        for (const TodoItem &note : scene.dock()->notes()->openNotes())
            titles << TodoLogic::title(note.text, TodoLogic::titleLength);
        QCOMPARE(titles.size(), count);
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height());
        const QStringList first = scene.shownInOrder(u"noteTitle"_s);
        QVERIFY2(first.size() > 10 && first.size() < count, qPrintable(QString::number(first.size())));
        QCOMPARE(first, titles.mid(0, first.size()));

        // To the end, however often the height settles as rows are made.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
            return scene.shownInOrder(u"noteTitle"_s).endsWith(titles.constLast());
        }()), 5000);
        // The rows shown are the first ones, made before, and the last ones, each in its place.
        const QStringList shown = scene.shownInOrder(u"noteTitle"_s);
        qsizetype head = 0;
        while (head < shown.size() && shown.at(head) == titles.at(head))
            ++head;
        QVERIFY(head >= first.size());
        QCOMPARE(shown.mid(head), titles.mid(count - (shown.size() - head)));
        QVERIFY(shown.size() < count);

        // Rows made anew all at once, scrolled half way: the view shows rows from its top.
        list->setProperty("contentY", list->property("contentHeight").toReal() / 2);
        QList<TodoItem> notes = m_store->notes();
        std::reverse(notes.begin(), notes.end());
        m_store->setNotes(notes);
        const auto rowNearTheTop = [&] {
            for (QQuickItem *title : itemsNamed(scene.root.get(), u"noteTitle"_s, Visibility::VisibleOnly)) {
                const qreal y = title->mapToItem(list, QPointF()).y();
                if (y >= 0 && y < 120)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(rowNearTheTop());
        // The rows made are those in and near the scrolled view, on both sides of it. The reset's
        // stand-ins may take less room than the rows made before, and the column then scrolls back
        // to its end: the rows end in the view with the last note, and only those above it show
        // that the rest stay stand-ins.
        const QList<QQuickItem *> made = scene.byPlace(u"noteTitle"_s);
        QVERIFY(made.size() < count);
        const QList<TodoItem> reordered = scene.dock()->notes()->openNotes();
        const QString firstTitle = TodoLogic::title(reordered.constFirst().text, TodoLogic::titleLength);
        const QString lastTitle = TodoLogic::title(reordered.constLast().text, TodoLogic::titleLength);
        QQuickItem *firstRow = made.constFirst();
        const qreal firstTop = firstRow->mapToItem(list, QPointF()).y();
        QVERIFY2(firstRow->property("text").toString() == firstTitle || (firstTop <= 0 && firstTop >= -400),
            qPrintable(QString::number(firstTop)));
        QQuickItem *last = made.constLast();
        const qreal lastBottom = last->mapToItem(list, QPointF(0, last->height())).y();
        QVERIFY2((last->property("text").toString() == lastTitle || lastBottom >= list->height())
                && lastBottom <= list->height() + 400,
            qPrintable(QString::number(lastBottom)));
    }

    // A note ticked off near the top of a long list moves to the pile far below the view with its
    // own row: the same row, no other row made for it; it is in sight once the column scrolls to
    // the pile, and re-opened, it comes back with that row.
    void aTickOffMovesItsRow()
    {
        for (int i = 0; i < 60; ++i) {
            m_clock.advance(std::chrono::seconds(1)); // a place of its own among the open notes
            addNote(u"Note %1\nwith a second line"_s.arg(i));
        }
        RowsScene scene;
        QVERIFY2(scene.create(), qPrintable(scene.error));
        QQuickItem *list = scene.first(u"todoList"_s);
        QVERIFY(list);
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height() + 800);
        const TodoItem note = m_store->notes().at(2);
        const QString title = TodoLogic::title(note.text, TodoLogic::titleLength);
        QTRY_VERIFY(scene.noteTitled(title));
        QPointer<QQuickItem> row = scene.noteTitled(title);
        const qsizetype made = itemsNamed(scene.root.get(), u"noteTitle"_s).size();
        const qreal before = row->mapToScene(QPointF()).y();

        m_store->toggle(note.id);
        QTRY_VERIFY(row && rowIsDone(row));
        QCOMPARE(scene.noteTitled(title), row.data());
        QCOMPARE(itemsNamed(scene.root.get(), u"noteTitle"_s).size(), made);
        QQuickItem *pile = scene.first(u"finishedGroup"_s);
        QVERIFY(pile);
        QTRY_VERIFY(row->mapToScene(QPointF()).y() > pile->mapToScene(QPointF()).y());
        QVERIFY(row->mapToScene(QPointF()).y() > before + 800);
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
            const qreal y = row->mapToItem(list, QPointF()).y();
            return y >= 0 && y + row->height() <= list->height();
        }()), 5000);

        list->setProperty("contentY", 0);
        m_store->toggle(note.id);
        QTRY_VERIFY(row && !rowIsDone(row));
        QCOMPARE(scene.noteTitled(title), row.data());
        QTRY_COMPARE(row->mapToScene(QPointF()).y(), before);
    }

    // A note ticked off shifts the rows after it up, and a stand-in comes within reach below the
    // view: the frame that shows the tick-off makes no row, the rows in reach follow after it.
    void rowsInReachFollowTheChangesFrame()
    {
        for (int i = 0; i < 60; ++i) {
            m_clock.advance(std::chrono::seconds(1));
            addNote(u"Note %1\nwith a second line"_s.arg(i));
        }
        RowsScene scene;
        QVERIFY2(scene.create(), qPrintable(scene.error));
        QQuickItem *list = scene.first(u"todoList"_s);
        QVERIFY(list);
        TodoDockNoteList *notes = scene.dock()->notes();
        const auto madeCount = [&] {
            int made = 0;
            for (const TodoItem &note : notes->notes())
                made += notes->isMade(note.id) ? 1 : 0;
            return made;
        };
        // Settled: the rows in reach made and nothing more coming.
        QTRY_VERIFY(madeCount() > 10);
        int settled = -1;
        QTRY_VERIFY(([&] {
            const int now = madeCount();
            const bool same = now == settled;
            settled = now;
            QTest::qWait(100);
            return same;
        }()));
        QVERIFY(settled < 60);

        // (The scene of a frame is synchronised after its rows were laid out and made.)
        QSignalSpy synced(&scene.window, &QQuickWindow::beforeSynchronizing);
        int syncedAtFirstMade = -1;
        const auto connection = connect(notes, &QAbstractItemModel::rowsInserted, this, [&] {
            if (syncedAtFirstMade < 0)
                syncedAtFirstMade = int(synced.count());
        });
        const auto disconnect = qScopeGuard([&] { QObject::disconnect(connection); });
        m_store->toggle(m_store->notes().at(1).id);
        QTRY_VERIFY(madeCount() > settled);
        // (The moved row stays the same; only stand-ins made into rows insert rows.)
        QVERIFY2(syncedAtFirstMade >= 1, qPrintable(QString::number(syncedAtFirstMade)));
    }

    // Stand-ins take the room their notes' rows will likely take: made, the rows of notes of
    // one to several lines, with a body or a due date, are of about the height they stood in for.
    void standInsTakeTheRowsRoom()
    {
        const QStringList words { u"call"_s, u"renew"_s, u"the"_s, u"domain"_s, u"dentist"_s, u"review"_s,
            u"budget"_s, u"mom"_s, u"invoice"_s, u"Ada"_s, u"launch"_s, u"notes"_s, u"café"_s, u"plan"_s };
        for (int i = 0; i < 24; ++i) {
            m_clock.advance(std::chrono::seconds(1));
            QStringList line;
            for (int w = 0, length = 3 + (i * 7) % 12; w < length; ++w)
                line.append(words.at((i * 5 + w * 3) % words.size()));
            QString text = line.join(u' ');
            if (i % 3 == 0)
                text += u"\nsecond line with detail"_s;
            const std::optional<QDateTime> due
                = i % 2 == 0 ? std::optional<QDateTime>(m_clock.wallNow().addDays(1 + i)) : std::nullopt;
            QVERIFY(m_store->add(text, 0, due, false, std::nullopt).added);
        }
        RowsScene scene;
        QVERIFY2(scene.create(), qPrintable(scene.error));
        TodoDockNoteList *notes = scene.dock()->notes();
        QTRY_VERIFY(scene.shown(u"noteTitle"_s).size() >= 12);
        double guessed = 0;
        double off = 0;
        double actual = 0;
        for (QQuickItem *title : itemsNamed(scene.root.get(), u"noteTitle"_s, Visibility::VisibleOnly)) {
            QQuickItem *entry = entryOf(title);
            QVERIFY(entry);
            const int row = entry->property("index").toInt();
            const double likely = notes->index(row).data(TodoDockNoteList::likelyHeightRole).toDouble();
            const double height = entry->height() - entry->property("gap").toReal();
            guessed += likely;
            off += std::abs(likely - height);
            actual += height;
        }
        QVERIFY2(off <= 0.04 * actual,
            qPrintable(u"guessed %1, made %2, off by %3 in all"_s.arg(guessed).arg(actual).arg(off)));
    }

    // The check button of a row is a button to the keyboard and the accessibility tree too: Space
    // while it has the focus ticks the note off.
    void checkButtonTakesSpace()
    {
        const QUuid id = addNote(u"Water the plants"_s);
        RowsScene scene;
        QVERIFY2(scene.create(), qPrintable(scene.error));
        QQuickItem *check = scene.first(u"noteCheck"_s);
        QVERIFY(check);
        QVERIFY(check->activeFocusOnTab());
        check->forceActiveFocus();
        QTRY_VERIFY(check->hasActiveFocus());
        QTest::keyClick(&scene.window, Qt::Key_Space);
        QTRY_VERIFY(m_store->notes().constFirst().id == id && m_store->notes().constFirst().isDone);
    }

    // The parts that come and go in the column, each checked right as its change happens: while
    // motion is allowed it sets out from its hidden end (and a leaving part is still drawn but takes
    // no clicks); under reduce motion it is in place, or gone, at once. The lists' enter, leave and
    // move transitions are there and off under reduce motion.
    void motions_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    void motions()
    {
        QFETCH(bool, reduceMotion);
        AccessibilitySettings::shared().setReduceMotion(reduceMotion);
        addNote(u"Water the plants"_s);
        RowsScene scene;
        QVERIFY2(scene.create(), qPrintable(scene.error));
        TodoDockViewModel *dock = scene.dock();
        QVERIFY(dock);
        const auto named = [&](const QString &name) {
            const QList<QQuickItem *> items = itemsNamed(scene.root.get(), name);
            return items.isEmpty() ? nullptr : items.first();
        };
        const auto progress = [&](const QString &name) { return named(name)->property("progress").toReal(); };

        QQuickItem *list = named(u"notes"_s);
        QVERIFY(list);
        // (Rows made out of stand-ins come without motion, just after the list is made.)
        for (const char *transition : { "add", "remove", "move", "displaced" }) {
            auto *t = list->property(transition).value<QObject *>();
            QVERIFY2(t, transition);
            QTRY_COMPARE(t->property("enabled").toBool(), !reduceMotion);
        }
        QCOMPARE(list->property("offset").toReal(), -5.0); // notes come from above

        // A note coming in rolls the count up.
        QQuickItem *countLine = scene.first(u"todoCountLine"_s);
        QVERIFY(countLine);
        addNote(u"Pay rent"_s);
        QCOMPARE(countLine->property("text").toString(), dock->countLine());
        QCOMPARE(countLine->property("rolling").toBool(), !reduceMotion);
        QCOMPARE(countLine->property("previousText").toString(), reduceMotion ? QString() : u"1 thing open"_s);
        QTRY_VERIFY(!countLine->property("rolling").toBool());

        // The composer slides in from the top edge of its room and back out.
        dock->startComposing();
        QCOMPARE(progress(u"composerPresence"_s), reduceMotion ? 1.0 : 0.0);
        QVERIFY(named(u"composerPresence"_s)->isVisible());
        QTRY_COMPARE(progress(u"composerPresence"_s), 1.0);
        dock->cancelEditing();
        QQuickItem *composer = named(u"composerPresence"_s);
        QCOMPARE(composer->isVisible(), !reduceMotion);
        QVERIFY(!composer->childItems().first()->isEnabled());
        QTRY_VERIFY(!composer->isVisible());

        // Ticked off, a note brings the pile in below.
        dock->toggle(dock->notes()->openNotes().constFirst().id.toString(QUuid::WithoutBraces));
        QCOMPARE(progress(u"finishedPresence"_s), reduceMotion ? 1.0 : 0.0);
        QTRY_COMPARE(progress(u"finishedPresence"_s), 1.0);
        const auto doneRows = [&] {
            qsizetype done = 0;
            for (QQuickItem *title : itemsNamed(scene.root.get(), u"noteTitle"_s, Visibility::VisibleOnly))
                done += rowIsDone(title) ? 1 : 0;
            return done;
        };
        QTRY_COMPARE(doneRows(), 1);

        // Folding fades the pile's rows out; unfolding brings them back.
        dock->toggleFinishedCollapsed();
        QCOMPARE(named(u"finishedRows"_s)->isVisible(), !reduceMotion);
        QTRY_VERIFY(!named(u"finishedRows"_s)->isVisible());
        dock->toggleFinishedCollapsed();
        QCOMPARE(progress(u"finishedRows"_s), reduceMotion ? 1.0 : 0.0);
        QTRY_COMPARE(progress(u"finishedRows"_s), 1.0);

        // The clear confirmation swaps its pills with a fade.
        dock->askClear();
        QCOMPARE(progress(u"confirmPresence"_s), reduceMotion ? 1.0 : 0.0);
        QTRY_COMPARE(progress(u"confirmPresence"_s), 1.0);
    }
};

QTEST_MAIN(TodoDockRowsTest)
#include "tododockrowstest.moc"
