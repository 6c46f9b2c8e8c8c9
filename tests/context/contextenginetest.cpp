#include "ScriptedPlatform.h"

#include "account/PrivacyRedactor.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "context/screen/ContextEngine.h"

#include <QCoroTask>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <atomic>

using namespace std::chrono_literals;

namespace {

const QString sampleAnthropicKey = u"sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH"_qs;

QString pageText(const QString &extra)
{
    QStringList words;
    for (int i = 0; i < 50; ++i)
        words.append(u"word"_qs + QString::number(i));
    return words.join(u' ') + u"\n"_qs + extra;
}

TreePtr page(const QString &text, const QString &title = u"Title"_qs)
{
    auto area = node("AXWebArea", { textNode(text) });
    area->titleText = title;
    area->address = u"https://www.Example.org/a"_qs;
    return application({ area });
}

bool isPermissionNotice(const QList<QVariant> &signal)
{
    return signal.at(0).toString() == EventNames::screenCapturePermissionDenied;
}

} // namespace

class ContextEngineTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ScriptedPlatform> m_platform;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ContextEngine> m_engine;

    RunningApplication browser() const { return m_platform->applications.value(5); }
    RunningApplication editor() const { return m_platform->applications.value(6); }
    qsizetype notices(const QSignalSpy &spy) const { return std::count_if(spy.begin(), spy.end(), isPermissionNotice); }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<Settings>(m_dir.filePath(QString::number(QDateTime::currentMSecsSinceEpoch())));
        m_platform = std::make_unique<ScriptedPlatform>();
        m_clock = std::make_unique<ManualClock>();
        m_engine = std::make_unique<ContextEngine>(*m_platform, *m_clock, *m_settings);
        m_platform->addApp(5, u"Browser"_qs, u"firefox"_qs);
        m_platform->addApp(6, u"Editor"_qs, u"gedit"_qs);
        m_settings->setValue(SettingsKeys::screenContextEnabled, true);
        m_platform->recognized = u"recognised window text"_qs;
    }
    void cleanup()
    {
        // Let a capture still running end before its desktop goes away.
        m_platform->duringRecognition = nullptr;
        m_engine.reset(); // stops the capture: its pauses end, so the page read walks on to its end
        for (int i = 0; i < 30; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        m_clock.reset();
        m_platform.reset();
    }

    void settingOffStillFollowsTheTarget()
    {
        m_settings->remove(SettingsKeys::screenContextEnabled);
        m_engine->beginCapture(editor(), false);
        QCOMPARE(m_engine->lastTargetApp(), editor());
        QCOMPARE(QCoro::waitFor(m_engine->awaitCapture()), std::nullopt);
        QCOMPARE(m_platform->screenshots.load(), 0);
    }

    void targetResolution()
    {
        // This process frontmost: the first ordinary window behind it (the browser's) is read.
        m_platform->applications.insert(1, RunningApplication { 1, u"Quorvel"_qs, u"quorvel"_qs, true });
        m_platform->windows->prepend(ScreenWindow { 9, 1, 0, QRectF(0, 0, 800, 600), {}, {}, true });
        m_platform->windows->insert(1, ScreenWindow { 8, 7, 0, QRectF(0, 0, 800, 100), {}, {}, true });
        QCOMPARE(m_engine->appBehindSelf(), browser());
        m_engine->beginCapture(m_platform->applications.value(1), false);
        QCOMPARE(m_engine->lastTargetApp(), browser());

        // Nothing qualifies: the skip message and the old target stays.
        m_platform->windows = QList<ScreenWindow> {};
        QTest::ignoreMessage(QtInfoMsg, "Capture skipped: nothing behind Quorvel to read at toggle time.");
        m_engine->beginCapture(std::nullopt, false);
        QCOMPARE(m_engine->lastTargetApp(), browser());
        QCOMPARE(QCoro::waitFor(m_engine->awaitCapture()), std::nullopt);
    }

    void pageReadMasksAndWithholdsTheScreenshot_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::newRow("key on the page") << true;
        QTest::newRow("clean page") << false;
    }
    void pageReadMasksAndWithholdsTheScreenshot()
    {
        QFETCH(bool, withKey);
        m_settings->setValue(SettingsKeys::screenshotVisionEnabled, true);
        const QString text = pageText(withKey ? u"token "_qs + sampleAnthropicKey : u"nothing secret"_qs);
        const QString title = withKey ? u"Title with "_qs + sampleAnthropicKey : u"Title"_qs;
        m_platform->tree = [text, title](qint32, int) { return page(text, title); };
        m_engine->beginCapture(browser(), false);
        const auto read = QCoro::waitFor(m_engine->awaitCapture());
        QVERIFY(read);
        QCOMPARE(read->source, CapturedContext::Source::accessibility);
        QCOMPARE(read->sourceDomain, u"example.org"_qs);
        QVERIFY(!read->ocrText.contains(sampleAnthropicKey));
        QVERIFY(!read->pageTitle->contains(sampleAnthropicKey));
        QVERIFY(!read->ocrText.contains(u"recognised window text"_qs));
        QVERIFY(read->ocrText.contains(u"word49"_qs));
        QCOMPARE(bool(read->screenshot), !withKey);
        QCOMPARE(read->detectedSecrets, withKey ? PrivacyRedactor::detectedSecrets(sampleAnthropicKey) : QStringList());
    }

    void fallsBackToTheWindowCapture()
    {
        // A browser whose page yields nothing: the window capture's read, unchanged.
        m_platform->tree = [](qint32, int) { return application({ textNode(u"toolbar only"_qs) }); };
        m_engine->beginCapture(browser(), false);
        auto waiting = m_engine->awaitCapture();
        QTRY_COMPARE(m_clock->pendingSleepers(), 2); // the budget and the pause before the second walk
        m_clock->advance(250ms);
        const auto read = QCoro::waitFor(waiting);
        QVERIFY(read);
        QCOMPARE(read->source, CapturedContext::Source::screenOCR);
        QCOMPARE(read->ocrText, u"recognised window text"_qs);
        QCOMPARE(read->sourceDomain, std::nullopt);
    }

    void withoutCapturePermission()
    {
        QSignalSpy posted(&EventBus::shared(), &EventBus::posted);
        m_platform->captureGranted = false;
        m_engine->beginCapture(editor(), false);
        const auto read = QCoro::waitFor(m_engine->awaitCapture());
        QCOMPARE(read, CapturedContext::empty(u"Editor"_qs));
        QCOMPARE(notices(posted), 1);
        // The accessibility read needs no screen capture: it is tried, and gives nothing here.
        QCOMPARE(m_platform->walks.load(), 1);
    }

    void failedWindowCaptureYieldsNothingAndNotifies()
    {
        QSignalSpy posted(&EventBus::shared(), &EventBus::posted);
        m_platform->failScreenshot = true;
        QTest::ignoreMessage(QtCriticalMsg, "Context read failed: The screenshot could not be taken.");
        m_engine->beginCapture(editor(), false);
        QCOMPARE(QCoro::waitFor(m_engine->awaitCapture()), std::nullopt);
        QCOMPARE(notices(posted), 1);
    }

    void budgetPassesWhileTheCaptureRunsOn()
    {
        std::atomic<bool> release = false;
        m_platform->duringRecognition = [&release](std::stop_token) {
            while (!release)
                QThread::msleep(1);
        };
        m_engine->beginCapture(editor(), false);
        auto waiting = m_engine->awaitCapture();
        QTRY_COMPARE(m_clock->pendingSleepers(), 1);
        QTest::ignoreMessage(QtCriticalMsg, "Screen capture exceeded its 8s budget; answering without screen context.");
        m_clock->advance(8s);
        QCOMPARE(QCoro::waitFor(waiting), std::nullopt);

        release = true;
        QTRY_COMPARE(m_platform->recognitions.load(), 1);
        // The finished capture is there for the next waiter at once.
        QTRY_VERIFY(QCoro::waitFor(m_engine->awaitCapture()).has_value());
        QCOMPARE(QCoro::waitFor(m_engine->awaitCapture())->ocrText, u"recognised window text"_qs);
    }

    void newerCaptureReplacesTheOlder()
    {
        std::atomic<bool> release = false;
        m_platform->duringRecognition = [&release](std::stop_token token) {
            while (!release && !token.stop_requested())
                QThread::msleep(1);
        };
        m_engine->beginCapture(editor(), false);
        QTRY_COMPARE(m_platform->recognitions.load(), 1);
        auto first = m_engine->awaitCapture();
        QTest::ignoreMessage(QtInfoMsg, "Capture for Editor was cancelled before completing.");
        m_platform->duringRecognition = nullptr;
        m_platform->recognized = u"second read"_qs;
        m_engine->beginCapture(editor(), false);
        QCOMPARE(QCoro::waitFor(first), std::nullopt);
        QCOMPARE(QCoro::waitFor(m_engine->awaitCapture())->ocrText, u"second read"_qs);
    }

    void imageOnly_data()
    {
        QTest::addColumn<bool>("vision");
        QTest::newRow("vision on") << true;
        QTest::newRow("vision off") << false;
    }
    void imageOnly()
    {
        QFETCH(bool, vision);
        QSignalSpy posted(&EventBus::shared(), &EventBus::posted);
        m_settings->setValue(SettingsKeys::screenshotVisionEnabled, vision);
        m_platform->tree = [](qint32, int) { return page(pageText(QString())); };
        if (!vision)
            QTest::ignoreMessage(QtInfoMsg, "Image-only capture unavailable for Browser.");
        m_engine->beginCapture(browser(), true);
        const auto read = QCoro::waitFor(m_engine->awaitCapture());
        QVERIFY(read);
        QCOMPARE(m_platform->walks.load(), 0);
        QCOMPARE(read->ocrText, QString());
        QCOMPARE(read->source, CapturedContext::Source::screenOCR);
        QCOMPARE(bool(read->screenshot), vision);
        QCOMPARE(notices(posted), 0);
    }

    void imageOnlyWithCredentialOnScreen()
    {
        m_settings->setValue(SettingsKeys::screenshotVisionEnabled, true);
        m_platform->recognized = u"token "_qs + sampleAnthropicKey;
        m_engine->beginCapture(editor(), true);
        const auto read = QCoro::waitFor(m_engine->awaitCapture());
        QVERIFY(read);
        QVERIFY(!read->screenshot);
        QCOMPARE(read->ocrText, QString());
        QCOMPARE(read->detectedSecrets, PrivacyRedactor::detectedSecrets(sampleAnthropicKey));
    }

    void pickerListAndCapture()
    {
        m_platform->windows->append(
            ScreenWindow { 70, 6, 0, QRectF(0, 0, 800, 150), u"Toolbar"_qs, u"Editor"_qs, true });
        m_platform->windows->append(
            ScreenWindow { 71, std::nullopt, 0, QRectF(0, 0, 300, 300), QString(), QString(), true });
        m_platform->windows->append(ScreenWindow { 72, 1, 0, QRectF(0, 0, 300, 300), u"Own"_qs, u"Quorvel"_qs, true });
        const auto items = QCoro::waitFor(m_engine->listCapturableItems());
        QStringList ids, titles;
        for (const auto &item : items) {
            ids.append(item.id);
            titles.append(item.title + u"|"_qs + item.subtitle);
        }
        QCOMPARE(ids, (QStringList { u"display-7"_qs, u"window-50"_qs, u"window-60"_qs, u"window-71"_qs }));
        QCOMPARE(titles,
            (QStringList { u"Entire Screen|1440×900"_qs, u"Browser window|Browser"_qs, u"Editor window|Editor"_qs,
                u"Window|Window"_qs }));
        QCOMPARE(items.first().thumbnail.size(), QSize(240, 150));

        m_platform->recognized = u"token "_qs + sampleAnthropicKey;
        const auto read = QCoro::waitFor(m_engine->capture(items.at(2)));
        QVERIFY(read);
        QCOMPARE(read->appName, u"Editor window"_qs);
        QCOMPARE(read->detectedSecrets, PrivacyRedactor::detectedSecrets(sampleAnthropicKey));
        QVERIFY(!read->ocrText.contains(sampleAnthropicKey));
        QVERIFY(!read->screenshot);

        m_platform->failScreenshot = true;
        QTest::ignoreMessage(
            QtCriticalMsg, "Manual picker capture failed for Editor window: The screenshot could not be taken.");
        QCOMPARE(QCoro::waitFor(m_engine->capture(items.at(2))), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ContextEngineTest)
#include "contextenginetest.moc"
