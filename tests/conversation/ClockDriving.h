// Runs a task to its end on the test's event loop while a manual clock moves on.
#pragma once

#include "base/async/ManualClock.h"

#include <QCoroTask>
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>

#include <chrono>
#include <memory>

/// Waits for `task`, moving `clock` by `step` per millisecond of real time, for at most `limit`
/// of real time; true when the task ended.
inline bool driveWithClock(
    QCoro::Task<void> task, ManualClock &clock, std::chrono::milliseconds step, std::chrono::milliseconds limit)
{
    auto done = std::make_shared<bool>(false);
    auto body = [](QCoro::Task<void> awaited, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        co_await awaited;
        *flag = true;
    };
    auto waiting = body(std::move(task), done);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!*done && elapsed.elapsed() < limit.count()) {
        QTest::qWait(1);
        clock.advance(step);
    }
    return *done;
}
