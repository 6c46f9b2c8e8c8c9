/*
 * Turns the state of a GitHub work feed into keyed rows and small texts for a dock to show. Data
 * flows one way: the feed's changed signal runs rebuild, which makes one map per issue or pull
 * request, hands the rows to the keyed base and then emits changed. Calls from the view go the
 * other way, mostly as requests to the feed, and their outcome shows at a later rebuild. Rows are
 * named by their id throughout, and that same key finds their comments, details, problems and
 * links in the feed. Without a feed, the methods fall back to empty or default answers.
 */
#include "docks/ui/TodoDockGitHubModel.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/WhiteOpacity.h"
#include "docks/EdgeDockAccent.h"
#include "docks/todos/DockProse.h"
#include "docks/ui/TodoDockThread.h"
#include "integrations/github/GitHubIssueLogic.h"
#include "integrations/github/GitHubOAuth.h"
#include "base/text/InlineMarkdown.h"
#include "platform/clipboard/QtPasteboard.h"

#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace TodoDockGitHubLogic {

QColor warningColor()
{
    return QColor(236, 130, 118);
}

QColor pullGlyphColor(const GitHubPRFeedLogic::Row &row, const QColor &accent)
{
    if (row.summary.isDraft)
        return whiteOpacity(0.32);
    if (row.awaitsYourReview)
        return accent;
    if (row.checks && row.reviews) {
        if (!row.checks->failing.isEmpty() || row.reviews->changesRequested > 0)
            return warningColor();
        if (row.checks->pending < 1 && row.reviews->approved > 0)
            return accent;
    }
    return whiteOpacity(0.42);
}

QColor statusColor(GitHubPRFeedLogic::Status::Kind kind, const QColor &accent)
{
    using K = GitHubPRFeedLogic::Status::Kind;
    switch (kind) {
    case K::yourReview:
    case K::approved:
        return accent;
    case K::checksFailing:
    case K::changesRequested:
        return warningColor();
    case K::checksRunning:
        return whiteOpacity(0.62);
    // These two kinds break out to the 0.48 white below, the same colour pullEntry uses for a row
    // with no status.
    case K::draft:
    case K::awaitingReview:
        break;
    }
    return whiteOpacity(0.48);
}

RepositoryMenu repositoryMenu(const QList<GitHubRepoLogic::RepoSummary> &repositories)
{
    const auto [recent, rest] = GitHubIssueLogic::menuRepositories(repositories, 12);
    RepositoryMenu menu;
    for (const auto &r : recent)
        menu.recent.append(r.slug());
    for (const auto &r : rest)
        menu.more.append(r.slug());
    return menu;
}

// Your own issue is marked "yours" before its assignees are looked at; otherwise only the first
// assignee is named. Empty when neither applies, which issueAccessibleLabel relies on to leave out
// the trailing comma.
QString issueLead(const GitHubIssueLogic::Row &row)
{
    if (row.isYours)
        return u"yours"_s;
    if (!row.summary.assignees.isEmpty())
        return u'@' + row.summary.assignees.first();
    return {};
}

QString issueAccessibleLabel(const GitHubIssueLogic::Row &row)
{
    QString label = row.summary.title + u", issue "_s + QString::number(row.summary.number);
    const QString lead = issueLead(row);
    if (!lead.isEmpty())
        label += u", "_s + lead;
    return label;
}

QString labelsLine(const QStringList &labels)
{
    // A single label gives an empty line just as no labels do; the line appears from two labels
    // on.
    return labels.size() >= 2 ? labels.join(u"  \u00B7  "_s) : QString();
}

QString failingLine(const GitHubToolLogic::CheckSummary &checks)
{
    if (checks.failing.isEmpty())
        return {};
    // At most four names are shown, so six failing checks list the first four. The minimum is
    // needed because first(n) requires n to be no larger than the list.
    return u"Failing: "_s + checks.failing.first(std::min<qsizetype>(4, checks.failing.size())).join(u", "_s);
}

QVariantList threadComments(const QList<GitHubToolLogic::CommentEntry> &comments)
{
    QVariantList out;
    for (const auto &c : comments)
        out.append(QVariant::fromValue(TodoDockComment { u'@' + c.author, c.body, c.createdAt, c.path }));
    return out;
}

} // namespace TodoDockGitHubLogic

using namespace TodoDockGitHubLogic;

TodoDockGitHubModel::TodoDockGitHubModel(QObject *parent)
    : TodoDockKeyedRows(parent)
{
}

// Falls back to the shared feed only when none has been set by now, so a feed assigned earlier is
// kept.
void TodoDockGitHubModel::componentComplete()
{
    if (!m_feed)
        setFeed(&GitHubWorkFeed::shared());
}

