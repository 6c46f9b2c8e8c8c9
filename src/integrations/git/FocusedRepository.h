// The GitHub repository ("owner/name") the user is looking at during a turn: the frontmost application's
// repository with its origin on GitHub. Looked up at most once per turn, within 600 ms.
#pragma once

#include "platform/capture/ScreenPlatform.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class Clock;
class Settings;

class FocusedRepository {
public:
    using TargetApp = std::function<std::optional<RunningApplication>()>;

    static constexpr std::chrono::milliseconds kLookupTime { 600 };

    /// `targetApp` gives the application that was frontmost when the panel opened.
    FocusedRepository(ScreenPlatform *platform, TargetApp targetApp, Settings *settings, Clock *clock);

    /// "owner/name", or nothing when none was found in time. Later calls of the turn get the same answer,
    /// nothing found included. Main thread.
    QCoro::Task<std::optional<QString>> resolve();
    /// Forgets the answer: at the start of every turn, on a reset, and when the user picks a repository.
    void clear() { m_cached.reset(); }
    [[nodiscard]] bool hasAnswer() const { return m_cached.has_value(); }

private:
    ScreenPlatform *m_platform;
    TargetApp m_targetApp;
    Settings *m_settings;
    Clock *m_clock;
    std::optional<std::optional<QString>> m_cached;
};
