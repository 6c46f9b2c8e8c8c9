// Repository records, the ranking for a typed query, branch order and clone folder names.
#include "integrations/github/GitHubRepoLogic.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace GitHubRepoLogic;

// Lets test tables carry repository lists, as ranking_data() does. Qt requires this macro outside
// any namespace.
Q_DECLARE_METATYPE(GitHubRepoLogic::RepoSummary)

namespace {

// pushedDay is a day of January 2025, so a higher number means a newer push. Leaving it out gives
// a repository without a push date.
RepoSummary repoNamed(const QString &slug, std::optional<int> pushedDay = std::nullopt, bool archived = false,
    std::optional<QString> description = std::nullopt)
{
    RepoSummary repo;
    repo.owner = slug.section(u'/', 0, 0);
    repo.name = slug.section(u'/', 1);
    repo.isArchived = archived;
    repo.description = std::move(description);
    if (pushedDay)
        repo.pushedAt = QDateTime(QDate(2025, 1, *pushedDay), QTime(9, 0), Qt::UTC);
    return repo;
}

QStringList slugsOf(const QList<RepoSummary> &repos)
{
    QStringList slugs;
    for (const RepoSummary &repo : repos)
        slugs.append(repo.slug());
    return slugs;
}

// Text that doesn't parse to an object gives an empty object, so a typing mistake in a table shows
// up as missing fields.
QJsonObject jsonOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class GitHubRepoLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readingRepositoryObjects_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // slug|description|branch|pushed|url, or "none"

