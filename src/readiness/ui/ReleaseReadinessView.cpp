/*
 * Turns the state of a ReleaseReadinessModel into the captions, footers and row maps that the
 * sheet shows, and passes the user's actions back to that model. The screen builders read the
 * model afresh on each call and keep nothing, while notify signals of the model are forwarded as
 * changed() so that the sheet knows when to ask again. The view's own state is small: the copied
 * mark, the search focus and whether the pull request screen shows. Without a model the builders
 * return empty or placeholder values, and actions that need one do nothing.
 */
#include "readiness/ui/ReleaseReadinessView.h"

#include "base/async/Clock.h"
#include "base/text/RelativeTime.h"
#include "platform/clipboard/QtPasteboard.h"
#include "readiness/ReleaseReadinessLogic.h"

#include <QMetaMethod>
#include <QMetaProperty>

using namespace Qt::StringLiterals;

namespace {

// Placed by joining a list of parts, so a row with a single part shows no separator.
const QString separator = u" · "_s;

/// "closed" → "Closed", "not planned" → "Not Planned".
QString capitalised(const QString &text)
{
    // Lower-casing first makes the result independent of the input's case: "CLOSED" also becomes
    // "Closed". Only white space starts a new word, so "not-planned" becomes "Not-planned".
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

} // namespace

// The full stop makes a screen reader pause between the two parts: "acme/app" with "Private" reads
// "acme/app. Private". An empty detail leaves the title alone, without a stray stop.
QString ReleaseReadinessView::Row::accessibleName() const
{
    return detail.isEmpty() ? title : title + u". "_s + detail;
}

QVariantMap ReleaseReadinessView::Row::toMap() const
{
    return { { u"title"_s, title }, { u"detail"_s, detail }, { u"icon"_s, icon }, { u"accessibleName"_s, accessibleName() } };
}

ReleaseReadinessView::ReleaseReadinessView(QObject *parent)
    : QObject(parent)
{
}

ReleaseReadinessView::~ReleaseReadinessView() = default;

// Swaps the model and moves the signal connections over to it. Null is allowed and leaves the view
// without a model; setting the same model again emits nothing and adds no second set of
// connections.
void ReleaseReadinessView::setModel(ReleaseReadinessModel *model)
{
    if (m_model == model)
        return;
    // The old connections must go before the new model is stored, or the former model would go on
    // redrawing this view and clearing its copied mark.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        // Every published field of the model redraws the sheet.
        const QMetaObject *meta = model->metaObject();
        // The signal is looked up by its text signature, so renaming changed() or giving it
        // parameters breaks the forwarding at run time, not at compile time.
        const QMetaMethod redraw = metaObject()->method(metaObject()->indexOfSignal("changed()"));
        // Starting at propertyOffset() skips inherited properties such as objectName. A property
        // newly added to the model is picked up here by itself, provided it has a notify signal.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.hasNotifySignal())
                m_connections.append(connect(model, property.notifySignal(), this, redraw));
        }
        // Any new text, typed or written by a check while another screen shows, clears "Copied".
        m_connections.append(connect(model, &ReleaseReadinessModel::draftChanged, this, [this] { setCopied(false); }));
        // A new filter reloads the list only while the pull request screen shows;
        // pullRequestScreenShown keeps that flag.
        m_connections.append(connect(model, &ReleaseReadinessModel::pullStateChanged, this, [this] {
            if (m_pullScreenShown && m_model)
                m_model->loadPullRequests();
        }));
    }
    Q_EMIT modelChanged();
    Q_EMIT changed();
}

// Returns early when nothing changes, so the many draftChanged signals sent while typing emit
// copiedChanged at most once after a copy.
void ReleaseReadinessView::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT copiedChanged();
}

void ReleaseReadinessView::setSearchFocused(bool focused)
{
    if (m_searchFocused == focused)
        return;
    m_searchFocused = focused;
    Q_EMIT searchFocusedChanged();
}

// Uses the view's own clock if one is set, otherwise the system clock. A screen builder calls this
// once and hands the result to its rows, so their ages are measured from the same instant.
QDateTime ReleaseReadinessView::now() const
{
    // In UTC: the rows' relative times then take no local-time conversion (and time-zone file check)
    // each.
    return (m_clock ? *m_clock : systemClock()).wallNow().toUTC();
}

QString ReleaseReadinessView::stepCaption() const
{
    if (!m_model)
        return {};
    switch (m_model->phase()) {
    case ReleaseReadinessModel::Phase::setup:
        return u"1 of 4 · Pick a pull request"_s;
    case ReleaseReadinessModel::Phase::checking:
        return u"2 of 4 · Check sources"_s;
    case ReleaseReadinessModel::Phase::findings:
        return u"3 of 4 · Review findings"_s;
    case ReleaseReadinessModel::Phase::draft:
        return u"4 of 4 · Draft a team update"_s;
    }
    // Reached only for a value outside the enum. The switch has no default, so that the compiler
    // can warn when a phase is added without a caption.
    return {};
}

