/*
 * Runs the report callback debounced, after an optional delay, or on the next event-loop turn. The
 * first two keep their task in m_pending, where a new request takes the place of the last, and
 * both do nothing during a manual resize.
 */
#include "panel/composer/HeightBroadcaster.h"

#include "panel/markdown/ContentHeightReport.h"

#include <QTimer>

HeightBroadcaster::HeightBroadcaster(std::function<void()> report, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_report(std::move(report))
    , m_clock(clock)
{
}

void HeightBroadcaster::scheduleHeightBroadcast()
{
    if (m_isManuallyResizing)
        return;
    m_pending = TaskHandle::start(
        [this](std::stop_token token) { return ContentHeightReport::debouncedHeightReport(token, m_report, m_clock); });
}

void HeightBroadcaster::applicationCountChanged(bool delay)
{
    if (m_isManuallyResizing)
        return;
    m_pending = TaskHandle::start([this, delay](std::stop_token token) {
        return ContentHeightReport::delayedHeightReport(token, delay, m_report, m_clock);
    });
}

void HeightBroadcaster::reportOnNextTurn()
{
    m_pending.cancel();
    // Having `this` as context keeps the callback from running once the broadcaster is destroyed.
    QTimer::singleShot(0, this, [this] { m_report(); });
}
