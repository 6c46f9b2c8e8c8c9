/*
 * Builds and orders the issue and pull-request rows and words their labels. In each namespace
 * rows() merges two lists into one row per id, and ordered() ranks rows by a tier and cuts them to
 * a limit. Both orderings go through feedRowsSorted, which takes the tier as a function and
 * settles ties by update time. The pull-request tiers follow the same precedence as status(), so a
 * change to one usually belongs in the other.
 */
#include "integrations/github/GitHubFeedRows.h"

#include <QtCore/QHash>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString feedRowsSeparator = u"  \u00B7  "_s;

/// Later updates first, rows without an update after all others, then input order.
template <typename R> bool feedRowsNewerFirst(const R &a, const R &b)
{
    const auto &x = a.summary.updatedAt;
    const auto &y = b.summary.updatedAt;
    // Equal dates compare false both ways, as two missing dates do below. std::stable_sort
    // requires such a strict order, and >= here would break it.
    if (x && y)
        return *x > *y;
    return x.has_value() && !y.has_value();
}

/// The rows sorted by (tier, newer update) with input order kept, cut to `limit`.
template <typename R, typename Tier> QList<R> feedRowsSorted(const QList<R> &rows, int limit, Tier tier)
{
    // Positions are sorted instead of rows, so only the rows that make the cut are copied. They
    // start ascending, and the stable sort therefore leaves full ties in input order.
    std::vector<qsizetype> order(size_t(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int ta = tier(rows[a]);
        const int tb = tier(rows[b]);
        if (ta != tb)
            return ta < tb;
        return feedRowsNewerFirst(rows[a], rows[b]);
    });
    QList<R> out;
    // A negative limit counts as 0 and gives an empty list.
    for (qsizetype i = 0; i < qsizetype(order.size()) && i < std::max(limit, 0); ++i)
        out.append(rows[order[size_t(i)]]);
    return out;
}

} // namespace

namespace GitHubIssueLogic {

QList<Row> rows(const QList<GitHubToolLogic::IssueSummary> &assigned,
    const QList<GitHubToolLogic::IssueSummary> &open, const QString &login)
{
    QList<Row> out;
    // Maps an id to its row's position in out. Rows are only appended, so a stored position stays
    // valid.
    QHash<QString, qsizetype> at;
    const auto add = [&](const GitHubToolLogic::IssueSummary &issue, bool yours) {
        Row row { issue, yours };
        const auto found = at.constFind(row.id());
        if (found != at.cend()) {
            // The mark can be gained but not lost: an assigned issue met again in the open list
            // without a matching login stays the user's.
            out[*found].isYours = out[*found].isYours || yours;
            return;
        }
        // The size before the append is the index the new row will get. The id must also be read
        // before the row is moved from.
        at.insert(row.id(), out.size());
        out.append(std::move(row));
    };
    for (const auto &issue : assigned)
        add(issue, true);
    for (const auto &issue : open) {
        // With no known login nothing matches here, and only the assigned list marks issues as the
        // user's.
        const bool yours = !login.isEmpty()
            && std::any_of(issue.assignees.cbegin(), issue.assignees.cend(),
                [&](const QString &who) { return who.compare(login, Qt::CaseInsensitive) == 0; });
        add(issue, yours);
    }
    return out;
}

QList<Row> ordered(const QList<Row> &rows, int limit)
{
    return feedRowsSorted(rows, limit, [](const Row &row) {
        if (row.isYours)
            return 0;
        return row.summary.assignees.isEmpty() ? 1 : 2;
    });
}

std::optional<QString> labelSummary(const GitHubToolLogic::IssueSummary &issue)
{
    if (issue.labels.isEmpty())
        return std::nullopt;
    if (issue.labels.size() == 1)
        return issue.labels.front();
    // Three labels with "bug" first give "bug +2".
    return issue.labels.front() + u" +"_s + QString::number(issue.labels.size() - 1);
}

QString metadataLine(const GitHubToolLogic::IssueSummary &issue, const QDateTime &now)
{
    QStringList parts { u"#"_s + QString::number(issue.number) };
    if (const auto labels = labelSummary(issue))
        parts.append(*labels);
    if (const auto age = relativeAge(issue.updatedAt, now))
        parts.append(*age);
    return parts.join(feedRowsSeparator);
}

QString repositoryLabel(const QString &slug, const QString &login)
{
    if (login.isEmpty())
        return slug;
    // A slug that does not parse falls through and is shown whole.
    const auto ref = GitHubToolLogic::parseRepoRef(slug);
    if (ref && ref->owner.compare(login, Qt::CaseInsensitive) == 0)
        return ref->name;
    return slug;
}

} // namespace GitHubIssueLogic

