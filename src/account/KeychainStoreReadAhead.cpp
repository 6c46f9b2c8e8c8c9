#include "account/KeychainStoreReadAhead.h"

#include "account/KeychainStore.h"
#include "base/async/SerialExecutor.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct ProviderKeyReadAhead::State {
    enum class Stage { waiting, reading, done, taken };

    std::mutex mutex;
    std::condition_variable finished;
    Stage stage = Stage::waiting;
    quint64 changesAtStart = 0;
    std::optional<QString> key;
    /// Set with `done`, read without the lock while the taker polls.
    std::atomic<bool> ready = false;
    /// Set once the worker has taken the read up.
    std::atomic<bool> begun = false;
};

using namespace Qt::StringLiterals;

namespace {

/// How long `take` polls for a read still running before it sleeps until the read ends.
constexpr auto keyPollTime = std::chrono::milliseconds(3);
/// How long `start` yields for the worker to take the read up.
constexpr auto startYieldTime = std::chrono::microseconds(500);

// One thread kept for key reads, so that a busy global pool never delays one; a keyring that
// hangs holds only this thread. Never destroyed: a hung read must not hold up the exit.
SerialExecutor &keyReadThread()
{
    static SerialExecutor *const executor = new SerialExecutor(u"KeyReadAhead"_s);
    return *executor;
}

} // namespace

std::shared_ptr<ProviderKeyReadAhead> ProviderKeyReadAhead::start(AIProvider provider)
{
    auto state = std::make_shared<State>();
    state->changesAtStart = KeychainStore::keyChangeCount();
    std::weak_ptr<State> weak = state;
    keyReadThread().post([weak, provider] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        {
            const std::lock_guard lock(state->mutex);
            if (state->stage != State::Stage::waiting)
                return;
            state->stage = State::Stage::reading;
        }
        state->begun.store(true, std::memory_order_release);
        std::optional<QString> key = KeychainStore::providerKey(provider);
        const std::lock_guard lock(state->mutex);
        state->key = std::move(key);
        state->stage = State::Stage::done;
        state->ready.store(true, std::memory_order_release);
        state->finished.notify_all();
    });
    // The woken worker is often queued on this thread's own CPU, where it would wait until this
    // thread blocks (at `take`, when the key is needed) unless this thread lets it run now, up to
    // where it waits on the keyring.
    const auto yieldUntil = std::chrono::steady_clock::now() + startYieldTime;
    while (!state->begun.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < yieldUntil)
        std::this_thread::yield();
    return std::shared_ptr<ProviderKeyReadAhead>(new ProviderKeyReadAhead(provider, std::move(state)));
}

ProviderKeyReadAhead::ProviderKeyReadAhead(AIProvider provider, std::shared_ptr<State> state)
    : m_provider(provider)
    , m_state(std::move(state))
{
}

ProviderKeyReadAhead::~ProviderKeyReadAhead()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->key.reset();
    if (m_state->stage == State::Stage::waiting)
        m_state->stage = State::Stage::taken;
}

std::optional<QString> ProviderKeyReadAhead::take()
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->stage == State::Stage::waiting || m_state->stage == State::Stage::taken) {
        // Not begun (the worker will see it is no longer wanted) or already handed out: read here.
        m_state->stage = State::Stage::taken;
        lock.unlock();
        return KeychainStore::providerKey(m_provider);
    }
    if (m_state->stage != State::Stage::done) {
        // A read about to end is polled for a moment before sleeping: on a busy desktop, waking a
        // sleeping thread can take longer than the rest of the read.
        lock.unlock();
        const auto pollUntil = std::chrono::steady_clock::now() + keyPollTime;
        while (!m_state->ready.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < pollUntil)
            std::this_thread::yield();
        lock.lock();
    }
    m_state->finished.wait(lock, [this] { return m_state->stage == State::Stage::done; });
    m_state->stage = State::Stage::taken;
    std::optional<QString> key = std::exchange(m_state->key, std::nullopt);
    const bool changed = KeychainStore::keyChangeCount() != m_state->changesAtStart;
    lock.unlock();
    if (changed) {
        key.reset();
        return KeychainStore::providerKey(m_provider);
    }
    return key;
}
