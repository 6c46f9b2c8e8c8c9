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
/// did not end in time is logged. Changes held back by a locked keyring (KeyringWaitNotice) are
/// not dropped unsaid: the Secret Service is asked to unlock (its own prompt) and the end waits up
/// to `keyringBudget` for it; once it is open they are written, and when it stays locked
/// `changesLost` names what is not kept.
class AppShutdown : public QObject {
    Q_OBJECT

public:
    /// The longest the end waits for saves.
    static constexpr std::chrono::milliseconds saveBudget { 10'000 };
    /// The longest the end waits for the user to answer the keyring's unlock prompt.
    static constexpr std::chrono::milliseconds keyringBudget { 60'000 };

    /// Installs the signal handlers and the quit hooks on `app`. One per process.
    explicit AppShutdown(QCoreApplication &app, std::chrono::milliseconds budget = saveBudget,
        std::chrono::milliseconds unlockBudget = keyringBudget);
    ~AppShutdown() override;

    /// Writes what waits for the keyring (asking to unlock it), then finishes the saves under way
    /// (bounded by the budgets); true when all ended and nothing held back was lost.
    bool finishSaves();

Q_SIGNALS:
    /// The keyring stayed locked: the changes `sentence` names are not kept.
    void changesLost(const QString &title, const QString &sentence);

private:
    void signalArrived();
    /// Asks for the keyring and writes what waited for it; false when something stays held back.
    bool writeHeldBack();

    std::chrono::milliseconds m_budget;
    std::chrono::milliseconds m_unlockBudget;
    bool m_finished = false;
    QSocketNotifier *m_notifier = nullptr;
};
