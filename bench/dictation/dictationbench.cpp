// Dictation clean-up of a 300-word spoken transcript: the whole rule pass against one ICU
// replace-all pass over the same text (the baseline), in the same program. And on-device
// transcription of a 10 s 48 kHz clip with a tiny real model, against the speech runtime's bare
// C API decoding the same clip already at 16 kHz.
#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <random>
#include <vector>

#include "BenchRepetitions.h"
#include "BestTimeReporter.h"
#include "MedianReporter.h"
#include "base/Endpoints.h"
#include "dictation/DictationCleanup.h"
#include "dictation/LocalTranscriber.h"
#include "dictation/SpeechAudio.h"
#include "models/local/ModelHubCache.h"
#include "support/FakeHttpServer.h"
#include "support/TinyOnnxCtcModel.h"

#ifdef QUORVEL_HAVE_SHERPA
#include "dictation/SherpaOnnxApi.h"
#endif

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Counts picks from the two lists, not spoken words: "the the" is one pick.
constexpr int transcriptWords = 300;

// Speech-like text: ordinary words with hesitation sounds, doubled words and hedges between
// commas at a fixed seeded rate, sentences of 8 to 20 words.
QString spokenTranscript(int words)
{
    static const QStringList plain = { u"so"_s, u"we"_s, u"should"_s, u"ship"_s, u"the"_s, u"release"_s,
        u"on"_s, u"Tuesday"_s, u"because"_s, u"review"_s, u"is"_s, u"done"_s, u"and"_s, u"tests"_s, u"pass"_s,
        u"it"_s, u"looks"_s, u"fine"_s, u"to"_s, u"me"_s, u"today"_s, u"after"_s, u"lunch"_s, u"maybe"_s };
    static const QStringList noise
        = { u"um"_s, u"uh"_s, u", you know,"_s, u", like,"_s, u"I I"_s, u"the the"_s, u", kind of,"_s, u"erm"_s };
    // The generator's sequence for a given seed is fixed by the C++ standard, and the plain modulo
    // avoids the library distributions, whose results may differ between implementations. One more
    // or one fewer draw changes all the text after it.
    std::mt19937 random(20261217u);
    QString text;
    int inSentence = 0;
    // The remainder runs from 0 to 12, which gives the 8 to 20.
    int sentenceLength = 8 + int(random() % 13);
    for (int w = 0; w < words; ++w) {
        // The places of the noise are fixed and only the choice is drawn: picks 4, 13, 22 and so
        // on, 33 of the 300.
        if (w % 9 == 4)
            text += noise.at(int(random() % uint32_t(noise.size())));
        else
            text += plain.at(int(random() % uint32_t(plain.size())));
        // Noise picks count towards the sentence length as well.
        if (++inSentence >= sentenceLength) {
            text += u". "_s;
            inSentence = 0;
            sentenceLength = 8 + int(random() % 13);
        } else {
            text += u' ';
        }
    }
    return text;
}

const QString &transcript()
{
    // Made once, so both text benchmarks and the character count in the report refer to the same
    // string.
    static const QString text = spokenTranscript(transcriptWords);
    return text;
}

void cleanTranscript(benchmark::State &state)
{
    const QString &text = transcript();
    (void)DictationCleanup::cleanTranscript(text); // patterns compiled before timing
    for (auto _ : state) {
        QString cleaned = DictationCleanup::cleanTranscript(text);
        benchmark::DoNotOptimize(cleaned);
    }
}
BENCHMARK(cleanTranscript)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));

// One case-insensitive ICU replace-all of whitespace runs over the same text, with the same
// conversions in and out: the cost of a single step of the pass.
void onePassBaseline(benchmark::State &state)
{
    const QString &text = transcript();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    // Compiled once, outside the loop, to match the primed patterns of cleanTranscript: neither
    // side's time includes compiling.
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(u"\\s{2,}"), UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status)) {
        state.SkipWithError("pattern");
        return;
    }
    for (auto _ : state) {
        // Both sides hold UTF-16, so this is a plain copy. It needs a name and must outlive the
        // matcher, which refers to the input instead of copying it.
        const icu::UnicodeString input(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        // Fresh on each iteration, because ICU calls do nothing when handed a status that already
        // holds a failure.
        UErrorCode runStatus = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, runStatus));
        // Only runs of two or more match: "a", two spaces, "b" becomes "a b", while a single space
        // is left as it is.
        const icu::UnicodeString out = matcher->replaceAll(icu::UnicodeString(u" "), runStatus);
        // The length is passed because ICU's buffer need not end in a null character.
        QString result(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(onePassBaseline)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));

