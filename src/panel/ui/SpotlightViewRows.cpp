// The root view's captured-context indicator, the progress rows of working flows and the file drop on
// the card.
#include "panel/ui/SpotlightView.h"

#include "base/EventBus.h"
#include "conversation/ReviewFlows.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/rows/PanelFileDrop.h"
#include "panel/ui/PanelSheet.h"
#include "panel/ui/SpotlightPanel.h"

#include <QLoggingCategory>
#include <QTimer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPanelRows, "tamsorvell.pravel.PanelRows")

void SpotlightView::setRowPorts(PanelRowPorts ports)
{
    m_rowPorts = std::move(ports);
    observe();
}

void SpotlightView::rowPortsChanged()
{
    m_heights->scheduleHeightBroadcast();
    observe();
}

ContextHUD::Inputs SpotlightView::contextInputs() const
{
    ContextHUD::Inputs in;
    if (m_viewModel) {
        if (m_viewModel->screenContextCaptured())
            in.screenAppName = m_viewModel->screenContextAppName();
        in.fullDocumentCaptured = m_viewModel->fullDocumentContextCaptured();
    }
    if (m_rowPorts.contextFacts) {
        const PanelRowPorts::ContextFacts facts = m_rowPorts.contextFacts();
        in.projectName = facts.projectName;
        in.slackTeamName = facts.slackTeamName;
        in.githubLogin = facts.githubLogin;
        in.vaultName = facts.vaultName;
        in.linearWorkspace = facts.linearWorkspace;
    }
    return in;
}

QList<ContextHUD::Chip> SpotlightView::contextChipList() const
{
    return ContextHUD::chips(contextInputs());
}

QVariantList SpotlightView::contextChips() const
{
    QVariantList out;
    for (const ContextHUD::Chip &chip : contextChipList()) {
        out.append(QVariantMap {
            { u"kind"_s, chip.id() },
            { u"label"_s, chip.label },
            { u"detail"_s, chip.detail },
            { u"symbol"_s, chip.symbol },
        });
    }
    return out;
}

bool SpotlightView::showsContextChipStrip() const
{
    const bool dismissed = m_viewModel && m_viewModel->property("contextStripDismissed").toBool();
    return !dismissed && contextChipList().size() >= 2;
}

QString SpotlightView::capturedContextLine() const
{
    const bool full = m_viewModel && m_viewModel->fullDocumentContextCaptured();
    const auto name = m_viewModel ? m_viewModel->screenContextAppName() : std::nullopt;
    return (full ? u"Full page · "_s : u"Reading "_s) + name.value_or(u"current app"_s);
}

QString SpotlightView::capturedContextTooltip() const
{
    const bool full = m_viewModel && m_viewModel->fullDocumentContextCaptured();
    const auto name = m_viewModel ? m_viewModel->screenContextAppName() : std::nullopt;
    return (full ? u"Scrollable document text from "_s : u"Visible text from "_s) + name.value_or(u"the current app"_s)
        + u" is attached to your next message"_s;
}

QString SpotlightView::capturedContextSymbol() const
{
    const bool full = m_viewModel && m_viewModel->fullDocumentContextCaptured();
    return full ? u"doc.text.magnifyingglass"_s : u"viewfinder"_s;
}

void SpotlightView::openContextChip(const QString &kind)
{
    const auto chipKind = ContextHUD::Chip::kindFromRawValue(kind);
    if (!chipKind)
        return;
    if (m_rowPorts.contextCorrected)
        m_rowPorts.contextCorrected(kind);
    else
        qCDebug(lcPanelRows) << "Context corrected:" << kind;
    using Kind = ContextHUD::Chip::Kind;
    switch (*chipKind) {
    case Kind::window:
        m_bus.post(EventNames::screenPickerRequested);
        return;
    case Kind::project:
        QTimer::singleShot(0, this, [this] {
            if (m_viewModel)
                m_viewModel->setProperty("showingProjects", true);
        });
        return;
    default:
        // The settings window at its integrations; the panel stays up while it loses the keyboard.
        if (SpotlightPanel *panel = SpotlightPanel::current())
            panel->setAllowsResignKeyWithoutDismiss(true);
        m_bus.post(EventNames::openSettingsRequested);
        m_bus.post(EventNames::settingsSectionRequested, u"integrations"_s);
        return;
    }
}

void SpotlightView::dismissContextStrip()
{
    if (m_viewModel)
        m_viewModel->setProperty("contextStripDismissed", true);
}

FlowProgress::Flows SpotlightView::flowStates() const
{
    FlowProgress::Flows flows;
    if (m_viewModel) {
        ReviewFlows &review = *m_viewModel->reviewFlows();
        flows.note = review.note().state();
        flows.folderDelete = review.folderDelete().state();
        flows.vaultCreate = review.vaultCreate().state();
        flows.calendarDelete = review.calendarDelete().state();
        flows.slack = review.slackPost().state();
    }
    return flows;
}

QVariantMap SpotlightView::sectionProgress() const
{
    return IntegrationLoadingActivity::toVariant(FlowProgress::activity(bodySection(), flowStates()));
}

void SpotlightView::cancelFlowProgress(const QString &section)
{
    switch (FlowProgress::cancelAction(section)) {
    case FlowProgress::CancelAction::dismissNoteFlow:
        if (m_viewModel)
            m_viewModel->closeNoteFlow();
        return;
    case FlowProgress::CancelAction::none:
        if (PanelSheet *browser = liveRepoBrowser(); section == u"repo"_s && browser)
            browser->dismiss();
        return;
    }
}

void SpotlightView::setDropTargeted(bool targeted)
{
    if (targeted == m_isDropTargeted)
        return;
    m_isDropTargeted = targeted;
    Q_EMIT dropTargetedChanged();
}

bool SpotlightView::handleFileDrop(const QList<QUrl> &urls)
{
    setDropTargeted(false);
    const QList<QUrl> files = PanelFileDrop::fileUrls(urls);
    if (files.isEmpty() || !m_viewModel)
        return false;
    for (const QUrl &file : files)
        m_viewModel->attachFiles(file);
    return true;
}
