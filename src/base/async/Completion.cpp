#include "base/async/Completion.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace AsyncDetail {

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
    // The anchor lives until the coroutine has resumed; it is deleted later, not inside its own
    // event.
    QMetaObject::invokeMethod(
        anchor,
        [handle, anchor] {
            anchor->deleteLater();
            handle.resume();
        },
        Qt::QueuedConnection);
}

} // namespace AsyncDetail