void TodoDockGitHubModel::setFeedObject(QObject *feed)
{
    // The cast gives null for a null object or one of another type, and setFeed then detaches the
    // current feed.
    setFeed(qobject_cast<GitHubWorkFeed *>(feed));
}

void TodoDockGitHubModel::setFeed(GitHubWorkFeed *feed)
{
    if (feed == m_feed)
        return;
    // The old feed must be cut off first, or its later changes would still rebuild this model from
    // the new feed.
    if (m_feed)
        disconnect(m_feed, nullptr, this, nullptr);
    m_feed = feed;
    if (m_feed)
        connect(m_feed, &GitHubWorkFeed::changed, this, &TodoDockGitHubModel::rebuild);
    // Runs for a null feed too, which clears the rows left from the previous one.
    rebuild();
}

void TodoDockGitHubModel::setLens(const QString &lens)
{
    if (lens == m_lens)
        return;
    m_lens = lens;
    rebuild();
}

// An invalid time is ignored and the last one kept. A new time rebuilds the rows because
// issueEntry works it into the issue's metadata line.
void TodoDockGitHubModel::setNow(const QDateTime &now)
{
    if (now == m_now || !now.isValid())
        return;
    m_now = now;
    rebuild();
}

QString TodoDockGitHubModel::login() const
{
    return GitHubOAuth::loginOf(Settings::shared());
}

// True also guarantees that a feed is set; repositoryLabel, content, problem and emptyText use the
// feed without a check of their own on the strength of this.
bool TodoDockGitHubModel::hasSelection() const
{
    return m_feed && m_feed->selection().has_value();
}

QString TodoDockGitHubModel::repositoryLabel() const
{
    if (!hasSelection())
        return {};
    return GitHubIssueLogic::repositoryLabel(*m_feed->selection(), login());
}

QVariantList TodoDockGitHubModel::recentRepositories() const
{
    QVariantList out;
    if (!m_feed)
        return out;
    for (const QString &slug : repositoryMenu(m_feed->repositories()).recent)
        out.append(QVariantMap { { u"slug"_s, slug }, { u"checked"_s, slug == m_feed->selectionText() } });
    return out;
}

QVariantList TodoDockGitHubModel::moreRepositories() const
{
    QVariantList out;
    if (!m_feed)
        return out;
    for (const QString &slug : repositoryMenu(m_feed->repositories()).more)
        out.append(QVariantMap { { u"slug"_s, slug }, { u"checked"_s, slug == m_feed->selectionText() } });
    return out;
}

bool TodoDockGitHubModel::hasRepositories() const
{
    return m_feed && !m_feed->repositories().isEmpty();
}

QVariantList TodoDockGitHubModel::pillRepositories() const
{
    QVariantList out;
    if (!m_feed)
        return out;
    for (const auto &r : GitHubIssueLogic::quickPickRepositories(m_feed->repositories(), 4))
        out.append(QVariantMap { { u"name"_s, r.name }, { u"slug"_s, r.slug() } });
    return out;
}

QString TodoDockGitHubModel::kindText() const
{
    return GitHubWorkKinds::raw(m_feed ? m_feed->kind() : GitHubWorkKind::issues);
}

// Zero while the lens shows no rows, matching rebuild, which lists none then.
int TodoDockGitHubModel::countOf(GitHubWorkKind kind) const
{
    if (!m_feed || !lensShowsRows())
        return 0;
    return int(kind == GitHubWorkKind::issues ? m_feed->issues().size() : m_feed->pulls().size());
}

QString TodoDockGitHubModel::kindLabel() const
{
    const GitHubWorkKind kind = m_feed ? m_feed->kind() : GitHubWorkKind::issues;
    return GitHubWorkKinds::label(kind, visibleCount(), false);
}

QVariantList TodoDockGitHubModel::kindItems() const
{
    QVariantList out;
    for (const GitHubWorkKind kind : { GitHubWorkKind::issues, GitHubWorkKind::pullRequests }) {
        // A kind not loaded yet is passed as count 0 with the last flag true, so the label can
        // tell it from a loaded list that is empty. Without a feed both kinds count as not loaded
        // and neither is checked.
        const bool loaded = m_feed && m_feed->hasLoaded(kind);
        out.append(QVariantMap { { u"kind"_s, GitHubWorkKinds::raw(kind) },
            { u"text"_s, GitHubWorkKinds::label(kind, loaded ? countOf(kind) : 0, !loaded) },
            { u"checked"_s, m_feed && m_feed->kind() == kind } });
    }
    return out;
}