QString ReleaseReadinessView::screen() const
{
    if (!m_model)
        return {};
    switch (m_model->phase()) {
    case ReleaseReadinessModel::Phase::setup:
        // One phase covers two screens: until a repository is chosen the setup phase shows the
        // repository list, afterwards its pull requests. clearRepository is the way back.
        return m_model->repo() ? u"pullRequests"_s : u"repositories"_s;
    case ReleaseReadinessModel::Phase::checking:
        return u"checking"_s;
    case ReleaseReadinessModel::Phase::findings:
        return u"findings"_s;
    case ReleaseReadinessModel::Phase::draft:
        return u"draft"_s;
    }
    return {};
}

// Joins only the parts that are known: a private, archived C++ repository without a push time
// gives "Private · Archived · C++".
QString ReleaseReadinessView::repositoryRowDetail(const RepoSummary &repo, const QDateTime &now)
{
    QStringList parts;
    if (repo.isPrivate)
        parts.append(u"Private"_s);
    if (repo.isArchived)
        parts.append(u"Archived"_s);
    if (repo.language && !repo.language->isEmpty())
        parts.append(*repo.language);
    if (repo.pushedAt) {
        const QString when = RelativeTime::shortText(*repo.pushedAt, now);
        // An empty relative time is dropped, as it would leave a bare "pushed " in the row.
        if (!when.isEmpty())
            parts.append(u"pushed "_s + when);
    }
    return parts.join(separator);
}

ReleaseReadinessView::Row ReleaseReadinessView::repositoryRow(const RepoSummary &repo, const QDateTime &now)
{
    return { repo.slug(), repositoryRowDetail(repo, now), repo.isPrivate ? u"lock"_s : u"square.stack.3d.up"_s };
}

QString ReleaseReadinessView::pullRequestRowDetail(const PullRequestSummary &pull, const QDateTime &now)
{
    QStringList parts;
    if (pull.isDraft)
        parts.append(u"Draft"_s);
    // Merged takes precedence over the state, so a merged pull request whose state is "closed"
    // shows "Merged" alone. An open one gets no state word, and an empty state is left out.
    if (pull.isMerged)
        parts.append(u"Merged"_s);
    else if (pull.state != u"open"_s && !pull.state.isEmpty())
        parts.append(capitalised(pull.state));
    if (!pull.author.isEmpty())
        parts.append(pull.author);
    if (pull.headBranch && !pull.headBranch->isEmpty())
        parts.append(*pull.headBranch);
    if (pull.updatedAt) {
        const QString when = RelativeTime::shortText(*pull.updatedAt, now);
        if (!when.isEmpty())
            parts.append(u"updated "_s + when);
    }
    return parts.join(separator);
}

// The order of the tests decides: merged comes before draft, and draft before the state, so an
// open draft gets the pencil and not the open icon. Whatever remains, including an unknown state,
// gets the cross.
QString ReleaseReadinessView::pullRequestIcon(const PullRequestSummary &pull)
{
    if (pull.isMerged)
        return u"arrow.triangle.merge"_s;
    if (pull.isDraft)
        return u"pencil.line"_s;
    if (pull.state == u"open"_s)
        return u"arrow.triangle.pull"_s;
    return u"xmark.circle"_s;
}

ReleaseReadinessView::Row ReleaseReadinessView::pullRequestRow(const PullRequestSummary &pull, const QDateTime &now)
{
    return { u"#"_s + QString::number(pull.number) + u"  "_s + pull.title, pullRequestRowDetail(pull, now),
        pullRequestIcon(pull) };
}

// Offers a row only when the search text parses as a pull request; for number 7 in acme/app the
// title is "Check #7 in acme/app".
std::optional<ReleaseReadinessView::Row> ReleaseReadinessView::pastedLinkRow(const QString &query)
{
    const std::optional<ReleaseReadinessLogic::PullRequest> pasted = ReleaseReadinessLogic::parsePullRequest(query);
    if (!pasted)
        return std::nullopt;
    return Row { u"Check #"_s + QString::number(pasted->number) + u" in "_s + pasted->owner + u'/' + pasted->repo,
        u"From the pasted link"_s, u"link"_s };
}

// `ranked` is the number of matches before the row limit cuts them, not the number of rows shown.
// An empty result means no footer at all.
QString ReleaseReadinessView::repositoryFooter(qsizetype ranked, bool loading, bool failed, const QString &query)
{
    if (ranked > repositoryRowLimit)
        return u"Showing "_s + QString::number(repositoryRowLimit) + u" of "_s + QString::number(ranked)
            + u". Keep typing to narrow the list."_s;
    // An empty list counts as a result only once loading has ended without an error. A pasted pull
    // request link also suppresses the message, because its own row already answers the query.
    if (ranked == 0 && !loading && !failed && !ReleaseReadinessLogic::parsePullRequest(query)) {
        if (query.isEmpty())
            return u"No repositories to show yet."_s;
        return u"No repository matches “"_s + query + u"”."_s;
    }
    return {};
}

