#include "base/async/Completion.h"

#include "base/async/PendingSaves.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <mutex>
#include <unordered_set>
#include <vector>

namespace AsyncDetail {

namespace {

// The anchors of the main thread whose wake is posted and not delivered yet. When the application
// ends before its event loop turns again, those coroutines would never run on: their frames, and
// everything the frames hold, would stay for good. The application's last routine delivers them.
struct PendingWakes {
    std::mutex mutex;
    std::unordered_set<QObject *> anchors;
    const QCoreApplication *drainedBy = nullptr;
};

/// How long the application's end waits for saves still under way on workers.
constexpr std::chrono::seconds savesAtExitBudget(3);

PendingWakes &pendingWakes()
{
    static PendingWakes *pending = new PendingWakes; // used until the very end: never destroyed
    return *pending;
}

void deliverPendingWakes()
{
    PendingWakes &pending = pendingWakes();
    // A save still on a worker posts its wake later: it is waited for (within a bound), so that the
    // coroutines behind it end instead of being left suspended with everything their frames hold.
    const QDeadlineTimer savesEnd(savesAtExitBudget);
    // A coroutine that runs on may post wakes of its own: a few rounds, until none is left.
    for (int round = 0; round < 64;) {
        std::vector<QPointer<QObject>> anchors;
        {
            std::lock_guard lock(pending.mutex);
            // Anchors go only on the main thread, which runs this: every one listed is alive.
            for (QObject *anchor : pending.anchors)
                anchors.emplace_back(anchor);
        }
        if (anchors.empty()) {
            if (PendingSaves::underWay() == 0 || savesEnd.hasExpired())
                break;
            QThread::msleep(5);
            continue;
        }
        ++round;
        for (const QPointer<QObject> &anchor : anchors) {
            if (anchor)
                QCoreApplication::sendPostedEvents(anchor, QEvent::MetaCall);
        }
        for (const QPointer<QObject> &anchor : anchors) {
            if (anchor)
                QCoreApplication::sendPostedEvents(anchor, QEvent::DeferredDelete);
        }
    }
    // A later application lists its own.
    std::lock_guard lock(pending.mutex);
    pending.drainedBy = nullptr;
}

// Lists a posted wake of the main thread (and makes sure the application delivers what is left at
// its end); false for other threads.
bool notePending(QObject *anchor)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || anchor->thread() != app->thread())
        return false;
    PendingWakes &pending = pendingWakes();
    std::lock_guard lock(pending.mutex);
    pending.anchors.insert(anchor);
    if (pending.drainedBy != app) {
        pending.drainedBy = app;
        qAddPostRoutine(deliverPendingWakes);
    }
    return true;
}

void noteDelivered(QObject *anchor)
{
    PendingWakes &pending = pendingWakes();
    std::lock_guard lock(pending.mutex);
    pending.anchors.erase(anchor);
}

} // namespace

QObject *makeAnchor()
{
    return new QObject();
}

void wakeWaiter(std::coroutine_handle<> handle, QObject *anchor, Wake wake)
{
    if (wake == Wake::inlineOnSameThread && anchor->thread() == QThread::currentThread()) {
        delete anchor;
        handle.resume();
        return;
    }
    const bool listed = notePending(anchor);
    // The anchor lives until the coroutine has resumed; it is deleted later, not inside its own
    // event.
    QMetaObject::invokeMethod(
        anchor,
        [handle, anchor, listed] {
            if (listed)
                noteDelivered(anchor);
            anchor->deleteLater();
            handle.resume();
        },
        Qt::QueuedConnection);
}

} // namespace AsyncDetail
