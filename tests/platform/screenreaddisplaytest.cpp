// test-env: display
// test-timeout: 180
#include "base/async/Cancellation.h"
#include "base/async/Outcome.h"
#include "context/screen/DocumentRead.h"
#include "context/screen/WindowCapture.h"
#include "platform/ocr/TesseractRecognizer.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <QCoroTask>
#include <QtCore/QProcess>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtTest/QTest>

// Reads our own fixture application through the real desktop: EWMH window list, AT-SPI, XCB capture, Tesseract.
class ScreenReadDisplayTest : public QObject {
    Q_OBJECT

    X11ScreenPlatform m_platform;
    QProcess m_fixture;

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !m_platform.screenCaptureGranted())
            QSKIP("No X display: the display stack did not start (run under scripts/with-test-session).");
        m_fixture.setProgram(QStringLiteral(QUORVEL_BINARY_DIR "/tests/quorvel_screenread_fixture"));
        m_fixture.setArguments({ u"--class"_qs, u"firefox"_qs, u"--nodes"_qs, u"3"_qs, u"--secret"_qs,
            u"token sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH"_qs });
        m_fixture.start();
        QVERIFY(m_fixture.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_fixture.readAllStandardOutput().contains("ready") || fixtureWindow(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(fixtureWindow().has_value(), 20000);
    }
    void cleanupTestCase()
    {
        if (m_fixture.state() != QProcess::NotRunning) {
            m_fixture.kill();
            m_fixture.waitForFinished();
        }
    }

    void windowListNamesTheApplication()
    {
        const auto window = fixtureWindow();
        QVERIFY(window);
        QVERIFY(window->frame.width() >= 1000);
        const auto app = m_platform.runningApplication(pid());
        QVERIFY(app);
        QCOMPARE(app->identifier, u"firefox"_qs);
        QVERIFY(app->isRegular);
        QVERIFY(DocumentRead::isBrowser(*app));
    }

    void pageReadOverAtspi()
    {
        if (!m_platform.accessibilityTrusted())
            QSKIP("The accessibility bus is not running in this session.");
        std::optional<DocumentRead::FullDocumentOutcome> outcome;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto app = m_platform.applicationElement(pid(), 2000);
                if (!app)
                    return false;
                outcome = DocumentRead::walkDocument(*app, u"Fixture"_qs);
                return std::holds_alternative<DocumentRead::Captured>(*outcome);
            }(),
            5000);
        QVERIFY2(outcome && std::holds_alternative<DocumentRead::Captured>(*outcome),
            outcome ? qPrintable(QString::number(outcome->index())) : "no application element");
        const auto &captured = std::get<DocumentRead::Captured>(*outcome);
        QCOMPARE(captured.title, u"Fixture page title"_qs);
        QVERIFY(captured.text.contains(u"Quarterly Report"_qs));
        QVERIFY(captured.text.contains(u"Revenue grew seven percent this quarter"_qs));
        QVERIFY2(captured.text.contains(u"Line 2"_qs), qPrintable(captured.text)); // a label known by its name
        QVERIFY(!captured.text.contains(u"hunter2"_qs));
        QVERIFY(!captured.text.contains(u"Submit form"_qs)); // a button inside the page
    }

    void windowCaptureRecognisesTheKnownText()
    {
        const auto window = fixtureWindow();
        QVERIFY(window);
        const QSize size = WindowCapture::capturePixelSize(window->frame, 1.0);
        const auto read = QCoro::waitFor(settle(
            WindowCapture::captureContent(&m_platform, CaptureFilter { CaptureFilter::Kind::window, window->windowID },
                u"Fixture"_qs, size.width(), size.height(), true, true, {})));
        QVERIFY(read.has_value());
        QVERIFY2(read->ocrText.contains(u"quick brown fox"_qs), qPrintable(read->ocrText));
        QVERIFY(read->ocrText.contains(u"Quarterly Report"_qs));
        // The key on screen is masked and keeps the screenshot back.
        QVERIFY(!read->ocrText.contains(u"sk-ant-api03"_qs));
        QVERIFY(!read->detectedSecrets.isEmpty());
        QVERIFY(!read->screenshot);
    }

    void recognitionBoxesAreNormalisedBottomLeft()
    {
        QImage image(800, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(u"DejaVu Sans"_qs);
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(40, 80), u"Top line here"_qs);
        painter.drawText(QPointF(40, 340), u"Bottom words"_qs);
        painter.end();
        const auto lines = TesseractRecognizer::recognize(image, RecognitionLevel::accurate, {});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).text, u"Top line here"_qs);
        QVERIFY(lines.at(0).box.y() > 0.7);
        QVERIFY(lines.at(1).box.y() < 0.2);
        std::stop_source stop;
        stop.request_stop();
        QVERIFY_THROWS_EXCEPTION(
            CancelledError, TesseractRecognizer::recognize(image, RecognitionLevel::fast, stop.get_token()));
    }

private:
    qint32 pid() const { return static_cast<qint32>(m_fixture.processId()); }
    std::optional<ScreenWindow> fixtureWindow()
    {
        const auto list = m_platform.windowList();
        if (!list)
            return std::nullopt;
        for (const auto &window : *list) {
            if (window.ownerPid == pid() && WindowCapture::isLargeEnough(window.frame))
                return window;
        }
        return std::nullopt;
    }
};

QTEST_MAIN(ScreenReadDisplayTest)
#include "screenreaddisplaytest.moc"