// Names the one state the view shows. With no repository selected, a known list of repositories
// wins over a running load. With one selected, existing rows win over a problem, so a failed
// refresh does not hide rows still held.
QString TodoDockGitHubModel::content() const
{
    if (!hasSelection()) {
        if (hasRepositories())
            return u"chooser"_s;
        return m_feed && m_feed->isLoadingRepositories() ? u"loadingRepositories"_s : u"noRepositories"_s;
    }
    if (!entries().isEmpty())
        return u"rows"_s;
    return m_feed->problem() ? u"problem"_s : u"empty"_s;
}

QString TodoDockGitHubModel::problem() const
{
    return hasSelection() ? m_feed->problemText() : QString();
}

QString TodoDockGitHubModel::emptyText() const
{
    if (!hasSelection())
        return {};
    return GitHubWorkKinds::emptyText(m_feed->kind(), repositoryLabel(), m_feed->isLoading());
}

bool TodoDockGitHubModel::reloadSpinning() const
{
    // Loading the repositories spins the control only while none is selected; after that only the
    // feed's own loading does.
    return m_feed && (m_feed->isLoading() || (m_feed->isLoadingRepositories() && !m_feed->selection()));
}

// Needs a feed to be set; rebuild checks that before calling.
QVariantMap TodoDockGitHubModel::issueEntry(const GitHubIssueLogic::Row &row) const
{
    const auto &s = row.summary;
    const QString key = row.id();
    QVariantMap e;
    e[u"key"_s] = key;
    e[u"isPull"_s] = false;
    e[u"title"_s] = s.title;
    e[u"yours"_s] = row.isYours;
    e[u"lead"_s] = issueLead(row);
    e[u"meta"_s] = GitHubIssueLogic::metadataLine(s, m_now);
    e[u"accessibleLabel"_s] = issueAccessibleLabel(row);
    e[u"labelsLine"_s] = labelsLine(s.labels);
    const auto prose = dockProseAttributed(s.body, s.title);
    e[u"prose"_s] = prose ? QVariant::fromValue(*prose) : QVariant();
    // This count comes from the issue's summary, so it is known before the comments themselves are
    // loaded.
    e[u"total"_s] = int(s.comments);
    QString discussion = u"none"_s;
    // The order sets the precedence: a problem hides comments already held, and held comments hide
    // a load in progress, so a reload does not replace the thread with a loading state. With none
    // of the three the discussion stays "none".
    if (m_feed->detailProblem().contains(key)) {
        discussion = u"problem"_s;
        e[u"detailProblem"_s] = m_feed->detailProblem().value(key);
    } else if (const auto c = m_feed->issueComments().constFind(key); c != m_feed->issueComments().constEnd()) {
        discussion = u"thread"_s;
        e[u"comments"_s] = threadComments(*c);
    } else if (m_feed->loadingDetail().contains(key)) {
        discussion = u"loading"_s;
    }
    e[u"discussion"_s] = discussion;
    return e;
}

// Needs a feed, like issueEntry. The body, change summary and failing checks come from the
// separately loaded detail, so their keys are absent from the map until it is there.
QVariantMap TodoDockGitHubModel::pullEntry(const GitHubPRFeedLogic::Row &row) const
{
    const auto &s = row.summary;
    const QString key = row.id();
    const QColor accent = EdgeDockAccent::current().color();
    const auto status = GitHubPRFeedLogic::status(row);
    QVariantMap e;
    e[u"key"_s] = key;
    e[u"isPull"_s] = true;
    e[u"title"_s] = s.title;
    e[u"glyphColor"_s] = pullGlyphColor(row, accent);
    e[u"lead"_s] = GitHubPRFeedLogic::statusLabel(status).value_or(QString());
    e[u"leadColor"_s] = status ? statusColor(status->kind, accent) : whiteOpacity(0.48);
    e[u"leadWeight"_s] = status && status->kind == GitHubPRFeedLogic::Status::Kind::draft ? 500 : 600;
    e[u"meta"_s] = GitHubPRFeedLogic::metadataLine(s);
    QString label = s.title + u", "_s + GitHubPRFeedLogic::metadataLine(s);
    if (const auto text = GitHubPRFeedLogic::statusLabel(status))
        label += u", "_s + *text;
    e[u"accessibleLabel"_s] = label;
    e[u"headBranch"_s] = s.headBranch.value_or(QString());
    QString detail = u"none"_s;
    // Same precedence as for issues: problem, then loaded detail, then loading.
    if (m_feed->detailProblem().contains(key)) {
        detail = u"problem"_s;
        e[u"detailProblem"_s] = m_feed->detailProblem().value(key);
    } else if (const auto d = m_feed->pullDetails().constFind(key); d != m_feed->pullDetails().constEnd()) {
        detail = u"detail"_s;
        e[u"failingLine"_s] = failingLine(d->detail.checks);
        e[u"changeSummary"_s] = pullRequestChangeSummary(d->detail).value_or(QString());
        const auto prose = dockProseAttributed(d->detail.body, s.title);
        e[u"prose"_s] = prose ? QVariant::fromValue(*prose) : QVariant();
        e[u"comments"_s] = threadComments(d->comments);
    } else if (m_feed->loadingDetail().contains(key)) {
        detail = u"loading"_s;
    }
    e[u"discussion"_s] = detail;
    return e;
}

