// Remembers which known browser the user last brought to the front.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class X11ActivationWatcher;

/// @brief The last known browser that became active; one per process, main thread.
class LastBrowserTracker : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] static LastBrowserTracker &shared();
    /// Reads the window in front and watches activations from now on (once).
    void start();
    /// The window class of that browser; none until one was active.
    [[nodiscard]] const std::optional<QString> &lastBrowserClass() const { return m_last; }
    /// An activated window's class: a known browser's becomes the last one, others change nothing.
    void noteActivated(const QString &windowClass);

    ~LastBrowserTracker() override;

private:
    LastBrowserTracker();
    std::unique_ptr<X11ActivationWatcher> m_watcher;
    std::optional<QString> m_last;
};
