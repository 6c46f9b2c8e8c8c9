// test-env: display
// test-timeout: 180
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "context/screen/ContextEngine.h"
#include "context/screen/ContextEngineScreenSource.h"
#include "context/screen/DocumentRead.h"
#include "context/screen/WindowCapture.h"
#include "platform/ocr/TesseractRecognizer.h"
#include "platform/x11/X11ActivationWatcher.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <QCoroTask>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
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
        m_fixture.setArguments({ u"--class"_qs, u"firefox"_qs, u"--nodes"_qs, u"3"_qs, u"--red-window-icon"_qs,
            u"--secret"_qs, u"token sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH"_qs });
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

    void walkKeepsItsOwnTimeOutWhenAnotherReadStarts()
    {
        if (!m_platform.accessibilityTrusted())
            QSKIP("The accessibility bus is not running in this session.");
        const auto walked = m_platform.applicationElement(pid(), 2000);
        QVERIFY(walked);
        // A read with a time-out too short to be answered starts meanwhile; the walk is unaffected.
        (void)m_platform.applicationElement(pid(), 1);
        const auto outcome = DocumentRead::walkDocument(*walked, u"Fixture"_qs);
        QVERIFY(std::holds_alternative<DocumentRead::Captured>(outcome));
        QVERIFY(std::get<DocumentRead::Captured>(outcome).text.contains(u"Quarterly Report"_qs));
    }

    void screenSourceReadsTheFixture()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"settings.json"_qs));
        settings.setValue(SettingsKeys::screenContextEnabled, true);
        ContextEngine engine(m_platform, systemClock(), settings);
        ContextEngineScreenSource source(engine);
        engine.beginCapture(m_platform.runningApplication(pid()), false);
        const auto read = QCoro::waitFor(source.awaitCapture({}));
        QVERIFY(read);
        QVERIFY2(read->ocrText.contains(u"Revenue grew seven percent this quarter"_qs), qPrintable(read->ocrText));
        QVERIFY(!read->ocrText.contains(u"sk-ant-api03"_qs));
        QVERIFY(!read->detectedSecrets.isEmpty());

        // A later turn re-reads the same application through the source.
        source.beginCapture(false);
        const auto again = QCoro::waitFor(source.awaitCapture({}));
        QVERIFY(again);
        QCOMPARE(again->appName, read->appName);

        const QString prompt = source.firstTurnPrompt(u"summarize this page"_qs, again, {});
        QVERIFY2(prompt.startsWith(u"The user is working in "_qs + read->appName + u". "_qs), qPrintable(prompt));
        QVERIFY(prompt.contains(u"\n<screen>\n"_qs));
        QVERIFY(prompt.contains(u"Quarterly Report"_qs));
        QVERIFY(prompt.endsWith(u"Their request:\nsummarize this page"_qs));
    }

    void activationWatcherFollowsTheActiveWindow()
    {
        X11ActivationWatcher watcher;
        QVERIFY(watcher.isWatching());
        QSignalSpy changed(&watcher, &X11ActivationWatcher::activeWindowChanged);
        const auto first = fixtureWindow();
        QVERIFY(first);

        // A new window is activated by the window manager; closing it gives the focus back.
        QProcess second;
        second.setProgram(m_fixture.program());
        second.setArguments({ u"--class"_qs, u"quorvel-second"_qs });
        second.start();
        QVERIFY(second.waitForStarted());
        const auto secondGone = qScopeGuard([&second] {
            second.kill();
            second.waitForFinished();
        });
        const auto lastActive = [&changed] { return changed.isEmpty() ? 0u : changed.last().at(0).toUInt(); };
        QTRY_VERIFY_WITH_TIMEOUT(lastActive() != 0 && lastActive() != first->windowID, 20000);
        const auto secondApp = m_platform.applicationOfWindow(lastActive());
        QVERIFY(secondApp);
        QCOMPARE(secondApp->pid, qint32(second.processId()));
        QCOMPARE(secondApp->identifier, u"quorvel-second"_qs);

        second.kill();
        second.waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(lastActive(), first->windowID, 20000);
        const auto firstApp = m_platform.applicationOfWindow(first->windowID);
        QVERIFY(firstApp);
        QCOMPARE(firstApp->pid, pid());
        QVERIFY(DocumentRead::isBrowser(*firstApp));
    }

    void pickerShowsTheWindowsOwnIcon()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"settings.json"_qs));
        ContextEngine engine(m_platform, systemClock(), settings);
        const auto window = fixtureWindow();
        QVERIFY(window);
        const auto items = QCoro::waitFor(engine.listCapturableItems());
        const auto item = std::find_if(items.begin(), items.end(), [&window](const auto &candidate) {
            return candidate.id == u"window-"_qs + QString::number(window->windowID);
        });
        QVERIFY(item != items.end());
        QVERIFY(item->appIcon);
        // The toolkit may add scaled sizes of the one it was given; none is larger than wanted here.
        QVERIFY(item->appIcon->width() >= 32 && item->appIcon->width() <= 64);
        QCOMPARE(
            QColor(item->appIcon->pixel(item->appIcon->width() / 2, item->appIcon->height() / 2)), QColor(Qt::red));
        QVERIFY(!items.first().appIcon); // a display has none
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

    // The screen's frozen picture behind Copy Text from Screen asks for no size: it comes whole.
    void displayShotWithoutASizeIsTheWholeScreen()
    {
        const QImage shot = m_platform.screenshot({ CaptureFilter::Kind::display, 0 }, 0, 0);
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), QGuiApplication::primaryScreen()->geometry().size());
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

        // Each line's words, left to right, inside their line's box.
        const auto &words = lines.at(0).words;
        QStringList texts;
        for (const auto &word : words)
            texts.append(word.text);
        QCOMPARE(texts, QStringList({ u"Top"_qs, u"line"_qs, u"here"_qs }));
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QRectF line = lines.at(0).box.adjusted(-0.005, -0.005, 0.005, 0.005);
            QVERIFY(line.contains(words.at(i).box));
            if (i > 0)
                QVERIFY(words.at(i).box.left() > words.at(i - 1).box.right());
        }
        // The first word starts near x = 40 of 800 pixels; its baseline sits at y = 80 of 400 from the top.
        QVERIFY(qAbs(words.at(0).box.left() - 0.05) < 0.02);
        QVERIFY(qAbs(words.at(0).box.y() - (1.0 - 80.0 / 400)) < 0.05); // y up: the box's lower edge
        QCOMPARE(lines.at(1).words.size(), 2);

        // Pixel boxes (y down) become boxes normalised to the image (y up), clipped to it.
        QCOMPARE(TesseractRecognizer::normalisedBox(QRect(0, 0, 800, 100), QSize(800, 400)), QRectF(0, 0.75, 1, 0.25));
        QCOMPARE(
            TesseractRecognizer::normalisedBox(QRect(400, 300, 400, 100), QSize(800, 400)), QRectF(0.5, 0, 0.5, 0.25));
        QCOMPARE(TesseractRecognizer::normalisedBox(QRect(700, 300, 400, 200), QSize(800, 400)),
            QRectF(0.875, 0, 0.125, 0.25));
        QCOMPARE(TesseractRecognizer::normalisedBox(QRect(10, 10, 5, 5), QSize()), QRectF());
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