// A voiced clip: a 220 Hz tone with its harmonics, loud enough for the tiny model to hear words.
std::vector<float> voicedClip(int rate, double seconds)
{
    // 48,000 Hz for 10 s gives 480,000 samples.
    std::vector<float> samples(std::size_t(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Time is derived from the sample's position, so the pitch stays the same at any rate.
        const double t = double(i) / rate;
        // The amplitudes add up to at most 0.35, well inside the range of -1 to 1, so nothing
        // clips.
        samples[i] = float(0.2 * std::sin(2 * M_PI * 220 * t) + 0.1 * std::sin(2 * M_PI * 440 * t)
            + 0.05 * std::sin(2 * M_PI * 880 * t));
    }
    return samples;
}

/// The tiny model served by a local hub and installed into a temporary cache.
struct TinySpeech {
    // Members are destroyed in reverse order: the transcriber goes first, then the endpoint
    // override, then the server and the directory they depend on. Keep this order.
    QTemporaryDir dir;
    FakeHttpServer server;
    std::unique_ptr<Endpoints::ScopedOverride> hub;
    std::unique_ptr<LocalTranscriber> transcriber;
    QString folder;
    // Set only at the end of the constructor. While it is false the transcriber may be null and
    // the folder empty, so callers must test it first.
    bool ready = false;

    TinySpeech()
    {
        if (!LocalTranscriber::supported() || !dir.isValid() || !server.start())
            return;
        // Has to be in place before install() runs, so that the download asks the local server.
        hub = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::modelHub, server.baseUrl());
        const QString repo = u"tiny/speech-ctc"_s;
        // The order matters: the options below take entry 0 as the model and entry 1 as the
        // tokens.
        const QList<QPair<QString, QByteArray>> files { { u"model.onnx"_s, TinyOnnxCtcModel::modelBytes(-13.5f) },
            { u"tokens.txt"_s, TinyOnnxCtcModel::tokensText() } };
        // The same string is written out again in the X-Repo-Commit header and in the snapshot
        // folder's path. All three must agree.
        const QString commit = u"89abcdef0123456789abcdef0123456789abcdef"_s;
        QJsonArray tree;
        for (const auto &[name, body] : files) {
            // Computed from the body and used twice, as the oid in the file tree and, in quotes,
            // as the linked ETag, so both follow when the model's bytes change.
            const QByteArray hash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
            tree.append(QJsonObject { { u"path"_s, name }, { u"lfs"_s, QJsonObject { { u"oid"_s, QString::fromLatin1(hash) } } } });
            server.on("*", u"/"_s + repo + u"/resolve/main/"_s + name)
                .reply(FakeHttpResponse::bytesWithRanges(body)
                        .withHeader("X-Repo-Commit", "89abcdef0123456789abcdef0123456789abcdef")
                        .withHeader("X-Linked-Etag", '"' + hash + '"'));
        }
        // The branch name is answered with a commit, and the tree is served under that commit
        // rather than under main.
        server.on("GET", u"/api/models/"_s + repo + u"/revision/main"_s)
            .reply(FakeHttpResponse::json(QJsonObject { { u"sha"_s, commit } }));
        // Registered after the loop, once the tree lists both files.
        server.on("GET", u"/api/models/"_s + repo + u"/tree/"_s + commit).reply(FakeHttpResponse::json(tree));
        LocalTranscriber::Options options;
        options.hubCacheRoot = dir.filePath(u"hub"_s);
        options.model = LocalSpeechModel { LocalSpeechModel::Kind::nemoCtc, repo, u"main"_s, { files[0].first, files[1].first } };
        transcriber = std::make_unique<LocalTranscriber>(options);
        try {
            // Blocks while an event loop runs, so a QCoreApplication must exist by now. A failed
            // install leaves ready false, and the speech benchmarks are then skipped with a
            // message.
            QCoro::waitFor(transcriber->install());
        } catch (const std::exception &) {
            return;
        }
        // Where the installed files lie, for bareDecode to open them directly.
        folder = ModelHubCache(options.hubCacheRoot).repositoryFolder(repo) + u"/snapshots/89abcdef0123456789abcdef0123456789abcdef"_s;
        ready = true;
    }
};

TinySpeech &tinySpeech()
{
    // Made on first use, inside a benchmark, and so after main has created the application object.
    // Both speech benchmarks share the one install.
    static TinySpeech speech;
    return speech;
}

void transcribeSamples(benchmark::State &state)
{
    TinySpeech &speech = tinySpeech();
    if (!speech.ready) {
        state.SkipWithError("the speech runtime or the tiny model is not available");
        return;
    }
    const std::vector<float> clip = voicedClip(48000, 10);
    for (auto _ : state) {
        // Waits for the whole result, so the time covers everything from the 48 kHz samples to the
        // text.
        QString text = QCoro::waitFor(speech.transcriber->transcribe(clip, 48000));
        benchmark::DoNotOptimize(text);
    }
}
// Wall time, because work done on other threads would not show in the CPU time of the thread that
// waits.
BENCHMARK(transcribeSamples)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(9));

