// On-device dictation end to end: a tiny real speech model served by a local hub, downloaded,
// checked, loaded once however many callers ask, run on espeak-ng speech and on silence,
// released after the idle delay, removed, and the installed flag kept in step with the disk.
// test-timeout: 240
#include "support/PrivateSoundServer.h"

#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "dictation/DictationManager.h"
#include "dictation/LocalTranscriber.h"
#include "dictation/SpeechAudio.h"
#include "models/local/ModelHubCache.h"
#include "dictation/DictationState.h"
#include "support/FakeHttpServer.h"
#include "support/TinyOnnxCtcModel.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs a task to its end on the event loop and turns an exception into a value, so a test can
// check a failure instead of being ended by it.
template <typename T> Outcome<T> settled(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

// Gives the message of a stored exception. A null pointer yields a marker, so the call is also
// fine on a success; an exception not derived from std::exception passes through to the caller.
QString failureText(const std::exception_ptr &error)
{
    if (!error)
        return u"<no error>"_s;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Has the form of a git commit id. The server reports it as what "main" stands for, and the cache
// names its snapshot folder after it.
const QByteArray commit = "89abcdef0123456789abcdef0123456789abcdef";
const QString repo = u"tiny/speech-ctc"_s;

/// Hands over live samples, as the default input does on the local route.
class SampleCapture : public DictationManager::Capture {
public:
    explicit SampleCapture(std::vector<float> samples)
        : m_samples(std::move(samples))
    {
    }
    std::optional<double> levelDecibels() const override { return -20.0; }
    std::optional<DictationManager::Clip> finish() override
    {
        // Only samples and their rate are set and no file path, so the manager has to take the
        // live route without reading a file.
        DictationManager::Clip clip;
        clip.samples = m_samples;
        clip.sampleRate = 16000;
        return clip;
    }

private:
    std::vector<float> m_samples;
};

} // namespace

// Runs the real transcriber against a small model served over local HTTP. init() gives each test
// an empty cache folder, a new server and a redirected hub address, so each test that needs the
// model downloads it again and can count requests from zero. The helpers describe the hub's files
// as the downloader expects them, with their hashes and commit. Time passes only through m_clock.
class LocalTranscriberTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    // Sends hub requests to the local server for as long as it exists.
    std::unique_ptr<Endpoints::ScopedOverride> m_hub;
    // Moves only when a test advances it, so the idle delay passes without waiting. It carries
    // over between tests, so only differences in time matter.
    ManualClock m_clock;
    QByteArray m_model;
    QByteArray m_tokens;

    QString cacheRoot() const { return m_dir->filePath(u"hub"_s); }

    static QByteArray sha256(const QByteArray &body)
    {
        return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    }
    // Git hashes a file together with a header: a body of 5 bytes is hashed as "blob 5", a zero
    // byte, then the body. A plain SHA-1 of the content would not match the listing.
    static QString gitBlob(const QByteArray &body)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // The zero byte is added as an array of length one, because in a string literal it would
        // just mark the end.
        const QByteArray header = QByteArray("blob ") + QByteArray::number(body.size()) + QByteArray(1, '\0');
        hash.addData(header);
        hash.addData(body);
        return QString::fromLatin1(hash.result().toHex());
    }

    // Serves a large file. The linked tag carries the quoted SHA-256 that the download is checked
    // against, and the commit header tells which revision "main" gave.
    void serve(const QString &file, const QByteArray &body)
    {
        m_server->on("*", u"/"_s + repo + u"/resolve/main/"_s + file)
            .reply(FakeHttpResponse::bytesWithRanges(body)
                    .withHeader("X-Repo-Commit", commit)
                    .withHeader("X-Linked-Etag", '"' + sha256(body) + '"'));
    }
    // A file kept in git: no published SHA-256, found at the resolved revision and at its commit.
    void serveSmall(const QString &file, const QByteArray &body)
    {
        for (const QString &revision : { u"main"_s, QString::fromLatin1(commit) })
            m_server->on("*", u"/"_s + repo + u"/resolve/"_s + revision + u"/"_s + file)
                .reply(FakeHttpResponse::bytesWithRanges(body).withHeader("X-Repo-Commit", commit));
    }

    LocalTranscriber::Options options()
    {
        // The clock, cache and locale are all fixed here, so results depend neither on real time
        // nor on the machine's language or its existing model cache.
        LocalTranscriber::Options o;
        o.clock = &m_clock;
        o.hubCacheRoot = cacheRoot();
        o.model = LocalSpeechModel { LocalSpeechModel::Kind::nemoCtc, repo, u"main"_s,
            { u"model.onnx"_s, u"tokens.txt"_s } };
        o.locale = [] { return QLocale(u"en_US"_s); };
        return o;
    }

    // Counts GET requests only, so a HEAD request for the headers is no download. The path is
    // matched by its end, which takes in the requests by branch and by commit alike.
    int downloadsOf(const QString &file) const
    {
        int n = 0;
        for (const RecordedRequest &r : m_server->requests())
            n += r.method == "GET" && r.path.endsWith(file) ? 1 : 0;
        return n;
    }

    QString speechWav()
    {
        const QString path = m_dir->filePath(u"speech.wav"_s);
        // An empty path means that no speech could be made; the callers then skip instead of
        // failing.
        return SoundTesting::speakToWav(u"hello world, this is a dictation test"_s, path) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip at this point skips every test of the class.
        if (!LocalTranscriber::supported())
            QSKIP("built without the speech runtime");
        QStandardPaths::setTestModeEnabled(true);
        m_model = TinyOnnxCtcModel::modelBytes(-13.5f);
        m_tokens = TinyOnnxCtcModel::tokensText();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Settings::useIsolatedStorageForTests(m_dir->filePath(u"settings.json"_s));
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        // Comes after the start, because the server's address is known only once it listens.
        m_hub = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::modelHub, m_server->baseUrl());
        // The model is a large file (the hub publishes its SHA-256); the token list is kept in git,
        // so only the hub's listing vouches for it.
        serve(u"model.onnx"_s, m_model);
        serveSmall(u"tokens.txt"_s, m_tokens);
        // The listing gives each file the hash its kind is checked by: the SHA-256 under "lfs" for
        // the model, the git blob id for the token list.
        const QJsonArray tree { QJsonObject { { u"path"_s, u"model.onnx"_s }, { u"oid"_s, u"0"_s.repeated(40) },
                                    { u"lfs"_s, QJsonObject { { u"oid"_s, QString::fromLatin1(sha256(m_model)) } } } },
            QJsonObject { { u"path"_s, u"tokens.txt"_s }, { u"oid"_s, gitBlob(m_tokens) } } };
        // "main" is first resolved to the commit, and the listing is then asked for at that
        // commit.
        m_server->on("GET", u"/api/models/"_s + repo + u"/revision/main"_s)
            .reply(FakeHttpResponse::json(QJsonObject { { u"sha"_s, QString::fromLatin1(commit) } }));
        m_server->on("GET", u"/api/models/"_s + repo + u"/tree/"_s + QString::fromLatin1(commit))
            .reply(FakeHttpResponse::json(tree));
    }

    void cleanup()
    {
        // Undone in reverse order of init(): the address is restored before the server behind it
        // goes away.
        m_hub.reset();
        m_server.reset();
        m_dir.reset();
    }

    // Speech becomes the model's words; silence (an empty clip, padded) is "nothing heard".
    void transcribesSpeechAndRefusesSilence()
    {
        const QString wav = speechWav();
        if (wav.isEmpty())
            QSKIP("espeak-ng is not installed");
        LocalTranscriber transcriber(options());
        const Outcome<QString> words = settled(transcriber.transcribeFile(wav));
        QVERIFY2(words.has_value(), qPrintable(failureText(words.error())));
        // The clip says more than this. The tiny model gives just these two words, so the test
        // covers the path from file to text and not the quality of recognition.
        QCOMPARE(words.value(), u"hello world"_s);

        // The same speech as live samples at the file's own rate.
        const std::optional<std::vector<float>> samples = SpeechAudio::readFile(wav);
        QVERIFY(samples && samples->size() > 16000);
        const Outcome<QString> live = settled(transcriber.transcribe(*samples, 16000));
        QVERIFY(live.has_value());
        QCOMPARE(live.value(), u"hello world"_s);

        // No samples at all, and one second of zeros at 48 kHz; both must end in the same message.
        for (std::vector<float> quiet : { std::vector<float> {}, std::vector<float>(48000, 0.0f) }) {
            const Outcome<QString> nothing = settled(transcriber.transcribe(quiet, 48000));
            QVERIFY(nothing.hasError());
            QCOMPARE(failureText(nothing.error()), u"Didn't catch that \u2014 try again"_s);
        }
        // Four transcriptions ran on this transcriber, so a count of one shows that the model was
        // kept between them.
        QCOMPARE(downloadsOf(u"model.onnx"_s), 1);
    }

    // Two callers at once on an unloaded transcriber share one download and one load.
    void concurrentCallersShareOneLoad()
    {
        LocalTranscriber transcriber(options());
        // The task starts running when it is called, which is why isLoading() already holds before
        // anything waits for it.
        QCoro::Task<LocalTranscriber::Recognizer> first = transcriber.ensureLoaded();
        QVERIFY(transcriber.isLoading());
        // Called before the event loop has run, so the first load cannot have finished and the
        // second caller has to join it.
        QCoro::Task<LocalTranscriber::Recognizer> second = transcriber.ensureLoaded();
        const Outcome<LocalTranscriber::Recognizer> a = settled(std::move(first));
        const Outcome<LocalTranscriber::Recognizer> b = settled(std::move(second));
        QVERIFY2(a.has_value(), qPrintable(failureText(a.error())));
        QVERIFY(b.has_value());
        // Both callers must get the very same recognizer, not two equal ones.
        QVERIFY(a.value() && a.value() == b.value());
        QCOMPARE(downloadsOf(u"model.onnx"_s), 1);
        QCOMPARE(downloadsOf(u"tokens.txt"_s), 2); // once checked against the listing, once stored
    }

    // The recognizer goes 180 s after the start of the last transcription, not before.
    void releasesAfterTheIdleDelay()
    {
        LocalTranscriber transcriber(options());
        QVERIFY(settled(transcriber.transcribe({}, 16000)).hasError()); // loads, hears nothing
        QVERIFY(transcriber.isLoaded() && transcriber.unloadPending());
        m_clock.advance(179s);
        // Lets a release that came too early take effect, so the check below would notice it.
        QCoreApplication::processEvents();
        QVERIFY(transcriber.isLoaded());
        // Now 181 s have passed, just beyond the delay.
        m_clock.advance(2s);
        QTRY_VERIFY(!transcriber.isLoaded());
    }

    // Install records the flag; a file changed on disk is refused and deleted before it loads;
    // remove clears the flag and deletes the model; start-up corrects a flag that disagrees.
    void installRemoveAndReconcile()
    {
        Settings &settings = Settings::shared();
        LocalTranscriber transcriber(options());
        QVERIFY(!transcriber.modelFilesComplete());
        const Outcome<void> installed = settled(transcriber.install());
        QVERIFY2(installed.has_value(), qPrintable(failureText(installed.error())));
        QVERIFY(settings.value(SettingsKeys::localDictationInstalled));
        // Installing also loads the model, but the idle countdown is not running: it belongs to
        // transcriptions.
        QVERIFY(transcriber.modelFilesComplete() && transcriber.isLoaded() && !transcriber.unloadPending());

        // Makes the flag disagree with the disk; the files are complete, so reconciling must turn
        // it on again.
        settings.setValue(SettingsKeys::localDictationInstalled, false);
        transcriber.reconcileInstalledFlag();
        QVERIFY(settings.value(SettingsKeys::localDictationInstalled));

        // A blob changed behind our back (same size, other bytes).
        const ModelHubCache cache(cacheRoot());
        const QString folder = cache.repositoryFolder(repo);
        const QString model = QDir(folder).filePath(u"snapshots/"_s + QString::fromLatin1(commit) + u"/model.onnx"_s);
        // Resolves the snapshot entry to the file that really holds the bytes, so the stored blob
        // itself is changed.
        QFile file(QFileInfo(model).canonicalFilePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Flipping bits with a mask other than zero always gives a different byte. The length
        // stays the same, so a check of sizes alone would miss it.
        bytes[bytes.size() - 1] = char(bytes.back() ^ 0x5a);
        // Reading left the position at the end; without going back, the bytes would be appended
        // and the size would change.
        QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
        file.close();
        // A model still in memory would be handed out without a look at the disk, so it is dropped
        // first.
        transcriber.unload();
        const Outcome<LocalTranscriber::Recognizer> refused = settled(transcriber.ensureLoaded());
        QVERIFY(refused.hasError());
        QVERIFY2(failureText(refused.error()).contains(u"model.onnx"_s), qPrintable(failureText(refused.error())));
        // The whole repository folder goes, not just the damaged file, so the next install starts
        // from nothing.
        QVERIFY(!QFileInfo::exists(folder));
        transcriber.reconcileInstalledFlag();
        QVERIFY(!settings.value(SettingsKeys::localDictationInstalled));

        // The model can be installed again after a refusal; the removal below then has something
        // to delete.
        QVERIFY(settled(transcriber.install()).has_value());
        transcriber.remove();
        QVERIFY(!settings.value(SettingsKeys::localDictationInstalled));
        QVERIFY(!transcriber.isLoaded() && !QFileInfo::exists(folder));
        transcriber.remove(); // nothing loaded, nothing on disk
        QVERIFY(!settings.value(SettingsKeys::localDictationInstalled));
    }

    // Removing during an install cancels the load and leaves the flag off.
    void removeDuringInstall()
    {
        LocalTranscriber transcriber(options());
        QCoro::Task<void> install = transcriber.install();
        QVERIFY(transcriber.isLoading());
        transcriber.remove();
        // Whoever waits for the install must get an error, neither a success nor an endless wait.
        QVERIFY(settled(std::move(install)).hasError());
        QVERIFY(!Settings::shared().value(SettingsKeys::localDictationInstalled));
        QVERIFY(!transcriber.isLoaded());
    }

    // With the model installed the route is local: the words land in the composer after what was
    // typed, cleaned up, and no request goes anywhere but the (local) hub.
    void dictationIntoTheComposer()
    {
        const QString wav = speechWav();
        if (wav.isEmpty())
            QSKIP("espeak-ng is not installed");
        const std::optional<std::vector<float>> samples = SpeechAudio::readFile(wav);
        QVERIFY(samples);
        LocalTranscriber transcriber(options());
        DictationState state;
        QString query = u"Notes:"_s;
        DictationManager::Hooks hooks;
        // The hooks only point at the transcriber, the state and the query, so all three are
        // declared before the manager and outlive it.
        hooks.localTranscriber = &transcriber;
        // Answers the sign-in question directly, so this test needs no shared account provider.
        hooks.isAuthenticated = [] { return false; };
        hooks.query = [&query] { return query; };
        hooks.setQuery = [&query](const QString &text) { query = text; };
        hooks.makeCapture = [&samples](DictationManager::Route) {
            return DictationManager::CaptureResult { std::make_unique<SampleCapture>(*samples), {} };
        };
        DictationManager manager(hooks, &state);
        QVERIFY(!manager.availableRoute()); // nothing installed, no key, signed out
        QVERIFY(settled(transcriber.install()).has_value());
        // The same manager finds the new route, so the choice is made at each question and not
        // once at construction.
        QCOMPARE(manager.availableRoute(), std::optional(DictationManager::Route::local));

        manager.start(false);
        QVERIFY(manager.isRecording());
        manager.stop();
        QCoro::waitFor(manager.idle());
        // "Notes:" gets one space, and the model's "hello world" gets its capital from the rule
        // pass.
        QCOMPARE(query, u"Notes: Hello world"_s);
        QVERIFY(!manager.lastError());
    }

    void languageHint_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("hint");
        QTest::newRow("US English") << u"en_US"_s << u"en"_s;
        QTest::newRow("Brazilian Portuguese") << u"pt_BR"_s << u"pt"_s;
        // No hint is given for this locale or for "C"; value_or() below turns the missing hint
        // into the empty text in the table.
        QTest::newRow("Japanese") << u"ja_JP"_s << QString();
        QTest::newRow("C") << u"C"_s << QString();
    }
    void languageHint()
    {
        QFETCH(QString, locale);
        QFETCH(QString, hint);
        QCOMPARE(LocalTranscriber::languageHint(QLocale(locale)).value_or(QString()), hint);
    }

    void resampling()
    {
        // An empty clip is valid and stays empty, whereas the unusable rates at the end of this
        // test give no result at all.
        QCOMPARE(SpeechAudio::toModelRate({}, 48000)->size(), std::size_t(0));
        const std::vector<float> ramp { 0.1f, 0.2f, 0.3f };
        QVERIFY(*SpeechAudio::toModelRate(ramp, 16000) == ramp);
        // One second at 48 kHz should become about 16000 samples; the margin of 200 leaves room
        // for the resampler's ends.
        const std::optional<std::vector<float>> down = SpeechAudio::toModelRate(std::vector<float>(48000, 0.25f), 48000);
        QVERIFY(down && down->size() > 15800 && down->size() < 16200);
        QVERIFY(!SpeechAudio::toModelRate(ramp, 0));
        QVERIFY(!SpeechAudio::toModelRate(ramp, std::numeric_limits<double>::quiet_NaN()));
    }

    void resampledToneFollowsTheToneThroughout_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("samples");
        // 145001 samples at 48 kHz come to 48333.67 at 16 kHz. Such an uneven length makes the
        // last part of the clip a partial one.
        QTest::newRow("48 kHz, 3 s and a bit") << 48000 << 48000 * 3 + 1001;
        QTest::newRow("44.1 kHz, 2 s") << 44100 << 44100 * 2;
        QTest::newRow("8 kHz up, 1 s and a bit") << 8000 << 8000 + 77;
    }
    void resampledToneFollowsTheToneThroughout()
    {
        // A long clip goes through in parts: none may be lost, doubled or moved on the way.
        QFETCH(int, rate);
        QFETCH(int, samples);
        const double frequency = 440;
        std::vector<float> tone(static_cast<std::size_t>(samples));
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(0.5 * std::sin(2 * M_PI * frequency * double(i) / rate));
        const std::optional<std::vector<float>> out = SpeechAudio::toModelRate(tone, rate);
        QVERIFY(out);
        const double expected = double(samples) * SpeechAudio::modelRate / rate;
        // Allows two samples for rounding, too few to hide a lost or repeated part.
        QVERIFY2(std::abs(double(out->size()) - expected) <= 2, qPrintable(QString::number(out->size())));
        double worst = 0;
        // Skips 64 samples at each end, where the resampler lacks neighbours on one side. Adding
        // 64 to the index avoids subtracting from an unsigned size, which would wrap for a short
        // result.
        for (std::size_t i = 64; i + 64 < out->size(); ++i) {
            const double want = 0.5 * std::sin(2 * M_PI * frequency * double(i) / SpeechAudio::modelRate);
            worst = std::max(worst, std::abs(double((*out)[i]) - want));
        }
        // The tone changes by up to 0.5 * 2 * pi * 440 / 16000, about 0.086, from one sample to
        // the next. A shift by a single sample would therefore go far beyond 0.01.
        QVERIFY2(worst < 0.01, qPrintable(QString::number(worst)));
    }
};

QTEST_GUILESS_MAIN(LocalTranscriberTest)
#include "localtranscribertest.moc"
