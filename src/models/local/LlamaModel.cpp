#include "models/local/LlamaModel.h"

#include "models/local/LocalLLMLogging.h"
#include "models/local/LocalLLMLogic.h"

using namespace Qt::StringLiterals;

#ifdef QUORVEL_HAVE_LLAMA

#include "models/local/GgufCheck.h"
#include "models/local/LlamaLibrary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace {

// The runtime's own lines go to the category: errors as warnings, the rest (load reports,
// per-context notes) as debug lines, off unless the category's debug output is switched on. A line
// may come in pieces ("continued" pieces, such as progress dots); it is sent once complete. Lines
// are cut short: they name the model's metadata and sizes, never the prompt.
void forwardLog(ggml_log_level level, const char *text, void *)
{
    struct PendingLine {
        QByteArray text;
        ggml_log_level level = GGML_LOG_LEVEL_INFO;
    };
    thread_local PendingLine pending;
    const auto flush = [] {
        QByteArray line = pending.text.trimmed();
        pending.text.clear();
        if (line.isEmpty())
            return;
        constexpr qsizetype longestLine = 300;
        if (line.size() > longestLine)
            line = line.left(longestLine) + "...";
        if (pending.level == GGML_LOG_LEVEL_ERROR)
            qCWarning(lcLocalLLM).noquote() << "llama.cpp:" << line;
        else
            qCDebug(lcLocalLLM).noquote() << "llama.cpp:" << line;
    };
    if (level != GGML_LOG_LEVEL_CONT) {
        flush();
        pending.level = level;
    }
    pending.text += text ? text : "";
    if (pending.text.endsWith('\n'))
        flush();
}

// The physical cores this process may run on (hyper-threads share a core's arithmetic units and
// only slow a decode down), within ggml's own thread limit.
int physicalCoreCount()
{
    static const int count = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return std::max(1, QThread::idealThreadCount());
        std::set<std::pair<QByteArray, QByteArray>> cores;
        int cpus = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed))
                continue;
            ++cpus;
            const QString topology = u"/sys/devices/system/cpu/cpu%1/topology/"_s.arg(cpu);
            QFile package(topology + u"physical_package_id"_s);
            QFile core(topology + u"core_id"_s);
            if (!package.open(QIODevice::ReadOnly) || !core.open(QIODevice::ReadOnly))
                cores.emplace(QByteArray::number(cpu), QByteArray()); // no topology: count the processor
            else
                cores.emplace(package.readAll().trimmed(), core.readAll().trimmed());
        }
        const int physical = cores.empty() ? std::max(cpus, 1) : int(cores.size());
        return std::clamp(physical, 1, GGML_MAX_N_THREADS);
    }();
    return count;
}

// The prebuilt libraries load their CPU code as a plug-in that suits this processor, from the
// folder the llama library itself was loaded from.
void initialiseOnce(const LlamaLibrary &api)
{
    static std::once_flag once;
    std::call_once(once, [&api] {
        api.llama_log_set(forwardLog, nullptr);
        if (api.ggml_backend_dev_count() == 0) {
            Dl_info info {};
            if (dladdr(reinterpret_cast<void *>(api.llama_backend_init), &info) != 0 && info.dli_fname) {
                const QByteArray folder
                    = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath().toLocal8Bit();
                api.ggml_backend_load_all_from_path(folder.constData());
            }
        }
        if (api.ggml_backend_dev_count() == 0)
            api.ggml_backend_load_all();
        api.llama_backend_init();
    });
}

// Only ever made once the library is loaded.
struct ContextDeleter {
    void operator()(llama_context *c) const { LlamaLibrary::get()->llama_free(c); }
};
struct SamplerDeleter {
    void operator()(llama_sampler *s) const { LlamaLibrary::get()->llama_sampler_free(s); }
};

} // namespace

struct LlamaModel::Handle {
    llama_model *model = nullptr;
    ~Handle()
    {
        if (model)
            LlamaLibrary::get()->llama_model_free(model);
    }
};

std::shared_ptr<LlamaModel> LlamaModel::load(const QString &path)
{
    const LlamaLibrary *api = LlamaLibrary::get();
    if (!api)
        throw LocalLLMError(u"The on-device model is not available: its library is missing."_s);
    initialiseOnce(*api);
    if (api->ggml_backend_dev_count() == 0)
        throw LocalLLMError(u"The on-device model cannot run: no compute backend was found."_s);
    // The runtime aborts the process on some damaged files: refuse those first.
    if (const std::optional<QString> problem = GgufCheck::problem(path)) {
        qCWarning(lcLocalLLM).noquote() << "Refused" << QFileInfo(path).fileName() << "-" << *problem;
        throw LocalLLMError(u"The on-device model file %1 is damaged and was not loaded. Remove the on-device "
                            "model and install it again."_s.arg(QFileInfo(path).fileName()));
    }
    llama_model_params params = api->llama_model_default_params();
    params.n_gpu_layers = 0;
    const QByteArray file = QFile::encodeName(path);
    auto handle = std::make_unique<Handle>();
    handle->model = api->llama_model_load_from_file(file.constData(), params);
    if (!handle->model)
        throw LocalLLMError(u"The on-device model could not be loaded from %1."_s.arg(QFileInfo(path).fileName()));
    return std::shared_ptr<LlamaModel>(new LlamaModel(std::move(handle)));
}

