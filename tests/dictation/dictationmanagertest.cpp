// The dictation controller with the real cloud client and clean-up against a local server: routes,
// where the words land in the composer, ask mode, the model rewrite, errors and the generations
// of overlapping dictations.
#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "dictation/DictationManager.h"
#include "models/AccountTokenProvider.h"
#include "dictation/DictationState.h"
#include "support/ClientServerFixture.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ClientTesting;
using Route = DictationManager::Route;

// A QTest data column needs a meta type, and the macro has to stand at global scope, before the
// anonymous namespace.
Q_DECLARE_METATYPE(std::optional<DictationManager::Route>)

namespace {

/// A signed-in (or not) account.
class DictationSession : public AccountTokenProvider {
public:
    // Read at each call, so a test can sign in or out after the provider has been installed.
    bool signedIn = false;
    bool isAuthenticated() const override { return signedIn; }
    QCoro::Task<std::optional<QString>> validAccessToken() override
    {
        co_return signedIn ? std::optional<QString>(u"access"_s) : std::nullopt;
    }
    // No renewed token is ever offered, so a refused one cannot be replaced.
    QCoro::Task<std::optional<QString>> refreshedAccessToken() override { co_return std::nullopt; }
};

/// A capture that hands over a prepared clip file, or none (too short: the file goes at once).
class PreparedCapture : public DictationManager::Capture {
public:
    // The flag is borrowed, not copied: it is read when the capture finishes, which lets a test
    // decide after the start that the clip was too short. It has to outlive the capture.
    explicit PreparedCapture(std::optional<QString> path, const bool *tooShort = nullptr)
        : m_path(std::move(path))
        , m_tooShort(tooShort)
    {
    }
    // A fixed -20 dB gives a bar of 0.740, the value toggleAndMeter() looks for.
    std::optional<double> levelDecibels() const override { return -20.0; }
    std::optional<DictationManager::Clip> finish() override
    {
        // When no clip is handed over, nobody else learns the path, so the capture deletes its own
        // file. Otherwise the check in cleanup() would find it.
        if (m_path && m_tooShort && *m_tooShort)
            QFile::remove(*m_path);
        if (!m_path || (m_tooShort && *m_tooShort))
            return std::nullopt;
        DictationManager::Clip clip;
        // From here on the manager is responsible for the file; cleanup() checks that it has been
        // deleted.
        clip.filePath = *m_path;
        return clip;
    }

private:
    std::optional<QString> m_path;
    const bool *m_tooShort;
};

// Builds the smallest chat completion the tests need: one choice holding one assistant message.
QByteArray chatReply(const QString &text)
{
    const QJsonObject message { { u"role"_s, u"assistant"_s }, { u"content"_s, text } };
    const QJsonObject choice { { u"index"_s, 0 }, { u"message"_s, message } };
    return QJsonDocument(QJsonObject { { u"choices"_s, QJsonArray { choice } } }).toJson(QJsonDocument::Compact);
}

} // namespace

