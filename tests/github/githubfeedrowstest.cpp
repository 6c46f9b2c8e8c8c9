// Issue and pull-request rows of the dock: merging, order, status labels and metadata lines.
#include "integrations/github/GitHubFeedRows.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using GitHubToolLogic::CheckSummary;
using GitHubToolLogic::IssueSummary;
using GitHubToolLogic::PullRequestSummary;
using GitHubToolLogic::ReviewSummary;

namespace {

// Ages in this file are counted back from this fixed UTC moment, so the expected texts don't
// depend on the day the tests run.
const QDateTime now(QDate(2025, 5, 20), QTime(12, 0), Qt::UTC);

// Leaving out hoursAgo leaves updatedAt unset, which is how the tests make an issue without a
// date. With 5, the date is five hours before now, since 5 * 3600 seconds are taken off.
IssueSummary issue(qint64 number, QStringList assignees = {}, std::optional<int> hoursAgo = std::nullopt)
{
    IssueSummary summary;
    summary.number = number;
    summary.repoSlug = u"o/r"_s;
    summary.title = u"Issue %1"_s.arg(number);
    summary.assignees = std::move(assignees);
    if (hoursAgo)
        summary.updatedAt = now.addSecs(-3600 * *hoursAgo);
    return summary;
}

PullRequestSummary pull(qint64 number, std::optional<int> hoursAgo = std::nullopt, bool draft = false)
{
    PullRequestSummary summary;
    summary.number = number;
    summary.repoSlug = u"o/r"_s;
    summary.isDraft = draft;
    if (hoursAgo)
        summary.updatedAt = now.addSecs(-3600 * *hoursAgo);
    return summary;
}

// A template because issue rows and pull-request rows are different types; it works on either, as
// both keep the number in row.summary.
template <typename R> QList<qint64> numbersOf(const QList<R> &rows)
{
    QList<qint64> numbers;
    for (const R &row : rows)
        numbers.append(row.summary.number);
    return numbers;
}

// Builds a row whose checks and reviews are both filled in, so that it has a status. Empty braces
// for either mean known with nothing to report, which differs from the reset checks further down.
GitHubPRFeedLogic::Row detailed(PullRequestSummary pr, CheckSummary checks, ReviewSummary reviews, bool review = false)
{
    return GitHubPRFeedLogic::Row { std::move(pr), review, std::move(checks), reviews };
}

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data fills a table instead,
// and the slot of the same name without the suffix then runs once for each row of it.
class GitHubFeedRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void issueRowsMergeAndOrder()
    {
        // 1 is assigned and open; 2 is open and assigned to the login in other case; 3 unassigned; 4 someone else's.
        const auto rows = GitHubIssueLogic::rows({ issue(1, {}, 5) },
            { issue(4, { u"other"_s }, 1), issue(1, {}, 5), issue(3, {}, std::nullopt), issue(2, { u"ME"_s }, 9),
                issue(5, {}, 2) },
            u"me"_s);
        // The assigned list comes first, then the open list in its given order. Issue 1 is in both
        // and appears once. Row 3 is issue 2, counted as the user's because ME and me match when
        // case is ignored.
        QCOMPARE(numbersOf(rows), (QList<qint64> { 1, 4, 3, 2, 5 }));
        QVERIFY(rows[0].isYours);
        QVERIFY(rows[3].isYours);
        // The groups are the user's issues, then unassigned ones, then those assigned to someone
        // else. Within a group the newest comes first and an undated one last: 1 (5 h) before 2 (9
        // h), then 5 (2 h) before undated 3. Issue 4 is last although it is the newest of all.
        QCOMPARE(numbersOf(GitHubIssueLogic::ordered(rows, 8)), (QList<qint64> { 1, 2, 5, 3, 4 }));
        QCOMPARE(GitHubIssueLogic::ordered(rows, 2).size(), 2);
        // A negative limit counts as zero rows rather than as no limit.
        QVERIFY(GitHubIssueLogic::ordered(rows, -1).isEmpty());
        // Without a login nothing of the open list is the user's.
        QVERIFY(!GitHubIssueLogic::rows({}, { issue(2, { u"me"_s }) }, QString()).front().isYours);
    }

