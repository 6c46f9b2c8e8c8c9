#include "base/async/RunEventsUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>

bool runEventsUntil(const std::function<bool()> &done, std::chrono::milliseconds budget)
{
    const QDeadlineTimer deadline(budget);
    // Work that ends on a worker is acknowledged on this thread's event loop; the tick bounds each
    // wait for more events, so the deadline is seen.
    QTimer tick;
    tick.start(20);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}
