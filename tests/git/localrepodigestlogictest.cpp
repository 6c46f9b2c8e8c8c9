/*
 * Checks the steps that turn a checkout folder into a model prompt and the model's reply back into
 * a summary and an optional stack. The parsing tests work on literal strings, so they need no disk
 * and no model. The last test builds a real folder, gathers evidence from it, then changes one
 * thing at a time to see which changes reach the fingerprint. That order matters there, since each
 * step relies on the files left by the one before.
 */
#include "integrations/git/LocalRepoDigestLogic.h"
#include "support/GitFixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace Digests = LocalRepoDigestLogic;

class LocalRepoDigestLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("summary"); // empty: no digest
        QTest::addColumn<QString>("stack"); // empty: no stack
        QTest::newRow("labels and period") << u"Summary: A command-line tool for syncing notes. | Stack: Go"_s
                                           << u"A command-line tool for syncing notes"_s << u"Go"_s;
        // The prompt's own template coming back counts as no answer, so a model that merely echoes
        // its instructions leaves no description.
        QTest::newRow("template echoed") << u"summary|stack"_s << QString() << QString();
        QTest::newRow("refusal") << u"I cannot tell | ?"_s << QString() << QString();
        QTest::newRow("n/a") << u"N/A"_s << QString() << QString();
        QTest::newRow("no bar, two lines") << u"A web shop\nTypeScript"_s << u"A web shop"_s << QString();
        // A stack of more than three words is dropped by itself; the summary beside it survives.
        QTest::newRow("four-word stack") << u"A thing | one two three four"_s << u"A thing"_s << QString();
        QTest::newRow("three-word stack") << u"A thing | Swift and UIKit"_s << u"A thing"_s << u"Swift and UIKit"_s;
        QTest::newRow("bold, quotes, trailing marks")
            << u"**\"Photo organiser;.,\"** | Rust"_s << u"Photo organiser"_s << u"Rust"_s;
        QTest::newRow("fenced") << u"```\nA game engine | C++\n```"_s << u"A game engine"_s << u"C++"_s;
        // Without a bar the first line stands as the summary, and here that line is a bare fence,
        // so nothing is left.
        QTest::newRow("bare fence first") << u"```\nno bar here"_s << QString() << QString();
        QTest::newRow("too short") << u"ab | Go"_s << QString() << QString();
        QTest::newRow("echoed instruction") << u"A tool under 72 characters | Go"_s << QString() << QString();
        // 80 characters without a bar become a 72-character summary and no stack.
        QTest::newRow("cut to 72") << QString(80, u'x') << QString(72, u'x') << QString();
    }
    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, summary);
        QFETCH(QString, stack);
        const auto digest = Digests::parseReply(reply);
        // A missing digest is compared as an empty string, which is why the rows use QString() for
        // a refusal.
        QCOMPARE(digest ? digest->summary : QString(), summary);
        QCOMPARE(digest && digest->stack ? *digest->stack : QString(), stack);
    }

    void readmeExcerpts()
    {
        const QString readme = u"[![badge](x)](y)\n# Title\n<p>html</p>\nFirst line of prose.\n===\n"
                               "| a | b |\n```\nafter the fence\n"_s;
        // The badge, heading, HTML and underline lines vanish, the table row loses its bars, and
        // text after the unclosed fence is left out. The remaining lines are joined by single
        // spaces.
        QCOMPARE(Digests::readmeExcerpt(readme, 500), std::optional<QString>(u"First line of prose. a b"_s));
        QCOMPARE(Digests::readmeExcerpt(u"# Only\n![img](x)\n```\ncode"_s, 500), std::nullopt);
        const QString prose = QString(700, u'p');
        QCOMPARE(Digests::readmeExcerpt(prose, 500)->size(), 500);
    }

    void promptListsMarkersFirst()
    {
        Digests::Evidence e { u"shop"_s, u"o/shop"_s,
            { u"docs"_s, u"Makefile"_s, u"app"_s, u"package.json"_s, u"makefile"_s }, u"A shop."_s };
        const QString p = Digests::prompt(e);
        QVERIFY(p.startsWith(
            u"You are labelling a code repository found on a developer's computer.\n\nFolder: shop\nRemote: o/shop\n"_s));
        // Marker files come first in the order given, then the rest sorted by name. Lower-case
        // "makefile" is no marker, so it lands among the ordinary names.
        QVERIFY(p.contains(u"Files: Makefile, package.json, app, docs, makefile\nREADME: A shop.\n"_s));
        QVERIFY(p.contains(u"under 72 characters"_s));
        QVERIFY(!p.endsWith(u'\n'));
    }

    void evidenceAndFingerprint()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + u"/proj"_s;
        // Thirty files f00 to f29 plus two readmes make 32 visible names, enough to prove the cap
        // of 24.
        for (int i = 0; i < 30; ++i)
            GitFixture::writeFile(path + u"/f%1"_s.arg(i, 2, 10, QChar(u'0')), "x");
        GitFixture::writeFile(path + u"/.hidden"_s, "x");
        // The byte 0xff can't occur in UTF-8, so this README.md is unreadable as text and the
        // excerpt must come from README.
        GitFixture::writeFile(path + u"/README.md"_s, "\xff\xfe not utf-8");
        GitFixture::writeFile(path + u"/README"_s, "Plain readme.");
        LocalRepoLogic::LocalRepo repo;
        repo.path = path;
        repo.remotes = LocalRepoLogic::parseRemotes(u"[remote \"origin\"]\nurl = git@gitlab.example:team/proj.git\n"_s);
        const auto e = Digests::evidence(repo);
        QCOMPARE(e.topLevelNames.size(), 24);
        QCOMPARE(e.topLevelNames.first(), u"README"_s);
        QVERIFY(!e.topLevelNames.contains(u".hidden"_s));
        QCOMPARE(e.readmeExcerpt, std::optional<QString>(u"Plain readme."_s));
        QCOMPARE(e.slug, std::optional<QString>(u"team/proj"_s));

        // README was written moments ago, yet the fingerprint shows 5000, so README.md's time
        // counts and not the newest of the two. The "@5000" form needs a touch that accepts
        // seconds since the epoch.
        QCOMPARE(QProcess::execute(u"touch"_s, { u"-d"_s, u"@5000"_s, path + u"/README.md"_s }), 0);
        QCOMPARE(Digests::fingerprint(repo), u"proj@5000"_s);
        // New content in an ordinary file leaves the fingerprint as it was, so such edits don't
        // cause a new description.
        GitFixture::writeFile(path + u"/f00"_s, "changed");
        QCOMPARE(Digests::fingerprint(repo), u"proj@5000"_s);
        // A folder that doesn't exist still gets a fingerprint, with time 0, instead of an error.
        repo.path = dir.path() + u"/none"_s;
        QCOMPARE(Digests::fingerprint(repo), u"none@0"_s);
    }
};

QTEST_GUILESS_MAIN(LocalRepoDigestLogicTest)
#include "localrepodigestlogictest.moc"
