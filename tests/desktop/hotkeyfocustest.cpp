// test-env: display
// test-timeout: 300
// The hot key over a text editor, again and again: each time the panel shows, the keys typed next
// are the panel's, none reach the editor, and the hot key closes it again.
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

} // namespace

class HotkeyFocusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DESKTOP_ROAD_EDITOR_REQUIREMENTS();
    }
    void cleanup() { KeychainStore::deleteAll(); }

    void everyOpenTakesTheKeyboard()
    {
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"pong"_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        Editor editor;
        QVERIFY2(editor.start(), "mousepad did not start with its text area on the accessibility bus");
        const QString before = editor.text();

        // The first press may come before the grab is made.
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(key(u"ctrl+space"_s));
        QVERIFY2(waitFor([&] { return app.windows().isEmpty(); }, 5000), app.tail().constData());

        QStringList failures;
        constexpr int rounds = 16;
        for (int round = 0; round < rounds; ++round) {
            // The editor has the keyboard before each press, as after a person's typing there.
            if (!waitFor([&] { return app.windows().isEmpty(); }, 3000))
                failures.append(u"round %1: the panel did not close"_s.arg(round));
            const auto editorActive = [&] {
                const auto active = desktopScreenPlatform().activeApplication();
                return active && active->pid == editor.pid();
            };
            if (!waitFor(editorActive, 1000)) {
                const std::optional<Element> area = editor.textArea();
                QVERIFY(area && click(area->frame.center()));
                QVERIFY(waitFor(editorActive, 5000));
            }
            const QString word = u"focusround%1"_s.arg(round);
            QVERIFY(key(u"ctrl+space"_s));
            // On screen, as a person sees it (the window manager lists a window before it maps it).
            const auto panelShows = [&] {
                const QList<ScreenWindow> own = app.windows();
                return std::any_of(own.cbegin(), own.cend(), [](const ScreenWindow &w) { return w.isOnScreen; });
            };
            if (!waitFor(panelShows, 5000)) {
                failures.append(u"round %1: no panel on the hot key"_s.arg(round));
                continue;
            }
            // Typed the moment the panel shows: every key is the panel's.
            QVERIFY(type(word));
            if (!waitFor([&] { return !containing(app.pid(), word).isEmpty(); }, 4000))
                failures.append(u"round %1: the typed text went nowhere (focus: %2)"_s.arg(round).arg(focusedWindow()));
            QVERIFY(key(u"ctrl+space"_s));
            waitFor([&] { return app.windows().isEmpty(); }, 5000);
            QTest::qWait(200);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n') + u'\n' + QString::fromUtf8(app.tail().right(3000))));
        // Nothing typed reached the editor.
        QCOMPARE(editor.text(), before);
    }
};

QTEST_MAIN(HotkeyFocusTest)
#include "hotkeyfocustest.moc"
