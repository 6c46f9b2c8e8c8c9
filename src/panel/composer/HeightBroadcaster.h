// The root view's height reports to the shell: at most one pending at a time, a burst of changes
// closer than 32 ms giving one report, and nothing while the user resizes the panel by hand.
#pragma once

#include "base/async/Clock.h"
#include "base/async/TaskHandle.h"

#include <QObject>

#include <functional>

/// @brief Schedules the compact panel's content-height report.
class HeightBroadcaster : public QObject {
    Q_OBJECT

public:
    /// `report` computes the height and posts it (it decides itself what chat mode reports).
    explicit HeightBroadcaster(std::function<void()> report, Clock &clock = systemClock(), QObject *parent = nullptr);

    /// While true nothing is scheduled; ending a resize reports nothing by itself.
    void setManuallyResizing(bool resizing) { m_isManuallyResizing = resizing; }
    [[nodiscard]] bool isManuallyResizing() const { return m_isManuallyResizing; }

    /// A report 32 ms from now, replacing the pending one.
    void scheduleHeightBroadcast();
    /// The number of application suggestions changed: a report at once, or after 0.24 s when
    /// `delay` (a shrinking list in an empty panel).
    void applicationCountChanged(bool delay);
    /// The conversation's content came or went: the pending report is dropped and one follows on
    /// the next turn of the event loop.
    void reportOnNextTurn();

private:
    std::function<void()> m_report;
    Clock &m_clock;
    bool m_isManuallyResizing = false;
    TaskHandle m_pending;
};
