#include "base/async/PendingSaves.h"

#include "base/async/RunEventsUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <atomic>
#include <utility>
#include <vector>

namespace PendingSaves {

namespace {

std::atomic<int> &counter()
{
    // Never destroyed: workers may still end a scope while the process exits.
    static auto *count = new std::atomic<int>(0);
    return *count;
}

struct Flush {
    QPointer<QObject> context;
    std::function<void()> run;
};

std::vector<Flush> &flushes()
{
    static auto *list = new std::vector<Flush>();
    return *list;
}

} // namespace

Scope::Scope()
{
    counter().fetch_add(1);
}

Scope::Scope(Scope &&other) noexcept
    : m_active(std::exchange(other.m_active, false))
{
}

Scope &Scope::operator=(Scope &&other) noexcept
{
    if (this != &other) {
        if (m_active)
            counter().fetch_sub(1);
        m_active = std::exchange(other.m_active, false);
    }
    return *this;
}

Scope::~Scope()
{
    if (m_active)
        counter().fetch_sub(1);
}

int underWay()
{
    return counter().load();
}

void addFlush(QObject *context, std::function<void()> flush)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    std::erase_if(flushes(), [](const Flush &f) { return f.context.isNull(); });
    flushes().push_back({ context, std::move(flush) });
}

bool finishAll(std::chrono::milliseconds budget)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    const std::vector<Flush> now = flushes();
    for (const Flush &flush : now) {
        if (flush.context)
            flush.run();
    }
    // The saves end on their workers and are acknowledged on this thread's event loop; a save that
    // waited for a read is queued from it too.
    return runEventsUntil([] { return underWay() == 0; }, budget);
}

} // namespace PendingSaves
