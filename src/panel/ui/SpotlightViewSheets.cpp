// The root view's side of the review cards and screens: each callback calls one operation of the
// view model or of the feature behind it (a handler not joined yet leaves a log line); cancels and
// dismisses wait for the next turn of the event loop so the card's own click finishes first. Also
// the application launcher rows.
#include "panel/ui/SpotlightView.h"

#include "base/EventBus.h"
#include "conversation/ReviewFlows.h"
#include "conversation/SpotlightViewModel.h"
#include "integrations/git/FileManagerReveal.h"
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
    reachPort(m_rowPorts.cancelReleaseCheck, "the release check's cancel");
    if (m_viewModel)
        m_viewModel->setProperty("showingRelease", false);
}

void SpotlightView::reviewReleaseDraft(
    const QString &channelID, const QString &channelName, const QString &text, const QString &threadTimestamp)
{
    reachPort(m_rowPorts.openSlackDraft, "a release draft's review", slackDraftOf(channelID, channelName, text, threadTimestamp));
}

NoteDraft SpotlightView::noteUnderReview() const
{
    if (!m_viewModel)
        return {};
    const auto &note = m_viewModel->reviewFlows()->note().state();
    return note && note->draft ? *note->draft : NoteDraft {};
}

void SpotlightView::saveNote(const QString &title, const QString &body, const QStringList &tags)
{
    NoteDraft draft = noteUnderReview();
    draft.title = title;
    draft.body = body;
    draft.tags = tags;
    reachPort(m_rowPorts.saveNote, "the note's save", draft);
}

void SpotlightView::regenerateNote()
{
    reachPort(m_rowPorts.regenerateNote, "the note's redraft", noteUnderReview());
}

void SpotlightView::browseNoteDestination(bool chooseFolder)
{
    reachPort(m_rowPorts.browseNoteDestination, "the note's destination picker", noteUnderReview(), chooseFolder);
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

void SpotlightView::chooseVaultLocation()
{
    reachPort(m_rowPorts.chooseVaultLocation, "the vault location");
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
