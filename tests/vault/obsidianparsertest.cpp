/*
 * Feeds note text to the Obsidian parser and compares the titles, tags, links, heading paths and
 * chunks that come out. Table-driven tests come in pairs: the `_data` slot adds the rows and the
 * slot of the same name fetches them. Whole notes go through `parse`, while smaller steps are also
 * called directly. For tags and links, `textOutsideCode` runs first and its result goes to
 * `inlineTags` and `wikilinkTargets`. The tests share no state, so they can run in any order.
 */
#include "vault/ObsidianParser.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ObsidianParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleAndFrontMatter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("file name without front matter") << u"Body text"_s << u"Work/Meeting notes.md"_s
                                                        << u"Meeting notes"_s << QStringList();
        // The title is empty once trimmed, so the name of Plan.md is used as if the key were
        // absent.
        QTest::newRow("blank title falls back") << u"---\ntitle:   \n---\nBody"_s << u"Plan.md"_s << u"Plan"_s
                                                << QStringList();
        // The path is x.md, so "Plan" can only come from the front matter: the key matches in any
        // case and the quotes are removed.
        QTest::newRow("quoted key in any case") << u"---\nTitle: 'Plan'\n---\nBody"_s << u"x.md"_s << u"Plan"_s
                                                << QStringList();
        // Without a closing `---` the keys are plain body text, so neither the title nor the tag
        // `a` is taken.
        QTest::newRow("unclosed front matter is body")
            << u"---\ntitle: Nope\ntags: a\nBody"_s << u"Open.md"_s << u"Open"_s << QStringList();
        // Front matter tags come before inline ones, and both are lower-cased with the hash
        // removed.
        QTest::newRow("list tags with hash and case")
            << u"---\ntags:\n  - Work\n  - #Home\n---\nBody #Inline"_s << u"t.md"_s << u"t"_s
            << QStringList { u"work"_s, u"home"_s, u"inline"_s };
        QTest::newRow("bracket list") << u"---\ntags: [a, 'b c']\n---\nx"_s << u"t.md"_s << u"t"_s
                                      << QStringList { u"a"_s, u"b c"_s };
    }
    void titleAndFrontMatter()
    {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QStringList, tags);
        const ObsidianNote note = ObsidianParser::parse(text, path);
        QCOMPARE(note.title, title);
        QCOMPARE(note.tags, tags);
        for (const ObsidianChunk &chunk : note.chunks)
            QCOMPARE(chunk.title, title);
    }

    void unclosedFrontMatterSetsNoField()
    {
        const ObsidianNote note = ObsidianParser::parse(u"---\ntitle: Nope\nBody"_s, u"a.md"_s);
        QVERIFY(note.frontmatter.isEmpty());
        QCOMPARE(note.chunks.size(), 1);
        QVERIFY(note.chunks[0].text.contains(u"title: Nope"_s));
    }

    void headingsAndMerging()
    {
        const QString a(80, u'a');
        const QString b(300, u'b');
        // Heading lines set the path and are left out of the text. The 80-character section is too
        // short to stand alone, so the 300-character one joins it after a blank line, and the
        // merged chunk keeps the first path, A, not A and B.
        const ObsidianNote merged = ObsidianParser::parse(u"# A\n"_s + a + u"\n## B\n"_s + b, u"n.md"_s);
        QCOMPARE(merged.chunks.size(), 1);
        QCOMPARE(merged.chunks[0].headingPath, QStringList { u"A"_s });
        QCOMPARE(merged.chunks[0].text, a + u"\n\n"_s + b);

        // A short last section joins the long one before it, under that one's path; a skipped
        // level leaves no empty name.
        const ObsidianNote tail = ObsidianParser::parse(u"# A\n### C\n"_s + b + u"\n# D\n"_s + QString(40, u'd'), u"n.md"_s);
        // `# A` has no text of its own, so it yields no chunk and shows up only in the path of C.
        QCOMPARE(tail.chunks.size(), 1);
        QCOMPARE(tail.chunks[0].headingPath, (QStringList { u"A"_s, u"C"_s }));
        QVERIFY(tail.chunks[0].text.endsWith(u"\n\n"_s + QString(40, u'd')));
    }

    void heading_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("closing hashes") << u"## Notes ##"_s << 2 << u"Notes"_s;
        // A trailing hash is removed even with no space before it.
        QTest::newRow("C sharp loses its hash") << u"# C#"_s << 1 << u"C"_s;
        QTest::newRow("seven hashes") << u"####### Deep"_s << 0 << QString();
        QTest::newRow("no space") << u"#tag"_s << 0 << QString();
        // Nothing is left once the closing hashes are stripped, so this is not a heading with an
        // empty name.
        QTest::newRow("only hashes") << u"## ##"_s << 0 << QString();
    }
    void heading()
    {
        QFETCH(QString, line);
        // Level 0 in a row means that no heading is expected, and the text column is then not
        // compared.
        QFETCH(int, level);
        QFETCH(QString, text);
        const auto found = ObsidianParser::heading(line);
        QCOMPARE(found.has_value(), level > 0);
        if (found) {
            QCOMPARE(found->first, level);
            QCOMPARE(found->second, text);
        }
    }

    void tagsAndLinksOutsideCode_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("fenced heading and tag")
            << u"```\n# Not a heading\n#notatag\n```\nafter"_s << QStringList() << QStringList();
        // Outside a list, four spaces of indent make a line code, even straight after a line of
        // text.
        QTest::newRow("indented code") << u"text\n    #later [[Hidden]]"_s << QStringList() << QStringList();
        QTest::newRow("inline code") << u"`#notatag` and #real"_s << QStringList { u"real"_s } << QStringList();
        // An outline as Obsidian writes it: nested bullets indented with tabs, continuation lines too.
        QTest::newRow("tab-indented outline")
            << u"- Projects\n\t- [[Atlas]] kickoff #planning\n\t\t- [[Budget]] draft\n\n\t  notes on [[Hiring]]\n"
               "1. Next\n    - [[Roadmap]]"_s
            << QStringList { u"planning"_s } << QStringList { u"Atlas"_s, u"Budget"_s, u"Hiring"_s, u"Roadmap"_s };
        // The unindented "Text" ends the list, so the tabbed line is code again and not a
        // continuation of the bullet.
        QTest::newRow("indented code after the list has ended")
            << u"- [[Atlas]]\n\nText\n\n\t#hidden [[Hidden]]"_s << QStringList() << QStringList { u"Atlas"_s };
        // A hash starts a tag only when no word character or other hash precedes it and a name
        // follows at once. Digits alone are no tag, so `#123` is dropped while `#2024x` passes,
        // and a slash may be part of the name.
        QTest::newRow("tag rules") << u"#project/atlas a#b ##b # b #123 #2024x"_s
                                   << QStringList { u"project/atlas"_s, u"2024x"_s } << QStringList();
        // `é` counts as a word character, so `#no` is rejected, and lower-casing covers accented
        // letters too.
        QTest::newRow("unicode tag after word char") << u"é#no #Écoles"_s << QStringList { u"écoles"_s } << QStringList();
        // The alias after `|` and the anchor after `#` are cut off, embeds count as links, and
        // repeats are kept. `[[#Goals]]` names no note, so it gives no link, but its hash follows
        // a bracket and reads as a tag. The hash in `[[Atlas#Goals]]` follows a letter and does
        // not.
        QTest::newRow("link forms") << u"[[Atlas|the project]] [[Atlas#Goals]] ![[Atlas]] [[#Goals]]"_s << QStringList { u"goals"_s }
                                    << QStringList { u"Atlas"_s, u"Atlas"_s, u"Atlas"_s };
    }
    void tagsAndLinksOutsideCode()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, links);
        const QString codeFree = ObsidianParser::textOutsideCode(body);
        QCOMPARE(ObsidianParser::inlineTags(codeFree), tags);
        QCOMPARE(ObsidianParser::wikilinkTargets(codeFree), links);
    }

    void fencedTextStaysInChunk()
    {
        const ObsidianNote note = ObsidianParser::parse(u"```\n# Not a heading\n#notatag\n```"_s, u"c.md"_s);
        QCOMPARE(note.chunks.size(), 1);
        // Fenced text is hidden from the search for headings and tags, but it must stay in the
        // chunk.
        QVERIFY(note.chunks[0].text.contains(u"# Not a heading"_s));
        QVERIFY(note.chunks[0].headingPath.isEmpty());
        QVERIFY(note.tags.isEmpty());
    }

    void chunkTextsCutInGraphemes()
    {
        const QStringList pieces = ObsidianParser::chunkTexts(QString(5000, u'x'));
        // The pieces do not overlap: 1800 + 1800 + 1400 = 5000.
        QCOMPARE(pieces.size(), 3);
        QCOMPARE(pieces[0].size(), 1800);
        QCOMPARE(pieces[2].size(), 1400);

        // A combining accent makes one character of two code units: cuts never split it.
        const QString accented = u"e\u0301"_s;
        QString text;
        for (int i = 0; i < 1900; ++i)
            text += accented;
        const QStringList cut = ObsidianParser::chunkTexts(text);
        QCOMPARE(cut.size(), 2);
        // The limit counts characters as a reader sees them: 1800 of them at two code units each
        // give 3600, and the other 100 give 200.
        QCOMPARE(cut[0].size(), 3600);
        QCOMPARE(cut[1].size(), 200);
    }

    void aliasesChunkComesLast()
    {
        const ObsidianNote note = ObsidianParser::parse(u"---\naliases: [A, a, A]\ntags: x\n---\nBody"_s, u"X.md"_s);
        QCOMPARE(note.chunks.size(), 2);
        // Only exact repeats are dropped, so `A` and `a` both stay. The chunk follows the body's
        // chunk and carries the note's tags but no heading path.
        QCOMPARE(note.chunks.last().text, u"Alternative names for X: A, a"_s);
        QCOMPARE(note.chunks.last().tags, QStringList { u"x"_s });
        QVERIFY(note.chunks.last().headingPath.isEmpty());
    }

    void crlfKeepsHeadingsAndTags()
    {
        const ObsidianNote note = ObsidianParser::parse(u"# Head\r\nline one #tag\r\n[[Link]]"_s, u"w.md"_s);
        QCOMPARE(note.chunks.size(), 1);
        QCOMPARE(note.chunks[0].headingPath, QStringList { u"Head"_s });
        QCOMPARE(note.tags, QStringList { u"tag"_s });
        QCOMPARE(note.links, QStringList { u"Link"_s });
        // No carriage return survives, and the single line break between the two lines comes out
        // as a blank line.
        QCOMPARE(note.chunks[0].text, u"line one #tag\n\n[[Link]]"_s);
    }

    void linkKey_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("key");
        QTest::newRow("path") << u"Projects/Alpha Plan.md"_s << u"alpha plan"_s;
        QTest::newRow("target with space") << u"Atlas "_s << u"atlas"_s;
        // Only `.md` is cut off; cutting at the first dot would leave `v1`.
        QTest::newRow("last extension only") << u"a/v1.2.md"_s << u"v1.2"_s;
    }
    void linkKey()
    {
        QFETCH(QString, input);
        QFETCH(QString, key);
        QCOMPARE(ObsidianParser::linkKey(input), key);
    }
};

// Builds a main with a QCoreApplication, so no display is needed. The moc include below it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(ObsidianParserTest)
#include "obsidianparsertest.moc"
