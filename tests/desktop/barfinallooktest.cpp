// test-env: display
// test-timeout: 300
// The search bar on a display without a compositor (the test display has none): a window's
// opacity cannot fade there (it is drawn over black), so the bar shows at its final look within
// 100 ms of the hot key, press after press.
#include "desktop/DesktopRoad.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

/// How many pixels of two grabs of the same area differ by more than a faint step in a channel.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40
                || std::abs(qBlue(p) - qBlue(q)) > 40)
                ++differing;
        }
    }
    return differing;
}

double percentile(QList<qint64> values, double share)
{
    std::sort(values.begin(), values.end());
    const auto at = qsizetype(std::ceil(share * double(values.size()))) - 1;
    return double(values.at(std::clamp<qsizetype>(at, 0, values.size() - 1)));
}

} // namespace

class BarFinalLookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void theBarShowsAtItsFinalLookAtOnce()
    {
        KeychainStore::deleteAll();
        Backdrop backdrop(QColor(40, 160, 90));
        QVERIFY(backdrop.showBehind());
        App app;
        QVERIFY2(app.startWithPanelOpen(), qPrintable(app.failure()));
        std::optional<QRect> frame;
        QVERIFY2(waitFor([&] { return (frame = app.panelFrame()).has_value(); }, 5000), describe(app.pid()).constData());
        // The final look: well past any entrance. The caret blinks in the field meanwhile; the
        // allowance below covers it.
        QTest::qWait(1500);
        const QImage final = screenArea(*frame);
        QVERIFY(!final.isNull());
        const int allowance = 60 + final.width() * final.height() / 500;
        shot(u"bar-final-look"_s);

        QList<qint64> times;
        for (int press = 0; press < 20; ++press) {
            QVERIFY(key(u"Escape"_s));
            QVERIFY2(waitFor([&] { return !app.panelFrame(); }, 5000), app.tail().constData());
            QTest::qWait(400);
            QVERIFY(waitFor([] { return !anyKeyDown(); }, 3000));
            QElapsedTimer clock;
            clock.start();
            QVERIFY(xdotool({ u"key"_s, u"--clearmodifiers"_s, u"ctrl+space"_s }));
            int last = -1;
            const bool reached = waitFor(
                [&] {
                    last = differingPixels(screenArea(*frame), final);
                    return last <= allowance;
                },
                3000);
            const qint64 elapsed = clock.elapsed();
            QVERIFY2(reached,
                qPrintable(u"press %1: %2 pixels still differ after 3 s"_s.arg(press).arg(last)));
            times.append(elapsed);
        }
        const double p50 = percentile(times, 0.5), p95 = percentile(times, 0.95);
        qInfo("From the hot key to the final look over %lld presses: p50 %.0f ms, p95 %.0f ms", qlonglong(times.size()),
            p50, p95);
        QVERIFY2(p95 < 100, qPrintable(u"p50 %1 ms, p95 %2 ms"_s.arg(p50).arg(p95)));
        QVERIFY(key(u"Escape"_s));
    }
};

QTEST_MAIN(BarFinalLookTest)
#include "barfinallooktest.moc"
