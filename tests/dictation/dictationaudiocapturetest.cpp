// Capture from the default input under a private PulseAudio daemon (a null sink's monitor is the
// microphone; espeak-ng speaks onto the sink): the encoded clip, live samples, short clips, the
// private clip folder, and one dictation end to end into the composer.
// test-timeout: 180
// test-lock: sound-server
#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "dictation/DictationAudioCapture.h"
#include "dictation/DictationClips.h"
#include "dictation/DictationManager.h"
#include "support/PrivateSoundServer.h"
#include "support/ClientServerFixture.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Form = DictationAudioCapture::Form;

namespace {

struct ClipProbe {
    QString codec;
    int rate = 0;
    int channels = 0;
    double seconds = 0;
};

ClipProbe probeClip(const QString &path)
{
    ClipProbe probe;
    AVFormatContext *format = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (avformat_open_input(&format, file.constData(), nullptr, nullptr) < 0)
        return probe;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
        const AVCodecParameters *codec = format->streams[0]->codecpar;
        probe.codec = QString::fromLatin1(avcodec_get_name(codec->codec_id));
        probe.rate = codec->sample_rate;
        probe.channels = codec->ch_layout.nb_channels;
        probe.seconds = double(format->duration) / AV_TIME_BASE;
    }
    avformat_close_input(&format);
    return probe;
}

} // namespace

class DictationAudioCaptureTest : public QObject {
    Q_OBJECT

    SoundTesting::PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
    QString m_speech;
    QString m_clips;

    /// Records while the sentence plays; the capture's loudest reading on the way.
    std::unique_ptr<DictationManager::Capture> recordSpeech(Form form, double &loudest)
    {
        DictationManager::CaptureResult made = DictationAudioCapture::start(form);
        if (!made.capture) {
            qWarning().noquote() << "No capture:" << made.failure;
            return nullptr;
        }
        loudest = -160;
        if (!m_sound.play(m_speech))
            return nullptr;
        QDeadlineTimer deadline(20000);
        while (!m_sound.waitForPlayed(20) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            loudest = std::max(loudest, made.capture->levelDecibels().value_or(-160));
        }
        QTest::qWait(200); // the last buffers are on their way
        return std::move(made.capture);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
        const QString failure = m_sound.start();
        if (!failure.isEmpty())
            QSKIP(qPrintable(u"No private sound server: "_s + failure));
        m_speech = m_dir.filePath(u"speech.wav"_s);
        if (!SoundTesting::speakToWav(u"hello world"_s, m_speech))
            QSKIP("espeak-ng is not installed");
        m_clips = m_dir.filePath(u"clips"_s);
        DictationClips::setFolderForTests(m_clips);
    }

    void cleanupTestCase() { DictationClips::setFolderForTests({}); }

    void fileCaptureEncodesSpeechIntoAPrivateClip()
    {
        double loudest = 0;
        std::unique_ptr<DictationManager::Capture> capture = recordSpeech(Form::file, loudest);
        QVERIFY(capture);
        QVERIFY2(loudest > -40, qPrintable(QString::number(loudest)));
        const std::optional<DictationManager::Clip> clip = capture->finish();
        QVERIFY(clip && clip->isFile());
        QCOMPARE(QFileInfo(clip->filePath).absolutePath(), QDir(m_clips).absolutePath());
        QVERIFY(QFileInfo(clip->filePath).fileName().startsWith(u"quorvel-dictation-"_s));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(m_clips).permissions() & (others | QFile::ExeOwner), QFile::Permissions(QFile::ExeOwner));
        QCOMPARE(QFileInfo(clip->filePath).permissions() & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
            QFile::ReadOwner | QFile::WriteOwner);
        const ClipProbe probe = probeClip(clip->filePath);
        QCOMPARE(probe.codec, u"aac"_s);
        QCOMPARE(probe.rate, 16000);
        QCOMPARE(probe.channels, 1);
        QVERIFY2(probe.seconds > 0.5, qPrintable(QString::number(probe.seconds)));
        QFile::remove(clip->filePath);
    }

    void liveCaptureCollectsMonoSamplesAtTheDeviceRate()
    {
        double loudest = 0;
        std::unique_ptr<DictationManager::Capture> capture = recordSpeech(Form::samples, loudest);
        QVERIFY(capture);
        const double rate = static_cast<DictationAudioCapture *>(capture.get())->inputRate();
        const std::optional<DictationManager::Clip> clip = capture->finish();
        QVERIFY(clip && !clip->isFile());
        QCOMPARE(clip->sampleRate, rate);
        QVERIFY(clip->samples.size() > std::size_t(rate * 0.5));
        const float peak = *std::max_element(clip->samples.begin(), clip->samples.end(),
            [](float a, float b) { return std::abs(a) < std::abs(b); });
        QVERIFY2(std::abs(peak) > 0.05F, qPrintable(QString::number(peak)));
    }

    void shortCapturesGiveNoClip_data()
    {
        QTest::addColumn<bool>("file");
        QTest::newRow("file") << true;
        QTest::newRow("samples") << false;
    }
    void shortCapturesGiveNoClip()
    {
        QFETCH(bool, file);
        DictationManager::CaptureResult made = DictationAudioCapture::start(file ? Form::file : Form::samples);
        QVERIFY(made.capture);
        QVERIFY(!made.capture->finish());
        QVERIFY(QDir(m_clips).entryList(QDir::Files).isEmpty());
    }

    void leftoverClipsGoAtStartUp()
    {
        const QString leftover = DictationClips::createClipFile();
        QVERIFY(QFile::exists(leftover));
        QCOMPARE(DictationClips::removeLeftovers(), 1);
        QVERIFY(!QFile::exists(leftover));
    }

    void oneDictationEndToEndIntoTheComposer()
    {
        ClientTesting::ClientServerFixture net { &Endpoints::openAI };
        QVERIFY2(net.startKeyring(), qPrintable(net.failure()));
        QVERIFY(net.startServer());
        KeychainStore::saveString(u"sk-own"_s, u"openai-api-key"_s);
        net.server->on("POST", u"/v1/audio/transcriptions"_s).reply(FakeHttpResponse::text("um hello world"));
        QString query = u"Note:"_s;
        DictationManager::Hooks hooks;
        hooks.query = [&query] { return query; };
        hooks.setQuery = [&query](const QString &text) { query = text; };
        DictationManager manager(hooks);
        manager.start(false);
        QVERIFY(manager.isRecording());
        QVERIFY(m_sound.play(m_speech));
        QVERIFY(m_sound.waitForPlayed());
        QTest::qWait(200);
        manager.stop();
        QCoro::waitFor(manager.idle());
        QVERIFY2(!manager.lastError(), qPrintable(manager.lastError().value_or(QString())));
        QCOMPARE(query, u"Note: Hello world"_s);
        QVERIFY(net.server->lastRequest().body.contains("ftyp"));
        QVERIFY(QDir(m_clips).entryList(QDir::Files).isEmpty());
        net.stopServer();
    }
};

QTEST_GUILESS_MAIN(DictationAudioCaptureTest)
#include "dictationaudiocapturetest.moc"
