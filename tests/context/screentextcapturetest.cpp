// test-env: display
// test-timeout: 120
// Copy Text from Screen under Xvfb: overlays driven by the mouse and keyboard, the frozen frame read
// by the real text recogniser, the clipboard read back, and the message timed on a manual clock.
#include "context/screen/ScreenTextCapture.h"

#include "base/async/ManualClock.h"
#include "platform/ocr/TesseractRecognizer.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <stdexcept>


using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// White screen with two rows of large black words near its top-left corner.
QImage framedText(QScreen *screen)
{
    // The picture has the size of the screen, so the drags in the cases can be given in the same
    // coordinates as the text.
    QImage frame(screen->geometry().size(), QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The points are baselines: with a 28 pixel font the rows stand mostly above y = 100 and y =
    // 150. A drag from y = 60 to 170 covers both, one that ends at 120 only the first.
    painter.drawText(QPoint(60, 100), u"Harbour budget report"_s);
    painter.drawText(QPoint(60, 150), u"Ferry fees rose"_s);
    return frame;
}

} // namespace

class ScreenTextCaptureTest : public QObject {
    Q_OBJECT

    ManualClock m_clock;
    /// Recognitions of the warm-up's blank image (on the recognition thread).
    std::atomic<int> m_blankReads = 0;
    int m_sounds = 0;
    int m_denied = 0;
    bool m_allowed = true;
    // The ports hold pointers to this object's clock and counters. As the last member it is
    // destroyed first, while they still exist.
    std::unique_ptr<ScreenTextCapture> m_capture;

    // Passes through the midpoint, so the overlay sees movement before the release. From (40, 60)
    // to (420, 170) that point is (230, 115).
    void drag(ScreenTextOverlay *overlay, QPoint from, QPoint to)
    {
        QTest::mousePress(overlay, Qt::LeftButton, {}, from);
        QTest::mouseMove(overlay, (from + to) / 2);
        QTest::mouseMove(overlay, to);
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, to);
    }

