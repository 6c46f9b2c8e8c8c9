// Pull-request references, the issue-key scan, the snapshot text and the counted sentences of the
// release readiness check.
#include "readiness/ReleaseReadinessLogic.h"
#include "readiness/ReleaseReadinessTexts.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <random>

using namespace Qt::StringLiterals;
using ReleaseReadinessLogic::PullRequest;

namespace {

/// "owner/repo#number", or "none".
QString described(const std::optional<PullRequest> &pull)
{
    // The number is printed from the parsed value, so "+7" in an address shows up as "#7".
    return pull ? pull->owner + u'/' + pull->repo + u'#' + QString::number(pull->number) : u"none"_s;
}

} // namespace

// The functions under test take what they need as arguments, and the class keeps no state, so the
// tests can run alone or in another order. Most are tables: the _data slot gives the rows and its
// partner checks one row at a time.
class ReleaseReadinessLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Accepted are https, the host github.com without user or port, then owner, name, the word
    // "pull" and a number from 1 up. The rows that give "none" mostly break a single one of these
    // rules, so a failing row points at the rule.
    void pastedAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString page = u"https://github.com/acme/api/pull/42"_s;
        QTest::newRow("page") << page << u"acme/api#42"_s;
        // What follows the number is ignored, so an address copied from a tab of the page still
        // names the pull.
        QTest::newRow("a tab of the page") << page + u"/files"_s << u"acme/api#42"_s;
        QTest::newRow("query and fragment") << page + u"?w=1#discussion_r1"_s << u"acme/api#42"_s;
        QTest::newRow("spaces and line breaks around") << u"  \n"_s + page + u"\t\n "_s << u"acme/api#42"_s;
        QTest::newRow("host in capitals") << u"https://GitHub.COM/acme/api/pull/42"_s << u"acme/api#42"_s;
        // A plus sign is read as part of the number and dropped, while the minus sign further down
        // leads to "none".
        QTest::newRow("leading plus") << u"https://github.com/acme/api/pull/+7"_s << u"acme/api#7"_s;
        // Empty path pieces are skipped: "//acme//api/pull/42" still gives the four pieces acme,
        // api, pull and 42.
        QTest::newRow("doubled slashes") << u"https://github.com//acme//api/pull/42"_s << u"acme/api#42"_s;
        QTest::newRow("plain http") << u"http://github.com/acme/api/pull/42"_s << u"none"_s;
        // QUrl turns a scheme into lower case while parsing, so a test of QUrl::scheme() alone
        // would accept this row. The host, in contrast, may be written in capitals.
        QTest::newRow("scheme in capitals") << u"HTTPS://github.com/acme/api/pull/42"_s << u"none"_s;
        // 443 is the normal port for https, but a port that is written out is refused whatever its
        // value.
        QTest::newRow("a port") << u"https://github.com:443/acme/api/pull/42"_s << u"none"_s;
        QTest::newRow("a user") << u"https://me@github.com/acme/api/pull/42"_s << u"none"_s;
        QTest::newRow("a user and password") << u"https://me:pw@github.com/acme/api/pull/42"_s << u"none"_s;
        // The user name is empty here, so looking only for a non-empty one would let this address
        // through.
        QTest::newRow("an empty user") << u"https://@github.com/acme/api/pull/42"_s << u"none"_s;
        QTest::newRow("another host") << u"https://github.example.com/acme/api/pull/42"_s << u"none"_s;
        QTest::newRow("pulls") << u"https://github.com/acme/api/pulls/42"_s << u"none"_s;
        QTest::newRow("issues") << u"https://github.com/acme/api/issues/42"_s << u"none"_s;
        QTest::newRow("not a number") << u"https://github.com/acme/api/pull/forty"_s << u"none"_s;
        QTest::newRow("zero") << u"https://github.com/acme/api/pull/0"_s << u"none"_s;
        QTest::newRow("negative") << u"https://github.com/acme/api/pull/-3"_s << u"none"_s;
        // Larger than 9223372036854775807, the greatest qint64. It must be refused and not wrap
        // round to some other pull's number.
        QTest::newRow("past 64 bits") << u"https://github.com/acme/api/pull/99999999999999999999"_s << u"none"_s;
        QTest::newRow("no number") << u"https://github.com/acme/api/pull"_s << u"none"_s;
        // In a path ".." means one step up, so it cannot serve as an owner's name.
        QTest::newRow("dots as owner") << u"https://github.com/../api/pull/4"_s << u"none"_s;
        // %20 stands for a space, which is not allowed in an owner's name.
        QTest::newRow("bad owner") << u"https://github.com/ac%20me/api/pull/4"_s << u"none"_s;
        QTest::newRow("short form") << u"acme/api#42"_s << u"none"_s;
        QTest::newRow("empty") << QString() << u"none"_s;
    }
    void pastedAddresses()
    {
        QFETCH(QString, text);
        QTEST(described(ReleaseReadinessLogic::parsePullRequest(text)), "expected");
    }

    // The slug is split at its slashes, empty pieces are dropped, and exactly two must be left.
    // Each may hold ASCII letters, digits, dots, dashes and underscores, but may not be "." or
    // ".." as a whole. The number must be at least 1.
    void repositorySlugs_data()
    {
        QTest::addColumn<QString>("repository");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("owner and name") << u"acme/api"_s << qint64(3) << u"acme/api#3"_s;
        QTest::newRow("doubled slash") << u"acme//api"_s << qint64(3) << u"acme/api#3"_s;
        QTest::newRow("slashes around") << u"/acme/api/"_s << qint64(1) << u"acme/api#1"_s;
        // Dots are fine inside a name; only a name that consists of one or two dots is refused.
        QTest::newRow("dots, dashes, underscores") << u"ac.me/a_p-i.x"_s << qint64(9) << u"ac.me/a_p-i.x#9"_s;
        QTest::newRow("three pieces") << u"a/b/c"_s << qint64(3) << u"none"_s;
        QTest::newRow("one piece") << u"acme"_s << qint64(3) << u"none"_s;
        QTest::newRow("double dot owner") << u"../api"_s << qint64(3) << u"none"_s;
        QTest::newRow("single dot name") << u"acme/."_s << qint64(3) << u"none"_s;
        QTest::newRow("a space") << u"ac me/api"_s << qint64(3) << u"none"_s;
        // The é is a letter in Unicode but not in ASCII, so a check built on QChar::isLetter()
        // would wrongly accept it.
        QTest::newRow("not ASCII") << u"acmé/api"_s << qint64(3) << u"none"_s;
        QTest::newRow("number 0") << u"acme/api"_s << qint64(0) << u"none"_s;
    }
    void repositorySlugs()
    {
        QFETCH(QString, repository);
        QFETCH(qint64, number);
        QTEST(described(ReleaseReadinessLogic::makePullRequest(repository, number)), "expected");
    }

    // The address built for a pull must be one that parsePullRequest() accepts, since the two
    // would otherwise drift apart unnoticed.
    void webAddressRoundTrips()
    {
        const auto pull = ReleaseReadinessLogic::makePullRequest(u"acme/api"_s, 42);
        QVERIFY(pull);
        const QUrl url = ReleaseReadinessLogic::pullRequestURL(*pull);
        QCOMPARE(url.toString(), u"https://github.com/acme/api/pull/42"_s);
        QCOMPARE(ReleaseReadinessLogic::parsePullRequest(url.toString()), pull);
    }

    // A key is an ASCII capital followed by 1 to 15 capitals or digits, a dash, and a number that
    // does not begin with 0. No word character may touch it on either side.
    void issueKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("twice is once") << u"ABC-12 fixes it, see ABC-12"_s << QStringList { u"ABC-12"_s };
        // DEF-3 comes first because it is met first; its second appearance adds nothing and does
        // not move it behind ABC-12.
        QTest::newRow("first appearance order") << u"DEF-3? no: ABC-12 then DEF-3"_s
                                                << QStringList { u"DEF-3"_s, u"ABC-12"_s };
        // One broken rule each: small letters, a mixed prefix, a leading zero, a single letter, 17
        // characters before the dash, a letter in front, a letter behind, an underscore behind,
        // and a digit at the start. In the last one AB-1 does not count either, as the 9 touches
        // it.
        QTest::newRow("lookalikes") << u"abc-12 Abc-12 ABC-012 A-1 ABCDEFGHIJKLMNOPQ-1 xABC-12 ABC-12x ABC-12_ 9AB-1"_s
                                    << QStringList();
        // The longest prefix allowed, one character shorter than the refused one above.
        QTest::newRow("sixteen characters before the dash") << u"ABCDEFGHIJKLMNOP-1"_s
                                                            << QStringList { u"ABCDEFGHIJKLMNOP-1"_s };
        // Such names have the shape of a key, and the scan does not tell them apart. Code that
        // uses the result has to expect keys that no issue stands behind.
        QTest::newRow("standards read as keys") << u"UTF-8 and SHA-256"_s << QStringList { u"UTF-8"_s, u"SHA-256"_s };
        // GH2 shows that digits may follow the first letter of the prefix.
        QTest::newRow("punctuation around") << u"(ABC-12), [DEF-34]; GH2-5."_s
                                            << QStringList { u"ABC-12"_s, u"DEF-34"_s, u"GH2-5"_s };
        // The é and 日 touch the key as letters would, so there is no word boundary. In "ÅB-1" the
        // Å is no ASCII capital, and the B left over is both too short and touched by a letter.
        QTest::newRow("letters beyond ASCII are word characters") << u"éABC-12 ABC-12é 日本ABC-12 ÅB-1"_s << QStringList();
        // A slash and a line break end a word, so a key is found inside an address and at the
        // start of a line.
        QTest::newRow("lines and URLs") << u"https://linear.app/acme/issue/ENG-7/title\nENG-8"_s
                                        << QStringList { u"ENG-7"_s, u"ENG-8"_s };
        QTest::newRow("nothing") << QString() << QStringList();
    }
    void issueKeys()
    {
        QFETCH(QString, text);
        QTEST(ReleaseReadinessLogic::issueKeys(text), "keys");
    }

    // The one-pass scan finds what the pattern finds with Unicode word boundaries, on random text
    // dense with near misses (astral letters and combining marks included).
    void issueKeysMatchThePattern_data()
    {
        // Fixed seeds, shown in the row's name, so a failure can be repeated with the same text.
        QTest::addColumn<uint>("seed");
        for (const uint seed : { 1u, 7u, 2026u, 99991u })
            QTest::newRow(qPrintable(u"seed %1"_s.arg(seed))) << seed;
    }
    void issueKeysMatchThePattern()
    {
        QFETCH(uint, seed);
        // The pieces are joined at random into whole keys, halves of keys and things that spoil a
        // boundary. The space is listed three times out of 22 pieces, because without enough gaps
        // few keys would stand free and the comparison would have little to compare.
        const QStringList pieces { u"AB-1"_s, u"QX-07"_s, u"Z-3"_s, u"K9-5"_s, u"ABCDEFGHIJKLMNOP"_s, u"C"_s, u"-"_s,
            u"12"_s, u"0"_s, u"a"_s, u"_"_s, u" "_s, u" "_s, u" "_s, u"\n"_s, u"é"_s, u"\u0301"_s, u"日"_s,
            u"\U0001D400"_s, u"\U0001F600"_s, u"٣"_s, u"."_s };
        std::mt19937 random(seed);
        QString text;
        // Takes the engine's numbers directly. The C++ standard fixes what mt19937 yields but not
        // what its distributions do, so this gives the same text with each standard library.
        for (int i = 0; i < 40000; ++i)
            text += pieces.at(int(random() % pieces.size()));
        // Without this option the pattern would not count a letter such as 日 as a word character,
        // and would find keys that the scan rightly leaves out.
        const QRegularExpression pattern(ReleaseReadinessLogic::issueKeyPattern(), QRegularExpression::UseUnicodePropertiesOption);
        QStringList expected;
        QRegularExpressionMatchIterator it = pattern.globalMatch(text);
        while (it.hasNext()) {
            // Repeats are dropped at their later place, which leaves the order of first appearance
            // that issueKeys() promises.
            const QString key = it.next().captured();
            if (!expected.contains(key))
                expected << key;
        }
        // Guards the comparison: if the random text held no keys, a scan that finds nothing would
        // pass.
        QVERIFY(expected.size() >= 5);
        QCOMPARE(ReleaseReadinessLogic::issueKeys(text), expected);
    }

    void snapshotSections_data()
    {
        QTest::addColumn<QStringList>("blockers");
        QTest::addColumn<QStringList>("unknowns");
        QTest::addColumn<QStringList>("linked");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("tail");
        // Takes the place of the blockers section when there are none, and says outright that an
        // empty list is no approval.
        const QString none = u"No blockers found in the available signals. This is not a release approval."_s;
        QTest::newRow("all empty: five lines") << QStringList() << QStringList() << QStringList() << QStringList() << none;
        QTest::newRow("blockers only") << QStringList { u"b1"_s, u"b2"_s } << QStringList() << QStringList()
                                       << QStringList() << u"Blockers observed:\n• b1\n• b2"_s;
        // The order in the text is not the order of the arguments: the unknowns are passed second
        // but printed last, after linked work and notes.
        QTest::newRow("every section, fixed order")
            << QStringList { u"b"_s } << QStringList { u"q1"_s, u"q2"_s } << QStringList { u"ENG-1: T — Done"_s }
            << QStringList { u"a.md"_s }
            << u"Blockers observed:\n• b\n\nLinked work:\n• ENG-1: T — Done\n\nProject notes to review:\n• a.md\n\n"
               u"Still needs verification:\n• q1\n• q2"_s;
        // An empty section disappears together with its heading and its blank line, so the notes
        // follow directly on the first paragraph.
        QTest::newRow("notes and questions only")
            << QStringList() << QStringList { u"q"_s } << QStringList() << QStringList { u"a.md"_s, u"b.md"_s }
            << none + u"\n\nProject notes to review:\n• a.md\n• b.md\n\nStill needs verification:\n• q"_s;
    }
    void snapshotSections()
    {
        QFETCH(QStringList, blockers);
        QFETCH(QStringList, unknowns);
        QFETCH(QStringList, linked);
        QFETCH(QStringList, notes);
        QFETCH(QString, tail);
        // Locale and zone are given, so the result does not depend on the settings of the machine.
        const ReleaseReadinessLogic::TimeFormat format(u"en-US"_s, "UTC");
        const QDateTime at(QDate(2026, 12, 19), QTime(9, 5), Qt::UTC);
        // Only the year and the time are looked for, as the rest of the wording comes from Qt's
        // locale data, which can differ between Qt versions. The full text below is compared using
        // the formatter itself.
        QVERIFY(format.format(at).contains(u"2026"_s));
        QVERIFY(format.format(at).contains(u"9:05"_s));
        const QString text = ReleaseReadinessLogic::snapshotText(
            u"Ship it"_s, u"https://github.com/acme/api/pull/42"_s, blockers, unknowns, linked, notes, at, format);
        QCOMPARE(text,
            u"Release readiness: Ship it\nhttps://github.com/acme/api/pull/42\nSnapshot: "_s + format.format(at) + u"\n\n"_s
                + tail);
        // Sections are separated by blank lines, not ended by them, so the text can be pasted
        // without a stray line at its end.
        QVERIFY(!text.endsWith(u'\n'));
    }

    void snapshotTimeFollowsTheZone()
    {
        const QDateTime at(QDate(2026, 12, 19), QTime(9, 5), Qt::UTC);
        const ReleaseReadinessLogic::TimeFormat berlin(u"de-DE"_s, "Europe/Berlin");
        // Berlin is one hour ahead of UTC in December, so 9:05 becomes 10:05. The message prints
        // the whole text, since a failure may stem from missing zone data.
        QVERIFY2(berlin.format(at).contains(u"10:05"_s), qPrintable(berlin.format(at)));
        // An invalid time gives an empty text, not a made-up date.
        QVERIFY(berlin.format(QDateTime()).isEmpty());
    }

    // Only 1 takes the singular; 0 goes with the plural like 2, which a test for "more than one"
    // would get wrong.
    void countsTakeTheSingularForOne_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("sentences");
        QTest::newRow("none") << 0
                              << QStringList { u"0 checks still pending."_s, u"0 reviewers requested changes."_s,
                                     u"0 issues read"_s, u"0 excerpts found"_s };
        QTest::newRow("one") << 1
                             << QStringList { u"1 check still pending."_s, u"1 reviewer requested changes."_s,
                                    u"1 issue read"_s, u"1 excerpt found"_s };
        QTest::newRow("two") << 2
                             << QStringList { u"2 checks still pending."_s, u"2 reviewers requested changes."_s,
                                    u"2 issues read"_s, u"2 excerpts found"_s };
    }
    void countsTakeTheSingularForOne()
    {
        QFETCH(int, count);
        namespace Texts = ReleaseReadinessTexts;
        // The extra parentheses are needed because the preprocessor does not see braces as
        // grouping: the commas in the list would otherwise split the macro's arguments.
        QTEST((QStringList { Texts::pendingChecks(count), Texts::changesRequested(count), Texts::issuesRead(count),
                  Texts::excerptsFound(count) }),
            "sentences");
    }
};

QTEST_GUILESS_MAIN(ReleaseReadinessLogicTest)
#include "releasereadinesslogictest.moc"
