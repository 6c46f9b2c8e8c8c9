// Behind-window blur, where the compositor offers it.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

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
    /// Asks for the part of `window` inside its rectangle inset by `inset` points, with corners
    /// rounded by `radius` points, to be blurred behind, and keeps asking as the window's size or
    /// screen changes. False (and nothing asked) when the compositor offers no blur.
    bool enableRoundedBlurBehind(QWindow *window, double inset, double radius) const;

    /// The rectangles, in device pixels, that together cover `area` (points) with its corners
    /// rounded by `radius` points: one per run of pixel rows of equal width in the corner bands,
    /// one for the straight middle. Empty for an empty area.
    [[nodiscard]] static QList<QRect> roundedRects(const QRectF &area, double radius, double devicePixelRatio);

private:
    explicit WindowEffects(QObject *parent = nullptr);
    /// Sets the blur region of `window` to `rects` (device pixels; empty: the whole window).
    bool requestBlur(QWindow *window, const QList<QRect> &rects) const;
    /// Takes the blur request of `window` back.
    void clearBlur(QWindow *window) const;

    bool m_blurAvailable = false;
    /// The X atom of the blur-region property, once blurAvailable.
    quint32 m_blurAtom = 0;
};