    void pullRowsOrderByStatusOnceDetailed()
    {
        // Pull 2 is in both lists, so four inputs give three rows. The second list holds the
        // reviews asked of the user, and being in the first list as well must not lose that flag.
        const auto rows = GitHubPRFeedLogic::rows({ pull(1, 1), pull(2, 2) }, { pull(2, 2), pull(3, 3, true) });
        QCOMPARE(rows.size(), 3);
        QVERIFY(!rows[0].awaitsYourReview);
        QVERIFY(rows[1].awaitsYourReview);

        // The ages rise from 1 to 7 hours with the numbers, so an order by date alone would be 10
        // to 16. The expected order differs from that, which shows that status outweighs age.
        const QList<GitHubPRFeedLogic::Row> all {
            detailed(pull(10, 1), {}, {}), // awaiting review
            detailed(pull(11, 2), { {}, 2, 0 }, { 2, 0, 0 }), // checks running
            detailed(pull(12, 3), {}, { 1, 0, 0 }), // approved
            detailed(pull(13, 4), {}, { 0, 1, 0 }), // changes requested
            detailed(pull(14, 5), { { u"lint"_s }, 0, 0 }, { 0, 1, 0 }), // checks failing
            detailed(pull(15, 6, true), {}, {}, true), // draft, even when the review is asked
            detailed(pull(16, 7), {}, {}, true), // your review
        };
        QCOMPARE(numbersOf(GitHubPRFeedLogic::ordered(all, 10)), (QList<qint64> { 16, 14, 13, 12, 11, 10, 15 }));
        auto partly = all;
        // One row without checks is enough to turn off the status order for the whole list. The
        // rows then go by update time, newest first, so a limit of 4 gives 10, 11, 12 and 13, and
        // 16 loses its first place.
        partly[3].checks.reset();
        QCOMPARE(numbersOf(GitHubPRFeedLogic::ordered(partly, 4)), (QList<qint64> { 10, 11, 12, 13 }));
        // Without checks the status is unknown, and the row gets no label rather than a guessed
        // one.
        QCOMPARE(GitHubPRFeedLogic::statusLabel(GitHubPRFeedLogic::status(partly[3])), std::nullopt);
    }

    void statusLabels_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("approved");
        QTest::addColumn<int>("changes");
        QTest::addColumn<QString>("label");
        // This row has both a failing check and a requested change, so it fixes which of the two
        // the label reports. The count comes from the length of the list of failing names.
        QTest::newRow("one failing beats changes") << QStringList { u"a"_s } << 0 << 0 << 1 << u"1 check failing"_s;
        QTest::newRow("three failing") << QStringList { u"a"_s, u"b"_s, u"c"_s } << 0 << 0 << 0 << u"3 checks failing"_s;
        QTest::newRow("running beats approvals") << QStringList() << 2 << 2 << 0 << u"checks running"_s;
        QTest::newRow("one approval") << QStringList() << 0 << 1 << 0 << u"approved"_s;
        QTest::newRow("two approvals") << QStringList() << 0 << 2 << 0 << u"2 approvals"_s;
        QTest::newRow("nothing") << QStringList() << 0 << 0 << 0 << u"awaiting review"_s;
    }
    void statusLabels()
    {
        QFETCH(QStringList, failing);
        QFETCH(int, pending);
        QFETCH(int, approved);
        QFETCH(int, changes);
        // The pull is neither a draft nor waiting for the user's review, so the label depends on
        // the counts in the table alone. Checks are set, so there is a label to dereference in the
        // comparison.
        const auto row = detailed(pull(1), CheckSummary { failing, pending, 0 }, ReviewSummary { approved, changes, 0 });
        QTEST(*GitHubPRFeedLogic::statusLabel(GitHubPRFeedLogic::status(row)), "label");
    }

    void metadataLinesAndLabels()
    {
        // 72 hours make the 3d in the expected line. Of the three labels only the first is written
        // out, and the other two become +2.
        IssueSummary labelled = issue(12, {}, 72);
        labelled.labels = { u"ui"_s, u"bug"_s, u"p1"_s };
        QCOMPARE(GitHubIssueLogic::metadataLine(labelled, now), u"#12  \u00B7  ui +2  \u00B7  3d"_s);
        // With no labels and no date, their separators go too, leaving the bare number.
        QCOMPARE(GitHubIssueLogic::metadataLine(issue(3), now), u"#3"_s);
        QCOMPARE(GitHubPRFeedLogic::metadataLine(pull(7)), u"#7  \u00B7  r"_s);
        PullRequestSummary bare = pull(8);
        // With an empty slug the repository part is dropped together with its separator.
        bare.repoSlug.clear();
        QCOMPARE(GitHubPRFeedLogic::metadataLine(bare), u"#8"_s);
        // The owner is left out when it is the user, with case ignored. Another owner stays, and
        // so does any owner when the login is unknown, as the last of these three lines checks.
        QCOMPARE(GitHubIssueLogic::repositoryLabel(u"Me/tool"_s, u"me"_s), u"tool"_s);
        QCOMPARE(GitHubIssueLogic::repositoryLabel(u"org/tool"_s, u"me"_s), u"org/tool"_s);
        QCOMPARE(GitHubIssueLogic::repositoryLabel(u"me/tool"_s, QString()), u"me/tool"_s);
    }
};

QTEST_GUILESS_MAIN(GitHubFeedRowsTest)
#include "githubfeedrowstest.moc"
