// Display-wide pointer events on X11 for the selection bubble and the edge docks: raw button
// presses and releases, raw motion coalesced to one pointer query a loop turn, and new owners of
// the PRIMARY selection. A connection of its own; nothing is grabbed.
#pragma once

#include <QObject>
#include <QPoint>

#include <memory>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

/// @brief Reports pointer buttons, motion and PRIMARY owner changes on the whole display.
class X11PointerMonitor : public QObject {
    Q_OBJECT

public:
    /// A running monitor, or none off X11 or without XInput 2.2.
    [[nodiscard]] static std::unique_ptr<X11PointerMonitor> create(QObject *parent = nullptr);
    ~X11PointerMonitor() override;

    /// The window that owns PRIMARY now; 0 when none.
    [[nodiscard]] quint32 primaryOwner() const { return m_primaryOwner; }

Q_SIGNALS:
    /// A button went down (1 left, 2 middle, 3 right; wheel steps are not presses). Qt global points.
    void pressed(int button, QPoint globalPosition);
    /// The left button came up.
    void leftReleased(QPoint globalPosition);
    /// The pointer moved; at most once per event-loop turn.
    void moved(QPoint globalPosition);
    /// Another client (or this one) took PRIMARY.
    void primaryOwnerChanged(quint32 owner);

private:
    X11PointerMonitor(xcb_connection_t *connection, quint32 root, quint8 xinputOpcode, quint8 xfixesEvent,
        QObject *parent);
    void readEvents();
    [[nodiscard]] std::optional<QPoint> pointer();

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint8 m_xinputOpcode = 0;
    quint8 m_xfixesEvent = 0;
    quint32 m_primaryOwner = 0;
    /// A read of events is due on the next loop turn (a reply may have queued some).
    bool m_readQueued = false;
    QSocketNotifier *m_notifier = nullptr;
};
