#include "dictation/SpeechRecognizer.h"

#include "dictation/DictationLogging.h"

#ifdef QUORVEL_HAVE_SHERPA
#include "dictation/SherpaOnnxApi.h"
#endif

#include <QByteArray>
#include <QDir>
#include <QThread>

#include <cstring>

using namespace Qt::StringLiterals;

LocalSpeechModel LocalSpeechModel::parakeet()
{
    return { Kind::nemoTransducer, u"csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8"_s, u"main"_s,
        { u"encoder.int8.onnx"_s, u"decoder.int8.onnx"_s, u"joiner.int8.onnx"_s, u"tokens.txt"_s } };
}

#ifdef QUORVEL_HAVE_SHERPA

struct SpeechRecognizer::Runtime {
    const SherpaOnnxOfflineRecognizer *recognizer = nullptr;
    ~Runtime()
    {
        if (recognizer)
            SherpaOnnxDestroyOfflineRecognizer(recognizer);
    }
};

bool SpeechRecognizer::runtimeAvailable()
{
    static const bool matches = [] {
        const char *version = SherpaOnnxGetVersionStr();
        const bool same = version && QByteArray(version) == QByteArray(QUORVEL_SHERPA_VERSION);
        if (!same)
            qCWarning(lcLocalASR) << "The speech runtime reports version" << version << "- on-device dictation is off";
        return same;
    }();
    return matches;
}

std::shared_ptr<SpeechRecognizer> SpeechRecognizer::load(const LocalSpeechModel &model, const QString &folder)
{
    if (!runtimeAvailable())
        throw SpeechRecognizerError("On-device dictation is not available in this build.");
    const qsizetype needed = model.kind == LocalSpeechModel::Kind::nemoTransducer ? 4 : 2;
    if (model.files.size() != needed)
        throw SpeechRecognizerError("The on-device speech model is incomplete.");
    std::vector<QByteArray> paths;
    for (const QString &file : model.files)
        paths.push_back(QDir(folder).filePath(file).toLocal8Bit());

    SherpaOnnxOfflineRecognizerConfig config;
    std::memset(&config, 0, sizeof config); // every field the runtime reads, also the ones left unset
    config.feat_config = { 16000, 80 };
    SherpaOnnxOfflineModelConfig &m = config.model_config;
    if (model.kind == LocalSpeechModel::Kind::nemoTransducer) {
        m.transducer = { paths[0].constData(), paths[1].constData(), paths[2].constData() };
        m.tokens = paths[3].constData();
        m.model_type = "nemo_transducer";
    } else {
        m.nemo_ctc.model = paths[0].constData();
        m.tokens = paths[1].constData();
        m.model_type = "nemo_ctc";
    }
    m.num_threads = std::max(1, std::min(4, QThread::idealThreadCount()));
    m.provider = "cpu";
    config.decoding_method = "greedy_search";

    const SherpaOnnxOfflineRecognizer *recognizer = SherpaOnnxCreateOfflineRecognizer(&config);
    if (!recognizer)
        throw SpeechRecognizerError("The on-device speech model could not be loaded.");
    std::shared_ptr<SpeechRecognizer> loaded(new SpeechRecognizer());
    loaded->m_runtime = std::make_unique<Runtime>();
    loaded->m_runtime->recognizer = recognizer;
    return loaded;
}

QString SpeechRecognizer::recognize(const std::vector<float> &samples) const
{
    const SherpaOnnxOfflineStream *stream = SherpaOnnxCreateOfflineStream(m_runtime->recognizer);
    if (!stream)
        throw SpeechRecognizerError("On-device dictation could not start.");
    SherpaOnnxAcceptWaveformOffline(stream, 16000, samples.data(), int32_t(samples.size()));
    SherpaOnnxDecodeOfflineStream(m_runtime->recognizer, stream);
    const SherpaOnnxOfflineRecognizerResultText *result = SherpaOnnxGetOfflineStreamResult(stream);
    QString text = result && result->text ? QString::fromUtf8(result->text) : QString();
    if (result)
        SherpaOnnxDestroyOfflineRecognizerResult(result);
    SherpaOnnxDestroyOfflineStream(stream);
    return text;
}

#else

struct SpeechRecognizer::Runtime { };

bool SpeechRecognizer::runtimeAvailable()
{
    return false;
}

std::shared_ptr<SpeechRecognizer> SpeechRecognizer::load(const LocalSpeechModel &, const QString &)
{
    throw SpeechRecognizerError("On-device dictation is not available in this build.");
}

QString SpeechRecognizer::recognize(const std::vector<float> &) const
{
    return {};
}

#endif

SpeechRecognizer::~SpeechRecognizer() = default;
