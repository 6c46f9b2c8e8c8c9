// The pure side of Notion: page ids, rich text and blocks to Markdown, Markdown to blocks, the
// 2000-character cut, the note body, the tool readers and the texts for the model.
#include "integrations/notion/NotionClient.h"
#include "integrations/notion/NotionToolLogic.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Text that does not parse gives an empty array, so a slip in a test's JSON shows up as missing
// output.
QJsonArray arrayOf(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

/// "type:text" (to-dos add ":x" when checked, code adds its language) per block.
QStringList summary(const QList<QJsonObject> &blocks)
{
    QStringList out;
    for (const QJsonObject &block : blocks) {
        const QString type = block.value(u"type"_s).toString();
        // The content lies under the key named by the type. A divider has no rich text there,
        // which is why it is summed up as "divider:" with nothing after the colon.
        const QJsonObject content = block.value(type).toObject();
        QString text;
        for (const QJsonValue &item : content.value(u"rich_text"_s).toArray())
            text += item.toObject().value(u"text"_s).toObject().value(u"content"_s).toString();
        QString line = type + u':' + text;
        if (type == u"to_do" && content.value(u"checked"_s).toBool())
            line += u":x"_s;
        if (type == u"code")
            line += u':' + content.value(u"language"_s).toString();
        out.append(line);
    }
    return out;
}

} // namespace

