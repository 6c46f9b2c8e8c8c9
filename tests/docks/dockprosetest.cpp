// The dock's prose as tables: the block pass, the inline pass with its token shortening, the memo's
// bound, and the small row texts (change summary, note detail, link label); plus which links the dock
// opens.
#include "docks/todos/DockProse.h"

#include "base/text/WhiteOpacity.h"
#include "base/text/InlineMarkdown.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Headings as "#{text}", strong "**", emphasis "_", code "`", strike-through "~~", links "[text](url)".
QString describe(const std::optional<AttributedText> &text)
{
    // Absent text gets a visible marker, so a table row can tell "nothing to show" from an empty
    // string.
    if (!text)
        return u"<none>"_s;
    QString out;
    for (const AttributedText::Run &run : text->runs()) {
        QString piece = text->text().sliced(run.start, run.length);
        const TextAttributes &a = run.attributes;
        // The whole attribute set must match, and the run then skips the marks below, so a
        // heading's own font is not also reported as strong or emphasised.
        if (a == dockProseHeadingAttributes()) {
            out += u"#{"_s + piece + u'}';
            continue;
        }
        // The marks nest in the order of these checks, strong innermost and link outermost: a bold
        // link reads "[**x**](url)".
        if (a.font.weight >= 700)
            piece = u"**"_s + piece + u"**"_s;
        if (a.font.italic)
            piece = u'_' + piece + u'_';
        if (a.font.design == TextFont::Design::monospaced)
            piece = u'`' + piece + u'`';
        if (a.strikethrough)
            piece = u"~~"_s + piece + u"~~"_s;
        if (!a.link.isEmpty())
            piece = u'[' + piece + u"]("_s + a.link + u')';
        out += piece;
    }
    return out;
}

QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(u'\n');
}

// Forty hex characters holding both digits and letters; the shortened form expected throughout is
// the first seven, "0123456".
const QString hash = u"0123456789abcdef0123456789abcdef01234567"_s;

} // namespace

