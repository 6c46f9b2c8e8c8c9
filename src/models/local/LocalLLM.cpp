/*
 * Holds at most one model in m_container and drives it through coroutines. A generation gets the
 * model from ensureLoaded, arms the idle timer, hands the blocking run to the executor and cleans
 * the text that comes back. A load fetches the file through the hub client, then checks its bytes
 * on the executor before the runtime opens it. m_container and m_loadedTier are set and cleared
 * together, and no lock guards them, so calls must stay on one thread.
 */
#include "models/local/LocalLLM.h"

#include "base/async/Sleep.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/SerialExecutor.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/local/LlamaModel.h"
#include "models/local/LocalLLMLogging.h"
#include "models/local/LocalLLMLogic.h"

#include <filesystem>

using namespace Qt::StringLiterals;

LocalLLM::LocalLLM()
    : LocalLLM(Options {})
{
}

// m_options is declared before m_clock, so it is already filled when the clock is picked from it.
// m_self stores this object's address, which stays valid because the class cannot be copied.
LocalLLM::LocalLLM(Options options)
    : m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : &systemClock())
    , m_executor(std::make_unique<SerialExecutor>(u"LocalLLM"_s))
    , m_self(std::make_shared<LocalLLM *>(this))
{
}

LocalLLM::~LocalLLM()
{
    // Expire the weak pointers first: a delayed call that still fires then fails to lock and
    // leaves the dying object alone.
    m_self.reset();
    m_unloadTask.cancel();
}

LocalLLM &LocalLLM::shared()
{
    // Held by a pointer that is never deleted, so no destructor runs during static teardown, when
    // other globals it uses may be gone.
    static LocalLLM *instance = new LocalLLM(); // lives until the process ends
    return *instance;
}

LocalLLM::Tier LocalLLM::currentTier() const
{
    return m_options.currentTier ? m_options.currentTier() : LocalLLMTiers::current();
}

LocalLLMTiers::HubFile LocalLLM::hubFileFor(Tier tier) const
{
    return m_options.hubFile ? m_options.hubFile(tier) : LocalLLMTiers::hubFile(tier);
}

QString LocalLLM::cacheRoot() const
{
    return m_options.hubCacheRoot.isEmpty() ? ModelHubCache::defaultRoot() : m_options.hubCacheRoot;
}

QCoro::Task<LocalLLM::Container> LocalLLM::ensureLoaded(Progress progress)
{
    // The timer is stopped before the first suspension, so an older countdown cannot drop the
    // model this call is about to return. Nothing here arms it again: a caller that wants the idle
    // unload calls scheduleUnload, as generate does.
    m_unloadTask.cancel();
    m_unloadTask = {};
    const Tier tier = currentTier();
    if (m_container && m_loadedTier == tier) {
        Container loaded = m_container; // g++ 12 moves from a member named in co_return
        co_return loaded;
    }
    // A model of another tier goes before the new one loads, so this object never holds two sets
    // of weights. If the load then throws, nothing is loaded.
    if (m_container)
        unload();

    const auto start = m_clock->now();
    const LocalLLMTiers::HubFile file = hubFileFor(tier);
    ModelHubClient client(Endpoints::shared().modelHub, ModelHubCache(cacheRoot()));
    const QStringList fileNames { file.fileName };
    const QString folder = co_await client.snapshot(file.repositoryID, file.revision, fileNames, progress);
    const QString path = folder + u'/' + file.fileName;
    const ModelHubCache cache(cacheRoot());
    // Captures values only, not this, because it runs on the executor while the main thread may
    // change the members.
    auto load = [path, cache, file] {
        // Only the bytes that were verified at download reach the runtime.
        if (!cache.holdsRecordedBytes(file.repositoryID, path)) {
            qCWarning(lcLocalLLM).noquote() << "Refused" << file.fileName << "- it does not match its checksum";
            throw LocalLLMError(
                u"The on-device model file %1 no longer matches the checksum it was downloaded "
                "with, so it was not loaded. Remove the on-device model and install it again."_s.arg(file.fileName));
        }
        return LlamaModel::load(path);
    };
    Container model = co_await m_executor->run(std::move(load));

    // The tier read before the download is stored, not the one in force now: the setting may have
    // changed during the waits, and m_loadedTier must describe the model actually held.
    m_container = model;
    m_loadedTier = tier;
    const double seconds = std::chrono::duration<double>(m_clock->now() - start).count();
    qCInfo(lcLocalLLM).noquote() << QString::asprintf(
        "%s loaded in %.*fs", qUtf8Printable(LocalLLMTiers::displayName(tier)), 1, seconds);
    co_return model;
}

