/*
 * Pins the rules for reading git's metadata texts and for ranking, ordering and grouping
 * checkouts, without touching the disk. The path and remote address given to repoAt() are plain
 * strings, and the address passes through the config parser before it reaches the ranking and
 * grouping tests. A failure in configRemotes() can therefore show up in those later tests too, and
 * is best looked at first. The expected values fix exact orders, so a changed tie-break shows up
 * as a failure.
 */
#include "integrations/git/LocalRepoLogic.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using LocalRepoLogic::LocalRepo;
using LocalRepoLogic::Remote;

namespace {

// Builds a checkout in memory. The address is wrapped in a config section and parsed, so the
// remote has the same form as one read from disk; without an address the checkout has no remotes,
// and without an activity it counts as undated.
LocalRepo repoAt(const QString &path, const QString &url = {}, std::optional<QDateTime> activity = std::nullopt)
{
    LocalRepo r;
    r.path = path;
    r.lastActivity = activity;
    if (!url.isEmpty())
        r.remotes = LocalRepoLogic::parseRemotes(u"[remote \"origin\"]\n\turl = "_s + url + u'\n');
    return r;
}

QStringList names(const QList<LocalRepo> &repos)
{
    QStringList out;
    for (const auto &r : repos)
        out.append(r.folderName());
    return out;
}

} // namespace

class LocalRepoLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void remoteURLs_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // host|owner|name, empty for none
        QTest::newRow("scp") << u"git@host.example:team/tool.git"_s << u"host.example|team|tool"_s;
        // The user and the port are both dropped, so this address and its scp form give the same
        // host, owner and name.
        QTest::newRow("scheme with port") << u"ssh://git@host.example:2222/team/tool"_s << u"host.example|team|tool"_s;
        // The slash has to go before the ".git" suffix is looked for, or the name would keep its
        // suffix.
        QTest::newRow("trailing slash") << u"https://host.example/team/tool.git/"_s << u"host.example|team|tool"_s;
        QTest::newRow("capital suffix kept")
            << u"https://host.example/team/tool.GIT"_s << u"host.example|team|tool.GIT"_s;
        // The last two pieces of the path count, so "group" is lost and "sub" becomes the owner.
        QTest::newRow("deep path") << u"https://gl.example/group/sub/tool.git"_s << u"gl.example|sub|tool"_s;
        QTest::newRow("last @ starts the host") << u"us@er@host.example:o/r.git"_s << u"host.example|o|r"_s;
        // A single piece leaves no owner, so there is no result at all instead of one with an
        // empty owner.
        QTest::newRow("one piece") << u"https://host.example/tool"_s << QString();
        QTest::newRow("local path") << u"/srv/git/tool.git"_s << QString();
        QTest::newRow("file URL") << u"file:///srv/git/o/tool.git"_s << QString();
        // The scp form is accepted only with a user before the host; without the "@" the address
        // is refused.
        QTest::newRow("bare host:path") << u"host.example:o/r.git"_s << QString();
        // Owner and name end up in API paths: a dot segment or an encoded slash would move the request.
        QTest::newRow("owner ..") << u"https://github.com/../user.git"_s << QString();
        QTest::newRow("name ..") << u"https://github.com/acme/.."_s << QString();
        QTest::newRow("owner .") << u"git@github.com:./tool.git"_s << QString();
        QTest::newRow("encoded slash in the name") << u"https://github.com/acme/a%2Fb"_s << QString();
        QTest::newRow("encoded dots") << u"https://github.com/%2e%2e/user"_s << QString();
        QTest::newRow("space in the owner") << u"https://github.com/ac%20me/tool"_s << QString();
        // The scp form isn't a real URL, so "?x=1" would otherwise end up as part of the
        // repository name.
        QTest::newRow("query in scp form") << u"git@github.com:acme/tool?x=1"_s << QString();
        QTest::newRow("dots inside a name are fine") << u"https://github.com/acme/tool.js.git"_s
                                                     << u"github.com|acme|tool.js"_s;
    }
    void remoteURLs()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        const auto parsed = LocalRepoLogic::parseRemoteURL(url);
        // Joins the three parts with bars so one comparison covers them; a refused address becomes
        // the empty string.
        QCOMPARE(parsed ? parsed->host + u'|' + parsed->owner + u'|' + parsed->repoName : QString(), expected);
    }

    void configRemotes()
    {
        // Section names match in any letter case, while "[remote]" without a name is ignored.
        // Quotes keep " # not a comment" in the value, but the unquoted " ; the second wins" is
        // cut off.
        const QString config = QStringLiteral("[core]\n"
                                              "\tbare = false\n"
                                              "[Remote \"upstream\"]\n"
                                              "\turl = git@github.com:up/tool.git\n"
                                              "\turl = git@github.com:up/tool2.git ; the second wins\n"
                                              "[remote fork]\n"
                                              "\tfetch = +refs/heads/*:refs/remotes/fork/*\n"
                                              "\turl = \"https://host.example/f/tool # not a comment\"\n"
                                              "[remote]\n"
                                              "\turl = ignored\n"
                                              "[remote \"upstream\"]\n"
                                              "\turl = https://github.com/up/final.git\n"
                                              "[remote \"nourl\"]\n"
                                              "\tpushurl = x\n"
                                              "\n");
        const auto remotes = LocalRepoLogic::parseRemotes(config);
        // Three named remotes appear and "nourl" is dropped for having no url. The repeated
        // "upstream" section replaces the address but keeps its first place, so the order is
        // upstream, fork.
        QCOMPARE(remotes.size(), 2);
        QCOMPARE(remotes.at(0).name, u"upstream"_s);
        QCOMPARE(remotes.at(0).url, u"https://github.com/up/final.git"_s);
        QCOMPARE(remotes.at(1).name, u"fork"_s);
        QCOMPARE(remotes.at(1).url, u"https://host.example/f/tool # not a comment"_s);
        LocalRepo r;
        r.remotes = remotes;
        // There is no remote called "origin" here, so the first one in the file stands in for it.
        QCOMPARE(r.originRemote()->name, u"upstream"_s);
        QCOMPARE(r.githubSlug(), std::optional<QString>(u"up/final"_s));
        // An opening quote without its partner stays in the value as an ordinary character.
        QCOMPARE(LocalRepoLogic::configKeyValue(u"url = \"abc"_s)->second, u"\"abc"_s);
        // The closing bracket is missing, so the line isn't a section header and gives no name.
        QCOMPARE(LocalRepoLogic::remoteSectionName(u"[remote \"x\""_s), std::nullopt);
    }

    void metadataFiles()
    {
        QCOMPARE(LocalRepoLogic::branchFromHEAD(u"ref: refs/heads/feature/login\n"_s),
            std::optional<QString>(u"feature/login"_s));
        QCOMPARE(LocalRepoLogic::branchFromHEAD(u"ref:refs/heads/main"_s), std::optional<QString>(u"main"_s));
        // The short name is used only below refs/heads; any other reference is kept in full.
        QCOMPARE(LocalRepoLogic::branchFromHEAD(u"ref: refs/remotes/origin/main"_s),
            std::optional<QString>(u"refs/remotes/origin/main"_s));
        // HEAD holds a bare commit id when it is detached, so there is no branch to report.
        QCOMPARE(LocalRepoLogic::branchFromHEAD(u"0123456789abcdef\n"_s), std::nullopt);
        // A relative pointer is resolved against the folder that holds the .git file: from /w/wt,
        // "../main" leads to /w/main.
        QCOMPARE(LocalRepoLogic::gitDirFromDotGitFile(u"gitdir: ../main/.git/worktrees/wt\n"_s, u"/w/wt"_s),
            std::optional<QString>(u"/w/main/.git/worktrees/wt"_s));
        QCOMPARE(
            LocalRepoLogic::gitDirFromDotGitFile(u"gitdir: /abs/x"_s, u"/w"_s), std::optional<QString>(u"/abs/x"_s));
        // The keyword must be in lower case, unlike the section names in a config.
        QCOMPARE(LocalRepoLogic::gitDirFromDotGitFile(u"GITDIR: /abs/x"_s, u"/w"_s), std::nullopt);
        // Two steps up from worktrees/wt lead to the main .git folder, where linked worktrees
        // share their config.
        QCOMPARE(LocalRepoLogic::commonDir(u"/w/main/.git/worktrees/wt"_s, u"../..\n"_s), u"/w/main/.git"_s);
        // A blank commondir text means the git folder is its own common folder.
        QCOMPARE(LocalRepoLogic::commonDir(u"/g"_s, u"  "_s), u"/g"_s);
    }

    // Each row lets "tool" match at one place as its best, and a lower rank is a better match.
    // Ranks 0, 1 and 3 come from the folder name, 2 and 4 from the remote, 5 from the rest of the
    // path.
    void ranks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("rank"); // -1: no match
        QTest::newRow("name equals") << u"/c/tool"_s << QString() << 0;
        QTest::newRow("name starts") << u"/c/toolkit"_s << QString() << 1;
        QTest::newRow("slug starts") << u"/c/x"_s << u"git@github.com:tool/x.git"_s << 2;
        // The host isn't GitHub, so this match rests on the owner and not on a GitHub slug.
        QTest::newRow("owner equals") << u"/c/x"_s << u"git@host.example:tool/y.git"_s << 2;
        QTest::newRow("name contains") << u"/c/my-tool"_s << QString() << 3;
        QTest::newRow("slug contains") << u"/c/x"_s << u"git@github.com:o/the-tool.git"_s << 4;
        QTest::newRow("path contains") << u"/tools/x"_s << QString() << 5;
        QTest::newRow("none") << u"/c/x"_s << QString() << -1;
    }
    void ranks()
    {
        QFETCH(QString, path);
        QFETCH(QString, url);
        QFETCH(int, rank);
        // No match is mapped to -1, which can't be mistaken for a rank because ranks start at 0.
        QCOMPARE(LocalRepoLogic::matchRank(repoAt(path, url), u"tool"_s).value_or(-1), rank);
    }

    void filterAndActivityOrder()
    {
        const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        const QList<LocalRepo> repos { repoAt(u"/c/b-tool"_s, {}, t0), repoAt(u"/c/Zed"_s), repoAt(u"/c/alpha"_s),
            repoAt(u"/c/a-tool"_s, {}, t0.addSecs(5)), repoAt(u"/c/tool"_s) };
        // A query of blanks filters nothing. Dated checkouts come first, newest before older
        // (a-tool is 5 seconds later), then the undated ones by name without regard to case, so
        // Zed is last.
        QCOMPARE(names(LocalRepoLogic::filterRepos(repos, u"  "_s)),
            (QStringList { u"a-tool"_s, u"b-tool"_s, u"alpha"_s, u"tool"_s, u"Zed"_s }));
        // The query is trimmed and its case ignored. "tool" has rank 0 and goes ahead of both
        // dated checkouts of rank 3, so rank counts before activity.
        QCOMPARE(names(LocalRepoLogic::filterRepos(repos, u" TOOL "_s)),
            (QStringList { u"tool"_s, u"a-tool"_s, u"b-tool"_s }));
    }

    void affiliationGroups()
    {
        // "Me" in the address and "me" as the login differ in case on purpose. The owners are
        // listed with org before beta, so the expected order can't come from the input.
        QList<LocalRepo> repos {
            repoAt(u"/c/mine"_s, u"git@github.com:Me/mine.git"_s),
            repoAt(u"/c/o1"_s, u"git@github.com:org/o1.git"_s),
            repoAt(u"/c/b1"_s, u"git@github.com:beta/b1.git"_s),
            repoAt(u"/c/b2"_s, u"git@github.com:beta/b2.git"_s),
            repoAt(u"/c/local"_s),
            repoAt(u"/c/gl"_s, u"git@gitlab.example:g/gl.git"_s),
        };
        const auto groups = LocalRepoLogic::groupedByAffiliation(repos, u"me"_s);
        QStringList labels;
        for (const auto &g : groups)
            labels.append(g.first.label());
        // The user's own checkouts lead, then the other GitHub owners, then other hosts by name,
        // and last those without a remote.
        QCOMPARE(labels, (QStringList { u"Yours"_s, u"beta"_s, u"org"_s, u"gitlab.example"_s, u"Local only"_s }));
        // Without a login no checkout can be the user's own, so the first group is now beta.
        const auto anonymous = LocalRepoLogic::groupedByAffiliation(repos, std::nullopt);
        QCOMPARE(anonymous.first().first.label(), u"beta"_s);
    }
};

QTEST_GUILESS_MAIN(LocalRepoLogicTest)
#include "localrepologictest.moc"