QString ReleaseReadinessView::pullRequestFooter(
    qsizetype count, bool loading, bool failed, StateFilter state, const QString &slug)
{
    // The rows are the first ones in the model's order and nothing is sorted here, so this
    // sentence relies on the model listing the latest updates first.
    if (count > pullRequestRowLimit)
        return u"Showing the "_s + QString::number(pullRequestRowLimit) + u" most recently updated of "_s
            + QString::number(count) + u"."_s;
    if (count == 0 && !loading && !failed) {
        if (state == StateFilter::open)
            return u"No open pull requests in "_s + slug + u"."_s;
        return u"No pull requests in "_s + slug + u" for this filter."_s;
    }
    return {};
}

// With no blockers the title still asks for a review and does not declare the release ready.
QString ReleaseReadinessView::findingsTitle(qsizetype blockers)
{
    if (blockers > 0)
        return QString::number(blockers) + u" blockers observed"_s;
    return u"Review before release"_s;
}

QVariantMap ReleaseReadinessView::repositoryScreen() const
{
    if (!m_model)
        return {};
    const QDateTime at = now();
    const QString query = m_model->repoQuery();
    const QList<RepoSummary> ranked = GitHubRepoLogic::rank(m_model->repos(), query);
    QVariantList rows;
    // Rows are built only up to the limit, while the footer below receives the full ranked.size()
    // and can tell how many were left out.
    for (qsizetype i = 0; i < std::min<qsizetype>(ranked.size(), repositoryRowLimit); ++i) {
        QVariantMap row = repositoryRow(ranked.at(i), at).toMap();
        // Owner and name travel with the row because chooseRepository takes the two separately,
        // while the title holds only the joined slug.
        row.insert(u"owner"_s, ranked.at(i).owner);
        row.insert(u"name"_s, ranked.at(i).name);
        rows.append(row);
    }
    // The key is present either way; without a pasted link it holds an invalid QVariant, which QML
    // sees as undefined.
    const std::optional<Row> pasted = pastedLinkRow(query);
    return { { u"pastedLink"_s, pasted ? QVariant(pasted->toMap()) : QVariant() }, { u"rows"_s, rows },
        { u"footer"_s,
            repositoryFooter(ranked.size(), m_model->loadingRepos(), m_model->repoError().has_value(), query) } };
}

QVariantMap ReleaseReadinessView::pullRequestScreen() const
{
    if (!m_model || !m_model->repo())
        return {};
    const QDateTime at = now();
    const QString slug = m_model->repo()->slug();
    const QList<PullRequestSummary> pulls = m_model->pulls();
    QVariantList rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(pulls.size(), pullRequestRowLimit); ++i) {
        QVariantMap row = pullRequestRow(pulls.at(i), at).toMap();
        // The position in the model's list, which startPickedPullRequest hands back to the model.
        // Sorting or filtering the rows here must therefore keep the original index.
        row.insert(u"index"_s, int(i));
        rows.append(row);
    }
    return { { u"backTitle"_s, slug }, { u"backAccessibleName"_s, QString(u"Choose a different repository. Currently "_s + slug) },
        { u"rows"_s, rows },
        { u"footer"_s,
            pullRequestFooter(pulls.size(), m_model->loadingPulls(), m_model->pullError().has_value(),
                m_model->pullState(), slug) } };
}

QVariantMap ReleaseReadinessView::findingsScreen() const
{
    if (!m_model)
        return {};
    // Stays empty until the model has a check time, so the line carries no date before then.
    QString checked;
    if (const std::optional<QDateTime> when = m_model->checkedAt())
        checked = u"Checked "_s + ReleaseReadinessLogic::TimeFormat::shared().format(*when)
            + u" · snapshot, not release approval"_s;
    return { { u"title"_s, findingsTitle(m_model->blockers().size()) }, { u"checkedLine"_s, checked },
        { u"showsBlockers"_s, QVariant(!m_model->blockers().isEmpty()) } };
}

// The first entry is a placeholder with an empty id, present even without a model. The channels
// follow in the model's order, which channelIndex and chooseChannel rely on.
QVariantList ReleaseReadinessView::channelOptions() const
{
    QVariantList options { QVariantMap { { u"text"_s, u"Choose a channel"_s }, { u"value"_s, QString() } } };
    if (!m_model)
        return options;
    for (const ReleaseReadinessModel::Channel &channel : m_model->channels())
        options.append(QVariantMap { { u"text"_s, QString(u"#"_s + channel.name) }, { u"value"_s, channel.id } });
    return options;
}

