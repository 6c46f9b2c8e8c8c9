#include "ScriptedPlatform.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "context/screen/ContextBlocks.h"
#include "context/screen/ContextEngine.h"
#include "context/screen/ContextEngineScreenSource.h"

#include <QCoroTask>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtTest/QTest>

#include <atomic>

using namespace std::chrono_literals;

namespace {

const QString key = u"sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH"_qs;

} // namespace

// The turn's screen source over a real engine on a scripted desktop.
class ContextEngineScreenSourceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ScriptedPlatform> m_platform;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ContextEngine> m_engine;
    std::unique_ptr<ContextEngineScreenSource> m_source;
    int m_run = 0;

    RunningApplication editor() const { return m_platform->applications.value(6); }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<Settings>(m_dir.filePath(QString::number(++m_run)));
        m_platform = std::make_unique<ScriptedPlatform>();
        m_clock = std::make_unique<ManualClock>();
        m_engine = std::make_unique<ContextEngine>(*m_platform, *m_clock, *m_settings);
        m_source = std::make_unique<ContextEngineScreenSource>(*m_engine);
        m_platform->addApp(6, u"Editor"_qs, u"gedit"_qs);
        m_platform->addApp(7, u"Terminal"_qs, u"xterm"_qs);
        m_settings->setValue(SettingsKeys::screenContextEnabled, true);
        m_platform->recognized = u"first read"_qs;
    }
    void cleanup()
    {
        m_platform->duringRecognition = nullptr;
        m_source.reset();
        m_engine.reset();
        for (int i = 0; i < 30; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        m_clock.reset();
        m_platform.reset();
    }

    void reReadsTheLastTarget()
    {
        // The panel opened over the editor; by the turn this process is frontmost and the terminal
        // lies right behind it, yet the turn's read stays with the editor.
        m_engine->beginCapture(editor(), false);
        QCOMPARE(QCoro::waitFor(m_source->awaitCapture({}))->ocrText, u"first read"_qs);
        m_platform->applications.insert(1, RunningApplication { 1, u"Quorvel"_qs, u"quorvel"_qs, true });
        m_platform->windows->prepend(m_platform->windows->takeLast()); // the terminal moves up
        m_platform->windows->prepend(ScreenWindow { 9, 1, 0, QRectF(0, 0, 800, 600), {}, {}, true });

        m_platform->recognized = u"second read"_qs;
        m_source->beginCapture(false);
        const auto read = QCoro::waitFor(m_source->awaitCapture({}));
        QVERIFY(read);
        QCOMPARE(read->appName, u"Editor"_qs);
        QCOMPARE(read->ocrText, u"second read"_qs);
    }

    void withoutAnEarlierReadTheAppBehindIsRead()
    {
        m_source->beginCapture(false);
        const auto read = QCoro::waitFor(m_source->awaitCapture({}));
        QVERIFY(read);
        QCOMPARE(read->appName, u"Editor"_qs);
        QCOMPARE(m_engine->lastTargetApp(), editor());
        QCOMPARE(m_source->lastTargetAppName(), std::optional<QString>(u"Editor"_qs));
    }

    void imageOnlyGivesThePictureWithoutText()
    {
        m_settings->setValue(SettingsKeys::screenshotVisionEnabled, true);
        m_engine->beginCapture(editor(), false);
        (void)QCoro::waitFor(m_source->awaitCapture({}));
        m_source->beginCapture(true);
        const auto read = QCoro::waitFor(m_source->awaitCapture({}));
        QVERIFY(read);
        QCOMPARE(read->ocrText, QString());
        QVERIFY(read->screenshot);
    }

    void stoppedWaiterGetsNothingWhileTheReadRunsOn()
    {
        std::atomic<bool> release = false;
        m_platform->duringRecognition = [&release](std::stop_token) {
            while (!release)
                QThread::msleep(1);
        };
        m_source->beginCapture(false);
        std::stop_source stop;
        auto waiting = m_source->awaitCapture(stop.get_token());
        QTRY_COMPARE(m_clock->pendingSleepers(), 1);
        stop.request_stop();
        QCOMPARE(QCoro::waitFor(waiting), std::nullopt); // no overrun line: the waiter left
        QCOMPARE(QCoro::waitFor(m_source->awaitCapture(stop.get_token())), std::nullopt);

        release = true;
        QTRY_COMPARE(m_platform->recognitions.load(), 1);
        QTRY_VERIFY(QCoro::waitFor(m_source->awaitCapture({})).has_value());
    }

    void promptsCarryTheRead_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("aboutScreen");
        QTest::newRow("short request") << u"fix it"_qs << true;
        QTest::newRow("screen word") << u"please draft a reply to the message from my landlord"_qs << true;
        QTest::newRow("not about the screen") << u"tell me a story about dragons and knights"_qs << false;
    }
    void promptsCarryTheRead()
    {
        QFETCH(QString, question);
        QFETCH(bool, aboutScreen);
        m_platform->recognized = u"Menu\nline one "_qs + key + u"\nMenu"_qs;
        m_source->beginCapture(false);
        const auto read = QCoro::waitFor(m_source->awaitCapture({}));
        QVERIFY(read);
        QCOMPARE(m_source->questionRefersToScreen(question), aboutScreen);

        AttachedDocument pasted;
        pasted.kind = AttachedDocument::Kind::pasted;
        pasted.filename = u"Pasted from clipboard"_qs;
        pasted.text = u"pasted "_qs + key;
        const QString block = m_source->documentBlock(pasted);
        QVERIFY(block.startsWith(u"\nThe user pasted the following content from their clipboard:\n<pasted>\n"_qs));
        QVERIFY(!block.contains(key));

        const QString first = m_source->firstTurnPrompt(question, read, { pasted });
        QVERIFY(first.endsWith(u"Their request:\n"_qs + question) || !aboutScreen);
        QCOMPARE(first.startsWith(u"The user is working in Editor. "_qs + ContextBlocks::leadLine(read->source)),
            aboutScreen);
        QCOMPARE(first.count(u"Menu"_qs), aboutScreen ? 1 : 0);
        QVERIFY(!first.contains(key));
        QVERIFY(first.contains(block));

        const auto refresh = m_source->screenRefreshBlock(read, question);
        QCOMPARE(refresh.has_value(), aboutScreen);
        if (refresh) {
            QVERIFY(refresh->startsWith(u"The user's screen has been re-read for this question. Editor is now"_qs));
            QVERIFY(refresh->endsWith(u"</screen>"_qs));
            QVERIFY(!refresh->contains(key));
        }
        QCOMPARE(m_source->screenRefreshBlock(std::nullopt, question), std::nullopt);
        QCOMPARE(m_source->firstTurnPrompt(question, std::nullopt, {}), question);
    }
};

QTEST_MAIN(ContextEngineScreenSourceTest)
#include "contextenginescreensourcetest.moc"
