// test-env: display
// test-timeout: 240
// The to-do dock revealed at the right screen edge by a pointer resting there: the first click on
// its new-note buttons opens the note form, also when the pointer jumps onto the button without
// moving across the screen on its way (a warp, as xdotool's own moves are).
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class TodoDockClickTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void firstClickOpensTheNoteForm_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("the empty list's Add a note") << u"Add a note"_s;
        QTest::newRow("the header's New note") << u"New note"_s;
    }
    void firstClickOpensTheNoteForm()
    {
        QFETCH(QString, button);
        KeychainStore::deleteAll();
        App app;
        app.sceneBackend = QString(); // the display's OpenGL scene graph, as on a person's desktop
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect area = screen->geometry();

        // A hand's motion to the edge (moves the server reports as motion), then a rest there.
        const int y = area.top() + area.height() / 2;
        QVERIFY(xdotool({ u"mousemove"_s, QString::number(area.right() - 40), QString::number(y) }));
        for (int step = 0; step < 45; ++step)
            QVERIFY(xdotool({ u"mousemove_relative"_s, u"1"_s, u"0"_s }));
        QVERIFY2(waitFor([&] { return app.log().contains("Dock revealed at the edge: \"todos\""); }, 10000),
            app.tail().constData());
        // Where the button rests once the dock has slid in: the same frame twice in a row.
        std::optional<Element> target;
        QRectF last;
        QVERIFY2(waitFor(
                     [&] {
                         target = app.element(button);
                         if (!target || target->frame.isEmpty())
                             return false;
                         const bool settled = target->frame == last;
                         last = target->frame;
                         QTest::qWait(150);
                         return settled;
                     },
                     10000),
            describe(app.pid()).constData());

        QVERIFY(click(last.center()));
        const bool opened = waitFor([&] { return app.element(u"Cancel"_s).has_value(); }, 3000);
        shot(u"todo-dock-first-click"_s);
        QVERIFY2(opened, qPrintable(u"the first click on \""_s + button + u"\" opened no note form:\n"_s
                     + QString::fromUtf8(describe(app.pid()) + '\n' + app.tail().right(5000))));
    }
};

QTEST_MAIN(TodoDockClickTest)
#include "tododockclicktest.moc"