// The tests need no server, keyring or clock, since they call functions that only turn one value
// into another.
class NotionMarkdownTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageIDs_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("expected");
        const QString id = u"01234567-89ab-cdef-0123-456789abcdef"_s;
        // Surrounding whitespace is dropped, capitals become small letters and the dashes are put
        // in, so that one page always has one spelling.
        QTest::newRow("undashed") << u" 0123456789ABCDEF0123456789abcdef\n"_s << id;
        QTest::newRow("dashed") << id << id;
        // The id is the end of the last path part, after the slug. The query string behind it must
        // not get in the way.
        QTest::newRow("url slug") << u"https://www.notion.so/team/My-Plan-0123456789abcdef0123456789abcdef?pvs=4"_s << id;
        QTest::newRow("site") << u"https://acme.notion.site/0123456789abcdef0123456789abcdef"_s << id;
        QTest::newRow("word") << u"plan"_s << QString();
        QTest::newRow("31 digits") << u"0123456789abcdef0123456789abcde"_s << QString();
        QTest::newRow("not hex") << u"0123456789abcdef0123456789abcdeg"_s << QString();
        // The last path part would do, but the host is not one of Notion's, so the link is
        // refused.
        QTest::newRow("other host") << u"https://example.com/My-Plan-0123456789abcdef0123456789abcdef"_s << QString();
    }
    void pageIDs()
    {
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        // No id is turned into an empty string, which lets a single text column cover the found
        // and the refused rows.
        QCOMPARE(NotionClient::pageID(reference).value_or(QString()), expected);
    }

    void richTextToMarkdown_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces outside markers") << QByteArray("[{\"plain_text\":\" \"},{\"plain_text\":\"bold\",\"annotations\":{\"bold\":true}},{\"plain_text\":\" end\"}]")
                                                << u" **bold** end"_s;
        // Markdown does not read "** hi **" as bold, so the padding is moved outside the markers.
        QTest::newRow("padded bold") << QByteArray("[{\"plain_text\":\"  hi  \",\"annotations\":{\"bold\":true}}]") << u"  **hi**  "_s;
        // With nothing but spaces there is no text to mark, so the markers are left out and the
        // spaces stay.
        QTest::newRow("spaces only") << QByteArray("[{\"plain_text\":\"   \",\"annotations\":{\"bold\":true}}]") << u"   "_s;
        // Fixes the nesting: code innermost, then strikethrough, then bold and italic around both.
        // Code has to be innermost because markers inside backticks would show as plain
        // characters.
        QTest::newRow("all marks") << QByteArray("[{\"plain_text\":\"x\",\"annotations\":{\"bold\":true,\"italic\":true,\"strikethrough\":true,\"code\":true}}]")
                                   << u"***~~`x`~~***"_s;
        // The marks go inside the link's brackets and the address stays bare.
        QTest::newRow("bold link") << QByteArray("[{\"plain_text\":\"docs\",\"href\":\"https://d.test\",\"annotations\":{\"bold\":true}}]")
                                   << u"[**docs**](https://d.test)"_s;
    }
    void richTextToMarkdown()
    {
        QFETCH(QByteArray, items);
        QFETCH(QString, expected);
        QCOMPARE(NotionClient::markdownFromRichText(arrayOf(items.constData())), expected);
    }

    void blocksToMarkdown()
    {
        // One list for many rules. Numbering runs 1, 2 and starts again at 1 for "c", as other
        // blocks came between. The empty paragraph leaves an empty line, while the object without
        // a type and the table of contents leave none. An unknown type keeps its text when it has
        // some and disappears when it has none.
        const QJsonArray blocks = arrayOf("[{\"type\":\"numbered_list_item\",\"numbered_list_item\":{\"rich_text\":[{\"plain_text\":\"a\"}]}},{\"type\":\"numbered_list_item\",\"numbered_list_item\":{\"rich_text\":[{\"plain_text\":\"b\"}]}},{},{\"type\":\"paragraph\",\"paragraph\":{\"rich_text\":[]}},{\"type\":\"numbered_list_item\",\"numbered_list_item\":{\"rich_text\":[{\"plain_text\":\"c\"}]}},{\"type\":\"to_do\",\"to_do\":{\"checked\":true,\"rich_text\":[{\"plain_text\":\"done\"}]}},{\"type\":\"callout\",\"callout\":{\"icon\":{\"emoji\":\"💡\"},\"rich_text\":[{\"plain_text\":\"tip\"}]}},{\"type\":\"code\",\"code\":{\"language\":\"sql\",\"rich_text\":[{\"plain_text\":\"select 1\"}]}},{\"type\":\"image\",\"image\":{}},{\"type\":\"child_page\",\"child_page\":{}},{\"type\":\"table_of_contents\",\"table_of_contents\":{}},{\"type\":\"mystery\",\"mystery\":{\"rich_text\":[{\"plain_text\":\"kept\"}]}},{\"type\":\"mystery\",\"mystery\":{}}]");
        QCOMPARE(NotionClient::markdownFromBlocks(blocks),
            u"1. a\n2. b\n\n1. c\n- [x] done\n> 💡 tip\n```sql\nselect 1\n```\n(image)\n\u2192 Sub-page: untitled\nkept"_s);
    }

    void markdownToBlocks_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("expected");
        // A star takes an open box but not a ticked one, so the first line stays a bullet with
        // "[x]" in its text. After a dash, a capital X counts as ticked.
        QTest::newRow("to-dos") << u"* [x] done\n* [ ] open\n- [X] yes"_s
                                << QStringList { u"bulleted_list_item:[x] done"_s, u"to_do:open"_s, u"to_do:yes:x"_s };
        // Both "1)" and "1." start a numbered item. Four digits, as in a year, do not, and neither
        // does a number with no text after it.
        QTest::newRow("numbers") << u"1) one\n12. twelve\n1234. x\n1."_s
                                 << QStringList { u"numbered_list_item:one"_s, u"numbered_list_item:twelve"_s,
                                        u"paragraph:1234. x"_s, u"paragraph:1."_s };
        // Three levels are turned into headings. A fourth "#", or one without a space after it,
        // leaves the line as a paragraph with its signs kept.
        QTest::newRow("headings") << u"# A\n## B\n### C\n#### Deep\n#NoSpace"_s
                                  << QStringList { u"heading_1:A"_s, u"heading_2:B"_s, u"heading_3:C"_s,
                                         u"paragraph:#### Deep"_s, u"paragraph:#NoSpace"_s };
        // Indentation before a bullet is dropped. Dashes and stars make a divider, but underscores
        // stay text, and the blank lines at the end make no blocks.
        QTest::newRow("rules and quotes") << u"  - indented\n---\n___\n***\n> said\n\n"_s
                                          << QStringList { u"bulleted_list_item:indented"_s, u"divider:"_s,
                                                 u"paragraph:___"_s, u"divider:"_s, u"quote:said"_s };
        // Inside a fence the leading spaces belong to the code and are kept. The language is put
        // into small letters.
        QTest::newRow("code keeps indentation") << u"```SQL\n  select 1\n```\nafter"_s
                                                << QStringList { u"code:  select 1:sql"_s, u"paragraph:after"_s };
        // The line with "json" closes the block opened with "js" and does not open a new one, so
        // "b" is a paragraph. "js" is not taken over as a language and becomes "plain text".
        QTest::newRow("fence closes on any fence") << u"```js\na\n```json\nb"_s
                                                   << QStringList { u"code:a:plain text"_s, u"paragraph:b"_s };
        // A fence that is never closed runs to the end of the text, so nothing is lost, and the
        // blank line inside stays part of the code.
        QTest::newRow("unclosed fence") << u"```\na\n\nb"_s << QStringList { u"code:a\n\nb:plain text"_s };
        QTest::newRow("crlf") << u"a\r\nb"_s << QStringList { u"paragraph:a"_s, u"paragraph:b"_s };
        QTest::newRow("blank") << u" \n\t\n"_s << QStringList();
    }
    void markdownToBlocks()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, expected);
        QCOMPARE(summary(NotionClient::blocksFromMarkdown(markdown)), expected);
    }

    void richTextCutsAt2000Units_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("sizes"); // UTF-16 code units of each piece
        QString words;
        while (words.size() < 4500)
            words += u"word "_s;
        words.truncate(4500);
        // 400 words with their spaces fill 2000 units. The cut falls on the last space, which is
        // dropped, leaving 1999; the same happens again, and the last 500 units are kept whole.
        QTest::newRow("words") << words << QList<int> { 1999, 1999, 500 };
        QTest::newRow("no spaces") << QString(4500, u'x') << QList<int> { 2000, 2000, 500 };
        // Two units a character: 1000 of them a piece.
        QTest::newRow("emoji") << u"\U0001F600"_s.repeated(3000) << QList<int> { 2000, 2000, 2000 };
        // A letter and its combining accent stay together: the first cut steps back one unit.
        QTest::newRow("combining marks") << u"a"_s + u"e\u0301"_s.repeated(2000) << QList<int> { 1999, 2000, 2 };
        // The family emoji is one character of 11 units: 181 of them a piece.
        const QString family = u"👨‍👩‍👧‍👦"_s;
        // 181 characters of 11 units are 1991, and one more would pass 2000. Of the 2001
        // characters, 11 pieces take 1991, which leaves 10 for the last piece.
        QList<int> families(11, 181 * 11);
        families.append(10 * 11);
        QTest::newRow("long characters") << family.repeated(2001) << families;
        // One character longer than a piece is cut, but never inside a surrogate pair.
        QTest::newRow("one huge character") << u"a"_s + u"\U0001D167"_s.repeated(1500) << QList<int> { 1999, 1002 };
    }
    void richTextCutsAt2000Units()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, sizes);
        const QJsonArray items = NotionClient::richText(text);
        QList<int> got;
        QString joined;
        for (const QJsonValue &item : items) {
            const QString piece = item.toObject().value(u"text"_s).toObject().value(u"content"_s).toString();
            // A space at a cut is dropped, not carried over to the start of the next piece.
            QVERIFY(!piece.startsWith(u' '));
            QVERIFY(!piece.front().isLowSurrogate() && !piece.back().isHighSurrogate());
            got.append(int(piece.size()));
            joined += piece;
        }
        QCOMPARE(got, sizes);
        // Joining gives the text back only where no space could be dropped, so the row made of
        // words is left out.
        if (!text.contains(u' '))
            QCOMPARE(joined, text);
        QVERIFY(NotionClient::richText(QString()).isEmpty());
    }

    void noteMarkdownPutsTagsFirst()
    {
        // Tags lose their "#" signs and outer spaces and get a single "#" back, so "## urgent "
        // becomes "#urgent"; the blank tag is skipped. With neither tags nor text the result is
        // empty, without stray line breaks.
        QCOMPARE(NotionClient::noteMarkdown(u" Hello \n"_s, { u"#work"_s, u" "_s, u"## urgent "_s }),
            u"#work #urgent\n\nHello"_s);
        QCOMPARE(NotionClient::noteMarkdown(u" "_s, {}), QString());
    }

    void readersRefuseBadInput_data()
    {
        // Picks the function under test: 0 reads a page reference, 1 a query and 2 a title.
        QTest::addColumn<int>("reader");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank page") << 0 << QByteArray("{\"page\":\"  \"}") << u"Missing required field 'page'."_s;
        // The sentence quotes the value without its padding and tells the model which tool finds
        // the right id.
        QTest::newRow("word page") << 0 << QByteArray("{\"page\":\" plan \"}")
                                   << u"'plan' isn't a Notion page id or URL. Use notion_search to find the page and use the id it returns."_s;
        // A value of the wrong type is treated as missing and is not turned into text.
        QTest::newRow("number page") << 0 << QByteArray("{\"page\":7}") << u"Missing required field 'page'."_s;
        // A query may be empty but must be there; the next row shows that leaving it out is an
        // error.
        QTest::newRow("empty query ok") << 1 << QByteArray("{\"query\":\"\"}") << QString();
        QTest::newRow("no query") << 1 << QByteArray("{}") << u"Missing required field 'query'."_s;
        QTest::newRow("blank title") << 2 << QByteArray("{\"title\":\" \"}") << u"Missing required field 'title'."_s;
    }
    void readersRefuseBadInput()
    {
        QFETCH(int, reader);
        QFETCH(QByteArray, input);
        QFETCH(QString, error);
        const QJsonObject object = QJsonDocument::fromJson(input).object();
        QString got;
        try {
            if (reader == 0)
                (void)NotionToolLogic::pageReference(object, u"page"_s);
            else if (reader == 1)
                (void)NotionToolLogic::query(object);
            else
                (void)NotionToolLogic::title(object);
        } catch (const NotionToolLogic::ToolInputError &failure) {
            // When the reader throws nothing, this stays empty and matches the rows that expect no
            // error. Only ToolInputError is caught, so another exception would fail the test.
            got = failure.message();
        }
        QCOMPARE(got, error);
    }

    void textsForTheModel()
    {
        const QTimeZone utc = QTimeZone::utc();
        NotionClient::SearchResult database { u"d1"_s, u"Roadmap"_s, u"database"_s, std::nullopt,
            QDateTime(QDate(2024, 3, 1), QTime(10, 0), utc) };
        NotionClient::SearchResult page { u"p1"_s, u"Plan"_s, u"page"_s, u"https://x.test"_s, std::nullopt };
        // A database is labelled as one, while a page is not. The zone is passed in, so the day
        // shown does not depend on the machine's own time zone.
        QCOMPARE(NotionToolLogic::searchResultText({ database, page }, utc),
            u"Roadmap (database) [id d1] \u00B7 edited 2024-03-01\nPlan [id p1]"_s);
        QVERIFY(NotionToolLogic::searchResultText({}, utc).startsWith(u"No Notion pages matched."_s));
        // A page whose text is only whitespace gets a line saying so under its title, so the model
        // does not take the empty body for a failed read.
        QCOMPARE(NotionToolLogic::pageText({ u"p1"_s, u"Plan"_s, std::nullopt, u" \n"_s }),
            u"# Plan\n\n(This page has no top-level content.)"_s);
        QCOMPARE(NotionToolLogic::createdText(u"p2"_s, std::nullopt, u"Notes"_s), u"Created the Notion page \u201CNotes\u201D (id p2)."_s);
        // A name that is not among the tools gives no value, so a caller can tell it apart from a
        // known one.
        QVERIFY(!NotionToolLogic::toolName(u"notion_delete_page"_s));
        QCOMPARE(NotionToolLogic::toolName(u"notion_append_to_page"_s), NotionToolLogic::NotionToolName::appendToPage);
        QVERIFY(!NotionToolLogic::promptSection(std::nullopt).endsWith(u'\n'));
        QVERIFY(NotionToolLogic::promptSection(u"Acme"_s).contains(u"connected the Acme workspace."_s));
    }
};

QTEST_MAIN(NotionMarkdownTest)
#include "notionmarkdowntest.moc"