private Q_SLOTS:
    void init()
    {
        // A failed check in init makes Qt Test skip the case, so none runs without the recogniser.
        QVERIFY(TesseractRecognizer::available());
        m_sounds = 0;
        m_denied = 0;
        m_allowed = true;
        ScreenTextCapture::Ports ports;
        ports.grab = [](QScreen *screen) { return framedText(screen); };
        m_blankReads = 0;
        ports.recognize = [this](const QImage &image) {
            // The warm-up's image is told apart by its size alone. A dragged region of exactly 64
            // by 32 would be counted as well, so keep the cases' regions away from that size.
            if (image.size() == QSize(64, 32))
                ++m_blankReads;
            QList<ScreenTextLogic::Line> lines;
            for (const RecognizedLine &line : TesseractRecognizer::recognize(image, RecognitionLevel::accurate, {}))
                lines.append({ line.text, line.box });
            return lines;
        };
        // Looked up at each call, so a case can withdraw the permission after init has built the
        // capture.
        ports.captureAllowed = [this] { return m_allowed; };
        ports.playSound = [this] { ++m_sounds; };
        ports.soundEnabled = [] { return true; };
        ports.captureDenied = [this] { ++m_denied; };
        ports.clock = &m_clock;
        m_capture = std::make_unique<ScreenTextCapture>(std::move(ports));
        // A known text lets the cases distinguish an untouched clipboard from one that was emptied
        // or overwritten.
        QGuiApplication::clipboard()->setText(u"before"_s);
    }
    void cleanup() { m_capture.reset(); }

    void dragCopiesTheTextInReadingOrder()
    {
        m_capture->toggle();
        QCOMPARE(m_capture->overlays().size(), QGuiApplication::screens().size());
        ScreenTextOverlay *overlay = m_capture->overlays().first();
        QVERIFY(QTest::qWaitForWindowExposed(overlay));
        QCOMPARE(overlay->hint(), u"Drag over text to copy it  ·  Esc to cancel"_s);
        // Connected before the drag, because the reading runs in the background and its end must
        // not be missed.
        QSignalSpy ended(m_capture.get(), &ScreenTextCapture::captureEnded);
        drag(overlay, QPoint(40, 60), QPoint(420, 170));
        QVERIFY(overlay->isReading());
        QCOMPARE(overlay->hint(), u"Reading text…"_s);
        // The real recogniser runs here, possibly including its first load, hence the generous
        // limit.
        QVERIFY(ended.wait(60000));
        const QString text = ended.first().first().toString();
        QCOMPARE(text, u"Harbour budget report\nFerry fees rose"_s);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), text);
        QVERIFY(m_capture->overlays().isEmpty());
        QCOMPARE(m_sounds, 1);
        QCOMPARE(m_capture->hud().title(), u"Copied 2 lines"_s);
        QCOMPARE(m_capture->hud().detail().value_or(QString()), text);
        QVERIFY(m_capture->hud().window());

        // Shown for 1.8 s, then faded over 0.2 s.
        m_clock.advance(1700ms);
        // At 1.7 seconds the message must still be up. The short wait lets the event loop run
        // whatever the clock has just released.
        QTest::qWait(5);
        QVERIFY(m_capture->hud().window());
        // Eight steps of 50 ms bring the total to 2.1 seconds, just past the 2.0 at which the fade
        // ends. Between the steps the event loop gets a turn, so the fade can move on from one
        // step to the next.
        for (int i = 0; i < 8; ++i) {
            m_clock.advance(50ms);
            QTest::qWait(5);
        }
        QVERIFY(!m_capture->hud().window());
    }

    void emptyRegionLeavesTheClipboard()
    {
        m_capture->toggle();
        ScreenTextOverlay *overlay = m_capture->overlays().first();
        QVERIFY(QTest::qWaitForWindowExposed(overlay));
        QSignalSpy ended(m_capture.get(), &ScreenTextCapture::captureEnded);
        // This region lies well below and to the right of both rows of text.
        drag(overlay, QPoint(600, 400), QPoint(700, 480));
        QVERIFY(ended.wait(60000));
        // The signal also comes when nothing was found, carrying an empty text, so a listener
        // always learns that the reading is over.
        QCOMPARE(ended.first().first().toString(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QCOMPARE(m_sounds, 0);
        QCOMPARE(m_capture->hud().title(), u"No text found"_s);
        QCOMPARE(m_capture->hud().detail().value_or(QString()), u"Try a larger area."_s);
    }

    void clicksEscapeAndRightClickCancel_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("plain click") << u"click"_s;
        QTest::newRow("thin drag") << u"thin"_s;
        QTest::newRow("escape") << u"escape"_s;
        QTest::newRow("right click") << u"right"_s;
        QTest::newRow("toggle again") << u"toggle"_s;
    }
    void clicksEscapeAndRightClickCancel()
    {
        QFETCH(QString, gesture);
        m_capture->toggle();
        ScreenTextOverlay *overlay = m_capture->overlays().first();
        QVERIFY(QTest::qWaitForWindowExposed(overlay));
        QSignalSpy ended(m_capture.get(), &ScreenTextCapture::captureEnded);
        if (gesture == u"click")
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(100, 100));
        else if (gesture == u"thin")
            drag(overlay, QPoint(100, 100), QPoint(103, 200));
        else if (gesture == u"escape")
            QTest::keyClick(overlay, Qt::Key_Escape);
        else if (gesture == u"right")
            QTest::mouseClick(overlay, Qt::RightButton, {}, QPoint(100, 100));
        else
            m_capture->toggle();
        // Checked without waiting, since all five gestures must close the overlays at once.
        QVERIFY(m_capture->overlays().isEmpty());
        // Gives a wrongly started reading a moment to report before the count is expected to be
        // zero.
        QTest::qWait(20);
        QCOMPARE(ended.size(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    }

    void escapeWhileReadingStillCopies()
    {
        m_capture->toggle();
        ScreenTextOverlay *overlay = m_capture->overlays().first();
        QVERIFY(QTest::qWaitForWindowExposed(overlay));
        QSignalSpy ended(m_capture.get(), &ScreenTextCapture::captureEnded);
        // Ends at y = 120, above the second row, so only the first line is expected.
        drag(overlay, QPoint(40, 60), QPoint(420, 120));
        // After the release, Escape only takes the overlays away. The reading already under way
        // goes on and still fills the clipboard.
        QTest::keyClick(overlay, Qt::Key_Escape);
        QVERIFY(m_capture->overlays().isEmpty());
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().first().toString(), u"Harbour budget report"_s);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"Harbour budget report"_s);
    }

    void withoutPermissionNothingShows()
    {
        m_allowed = false;
        m_capture->toggle();
        QVERIFY(m_capture->overlays().isEmpty());
        QCOMPARE(m_denied, 1);
    }

    // The recogniser is loaded on first use, not at start: the mode's first opening reads a blank image
    // on the recognition thread while the region is chosen; later openings find it loaded.
    void firstOpeningWarmsTheRecognizer()
    {
        // Building the capture in init must not have read anything.
        QCOMPARE(m_blankReads.load(), 0);
        m_capture->toggle();
        QVERIFY(!m_capture->overlays().isEmpty());
        // The blank image is read on another thread, so the count needs a wait, whereas the
        // overlays are there immediately.
        QTRY_COMPARE(m_blankReads.load(), 1);
        m_capture->toggle();
        QVERIFY(m_capture->overlays().isEmpty());
        m_capture->toggle();
        QVERIFY(!m_capture->overlays().isEmpty());
        // Gives a second warm-up the chance to show itself before the count is compared again.
        QCoreApplication::processEvents();
        QCOMPARE(m_blankReads.load(), 1);
        m_capture->closeOverlays();
    }

    void warmUpRecognisesABlankImageAfterTenSeconds()
    {
        std::atomic<int> runs = 0;
        QSize seen;
        QThread *thread = nullptr;
        // Runs on the recognition thread and writes to locals of this function by reference, so
        // those must not be read until the warm-up has finished.
        auto warming = ScreenTextCapture::warmUpRecognizer(m_clock, [&](const QImage &image) {
            seen = image.size();
            thread = QThread::currentThread();
            ++runs;
            // Thrown last, after the values are recorded; the wait below still has to return
            // normally.
            throw std::runtime_error("no model"); // ignored
        });
        // One millisecond short of ten seconds nothing may run; the single millisecond further
        // down completes the 10000.
        m_clock.advance(std::chrono::milliseconds(9999));
        QCoreApplication::processEvents();
        QCOMPARE(runs.load(), 0);
        m_clock.advance(std::chrono::milliseconds(1));
        // Runs the event loop until the warm-up is done, which makes the size and thread written
        // by the worker ready to read.
        QCoro::waitFor(std::move(warming));
        QCOMPARE(runs.load(), 1);
        QCOMPARE(seen, QSize(64, 32));
        QVERIFY(thread && thread != QThread::currentThread());
    }
};

QTEST_MAIN(ScreenTextCaptureTest)
#include "screentextcapturetest.moc"