QCoro::Task<QString> LocalLLM::generate(QString prompt, int maxTokens, float temperature)
{
    Container model = co_await ensureLoaded();
    // The countdown covers the run itself. With a 45 second generation, m_container is dropped at
    // 30 seconds, the copy captured below keeps the weights for the other 15, and the next call
    // loads again.
    scheduleUnload();
    auto run = [model, prompt, maxTokens, temperature] {
        // The timing is read in the same job as its run, because the next generation on this model
        // overwrites it.
        QString text = model->generate(prompt, maxTokens, temperature);
        const LlamaModel::Timing timing = model->lastTiming();
        qCDebug(lcLocalLLM) << "Generated" << timing.generatedTokens << "tokens in" << timing.generationSeconds << "s";
        return text;
    };
    const QString raw = co_await m_executor->run(std::move(run));
    co_return LocalLLMLogic::cleanedAnswer(raw);
}

void LocalLLM::scheduleUnload()
{
    m_unloadTask.cancel();
    std::weak_ptr<LocalLLM *> self = m_self;
    m_unloadTask = startDelayedCall(*m_clock, idleUnloadDelay, [self] {
        if (const auto alive = self.lock())
            (*alive)->unload();
    });
}

void LocalLLM::unload()
{
    if (!m_container)
        return;
    m_container.reset();
    m_loadedTier.reset();
    m_unloadTask.cancel();
    m_unloadTask = {};
    // The weights and their buffers are freed with the model's last reference (a generation
    // under way holds one until it ends).
    qCInfo(lcLocalLLM) << "Local LLM unloaded.";
}

QCoro::Task<void> LocalLLM::install(Progress progress)
{
    // A failed load throws out of here, so the flag below is set only once the model is in memory.
    co_await ensureLoaded(std::move(progress));
    Settings::shared().setValue(SettingsKeys::localLLMInstalled, true);
    qCInfo(lcLocalLLM).noquote() << QString::asprintf(
        "Local LLM installed: %s", qUtf8Printable(LocalLLMTiers::displayName(currentTier())));
}

void LocalLLM::remove()
{
    Settings::shared().setValue(SettingsKeys::localLLMInstalled, false);
    unload();
    // Every tier is cleared, not just the current one, since an earlier choice of tier may have
    // left its weights on disk.
    for (Tier tier : LocalLLMTiers::all)
        removeWeights(tier);
}

void LocalLLM::removeWeights(Tier tier)
{
    const ModelHubCache cache(cacheRoot());
    const QString repositoryID = hubFileFor(tier).repositoryID;
    // A malformed ID gives empty folder names; stopping here keeps them away from remove_all.
    if (!ModelHubCache::split(repositoryID))
        return;
    for (const QString &folder : { cache.repositoryFolder(repositoryID), cache.metadataFolder(repositoryID) }) {
        const std::filesystem::path path = folder.toStdString();
        std::error_code error;
        // symlink_status looks at the link itself, so a dangling link still counts as present and
        // is removed. The error_code overloads report failures without throwing, so trouble with
        // one folder does not stop the other from being deleted.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            continue;
        std::filesystem::remove_all(path, error);
        if (error) {
            qCCritical(lcLocalLLM).noquote()
                << QString::asprintf("Could not remove %s: %s", qUtf8Printable(folder), error.message().c_str());
        } else {
            qCInfo(lcLocalLLM).noquote() << QString::asprintf(
                "Removed local model weights at %s", qUtf8Printable(folder));
        }
    }
}
