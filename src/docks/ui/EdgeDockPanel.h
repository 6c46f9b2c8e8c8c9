// The window of one edge dock: a transparent panel at the dock's revealed frame whose content
// slides in from beyond the display edge; only the column takes the pointer.
#pragma once

#include "docks/EdgeDockManager.h"

#include <QPointer>
#include <QQuickWindow>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QVariantAnimation;

/// @brief EdgeDockPanelPort over a QQuickWindow hosting the kind's screen (main thread).
class EdgeDockPanel : public QQuickWindow, public EdgeDockPanelPort {
    Q_OBJECT

public:
    /// The corner radius of the dock's card, in points.
    static constexpr double cardRadius = 22;

    EdgeDockPanel(QQmlEngine &engine, EdgeDockKind kind, EdgeDockManager &manager);
    ~EdgeDockPanel() override;

    [[nodiscard]] EdgeDockKind kind() const { return m_kind; }
    [[nodiscard]] int revealGeneration() const { return m_revealGeneration; }

    [[nodiscard]] bool isVisible() const override { return QQuickWindow::isVisible(); }
    /// The dock has the keyboard for typing: a field in it is being edited. A click on a row or a
    /// button gives the window the X focus too, but keeps the dock out no longer than the pointer.
    [[nodiscard]] bool isKey() const override;
    [[nodiscard]] PanelRect frame() const override;
    [[nodiscard]] bool ignoresMouseEvents() const override { return m_ignoresMouse; }
    void setIgnoresMouseEvents(bool ignores) override;
    void slideIn(const PanelScreen &screen, int screenIndex) override;
    void slideOut(bool animated) override;
    void setFrameNow(const PanelRect &frame) override;
    void orderOutNow() override;
    void setExcludedFromCapture(bool excluded) override;

    [[nodiscard]] QQuickItem *content() const { return m_content.get(); }

private:
    void setOffset(double offset);
    /// The column, or nothing while the dock slides away.
    void applyInputShape();
    /// Without a compositor, the drawn shape: the card at its place in the slide.
    void applyDrawnShape();
    void animate(double fromOffset, double toOffset, double fromOpacity, double toOpacity, int ms, bool easeIn,
        std::function<void()> done);

    EdgeDockKind m_kind;
    QPointer<EdgeDockManager> m_manager;
    std::unique_ptr<QQuickItem> m_content;
    PanelRect m_revealed;
    double m_offset = 0;
    bool m_ignoresMouse = true;
    bool m_slidingOut = false;
    int m_revealGeneration = 0;
    QVariantAnimation *m_slide = nullptr;
    QMetaObject::Connection m_slideEnd;
};
