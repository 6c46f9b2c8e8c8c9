// The to-do dock's screen offscreen over the shared store on a temporary settings file: the empty
// desk, composing a note into a row, editing it in place, the finished pile; the note form and row
// on their own; and a reveal through the edge dock manager refreshing the GitHub feed from the
// stored token (on the test session's private keyring).
// test-lock: github-token
#include "docks/EdgeDockGeometry.h"

#include "support/TodoTestFile.h"
#include "docks/EdgeDockManager.h"
#include "docks/todos/TodoDockFeeds.h"
#include "docks/todos/TodoStore.h"
#include "docks/ui/TodoDockNoteList.h"
#include "docks/ui/TodoDockViewModel.h"

#include "account/KeychainStore.h"
#include "base/EventBus.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "integrations/github/GitHubWorkFeed.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/FakeHttpServer.h"
#include "support/QuickItems.h"
#include "support/TestSessionGuard.h"

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using QuickTesting::itemsNamed;
using QuickTesting::textsOf;
using QuickTesting::Visibility;

namespace {

/// A screen of the module in a window of its own, sized like the to-do dock's panel.
struct DockScene {
    // The order of the members matters: they are destroyed in reverse, so the root item goes while
    // its window and engine still exist.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QString error;

    // Compiles the screen, creates it with its initial properties, puts it into the window at the
    // given size and waits for exposure. It returns true once the window is on screen. Callers
    // print `error` on failure; it holds the component's messages, so a window that is never
    // exposed adds nothing to it.
    bool create(const QString &file, const QVariantMap &properties = {}, QSize size = QSize(414, 760))
    {
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(file));
        if (component.isError()) {
            error = component.errorString();
            return false;
        }
        // The properties are set during creation, before bindings are first evaluated, so required
        // properties are met and no binding sees a default value first. A root that is not a
        // QQuickItem leaves the pointer null.
        root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        error = component.errorString();
        if (!root)
            return false;
        window.resize(size);
        // This sets the visual parent and nothing more; ownership stays with `root`.
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(size));
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Looks among visible items, so null means either absent or hidden. The tests rely on this
    // when they check that something is not shown. The pointer is borrowed and may go stale once
    // the screen rebuilds its items, so it is fetched again for later steps.
    [[nodiscard]] QQuickItem *first(const QString &name) const
    {
        const QList<QQuickItem *> items = itemsNamed(root.get(), name, Visibility::VisibleOnly);
        return items.isEmpty() ? nullptr : items.first();
    }
};

/// True once `item` holds still on screen (the dock's motions take a quarter of a second).
bool holdsStill(QQuickItem *item)
{
    QPointF last = item->mapToScene(QPointF());
    // Two equal positions 40 ms apart count as still. After 40 rounds, about 1.6 seconds, an item
    // that keeps moving gives false.
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(40);
        const QPointF now = item->mapToScene(QPointF());
        if (now == last)
            return true;
        last = now;
    }
    return false;
}

// Clicks the centre of an item once it has stopped moving, since a position taken during a motion
// would be out of date when the click lands. A failed QVERIFY returns from this helper alone: the
// failure is recorded, but the calling test goes on with its next line.
void clickItem(QQuickWindow &window, QQuickItem *item)
{
    QVERIFY(item);
    QVERIFY(holdsStill(item));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

// A panel without a window for the dock manager. Sliding in and out takes effect at once, so a
// test need not wait for a motion, and the mouse and capture settings are ignored.
class TodoRevealPanel final : public EdgeDockPanelPort {
public:
    explicit TodoRevealPanel(EdgeDockKind kind)
        : m_kind(kind)
    {
    }
    bool isVisible() const override { return visible; }
    bool isKey() const override { return false; }
    PanelRect frame() const override { return m_frame; }
    bool ignoresMouseEvents() const override { return true; }
    void setIgnoresMouseEvents(bool) override { }
    // Takes the frame from the shared geometry, so the manager sees the panel where a revealed
    // dock of this kind belongs. Sliding out clears the visible flag and leaves the frame as it
    // was.
    void slideIn(const PanelScreen &screen, int) override
    {
        visible = true;
        m_frame = EdgeDockGeometry::revealedFrame(m_kind, screen);
    }
    void slideOut(bool) override { visible = false; }
    void setFrameNow(const PanelRect &frame) override { m_frame = frame; }
    void orderOutNow() override { visible = false; }
    void setExcludedFromCapture(bool) override { }

    bool visible = false;

private:
    EdgeDockKind m_kind;
    PanelRect m_frame;
};

} // namespace

class TodoDockViewTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_todoDir;
    // Holds the redirected settings file, apart from the folder with the to-do file that init()
    // renews for each test.
    QTemporaryDir m_dir;
    ManualClock m_clock;
    // Declared after the clock because the store keeps a pointer to it and must be destroyed
    // first.
    std::unique_ptr<TodoStore> m_store;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }
    // Each test gets a new store on a fresh file, published as the shared one before a screen is
    // created, since the dock's screen is not handed a store by the tests.
    void init()
    {
        TodoStore::Services services;
        services.file = TodoTesting::freshTodoFile(m_todoDir.filePath(u"todos.dat"_s));
        services.settings = &Settings::shared();
        services.clock = &m_clock;
        // The store asks for the account through this function; a fixed answer stands for a
        // signed-in user.
        services.accountID = [] { return std::optional<QString>(u"account"_s); };
        m_store = std::make_unique<TodoStore>(std::move(services));
        TodoStore::setShared(m_store.get());
    }
    // The shared pointer is cleared first, so that nothing can reach the store through it while it
    // is wiped and destroyed.
    void cleanup()
    {
        TodoStore::setShared(nullptr);
        m_store->wipe();
        m_store.reset();
    }

    // The empty desk's "Add a note" opens the composer; adding shows the row; a click on the text
    // opens the editor in its place; ticking moves it to the pile.
    void dockFlow()
    {
        DockScene scene;
        QVERIFY2(scene.create(u"TodoDock.qml"_s, { { u"kind"_s, u"todos"_s }, { u"edge"_s, u"right"_s } }),
            qPrintable(scene.error));
        // The screen's own view model. The flow clicks real items and then checks the result here
        // as well as in the visible texts.
        auto *dock = scene.root->property("model").value<TodoDockViewModel *>();
        QVERIFY(dock);
        QQuickItem *card = scene.first(u"edgeDockCard"_s);
        QVERIFY(card);
        QCOMPARE(card->width(), 340.0);
        // The window is 414 wide and the dock sits on the right edge, so the card's right side
        // lies at 404, leaving a gap of 10.
        QCOMPARE(card->mapToScene(QPointF(card->width(), 0)).x(), 414.0 - 10);
        QVERIFY(!scene.first(u"todoCountLine"_s));
        QVERIFY(scene.first(u"notesEmpty"_s));
        clickItem(scene.window, scene.first(u"emptyAction"_s));
        QTRY_VERIFY(dock->isComposing());
        QTRY_VERIFY(scene.first(u"noteField"_s));
        QTRY_VERIFY(!scene.first(u"notesEmpty"_s)); // after its fade
        QQuickItem *confirm = scene.first(u"confirmNote"_s);
        // An empty note cannot be added; the button becomes enabled once there is text.
        QVERIFY(confirm && !confirm->isEnabled());
        // The text is set through the model instead of typed keys. Its first line becomes the
        // row's title and the second the detail, both checked below.
        dock->setComposeText(u"Water the plants\nthe ones on the balcony"_s);
        QTRY_VERIFY(confirm->isEnabled());
        clickItem(scene.window, confirm);
        QTRY_VERIFY(!dock->isComposing());
        QTRY_COMPARE(textsOf(scene.root.get(), u"noteTitle"_s, Visibility::VisibleOnly), QStringList { u"Water the plants"_s });
        QCOMPARE(textsOf(scene.root.get(), u"todoCountLine"_s), QStringList { u"1 thing open"_s });
        QVERIFY(!textsOf(scene.root.get(), u"noteDetail"_s, Visibility::VisibleOnly).isEmpty());

        clickItem(scene.window, scene.first(u"noteTitle"_s));
        QTRY_VERIFY(!dock->editingID().isEmpty());
        QTRY_VERIFY(scene.first(u"deleteNote"_s));
        // Cancel closes the editor without touching the note, which the next step still needs for
        // its tick.
        clickItem(scene.window, scene.first(u"cancelNote"_s));
        QTRY_VERIFY(dock->editingID().isEmpty());

        clickItem(scene.window, scene.first(u"noteCheck"_s));
        QTRY_COMPARE(dock->finishedCount(), 1);
        // A desk whose notes are all finished shows this item, not the empty desk's "notesEmpty"
        // from the start of the flow.
        QTRY_VERIFY(scene.first(u"nothingOpen"_s));
        QVERIFY(scene.first(u"askClear"_s));
        // Clearing takes two steps: the first click brings up the button that names the count,
        // here "Clear 1". The flow stops before pressing it.
        clickItem(scene.window, scene.first(u"askClear"_s));
        QTRY_VERIFY(scene.first(u"clearFinished"_s));
        QCOMPARE(scene.first(u"clearFinished"_s)->property("label").toString(), u"Clear 1"_s);

        // A connected GitHub account brings in its section and the lens tabs.
        QVERIFY(!scene.first(u"gitHubSlot"_s));
        GitHubWorkFeed::shared().setConnected(true);
        // The feed is shared by the whole process, so the guard resets it even when a check below
        // fails and returns early.
        auto disconnect = qScopeGuard([] { GitHubWorkFeed::shared().setConnected(false); });
        QTRY_VERIFY(scene.first(u"gitHubSlot"_s));
        // The slot can be visible before its content is loaded, so its item is awaited separately.
        QTRY_VERIFY(scene.first(u"gitHubSlot"_s)->property("item").value<QObject *>());
        QVERIFY(scene.first(u"lensTabs"_s));
    }

    // The editor form: the due line and Clear for a note with a due, the phrase button for a
    // different phrase, and the limit label in red past 200 words.
    void noteForm()
    {
        DockScene scene;
        // A fixed time makes the phrase predictable: "tomorrow at 3" falls on 21 May, while the
        // note is due on the 25th. The two differ, and so the phrase button is offered next to the
        // due line.
        const QDateTime now(QDate(2025, 5, 20), QTime(9, 0));
        QVERIFY2(scene.create(u"TodoDockNoteForm.qml"_s,
                     { { u"text"_s, u"Renew the domain tomorrow at 3"_s }, { u"isNew"_s, false },
                         { u"hasDue"_s, true }, { u"dueAt"_s, QDateTime(QDate(2025, 5, 25), QTime(0, 0)) },
                         { u"now"_s, now }, { u"hasDelete"_s, true }, { u"problem"_s, u"That note no longer exists."_s } },
                     QSize(316, 320)),
            qPrintable(scene.error));
        QVERIFY(scene.first(u"editorDueLine"_s));
        QVERIFY(scene.first(u"clearDue"_s));
        QVERIFY(scene.first(u"phraseButton"_s));
        QVERIFY(scene.first(u"deleteNote"_s));
        QCOMPARE(textsOf(scene.root.get(), u"formProblem"_s), QStringList { u"That note no longer exists."_s });
        QCOMPARE(itemsNamed(scene.root.get(), u"swatch"_s).size(), 7);
        // One word more than the limit of 200, the smallest length that must bring up the red hint
        // and disable the confirm button.
        QList<QString> many(201, u"w"_s);
        scene.root->setProperty("text", QStringList(many).join(u' '));
        QTRY_VERIFY(scene.first(u"lengthHint"_s));
        QCOMPARE(scene.first(u"lengthHint"_s)->property("color").value<QColor>().name(), u"#ec8276"_s);
        QVERIFY(!scene.first(u"confirmNote"_s)->isEnabled());
    }

    // A date-only note due yesterday, seen by the row: the warning symbol and the red label.
    void noteRow()
    {
        DockScene scene;
        // The row gets all it shows as plain properties, so no store or date is involved: the
        // overdue flag, the label and the tint are passed in ready-made and must agree with each
        // other.
        QVERIFY2(scene.create(u"TodoDockNoteRow.qml"_s,
                     { { u"title"_s, u"Pay rent"_s }, { u"hasDue"_s, true }, { u"isOverdue"_s, true },
                         { u"dueLabel"_s, u"Mon"_s }, { u"dueTint"_s, u"overdue"_s }, { u"showsMetaLine"_s, true },
                         { u"hasSource"_s, true }, { u"sourceURL"_s, u"https://example.com/a"_s },
                         { u"sourceLabel"_s, u"example.com"_s }, { u"colorIndex"_s, 9 } },
                     QSize(316, 120)),
            qPrintable(scene.error));
        QCOMPARE(scene.first(u"dueSymbol"_s)->property("name").toString(), u"exclamationmark.circle.fill"_s);
        QCOMPARE(scene.first(u"dueText"_s)->property("color").value<QColor>().name(), u"#ec8276"_s);
        QVERIFY(scene.first(u"noteSource"_s));
        // Index 9 is past the seven swatches of the form, yet the row must still find a colour for
        // it.
        QCOMPARE(scene.root->property("noteColor").value<QColor>().name(), u"#ec8276"_s); // 9 folds to Coral
    }

    // A reveal of the to-do dock sets the GitHub feed's connection from the stored token and
    // loads its repositories.
    void revealRefreshesFeeds()
    {
        // Has to come before anything else: the test stores a token under the real item name and
        // deletes it afterwards, which on a developer's own keyring would destroy theirs.
        if (!TestSessionGuard::secretsArePrivate())
            QSKIP("needs the test session's throwaway keyring: run it through scripts/with-test-session");
        FakeHttpServer server;
        QVERIFY(server.start());
        // Sends the feed's requests to the local server until the end of the scope. The server is
        // declared first and so outlives the override.
        Endpoints::ScopedOverride api(&Endpoints::githubAPI, server.baseUrl());
        server.on("GET", u"/user/repos"_s).reply(FakeHttpResponse::json("[]"));
        // Stored before the reveal, which reads it to decide whether the account is connected.
        KeychainStore::saveString(u"ghp_dock"_s, KeychainStore::githubTokenItem);
        auto forget = qScopeGuard([] { KeychainStore::deleteItem(KeychainStore::githubTokenItem); });

        // The entry must be registered before the reveal: it tells the manager which screen
        // belongs to the dock and ties the feeds to it.
        EdgeDockRegistry::set(EdgeDockKind::todos, TodoDockFeeds::entry());
        QCOMPARE(EdgeDockRegistry::entry(EdgeDockKind::todos).screen, u"TodoDock.qml"_s);
        QTemporaryDir dir;
        // The settings, bus and clock are passed to the manager as pointers, so they are declared
        // before it and outlive it.
        Settings settings(dir.filePath(u"settings.json"_s));
        EventBus bus;
        ManualClock clock;
        EdgeDockManager::Ports ports;
        ports.makePanel = [](EdgeDockKind kind) { return std::make_unique<TodoRevealPanel>(kind); };
        ports.pointer = [] { return PanelPoint {}; };
        // These answers clear the way for a reveal: signed in, no modal window, nothing covering
        // the dock, and a target screen, the single one set below.
        ports.isSignedIn = [] { return true; };
        ports.hasModalWindow = [] { return false; };
        ports.coveredByWindow = [](PanelPoint) { return false; };
        ports.targetScreen = [] { return std::optional<int>(0); };
        ports.settings = &settings;
        ports.bus = &bus;
        ports.clock = &clock;
        EdgeDockManager manager(std::move(ports));
        manager.setScreens({ PanelScreen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 870 } } });
        manager.start();

        // An earlier test may have changed the shared feed. Starting from disconnected shows that
        // the connection below comes from the reveal.
        GitHubWorkFeed::shared().setConnected(false);
        manager.reveal(EdgeDockKind::todos);
        // The connection is set within the reveal call itself, so it is checked at once; the
        // request travels over HTTP and has to be awaited.
        QVERIFY(GitHubWorkFeed::shared().isConnected());
        QTRY_VERIFY(!server.requests().isEmpty());
        QCOMPARE(server.requests().first().path, u"/user/repos"_s);
    }
};

QTEST_MAIN(TodoDockViewTest)
#include "tododockviewtest.moc"