        // The name has blanks around it on purpose, so each row built on this also checks that
        // names are trimmed.
        const QByteArray base
            = "\"name\":\" widget \",\"owner\":{\"login\":\"acme\"},\"html_url\":\"https://g/acme/widget\"";
        QTest::newRow("plain") << "{" + base + "}" << u"acme/widget|-|main|-|https://g/acme/widget"_s;
        QTest::newRow("owner without login") << "{\"name\":\"w\",\"owner\":{},\"html_url\":\"\"}"_ba << u"none"_s;
        QTest::newRow("blank login") << "{\"name\":\"w\",\"owner\":{\"login\":\"  \"},\"html_url\":\"\"}"_ba
                                     << u"none"_s;
        // The address field must be present but may be empty: this row is refused, while the next
        // one is kept with an empty address.
        QTest::newRow("no address") << "{\"name\":\"w\",\"owner\":{\"login\":\"a\"}}"_ba << u"none"_s;
        QTest::newRow("empty address kept")
            << "{\"name\":\"w\",\"owner\":{\"login\":\"a\"},\"html_url\":\"\"}"_ba << u"a/w|-|main|-|"_s;
        // Blank text counts as missing: the branch falls back to main and the description is
        // unset. With pushed_at null, updated_at supplies the date.
        QTest::newRow("blank fields default") << "{" + base
                + ",\"default_branch\":\"  \",\"description\":\"  \",\"pushed_at\":null,"
                  "\"updated_at\":\"2025-01-02T03:04:05Z\"}"
                                              << u"acme/widget|-|main|2025-01-02T03:04:05Z|https://g/acme/widget"_s;
        // Fields of the wrong type are ignored one by one instead of spoiling the record. "soon"
        // is not a date and there is no updated_at to fall back on, so the push date stays unset.
        QTest::newRow("wrong types") << "{" + base + ",\"default_branch\":7,\"description\":[],\"pushed_at\":\"soon\"}"
                                     << u"acme/widget|-|main|-|https://g/acme/widget"_s;
        QTest::newRow("full") << "{" + base
                + ",\"default_branch\":\"trunk\",\"description\":\" Tools \","
                  "\"pushed_at\":\"2025-01-05T00:00:00Z\"}"
                              << u"acme/widget|Tools|trunk|2025-01-05T00:00:00Z|https://g/acme/widget"_s;
    }
    void readingRepositoryObjects()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto repo = RepoSummary::fromJson(jsonOf(json));
        // Writes the record as one line so that a single comparison covers all its fields, with a
        // dash for an unset one.
        const QString got = !repo ? u"none"_s
                                  : QStringList { repo->slug(), repo->description.value_or(u"-"_s), repo->defaultBranch,
                                        repo->pushedAt ? repo->pushedAt->toString(Qt::ISODate) : u"-"_s, repo->htmlURL }
                                        .join(u'|');
        QCOMPARE(got, expected);
    }

    void matchStrengths_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("strength");
        QTest::newRow("exact slug, spaces and capitals") << u"  Acme/Widget "_s << int(MatchStrength::exactSlug);
        QTest::newRow("exact name") << u"widget"_s << int(MatchStrength::exactName);
        // A query with a slash that isn't the whole slug still counts as an owner match, the same
        // strength as the start of the owner in the next row.
        QTest::newRow("owner and part of the name") << u"acme/wi"_s << int(MatchStrength::ownerMatch);
        QTest::newRow("owner prefix") << u"ac"_s << int(MatchStrength::ownerMatch);
        QTest::newRow("name prefix") << u"wid"_s << int(MatchStrength::namePrefix);
        QTest::newRow("name contains") << u"dget"_s << int(MatchStrength::nameContains);
        QTest::newRow("description") << u"gears"_s << int(MatchStrength::descriptionMatch);
        QTest::newRow("nowhere") << u"zebra"_s << int(MatchStrength::none);
    }
    void matchStrengths()
    {
        QFETCH(QString, query);
        QFETCH(int, strength);
        const RepoSummary repo = repoNamed(u"acme/widget"_s, 1, false, u"Gears and levers"_s);
        // matchStrength() is given a query already trimmed and in lower case, whereas rank() in
        // the next line takes the raw text and prepares it itself.
        QCOMPARE(int(matchStrength(repo, query.trimmed().toLower())), strength);
        // Strength 0 means no match, and such a repository is dropped from the ranking rather than
        // listed last.
        QCOMPARE(rank({ repo }, query).size(), strength == 0 ? 0 : 1);
    }

    void ranking_data()
    {
        QTest::addColumn<QList<RepoSummary>>("repos");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        // The weakest match has the newest push, day 9, and the best one the oldest, day 1, so
        // strength must outweigh date. A name that starts with the query also beats an owner that
        // does, although its push is older.
        QTest::newRow("stronger match first")
            << QList<RepoSummary> { repoNamed(u"x/mywidget"_s, 9), repoNamed(u"acme/widget"_s, 1),
                   repoNamed(u"y/widgets"_s, 5), repoNamed(u"widget-co/tool"_s, 8) }
            << u"widget"_s << QStringList { u"acme/widget"_s, u"y/widgets"_s, u"widget-co/tool"_s, u"x/mywidget"_s };
        // A blank query matches everything. a/old has a push date but goes last for being
        // archived, and the two without a date follow the dated ones in slug order.
        QTest::newRow("empty query: archived last, newest push, no push last, then slug")
            << QList<RepoSummary> { repoNamed(u"a/old"_s, 1, true), repoNamed(u"a/none"_s), repoNamed(u"a/new"_s, 9),
                   repoNamed(u"a/mid"_s, 5), repoNamed(u"a/anone"_s) }
            << u"  "_s << QStringList { u"a/new"_s, u"a/mid"_s, u"a/anone"_s, u"a/none"_s, u"a/old"_s };
        // Strength and push date are equal, so the slug decides. Compared as plain text, repo10
        // would come before repo2.
        QTest::newRow("numbers by value")
            << QList<RepoSummary> { repoNamed(u"acme/repo10"_s, 3), repoNamed(u"acme/repo2"_s, 3) } << u"repo"_s
            << QStringList { u"acme/repo2"_s, u"acme/repo10"_s };
        QTest::newRow("case ignored in the slug order") << QList<RepoSummary> { repoNamed(u"b/Zeta"_s),
            repoNamed(u"b/alpha"_s) } << QString() << QStringList { u"b/alpha"_s, u"b/Zeta"_s };
    }
    void ranking()
    {
        QFETCH(QList<RepoSummary>, repos);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(slugsOf(rank(repos, query)), expected);
    }

    // The two records tie on strength, date and slug. Their addresses serve as marks that show
    // whether the sort kept the order they came in.
    void identicalSlugsKeepTheirOrder()
    {
        RepoSummary first = repoNamed(u"a/same"_s, 2);
        first.htmlURL = u"1"_s;
        RepoSummary second = repoNamed(u"a/same"_s, 2);
        second.htmlURL = u"2"_s;
        const auto ranked = rank({ first, second }, u"same"_s);
        QCOMPARE(ranked.size(), 2);
        QCOMPARE(ranked.at(0).htmlURL, u"1"_s);
        QCOMPARE(ranked.at(1).htmlURL, u"2"_s);
        // A raw number outside the enumeration gives nothing instead of an invalid value.
        QCOMPARE(matchStrengthFromRaw(7), std::optional<MatchStrength>());
        QCOMPARE(matchStrengthFromRaw(4), std::optional(MatchStrength::namePrefix));
    }

    void branchesPutTheDefaultFirst()
    {
        QList<BranchSummary> branches;
        for (const QString &name : { u"zz-main"_s, u"release-10"_s, u"Main"_s, u"release-9"_s })
            branches.append(BranchSummary { name, false, std::nullopt, false });
        // The only branch read from JSON, where the blanks around its name must be trimmed. It
        // sorts last, so its commit and protection can be checked at the end of the ordered list.
        branches.append(
            *BranchSummary::fromJson(jsonOf(R"({"name":" zz-main2 ","protected":true,"commit":{"sha":"abc"}})")));
        QVERIFY(!BranchSummary::fromJson(jsonOf(R"({"name":"  "})")));
        // The default is moved to the front and marked, though its name would place it near the
        // end. The others follow with case ignored and numbers by value, so release-9 comes before
        // release-10.
        const auto ordered = orderBranches(branches, u"zz-main"_s);
        QStringList names;
        for (const BranchSummary &branch : ordered)
            names.append(branch.name + (branch.isDefault ? u"*"_s : QString()));
        QCOMPARE(names, (QStringList { u"zz-main*"_s, u"Main"_s, u"release-9"_s, u"release-10"_s, u"zz-main2"_s }));
        QCOMPARE(ordered.back().headSHA, std::optional(u"abc"_s));
        QVERIFY(ordered.back().isProtected);
        // The default is matched by exact case: main does not match Main, so no branch is marked
        // and the first one is an ordinary one.
        QVERIFY(!orderBranches(branches, u"main"_s).front().isDefault);
    }

    void cloneFolderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("takenUpTo"); // -1: nothing taken; 1: the name; n: the name and -2 … -n
        QTest::addColumn<QString>("expected"); // "": none
        QTest::newRow("free") << u" widget "_s << -1 << u"widget"_s;
        // A name that starts with a dot or holds a character unfit for a folder is refused
        // outright, not changed into something close.
        QTest::newRow("dot name") << u".github"_s << -1 << QString();
        QTest::newRow("dot dot") << u".."_s << -1 << QString();
        QTest::newRow("colon") << u"a:b"_s << -1 << QString();
        QTest::newRow("backslash") << u"a\\b"_s << -1 << QString();
        // Suffixes start at -2, and the first free one is used. With widget and widget-2 taken,
        // the result is widget-3.
        QTest::newRow("name and -2 taken") << u"widget"_s << 2 << u"widget-3"_s;
        // With the plain name and -2 to -99 all taken, the search gives up and returns no name.
        QTest::newRow("all taken") << u"widget"_s << 99 << QString();
    }
    void cloneFolderNames()
    {
        QFETCH(QString, name);
        QFETCH(int, takenUpTo);
        QFETCH(QString, expected);
        QSet<QString> taken;
        // The taken names are stored trimmed because the chosen folder name is trimmed too;
        // otherwise " widget " would not clash. For takenUpTo = 2 the set holds the name and its
        // -2 form.
        if (takenUpTo >= 1)
            taken.insert(name.trimmed());
        for (int i = 2; i <= takenUpTo; ++i)
            taken.insert(name.trimmed() + u'-' + QString::number(i));
        RepoSummary repo = repoNamed(u"acme/x"_s);
        // Set directly rather than through the slug, so the raw name from the table reaches
        // cloneFolderName() unchanged, blanks included.
        repo.name = name;
        QCOMPARE(cloneFolderName(repo, taken).value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(GitHubRepoLogicTest)
#include "githubrepologictest.moc"
