// Hands back what a finished conversation leaves behind: the screens' script garbage (the answers'
// rows and blocks as the screens saw them) and the heap pages freed with it. Without it a day of
// answers stays resident long after the conversations are gone.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QJSEngine;

/// @brief A release run a moment after the panel hides or a conversation is let go. Main thread.
class MemoryRelease : public QObject {
    Q_OBJECT

public:
    /// The pause before a run: the screens' deferred deletions go first.
    static constexpr int delayMs = 1500;

    explicit MemoryRelease(QJSEngine &engine, QObject *parent = nullptr);

    /// A run after the pause; asking again while one waits moves nothing.
    void schedule();
    /// Collects the engine's garbage, then returns freed heap pages to the system.
    void runNow();
    [[nodiscard]] int runs() const { return m_runs; }
    /// Whether runs also return freed heap pages (on unless turned off; the soak measures both).
    static void setTrimsHeap(bool trims);

private:
    QPointer<QJSEngine> m_engine;
    QTimer m_timer;
    int m_runs = 0;
};
