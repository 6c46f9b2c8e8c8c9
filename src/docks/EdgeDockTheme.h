// What tells the dock screens to redraw after a dock setting changed.
#pragma once

#include <QObject>

class EventBus;

/// @brief Counts dock-settings notices: `revision` grows by one for each, so views that bind to
/// it read the accent again. One instance for the process (main thread).
class EdgeDockThemeState : public QObject {
    Q_OBJECT
    /// Meaningless value; only its change matters.
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    /// Observes `bus` (none: the application's bus) from creation on.
    explicit EdgeDockThemeState(EventBus *bus = nullptr, QObject *parent = nullptr);
    static EdgeDockThemeState &shared();

    [[nodiscard]] qint64 revision() const { return m_revision; }

Q_SIGNALS:
    void revisionChanged();

private:
    qint64 m_revision = 0;
};

/// Whether a key press submits a dock text field: Return or Enter with Control held.
[[nodiscard]] bool edgeDockIsSubmitKey(int key, int modifiers);