// Builds the whole list anew from the feed's current kind. With no feed, no selection or a lens
// without rows, the empty list is still applied, so old rows go away.
void TodoDockGitHubModel::rebuild()
{
    QList<QPair<QString, QVariantMap>> rows;
    if (m_feed && m_feed->selection() && lensShowsRows()) {
        if (m_feed->kind() == GitHubWorkKind::pullRequests) {
            for (const auto &row : m_feed->pulls())
                rows.append({ row.id(), pullEntry(row) });
        } else {
            for (const auto &row : m_feed->issues())
                rows.append({ row.id(), issueEntry(row) });
        }
    }
    // The rows are applied before the signal, so handlers that read the model in response run
    // after the new rows are handed over.
    applyRows(rows);
    Q_EMIT changed();
}

QVariantMap TodoDockGitHubModel::rowEntry(const QString &key) const
{
    return entry(key);
}

void TodoDockGitHubModel::selectRepository(const QString &slug)
{
    if (m_feed)
        m_feed->setSelection(slug);
}

void TodoDockGitHubModel::setKind(const QString &kind)
{
    // Text that names no known kind is dropped and the feed keeps its present kind.
    if (const auto k = GitHubWorkKinds::fromRaw(kind); k && m_feed)
        m_feed->setKind(*k);
}

void TodoDockGitHubModel::reload()
{
    if (!m_feed)
        return;
    m_feed->loadRepositories(true);
    m_feed->refresh(true);
}

void TodoDockGitHubModel::reloadRepositories()
{
    if (m_feed)
        m_feed->loadRepositories(true);
}

// Loads only when the key is found in the list of the kind now shown; a key from the other list
// does nothing. It returns right after the request, so the loop does not go on over a list the
// feed may have changed.
void TodoDockGitHubModel::loadDetail(const QString &key)
{
    if (!m_feed)
        return;
    for (const auto &row : m_feed->issues()) {
        if (row.id() == key && m_feed->kind() == GitHubWorkKind::issues) {
            m_feed->loadIssueComments(row);
            return;
        }
    }
    for (const auto &row : m_feed->pulls()) {
        if (row.id() == key && m_feed->kind() == GitHubWorkKind::pullRequests) {
            m_feed->loadPullDetail(row);
            return;
        }
    }
}

void TodoDockGitHubModel::closeIssue(const QString &key)
{
    if (!m_feed)
        return;
    for (const auto &row : m_feed->issues()) {
        if (row.id() == key) {
            m_feed->closeIssue(row);
            return;
        }
    }
}

// Searches both lists whatever kind is shown, issues first; an unknown key gives an empty string.
QString TodoDockGitHubModel::urlOf(const QString &key) const
{
    if (!m_feed)
        return {};
    for (const auto &row : m_feed->issues()) {
        if (row.id() == key)
            return row.summary.url;
    }
    for (const auto &row : m_feed->pulls()) {
        if (row.id() == key)
            return row.summary.url;
    }
    return {};
}

// The address comes from feed data, so it must be non-empty, parse strictly and pass the dock's
// rule for third-party links before it is opened. True means the link was handed on, to m_open
// when set and otherwise to the desktop.
bool TodoDockGitHubModel::openOnGitHub(const QString &key)
{
    const QString url = urlOf(key);
    const QUrl parsed(url, QUrl::StrictMode);
    if (url.isEmpty() || !parsed.isValid() || !isOpenableDockLink(url, LinkOrigin::thirdParty))
        return false;
    if (m_open)
        m_open(parsed);
    else
        QDesktopServices::openUrl(parsed);
    return true;
}

void TodoDockGitHubModel::copyLink(const QString &key)
{
    const QString url = urlOf(key);
    if (url.isEmpty())
        return;
    if (m_copy)
        m_copy(url);
    else
        desktopPasteboard().writeText(url, false);
}

void TodoDockGitHubModel::copyBranch(const QString &key)
{
    if (!m_feed)
        return;
    for (const auto &row : m_feed->pulls()) {
        // A pull request whose head branch is missing or empty is passed over, so the clipboard
        // keeps what it held.
        if (row.id() != key || !row.summary.headBranch || row.summary.headBranch->isEmpty())
            continue;
        if (m_copy)
            m_copy(*row.summary.headBranch);
        else
            desktopPasteboard().writeText(*row.summary.headBranch, false);
        return;
    }
}
