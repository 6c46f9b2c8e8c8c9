// The floating approval panel on the desktop: a frameless window above the others, pinned 14
// points inside the top-right corner of its screen, shown without taking focus and focused only
// when clicked, hosting the approval deck.
#pragma once

#include "approvals/ApprovalCenter.h"

#include <QQuickWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "approvals/ApprovalDeckModel.h"
class QQmlEngine;
class QQuickItem;
class SpotlightViewModel;

/// @brief The window of the approval deck.
class ApprovalPanel : public QQuickWindow, public ApprovalPanelWindow {
    Q_OBJECT

public:
    ApprovalPanel(QQmlEngine &engine, ApprovalDeckModel &deck);
    ~ApprovalPanel() override;

    [[nodiscard]] bool isShown() const override { return isVisible(); }
    [[nodiscard]] std::optional<QRectF> visibleFrame() const override;
    void setContentSize(const QSizeF &size) override;
    void present() override;
    void orderOut() override;

    [[nodiscard]] QQuickItem *deckItem() const { return m_deck.get(); }
    /// The screen the panel was last presented on.
    [[nodiscard]] std::optional<int> homeScreen() const { return m_home; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    /// Sets the window to the anchored frame of the content size.
    void anchor();

    std::unique_ptr<QQuickItem> m_deck;
    QSizeF m_contentSize { 460, 240 };
    std::optional<int> m_home;
};

/// @brief The approval center, its deck and panel for the running application. The integrations
/// join their cards through it (`deck->registerCard`, `addFlowReader`, and their flows' changes
/// connected to the deck's and the center's `flowsChanged`); the deck names none of them.
struct ApprovalPanelSetup {
    /// Adds an integration's part to the flows the panel reads.
    using FlowReader = std::function<void(ApprovalFlows &)>;

    // The deck outlives the center, whose panel draws it.
    std::unique_ptr<ApprovalDeckModel> deck;
    std::unique_ptr<ApprovalCenter> center;
    /// Run in order at every read, after the view model's own flows.
    std::shared_ptr<std::vector<FlowReader>> readers = std::make_shared<std::vector<FlowReader>>();

    /// Builds them over the view model and starts the center (the panel is made on first show).
    static ApprovalPanelSetup install(QQmlEngine &engine, SpotlightViewModel &viewModel);
    void addFlowReader(FlowReader reader);
};
