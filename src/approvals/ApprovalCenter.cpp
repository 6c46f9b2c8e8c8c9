/*
 * Shows, resizes and hides one floating window according to the approval flows. A change signal
 * reaches flowsChanged, which queues updatePanel; that reads the flows anew, gets the size from
 * ApprovalDeckLogic and either presents the window or lets it go. Each update first cancels the
 * delayed hide in m_pendingHide, so a draft that arrives in time keeps the window up.
 */
#include "approvals/ApprovalCenter.h"

#include "base/async/Clock.h"
#include "conversation/ReviewFlows.h"
#include "conversation/SpotlightViewModel.h"

#include <QPointer>

#include <chrono>

ApprovalPanelWindow::~ApprovalPanelWindow() = default;

ApprovalCenter::ApprovalCenter(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
}

ApprovalCenter::~ApprovalCenter() = default;

void ApprovalCenter::start(SpotlightViewModel &viewModel)
{
    // A second set of connections would run two updates for each change.
    if (m_started)
        return;
    m_started = true;
    connect(&viewModel, &SpotlightViewModel::emailFlowChanged, this, &ApprovalCenter::flowsChanged);
    connect(viewModel.reviewFlows(), &ReviewFlows::linearFlowChanged, this, &ApprovalCenter::flowsChanged);
}

void ApprovalCenter::flowsChanged()
{
    // Queued, so the update runs from the event loop after the sender's code has returned, and
    // reads the flows as they stand then.
    QMetaObject::invokeMethod(this, &ApprovalCenter::updatePanel, Qt::QueuedConnection);
}

ApprovalCenter::PanelState ApprovalCenter::panelState() const
{
    if (!m_panel)
        return PanelState::notMade;
    // Tested before isShown(), because the window is still shown while its hide is pending.
    if (m_pendingHide.isRunning())
        return PanelState::hideScheduled;
    return m_panel->isShown() ? PanelState::shown : PanelState::hidden;
}

void ApprovalCenter::updatePanel()
{
    // Without a flows reader the flows are empty, which gives height 0 and leads to the hide
    // below.
    const QSizeF size = ApprovalDeckLogic::panelSize(m_env.flows ? m_env.flows() : ApprovalFlows {}, m_selection);
    if (size.height() > 0) {
        m_pendingHide.cancel();
        m_pendingHide = {};
        if (!m_panel && m_env.makePanel)
            m_panel = m_env.makePanel(*this);
        if (!m_panel)
            return;
        const QRectF visible = m_panel->visibleFrame().value_or(ApprovalDeckLogic::fallbackVisibleFrame());
        // Only the height is limited: a deck 598 high on a screen with 500 visible gets 472. The
        // size is set before present(), so the window appears at its final size.
        m_panel->setContentSize(
            { size.width(), std::min(size.height(), ApprovalDeckLogic::maxContentHeight(visible.height())) });
        if (!m_panel->isShown())
            m_panel->present();
        return;
    }
    m_pendingHide.cancel();
    m_pendingHide = {};
    if (!m_panel)
        return;
    // With reduced motion the window goes at once, without the delay.
    if (m_env.reduceMotion && m_env.reduceMotion()) {
        m_panel->orderOut();
        return;
    }
    scheduleHide();
}

void ApprovalCenter::scheduleHide()
{
    // The deck fades out first; the window goes a moment later unless a new draft arrives.
    QPointer<ApprovalCenter> self(this);
    Clock *clock = m_env.clock ? m_env.clock : &systemClock();
    m_pendingHide = TaskHandle::start([self, clock](std::stop_token stop) -> QCoro::Task<void> {
        co_await clock->sleep(std::chrono::milliseconds(ApprovalDeckLogic::hideDelayMs), stop);
        // The center may be gone after the wait. Without the stop test, a cancelled hide could
        // still remove a panel that a newer update has kept.
        if (self && self->m_panel && !stop.stop_requested())
            self->m_panel->orderOut();
    });
}

ApprovalFlows approvalFlowsOf(const SpotlightViewModel &viewModel)
{
    ApprovalFlows flows;
    flows.email = viewModel.emailFlow();
    flows.emailDraftIsGenerating = viewModel.emailDraftIsGenerating();
    flows.linear = viewModel.reviewFlows()->linear().state();
    return flows;
}
