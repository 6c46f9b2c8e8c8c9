// The root view's side of the review cards and screens: each callback calls one operation of the
// view model or of the feature behind it; cancels and dismisses wait for the next turn of the event
// loop so the card's own click finishes first. Also the application launcher rows.
#include "panel/ui/SpotlightView.h"

#include "base/EventBus.h"
#include "conversation/ReviewFlows.h"
#include "conversation/SpotlightViewModel.h"
#include "integrations/git/FileManagerReveal.h"
#include "panel/ui/SpotlightPanel.h"

#include <QLoggingCategory>
#include <QTimer>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcPanelRows)

namespace {

SlackMessageDraft slackDraftOf(const QString &channelID, const QString &channelName, const QString &text,
    const QString &threadTimestamp)
{
    return { channelID, channelName, text, threadTimestamp.isEmpty() ? std::nullopt : std::optional(threadTimestamp) };
}

/// Runs `action` on the view's model on the next turn of the event loop (nothing once it is gone).
template <typename Action> void deferToModel(SpotlightView *view, Action action)
{
    QTimer::singleShot(0, view, [view, action] {
        if (SpotlightViewModel *model = view->viewModel())
            action(*model);
    });
}

} // namespace

void SpotlightView::confirmCalendarDelete()
{
    if (m_viewModel)
        m_viewModel->reviewFlows()->confirmCalendarDelete();
}

void SpotlightView::cancelCalendarDelete()
{
    deferToModel(this, [](SpotlightViewModel &model) { model.reviewFlows()->dismissCalendarDelete(); });
}

void SpotlightView::confirmFolderDelete()
{
    if (m_viewModel)
        m_viewModel->reviewFlows()->confirmFolderDelete();
}

void SpotlightView::cancelFolderDelete()
{
    deferToModel(this, [](SpotlightViewModel &model) { model.reviewFlows()->dismissFolderDelete(); });
}

void SpotlightView::confirmVaultCreate()
{
    if (m_viewModel)
        m_viewModel->reviewFlows()->confirmVaultCreate();
}

void SpotlightView::cancelVaultCreate()
{
    deferToModel(this, [](SpotlightViewModel &model) { model.reviewFlows()->dismissVaultCreate(); });
}

void SpotlightView::confirmMemoryChange()
{
    if (m_viewModel)
        m_viewModel->confirmMemoryChange();
}

void SpotlightView::cancelMemoryChange()
{
    deferToModel(this, [](SpotlightViewModel &model) { model.cancelMemoryChange(); });
}

void SpotlightView::dismissNoteReview()
{
    deferToModel(this, [](SpotlightViewModel &model) { model.closeNoteFlow(); });
}

void SpotlightView::slackDraftChanged(
    const QString &channelID, const QString &channelName, const QString &text, const QString &threadTimestamp)
{
    if (m_viewModel)
        m_viewModel->recordSlackDraftInLedger(slackDraftOf(channelID, channelName, text, threadTimestamp));
}

void SpotlightView::postSlackDraft(
    const QString &channelID, const QString &channelName, const QString &text, const QString &threadTimestamp)
{
    if (m_rowPorts.postSlackDraft)
        m_rowPorts.postSlackDraft(slackDraftOf(channelID, channelName, text, threadTimestamp));
    else
        qCDebug(lcPanelRows, "No Slack post handler");
}

void SpotlightView::cancelSlackDraft()
{
    QTimer::singleShot(0, this, [this] {
        if (m_rowPorts.cancelSlackPost)
            m_rowPorts.cancelSlackPost();
        else
            qCDebug(lcPanelRows, "No Slack cancel handler");
    });
}

void SpotlightView::dismissRepoBrowser()
{
    QTimer::singleShot(0, this, [this] { cancelFlowProgress(u"repo"_s); });
}

void SpotlightView::openRepoSettings()
{
    cancelFlowProgress(u"repo"_s);
    if (SpotlightPanel *panel = SpotlightPanel::current())
        panel->setAllowsResignKeyWithoutDismiss(true);
    m_bus.post(EventNames::openSettingsRequested);
    QTimer::singleShot(0, this, [this] { m_bus.post(EventNames::settingsSectionRequested, u"integrations"_s); });
}

bool SpotlightView::revealInFileManager(const QString &path)
{
    return FileManagerReveal::reveal(path);
}

void SpotlightView::dismissActions()
{
    deferToModel(this, [](SpotlightViewModel &model) { model.setProperty("showingActions", false); });
}

void SpotlightView::dismissRelease()
{
    if (m_viewModel)
        m_viewModel->setProperty("showingRelease", false);
}

QVariantList SpotlightView::applicationRows() const
{
    QVariantList rows;
    if (!m_rowPorts.applications || !m_viewModel)
        return rows;
    for (const auto &[name, url] : m_rowPorts.applications(m_viewModel->query())) {
        rows.append(QVariantMap {
            { u"name"_s, name },
            { u"url"_s, url.toString() },
            { u"tooltip"_s, QString(u"Open "_s + name) },
        });
    }
    return rows;
}

void SpotlightView::launchApplication(int index)
{
    if (!m_rowPorts.applications || !m_viewModel)
        return;
    const auto apps = m_rowPorts.applications(m_viewModel->query());
    if (index < 0 || index >= apps.size())
        return;
    const auto [name, url] = apps.at(index);
    m_viewModel->setQuery(QString());
    if (SpotlightPanel *panel = SpotlightPanel::current())
        panel->dismiss();
    if (m_rowPorts.openApplication)
        m_rowPorts.openApplication(name, url);
    else
        qCDebug(lcPanelRows) << "No application launcher for" << name;
}
