// Records read from GitHub objects, the tool inputs and the texts the models read.
#include "integrations/github/GitHubToolLogic.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace GitHubToolLogic;

namespace {

// Text that does not parse gives an empty object, so a typo in a literal shows up as missing
// fields and not as a parse error.
QJsonObject jsonOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// The fixed "present" handed to the functions that need one. Expected ages and dates are worked
// out from 15:00 UTC on 20 May 2025, so moving it changes them.
const QDateTime now(QDate(2025, 5, 20), QTime(15, 0), Qt::UTC);

// Has "assignee" but no "assignees" array, one label without a name, and no "body" key; the issue
// test relies on all three.
const QByteArray singleAssigneeIssue = "{\"number\":2,\"title\":\"t\",\"html_url\":\"u\",\"assignee\":{\"login\":\"a\"},"
    "\"labels\":[{\"name\":\"bug\"},{\"x\":1}],\"comments\":3,\"state\":\"closed\",\"updated_at\":\"2025-05-01T10:00:00Z\"}";
// Second half of a commit record: the test puts the opening and a subject in front. The escaped
// newline ends the subject line, and the closing braces end the committer, the commit and the
// whole record.
const QByteArray commitTail = "\\nmore\",\"author\":{\"name\":\"Dev\",\"date\":\"not a date\"},"
    "\"committer\":{\"date\":\"2025-05-01T09:30:00Z\"}}}";
// Eight runs with mixed letter case, missing fields and one name. The test expects 2 failing, 3
// pending and 2 passing, which makes seven, so one run falls in no group.
const QByteArray checkRuns = "{\"check_runs\":["
    "{\"status\":\"queued\"},{\"status\":\"in_progress\"},{},"
    "{\"status\":\"completed\"},{\"status\":\"COMPLETED\",\"conclusion\":\"cancelled\"},"
    "{\"status\":\"completed\",\"conclusion\":\"Failure\",\"name\":\"lint\"},"
    "{\"status\":\"completed\",\"conclusion\":\"timed_out\"},"
    "{\"status\":\"completed\",\"conclusion\":\"skipped\"}]}";

/// The sentence a reader threw; empty when it did not throw.
template <typename F> QString inputError(F &&read)
{
    // Only ToolInputError is turned into text; any other exception travels on to the caller. The
    // value read is dropped, so a lambda that needs it must store it itself.
    try {
        (void)read();
    } catch (const ToolInputError &error) {
        return error.message();
    }
    return {};
}

} // namespace

