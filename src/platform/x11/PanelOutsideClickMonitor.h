// A global mouse-down monitor on X11: XInput2 raw button presses selected on the root window of a
// connection of its own, so every press anywhere on the display is seen without grabbing the
// pointer. Wheel steps (buttons 4 to 7) are not presses.
#pragma once

#include <QObject>
#include <QPoint>

#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

/// @brief Reports mouse-down events on the whole display while it exists.
class PanelOutsideClickMonitor : public QObject {
    Q_OBJECT

public:
    /// A running monitor, or none when the display or XInput 2.2 is not available.
    [[nodiscard]] static std::unique_ptr<PanelOutsideClickMonitor> create(QObject *parent = nullptr);
    ~PanelOutsideClickMonitor() override;

Q_SIGNALS:
    /// A left, right or other button went down; `globalPosition` is the pointer in Qt's global
    /// coordinates.
    void pressed(QPoint globalPosition);

private:
    PanelOutsideClickMonitor(xcb_connection_t *connection, quint32 root, quint8 xinputOpcode, QObject *parent);
    void readEvents();

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint8 m_xinputOpcode = 0;
    QSocketNotifier *m_notifier = nullptr;
};