namespace GitHubPRFeedLogic {

// The first matching test wins, so a draft with failing checks is still just a draft. Draft and
// review request are tested before the details because they need none; every later test reads both
// checks and reviews.
std::optional<Status> status(const Row &row)
{
    using K = Status::Kind;
    if (row.summary.isDraft)
        return Status { K::draft, 0 };
    if (row.awaitsYourReview)
        return Status { K::yourReview, 0 };
    if (!row.checks || !row.reviews)
        return std::nullopt;
    if (!row.checks->failing.isEmpty())
        return Status { K::checksFailing, int(row.checks->failing.size()) };
    if (row.reviews->changesRequested > 0)
        return Status { K::changesRequested, 0 };
    if (row.checks->pending > 0)
        return Status { K::checksRunning, 0 };
    if (row.reviews->approved <= 0)
        return Status { K::awaitingReview, 0 };
    return Status { K::approved, row.reviews->approved };
}

std::optional<QString> statusLabel(const std::optional<Status> &status)
{
    if (!status)
        return std::nullopt;
    switch (status->kind) {
    case Status::Kind::draft:
        return u"draft"_s;
    case Status::Kind::yourReview:
        return u"your review"_s;
    case Status::Kind::checksFailing:
        return status->count == 1 ? u"1 check failing"_s : QString::number(status->count) + u" checks failing"_s;
    case Status::Kind::changesRequested:
        return u"changes requested"_s;
    case Status::Kind::checksRunning:
        return u"checks running"_s;
    case Status::Kind::awaitingReview:
        return u"awaiting review"_s;
    case Status::Kind::approved:
        return status->count == 1 ? u"approved"_s : QString::number(status->count) + u" approvals"_s;
    }
    return std::nullopt;
}

QList<Row> rows(const QList<GitHubToolLogic::PullRequestSummary> &authored,
    const QList<GitHubToolLogic::PullRequestSummary> &reviewRequested)
{
    QList<Row> out;
    QHash<QString, qsizetype> at;
    const auto add = [&](const GitHubToolLogic::PullRequestSummary &pr, bool review) {
        Row row { pr, review, std::nullopt, std::nullopt };
        const auto found = at.constFind(row.id());
        if (found != at.cend()) {
            // A pull request found in both lists keeps its authored row and gains the review mark.
            out[*found].awaitsYourReview = out[*found].awaitsYourReview || review;
            return;
        }
        at.insert(row.id(), out.size());
        out.append(std::move(row));
    };
    for (const auto &pr : authored)
        add(pr, false);
    for (const auto &pr : reviewRequested)
        add(pr, true);
    return out;
}

QList<Row> ordered(const QList<Row> &rows, int limit)
{
    // One row without details puts the whole list in time order, since its tier could not be
    // known. Passing this test is also what lets the tier function below dereference checks and
    // reviews.
    const bool detailed
        = std::all_of(rows.cbegin(), rows.cend(), [](const Row &row) { return row.checks && row.reviews; });
    if (!detailed)
        return feedRowsSorted(rows, limit, [](const Row &) { return 0; });
    return feedRowsSorted(rows, limit, [](const Row &row) {
        if (row.summary.isDraft)
            return 7;
        if (row.awaitsYourReview)
            return 0;
        if (!row.checks->failing.isEmpty())
            return 1;
        if (row.reviews->changesRequested >= 1)
            return 2;
        // Pending checks are tested before approvals although their tier is later. A row with one
        // approval and one pending check gets 4 and so ranks after an approved row with nothing
        // pending, which gets 3.
        if (row.checks->pending >= 1)
            return 4;
        if (row.reviews->approved >= 1)
            return 3;
        // No approval yet: after the approved and running rows, but ahead of drafts at 7.
        return 5;
    });
}

QString metadataLine(const GitHubToolLogic::PullRequestSummary &pr)
{
    const QString name = repositoryName(pr.repoSlug);
    const QString number = u"#"_s + QString::number(pr.number);
    return name.isEmpty() ? number : number + feedRowsSeparator + name;
}

} // namespace GitHubPRFeedLogic
