/*
 * Recognises speech offline through the sherpa-onnx C runtime, which is opened at run time instead
 * of linked. Loading a model first obtains the shared table of runtime functions, then describes
 * the model's files in a configuration struct and keeps the native recognizer in an owning
 * wrapper. Each recognition creates its own stream on that recognizer, feeds and decodes the
 * samples, and copies the text out. Builds without the runtime compile a second set of definitions
 * that report it as absent and refuse to load.
 */
#include "dictation/SpeechRecognizer.h"

#include "dictation/DictationLogging.h"

#ifdef QUORVEL_HAVE_SHERPA
#include "dictation/SherpaOnnxApi.h"
#include "platform/libraries/RuntimeLibrary.h"

#include <dlfcn.h>
#endif

#include <QByteArray>
#include <QDir>
#include <QThread>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

// load() picks files by index, so the list order is part of the contract: 0 encoder, 1 decoder, 2
// joiner, 3 tokens.
LocalSpeechModel LocalSpeechModel::parakeet()
{
    return { Kind::nemoTransducer, u"csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8"_s, u"main"_s,
        { u"encoder.int8.onnx"_s, u"decoder.int8.onnx"_s, u"joiner.int8.onnx"_s, u"tokens.txt"_s } };
}

#ifdef QUORVEL_HAVE_SHERPA

namespace {

// One list expanded twice, for the members of SherpaLibrary and for their lookup, so the two
// cannot drift apart. A function added here also needs its declaration in SherpaOnnxApi.h.
#define QUORVEL_SHERPA_FUNCTIONS(F)                                                                                    \
    F(SherpaOnnxGetVersionStr)                                                                                         \
    F(SherpaOnnxCreateOfflineRecognizer)                                                                               \
    F(SherpaOnnxDestroyOfflineRecognizer)                                                                              \
    F(SherpaOnnxCreateOfflineStream)                                                                                   \
    F(SherpaOnnxDestroyOfflineStream)                                                                                  \
    F(SherpaOnnxAcceptWaveformOffline)                                                                                 \
    F(SherpaOnnxDecodeOfflineStream)                                                                                   \
    F(SherpaOnnxGetOfflineStreamResult)                                                                                \
    F(SherpaOnnxDestroyOfflineRecognizerResult)

/// The runtime's functions, looked up the first time dictation asks for the runtime rather than
/// linked: linked, the runtime and the inference library under it are loaded (and relocated)
/// by every start, for a model most people never install.
struct SherpaLibrary {
// The pointer type is taken from the header's declaration, so calls through the table are checked
// against it.
#define QUORVEL_SHERPA_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVEL_SHERPA_FUNCTIONS(QUORVEL_SHERPA_MEMBER)
#undef QUORVEL_SHERPA_MEMBER
};

/// The runtime of the pinned release, opened by its file name (found beside the application or
/// on the library path) and kept open for the process; null when it is missing, lacks a function
/// or reports another version (logged once).
const SherpaLibrary *sherpa()
{
    // A function-local static runs its initializer once, even when several threads arrive
    // together. A null outcome is kept too: a runtime installed later is noticed only after a
    // restart.
    static const std::unique_ptr<SherpaLibrary> library = []() -> std::unique_ptr<SherpaLibrary> {
        QByteArray error;
        void *handle = RuntimeLibrary::open(QUORVEL_SHERPA_LIBRARY, &error);
        if (!handle) {
            qCWarning(lcLocalASR) << "The speech runtime is not available:" << error;
            return nullptr;
        }
        auto loaded = std::make_unique<SherpaLibrary>();
// Looking up the plain name works because the functions have C linkage. The `return nullptr`
// leaves the initializer lambda, so one missing function rejects the whole library.
#define QUORVEL_SHERPA_RESOLVE(name)                                                                                   \
    loaded->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                          \
    if (!loaded->name) {                                                                                               \
        qCWarning(lcLocalASR) << "The speech runtime lacks" << #name << "- on-device dictation is off";                \
        return nullptr;                                                                                                \
    }
        QUORVEL_SHERPA_FUNCTIONS(QUORVEL_SHERPA_RESOLVE)
#undef QUORVEL_SHERPA_RESOLVE
        const char *version = loaded->SherpaOnnxGetVersionStr();
        // The configuration structs match one release's layout, so this must pass before any of
        // them is handed to the runtime.
        if (!version || QByteArray(version) != QByteArray(QUORVEL_SHERPA_VERSION)) {
            qCWarning(lcLocalASR) << "The speech runtime reports version" << version << "- on-device dictation is off";
            return nullptr;
        }
        return loaded;
    }();
    return library.get();
}

} // namespace

// Owns the native recognizer and borrows the function table. Since SpeechRecognizer is handed out
// as a shared_ptr, the native object goes when the last holder lets go.
struct SpeechRecognizer::Runtime {
    const SherpaLibrary *api = nullptr;
    const SherpaOnnxOfflineRecognizer *recognizer = nullptr;
    ~Runtime()
    {
        if (recognizer)
            api->SherpaOnnxDestroyOfflineRecognizer(recognizer);
    }
};

