// The end of the application: signals quit it as the menu's Quit does, and every way out finishes
// the saves still under way first.
#pragma once

#include <QtCore/QObject>

#include <chrono>

class QCoreApplication;
class QSocketNotifier;

/// @brief Owns the process's end. SIGTERM, SIGINT and SIGHUP quit the event loop (the same road as
/// the menu's Quit); on quitting, and when the desktop session ends, the saves still under way in
/// every store (PendingSaves) are finished within `saveBudget` before anything is torn down. What
/// did not end in time is logged.
class AppShutdown : public QObject {
    Q_OBJECT

public:
    /// The longest the end waits for saves.
    static constexpr std::chrono::milliseconds saveBudget { 10'000 };

    /// Installs the signal handlers and the quit hooks on `app`. One per process.
    explicit AppShutdown(QCoreApplication &app, std::chrono::milliseconds budget = saveBudget);
    ~AppShutdown() override;

    /// Finishes the saves under way (bounded by the budget); true when all ended.
    bool finishSaves();

private:
    void signalArrived();

    std::chrono::milliseconds m_budget;
    QSocketNotifier *m_notifier = nullptr;
};
