// The floating approval panel's keeper: shows it while a pull request, an e-mail or a Linear write
// waits for the user, sizes it to the selected card, and hides it a moment after the last one
// went (long enough for the deck to fade out), unless a new draft arrives first.
#pragma once

#include "approvals/ApprovalDeckLogic.h"
#include "base/async/TaskHandle.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class SpotlightViewModel;

/// @brief The window the center drives (the Qt edge; tests use their own).
class ApprovalPanelWindow {
public:
    virtual ~ApprovalPanelWindow();
    [[nodiscard]] virtual bool isShown() const = 0;
    /// The visible frame (y up) of the screen the panel stands on or will be presented on; none
    /// when there is no screen.
    [[nodiscard]] virtual std::optional<QRectF> visibleFrame() const = 0;
    /// Resizes the content; the window keeps itself pinned to its screen's top-right corner.
    virtual void setContentSize(const QSizeF &size) = 0;
    /// Places the panel on the screen of the moment and shows it without taking focus.
    virtual void present() = 0;
    virtual void orderOut() = 0;
};

/// @brief Main thread. One per process.
class ApprovalCenter : public QObject {
    Q_OBJECT

public:
    enum class PanelState { notMade, shown, hideScheduled, hidden };

    struct Environment {
        Clock *clock = nullptr;
        /// The flows as they stand now.
        std::function<ApprovalFlows()> flows;
        /// Makes the panel on the first show (called once).
        std::function<std::unique_ptr<ApprovalPanelWindow>(ApprovalCenter &)> makePanel;
        std::function<bool()> reduceMotion;
    };

    explicit ApprovalCenter(Environment environment, QObject *parent = nullptr);
    ~ApprovalCenter() override;

    /// Watches the view model's e-mail, Linear and drafting changes (an integration with flows of its
    /// own connects their changes to flowsChanged); a second call does nothing.
    void start(SpotlightViewModel &viewModel);
    /// Queues one update for a change (never merged: n changes, n updates).
    void flowsChanged();
    /// Shows, resizes or hides the panel from the flows now and `selection`.
    void updatePanel();

    [[nodiscard]] ApprovalKind selection() const { return m_selection; }
    /// Written by the deck only.
    void setSelection(ApprovalKind kind) { m_selection = kind; }
    [[nodiscard]] PanelState panelState() const;
    [[nodiscard]] ApprovalPanelWindow *panel() const { return m_panel.get(); }
    [[nodiscard]] bool isStarted() const { return m_started; }

private:
    void scheduleHide();

    Environment m_env;
    std::unique_ptr<ApprovalPanelWindow> m_panel;
    bool m_started = false;
    ApprovalKind m_selection = ApprovalKind::pullRequest;
    TaskHandle m_pendingHide;
};

/// What the panel reads of the view model now: the e-mail and the Linear write (the integrations
/// with flows of their own add theirs through the panel's readers).
[[nodiscard]] ApprovalFlows approvalFlowsOf(const SpotlightViewModel &viewModel);