bool SpeechRecognizer::runtimeAvailable()
{
    return sherpa() != nullptr;
}

bool SpeechRecognizer::runtimeBuilt()
{
    return true;
}

std::shared_ptr<SpeechRecognizer> SpeechRecognizer::load(const LocalSpeechModel &model, const QString &folder)
{
    const SherpaLibrary *api = sherpa();
    if (!api)
        throw SpeechRecognizerError("On-device dictation is not available in this build.");
    // Guards the fixed indices used below: up to paths[3] for a transducer, paths[1] for CTC.
    const qsizetype needed = model.kind == LocalSpeechModel::Kind::nemoTransducer ? 4 : 2;
    if (model.files.size() != needed)
        throw SpeechRecognizerError("The on-device speech model is incomplete.");
    // Owns the bytes of the path strings. The configuration only points into them, so this vector
    // must live until the recognizer has been created.
    std::vector<QByteArray> paths;
    for (const QString &file : model.files)
        paths.push_back(QDir(folder).filePath(file).toLocal8Bit());

    SherpaOnnxOfflineRecognizerConfig config;
    std::memset(&config, 0, sizeof config); // every field the runtime reads, also the ones left unset
    config.feat_config = { 16000, 80 };
    SherpaOnnxOfflineModelConfig &m = config.model_config;
    // One family's struct is filled, and the others stay null from the memset. The token file goes
    // to the shared field, taken from index 3 or index 1.
    if (model.kind == LocalSpeechModel::Kind::nemoTransducer) {
        m.transducer = { paths[0].constData(), paths[1].constData(), paths[2].constData() };
        m.tokens = paths[3].constData();
        m.model_type = "nemo_transducer";
    } else {
        m.nemo_ctc.model = paths[0].constData();
        m.tokens = paths[1].constData();
        m.model_type = "nemo_ctc";
    }
    // Clamped to between 1 and 4 threads: 16 cores give 4, 2 cores give 2.
    m.num_threads = std::max(1, std::min(4, QThread::idealThreadCount()));
    m.provider = "cpu";
    config.decoding_method = "greedy_search";

    const SherpaOnnxOfflineRecognizer *recognizer = api->SherpaOnnxCreateOfflineRecognizer(&config);
    if (!recognizer)
        throw SpeechRecognizerError("The on-device speech model could not be loaded.");
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<SpeechRecognizer> loaded(new SpeechRecognizer());
    loaded->m_runtime = std::make_unique<Runtime>();
    loaded->m_runtime->api = api;
    loaded->m_runtime->recognizer = recognizer;
    return loaded;
}

// A fresh stream for each call keeps one clip's audio out of the next, while the costly loaded
// model is reused. The order is fixed: accept the samples, decode, then fetch the result.
QString SpeechRecognizer::recognize(const std::vector<float> &samples) const
{
    const SherpaLibrary &api = *m_runtime->api;
    const SherpaOnnxOfflineStream *stream = api.SherpaOnnxCreateOfflineStream(m_runtime->recognizer);
    if (!stream)
        throw SpeechRecognizerError("On-device dictation could not start.");
    api.SherpaOnnxAcceptWaveformOffline(stream, 16000, samples.data(), int32_t(samples.size()));
    api.SherpaOnnxDecodeOfflineStream(m_runtime->recognizer, stream);
    const SherpaOnnxOfflineRecognizerResultText *result = api.SherpaOnnxGetOfflineStreamResult(stream);
    // Copied into a QString before the result is destroyed, because the text belongs to it. A
    // missing result or null text becomes an empty string, which looks the same to the caller as a
    // clip with no speech.
    QString text = result && result->text ? QString::fromUtf8(result->text) : QString();
    if (result)
        api.SherpaOnnxDestroyOfflineRecognizerResult(result);
    api.SherpaOnnxDestroyOfflineStream(stream);
    return text;
}

#else

// Empty, but still needed: the unique_ptr member requires a complete type where the destructor is
// defined.
struct SpeechRecognizer::Runtime { };

bool SpeechRecognizer::runtimeAvailable()
{
    return false;
}

bool SpeechRecognizer::runtimeBuilt()
{
    return false;
}

// As load() is the only function that constructs a SpeechRecognizer, no instance exists in this
// configuration and the recognize() below serves just to complete the class.
std::shared_ptr<SpeechRecognizer> SpeechRecognizer::load(const LocalSpeechModel &, const QString &)
{
    throw SpeechRecognizerError("On-device dictation is not available in this build.");
}

QString SpeechRecognizer::recognize(const std::vector<float> &) const
{
    return {};
}

#endif

// Defaulted here and not in the header, where Runtime is still incomplete and the unique_ptr could
// not delete it.
SpeechRecognizer::~SpeechRecognizer() = default;
