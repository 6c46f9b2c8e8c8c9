#include "ScriptedPlatform.h"

#include "account/PrivacyRedactor.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "context/screen/WindowCapture.h"

#include <QCoroTask>
#include <QtGui/QColor>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "base/EventBus.h"

namespace {

ScreenWindow window(quint32 id, std::optional<qint32> pid, double width, double height, int layer = 0)
{
    return ScreenWindow { id, pid, layer, QRectF(0, 0, width, height), QString(), QString(), true };
}

const QString key = u"sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH"_qs;

QImage whiteImage()
{
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(Qt::white));
    return image;
}

} // namespace

class WindowCaptureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pixelSize_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("retina 1440x900") << QRectF(0, 0, 1440, 900) << 2.0 << QSize(2048, 1280);
        QTest::newRow("1x 1440x900") << QRectF(0, 0, 1440, 900) << 1.0 << QSize(1440, 900);
        QTest::newRow("sliver") << QRectF(0, 0, 0.3, 10) << 1.0 << QSize(1, 10);
    }
    void pixelSize()
    {
        QFETCH(QRectF, frame);
        QFETCH(double, scale);
        QFETCH(QSize, pixels);
        QCOMPARE(WindowCapture::capturePixelSize(frame, scale), pixels);
    }

    void windowChoice_data()
    {
        QTest::addColumn<QList<ScreenWindow>>("windows");
        QTest::addColumn<quint32>("chosen");
        const ScreenWindow large = window(2, 5, 1250, 800);
        QTest::newRow("front strip gives the largest") << QList { window(1, 5, 1200, 150), large } << 2u;
        QTest::newRow("narrower front window is itself") << QList { window(1, 5, 1100, 150), large } << 1u;
        QTest::newRow("too short front is no candidate") << QList { window(1, 5, 1200, 80), large } << 2u;
        QTest::newRow("front on a panel layer")
            << QList { window(1, 5, 900, 900, 3), window(3, 5, 400, 300), large } << 3u;
        QTest::newRow("equal areas keep the first")
            << QList { window(4, 9, 300, 300), window(1, 5, 400, 300), window(3, 5, 300, 400) } << 1u;
        QTest::newRow("exactly 200 wide never") << QList { window(1, 5, 200, 900), window(3, 5, 201, 101) } << 3u;
    }
    void windowChoice()
    {
        QFETCH(QList<ScreenWindow>, windows);
        QFETCH(quint32, chosen);
        const auto front = WindowCapture::frontWindowNumber(windows, 5);
        const auto picked = WindowCapture::chooseWindow(windows, 5, front, u"App"_qs);
        QVERIFY(picked);
        QCOMPARE(picked->windowID, chosen);
    }

    void thinStripAndLargest()
    {
        const ScreenWindow main = window(1, 5, 1000, 1000);
        QVERIFY(WindowCapture::isThinStrip(window(2, 5, 960, 400), main));
        QVERIFY(!WindowCapture::isThinStrip(window(2, 5, 960, 500), main));
        QVERIFY(!WindowCapture::isThinStrip(window(1, 5, 960, 400), main));
        QCOMPARE(WindowCapture::frontWindowNumber(std::nullopt, 5), std::nullopt);

        const auto largest = WindowCapture::largestWindowPerApplication({ window(1, 5, 300, 300),
            window(2, 5, 300, 300), window(3, std::nullopt, 10, 10), window(4, 5, 301, 300) });
        QCOMPARE(largest.size(), std::size_t(2));
        QCOMPARE(largest.at(5).windowID, 4u);
        QCOMPARE(largest.at(std::nullopt).windowID, 3u);
    }

    void secretsWithholdTheScreenshot_data()
    {
        QTest::addColumn<QString>("recognized");
        QTest::addColumn<bool>("recognizeText");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("clean text") << u"Hello"_qs << true << true << QStringList();
        QTest::newRow("empty text") << QString() << true << true << QStringList();
        QTest::newRow("key twice") << key + u"\n"_qs + key << true << false << PrivacyRedactor::detectedSecrets(key);
        // A picture alone is still read for credentials before it may go out.
        QTest::newRow("image-only with a key") << key << false << false << PrivacyRedactor::detectedSecrets(key);
        QTest::newRow("image-only clean") << u"Hello"_qs << false << true << QStringList();
    }
    void secretsWithholdTheScreenshot()
    {
        QFETCH(QString, recognized);
        QFETCH(bool, recognizeText);
        QFETCH(bool, image);
        QFETCH(QStringList, labels);
        const CapturedContext context
            = WindowCapture::finishCapture(u"App"_qs, whiteImage(), recognized, true, recognizeText);
        QCOMPARE(context.detectedSecrets, labels);
        QCOMPARE(bool(context.screenshot), image);
        QCOMPARE(context.source, CapturedContext::Source::screenOCR);
        QVERIFY(!context.ocrText.contains(key));
        if (!recognizeText)
            QCOMPARE(context.ocrText, QString());
        else if (!labels.isEmpty())
            QCOMPARE(context.ocrText.count(u"[REDACTED_ANTHROPIC_KEY]"_qs), 2);
        if (context.screenshot)
            QCOMPARE(context.screenshot->mediaType, u"image/jpeg"_qs);
    }

    void captureWindowOutcomes()
    {
        ScriptedPlatform platform;
        ManualClock clock;
        QSignalSpy posted(&EventBus::shared(), &EventBus::posted);

        // No windows at all: the empty read and the permission notification.
        auto read = QCoro::waitFor(WindowCapture::captureWindow(&platform, 5, u"App"_qs, 1, true, true, {}, &clock));
        QCOMPARE(read, CapturedContext::empty(u"App"_qs));
        QCOMPARE(posted.count(), 1);

        // Windows of others only: the empty read without a notification.
        platform.addApp(6, u"Other"_qs, u"other"_qs);
        read = QCoro::waitFor(WindowCapture::captureWindow(&platform, 5, u"App"_qs, 1, true, true, {}, &clock));
        QCOMPARE(read, CapturedContext::empty(u"App"_qs));
        QCOMPARE(posted.count(), 1);

        platform.addApp(5, u"App"_qs, u"app"_qs);
        platform.recognized = u"line one\nline two"_qs;
        read = QCoro::waitFor(WindowCapture::captureWindow(&platform, 5, u"App"_qs, 1, false, true, {}, &clock));
        QCOMPARE(read.ocrText, u"line one\nline two"_qs);
        QVERIFY(!read.screenshot);

        platform.failScreenshot = true;
        QVERIFY_THROWS_EXCEPTION(ScreenCaptureError,
            QCoro::waitFor(settle(WindowCapture::captureWindow(&platform, 5, u"App"_qs, 1, false, true, {}, &clock)))
                .value());
    }

    void cancellingDuringRecognitionThrows()
    {
        ScriptedPlatform platform;
        ManualClock clock;
        platform.addApp(5, u"App"_qs, u"app"_qs);
        std::stop_source stop;
        platform.duringRecognition = [&stop](std::stop_token token) {
            stop.request_stop();
            while (!token.stop_requested())
                QThread::yieldCurrentThread();
        };
        QVERIFY_THROWS_EXCEPTION(CancelledError,
            QCoro::waitFor(
                settle(WindowCapture::captureWindow(&platform, 5, u"App"_qs, 1, false, true, stop.get_token(), &clock)))
                .value());
        QCOMPARE(platform.recognitions.load(), 1);
    }

    void thumbnails()
    {
        ScriptedPlatform platform;
        const auto thumb = WindowCapture::thumbnail(&platform, CaptureFilter {}, QRectF(0, 0, 1440, 900));
        QVERIFY(thumb);
        QCOMPARE(thumb->size(), QSize(240, 150));
        QCOMPARE(WindowCapture::thumbnail(&platform, CaptureFilter {}, QRectF(0, 0, 100, 0)), std::nullopt);
        platform.failScreenshot = true;
        QCOMPARE(WindowCapture::thumbnail(&platform, CaptureFilter {}, QRectF(0, 0, 100, 100)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(WindowCaptureTest)
#include "windowcapturetest.moc"
