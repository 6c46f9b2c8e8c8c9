// The floating window of the bubble and of the result card: frameless, above other windows, out
// of the taskbar, taking the pointer only over its content (the gutter lets clicks through) and
// the keyboard only when asked.
#pragma once

#include "platform/screens/PanelGeometry.h"

#include <QQuickWindow>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QVariantAnimation;

/// @brief One bubble panel hosting a QML root whose implicit size is the whole panel (content
/// plus `contentInset` on every side).
class QuorvelBubblePanel : public QQuickWindow {
    Q_OBJECT

public:
    QuorvelBubblePanel(QQmlEngine &engine, const QString &screen, const QVariantMap &properties, double contentInset);
    ~QuorvelBubblePanel() override;

    [[nodiscard]] double contentInset() const { return m_inset; }
    [[nodiscard]] QQuickItem *root() const { return m_root.get(); }
    /// The size the root reports (its implicit size).
    [[nodiscard]] PanelSize reportedSize() const;
    /// The frame size in points.
    [[nodiscard]] PanelSize frameSize() const
    {
        const QSize size = m_parked ? m_parkedGeometry.size() : this->size();
        return { double(size.width()), double(size.height()) };
    }
    /// Resizes the window (content size plus gutters) and limits its input to the content.
    void setFrameSize(PanelSize size);
    /// Moves the window so that its bottom-left corner sits at `origin` (y-up points).
    void setOrigin(PanelPoint origin);
    /// Shows it in front without taking the keyboard and fades it in (at once with reduce motion).
    void fadeIn(bool reduceMotion);
    /// Fades it out and hides it; `done` runs once it is hidden (at once when it was not shown).
    void fadeOut(bool reduceMotion, std::function<void()> done = {});
    /// Takes the keyboard (the ask field or a card).
    void makeKey();
    /// Instead of hiding, leaves the window mapped but parked: nothing drawn, no input, off the
    /// screens. The next fadeIn() is then a move and one frame, not a map through the window manager.
    void setParksWhenHidden(bool parks) { m_parksWhenHidden = parks; }
    [[nodiscard]] bool isShown() const { return isVisible() && !m_parked && !m_fadingOut; }
    /// Mapped and parked: counts as hidden for every check.
    [[nodiscard]] bool isParked() const { return isVisible() && m_parked; }
    /// The content rectangle in Qt global coordinates (the part that takes the pointer).
    [[nodiscard]] QRect contentRect() const;

Q_SIGNALS:
    void reportedSizeChanged();

private:
    void updateInputRegion();
    void hideOrPark();
    void unpark();

    double m_inset;
    std::unique_ptr<QQuickItem> m_root;
    QVariantAnimation *m_fade = nullptr;
    QMetaObject::Connection m_fadeEnd;
    bool m_fadingOut = false;
    bool m_parksWhenHidden = false;
    bool m_parked = false;
    /// Where and how large the window is to be when it shows again.
    QRect m_parkedGeometry;
    /// makeKey() let the window take the keyboard: a parked window must not keep it.
    bool m_tookKeyboard = false;
};
