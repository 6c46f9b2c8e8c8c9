// The root view's side of the review cards and screens: each callback calls one operation of the
// view model or of the feature behind it (a handler not joined yet leaves a log line); cancels and
// dismisses wait for the next turn of the event loop so the card's own click finishes first.
#include "panel/ui/SpotlightView.h"

#include "base/EventBus.h"
#include "conversation/ReviewFlows.h"
#include "conversation/SpotlightViewModel.h"
#include "platform/files/FileManagerReveal.h"
#include "panel/ui/SpotlightPanel.h"

#include <QDesktopServices>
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

/// Calls `port` with `args`, or logs that nothing handles `what` yet.
template <typename Port, typename... Args> void reachPort(const Port &port, const char *what, const Args &...args)
{
    if (port)
        port(args...);
    else
        qCDebug(lcPanelRows, "No handler for %s", what);
}

} // namespace

void SpotlightView::confirmMemoryChange()
{
    if (m_viewModel)
        m_viewModel->confirmMemoryChange();
}

void SpotlightView::cancelMemoryChange()
{
    deferToModel(this, [](SpotlightViewModel &model) { model.cancelMemoryChange(); });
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

ReleaseReadinessModel *SpotlightView::releaseReadiness() const
{
    return m_viewModel ? &ReleaseReadinessModel::of(*m_viewModel) : nullptr;
}

void SpotlightView::dismissRelease()
{
    reachPort(m_rowPorts.cancelReleaseCheck, "the release check's cancel");
    if (m_viewModel)
        m_viewModel->setProperty("showingRelease", false);
}

void SpotlightView::reviewReleaseDraft(
    const QString &channelID, const QString &channelName, const QString &text, const QString &threadTimestamp)
{
    reachPort(m_rowPorts.openSlackDraft, "a release draft's review", slackDraftOf(channelID, channelName, text, threadTimestamp));
}

bool SpotlightView::openRepoAddress(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && QDesktopServices::openUrl(url);
}

void SpotlightView::pickProjectFiles(const QJSValue &onFile)
{
    presentFilePicker(false, [onFile](const QUrl &file) {
        if (onFile.isCallable())
            QJSValue(onFile).call({ QJSValue(file.toString()) });
    });
}

void SpotlightView::openProject(const QString &projectID)
{
    QTimer::singleShot(0, this, [this, projectID] {
        reachPort(m_rowPorts.activateProject, "the active project", projectID);
        if (m_viewModel)
            m_viewModel->setProperty("showingProjects", false);
        Q_EMIT focusRequested();
    });
}

void SpotlightView::openProjectConversation(QObject *historyModel, const QString &sessionID)
{
    const auto *model = qobject_cast<HistoryViewModel *>(historyModel);
    std::optional<ChatSession> session = model ? model->sessionForID(sessionID) : std::nullopt;
    if (!session)
        return;
    QTimer::singleShot(0, this, [this, session = std::move(*session)] {
        // A project deleted meanwhile, or an id that is not one, leaves the active project alone.
        const QString projectID = session.projectID.value_or(QString());
        if (!QUuid::fromString(projectID).isNull() && m_rowPorts.projectExists && m_rowPorts.projectExists(projectID))
            reachPort(m_rowPorts.activateProject, "the active project", projectID);
        if (m_viewModel)
            m_viewModel->loadSession(session);
        setMeasuredResponseHeight(0);
    });
}
