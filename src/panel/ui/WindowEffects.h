// Behind-window blur, where the compositor offers it.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
#include <QWindow>

/// @brief Asks the compositor to blur what lies behind a window.
///
/// Only an X11 compositor that announces the KDE blur-behind property in _NET_SUPPORTED can do
/// this; elsewhere (no X11, another compositor, offscreen) blurAvailable is false and the glass
/// surfaces draw their solid stand-in for the material instead.
class WindowEffects : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// True when the compositor blurs behind windows that ask for it; read once at start.
    Q_PROPERTY(bool blurAvailable READ blurAvailable CONSTANT)

public:
    static WindowEffects &shared();
    static WindowEffects *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool blurAvailable() const { return m_blurAvailable; }

    /// Asks for the whole of `window` to be blurred behind; false when it cannot be.
    Q_INVOKABLE bool enableBlurBehind(QWindow *window) const;

private:
    explicit WindowEffects(QObject *parent = nullptr);

    bool m_blurAvailable = false;
};
