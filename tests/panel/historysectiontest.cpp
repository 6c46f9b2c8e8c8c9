// The history section of the panel, drawn offscreen in the root screen: it shows the history
// screen while history is open (compact, and in place of the transcript in chat mode), a pick
// restores that conversation after the click has finished, and the close button closes it.
#include "../support/QuickItems.h"
#include "RootScreenScene.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/ChatSession.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/ui/HistoryViewModel.h"
#include "panel/ui/SpotlightView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using QuickTesting::itemsNamed;
using QuickTesting::Visibility;

namespace {

ChatSession stored(const QString &id, const QString &question, const QString &reply)
{
    ChatSession session;
    session.id = id;
    session.title = question;
    session.messages = { { u"user"_s, question, std::nullopt }, { u"assistant"_s, reply, std::nullopt } };
    session.messageCount = 2;
    session.modelID = u"claude-sonnet-4-6"_s;
    session.startedAt = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    return session;
}

} // namespace

class HistorySectionTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ManualClock m_clock;
    QList<ChatSession> m_stored { stored(u"A"_s, u"Trip plans"_s, u"Lisbon."_s),
        stored(u"B"_s, u"Budget"_s, u"About 900."_s) };

    HistoryViewModel::Sources sources()
    {
        return {
            [this](int limit) -> QCoro::Task<QList<ChatSession>> { co_return m_stored.mid(0, limit); },
            [this](QString text, int) -> QCoro::Task<QList<ChatSession>> {
                QList<ChatSession> found;
                for (const ChatSession &session : std::as_const(m_stored)) {
                    if (session.title.contains(text, Qt::CaseInsensitive))
                        found.append(session);
                }
                co_return found;
            },
            [](QString) -> QCoro::Task<void> { co_return; },
            &m_clock,
        };
    }

    SpotlightViewModel::Environment environment()
    {
        auto env = SpotlightViewModel::Environment::standard();
        env.clock = &m_clock;
        env.summaries = nullptr;
        return env;
    }

    /// The root screen over `model` with the history's sources, shown (and made active when asked); false
    /// when it could not be made (the scene's error says why) or shown.
    bool open(SpotlightViewModel &model, RootScreenScene &scene, bool activate = false)
    {
        if (!scene.create(&model, { { u"showsWithoutPanel"_s, true } }))
            return false;
        scene.viewState()->setHistorySources(sources());
        return scene.show(activate);
    }

    /// Opens the history in the shown root screen and gives it once its filter has the caret; null when
    /// it does not come.
    QQuickItem *showHistory(SpotlightViewModel &model, RootScreenScene &scene)
    {
        model.setShowingHistory(true);
        QQuickItem *history = nullptr;
        if (!QTest::qWaitFor([&] { return (history = shownHistory(scene.root.get(), u"historySection"_s)) != nullptr; }))
            return nullptr;
        auto *filter = history->findChild<QQuickItem *>(u"searchField"_s);
        if (!filter || !QTest::qWaitFor([&] { return filter->hasActiveFocus(); }))
            return nullptr;
        return history;
    }

    /// The one history screen shown, once its list has loaded; null when none or several show.
    static QQuickItem *shownHistory(QQuickItem *root, const QString &section)
    {
        const QList<QQuickItem *> sections = itemsNamed(root, section, Visibility::VisibleOnly);
        if (sections.size() != 1)
            return nullptr;
        return qobject_cast<QQuickItem *>(sections.first()->property("item").value<QObject *>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    // Real key presses in the composer field: Ctrl+H opens the history, while Ctrl+A and Ctrl+V keep
    // selecting all and pasting in the field.
    void fieldKeysOpenHistoryAndStillEdit()
    {
        SpotlightViewModel model(environment());
        RootScreenScene scene;
        QVERIFY2(open(model, scene, true), qPrintable(scene.error));
        QTRY_VERIFY(scene.window.isActive());
        const QList<QQuickItem *> fields = itemsNamed(scene.root.get(), u"searchField"_s, Visibility::VisibleOnly);
        QCOMPARE(fields.size(), 1);
        QQuickItem *field = fields.first();
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());

        QGuiApplication::clipboard()->setText(u"pasted"_s);
        for (const char c : { 'd', 'r', 'a', 'f', 't' })
            QTest::keyClick(&scene.window, c);
        QTest::keyClick(&scene.window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&scene.window, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(model.query(), u"pasted"_s); // the selection was replaced by the paste
        QVERIFY(!model.showingHistory());

        QTest::keyClick(&scene.window, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(model.showingHistory());
        QTRY_VERIFY(shownHistory(scene.root.get(), u"historySection"_s));
        QCOMPARE(model.query(), u"pasted"_s);
    }

    void aPickRestoresTheConversation_data()
    {
        QTest::addColumn<bool>("chatMode");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("otherSection");
        QTest::addColumn<bool>("fills");
        QTest::newRow("compact") << false << u"historySection"_s << u"chatHistorySection"_s << false;
        QTest::newRow("chat mode") << true << u"chatHistorySection"_s << u"historySection"_s << true;
    }

    void aPickRestoresTheConversation()
    {
        QFETCH(bool, chatMode);
        QFETCH(QString, section);
        QFETCH(QString, otherSection);
        QFETCH(bool, fills);
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s)); // any QML warning
        SpotlightViewModel model(environment());
        if (chatMode)
            model.loadSession(stored(u"C"_s, u"Earlier"_s, u"Yes."_s));
        RootScreenScene scene;
        QVERIFY2(open(model, scene), qPrintable(scene.error));
        QQuickItem *root = scene.root.get();
        QVERIFY(!shownHistory(root, section));

        model.setShowingHistory(true);
        QTRY_VERIFY(shownHistory(root, section));
        QVERIFY(itemsNamed(root, otherSection, Visibility::VisibleOnly).isEmpty());
        QQuickItem *history = shownHistory(root, section);
        QCOMPARE(history->property("fillsContainer").toBool(), fills);
        QTRY_VERIFY(history->height() > 0);
        if (chatMode)
            QVERIFY(itemsNamed(root, u"conversationTranscript"_s, Visibility::VisibleOnly).isEmpty());
        auto *list = qobject_cast<HistoryViewModel *>(history->property("model").value<QObject *>());
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 2);

        scene.viewState()->setMeasuredResponseHeight(240);
        list->select(1);
        // Not during the click: the restore waits for the next turn of the event loop.
        QVERIFY(model.showingHistory());
        QCOMPARE(model.loadedSessionID(), chatMode ? std::optional(u"C"_s) : std::nullopt);
        QTRY_COMPARE(model.loadedSessionID(), std::optional(u"B"_s));
        QCOMPARE(model.turns().size(), 2);
        QCOMPARE(model.turns().first().content, u"Budget"_s);
        QVERIFY(model.isInChatMode());
        QVERIFY(!model.showingHistory());
        QCOMPARE(scene.viewState()->measuredResponseHeight(), 0.0);
        QTRY_VERIFY(itemsNamed(root, section, Visibility::VisibleOnly).isEmpty());
    }

    // Escape in the history's filter first empties it, then closes the history; the composer's own
    // text stays.
    void escapeInTheFilterClearsItThenCloses()
    {
        SpotlightViewModel model(environment());
        RootScreenScene scene;
        QVERIFY2(open(model, scene, true), qPrintable(scene.error));
        QTRY_VERIFY(scene.window.isActive());
        model.setQuery(u"draft"_s);
        QQuickItem *history = showHistory(model, scene);
        QVERIFY(history);
        auto *historyModel = history->property("model").value<HistoryViewModel *>();
        QVERIFY(historyModel);

        QTest::keyClick(&scene.window, 'x');
        QCOMPARE(historyModel->searchText(), u"x"_s);
        QTest::keyClick(&scene.window, Qt::Key_Escape);
        QCOMPARE(historyModel->searchText(), QString());
        QVERIFY(model.showingHistory());

        QTest::keyClick(&scene.window, Qt::Key_Escape);
        QTRY_VERIFY(!model.showingHistory());
        QTRY_VERIFY(!shownHistory(scene.root.get(), u"historySection"_s));
        QCOMPARE(model.query(), u"draft"_s);
    }

    // From the filter, the arrow keys choose a conversation and Return opens it (the first one when
    // none was chosen): the history works without the pointer.
    void arrowsChooseAndReturnOpens_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("opened");
        QTest::newRow("Return alone opens the first") << QList<int> {} << u"A"_s;
        QTest::newRow("Down twice chooses the second") << QList<int> { Qt::Key_Down, Qt::Key_Down } << u"B"_s;
        QTest::newRow("past the last stays on it") << QList<int> { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down }
                                                  << u"B"_s;
        QTest::newRow("Up comes back") << QList<int> { Qt::Key_Down, Qt::Key_Down, Qt::Key_Up } << u"A"_s;
    }

    void arrowsChooseAndReturnOpens()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, opened);
        SpotlightViewModel model(environment());
        RootScreenScene scene;
        QVERIFY2(open(model, scene, true), qPrintable(scene.error));
        QTRY_VERIFY(scene.window.isActive());
        QQuickItem *history = showHistory(model, scene);
        QVERIFY(history);
        auto *filter = history->findChild<QQuickItem *>(u"searchField"_s);
        auto *historyModel = history->property("model").value<HistoryViewModel *>();
        QVERIFY(historyModel);
        QTRY_COMPARE(historyModel->rowCount(), 2);

        for (const int key : keys)
            QTest::keyClick(&scene.window, Qt::Key(key));
        QVERIFY(filter->hasActiveFocus()); // typing still goes to the filter
        QTest::keyClick(&scene.window, Qt::Key_Return);
        QTRY_COMPARE(model.loadedSessionID(), std::optional(opened));
        QTRY_VERIFY(!model.showingHistory());
    }

    // Return pressed right after typing, before the search's pause is over, opens the first match of
    // what was typed once it comes, not the row that stood first before.
    void returnRightAfterTypingOpensTheMatch()
    {
        SpotlightViewModel model(environment());
        RootScreenScene scene;
        QVERIFY2(open(model, scene, true), qPrintable(scene.error));
        QTRY_VERIFY(scene.window.isActive());
        QQuickItem *history = showHistory(model, scene);
        QVERIFY(history);
        auto *historyModel = history->property("model").value<HistoryViewModel *>();
        QVERIFY(historyModel);
        QTRY_COMPARE(historyModel->rowCount(), 2); // "Trip plans" first

        for (const char c : { 'b', 'u', 'd' })
            QTest::keyClick(&scene.window, c);
        QTest::keyClick(&scene.window, Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY(!model.loadedSessionID()); // the rows shown are not yet the search's
        m_clock.advance(std::chrono::milliseconds(HistoryViewModel::searchPauseMilliseconds));
        QTRY_COMPARE(model.loadedSessionID(), std::optional(u"B"_s));
    }

    void theCloseButtonClosesItAfterTheClick()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        SpotlightViewModel model(environment());
        RootScreenScene scene;
        QVERIFY2(open(model, scene), qPrintable(scene.error));
        model.setShowingHistory(true);
        QTRY_VERIFY(shownHistory(scene.root.get(), u"historySection"_s));

        QVERIFY(QMetaObject::invokeMethod(shownHistory(scene.root.get(), u"historySection"_s), "dismissed"));
        QVERIFY(model.showingHistory());
        QTRY_VERIFY(!model.showingHistory());
        QTRY_VERIFY(!shownHistory(scene.root.get(), u"historySection"_s));
        QVERIFY(model.turns().isEmpty());
    }
};

QTEST_MAIN(HistorySectionTest)
#include "historysectiontest.moc"
