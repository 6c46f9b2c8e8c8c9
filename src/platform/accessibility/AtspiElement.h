// Accessibility elements of other applications over AT-SPI2, in the role vocabulary the page read uses.
#pragma once

#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QMutex>

namespace Atspi {

/// Whether the accessibility bus is enabled and answers.
[[nodiscard]] bool available();

/// The application element of a process, its calls bounded by `timeoutMs`; null when the process
/// exposes no accessible application. Calls through it hold a process-wide lock.
[[nodiscard]] AccessibleElementPtr application(qint32 pid, int timeoutMs);

/// The lock every libatspi call holds (one shared connection and time-out setting).
[[nodiscard]] QRecursiveMutex &lock();

/// Holds the lock for one libatspi call and sets that call's time-out. The setting is process-wide,
/// so each call states its own: reads with different time-outs (a page walk, a priming read) may
/// then interleave on two threads without one running under the other's.
class Call {
public:
    explicit Call(int timeoutMs);

private:
    QMutexLocker<QRecursiveMutex> m_lock;
};

} // namespace Atspi
