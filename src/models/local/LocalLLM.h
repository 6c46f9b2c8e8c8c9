// The on-device language model the background jobs run on.
#pragma once

#include "base/async/TaskHandle.h"
#include "models/local/LocalLLMTier.h"
#include "models/local/ModelHubClient.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class LlamaModel;
class SerialExecutor;

/// @brief Downloads, loads, runs and unloads the 4-bit model of the tier in force.
///
/// One prompt in, one cleaned answer out; no streaming, no state between calls. The model stays
/// loaded while in use and is unloaded 30 seconds after the last generation began. Loading and
/// generating run on a worker of its own; call every member on the main thread.
///
/// Loads are not shared: a call that finds nothing loaded while another load runs starts its own,
/// and the load that finishes last is kept. A generation under way keeps the model it started with
/// even when it is unloaded meanwhile.
class LocalLLM {
public:
    using Tier = LocalLLMTier;
    using Progress = ModelHubClient::Progress;
    /// The loaded model with its tokenizer.
    using Container = std::shared_ptr<LlamaModel>;

    /// What the model is taken from; tests point these at fakes.
    struct Options {
        Clock *clock = nullptr; ///< null: the system clock
        QString hubCacheRoot; ///< empty: ModelHubCache::defaultRoot()
        std::function<LocalLLMTiers::HubFile(Tier)> hubFile; ///< null: LocalLLMTiers::hubFile
        std::function<Tier()> currentTier; ///< null: LocalLLMTiers::current()
    };

    /// The real model: system clock, default hub cache, the shared settings and endpoints.
    LocalLLM();
    explicit LocalLLM(Options options);
    ~LocalLLM();
    LocalLLM(const LocalLLM &) = delete;
    LocalLLM &operator=(const LocalLLM &) = delete;

    /// The process-wide instance, made on first use with nothing loaded.
    [[nodiscard]] static LocalLLM &shared();

    /// Downloads (when needed) and loads the current tier's model, then records
    /// "localLLMInstalled". The model stays loaded with no idle timer. Throws on failure, leaving
    /// the flag as it was.
    QCoro::Task<void> install(Progress progress = {});
    /// Records the model as not installed, unloads it and deletes the weights of every tier.
    void remove();
    /// The model's answer to `prompt` (reasoning blocks removed, trimmed), loading it when needed.
    /// Starts the idle timer as generation begins. Throws on failure.
    QCoro::Task<QString> generate(QString prompt, int maxTokens, float temperature);
    /// The current tier's model, loading it (and unloading another tier's) when needed. Stops a
    /// pending idle unload first.
    QCoro::Task<Container> ensureLoaded(Progress progress = {});
    /// Restarts the idle timer: the model is unloaded 30 seconds from now.
    void scheduleUnload();
    /// Drops the model; does nothing when none is loaded.
    void unload();

    /// The tier in force now (read anew at every call).
    [[nodiscard]] Tier currentTier() const;
    /// The tier whose model is loaded, if any.
    [[nodiscard]] std::optional<Tier> loadedTier() const { return m_loadedTier; }
    /// Whether an idle unload is pending.
    [[nodiscard]] bool unloadPending() const { return m_unloadTask.isRunning(); }

    /// How long the model stays loaded after a generation begins.
    static constexpr std::chrono::seconds idleUnloadDelay { 30 };

private:
    void removeWeights(Tier tier);
    [[nodiscard]] LocalLLMTiers::HubFile hubFileFor(Tier tier) const;
    [[nodiscard]] QString cacheRoot() const;

    Options m_options;
    Clock *m_clock;
    std::unique_ptr<SerialExecutor> m_executor;
    Container m_container;
    std::optional<Tier> m_loadedTier;
    TaskHandle m_unloadTask;
    /// Expires with this object; the idle timer holds it weakly.
    std::shared_ptr<LocalLLM *> m_self;
};
