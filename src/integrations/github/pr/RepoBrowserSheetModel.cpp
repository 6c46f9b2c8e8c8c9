/*
 * Turns the repository browser's state into what the screen binds to and passes the screen's
 * actions back. Each change signal of the browser rebuilds the whole sheet, splits it into list
 * entries and a remainder, and then announces one change. Actions arrive as a slug or a path and
 * are matched against the rows the browser shows at that moment, so a string that matches no row
 * does nothing. The browser and the flow are held weakly, so the methods that use them first check
 * that they still exist.
 */
#include "integrations/github/pr/RepoBrowserSheetModel.h"

#include "platform/files/FileManagerReveal.h"
#include "integrations/git/RepoBrowser.h"
#include "integrations/github/pr/PullRequestFlow.h"
#include "integrations/github/pr/RepoBrowserSheetLogic.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

RepoBrowserSheetModel::RepoBrowserSheetModel(
    RepoBrowser &browser, PullRequestFlow &flow, Actions actions, QObject *parent)
    : QObject(parent)
    , m_browser(&browser)
    , m_flow(&flow)
    , m_actions(std::move(actions))
{
    connect(&browser, &RepoBrowser::changed, this, &RepoBrowserSheetModel::refresh);
    // The first fill: the browser signals only later changes, so without this the screen would
    // start with an empty sheet.
    refresh();
}

void RepoBrowserSheetModel::refresh()
{
    QVariantMap whole = sheet();
    // The row lists must leave the map before the remainder is moved into the view's sheet, and
    // both must be in place before the signal, because bound properties read them again at once.
    m_entries.takeFrom(whole);
    m_viewSheet = std::move(whole);
    Q_EMIT changed();
}

QVariantMap RepoBrowserSheetModel::sheet() const
{
    if (!m_browser)
        return {};
    return RepoBrowserSheetLogic::sheet(m_browser->phase(), m_browser->context(), QDir::homePath());
}

bool RepoBrowserSheetModel::isOpen() const
{
    return m_browser && m_browser->phase() != RepoBrowser::Phase::closed;
}

QMetaObject::Connection RepoBrowserSheetModel::onChange(QObject *context, std::function<void()> onChange)
{
    return connect(this, &RepoBrowserSheetModel::changed, context, std::move(onChange));
}

// Worked out from the live browser on each call, not from the stored sheet. An empty map means
// there is no strip, and showsProgress relies on that.
QVariantMap RepoBrowserSheetModel::progress() const
{
    if (!m_browser)
        return {};
    const std::optional<PRLoadingActivity> activity
        = RepoBrowserSheetLogic::loadingActivity(m_browser->phase(), m_browser->context());
    if (!activity)
        return {};
    return { { u"title"_s, activity->title }, { u"canCancel"_s, activity->canCancel } };
}

void RepoBrowserSheetModel::cancelProgress()
{
    if (m_actions.close)
        m_actions.close();
}

// Returns a copy, so the row stays valid if the action it is used for changes the visible list. A
// result also proves that the browser exists, which is why callers use the browser without a check
// of their own.
std::optional<RepoRow> RepoBrowserSheetModel::rowOf(const QString &slug) const
{
    if (!m_browser)
        return std::nullopt;
    for (const RepoRow &row : m_browser->context().visible) {
        if (row.repo.slug() == slug)
            return row;
    }
    return std::nullopt;
}

void RepoBrowserSheetModel::queryChange(const QString &text)
{
    // Text equal to the current query is dropped, so a field that reports the browser's own query
    // back starts no new update.
    if (m_browser && text != m_browser->context().query)
        m_browser->updateQuery(text);
}

void RepoBrowserSheetModel::toggleExpand(const QString &slug)
{
    if (const auto row = rowOf(slug))
        m_browser->toggleRepoExpansion(*row);
}

void RepoBrowserSheetModel::clone(const QString &slug)
{
    if (const auto row = rowOf(slug))
        m_browser->cloneFromBrowser(row->repo);
}

void RepoBrowserSheetModel::useForPR(const QString &slug)
{
    // The row vouches for the browser only; the flow has its own lifetime and needs its own check.
    if (const auto row = rowOf(slug); row && m_flow)
        m_flow->useRepoRowForPR(*row);
}

void RepoBrowserSheetModel::startPR(const QString &slug)
{
    if (const auto row = rowOf(slug); row && m_flow)
        m_flow->startPRFromRepoRow(*row);
}

void RepoBrowserSheetModel::checkout(const QString &branch, const QString &slug)
{
    if (const auto row = rowOf(slug))
        m_browser->checkoutBranch(branch, *row);
}

void RepoBrowserSheetModel::useLocal(const QString &path)
{
    if (!m_browser || !m_flow)
        return;
    for (const LocalRepoRow &row : m_browser->context().localVisible) {
        if (row.repo.path == path) {
            m_flow->useLocalRepoForPR(row);
            // Leaves at the first match, so the loop does not step on through a list that the call
            // may have changed.
            return;
        }
    }
}

void RepoBrowserSheetModel::pushLocal(const QString &path)
{
    if (!m_browser)
        return;
    for (const LocalRepoRow &row : m_browser->context().localVisible) {
        if (row.repo.path == path) {
            m_browser->pushLocalRepo(row);
            return;
        }
    }
}

void RepoBrowserSheetModel::rescanLocal()
{
    if (m_browser)
        m_browser->rescanLocalRepos();
}

void RepoBrowserSheetModel::open(const QString &pathOrURL)
{
    if (pathOrURL.startsWith(u'/')) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(pathOrURL));
        return;
    }
    const QUrl url(pathOrURL);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"http")
        QDesktopServices::openUrl(url);
}

void RepoBrowserSheetModel::reveal(const QString &path)
{
    FileManagerReveal::reveal(path);
}

void RepoBrowserSheetModel::copyPath(const QString &path)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(path);
}

void RepoBrowserSheetModel::openSettings()
{
    if (m_actions.close)
        m_actions.close();
    if (m_actions.openSettings)
        m_actions.openSettings();
}

void RepoBrowserSheetModel::dismiss()
{
    // The callback is copied into the timer, so the deferred call reads nothing from the model.
    // With the model as context, the call is dropped if the model is destroyed first.
    auto close = m_actions.close;
    QTimer::singleShot(0, this, [close] {
        if (close)
            close();
    });
}
