// The SHAPE extension for the panel: which part of a window is drawn (bounding shape) and which
// takes the pointer (input shape), and whether a compositing manager draws windows see-through.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>

#include <memory>

class QSocketNotifier;
class QWindow;
struct xcb_connection_t;

namespace X11WindowShape {

/// Sets the drawn part of `window` to `rects` (device pixels); an empty list gives the window its
/// whole rectangle back. False off X11 or without the extension.
bool setBounding(QWindow *window, const QList<QRect> &rects);
/// Sets the part of `window` that takes the pointer to `rects` (device pixels; empty: none).
bool setInput(QWindow *window, const QList<QRect> &rects);
/// The drawn part of `window` as the server holds it (device pixels); the whole window when unshaped.
[[nodiscard]] QList<QRect> bounding(QWindow *window);
/// Whether the window's bounding shape was set (false: the server draws its whole rectangle).
[[nodiscard]] bool isBoundingShaped(QWindow *window);

} // namespace X11WindowShape

/// @brief Follows whether a compositing manager runs on the display (it owns _NET_WM_CM_S<screen>).
///
/// Without one an ARGB window's transparent pixels come out black. Changes of the selection's
/// owner arrive through XFixes on a connection of its own. Off X11 `isActive` stays false.
class X11CompositorWatcher : public QObject {
    Q_OBJECT

public:
    /// The process's watcher of the default display (made on first use).
    static X11CompositorWatcher &shared();

    explicit X11CompositorWatcher(QObject *parent = nullptr);
    ~X11CompositorWatcher() override;

    [[nodiscard]] bool isActive() const { return m_active; }

Q_SIGNALS:
    void activeChanged(bool active);

private:
    void drainEvents();
    void readOwner();

    xcb_connection_t *m_connection = nullptr;
    quint32 m_selection = 0;
    quint8 m_xfixesFirstEvent = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_active = false;
};
