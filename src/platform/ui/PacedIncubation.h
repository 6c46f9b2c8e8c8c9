// Runs the engine's asynchronous object creation (`Loader { asynchronous: true }`, a view's buffered
// delegates) in short slices from the event loop, so that a window draws before what it defers.
#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

class QQmlEngine;
class QQuickWindow;

/// @brief An incubation controller that is tied to no window.
///
/// Without a controller an engine makes every asynchronous object at once, inside the creation
/// that asked for it. This one waits `pauseMs`, creates for at most `sliceMs`, and repeats while
/// objects wait, leaving the event loop free in between (input, frames). While a new window is
/// held (holdUntilDrawn()) nothing is made until it has drawn its first frame, it is destroyed, or
/// `holdLimitMs` has passed.
class PacedIncubationController final : public QObject, public QQmlIncubationController {
    Q_OBJECT

public:
    static constexpr int pauseMs = 4;
    static constexpr int sliceMs = 6;
    static constexpr int holdLimitMs = 250;

    /// Gives `engine` a paced controller unless it has a controller already; owned by the engine.
    static void install(QQmlEngine &engine);
    /// Makes nothing asynchronously for `engine` until `window` has drawn a frame; nothing when the
    /// engine's controller is not a paced one.
    static void holdUntilDrawn(QQmlEngine &engine, QQuickWindow *window);

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    explicit PacedIncubationController(QObject *parent);
    void release();

    QTimer m_timer;
    int m_holds = 0;
};
