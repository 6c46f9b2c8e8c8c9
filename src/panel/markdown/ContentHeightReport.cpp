#include "panel/markdown/ContentHeightReport.h"

#include "base/EventBus.h"
#include "base/async/Cancellation.h"
#include "base/async/Sleep.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace ContentHeightReport {

QCoro::Task<void> debouncedHeightReport(std::stop_token token, std::function<void()> report, Clock &clock)
{
    try {
        co_await sleep(32ms, token, clock);
    } catch (const CancelledError &) {
        co_return;
    }
    if (!token.stop_requested())
        report();
}

QCoro::Task<void> delayedHeightReport(std::stop_token token, bool delay, std::function<void()> report, Clock &clock)
{
    if (delay) {
        try {
            co_await sleep(240ms, token, clock);
        } catch (const CancelledError &) {
            co_return;
        }
    }
    if (!token.stop_requested())
        report();
}

void postContentHeight(double height, bool animated)
{
    EventBus::shared().post(
        EventNames::contentHeightChanged, QVariant(height), QVariantMap { { u"animated"_s, animated } });
}

} // namespace ContentHeightReport
