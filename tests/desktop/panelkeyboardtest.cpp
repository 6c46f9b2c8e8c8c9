// test-env: display
// test-timeout: 300
// The panel keeps the keyboard when one of the program's own windows comes and goes: after the
// capture picker closed, the next hot key's panel takes the keys typed next, none reach the editor
// behind; a dock revealed from the composer leaves the keyboard with the composer.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

/// The window that has the keyboard, as the X server says.
QString focusedWindow()
{
    QProcess tool;
    tool.start(u"xdotool"_s, { u"getwindowfocus"_s, u"getwindowname"_s });
    tool.waitForFinished(5000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

/// Whether a window of the program is on screen.
bool panelShows(const App &app)
{
    const QList<ScreenWindow> own = app.windows();
    return std::any_of(own.cbegin(), own.cend(), [](const ScreenWindow &w) { return w.isOnScreen; });
}

} // namespace

class PanelKeyboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_EDITOR_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void theHotKeyAfterTheCapturePickerKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("Cancel") << u"Cancel"_s;
        QTest::newRow("Escape") << u"Escape"_s;
    }
    void theHotKeyAfterTheCapturePickerKeepsTheKeyboard()
    {
        QFETCH(QString, closeBy);
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"pong"_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        Editor editor;
        QVERIFY2(editor.start(), "mousepad did not start with its text area on the accessibility bus");
        const QString before = editor.text();

        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY2(app.clickOn(u"Capture"_s), qPrintable(app.failure()));
        QVERIFY2(app.waitForText(u"Choose What to Capture"_s), describe(app.pid()).constData());
        if (closeBy == u"Cancel"_s) {
            QVERIFY2(app.clickOn(u"Cancel"_s), qPrintable(app.failure()));
        } else {
            QVERIFY(waitFor([&] { return app.isActive(); }, 5000));
            QVERIFY(key(u"Escape"_s));
        }
        QVERIFY2(waitFor([&] { return containing(app.pid(), u"Choose What to Capture"_s).isEmpty(); }, 10000),
            describe(app.pid()).constData());
        // However the picker left, the panel is put away with it or hidden by the hot key now. The
        // panel fades out first and the window list follows the unmap late: a hot key pressed while
        // the panel still seemed to show would bring it back.
        if (!waitFor([&] { return !panelShows(app); }, 3000)) {
            QVERIFY(key(u"ctrl+space"_s));
            if (!waitFor([&] { return !panelShows(app); }, 5000)) {
                qWarning().noquote() << app.tail();
                QFAIL("the hot key did not put the panel away");
            }
        }
        QTest::qWait(500);

        QStringList failures;
        for (int round = 0; round < 3; ++round) {
            QVERIFY(key(u"ctrl+space"_s));
            if (!waitFor([&] { return panelShows(app); }, 5000)) {
                failures.append(u"round %1: no panel on the hot key"_s.arg(round));
                continue;
            }
            const QString word = u"afterpicker%1"_s.arg(round);
            QVERIFY(type(word));
            if (!waitFor([&] { return !containing(app.pid(), word).isEmpty(); }, 4000))
                failures.append(u"round %1: the typed text went nowhere (focus: %2)"_s.arg(round).arg(focusedWindow()));
            // Still there a moment later, with the keyboard.
            QTest::qWait(1200);
            if (!panelShows(app))
                failures.append(u"round %1: the panel went by itself"_s.arg(round));
            QVERIFY(key(u"ctrl+space"_s));
            waitFor([&] { return !panelShows(app); }, 5000);
            QTest::qWait(300);
        }
        shot(u"after-capture-picker-"_s + closeBy);
        // The program's log in full: a check's own message is cut short.
        if (!failures.isEmpty())
            qWarning().noquote() << app.tail();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(editor.text(), before);
    }

    void aClickInOneOfOurWindowsKeepsThePanelAndItsAnswer()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        // The answer comes a piece at a time while the user clicks elsewhere in the program.
        app.provider.on("POST", u"/v1/messages"_s).reply([](const RecordedRequest &request) {
            if (asksForStream(request))
                return FakeHttpResponse::sse(
                    streamedText({ u"Working on it. "_s, u"Still working. "_s, u"Created ENG-106."_s }),
                    std::chrono::milliseconds(700));
            return FakeHttpResponse::json(textMessage(u"Filing the issue"_s));
        });
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"file the login bug"_s));
        QVERIFY2(app.waitForText(u"file the login bug"_s, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));

        // The to-do dock at the right edge, then a click in it: it takes the keyboard.
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect area = screen->geometry();
        QVERIFY(xdotool({ u"mousemove"_s, QString::number(area.right() - 40), QString::number(area.center().y()) }));
        for (int step = 0; step < 45; ++step)
            QVERIFY(xdotool({ u"mousemove_relative"_s, u"1"_s, u"0"_s }));
        std::optional<Element> note;
        QVERIFY2(waitFor(
                     [&] {
                         note = app.element(u"New note"_s);
                         return note && !note->frame.isEmpty();
                     },
                     10000),
            describe(app.pid()).constData());
        QTest::qWait(400);
        note = app.element(u"New note"_s);
        QVERIFY(note && click(QPointF(note->frame.left() - 160, note->frame.center().y())));

        // The whole answer arrives while the panel stays on screen with it.
        QVERIFY2(waitFor([&] { return app.requestWith("file the login bug").has_value(); }, 15000), app.tail().constData());
        QTest::qWait(3500);
        shot(u"answer-after-dock-click"_s);
        QVERIFY2(panelShows(app) && !app.log().contains("The panel goes"), app.tail().constData());
    }

    void aDockRevealedFromTheComposerLeavesItTheKeyboard()
    {
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"pong"_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        // A to-do for the dock: it is added and the dock slides in.
        QVERIFY(type(u"@todos buy milk"_s));
        QVERIFY2(app.waitForText(u"buy milk"_s, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));
        QVERIFY2(waitFor([&] { return app.log().contains("Dock revealed on request: \"todos\""); }, 10000),
            app.tail().constData());
        QTest::qWait(600);
        const QString word = u"stillcomposing"_s;
        QVERIFY(type(word));
        const bool typed = waitFor(
            [&] {
                const QList<Element> fields = containing(app.pid(), word);
                return std::any_of(fields.cbegin(), fields.cend(),
                    [](const Element &e) { return e.role == u"AXTextArea"_s || e.role == u"AXTextField"_s; });
            },
            4000);
        shot(u"todo-mention-typing"_s);
        QVERIFY2(typed, qPrintable(u"the line typed after the dock came went nowhere (focus: "_s + focusedWindow()
                     + u")\n"_s + QString::fromUtf8(describe(app.pid()))));
        // The dock stays out until the user has been in it.
        QVERIFY2(!containing(app.pid(), u"To-dos"_s).isEmpty() || app.element(u"Add a note"_s).has_value(),
            describe(app.pid()).constData());
    }
};

QTEST_MAIN(PanelKeyboardTest)
#include "panelkeyboardtest.moc"
