// Generation speed of the on-device model runner against a bare llama.cpp decode loop on the same
// file, the same prompt tokens and the same thread count: 256 greedy tokens a generation, timed
// from the first sampled token to the last in both. The model is a tiny one-layer model written on
// the fly, or the GGUF file given with --model=<path> (a real 4-bit model is thousands of times
// larger). Prints tokens per second of both and their ratio (target: at least 0.9).
#include "BenchRepetitions.h"
#include "MedianReporter.h"
#include "models/local/LlamaModel.h"
#include "support/TinyGgufModel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#ifdef QUORVEL_HAVE_LLAMA
#include <llama.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int tokensPerGeneration = 256;
const QString benchPrompt = u"Summarise the meeting."_s;

struct Totals {
    int tokens = 0;
    double seconds = 0.0;
    [[nodiscard]] double perSecond() const { return seconds > 0.0 ? tokens / seconds : 0.0; }
};
Totals runnerTotals;
Totals bareTotals;

void generateTokens(benchmark::State &state, const std::shared_ptr<LlamaModel> &model)
{
    Totals totals;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model->generate(benchPrompt, tokensPerGeneration, 0.0f));
        const LlamaModel::Timing timing = model->lastTiming();
        totals.tokens += timing.generatedTokens;
        totals.seconds += timing.generationSeconds;
    }
    runnerTotals.tokens += totals.tokens;
    runnerTotals.seconds += totals.seconds;
    state.counters["tokens_per_second"] = totals.perSecond();
}

#ifdef QUORVEL_HAVE_LLAMA

struct BareModel {
    llama_model *model = nullptr;
    std::vector<llama_token> prompt;
    ~BareModel()
    {
        if (model)
            llama_model_free(model);
    }
};

/// The file loaded straight into llama.cpp and the prompt as the runner builds it (one user message
/// in the model's chat template).
std::unique_ptr<BareModel> loadBare(const QString &path)
{
    auto bare = std::make_unique<BareModel>();
    llama_model_params params = llama_model_default_params();
    params.n_gpu_layers = 0;
    bare->model = llama_model_load_from_file(QFile::encodeName(path).constData(), params);
    if (!bare->model)
        return nullptr;
    const llama_vocab *vocab = llama_model_get_vocab(bare->model);
    const char *chatTemplate = llama_model_chat_template(bare->model, nullptr);
    const QByteArray content = benchPrompt.toUtf8();
    const llama_chat_message message { "user", content.constData() };
    std::vector<char> buffer(4096);
    const int length = chatTemplate
        ? llama_chat_apply_template(chatTemplate, &message, 1, true, buffer.data(), int(buffer.size()))
        : -1;
    const QByteArray text = length > 0 && length <= int(buffer.size()) ? QByteArray(buffer.data(), length) : content;
    const int count = -llama_tokenize(vocab, text.constData(), int(text.size()), nullptr, 0, true, true);
    bare->prompt.resize(size_t(std::max(count, 0)));
    if (count <= 0
        || llama_tokenize(vocab, text.constData(), int(text.size()), bare->prompt.data(), count, true, true) != count)
        return nullptr;
    return bare;
}

/// The plain loop: a fresh context, the prompt decoded in steps of 512, then sample, convert to
/// text and decode one token at a time, as the runner does.
void bareDecodeLoop(benchmark::State &state, const BareModel *bare)
{
    const llama_vocab *vocab = llama_model_get_vocab(bare->model);
    const int threads = LlamaModel::decodeThreads();
    const int count = int(bare->prompt.size());
    Totals totals;
    for (auto _ : state) {
        llama_context_params contextParams = llama_context_default_params();
        contextParams.n_ctx = uint32_t(count + tokensPerGeneration + 1);
        contextParams.n_batch = 512;
        contextParams.n_ubatch = 512;
        contextParams.no_perf = true;
        contextParams.n_threads = threads;
        contextParams.n_threads_batch = threads;
        llama_context *context = llama_init_from_model(bare->model, contextParams);
        std::vector<llama_token> tokens = bare->prompt;
        for (int start = 0; start < count; start += 512)
            llama_decode(context, llama_batch_get_one(tokens.data() + start, std::min(512, count - start)));
        llama_sampler *sampler = llama_sampler_chain_init(llama_sampler_chain_default_params());
        llama_sampler_chain_add(sampler, llama_sampler_init_greedy());
        QByteArray answer;
        char piece[256];
        int generated = 0;
        QElapsedTimer timer;
        timer.start();
        while (generated < tokensPerGeneration) {
            llama_token token = llama_sampler_sample(sampler, context, -1);
            if (llama_vocab_is_eog(vocab, token))
                break;
            ++generated;
            const int n = llama_token_to_piece(vocab, token, piece, int(sizeof piece), 0, true);
            if (n > 0)
                answer.append(piece, n);
            if (generated == tokensPerGeneration || llama_decode(context, llama_batch_get_one(&token, 1)) != 0)
                break;
        }
        totals.seconds += double(timer.nsecsElapsed()) / 1e9;
        totals.tokens += generated;
        benchmark::DoNotOptimize(answer);
        llama_sampler_free(sampler);
        llama_free(context);
    }
    bareTotals.tokens += totals.tokens;
    bareTotals.seconds += totals.seconds;
    state.counters["tokens_per_second"] = totals.perSecond();
}

#endif

/// Takes --model=<path> out of the arguments.
QString takeModelArgument(int &argc, char **argv)
{
    constexpr const char flag[] = "--model=";
    QString path;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0)
            path = QString::fromLocal8Bit(argv[i] + sizeof flag - 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QString path = takeModelArgument(argc, argv);
    QCoreApplication app(argc, argv);
    if (!TinyGgufModel::available()) {
        std::printf("llama.cpp is not part of this build: nothing to measure\n");
        return 0;
    }
    QTemporaryDir dir;
    if (path.isEmpty()) {
        TinyGgufModel::Spec spec { { u"The "_s, u"plan "_s, u"holds"_s, u". "_s } };
        spec.loop = true;
        path = dir.filePath(u"tiny.gguf"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(TinyGgufModel::bytes(spec)) <= 0) {
            std::fprintf(stderr, "could not write the tiny model\n");
            return 1;
        }
    }
    const std::shared_ptr<LlamaModel> model = LlamaModel::load(path);
    const int repetitions = BenchRepetitions::orCommandLine(5);
    benchmark::RegisterBenchmark("runner, 256 tokens a generation", generateTokens, model)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions);
#ifdef QUORVEL_HAVE_LLAMA
    const std::unique_ptr<BareModel> bare = loadBare(path);
    if (!bare) {
        std::fprintf(stderr, "llama.cpp could not load %s\n", qPrintable(path));
        return 1;
    }
    benchmark::RegisterBenchmark("bare llama.cpp loop, 256 tokens a generation", bareDecodeLoop, bare.get())
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions);
#endif
    std::printf("threads: %d\n", LlamaModel::decodeThreads());
    // The two loops take turns (their repetitions interleaved at random), so that neither gains by
    // running first or loses to a burst of load on the machine.
    benchmark::ConsoleReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;
    if (bareTotals.perSecond() > 0.0)
        std::printf("runner %.0f tokens/s, bare loop %.0f tokens/s: ratio %.3f (target >= 0.9)\n",
            runnerTotals.perSecond(), bareTotals.perSecond(), runnerTotals.perSecond() / bareTotals.perSecond());
    return 0;
}