// Feeds JSON literals to the record readers and input objects to the input readers, then checks
// the texts built from hand-made records. The time is passed in where it matters, so no clock,
// network or keyring takes part.
class GitHubToolLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void issuesSkipPullRequestsAndReadAssignees()
    {
        // The presence of the "pull_request" key is enough to refuse the record, even when its
        // value is null.
        QVERIFY(!parseIssue(jsonOf("{\"number\":1,\"title\":\"t\",\"html_url\":\"u\",\"pull_request\":null}"), u"o/r"_s));
        // A number sent as a string is not converted: the record is refused.
        QVERIFY(!parseIssue(jsonOf("{\"number\":\"1\",\"title\":\"t\",\"html_url\":\"u\"}"), u"o/r"_s));
        const auto empty = parseIssue(
            jsonOf("{\"number\":1,\"title\":\"t\",\"html_url\":\"u\",\"assignees\":[],\"assignee\":{\"login\":\"a\"},\"body\":\"  \"}"),
            u"o/r"_s);
        QVERIFY(empty);
        // An "assignees" array that is present wins even when empty, so the filled "assignee"
        // beside it is ignored.
        QVERIFY(empty->assignees.isEmpty());
        // A blank body is present but empty, while a missing one has no value, as the second issue
        // shows. Code that tests only for presence will take the blank one as a body.
        QCOMPARE(empty->body, std::optional(QString()));
        // The record has no "state" field, and a missing state reads as open.
        QCOMPARE(empty->state, u"open"_s);
        const auto single = parseIssue(jsonOf(singleAssigneeIssue),
            u"o/r"_s);
        QVERIFY(single);
        // With no "assignees" array at all, the single "assignee" becomes a list of one.
        QCOMPARE(single->assignees, QStringList { u"a"_s });
        // The second label has no name and is left out, not kept as an empty string.
        QCOMPARE(single->labels, QStringList { u"bug"_s });
        QCOMPARE(single->comments, 3);
        QCOMPARE(single->repoSlug, u"o/r"_s);
        QVERIFY(!single->body);
        QCOMPARE(*single->updatedAt, QDateTime(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC));
    }

    void pullRequestsReadMergedAndSlugs_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QString>("slug");
        // Has no braces of its own, so that each row can append fields before closing the object.
        // Its address names web/site, which differs from the o/r handed to the list reader, so the
        // expected slug tells which source was used.
        const QByteArray base = "\"number\":5,\"title\":\"T\",\"html_url\":\"https://github.com/web/site/pull/5\"";
        // A pull request's detail record as GitHub's examples give it: "merged" false beside a merge time.
        // The list record has no "merged": both read merged by one rule.
        QTest::newRow("merged_at set beside merged false")
            << "{" + base + ",\"merged\":false,\"merged_at\":\"2011-01-26T19:01:12Z\"}" << false << true << u"o/r"_s;
        QTest::newRow("merged true without merged_at") << "{" + base + ",\"merged\":true}" << false << true << u"o/r"_s;
        QTest::newRow("merged false, merged_at null")
            << "{" + base + ",\"merged\":false,\"merged_at\":null}" << false << false << u"o/r"_s;
        // A string in "merged_at" marks the pull request as merged without being read as a date:
        // "x" is enough.
        QTest::newRow("merged_at marks") << "{" + base + ",\"merged_at\":\"x\"}" << false << true << u"o/r"_s;
        QTest::newRow("null merged_at") << "{" + base + ",\"merged_at\":null}" << false << false << u"o/r"_s;
        // Search items keep the merge fields inside "pull_request" and name the repository by its
        // API address, here .../repos/acme/app, which wins over web/site in "html_url".
        QTest::newRow("search repository_url")
            << "{" + base + ",\"repository_url\":\"https://api.github.com/repos/acme/app\",\"pull_request\":{\"merged_at\":\"x\"}}"
            << true << true << u"acme/app"_s;
        QTest::newRow("search merged flag")
            << "{" + base + ",\"repository_url\":\"https://api.github.com/repos/acme/app\",\"pull_request\":{\"merged\":true}}"
            << true << true << u"acme/app"_s;
        // The API address has no owner and name to take, so the slug comes from "html_url"
        // instead.
        QTest::newRow("search from html_url")
            << "{" + base + ",\"repository_url\":\"https://api.github.com/x\"}" << true << false << u"web/site"_s;
        // No address yields a slug, yet the record is still read: the slug is empty and the pull
        // request is not dropped.
        QTest::newRow("search with no slug")
            << "{\"number\":5,\"title\":\"T\",\"html_url\":\"https://elsewhere/x\"}"_ba << true << false << QString();
    }
    void pullRequestsReadMergedAndSlugs()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, search);
        // The list reader takes its slug from the caller, while the search reader gets only the
        // record and must find the slug there.
        const auto pr = search ? parseSearchPullRequest(jsonOf(json)) : parsePullRequest(jsonOf(json), u"o/r"_s);
        QVERIFY(pr);
        QTEST(pr->isMerged, "merged");
        QTEST(pr->repoSlug, "slug");
        // Records read from a search have no head branch, so code that uses one must allow for its
        // absence.
        QVERIFY(!search || !pr->headBranch);
    }

    void detailsCommitsAndComments()
    {
        // The check and review summaries are made by the caller and passed in; the reader adds
        // them to what the JSON gives.
        const auto detail = parsePullRequestDetail(
            jsonOf("{\"number\":1,\"title\":\"T\",\"html_url\":\"u\",\"body\":\"   \",\"base\":{\"ref\":\"main\"},\"additions\":3}"),
            u"o/r"_s, CheckSummary { { u"lint"_s }, 0, 1 }, ReviewSummary { 1, 0, 0 });
        QVERIFY(detail);
        // Unlike parseIssue, which keeps a blank body as an empty string, this reader turns it
        // into no value.
        QVERIFY(!detail->body);
        QCOMPARE(detail->baseBranch, std::optional(u"main"_s));
        QCOMPARE(detail->additions, std::optional<qint64>(3));
        // A missing count stays unset and does not become 0, so the text can tell "not reported"
        // from "nothing deleted".
        QVERIFY(!detail->deletions);
        QCOMPARE(detail->checks.failing, QStringList { u"lint"_s });
        QVERIFY(!parsePullRequestDetail(jsonOf("{\"title\":\"T\"}"), u"o/r"_s, {}, {}));

        // The subject is the first line of the message. An empty first line refuses the commit
        // even though text follows it.
        QVERIFY(!parseCommit(jsonOf("{\"sha\":\"abc\",\"commit\":{\"message\":\"\\nbody only\"}}"), u"o/r"_s));
        QVERIFY(!parseCommit(jsonOf("{\"sha\":\"abc\"}"), u"o/r"_s));
        QVERIFY(!parseCommit(jsonOf("{\"sha\":\"\",\"commit\":{\"message\":\"x\"}}"), u"o/r"_s));
        // One character over the limit of 140, so the expected subject is 140 characters and an
        // ellipsis, 141 in all.
        const QString longLine(141, u'x');
        const auto commit = parseCommit(jsonOf("{\"sha\":\"abc\",\"author\":null,\"commit\":{\"message\":\""
                                                   + longLine.toUtf8()
                                                   + commitTail),
            u"o/r"_s);
        QVERIFY(commit);
        QCOMPARE(commit->subject, QString(140, u'x') + u"\u2026"_s);
        // The record's own "author" is null, so the name inside "commit" is used. The login wins
        // when there is one, as "gh" shows below.
        QCOMPARE(commit->author, u"Dev"_s);
        // Comes from the committer's date; the author's date in this record cannot be read and
        // does no harm.
        QCOMPARE(*commit->committedAt, QDateTime(QDate(2025, 5, 1), QTime(9, 30), Qt::UTC));
        const auto spaced = parseCommit(
            jsonOf("{\"sha\":\"abc\",\"author\":{\"login\":\"gh\"},\"commit\":{\"message\":\"  Fix \\t the   thing\\nx\"}}"), u"o/r"_s);
        // Leading spaces go, and the tab and the run of spaces between words each shrink to one
        // space.
        QCOMPARE(spaced->subject, u"Fix the thing"_s);
        QCOMPARE(spaced->author, u"gh"_s);

        // A comment of nothing but white space is refused, so no empty entries reach the list.
        QVERIFY(!parseComment(jsonOf("{\"body\":\"  \\n \"}")));
        const auto comment = parseComment(jsonOf("{\"body\":\" ok \",\"line\":null,\"original_line\":12,\"path\":\"a.c\"}"));
        // With "line" null, the value of "original_line" is taken, here 12.
        QCOMPARE(comment->line, std::optional<qint64>(12));
        QCOMPARE(comment->body, u"ok"_s);
        // A record without a user still counts, with an empty author; describeComments prints such
        // an author as @unknown.
        QCOMPARE(comment->author, QString());
    }

    void checksAndReviewsAreCounted()
    {
        const CheckSummary checks = summarizeCheckRuns(jsonOf(checkRuns));
        // The fields are the failing names, then pending, then passing. "Failure" matches in spite
        // of its capital, and a failing run without a name is listed as "unnamed check".
        QCOMPARE(checks, (CheckSummary { { u"lint"_s, u"unnamed check"_s }, 3, 2 }));
        // A value that is not an array gives an empty summary, not an error.
        QCOMPARE(summarizeCheckRuns(jsonOf("{\"check_runs\":7}")), CheckSummary {});

        auto review = [](const QString &login, const QString &state) {
            return QJsonObject { { u"user"_s, QJsonObject { { u"login"_s, login } } }, { u"state"_s, state } };
        };
        // Reviews are folded per login in list order, so each person counts once at most. A later
        // verdict replaces an earlier one, a dismissal removes it, and an approval outranks a
        // comment. A pending review or one without a user adds nothing.
        const ReviewSummary reviews = summarizeReviews({
            review(u"a"_s, u"APPROVED"_s), review(u"a"_s, u"changes_requested"_s), // one change request
            review(u"b"_s, u"APPROVED"_s), review(u"b"_s, u"DISMISSED"_s), // nothing
            review(u"c"_s, u"COMMENTED"_s), review(u"c"_s, u"APPROVED"_s), // one approval
            review(u"d"_s, u"COMMENTED"_s), review(u"d"_s, u"COMMENTED"_s), // one commenter
            review(u"e"_s, u"PENDING"_s), QJsonObject { { u"state"_s, u"APPROVED"_s } },
        });
        // The fields are approvals, requested changes and commenters: c, a and d in that order.
        QCOMPARE(reviews, (ReviewSummary { 1, 1, 1 }));
    }

    void repositoryReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug"); // empty: rejected
        QTest::newRow("ssh remote") << u"git@github.com:acme/app.git"_s << u"acme/app"_s;
        QTest::newRow("https with slash") << u"https://github.com/acme/app/"_s << u"acme/app"_s;
        QTest::newRow("plain with spaces") << u"  acme/app "_s << u"acme/app"_s;
        QTest::newRow("single word") << u"app"_s << QString();
        QTest::newRow("three parts") << u"a/b/c"_s << QString();
        // A longer address is refused, not cut down to acme/app.
        QTest::newRow("pull request address") << u"https://github.com/acme/app/pull/3"_s << QString();
        QTest::newRow("space in part") << u"ac me/app"_s << QString();
        QTest::newRow("other host") << u"https://gitlab.example/acme/app"_s << QString();
        // Owner and name end up in request paths such as /repos/o/r/pulls, so parts that would
        // change the path or start a query are refused, in this row and the next two.
        QTest::newRow("dot dot") << u"acme/.."_s << QString();
        QTest::newRow("query in name") << u"acme/app?per_page=1"_s << QString();
        QTest::newRow("encoded slash") << u"acme/a%2Fb"_s << QString();
        QTest::newRow("dots and dashes") << u"my-org/app.js_v2"_s << u"my-org/app.js_v2"_s;
    }
    void repositoryReferences()
    {
        QFETCH(QString, text);
        const auto ref = parseRepoRef(text);
        // A refused text is compared as an empty slug, so one column serves both outcomes.
        QTEST(ref ? ref->slug() : QString(), "slug");
    }

    void searchQueries()
    {
        // The filter "all" adds no state term, and without a repository there is no repo term
        // either.
        QCOMPARE(searchQuery(Involvement::authored, StateFilter::all), u"is:pr author:@me"_s);
        QCOMPARE(searchQuery(Involvement::reviewRequested, StateFilter::closed, RepoRef { u"o"_s, u"r"_s }),
            u"is:pr review-requested:@me state:closed repo:o/r"_s);
    }

    void numbersAreRead_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("expected"); // -1: nothing
        QTest::newRow("int") << QJsonValue(12) << qint64(12);
        // Fractions are cut toward zero, not rounded: 12.9 gives 12, and -2.5 gives -2 in the next
        // row.
        QTest::newRow("float truncated") << QJsonValue(12.9) << qint64(12);
        QTest::newRow("negative float") << QJsonValue(-2.5) << qint64(-2);
        // Too large for a 64-bit integer, so nothing is read; the string of twenty nines below is
        // refused for the same reason.
        QTest::newRow("huge float") << QJsonValue(1e30) << qint64(-1);
        QTest::newRow("hash") << QJsonValue(u"#12"_s) << qint64(12);
        QTest::newRow("plus and spaces") << QJsonValue(u" +12 "_s) << qint64(12);
        QTest::newRow("lone sign") << QJsonValue(u"+"_s) << qint64(-1);
        QTest::newRow("word") << QJsonValue(u"seventeen"_s) << qint64(-1);
        QTest::newRow("overflow") << QJsonValue(u"99999999999999999999"_s) << qint64(-1);
        QTest::newRow("inner space") << QJsonValue(u"1 2"_s) << qint64(-1);
        QTest::newRow("bool") << QJsonValue(true) << qint64(-1);
    }
    void numbersAreRead()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, expected);
        // A missing value is mapped to -1 for the comparison. That works because no row expects -1
        // as a number actually read.
        const auto read = intInput(QJsonObject { { u"n"_s, value } }, u"n"_s);
        QCOMPARE(read.value_or(-1), expected);
    }

    void involvementStateAndRepositoryInputs_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected"); // what was read, or the sentence thrown
        QTest::newRow("review-requested") << "{\"involvement\":\"Review-Requested\"}"_ba << u"involvement 1"_s;
        QTest::newRow("review requested") << "{\"involvement\":\"review requested\"}"_ba << u"involvement 1"_s;
        QTest::newRow("mine") << "{\"involvement\":\"mine\"}"_ba << u"involvement 0"_s;
        // A value that is not a string counts as missing and gets the default, the same one that
        // "mine" names.
        QTest::newRow("missing involvement") << "{\"involvement\":7}"_ba << u"involvement 0"_s;
        // The message quotes the word without its surrounding spaces and lists the accepted
        // values, so the model can correct its next call.
        QTest::newRow("everything")
            << "{\"involvement\":\" everything \"}"_ba
            << u"Unknown involvement \"everything\". Use one of: authored, review_requested, assigned, all."_s;
        QTest::newRow("OPEN") << "{\"state\":\"OPEN\"}"_ba << u"state open"_s;
        // Merged is not a state filter of its own; a call asking for it gets the list of valid
        // states.
        QTest::newRow("merged") << "{\"state\":\"merged\"}"_ba
                                << u"Unknown state \"merged\". Use one of: open, closed, all."_s;
        QTest::newRow("repo given") << "{\"repo\":\"https://github.com/o/r\"}"_ba << u"repo o/r"_s;
        QTest::newRow("repo on screen") << "{}"_ba << u"repo screen/repo"_s;
        QTest::newRow("unreadable repo")
            << "{\"repo\":\"word\"}"_ba << u"Could not read repo \"word\". Use the form \"owner/name\"."_s;
    }
    void involvementStateAndRepositoryInputs()
    {
        QFETCH(QByteArray, input);
        const QJsonObject object = jsonOf(input);
        QString read;
        const QString error = inputError([&] {
            // The key present in the row picks the reader, so a row may hold only one of them.
            // With neither involvement nor state, the repository reader runs, as for the empty
            // object.
            if (object.contains(u"involvement"_s))
                read = u"involvement %1"_s.arg(int(involvementInput(object)));
            else if (object.contains(u"state"_s))
                read = u"state "_s + stateRaw(stateInput(object));
            else
                read = u"repo "_s + repoInput(object, u"screen/repo"_s).slug();
            return 0;
        });
        QTEST(error.isEmpty() ? read : error, "expected");
        // Neither the input nor the screen names a repository here, and repoInput throws instead
        // of returning an empty one.
        QCOMPARE(inputError([] { return repoInput(QJsonObject {}, std::nullopt); }),
            u"Missing required field 'repo'. Pass it as \"owner/name\"."_s);
        // The optional reader takes no fallback and does not throw: a missing repository is simply
        // no value, which callers use to search across repositories.
        QVERIFY(!optionalRepoInput(QJsonObject {}));
    }

    void toolsAreNamedExactly()
    {
        const QList<QJsonObject> specs = toolSpecs();
        QCOMPARE(specs.size(), 4);
        // Ties the order of toolSpecs to the Tool enumerators: spec i must carry the name that
        // maps to Tool(i). Moving an entry in only one of them breaks this.
        for (int i = 0; i < specs.size(); ++i)
            QCOMPARE(toolIndex(specs[i][u"name"_s].toString()), std::optional(Tool(i)));
        // Tool names are matched with their letter case, unlike the involvement and state values
        // above.
        QVERIFY(!toolIndex(u"List_Pull_Requests"_s));
        // Only the number is required; the repository may be left out because the one on screen
        // can stand in.
        QCOMPARE(specs[1][u"input_schema"_s][u"required"_s].toArray(), QJsonArray { u"number"_s });
        QCOMPARE(specs[0][u"input_schema"_s][u"properties"_s][u"state"_s][u"enum"_s].toArray().size(), 3);
    }

    void commitWindowStartsAtMidnight()
    {
        // Fourteen days back from 20 May is 6 May, and the time of day is dropped, so commits from
        // that whole first day are included.
        QCOMPARE(commitsSince(14, now), QDateTime(QDate(2025, 5, 6), QTime(0, 0), Qt::UTC));
        // One day therefore reaches back 39 hours here: from 15:00 on the 20th to midnight at the
        // start of the 19th.
        QCOMPARE(commitsSince(1, now), QDateTime(QDate(2025, 5, 19), QTime(0, 0), Qt::UTC));
    }

    void agesAreShort_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        // A time five minutes ahead, as clocks that disagree can produce, reads as now and not as
        // a negative age.
        QTest::newRow("future") << qint64(-300) << u"just now"_s;
        QTest::newRow("59 s") << qint64(59) << u"just now"_s;
        QTest::newRow("60 s") << qint64(60) << u"1m ago"_s;
        QTest::newRow("3599 s") << qint64(3599) << u"59m ago"_s;
        QTest::newRow("3600 s") << qint64(3600) << u"1h ago"_s;
        // Units are rounded down, so one hour short of 30 days still reads as 29 days.
        QTest::newRow("29 d 23 h") << qint64(29 * 86400 + 23 * 3600) << u"29d ago"_s;
        // From exactly 30 days on, the text changes from an age to a date.
        QTest::newRow("30 d") << qint64(30 * 86400) << u"on 2025-04-20"_s;
    }
    void agesAreShort()
    {
        QFETCH(qint64, secondsAgo);
        QTEST(relativeDate(now.addSecs(-secondsAgo), now), "expected");
        // The date after 30 days is the UTC calendar date.
        const QDateTime evening(QDate(2025, 3, 7), QTime(23, 30), QTimeZone(-8 * 3600));
        // 23:30 at eight hours behind UTC is 07:30 UTC on the next day, so the 8th is printed, not
        // the local 7th.
        QCOMPARE(relativeDate(evening, now), u"on 2025-03-08"_s);
    }

    void pullRequestTexts()
    {
        // Slug, author, branch and update time are all missing. Each is left out of the line
        // together with its punctuation, so only number, title and state remain.
        PullRequestSummary bare { 3, QString(), u"Bare"_s, u"closed"_s, true, false, QString(), std::nullopt,
            std::nullopt, u"u"_s };
        QCOMPARE(describePullRequestLine(bare, now), u"- #3: Bare \u2014 closed"_s);
        // The state is "closed" but the merged flag is set, and the printed word is "merged": the
        // flag outranks the state.
        PullRequestSummary full { 7, u"o/r"_s, u"Full"_s, u"closed"_s, false, true, u"dev"_s, u"topic"_s,
            now.addSecs(-7200), u"u"_s };
        QCOMPARE(describePullRequestLine(full, now), u"- o/r#7: Full \u2014 merged, by @dev, updated 2h ago [topic]"_s);

        // One more than the 15 entries shown: 15 lines and the line counting the rest make 16.
        QList<PullRequestSummary> sixteen(16, bare);
        const QStringList lines = describePullRequests(sixteen, Involvement::authored, std::nullopt, now).split(u'\n');
        QCOMPARE(lines.size(), 16);
        QCOMPARE(lines.last(), u"(1 more not shown)"_s);
        // Fifteen entries fit exactly: 14 line breaks, and no closing line about hidden ones.
        QCOMPARE(describePullRequests(sixteen.mid(1), Involvement::authored, std::nullopt, now).count(u'\n'), 14);
        // The sentence for an empty list follows the involvement asked for, so the model can
        // repeat it as an answer.
        QCOMPARE(describePullRequests({}, Involvement::reviewRequested, std::nullopt, now),
            u"No pull requests are waiting on your review."_s);
        QCOMPARE(describePullRequests({}, Involvement::all, u"o/r"_s, now), u"No open pull requests in o/r."_s);

        PullRequestDetail detail;
        detail.summary = full;
        // The summary was copied from the merged example, so both the flag and the state must be
        // reset for it to read as open.
        detail.summary.isMerged = false;
        detail.summary.state = u"open"_s;
        detail.baseBranch = u"main"_s;
        detail.additions = 120;
        detail.deletions = 30;
        detail.changedFiles = 1;
        // The capital matters: this value is printed, whereas the lowercase "unknown" set further
        // down removes the line.
        detail.mergeableState = u"Unknown"_s;
        // At most six failing names are listed. The count still says 7, an ellipsis stands for the
        // seventh name, and the zero pending runs are not mentioned.
        detail.checks = CheckSummary { { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s }, 0, 3 };
        detail.reviews = ReviewSummary { 0, 2, 1 };
        // One character over the limit of 600, so it is cut and gets an ellipsis; the body of
        // exactly 600 further down is printed whole.
        detail.body = QString(601, u'b');
        QCOMPARE(describePullRequest(detail, now).split(u'\n'),
            (QStringList { u"o/r#7: Full"_s, u"State: open, by @dev, updated 2h ago"_s, u"Branch: topic \u2192 main"_s,
                u"Diff: +120/-30 across 1 file"_s, u"Checks: 7 failing (a, b, c, d, e, f, \u2026), 3 passing"_s,
                u"Reviews: 2 requested changes, 1 commented"_s, u"Mergeable state: Unknown"_s, u"URL: u"_s,
                u"Description: "_s + QString(600, u'b') + u"\u2026"_s }));
        detail.mergeableState = u"unknown"_s;
        // One missing count removes the whole diff line, though additions and changed files are
        // still set.
        detail.deletions.reset();
        detail.checks = {};
        detail.reviews = {};
        detail.body = QString(600, u'b');
        QCOMPARE(describePullRequest(detail, now).split(u'\n'),
            (QStringList { u"o/r#7: Full"_s, u"State: open, by @dev, updated 2h ago"_s, u"Branch: topic \u2192 main"_s,
                u"Checks: none reported"_s, u"Reviews: none yet"_s, u"URL: u"_s, u"Description: "_s + QString(600, u'b') }));
        // Exactly six names need no ellipsis, and here the zero passing runs are left out.
        QCOMPARE(describeChecks(CheckSummary { QStringList(6, u"x"_s), 2, 0 }),
            u"6 failing (x, x, x, x, x, x), 2 pending"_s);
    }

    void commitAndCommentTexts()
    {
        // The sha is printed as its first seven characters, 0123456.
        const CommitSummary commit { u"0123456789"_s, u"o/r"_s, u"Ship it"_s, u"Dev Name"_s, now.addSecs(-120) };
        // The last numbers are 7 days and a limit of 1, so the second of the two commits is only
        // counted.
        QCOMPARE(describeCommits({ commit, commit }, u"o/r"_s, u"main"_s, 7, 1, now).split(u'\n'),
            (QStringList { u"Commits to o/r on main in the last 7 days, newest first:"_s,
                u"- 0123456 Ship it \u2014 @Dev Name, 2m ago"_s, u"(1 more not shown)"_s }));
        // A window of one day takes the singular, and without a branch the words "on ..."
        // disappear.
        QCOMPARE(describeCommits({}, u"o/r"_s, std::nullopt, 1, 20, now), u"No commits to o/r in the last 1 day."_s);

        QList<CommentEntry> comments;
        // Oldest first, u0 to u44, which is the order describeComments expects: it drops entries
        // from the front.
        for (int i = 0; i < 45; ++i)
            comments.append(CommentEntry { u"u%1"_s.arg(i), u"c%1"_s.arg(i), std::nullopt, std::nullopt, std::nullopt });
        QStringList lines = describeComments(comments, 30, now).split(u'\n');
        // The limit keeps the newest 30 of 45. The 15 dropped are counted in a first line, which
        // makes 31 lines, and the first comment shown is u15.
        QCOMPARE(lines.size(), 31);
        QCOMPARE(lines.first(), u"(15 older comments not shown)"_s);
        QCOMPARE(lines[1], u"- @u15: c15"_s);
        // Leaves 31 comments, so a single one is hidden and the wording turns singular.
        QCOMPARE(describeComments(comments.mid(14), 30, now).section(u'\n', 0, 0), u"(1 older comment not shown)"_s);
        // A limit of 0 is raised to 1: the newest comment is still shown and 44 are counted as
        // hidden.
        QCOMPARE(describeComments(comments, 0, now), u"(44 older comments not shown)\n- @u44: c44"_s);
        // Line breaks in the body collapse to single spaces so that a comment stays on one line of
        // the list.
        const CommentEntry inlineComment { QString(), u"one\ntwo\n\n three"_s, u"README.md"_s, 42, now };
        // A line number without a path says nothing useful, so the expected text leaves out the
        // place.
        const CommentEntry lineOnly { u"dev"_s, u"x"_s, std::nullopt, 3, std::nullopt };
        QCOMPARE(describeComments({ inlineComment, lineOnly }, 30, now),
            u"- @unknown on README.md:42 (just now): one two three\n- @dev: x"_s);
        QCOMPARE(describeComments({}, 30, now), u"No comments on this pull request yet."_s);
    }

    void commentsSortOldestFirstKeepingTies()
    {
        const QDateTime t = now;
        // "issue" and "review" share one time and must keep their given order, so the sort has to
        // be stable. The entry without a date goes first.
        QList<CommentEntry> comments { { u"issue"_s, u"a"_s, {}, {}, t }, { u"late"_s, u"b"_s, {}, {}, t.addSecs(5) },
            { u"review"_s, u"c"_s, {}, {}, t }, { u"undated"_s, u"d"_s, {}, {}, std::nullopt } };
        sortComments(comments);
        QStringList order;
        for (const auto &comment : comments)
            order.append(comment.author);
        QCOMPARE(order, (QStringList { u"undated"_s, u"issue"_s, u"review"_s, u"late"_s }));
    }

    void promptSectionLines()
    {
        // With no account the opening names nobody, and with no repository line "Rules:" comes
        // second. In the full section the repository takes that place and the rules move down by
        // one.
        const QStringList bare = promptSection(std::nullopt, u""_s).split(u'\n');
        QCOMPARE(bare.first(),
            u"GitHub: connected. You can read commits, pull requests, their CI status, and their review comments with "
            u"the provided tools."_s);
        QCOMPARE(bare[1], u"Rules:"_s);
        QVERIFY(bare[4].contains(u"happens on github.com \u2014 say so"_s));
        const QStringList full = promptSection(u"dev"_s, u"o/r"_s).split(u'\n');
        QVERIFY(full.first().startsWith(u"GitHub: connected as @dev. You"_s));
        QCOMPARE(full[1],
            u"Repository open on screen: o/r. Use it when the user says \"this repo\" or names no repository."_s);
        QCOMPARE(full.size(), 7);
    }
};

QTEST_GUILESS_MAIN(GitHubToolLogicTest)
#include "githubtoollogictest.moc"
