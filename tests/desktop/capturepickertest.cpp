// test-env: display
// test-timeout: 240
// The capture picker ("Choose what to capture") as a person sees it without a compositor: its
// tiles are drawn, not only listed on the accessibility bus.
#include "desktop/DesktopRoad.h"

#include <QImage>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

/// How many pixels of `area` (screen coordinates) are bright: the white text and rims of a tile
/// drawn on the picker's dark backdrop.
int brightPixels(const QRect &area)
{
    const QImage image = screenArea(area);
    if (image.isNull())
        return -1;
    int bright = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 150)
                ++bright;
        }
    }
    return bright;
}

} // namespace

class CapturePickerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void theTilesAreDrawn_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("software") << u"software"_s;
        QTest::newRow("OpenGL") << QString();
    }
    void theTilesAreDrawn()
    {
        QFETCH(QString, backend);
        KeychainStore::deleteAll();
        App app;
        app.sceneBackend = backend;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY2(app.clickOn(u"Capture"_s), qPrintable(app.failure()));
        std::optional<Element> tile;
        QVERIFY2(waitFor(
                     [&] {
                         tile = app.element(u"Entire Screen"_s);
                         return tile && !tile->frame.isEmpty();
                     },
                     15000),
            describe(app.pid()).constData());
        // Past the entrance of the tiles.
        QTest::qWait(1500);
        tile = app.element(u"Entire Screen"_s);
        QVERIFY(tile);
        const int bright = brightPixels(tile->frame.toRect());
        shot(u"capture-picker-"_s + (backend.isEmpty() ? u"opengl"_s : backend));
        QVERIFY2(bright > 20, qPrintable(u"the tile at %1,%2 %3x%4 has %5 bright pixels: nothing drawn"_s
                                      .arg(tile->frame.x())
                                      .arg(tile->frame.y())
                                      .arg(tile->frame.width())
                                      .arg(tile->frame.height())
                                      .arg(bright)));
        QVERIFY(key(u"Escape"_s));
    }
};

QTEST_MAIN(CapturePickerTest)
#include "capturepickertest.moc"