// Each test builds a manager through makeManager(), whose hooks replace the composer with m_query,
// the send action with the counter m_sends and the microphone with a PreparedCapture. Requests go
// to the local server of m_net, which init() starts afresh. m_state lasts for the whole run while
// managers come and go, so anything a test hangs on it must be taken off again. Replies that stall
// let a test act in the middle of a dictation.
class DictationManagerTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::openAI };
    QTemporaryDir m_dir;
    DictationSession m_session;
    DictationState m_state;
    // The composer's text: the manager reads it and writes it through the query and setQuery
    // hooks.
    QString m_query;
    int m_sends = 0;
    // Looked at twice: when a capture is made, to decide whether it gets a file at all, and again
    // when that capture finishes.
    bool m_shortClip = false;
    // Not reset between tests, so a clip never reuses the path of an earlier one in the shared
    // folder.
    int m_clipNumber = 0;
    QStringList m_clips;

    // Fills in the hooks a test leaves out. The three composer hooks are overwritten in any case,
    // whereas a makeCapture from the caller is kept; the others pass through as given.
    std::unique_ptr<DictationManager> makeManager(DictationManager::Hooks hooks = {})
    {
        hooks.query = [this] { return m_query; };
        hooks.setQuery = [this](const QString &text) { m_query = text; };
        hooks.send = [this] { ++m_sends; };
        if (!hooks.makeCapture) {
            hooks.makeCapture = [this](Route) {
                if (m_shortClip)
                    return DictationManager::CaptureResult { std::make_unique<PreparedCapture>(std::nullopt), {} };
                const QString path = m_dir.filePath(u"clip-%1.m4a"_s.arg(++m_clipNumber));
                // The file object lives only inside this function, so the bytes are flushed and
                // the file closed before the capture is handed to the manager.
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write("m4a bytes");
                m_clips.append(path);
                // Passing the flag's address lets a test set m_shortClip after start() and still
                // get a recording that ends without a clip.
                return DictationManager::CaptureResult { std::make_unique<PreparedCapture>(path, &m_shortClip), {} };
            };
        }
        return std::make_unique<DictationManager>(std::move(hooks), &m_state);
    }

    void transcriptIs(const QByteArray &text)
    {
        m_net.server->on("POST", u"/v1/audio/transcriptions"_s).reply(FakeHttpResponse::text(text));
    }

    // Runs one whole dictation. It returns only when idle() has finished, so the transcript, the
    // clean-up and any rewrite are done when the caller starts checking.
    static void dictate(DictationManager &manager, bool ask)
    {
        manager.start(ask);
        QVERIFY(manager.isRecording());
        manager.stop();
        QCoro::waitFor(manager.idle());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Keeps the tests away from the user's real settings; it has to come before the first use
        // of Settings::shared() in init().
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
    }

    void init()
    {
        Settings::shared().clear();
        QVERIFY(m_net.startServer());
        m_session.signedIn = false;
        AccountTokenProvider::setShared(&m_session);
        // With this key stored and no local model, the default route is byoKey. Tests that need
        // another route clear the keyring first.
        KeychainStore::saveString(u"sk-own"_s, u"openai-api-key"_s);
        m_query.clear();
        m_sends = 0;
        m_shortClip = false;
        m_clips.clear();
    }

    void cleanup()
    {
        // The shared provider is a plain pointer to a member of this class, so it is taken away
        // after each test.
        AccountTokenProvider::setShared(nullptr);
        m_net.stopServer();
        // Holds for every test, including the failing and short dictations: whatever path a
        // recording takes, its audio must not stay on disk.
        for (const QString &clip : std::as_const(m_clips))
            QVERIFY2(!QFile::exists(clip), "every clip is deleted");
    }

    void routeFollowsWhatIsThere_data()
    {
        QTest::addColumn<bool>("localModel");
        QTest::addColumn<QString>("keyItem");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<Route>>("route");
        // The rows give the order of preference: a local model beats a key, and a key beats the
        // signed-in account.
        QTest::newRow("all: local") << true << u"openai-api-key"_s << true << std::optional(Route::local);
        QTest::newRow("own key") << false << u"openai-api-key"_s << true << std::optional(Route::byoKey);
        // A key stored under the team's item counts as an own key, even when signed out.
        QTest::newRow("team key") << false << u"org-api-key-openai"_s << false << std::optional(Route::byoKey);
        QTest::newRow("signed in only") << false << QString() << true << std::optional(Route::managed);
        QTest::newRow("nothing") << false << QString() << false << std::optional<Route>();
    }
    void routeFollowsWhatIsThere()
    {
        QFETCH(bool, localModel);
        QFETCH(QString, keyItem);
        QFETCH(bool, signedIn);
        QFETCH(std::optional<Route>, route);
        // Removes the key that init() stored; otherwise every row without a local model would come
        // out as byoKey.
        KeychainStore::deleteAll();
        if (!keyItem.isEmpty())
            KeychainStore::saveString(u"sk-x"_s, keyItem);
        m_session.signedIn = signedIn;
        DictationManager::Hooks hooks;
        hooks.localModelComplete = [localModel] { return localModel; };
        auto manager = makeManager(std::move(hooks));
        QCOMPARE(manager->availableRoute(), route);
        // Without a route start() must refuse, and the message has to reach both the manager and
        // the shared state.
        if (!route) {
            manager->start(false);
            QVERIFY(!manager->isRecording());
            QCOMPARE(manager->lastError(),
                std::optional(u"Turn on on-device dictation in Settings \u203a AI \u2014 it's free and runs offline"_s));
            QCOMPARE(m_state.lastError(), manager->lastError());
        }
    }

    void wordsLandAfterTheComposerText_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QByteArray>("spoken");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty composer") << QString() << QByteArray("um so I I think, you know, it's fine")
                                        << u"So I think it's fine"_s;
        // The blanks at the end of the draft shrink to the single space that joins it to the new
        // words.
        QTest::newRow("text with trailing spaces") << u"Draft:  \n"_s << QByteArray("hello world")
                                                   << u"Draft: Hello world"_s;
        QTest::newRow("blank composer") << u"   "_s << QByteArray("hello") << u"Hello"_s;
        // The rules leave nothing of "um", so the composer keeps its text without even an added
        // space.
        QTest::newRow("only a sound") << u"keep"_s << QByteArray("um") << u"keep"_s;
    }
    void wordsLandAfterTheComposerText()
    {
        QFETCH(QString, before);
        QFETCH(QByteArray, spoken);
        QFETCH(QString, after);
        transcriptIs(spoken);
        auto manager = makeManager();
        m_query = before;
        dictate(*manager, false);
        QCOMPARE(m_query, after);
        QCOMPARE(m_sends, 0);
        QVERIFY(!manager->isTranscribing());
        QVERIFY(!m_state.isTranscribing());
        QCOMPARE(manager->activeRoute(), Route::byoKey);
    }

    void askModeSendsAfterCleanup_data()
    {
        QTest::addColumn<QByteArray>("spoken");
        QTest::addColumn<bool>("smart");
        QTest::addColumn<int>("chatStatus");
        QTest::addColumn<QString>("sent");
        QTest::newRow("rules only") << QByteArray("um what time is it") << false << 200 << u"What time is it"_s;
        QTest::newRow("model rewrite") << QByteArray("what what time is it") << true << 200 << u"Rewritten."_s;
        // A failed rewrite does not lose the dictation: the text from the rules is sent instead.
        QTest::newRow("model failed: rule text") << QByteArray("what time is it") << true << 500 << u"What time is it"_s;
        // An empty expected text stands for no send at all; the composer then stays empty too.
        QTest::newRow("nothing said: nothing sent") << QByteArray("um") << true << 200 << QString();
    }
    void askModeSendsAfterCleanup()
    {
        QFETCH(QByteArray, spoken);
        QFETCH(bool, smart);
        QFETCH(int, chatStatus);
        QFETCH(QString, sent);
        transcriptIs(spoken);
        // The blanks around the reply must be gone from what is sent. The handler is set for each
        // row, though rows without a rewrite do not call it.
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply(FakeHttpResponse::json(chatReply(u" Rewritten. \n"_s), chatStatus));
        Settings::shared().setValue(SettingsKeys::dictationSmartCleanup, smart);
        auto manager = makeManager();
        dictate(*manager, true);
        QCOMPARE(m_sends, sent.isEmpty() ? 0 : 1);
        QCOMPARE(m_query, sent);
        QVERIFY(!manager->isAskSession());
        QVERIFY(!m_state.isTranscribing());
        if (smart && !sent.isEmpty()) {
            // The rewrite comes after the transcription, so the last request recorded is the chat
            // call.
            const RecordedRequest chat = m_net.server->lastRequest();
            QVERIFY(chat.body.contains("gpt-5.6-luna"));
            QVERIFY(chat.body.contains("Rewrite the dictated text below"));
        }
    }

    void rewriteLeavesAnEditedField()
    {
        transcriptIs("hello there");
        FakeHttpResponse stalled = FakeHttpResponse::json(chatReply(u"Hello there."_s));
        // Holds the reply back until releaseStalled(), which gives the test time between the
        // arrival of the rule text and that of the rewrite.
        stalled.stallAfterChunks = 0;
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply(stalled);
        Settings::shared().setValue(SettingsKeys::dictationSmartCleanup, true);
        auto manager = makeManager();
        manager->start(false);
        manager->stop();
        QVERIFY(m_net.server->waitForStalled());
        // The rule text is already in the composer while the model is still working; the rewrite
        // would only replace it later.
        QCOMPARE(m_query, u"Hello there"_s);
        QVERIFY(!manager->isTranscribing()); // typing: the look ends once the words are in
        // Someone types on before the rewrite arrives. The field no longer holds what the
        // dictation put there, so the late answer must be dropped, or it would wipe out ",
        // friend".
        m_query = u"Hello there, friend"_s;
        m_net.server->releaseStalled();
        QCoro::waitFor(manager->idle());
        QCOMPARE(m_query, u"Hello there, friend"_s);
    }

    void earlierDictationKeepsOffANewerOnesFlags()
    {
        transcriptIs("first words");
        FakeHttpResponse stalled = FakeHttpResponse::json(chatReply(u"First words."_s));
        stalled.stallAfterChunks = 0;
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply(stalled);
        Settings::shared().setValue(SettingsKeys::dictationSmartCleanup, true);
        auto manager = makeManager();
        manager->start(false);
        manager->stop();
        QVERIFY(m_net.server->waitForStalled());
        // The second dictation is in ask mode and the first was not, so a flag reset by the first
        // one's ending would show up below.
        manager->start(true); // a new dictation while the first one's rewrite runs
        QVERIFY(manager->isRecording());
        m_net.server->releaseStalled();
        // The field has not been edited here, so the first rewrite still lands, full stop
        // included, although another recording is running.
        QTRY_COMPARE(m_query, u"First words."_s);
        // This returns while the second recording is still open: idle() waits for the work after a
        // recording, not for the recording itself.
        QCoro::waitFor(manager->idle());
        QVERIFY(manager->isRecording());
        QVERIFY(manager->isAskSession());
        QVERIFY(m_state.isAskSession());
        // Ends the open recording without a clip: the capture deletes its file and nothing is
        // uploaded.
        m_shortClip = true;
        manager->stop();
    }

    void failuresAndShortClips_data()
    {
        QTest::addColumn<bool>("shortClip");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("short clip: nothing") << true << 200 << std::optional<QString>();
        // The message joins the status with the body the server sent, here "oops".
        QTest::newRow("server error shown") << false << 500 << std::optional(u"Transcription failed (HTTP 500) \u2014 oops"_s);
        // A successful reply holding only a blank counts as no speech and is reported, unlike a
        // short clip, which ends without a message.
        QTest::newRow("nothing heard") << false << 200 << std::optional(u"No speech detected"_s);
    }
    void failuresAndShortClips()
    {
        QFETCH(bool, shortClip);
        QFETCH(int, status);
        QFETCH(std::optional<QString>, error);
        m_shortClip = shortClip;
        m_net.server->on("POST", u"/v1/audio/transcriptions"_s)
            .reply(FakeHttpResponse::text(status == 200 ? QByteArray(" ") : QByteArray("oops"), status));
        auto manager = makeManager();
        m_query = u"typed"_s;
        // Ask mode is used on purpose: a failure must send nothing and must also end the ask
        // session.
        dictate(*manager, true);
        QCOMPARE(manager->lastError(), error);
        QCOMPARE(m_query, u"typed"_s);
        QCOMPARE(m_sends, 0);
        QVERIFY(!manager->isAskSession() && !manager->isTranscribing() && !manager->isRecording());
        // A short clip never reaches the server, and a failed upload is not repeated.
        QCOMPARE(m_net.server->requests().size(), shortClip ? 0 : 1);
    }

    void permissionPrompt_data()
    {
        QTest::addColumn<bool>("releasedFirst");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("records");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("held and allowed") << false << true << true << std::optional<QString>();
        // Letting go before the prompt is answered withdraws the request: a later yes must not
        // open the microphone, and no error is shown.
        QTest::newRow("released, then allowed") << true << true << false << std::optional<QString>();
        QTest::newRow("refused") << false << false << false << std::optional(u"Microphone access denied"_s);
    }
    void permissionPrompt()
    {
        QFETCH(bool, releasedFirst);
        QFETCH(bool, granted);
        QFETCH(bool, records);
        QFETCH(std::optional<QString>, error);
        std::function<void(bool)> answer;
        DictationManager::Hooks hooks;
        hooks.microphoneStatus = [] { return DictationManager::MicrophoneStatus::notDetermined; };
        // Keeps the callback instead of calling it, so the test chooses when the user answers and
        // can release the key first.
        hooks.requestMicrophone = [&answer](std::function<void(bool)> reply) { answer = std::move(reply); };
        auto manager = makeManager(std::move(hooks));
        manager->start(true);
        // The prompt is requested within start() itself, before any event loop runs.
        QVERIFY(answer);
        QVERIFY(!manager->isRecording());
        if (releasedFirst)
            manager->stop();
        answer(granted);
        QCOMPARE(manager->isRecording(), records);
        QCOMPARE(manager->lastError(), error);
        if (records) {
            m_shortClip = true;
            manager->stop();
        }
    }

    void deniedMicrophoneSaysWhereToTurnItOn()
    {
        DictationManager::Hooks hooks;
        hooks.microphoneStatus = [] { return DictationManager::MicrophoneStatus::denied; };
        auto manager = makeManager(std::move(hooks));
        manager->start(true);
        // The ask flag has to be cleared as well, since no recording will follow to clear it.
        QVERIFY(!manager->isRecording() && !manager->isAskSession());
        QCOMPARE(manager->lastError(),
            std::optional(u"Microphone access is off \u2014 enable it in your desktop's Settings \u203a Privacy \u203a Microphone"_s));
    }

    void engineFailureOnlyForTheCurrentCapture()
    {
        // Only for telling captures apart: the manager owns the object, so the pointer must not be
        // followed once the recording has ended.
        const DictationManager::Capture *made = nullptr;
        DictationManager::Hooks hooks;
        hooks.makeCapture = [&made](Route) {
            auto capture = std::make_unique<PreparedCapture>(std::nullopt);
            made = capture.get();
            return DictationManager::CaptureResult { std::move(capture), {} };
        };
        auto manager = makeManager(std::move(hooks));
        manager->start(false);
        // A capture the manager never made stands for one from an earlier recording. Its late
        // failure must not stop the current one.
        PreparedCapture stale(std::nullopt);
        manager->engineStartFailed(u"busy"_s, &stale);
        QVERIFY(manager->isRecording());
        manager->engineStartFailed(u"Device busy"_s, made);
        QVERIFY(!manager->isRecording());
        QCOMPARE(manager->lastError(), std::optional(u"Couldn't open the microphone \u2014 Device busy"_s));
        // The meter falls back to nine bars at the 0.12 floor when the recording is broken off.
        QCOMPARE(m_state.audioLevels(), QList<double>(9, 0.12));
    }

    void toggleAndMeter()
    {
        FakeHttpResponse stalled = FakeHttpResponse::text("hi");
        stalled.stallAfterChunks = 0;
        m_net.server->on("POST", u"/v1/audio/transcriptions"_s).reply(stalled);
        auto manager = makeManager();
        manager->toggle();
        QVERIFY(manager->isRecording() && !manager->isAskSession());
        // Advances the meter by hand, so the test does not depend on a timer.
        manager->meterTick();
        QCOMPARE(m_state.audioLevels().size(), 9);
        QVERIFY(std::abs(m_state.audioLevels().last() - 0.740) < 0.001);
        manager->toggle(); // stops and transcribes
        QVERIFY(manager->isTranscribing());
        // The bars are cleared as soon as recording stops, not when the transcript arrives.
        QCOMPARE(m_state.audioLevels(), QList<double>(9, 0.12));
        QVERIFY(m_net.server->waitForStalled());
        manager->toggle(); // while transcribing: nothing
        QVERIFY(!manager->isRecording());
        m_net.server->releaseStalled();
        QCoro::waitFor(manager->idle());
        QCOMPARE(m_query, u"Hi"_s);
    }

    void overlayStopEndsTheRecording()
    {
        transcriptIs("from the overlay");
        auto manager = makeManager();
        // The handler refers to a local variable while m_state outlives this test, which is why it
        // is removed again below.
        m_state.setStopHandler([&manager] { manager->stop(); });
        manager->start(false);
        QVERIFY(m_state.isRecording());
        // The stop travels from the shared state through the handler to the manager, as a press in
        // the overlay would.
        m_state.stopRecording();
        QCoro::waitFor(manager->idle());
        m_state.setStopHandler({});
        QCOMPARE(m_query, u"From the overlay"_s);
    }
};

QTEST_GUILESS_MAIN(DictationManagerTest)
#include "dictationmanagertest.moc"
