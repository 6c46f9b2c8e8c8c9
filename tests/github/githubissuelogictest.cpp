// The dock's compact ages and repository choices.
#include "integrations/github/GitHubIssueLogic.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using GitHubRepoLogic::RepoSummary;

namespace {

// The owner is the text before the first slash and the name is everything after it, so me/app
// gives me and app.
RepoSummary issueRepo(const QString &slug, bool archived = false)
{
    RepoSummary repo;
    repo.owner = slug.section(u'/', 0, 0);
    repo.name = slug.section(u'/', 1);
    repo.isArchived = archived;
    return repo;
}

QStringList issueSlugs(const QList<RepoSummary> &repos)
{
    QStringList slugs;
    for (const RepoSummary &repo : repos)
        slugs.append(repo.slug());
    return slugs;
}

} // namespace

class GitHubIssueLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows sit at the edges between units. Ages are cut down, not rounded: 3599 seconds are 59
    // full minutes, so the text is 59m and not 1h.
    void relativeAges_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 s") << qint64(0) << u"now"_s;
        // A time after now, as a wrong clock can produce, reads as now instead of a negative age.
        QTest::newRow("future") << qint64(-500) << u"now"_s;
        QTest::newRow("59 s") << qint64(59) << u"now"_s;
        QTest::newRow("3599 s") << qint64(3599) << u"59m"_s;
        QTest::newRow("86399 s") << qint64(86399) << u"23h"_s;
        QTest::newRow("604799 s") << qint64(604799) << u"6d"_s;
        // 29 days hold four full weeks, while 31 days already count as a month.
        QTest::newRow("29 days") << qint64(29 * 86400) << u"4w"_s;
        QTest::newRow("31 days") << qint64(31 * 86400) << u"1mo"_s;
        // One second short of 365 days is still 364 full days, which hold twelve 30-day months.
        // The text is therefore 12mo, and the year starts exactly at 31536000 seconds.
        QTest::newRow("31535999 s") << qint64(31535999) << u"12mo"_s;
        QTest::newRow("31536000 s") << qint64(31536000) << u"1y"_s;
    }
    void relativeAges()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        QCOMPARE(GitHubIssueLogic::relativeAge(now.addSecs(-seconds), now), std::optional(expected));
        // A missing date gives no age at all, which a caller can tell from the text for a fresh
        // one.
        QCOMPARE(GitHubIssueLogic::relativeAge(std::nullopt, now), std::optional<QString>());
    }

    void repositoryChoices()
    {
        const QList<RepoSummary> repos { issueRepo(u"me/zed"_s), issueRepo(u"me/old"_s, true), issueRepo(u"me/app"_s),
            issueRepo(u"x/b10"_s), issueRepo(u"x/B2"_s), issueRepo(u"a/z"_s) };
        // Quick picks keep the given order and skip archived repositories without using up the
        // limit: me/old is passed over and me/app takes the second place.
        QCOMPARE(
            issueSlugs(GitHubIssueLogic::quickPickRepositories(repos, 2)), (QStringList { u"me/zed"_s, u"me/app"_s }));
        QCOMPARE(GitHubIssueLogic::quickPickRepositories(repos, -1).size(), 0);
        // Unlike the quick picks, the recent part takes the first two as they come, archived or
        // not. The rest is sorted by slug with case ignored and numbers compared by value, so x/B2
        // comes before x/b10.
        const auto [recent, rest] = GitHubIssueLogic::menuRepositories(repos, 2);
        QCOMPARE(issueSlugs(recent), (QStringList { u"me/zed"_s, u"me/old"_s }));
        QCOMPARE(issueSlugs(rest), (QStringList { u"a/z"_s, u"me/app"_s, u"x/B2"_s, u"x/b10"_s }));
        // A negative count is treated as zero, and one larger than the list puts everything in the
        // recent part and leaves the rest empty.
        QCOMPARE(GitHubIssueLogic::menuRepositories(repos, -3).first.size(), 0);
        QCOMPARE(GitHubIssueLogic::menuRepositories(repos, 99).second.size(), 0);
    }

    void repositoryNames_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slug") << u"acme/widget"_s << u"widget"_s;
        QTest::newRow("trailing slash") << u"acme/widget/"_s << u"widget"_s;
        // There is no name between the slashes to return, so the slug comes back unchanged.
        QTest::newRow("only slashes") << u"//"_s << u"//"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void repositoryNames()
    {
        QFETCH(QString, slug);
        QFETCH(QString, expected);
        QCOMPARE(GitHubPRFeedLogic::repositoryName(slug), expected);
    }
};

QTEST_GUILESS_MAIN(GitHubIssueLogicTest)
#include "githubissuelogictest.moc"