LlamaModel::LlamaModel(std::unique_ptr<Handle> handle)
    : m_handle(std::move(handle))
{
}

LlamaModel::~LlamaModel() = default;

int LlamaModel::decodeThreads()
{
    // One core left to the rest of the desktop (the window, the audio, the compositor), and no more
    // than eight: past that a decode waits on memory, not arithmetic, and on a busy machine every
    // extra thread makes each step wait for the slowest one.
    return std::clamp(physicalCoreCount() - 1, 1, 8);
}

QString LlamaModel::generate(const QString &prompt, int maxTokens, float temperature)
{
    const LlamaLibrary &api = *LlamaLibrary::get(); // loaded: this model was
    llama_model *model = m_handle->model;
    const llama_vocab *vocab = api.llama_model_get_vocab(model);

    // The prompt as one user message, no system message, thinking off.
    const char *chatTemplate = api.llama_model_chat_template(model, nullptr);
    if (!chatTemplate)
        throw LocalLLMError(u"The on-device model has no chat template."_s);
    const QByteArray content = prompt.toUtf8();
    const llama_chat_message message { "user", content.constData() };
    std::vector<char> buffer(static_cast<size_t>(content.size()) * 2 + 256);
    int length = api.llama_chat_apply_template(chatTemplate, &message, 1, true, buffer.data(), int(buffer.size()));
    if (length > int(buffer.size())) {
        buffer.resize(size_t(length));
        length = api.llama_chat_apply_template(chatTemplate, &message, 1, true, buffer.data(), int(buffer.size()));
    }
    if (length < 0)
        throw LocalLLMError(u"The on-device model's chat template is not supported."_s);
    const QByteArray text
        = LocalLLMLogic::withThinkingDisabled(QByteArray(buffer.data(), length), QByteArray(chatTemplate));

    int count = -api.llama_tokenize(vocab, text.constData(), int(text.size()), nullptr, 0, true, true);
    std::vector<llama_token> tokens(size_t(std::max(count, 0)));
    if (count <= 0
        || api.llama_tokenize(vocab, text.constData(), int(text.size()), tokens.data(), count, true, true) != count)
        throw LocalLLMError(u"The prompt could not be prepared for the on-device model."_s);

    const int budget = std::max(maxTokens, 0);
    const int trained = api.llama_model_n_ctx_train(model);
    if (trained > 0 && count + budget > trained)
        throw LocalLLMError(u"The text is too long for the on-device model."_s);

    llama_context_params contextParams = api.llama_context_default_params();
    contextParams.n_ctx = uint32_t(count + budget + 1);
    contextParams.n_batch = 512; // prefill step
    contextParams.n_ubatch = 512;
    contextParams.no_perf = true;
    contextParams.n_threads = decodeThreads();
    contextParams.n_threads_batch = decodeThreads();
    std::unique_ptr<llama_context, ContextDeleter> context(api.llama_init_from_model(model, contextParams));
    if (!context)
        throw LocalLLMError(u"The on-device model could not start a generation."_s);

    for (int start = 0; start < count; start += 512) {
        const int n = std::min(512, count - start);
        if (api.llama_decode(context.get(), api.llama_batch_get_one(tokens.data() + start, n)) != 0)
            throw LocalLLMError(u"The on-device model failed while reading the prompt."_s);
    }

    std::unique_ptr<llama_sampler, SamplerDeleter> sampler(
        api.llama_sampler_chain_init(api.llama_sampler_chain_default_params()));
    if (temperature <= 0.0f) {
        api.llama_sampler_chain_add(sampler.get(), api.llama_sampler_init_greedy());
    } else {
        api.llama_sampler_chain_add(sampler.get(), api.llama_sampler_init_temp(temperature));
        api.llama_sampler_chain_add(sampler.get(), api.llama_sampler_init_dist(LLAMA_DEFAULT_SEED));
    }

    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    int generated = 0;
    char piece[256];
    while (generated < budget) {
        llama_token token = api.llama_sampler_sample(sampler.get(), context.get(), -1);
        if (api.llama_vocab_is_eog(vocab, token))
            break;
        ++generated;
        // Special pieces are kept as text so reasoning tags reach the clean-up.
        const int n = api.llama_token_to_piece(vocab, token, piece, int(sizeof piece), 0, true);
        if (n > 0)
            answer.append(piece, n);
        if (generated == budget)
            break;
        if (api.llama_decode(context.get(), api.llama_batch_get_one(&token, 1)) != 0)
            throw LocalLLMError(u"The on-device model failed while writing its answer."_s);
    }
    m_timing = { count, generated, double(timer.nsecsElapsed()) / 1e9 };
    return QString::fromUtf8(answer);
}

#else // no llama.cpp in this build

struct LlamaModel::Handle { };

std::shared_ptr<LlamaModel> LlamaModel::load(const QString &)
{
    throw LocalLLMError(u"The on-device model is not part of this build."_s);
}

LlamaModel::LlamaModel(std::unique_ptr<Handle> handle)
    : m_handle(std::move(handle))
{
}

LlamaModel::~LlamaModel() = default;

int LlamaModel::decodeThreads()
{
    return 1;
}

QString LlamaModel::generate(const QString &, int, float)
{
    throw LocalLLMError(u"The on-device model is not part of this build."_s);
}

#endif
