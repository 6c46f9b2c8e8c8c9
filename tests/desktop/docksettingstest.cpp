// test-env: display
// test-timeout: 300
// Both edge docks out, then the schedule dock's "Open Settings": the settings window opens and the
// program lives on (the sanitizers of a developer build report any use of what is gone); a dock
// clicked into, with nothing typed in it, goes when the pointer leaves it.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

/// A hand's move to an edge of the screen (left or right), then a rest there.
bool restAtEdge(bool right)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect area = screen->geometry();
    const int y = area.top() + area.height() / 2;
    const int start = right ? area.right() - 40 : area.left() + 40;
    if (!xdotool({ u"mousemove"_s, QString::number(start), QString::number(y) }))
        return false;
    for (int step = 0; step < 45; ++step) {
        if (!xdotool({ u"mousemove_relative"_s, u"--"_s, right ? u"1"_s : u"-1"_s, u"0"_s }))
            return false;
    }
    return true;
}

/// Where an element rests once its dock has slid in: the same frame twice in a row.
std::optional<QRectF> settledFrame(const App &app, const QString &name)
{
    QRectF last;
    std::optional<QRectF> found;
    waitFor(
        [&] {
            const std::optional<Element> e = app.element(name);
            if (!e || e->frame.isEmpty())
                return false;
            const bool settled = e->frame == last;
            last = e->frame;
            QTest::qWait(150);
            if (settled)
                found = last;
            return settled;
        },
        10000);
    return found;
}

bool dockShown(const App &app, const QString &title)
{
    const QList<ScreenWindow> own = app.windows();
    return std::any_of(
        own.cbegin(), own.cend(), [&](const ScreenWindow &w) { return w.title.startsWith(title) && w.isOnScreen; });
}

} // namespace

class DockSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void openSettingsWithBothDocksOut()
    {
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));

        // The to-do dock, held out by its note form being typed in.
        QVERIFY(restAtEdge(true));
        const std::optional<QRectF> newNote = settledFrame(app, u"New note"_s);
        QVERIFY2(newNote, describe(app.pid()).constData());
        QVERIFY(click(newNote->center()));
        QVERIFY2(waitFor([&] { return app.element(u"Cancel"_s).has_value(); }, 5000), describe(app.pid()).constData());
        QVERIFY(type(u"buy milk"_s));

        // The schedule dock beside it.
        QVERIFY(restAtEdge(false));
        const std::optional<QRectF> open = settledFrame(app, u"Open Settings"_s);
        QVERIFY2(open, describe(app.pid()).constData());
        QVERIFY2(dockShown(app, u"To-dos"_s), "the to-do dock went while its note was being typed");
        for (int round = 0; round < 3; ++round) {
            QVERIFY(click(open->center()));
            QVERIFY2(waitFor([&] { return !containing(app.pid(), u"General"_s).isEmpty(); }, 15000),
                app.tail().constData());
            QTest::qWait(800);
            if (!app.isRunning()) {
                // The whole log: a sanitizer's report is longer than a message's tail.
                qWarning().noquote() << app.log();
                QFAIL("the program died on Open Settings");
            }
            QVERIFY2(!app.log().contains("AddressSanitizer"), app.log().right(20000).constData());
            // Back to the dock for the next try (the settings window stays).
            if (!dockShown(app, u"Schedule"_s))
                QVERIFY(restAtEdge(false));
            const std::optional<QRectF> again = settledFrame(app, u"Open Settings"_s);
            QVERIFY2(again, describe(app.pid()).constData());
        }
        shot(u"dock-open-settings"_s);
        QVERIFY2(app.isRunning(), app.log().right(20000).constData());
    }

    void aClickedDockGoesWhenThePointerLeaves()
    {
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY(restAtEdge(true));
        const std::optional<QRectF> newNote = settledFrame(app, u"New note"_s);
        QVERIFY2(newNote, describe(app.pid()).constData());
        // A click on the dock's header beside its buttons: no field to type in.
        QVERIFY(click(QPointF(newNote->left() - 160, newNote->center().y())));
        QTest::qWait(500);
        QVERIFY(restAtEdge(false));
        QVERIFY2(waitFor([&] { return !dockShown(app, u"To-dos"_s); }, 5000), app.tail().constData());
    }
};

QTEST_MAIN(DockSettingsTest)
#include "docksettingstest.moc"