// Most cases are table rows: a _data slot lists input and expected text, and the slot of the same
// name runs once per row. Rich text is flattened by describe() first, so a row can state styles
// and links as plain characters.
class DockProseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every function and every row. The memo outlives a single call, and memo() counts
    // its entries from zero.
    void init() { resetDockProseCache(); }

    void prose_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");

        // The comparison ignores letter case, inline markers and the closing "!", so this first
        // paragraph counts as the title.
        QTest::newRow("title repeat dropped")
            << lines({ u"Fix the *Login* crash!"_s, u""_s, u"It crashes."_s }) << u"fix the login crash"_s << u"It crashes."_s;
        QTest::newRow("other title keeps both")
            << lines({ u"Fix the login crash"_s, u""_s, u"It crashes."_s }) << u"Something else"_s
            << u"Fix the login crash\nIt crashes."_s;
        // The heading has the title's words but is not dropped for that; it goes because no text
        // follows it, which leaves nothing to show.
        QTest::newRow("heading never compared, then pruned")
            << u"# Fix the login crash"_s << u"Fix the login crash"_s << u"<none>"_s;
        QTest::newRow("only the first paragraph is compared")
            << lines({ u"# Steps"_s, u"Open it"_s, u"Fix it"_s }) << u"Fix it"_s << u"#{Steps}\nOpen it\nFix it"_s;
        QTest::newRow("fence and its content dropped")
            << lines({ u"```swift"_s, u"let a = 1"_s, u"```"_s, u"After."_s }) << QString() << u"After."_s;
        // A fence may be indented. Without a closing one, everything to the end counts as code,
        // "More text" included.
        QTest::newRow("unclosed fence hides the rest")
            << lines({ u"Before."_s, u"  ```"_s, u"code"_s, u"More text"_s }) << QString() << u"Before."_s;
        QTest::newRow("table rows stay, separator and ruler go")
            << lines({ u"| a | b |"_s, u"|:--|--:|"_s, u"| 1 | 2 |"_s, u"---"_s, u"end"_s }) << QString()
            << u"| a | b |\n| 1 | 2 |\nend"_s;
        // A heading stays only if text follows it before the next heading, so "Summary" goes and
        // "Details" stays.
        QTest::newRow("heading then heading keeps the second")
            << lines({ u"## Summary"_s, u"### Details"_s, u"Body"_s }) << QString() << u"#{Details}\nBody"_s;
        QTest::newRow("heading at the end pruned") << lines({ u"Body"_s, u"## Tail"_s }) << QString() << u"Body"_s;
        QTest::newRow("bold line of 5 is a heading")
            << lines({ u"**a**"_s, u"Body"_s }) << QString() << u"#{a}\nBody"_s;
        {
            const QString inner = u"bold words "_s.repeated(6).left(56);
            QTest::newRow("bold line of 60 is a paragraph")
                << lines({ u"**"_s + inner + u"**"_s, u"Body"_s }) << QString() << u"**"_s + inner + u"**\nBody"_s;
        }
        // This row and the next fix the order of the steps: the heading test sees the line before
        // a quote mark is taken off. Here "#" is not first, so it stays as text; in "# > word" the
        // heading is found and the ">" then goes.
        QTest::newRow("quote then hash is a paragraph") << u"> # word"_s << QString() << u"# word"_s;
        QTest::newRow("hash then quote is a heading")
            << lines({ u"# > word"_s, u"Body"_s }) << QString() << u"#{word}\nBody"_s;
        // A bullet needs a space after its mark, so "-three" stays as it is, and numbered items
        // are left alone.
        QTest::newRow("bullets")
            << lines({ u"- one"_s, u"* two"_s, u"-three"_s, u"1. four"_s }) << QString()
            << u"\u2022 one\n\u2022 two\n-three\n1. four"_s;
        QTest::newRow("CRLF and blank lines") << u"a\r\n\r\n\t b \u00A0\r\nc"_s << QString() << u"a\nb\nc"_s;
        QTest::newRow("nothing displayable") << lines({ u""_s, u"   "_s, u"---"_s }) << QString() << u"<none>"_s;
        QTest::newRow("hash outside a link shortened")
            << u"Fixed in "_s + hash + u" today"_s << QString() << u"Fixed in 0123456 today"_s;
        // Text inside a link is not shortened, unlike the same hash in the row above.
        QTest::newRow("hash as link text stays whole")
            << u"See ["_s + hash + u"](https://example.com/c)"_s << QString()
            << u"See ["_s + hash + u"](https://example.com/c)"_s;
        QTest::newRow("hash in parentheses keeps punctuation")
            << u"("_s + hash + u")."_s << QString() << u"(0123456)."_s;
        QTest::newRow("strong and code runs shortened too")
            << u"**"_s + hash + u"** `"_s + hash + u"`"_s << QString() << u"**0123456** `0123456`"_s;
        QTest::newRow("inline marks")
            << u"a *b* ~~c~~ [d](http://x.org) <mailto:m@x.org>"_s << QString()
            << u"a _b_ ~~c~~ [d](http://x.org) [mailto:m@x.org](mailto:m@x.org)"_s;
        // The link is taken off but its words stay, so nothing in the text can be clicked to open
        // these schemes.
        QTest::newRow("a link of another scheme is text only")
            << u"[vault](obsidian://open?x) [run](file:///bin/sh)"_s << QString() << u"vault run"_s;
        // Heading text skips the inline pass, so its asterisks are shown as typed.
        QTest::newRow("heading keeps its inline markers")
            << lines({ u"## The *real* fix"_s, u"Body"_s }) << QString() << u"#{The *real* fix}\nBody"_s;
    }

    void prose()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        // Only a null title counts as absent; an empty but non-null one would be passed on as a
        // title.
        QCOMPARE(describe(dockProseAttributed(text, title.isNull() ? std::nullopt : std::optional(title))), shown);
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hash") << hash << u"0123456"_s;
        QTest::newRow("hash in backticks and brackets") << u"[`"_s + hash + u"`],"_s << u"[`0123456`],"_s;
        // Twelve letters or twelve digits alone are not taken for a hash, since it must mix both.
        // The mixed word of 11 characters two rows down is kept because it is too short.
        QTest::newRow("12 hex letters") << u"abcdefabcdef"_s << u"abcdefabcdef"_s;
        QTest::newRow("12 digits") << u"123456789012"_s << u"123456789012"_s;
        QTest::newRow("11 hex characters") << u"abc12345678"_s << u"abc12345678"_s;
        // Long words that are not hashes keep their first ten characters and get an ellipsis. The
        // limit lies between this table's rows: 27 characters stay whole, 28 are cut.
        QTest::newRow("36-character id") << u"123e4567-e89b-12d3-a456-426614174000"_s << u"123e4567-e\u2026"_s;
        QTest::newRow("27-character id") << u"123e4567-e89b-12d3-a456-426"_s << u"123e4567-e89b-12d3-a456-426"_s;
        // At 37 characters this is longer than the id above, yet the slash keeps it whole, so
        // paths stay readable.
        QTest::newRow("long word with a slash") << u"src/panel/markdown/InlineMarkdown.cpp"_s
                                                << u"src/panel/markdown/InlineMarkdown.cpp"_s;
        // 23 accented letters and 5 plain ones make 28 characters, just over the limit.
        QTest::newRow("non-ASCII letters count") << u"ÄÖÜäöüßéèêàáâîïôûçñøåæœ"_s + u"abcde"_s
                                                 << u"ÄÖÜäöüßéèê\u2026"_s;
        QTest::newRow("runs of spaces kept") << u"a  "_s + hash + u"  b"_s << u"a  0123456  b"_s;
    }

    void tokens()
    {
        QFETCH(QString, word);
        QFETCH(QString, shown);
        QCOMPARE(shortenOpaqueTokens(word), shown);
    }

    // Only the first 120 lines are read: a paragraph on line 121 never shows.
    void lineLimit()
    {
        QStringList body;
        for (int i = 1; i <= 130; ++i)
            body.append(u"line %1"_s.arg(i));
        const auto shown = dockProseAttributed(body.join(u'\n'));
        QVERIFY(shown);
        QVERIFY(shown->text().endsWith(u"\nline 120"_s));
        // Each input line becomes its own paragraph, so 120 lines are joined by 119 line feeds.
        QCOMPARE(shown->text().count(u'\n'), 119);
    }

    void memo()
    {
        // Absent text returns before the memo is touched, so the count stays at 0.
        QVERIFY(!dockProseAttributed(std::nullopt, u"t"_s));
        QCOMPARE(dockProseCacheCount(), 0);
        // An absent and an empty title share one key; nothing displayable is remembered as well.
        QVERIFY(!dockProseAttributed(u"```"_s));
        QVERIFY(!dockProseAttributed(u"```"_s, u""_s));
        QCOMPARE(dockProseCacheCount(), 1);
        // The same body under another title is another entry.
        QVERIFY(dockProseAttributed(u"body"_s, u"a"_s));
        QVERIFY(dockProseAttributed(u"body"_s, u"b"_s));
        QCOMPARE(dockProseCacheCount(), 3);
        // Three entries exist already; i from 3 to 400 adds 398 distinct texts, which makes 401.
        for (int i = 3; i < 401; ++i)
            QVERIFY(dockProseAttributed(u"text %1"_s.arg(i)));
        QCOMPARE(dockProseCacheCount(), 401);
        QVERIFY(dockProseAttributed(u"body"_s, u"a"_s)); // a hit stores nothing
        QCOMPARE(dockProseCacheCount(), 401);
        // The memo is emptied when a new text finds it at 401 entries, and that text is then
        // stored as the only one. The result must still be right on the call that empties it.
        QCOMPARE(describe(dockProseAttributed(u"the 402nd"_s)), u"the 402nd"_s);
        QCOMPARE(dockProseCacheCount(), 1);
    }

    // The view's base fills what the renderer left open; headings and links keep their own colours.
    void styled()
    {
        const auto text = dockProseAttributed(lines({ u"# Head"_s, u"see [x](https://x.org) **b**"_s }));
        QVERIFY(text);
        const AttributedText shown = dockProseStyled(*text, 12);
        QCOMPARE(shown.text(), text->text());
        // The heading keeps its size of 11 although the base passed in is 12.
        QCOMPARE(shown.attributesAt(0).font, TextFont::system(11, 600));
        QCOMPARE(shown.attributesAt(0).foreground, whiteOpacity(0.40));
        const qsizetype see = shown.text().indexOf(u"see"_s);
        QCOMPARE(shown.attributesAt(see).font, TextFont::system(12));
        QCOMPARE(shown.attributesAt(see).foreground, whiteOpacity(0.48));
        // The first "x" in the shown text is the link's label; its address is an attribute and not
        // part of the text.
        QCOMPARE(shown.attributesAt(shown.text().indexOf(u'x')).foreground, dockProseLinkColor());
        // The last character is the bold "b": it takes its size from the base and keeps its own
        // weight.
        QCOMPARE(shown.attributesAt(shown.size() - 1).font, TextFont::system(12, 700));
        QCOMPARE(shown.paragraphStyleAt(see)->lineSpacing, 1.5);
    }

    void changeSummary_data()
    {
        QTest::addColumn<GitHubToolLogic::PullRequestDetail>("detail");
        QTest::addColumn<QString>("summary");
        // One value is changed step by step and copied into each row, so a row also holds whatever
        // the rows before it set.
        GitHubToolLogic::PullRequestDetail d;
        QTest::newRow("nothing known") << d << u"<none>"_s;
        // Line counts are shown only as a pair, so additions without deletions give no summary at
        // all.
        d.additions = 0;
        QTest::newRow("additions alone") << d << u"<none>"_s;
        d.deletions = 0;
        d.changedFiles = 1;
        d.baseBranch = u"main"_s;
        // An empty head branch counts as missing, and the branch part needs both names, so "main"
        // does not appear either.
        d.summary.headBranch = u""_s;
        QTest::newRow("zero lines, one file, empty head") << d << u"+0 \u22120  \u00B7  1 file"_s;
        d.additions = 1200;
        d.deletions = 35;
        d.changedFiles = 7;
        d.summary.headBranch = u"feature/x"_s;
        QTest::newRow("all parts") << d << u"+1200 \u221235  \u00B7  7 files  \u00B7  main \u2190 feature/x"_s;
        // Deletions are still 35 here, but without additions the pair goes. The remaining part
        // stands without a leading separator.
        d.additions.reset();
        d.changedFiles.reset();
        QTest::newRow("branches only") << d << u"main \u2190 feature/x"_s;
    }

    void changeSummary()
    {
        QFETCH(GitHubToolLogic::PullRequestDetail, detail);
        QFETCH(QString, summary);
        QCOMPARE(pullRequestChangeSummary(detail).value_or(u"<none>"_s), summary);
    }

    void detailText_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("detail");
        QTest::newRow("one line") << u"Call mom"_s << u"<none>"_s;
        // The blank lines between the first line and the rest are dropped, so the detail starts
        // with text.
        QTest::newRow("four line feeds") << u"Call mom\n\n\n\nabout Sunday"_s << u"about Sunday"_s;
        // A lone CR ends a line as well. What follows it is only whitespace, and that counts as no
        // detail.
        QTest::newRow("CR and blank second part") << u"Call mom\r  \t\r"_s << u"<none>"_s;
        // U+0007 is removed without leaving a space, and the CRLF becomes a single line feed.
        QTest::newRow("control characters go") << u"a\nb\u0007c\r\nd"_s << u"bc\nd"_s;
    }

    void detailText()
    {
        QFETCH(QString, note);
        QFETCH(QString, detail);
        QCOMPARE(noteDetailText(note).value_or(u"<none>"_s), detail);
    }

    void sourceLabel_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("label");
        QTest::newRow("www dropped") << QUrl(u"https://www.example.com/a"_s) << u"example.com"_s;
        QTest::newRow("host kept") << QUrl(u"https://docs.example.com"_s) << u"docs.example.com"_s;
        // This URL has no host, so the label falls back to the scheme with a capital first letter.
        // With neither host nor scheme, as in the last row, it is "Source".
        QTest::newRow("scheme only") << QUrl(u"notion:page-1"_s) << u"Notion"_s;
        QTest::newRow("scheme capitalised") << QUrl(u"SLACK:channel"_s) << u"Slack"_s;
        QTest::newRow("neither") << QUrl(u"just/a/path"_s) << u"Source"_s;
    }

    void sourceLabel()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, label);
        QCOMPARE(linkSourceLabel(url), label);
    }

    // Links from text written elsewhere open only on the web and in mail; a note's source link also in
    // the apps a note may point to; anything else never opens.
    void openableLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("thirdParty");
        QTest::addColumn<bool>("noteSource");
        QTest::newRow("https") << u"https://example.com"_s << true << true;
        QTest::newRow("http upper case") << u"HTTP://example.com"_s << true << true;
        QTest::newRow("mailto") << u"mailto:a@example.com"_s << true << true;
        QTest::newRow("obsidian") << u"obsidian://open?vault=x"_s << false << true;
        QTest::newRow("obsidian search") << u"obsidian://search?vault=x&query=y"_s << false << true;
        // A vault link that writes is not opened on one click.
        QTest::newRow("obsidian new") << u"obsidian://new?vault=x&name=n&content=c"_s << false << false;
        // For obsidian links the scheme alone does not decide: "open" and "search" pass for a
        // note's source, "new" and "daily" do not.
        QTest::newRow("obsidian daily") << u"obsidian://daily?vault=x"_s << false << false;
        QTest::newRow("slack") << u"slack://channel?id=1"_s << false << true;
        QTest::newRow("notion") << u"notion://www.notion.so/x"_s << false << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false << false;
        QTest::newRow("custom app") << u"x-app://run"_s << false << false;
        QTest::newRow("relative") << u"/wiki/Page"_s << false << false;
        // The scheme would pass, but the space in the host makes the URL invalid, so it is refused
        // for both origins.
        QTest::newRow("invalid") << u"http://exa mple.com"_s << false << false;
    }

    void openableLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, thirdParty);
        QFETCH(bool, noteSource);
        // The same link is tried under both origins. In this table a note's source accepts
        // whatever third-party text may open, and more besides.
        QCOMPARE(isOpenableDockLink(link, LinkOrigin::thirdParty), thirdParty);
        QCOMPARE(isOpenableDockLink(link, LinkOrigin::noteSource), noteSource);
    }
};

QTEST_GUILESS_MAIN(DockProseTest)
#include "dockprosetest.moc"
