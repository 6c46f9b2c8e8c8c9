// Blur behind windows: the rounded region the panel asks for covers exactly its card, in device
// pixels; without a compositor that blurs nothing is asked and the surfaces keep their solid look.
#include "platform/ui/WindowEffects.h"

#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

class WindowEffectsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundedRectsCoverTheRoundedShape_data()
    {
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("dpr");

        QTest::newRow("square corners") << QRectF(48, 48, 200, 50) << 0.0 << 1.0;
        QTest::newRow("panel card") << QRectF(48, 48, 600, 146) << 26.0 << 1.0;
        QTest::newRow("panel card, twice the pixels") << QRectF(48, 48, 600, 146) << 26.0 << 2.0;
        QTest::newRow("fractional scale") << QRectF(48, 48, 300, 120) << 26.0 << 1.5;
        QTest::newRow("radius above half the height") << QRectF(10, 10, 300, 40) << 26.0 << 1.0;
        QTest::newRow("odd height, full radius") << QRectF(0, 0, 80, 41) << 30.0 << 1.0;
    }
    void roundedRectsCoverTheRoundedShape()
    {
        QFETCH(QRectF, area);
        QFETCH(double, radius);
        QFETCH(double, dpr);

        const QList<QRect> rects = WindowEffects::roundedRects(area, radius, dpr);
        QVERIFY(!rects.isEmpty());
        const QRectF pixels(area.topLeft() * dpr, area.size() * dpr);
        const QRect bounds = pixels.toAlignedRect().adjusted(-2, -2, 2, 2);
        std::vector<bool> covered(size_t(bounds.width()) * size_t(bounds.height()));
        const auto at = [&](int x, int y) {
            return size_t(y - bounds.top()) * size_t(bounds.width()) + size_t(x - bounds.left());
        };
        for (const QRect &rect : rects) {
            QVERIFY(!rect.isEmpty());
            QVERIFY(bounds.contains(rect));
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x)
                    covered[at(x, y)] = true;
            }
        }
        // Every device pixel whose centre lies clearly inside the rounded shape is covered, every
        // one clearly outside is not; only pixels on the edge may go either way.
        const double r = std::min(radius * dpr, std::min(pixels.width(), pixels.height()) / 2);
        const auto signedDistance = [&](QPointF p) {
            // Distance from the shape's edge, negative inside.
            const double cx = std::clamp(p.x(), pixels.left() + r, pixels.right() - r);
            const double cy = std::clamp(p.y(), pixels.top() + r, pixels.bottom() - r);
            const double inCorner = std::hypot(p.x() - cx, p.y() - cy) - r;
            const double inBox = std::max(
                { pixels.left() - p.x(), p.x() - pixels.right(), pixels.top() - p.y(), p.y() - pixels.bottom() });
            return std::max(inCorner, inBox);
        };
        for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
            for (int x = bounds.left(); x <= bounds.right(); ++x) {
                const double d = signedDistance(QPointF(x + 0.5, y + 0.5));
                if (std::abs(d) < 1.0)
                    continue;
                if (covered[at(x, y)] != (d < 0))
                    QFAIL(qPrintable(u"pixel %1,%2 (distance %3)"_s.arg(x).arg(y).arg(d)));
            }
        }
        // One rectangle per run of equal rows, not one per pixel row.
        QVERIFY(rects.size() <= 2 * int(std::ceil(r)) + 1);
    }

    void emptyAreaGivesNoRects()
    {
        QVERIFY(WindowEffects::roundedRects(QRectF(48, 48, 0, 50), 26, 1).isEmpty());
        QVERIFY(WindowEffects::roundedRects(QRectF(48, 48, -4, -4), 26, 1).isEmpty());
    }

    void noCompositorBlurAsksNothing()
    {
        // Offscreen there is no X connection, so no blur either: the callers keep the solid look.
        QWindow window;
        window.resize(696, 146);
        QVERIFY(!WindowEffects::shared().blurAvailable());
        QVERIFY(!WindowEffects::shared().enableBlurBehind(&window));
        QVERIFY(!WindowEffects::shared().enableRoundedBlurBehind(&window, 48, 26));
    }
};

QTEST_MAIN(WindowEffectsTest)
#include "windoweffectstest.moc"
