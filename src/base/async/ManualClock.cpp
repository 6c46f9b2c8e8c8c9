#include "base/async/ManualClock.h"

#include "base/async/Cancellation.h"

#include <algorithm>

using namespace std::chrono_literals;

ManualClock::ManualClock(std::chrono::nanoseconds start, QDateTime wallStart)
    : m_now(start)
    , m_wallAnchorMono(start)
    , m_wallAnchor(std::move(wallStart))
{
}

ManualClock::~ManualClock()
{
    std::vector<Sleeper> sleepers;
    {
        std::lock_guard lock(m_mutex);
        sleepers.swap(m_sleepers);
    }
    for (const Sleeper &sleeper : sleepers)
        sleeper.done->setError(std::make_exception_ptr(CancelledError()));
}

std::chrono::nanoseconds ManualClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

QDateTime ManualClock::wallNow() const
{
    std::lock_guard lock(m_mutex);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_wallAnchorMono);
    return m_wallAnchor.addMSecs(elapsed.count());
}

QCoro::Task<void> ManualClock::sleep(std::chrono::nanoseconds duration, std::stop_token token)
{
    throwIfCancelled(token);
    if (duration <= 0ns)
        co_return;
    auto done = std::make_shared<AsyncDetail::Completion<void>>();
    {
        std::lock_guard lock(m_mutex);
        m_sleepers.push_back({ m_now + duration, m_nextSequence++, done });
    }
    // Only `done` is touched from here on: the clock may be gone by the time this resumes.
    const std::stop_callback onStop(token, [done] { done->setError(std::make_exception_ptr(CancelledError())); });
    auto awaiter = done->wait();
    co_await awaiter;
}

void ManualClock::advance(std::chrono::nanoseconds by)
{
    if (by <= 0ns)
        return;
    std::chrono::nanoseconds target;
    {
        std::lock_guard lock(m_mutex);
        target = m_now + by;
    }
    for (;;) {
        std::shared_ptr<AsyncDetail::Completion<void>> due;
        {
            std::lock_guard lock(m_mutex);
            pruneLocked();
            const auto next
                = std::min_element(m_sleepers.begin(), m_sleepers.end(), [](const Sleeper &a, const Sleeper &b) {
                      return a.deadline != b.deadline ? a.deadline < b.deadline : a.sequence < b.sequence;
                  });
            if (next == m_sleepers.end() || next->deadline > target)
                break;
            m_now = std::max(m_now, next->deadline);
            due = next->done;
            m_sleepers.erase(next);
        }
        // Runs the sleeper up to its next suspension, which may begin another sleep on this clock.
        due->setValue({}, AsyncDetail::Wake::inlineOnSameThread);
    }
    std::lock_guard lock(m_mutex);
    m_now = std::max(m_now, target);
}

void ManualClock::setWallNow(const QDateTime &wallNow)
{
    std::lock_guard lock(m_mutex);
    m_wallAnchor = wallNow;
    m_wallAnchorMono = m_now;
}

int ManualClock::pendingSleepers() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(
        m_sleepers.begin(), m_sleepers.end(), [](const Sleeper &sleeper) { return !sleeper.done->isDone(); }));
}

std::optional<std::chrono::nanoseconds> ManualClock::nextDeadline() const
{
    std::lock_guard lock(m_mutex);
    std::optional<std::chrono::nanoseconds> next;
    for (const Sleeper &sleeper : m_sleepers) {
        if (!sleeper.done->isDone() && (!next || sleeper.deadline < *next))
            next = sleeper.deadline;
    }
    return next;
}

QDateTime ManualClock::defaultWallStart()
{
    return QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
}

void ManualClock::pruneLocked()
{
    std::erase_if(m_sleepers, [](const Sleeper &sleeper) { return sleeper.done->isDone(); });
}
