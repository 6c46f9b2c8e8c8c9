#include "base/async/Clock.h"

#include "base/async/AsyncLogging.h"
#include "base/async/Cancellation.h"
#include "base/async/Completion.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/timerfd.h>
#include <unistd.h>

using namespace std::chrono_literals;

Clock::~Clock() = default;

namespace {

std::chrono::nanoseconds bootTime()
{
    timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

/// Calls `fire` once the boot-time clock reaches `deadline`. A timerfd on CLOCK_BOOTTIME keeps the
/// deadline across a system suspend; should no descriptor be available, a QTimer stands in.
class BootTimer {
public:
    BootTimer(std::chrono::nanoseconds deadline, std::function<void()> fire)
    {
        m_fd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd >= 0) {
            itimerspec spec {};
            spec.it_value.tv_sec = static_cast<time_t>(deadline.count() / 1'000'000'000);
            spec.it_value.tv_nsec = static_cast<long>(deadline.count() % 1'000'000'000);
            if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr) == 0) {
                m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
                QSocketNotifier *notifier = m_notifier.get();
                QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd = m_fd, notifier, fire] {
                    std::uint64_t expirations = 0;
                    if (::read(fd, &expirations, sizeof expirations) < 0 && errno == EAGAIN)
                        return;
                    notifier->setEnabled(false);
                    fire();
                });
                return;
            }
            ::close(m_fd);
            m_fd = -1;
        }
        qCWarning(lcAsync) << "No boot-time timer available, falling back to a plain timer; errno" << errno;
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), fire);
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - bootTime());
        m_timer->start(std::max(remaining, 0ms));
    }
    BootTimer(const BootTimer &) = delete;
    BootTimer &operator=(const BootTimer &) = delete;
    ~BootTimer()
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_timer;
};

class SystemClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override { return bootTime(); }
    QDateTime wallNow() const override { return QDateTime::currentDateTime(); }

    QCoro::Task<void> sleep(std::chrono::nanoseconds duration, std::stop_token token) override
    {
        throwIfCancelled(token);
        if (duration <= 0ns)
            co_return;
        auto done = std::make_shared<AsyncDetail::Completion<void>>();
        const BootTimer timer(bootTime() + duration, [done] { done->setValue({}); });
        const std::stop_callback onStop(token, [done] { done->setError(std::make_exception_ptr(CancelledError())); });
        auto awaiter = done->wait();
        co_await awaiter;
    }
};

} // namespace

Clock &systemClock()
{
    static SystemClock clock;
    return clock;
}
