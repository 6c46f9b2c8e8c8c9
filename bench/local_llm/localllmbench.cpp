// Generation speed of the on-device model runner: a tiny one-layer model (written on the fly) asked
// for 256 tokens at a time on the CPU. Prints tokens per second; the figure is for the record (a
// real 4-bit model is thousands of times larger).
#include "models/local/LlamaModel.h"
#include "support/TinyGgufModel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void generateTokens(benchmark::State &state, const std::shared_ptr<LlamaModel> &model)
{
    int tokens = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model->generate(u"Summarise the meeting."_s, 256, 0.0f));
        const LlamaModel::Timing timing = model->lastTiming();
        tokens += timing.generatedTokens;
        seconds += timing.generationSeconds;
    }
    state.counters["tokens_per_second"] = seconds > 0.0 ? tokens / seconds : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!TinyGgufModel::available()) {
        std::printf("llama.cpp is not part of this build: nothing to measure\n");
        return 0;
    }
    TinyGgufModel::Spec spec { { u"The "_s, u"plan "_s, u"holds"_s, u". "_s } };
    spec.loop = true;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"tiny.gguf"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(TinyGgufModel::bytes(spec)) <= 0) {
        std::fprintf(stderr, "could not write the tiny model\n");
        return 1;
    }
    file.close();
    const std::shared_ptr<LlamaModel> model = LlamaModel::load(path);

    benchmark::RegisterBenchmark("tiny model, 256 tokens a generation", generateTokens, model)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
