/*
 * Relays an inner chunk stream to a consumer while timing the silence between chunks. A pump
 * coroutine moves chunks into a queue and restarts the clock, a watchdog coroutine compares the
 * elapsed time with the current budget, and the generator yields from the queue or sleeps on a
 * completion. They meet in one shared state, whose first recorded finish decides how the stream
 * ends. The queue is emptied before that finish is reported.
 */
#include "models/StreamStalledError.h"

#include "models/RequestErrorText.h"

#include "base/async/Cancellation.h"
#include "base/async/Completion.h"

#include <deque>
#include <memory>

using namespace std::chrono_literals;

StreamStalledError::StreamStalledError(int seconds, bool receivedAnything)
    : m_seconds(seconds)
    , m_receivedAnything(receivedAnything)
    , m_message(stallErrorText(seconds, receivedAnything).toStdString())
{
}

const char *StreamStalledError::what() const noexcept
{
    // The pointer leads into m_message, so it is valid only while this exception object lives.
    return m_message.c_str();
}

namespace {

// Shared by the pump, the watchdog and the consumer of one watched stream. All three run on the
// consumer's thread, one at a time, so nothing here needs a lock.
struct Watch {
    std::chrono::nanoseconds last {};
    std::chrono::nanoseconds budget = ActivityClock::firstChunkBudget;
    bool sawChunk = false;
    bool isRunning = true;

    std::deque<AssistantStreamChunk> pending;
    bool finished = false;
    std::exception_ptr error;
    // Set only while the consumer waits; null means it will look at `pending` and `finished` by
    // itself.
    std::shared_ptr<AsyncDetail::Completion<void>> consumerWake;

    std::stop_source innerStop; // ends the inner producer
    std::stop_source watchdogStop;

    void wakeConsumer()
    {
        if (consumerWake)
            consumerWake->setValue({});
    }
    // The first finish wins; later chunks and finishes are dropped.
    void finish(std::exception_ptr failure)
    {
        if (finished)
            return;
        finished = true;
        error = std::move(failure);
        wakeConsumer();
    }
};

QCoro::Task<void> pump(std::shared_ptr<Watch> watch, QCoro::AsyncGenerator<AssistantStreamChunk> inner, Clock *clock)
{
    std::exception_ptr failure;
    try {
        auto it = co_await inner.begin();
        while (it != inner.end()) {
            watch->last = clock->now();
            watch->budget = ActivityClock::nextChunkBudget;
            watch->sawChunk = true;
            // After a stall or cancellation the inner stream is still read until it ends, but its
            // chunks are dropped.
            if (!watch->finished) {
                watch->pending.push_back(*it);
                watch->wakeConsumer();
            }
            co_await ++it;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the stop request, so a watchdog resumed by that request already sees that the
    // pump is done.
    watch->isRunning = false;
    watch->watchdogStop.request_stop();
    watch->finish(std::move(failure));
}

QCoro::Task<void> watchdog(std::shared_ptr<Watch> watch, Clock *clock)
{
    while (watch->isRunning) {
        try {
            co_await clock->sleep(1s, watch->watchdogStop.get_token());
        } catch (...) {
            // A sleep that throws, as when its token is stopped, just ends the watchdog without
            // recording an error.
            co_return;
        }
        if (!watch->isRunning || watch->finished)
            co_return;
        const std::chrono::nanoseconds elapsed = clock->now() - watch->last;
        // Strictly greater: with a 60 s budget, exactly 60 s of silence passes, and a check at
        // 61.4 s reports 61 seconds.
        if (watch->budget < elapsed) {
            const int seconds = int(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
            watch->innerStop.request_stop();
            watch->finish(std::make_exception_ptr(StreamStalledError(seconds, watch->sawChunk)));
            co_return;
        }
    }
}

// Stops the pump and the watchdog when the consumer drops the stream.
struct StopOnExit {
    std::shared_ptr<Watch> watch;
    ~StopOnExit()
    {
        watch->innerStop.request_stop();
        watch->watchdogStop.request_stop();
    }
};

} // namespace

namespace ActivityClock {

QCoro::AsyncGenerator<AssistantStreamChunk> watch(
    QCoro::AsyncGenerator<AssistantStreamChunk> inner, std::stop_source stop, Clock &clock, std::stop_token cancel)
{
    auto state = std::make_shared<Watch>();
    state->innerStop = std::move(stop);
    state->last = clock.now();
    const StopOnExit stopOnExit { state };
    // Runs on the thread that stops `cancel`; the consumer is woken through its own event loop.
    const std::stop_callback onCancel(cancel, [state] {
        state->innerStop.request_stop();
        state->watchdogStop.request_stop();
        // If `cancel` is already stopped, this runs while the callback is being constructed, so
        // the loop below throws without yielding a chunk.
        state->finish(std::make_exception_ptr(CancelledError {}));
    });
    pump(state, std::move(inner), &clock);
    watchdog(state, &clock);
    for (;;) {
        // Drained before `finished` is checked, so chunks queued ahead of an error still reach the
        // consumer.
        while (!state->pending.empty()) {
            AssistantStreamChunk chunk = std::move(state->pending.front());
            state->pending.pop_front();
            co_yield chunk;
        }
        if (state->finished) {
            if (state->error)
                std::rethrow_exception(state->error);
            co_return;
        }
        state->consumerWake = std::make_shared<AsyncDetail::Completion<void>>();
        co_await state->consumerWake->wait();
        state->consumerWake.reset();
    }
}

} // namespace ActivityClock