// The runtime alone: the same model, a fresh stream per clip, the clip already at 16 kHz.
void bareDecode(benchmark::State &state)
{
#ifdef QUORVEL_HAVE_SHERPA
    TinySpeech &speech = tinySpeech();
    if (!speech.ready) {
        state.SkipWithError("the speech runtime or the tiny model is not available");
        return;
    }
    // Converted before the loop, to about 160,000 samples, so the baseline does not pay for the
    // change of rate.
    const std::vector<float> clip = *SpeechAudio::toModelRate(voicedClip(48000, 10), 48000);
    // The config keeps bare pointers into these arrays, so they need names and must live until the
    // recognizer has been created.
    const QByteArray model = QDir(speech.folder).filePath(u"model.onnx"_s).toLocal8Bit();
    const QByteArray tokens = QDir(speech.folder).filePath(u"tokens.txt"_s).toLocal8Bit();
    SherpaOnnxOfflineRecognizerConfig config;
    // Leaves every field not set below at null or zero; otherwise the C API would read whatever
    // was on the stack.
    std::memset(&config, 0, sizeof config);
    config.feat_config = { 16000, 80 };
    config.model_config.nemo_ctc.model = model.constData();
    config.model_config.tokens = tokens.constData();
    // Between 1 and 4 threads: 2 cores give 2, 16 give 4.
    config.model_config.num_threads = std::max(1, std::min(4, QThread::idealThreadCount()));
    config.model_config.provider = "cpu";
    config.model_config.model_type = "nemo_ctc";
    config.decoding_method = "greedy_search";
    // Loading the model happens once, outside the timing. A null result means it failed, and there
    // is nothing to free then.
    const SherpaOnnxOfflineRecognizer *recognizer = SherpaOnnxCreateOfflineRecognizer(&config);
    if (!recognizer) {
        state.SkipWithError("the tiny model did not load");
        return;
    }
    for (auto _ : state) {
        const SherpaOnnxOfflineStream *stream = SherpaOnnxCreateOfflineStream(recognizer);
        SherpaOnnxAcceptWaveformOffline(stream, 16000, clip.data(), int32_t(clip.size()));
        SherpaOnnxDecodeOfflineStream(recognizer, stream);
        const SherpaOnnxOfflineRecognizerResultText *result = SherpaOnnxGetOfflineStreamResult(stream);
        // The text is copied into a QString before the result that owns it is destroyed below.
        QString text = QString::fromUtf8(result->text).trimmed();
        benchmark::DoNotOptimize(text);
        SherpaOnnxDestroyOfflineRecognizerResult(result);
        SherpaOnnxDestroyOfflineStream(stream);
    }
    // Comes last, after each iteration has released its own result and stream.
    SherpaOnnxDestroyOfflineRecognizer(recognizer);
#else
    // The function exists in both builds, so its registration below needs no condition.
    state.SkipWithError("built without the speech runtime");
#endif
}
BENCHMARK(bareDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(9));

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmarks run, since the waits in the speech ones need an event loop.
    QCoreApplication app(argc, argv);
    BestTimeReporter reporter(BestTimeReporter::Time::real);
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;

    const auto clean = reporter.best.find("cleanTranscript");
    const auto pass = reporter.best.find("onePassBaseline");
    // A ratio needs both sides. If a filter left one out, this section is skipped and the exit
    // code is still 0.
    if (clean != reporter.best.end() && pass != reporter.best.end()) {
        std::printf("\ncleanTranscript of %d words (%lld characters), wall time (best of the repetitions):\n",
            transcriptWords, static_cast<long long>(transcript().size()));
        std::printf("  one ICU replace pass (baseline): %8.1f us\n", pass->second * 1e6);
        std::printf("  cleanTranscript (11 passes + capitals): %8.1f us\n", clean->second * 1e6);
        // Times are kept in seconds, so 0.002 is the 2 ms target. A missed target is only printed
        // and does not change the exit code.
        std::printf("  ratio: %.2f; target: the whole pass under 2 ms (%s)\n", clean->second / pass->second,
            clean->second < 0.002 ? "met" : "missed");
    }
    const auto local = reporter.best.find("transcribeSamples");
    const auto bare = reporter.best.find("bareDecode");
    if (local != reporter.best.end() && bare != reporter.best.end()) {
        std::printf("\nOn-device transcription of a 10 s clip, tiny model, wall time (best of the repetitions):\n");
        std::printf("  bare C API decode at 16 kHz (baseline): %8.2f ms\n", bare->second * 1e3);
        std::printf("  transcribe(samples:) at 48 kHz: %8.2f ms\n", local->second * 1e3);
        // For example, 50 ms against 40 ms is 1.25 and met, while 60 ms against 40 ms is 1.50 and
        // missed.
        std::printf("  ratio: %.2f; target: at most 1.3 (%s)\n", local->second / bare->second,
            local->second / bare->second <= 1.3 ? "met" : "missed");
    }
    return 0;
}
