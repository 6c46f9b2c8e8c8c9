// The text pieces of written notes: one-line titles, tag and related lines, new-note and appended
// text, file-name stems and the free path in a folder.
#include "vault/notes/NoteText.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// A fixed moment, 09:41:05 UTC on 7 March 2025, lets headings and file names that carry the time
// be compared with plain literals.
const QDateTime moment(QDate(2025, 3, 7), QTime(9, 41, 5), QTimeZone::utc());
}

// Each slot calls NoteText functions directly, and nothing touches a disk. Whether a path is taken
// is answered by a lambda, and the time and zone are passed in.
class NoteTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsLines()
    {
        // A run of line breaks with the blanks around it becomes one space and the final break
        // goes, while the double space inside a line stays as typed.
        QCOMPARE(NoteText::singleLine(u"Plan  for Q3\n\n version 2\r\n"_s), u"Plan  for Q3 version 2"_s);
        // Tags are lower-cased, lose their leading hashes and get a hyphen for an inner space. The
        // purely numeric 2024 is dropped, and the slash of a nested tag is kept.
        QCOMPARE(NoteText::hashtagLine({ u"#Work"_s, u"##Deep Work"_s, u"2024"_s, u"to-do!"_s, u"Área/Sub"_s }),
            u"#work #deep-work #to-do #área/sub"_s);
        // Equal tags are not merged. In the last one only the hash is stripped, so the space after
        // it turns into a leading hyphen.
        QCOMPARE(NoteText::hashtagLine({ u"Work"_s, u"work"_s, u"# word"_s }), u"#work #work #-word"_s);
        QCOMPARE(NoteText::relatedSection({ u"Plan"_s, u"  Notes "_s, u" "_s }), u"Related: [[Plan]], [[Notes]]"_s);
        // When no name is left after trimming, the whole line is empty instead of a bare label.
        QCOMPARE(NoteText::relatedSection({ u" "_s }), QString());
    }

    void buildsNoteTexts()
    {
        QCOMPARE(NoteText::noteText(QString(), std::nullopt, {}, {}), u"\n"_s);
        // The pieces come in the order title, tags, body, related, with a blank line between them
        // and one closing newline. The title is flattened to one line and the body trimmed.
        QCOMPARE(NoteText::noteText(u"\n Body \n"_s, u"Title\nmore"_s, { u"a"_s }, { u"L"_s }),
            u"# Title more\n\n#a\n\nBody\n\nRelated: [[L]]\n"_s);
        // The empty body still counts as a piece: the title, a blank-line separator, nothing, then
        // the closing newline make three newlines in a row.
        QCOMPARE(NoteText::noteText(QString(), u"T"_s, {}, {}), u"# T\n\n\n"_s);
        QCOMPARE(NoteText::appendedText(u"## S"_s, std::nullopt), u"## S\n"_s);
        // Existing text of nothing but whitespace is treated like no file at all, so the section
        // does not start below blank lines.
        QCOMPARE(NoteText::appendedText(u"## S"_s, u"\n\n  \n"_s), u"## S\n"_s);
        QCOMPARE(NoteText::appendedText(u"## S"_s, u"\nold text\n\n\n\n"_s), u"old text\n\n## S\n"_s);
        // Without a title the heading uses a stock phrase. A section has no newline at its end,
        // because appendedText adds it.
        QCOMPARE(NoteText::section(u" body "_s, std::nullopt, { u"x"_s }, {}, moment, QTimeZone::utc()),
            u"## From Quorvel — 09:41\n\n#x\n\nbody"_s);
        // Berlin is one hour ahead of UTC in early March, before summer time starts, so 09:41 is
        // written as 10:41.
        QCOMPARE(NoteText::section(u"b"_s, u"Plan"_s, {}, {}, moment, QTimeZone("Europe/Berlin")),
            u"## Plan — 10:41\n\nb"_s);
    }

    void makesFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // The slash and the colon become hyphens, while the question mark at the end leaves
        // nothing behind.
        QTest::newRow("disallowed characters") << u"What / why: a plan?"_s << u"What - why- a plan.md"_s;
        QTest::newRow("hyphen runs") << u"A//B"_s << u"A-B.md"_s;
        QTest::newRow("slash between words") << u"Q3 / Q4 plan"_s << u"Q3 - Q4 plan.md"_s;
        QTest::newRow("only disallowed") << u"#?*"_s << u"Quorvel 2025-03-07 09-41-05.md"_s;
        QTest::newRow("blank") << u"  \n "_s << u"Quorvel 2025-03-07 09-41-05.md"_s;
        // The cut falls just before the b and would leave a space at the end, so trimming has to
        // come after cutting.
        QTest::newRow("cut then trimmed") << QString(u"a"_s.repeated(79) + u" b"_s + u"c"_s.repeated(40))
                                          << QString(u"a"_s.repeated(79) + u".md"_s);
        QTest::newRow("case and dots stay") << u"Report.final v2"_s << u"Report.final v2.md"_s;
    }
    void makesFileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(NoteText::fileName(title, moment, QTimeZone::utc()), name);
    }

    void findsFreePaths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("path");
        QTest::newRow("free") << u"P"_s << u"Plan.md"_s << QStringList() << u"P/Plan.md"_s;
        // The plain name is tried first, then numbers from 1 upwards. An empty folder puts no
        // slash in front.
        QTest::newRow("two taken") << QString() << u"Plan.md"_s << QStringList { u"Plan.md"_s, u"Plan 1.md"_s }
                                   << u"Plan 2.md"_s;
        QTest::newRow("no extension") << QString() << u"Plan"_s << QStringList() << u"Plan.md"_s;
        // The number goes before the last extension, not at the first dot.
        QTest::newRow("inner dot") << QString() << u"Report.final.md"_s << QStringList { u"Report.final.md"_s }
                                   << u"Report.final 1.md"_s;
        // With the plain name and the numbers 1 to 50 all taken, the result falls back to a name
        // carrying the time.
        QStringList all { u"Plan.md"_s };
        for (int n = 1; n <= 50; ++n)
            all.append(u"Plan %1.md"_s.arg(n));
        QTest::newRow("all taken") << QString() << u"Plan.md"_s << all << u"Plan 2025-03-07 09-41-05.md"_s;
    }
    void findsFreePaths()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, path);
        int asked = 0;
        const QSet<QString> takenSet(taken.cbegin(), taken.cend());
        QCOMPARE(NoteText::uniqueNotePath(folder, name, moment, QTimeZone::utc(),
                     [&](const QString &candidate) {
                         ++asked;
                         return takenSet.contains(candidate);
                     }),
            path);
        // 51 is the plain name plus fifty numbers, which bounds the number of lookups however full
        // the folder is.
        QVERIFY(asked <= 51);
    }
};

QTEST_GUILESS_MAIN(NoteTextTest)
#include "notetexttest.moc"