int ReleaseReadinessView::channelIndex() const
{
    if (!m_model || m_model->channelID().isEmpty())
        return 0;
    const QList<ReleaseReadinessModel::Channel> channels = m_model->channels();
    for (qsizetype i = 0; i < channels.size(); ++i) {
        // One more than the list position, because of the placeholder: the third channel has i = 2
        // and index 3.
        if (channels.at(i).id == m_model->channelID())
            return int(i) + 1;
    }
    // A chosen id that is no longer in the list falls back to the placeholder.
    return 0;
}

// Needs both a selected channel and a draft with more than white space. The trimming is for this
// test only; the draft itself is left as typed.
bool ReleaseReadinessView::canReview() const
{
    return m_model && m_model->selectedChannel() && !m_model->draft().trimmed().isEmpty();
}

QString ReleaseReadinessView::copyLabel() const
{
    return m_copied ? u"Copied"_s : u"Copy draft"_s;
}

void ReleaseReadinessView::repositoryScreenShown()
{
    if (m_model)
        m_model->prepare();
    // The focus is requested even without a model. If the flag is still true from before, no
    // signal goes out.
    setSearchFocused(true);
}

void ReleaseReadinessView::pullRequestScreenShown(bool shown)
{
    // Stored before the model is called and also without a model, so the filter handler in
    // setModel knows the screen's state. Hiding the screen only clears the flag.
    m_pullScreenShown = shown;
    if (shown && m_model)
        m_model->prepare();
}

void ReleaseReadinessView::startPastedLink()
{
    if (m_model)
        m_model->startPastedLink();
}

void ReleaseReadinessView::chooseRepository(const QString &owner, const QString &name)
{
    if (m_model)
        m_model->chooseRepository(owner, name);
}

void ReleaseReadinessView::retryRepositories()
{
    if (m_model)
        m_model->loadRepositories(true);
}

void ReleaseReadinessView::clearRepository()
{
    if (m_model)
        m_model->clearRepositoryChoice();
}

void ReleaseReadinessView::setPullState(const QString &state)
{
    // The property is found by name at run time, which lets Qt convert the string to the
    // property's type. Renaming it in the model would not fail to compile.
    if (m_model)
        m_model->setProperty("pullState", state);
}

void ReleaseReadinessView::retryPullRequests()
{
    if (m_model)
        m_model->loadPullRequests();
}

void ReleaseReadinessView::startPickedPullRequest(int index)
{
    if (m_model)
        m_model->startListed(index);
}

void ReleaseReadinessView::cancelCheck()
{
    if (m_model)
        m_model->cancel();
}

void ReleaseReadinessView::pickAnotherPullRequest()
{
    if (m_model)
        m_model->setPhase(ReleaseReadinessModel::Phase::setup);
}

void ReleaseReadinessView::draftSlackUpdate()
{
    if (!m_model)
        return;
    // Loading the channels is part of entering the draft phase; retryChannels repeats the load
    // without touching the phase.
    m_model->setPhase(ReleaseReadinessModel::Phase::draft);
    m_model->loadChannels();
}

void ReleaseReadinessView::backToFindings()
{
    if (m_model)
        m_model->setPhase(ReleaseReadinessModel::Phase::findings);
}

void ReleaseReadinessView::retryChannels()
{
    if (m_model)
        m_model->loadChannels();
}

// The reverse of channelIndex: an index into channelOptions becomes a channel id. Index 0 sets the
// empty id and so clears the choice; an index outside the list, such as -1, is ignored.
void ReleaseReadinessView::chooseChannel(int index)
{
    if (!m_model)
        return;
    const QVariantList options = channelOptions();
    if (index >= 0 && index < options.size())
        m_model->setChannelID(options.at(index).toMap().value(u"value"_s).toString());
}

void ReleaseReadinessView::copyDraft()
{
    if (!m_model)
        return;
    desktopPasteboard().writeText(m_model->draft(), false);
    // The mark lasts until the next draftChanged of the model, which resets it through the
    // connection made in setModel.
    setCopied(true);
}

// Posts nothing itself: it emits the channel and text for the receiver of reviewRequested to
// handle. When the model offers no draft to review, nothing is emitted.
void ReleaseReadinessView::reviewInSlack()
{
    if (!m_model)
        return;
    const std::optional<SlackMessageDraft> draft = m_model->reviewDraft();
    if (!draft)
        return;
    Q_EMIT reviewRequested(draft->channelID, draft->channelDisplayName, draft->text);
}

// Only asks to be closed; a running check is not cancelled here, which is the job of cancelCheck.
void ReleaseReadinessView::dismiss()
{
    Q_EMIT dismissRequested();
}
