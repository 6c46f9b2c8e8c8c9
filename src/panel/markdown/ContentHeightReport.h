// The timing of the panel's content-height reports: a burst of size changes gives one report.
#pragma once

#include "base/async/Clock.h"

#include <QCoroTask>

#include <functional>
#include <stop_token>

namespace ContentHeightReport {

/// Waits 32 ms, then reports unless the task was cancelled (a newer change supersedes it).
QCoro::Task<void> debouncedHeightReport(
    std::stop_token token, std::function<void()> report, Clock &clock = systemClock());
/// Waits 240 ms first when `delay` is set (a shrinking suggestion list in an empty panel), then
/// reports unless cancelled.
QCoro::Task<void> delayedHeightReport(
    std::stop_token token, bool delay, std::function<void()> report, Clock &clock = systemClock());
/// Posts "pravel.contentHeightChanged" with the height as object and only "animated" as user info.
void postContentHeight(double height, bool animated);

} // namespace ContentHeightReport
