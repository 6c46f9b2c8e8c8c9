// The composer's vocabularies: the slash-command parse, @-mention tokens and segments, the quick
// intent and to-do capture readings, slugs, destinations, suggestion rows and key assignment.
#include "base/settings/Settings.h"
#include "panel/composer/ComposerKeyLogic.h"
#include "panel/composer/ComposerQueryLogic.h"
#include "composer/ComposerVocabulary.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// "keyword|argument", or empty for no command.
QString describeParse(const std::optional<SlashCommands::Parsed> &parsed)
{
    // A command without an argument gives "pr|" and no command gives an empty string, so the two
    // results stay apart in the expected column.
    return parsed ? SlashCommands::keyword(parsed->command) + u'|' + parsed->argument : QString();
}

/// "text@start-end" per token, "$" when it reaches the end.
QString describeTokens(const QString &text)
{
    // The end lies one past the last character and the start counts the @ itself, so "@slack"
    // reads slack@0-6. A bare @ has empty text, and the @ in "@0-1$" is then just the separator.
    QStringList out;
    for (const MentionSources::Token &t : MentionSources::tokens(text))
        out << t.text + u'@' + QString::number(t.start) + u'-' + QString::number(t.end)
                + (t.reachesEnd ? u"$"_s : QString());
    return out.join(u' ');
}

/// Text pieces in brackets, mentions as "<source:typed>".
QString describeSegments(const QString &text)
{
    QString out;
    // The source's own name and the typed text are both printed, so "@GMAIL" gives <gmail:@GMAIL>.
    // A row can thus show that the source was recognised and the typed letters were left alone.
    for (const MentionSources::Segment &s : MentionSources::segments(text))
        out += s.mention ? QString(u'<' + MentionSources::rawValue(*s.mention) + u':' + s.text + u'>')
                         : QString(u'[' + s.text + u']');
    return out;
}

// Turns a list of words such as "vault notion" into availability flags. A misspelt word sets
// nothing and raises no error, so a row with a typo quietly tests the unconnected case.
ComposerAvailability connected(const QString &spec)
{
    ComposerAvailability a;
    const QStringList on = spec.split(u' ', Qt::SkipEmptyParts);
    a.vaultConnected = on.contains(u"vault"_s);
    a.notionConnected = on.contains(u"notion"_s);
    a.granolaConnected = on.contains(u"granola"_s);
    a.slackConnected = on.contains(u"slack"_s);
    a.linearConnected = on.contains(u"linear"_s);
    // gmailSend also sets the stored account, because the send scope is granted to an account. A
    // row therefore need not name google as well.
    a.googleAccountStored = on.contains(u"google"_s) || on.contains(u"gmailSend"_s);
    a.gmailSendGranted = on.contains(u"gmailSend"_s);
    a.localMailReadable = on.contains(u"localMail"_s);
    a.todoDockEnabled = on.contains(u"todos"_s);
    return a;
}

} // namespace

// The tests are mostly tables: Qt Test runs a function once for each row that its partner ending
// in _data adds. The describe helpers flatten structured results to one string, so a failing row
// prints the whole result.
class ComposerVocabularyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesCommands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("connections");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capitals and a title") << u"/PR Fix it"_s << QString() << u"pr|Fix it"_s;
        // The keyword is the run of letters after the slash and ends at the hyphen, which stays in
        // the argument. In "/prx" the run is "prx", so a known keyword at the front is not enough.
        QTest::newRow("argument glued to the keyword") << u"/pr-12"_s << QString() << u"pr|-12"_s;
        QTest::newRow("a longer keyword") << u"/prx"_s << QString() << QString();
        QTest::newRow("space after the slash") << u"/ pr"_s << QString() << QString();
        QTest::newRow("slash not first") << u"x /pr"_s << QString() << QString();
        QTest::newRow("slash alone") << u"/"_s << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("blanks") << u"  \t "_s << QString() << QString();
        QTest::newRow("alone") << u"/pr"_s << QString() << u"pr|"_s;
        QTest::newRow("spaces around") << u"   /repos  web  "_s << QString() << u"repos|web"_s;
        // Spaces around the argument are trimmed, as the row above shows, but line breaks are
        // content and survive at both ends.
        QTest::newRow("line breaks stay in the argument") << u"/pr\nFix it\n"_s << QString() << u"pr|\nFix it\n"_s;
        QTest::newRow("a leading line break is no command") << u"\n/pr"_s << QString() << QString();
        // The same text parses or not depending on what is connected. /recall needs a vault, while
        // /note is satisfied by a vault or Notion.
        QTest::newRow("recall without a vault") << u"/recall auth"_s << QString() << QString();
        QTest::newRow("recall with a vault") << u"/recall auth"_s << u"vault"_s << u"recall|auth"_s;
        QTest::newRow("note without a vault or Notion") << u"/note"_s << QString() << QString();
        QTest::newRow("note with Notion only") << u"/note"_s << u"notion"_s << u"note|"_s;
        QTest::newRow("gmail is typed though never listed") << u"/gmail"_s << QString() << u"gmail|"_s;
        QTest::newRow("reasoning without a level") << u"/reasoning"_s << QString() << u"reasoning|"_s;
        // The combining accent belongs to the letter before it, so the run is longer than "pr" and
        // does not match. Ending the run at the accent would wrongly find the command.
        QTest::newRow("a mark does not end the keyword") << u"/pr\u0301"_s << QString() << QString();
    }
    void parsesCommands()
    {
        QFETCH(QString, text);
        QFETCH(QString, connections);
        QFETCH(QString, expected);
        QCOMPARE(describeParse(SlashCommands::parse(text, connected(connections))), expected);
    }

    void scansMentionTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare @") << u"@"_s << u"@0-1$"_s;
        QTest::newRow("@ before a space records nothing") << u"@ slack"_s << QString();
        // The first @ gives no token, yet the scan goes on and finds the second one at position 3.
        QTest::newRow("@ before punctuation records nothing") << u"@, @slack"_s << u"slack@3-9$"_s;
        QTest::newRow("two mentions") << u"@slack @Gmail"_s << u"slack@0-6 gmail@7-13$"_s;
        // The second @ does not start a word, so it opens no token. The first ends at 6 while the
        // text goes on, hence no "$".
        QTest::newRow("glued mentions are one token") << u"@slack@gmail"_s << u"slack@0-6"_s;
        QTest::newRow("inside an address") << u"mail me@x.org"_s << QString();
        QTest::newRow("after a parenthesis") << u"(@slack)"_s << QString();
        // A line break opens a new word as a space does: the @ stands at 2, after "a" and the
        // break, and the token ends at 7.
        QTest::newRow("after a line break") << u"a\n@todo b"_s << u"todo@2-7"_s;
        QTest::newRow("unknown words are tokens too") << u"@nope"_s << u"nope@0-5$"_s;
        // Positions count UTF-16 units: the @, the e, its accent, v and a make 5, although the
        // reader sees one letter fewer.
        QTest::newRow("combining marks stay in the run") << u"@e\u0301va x"_s << u"e\u0301va@0-5"_s;
        // A bare @ counts when it is the last character, where a mention has just been started.
        // The same @ followed by a space gives nothing.
        QTest::newRow("bare @ at the end after text") << u"ask @"_s << u"@4-5$"_s;
    }
    void scansMentionTokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(describeTokens(text), expected);
    }

    void splitsSegments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("plain") << u"hello"_s << u"[hello]"_s;
        QTest::newRow("typed letters stay") << u"ask @GMAIL now"_s << u"[ask ]<gmail:@GMAIL>[ now]"_s;
        QTest::newRow("alias") << u"@tasks: milk"_s << u"<todos:@tasks>[: milk]"_s;
        // An unknown mention joins the plain text around it, so "@nope " comes out as one piece
        // and not as a piece of its own.
        QTest::newRow("unknown stays text") << u"@nope @slack"_s << u"[@nope ]<slack:@slack>"_s;
        QTest::newRow("mentions side by side") << u"@slack @linear"_s << u"<slack:@slack>[ ]<linear:@linear>"_s;
    }
    void splitsSegments()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(describeSegments(text), expected);
        // The pieces joined together must give back the input exactly. Text lost or doubled
        // between mentions shows up here even if the expected strings miss it.
        QString joined;
        for (const MentionSources::Segment &s : MentionSources::segments(text))
            joined += s.text;
        QCOMPARE(joined, text);
    }

    void readsLeadingMentions_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("quickIntent");
        // The optional has three readings: no value means the message is no to-do capture, an
        // empty string means the to-do mention stands alone, and text is the task itself.
        QTest::addColumn<std::optional<QString>>("capture");
        QTest::newRow("lone mention") << u"@todos"_s << u"todos"_s << std::optional(QString());
        QTest::newRow("trailing spaces are still a quick intent") << u"@todos  "_s << u"todos"_s
                                                                  << std::optional(QString());
        QTest::newRow("alias in capitals with blanks") << u"  @TODO \n"_s << u"todos"_s << std::optional(QString());
        // Text after the mention makes it a capture and no longer a quick intent. The trailing
        // space is trimmed from the task.
        QTest::newRow("a task") << u"@todo buy milk at 5 "_s << QString() << std::optional(u"buy milk at 5"_s);
        QTest::newRow("another source") << u"@calendar lunch"_s << QString() << std::optional<QString>();
        QTest::newRow("lone other source") << u"@calendar"_s << u"calendar"_s << std::optional<QString>();
        QTest::newRow("not leading") << u"add @todo milk"_s << QString() << std::optional<QString>();
        QTest::newRow("unknown") << u"@nope"_s << QString() << std::optional<QString>();
    }
    void readsLeadingMentions()
    {
        QFETCH(QString, message);
        QFETCH(QString, quickIntent);
        QFETCH(std::optional<QString>, capture);
        const auto intent = MentionSources::quickIntent(message);
        QCOMPARE(intent ? MentionSources::rawValue(*intent) : QString(), quickIntent);
        QCOMPARE(MentionSources::todoCaptureText(MentionSource::todos, message), capture);
    }

    void editsTrailingMentions()
    {
        // An unfinished mention at the very end is cut and the space before it stays. In the next
        // line a word follows the mention, so the text is returned unchanged.
        QCOMPARE(MentionSources::removingTrailingMention(u"summarize @sl"_s), u"summarize "_s);
        QCOMPARE(MentionSources::removingTrailingMention(u"summarize @slack now"_s), u"summarize @slack now"_s);
        QCOMPARE(MentionSources::removingTrailingMention(u"@"_s), QString());
        // The space after the @ means no mention is being typed at the end, so nothing is
        // replaced. The new mention is appended with a space after it, ready for more text.
        QCOMPARE(MentionSources::insertingMention(u"ask @ "_s, MentionSource::memory), u"ask @ @memory "_s);
        QCOMPARE(MentionSources::named(u"Tasks"_s), std::optional(MentionSource::todos));
        QCOMPARE(MentionSources::named(u"mail"_s), std::nullopt);
    }

    void judgesMentionAvailability_data()
    {
        QTest::addColumn<QString>("connections");
        QTest::addColumn<QString>("unavailable");
        // Sources are listed in the order of MentionSources::all, which the joined string below
        // depends on. Memory is missing from the list because it stays available with nothing
        // connected.
        QTest::newRow("nothing connected")
            << QString() << u"gmail calendar todos obsidian notion granola slack linear"_s;
        // A stored Google account is enough for the calendar, but Gmail also needs the send scope
        // or readable local mail. The next two rows cover those two ways.
        QTest::newRow("Google without the send scope") << u"google"_s
                                                       << u"gmail todos obsidian notion granola slack linear"_s;
        QTest::newRow("Google with the send scope") << u"gmailSend todos"_s
                                                    << u"obsidian notion granola slack linear"_s;
        QTest::newRow("local mail alone") << u"localMail notion"_s
                                          << u"calendar todos obsidian granola slack linear"_s;
        QTest::newRow("everything") << u"localMail google vault notion granola slack linear todos"_s << QString();
    }
    void judgesMentionAvailability()
    {
        QFETCH(QString, connections);
        QFETCH(QString, unavailable);
        const ComposerAvailability a = connected(connections);
        QStringList off;
        for (const MentionSource s : MentionSources::all) {
            // Checked for each source in the list: a hint exists exactly when the source is
            // unavailable, so a row cannot be switched off without a reason or show a reason while
            // it works.
            QCOMPARE(MentionSources::unavailableHint(s, a).has_value(), !MentionSources::isAvailable(s, a));
            if (!MentionSources::isAvailable(s, a))
                off << MentionSources::rawValue(s);
        }
        QCOMPARE(off.join(u' '), unavailable);
        QCOMPARE(MentionSources::unavailableHint(MentionSource::gmail, {}),
            std::optional(u"Set up local mail to read, or connect Google to send"_s));
        QCOMPARE(MentionSources::unavailableHint(MentionSource::obsidian, {}),
            std::optional(u"No vault connected \u2014 add one in Settings \u25B8 Integrations"_s));
    }

    void slugsNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("two words and a bang") << u"Prod Dashboard!"_s << u"proddashboard"_s;
        QTest::newRow("accents and digits stay") << u"Café 24"_s << u"café24"_s;
        // The accent is kept as a separate character and not merged into é, so this slug differs
        // from the one typed with a composed letter.
        QTest::newRow("combining marks stay") << u"Cafe\u0301"_s << u"cafe\u0301"_s;
        QTest::newRow("punctuation only") << u"!!!"_s << QString();
        QTest::newRow("other scripts") << u"Ноты-2"_s << u"ноты2"_s;
    }
    void slugsNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        // The name is lower-cased before it is passed in, so these rows show which characters are
        // dropped: "prod dashboard!" loses its space and its mark and becomes "proddashboard".
        QCOMPARE(SlashSuggestions::commandSlug(name.toLower()), slug);
    }

    void derivesDestinations_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("linkSubtitle");
        QTest::addColumn<bool>("floats");
        QTest::newRow("bare host") << u"docs.example.com"_s << u"https://docs.example.com"_s
                                   << u"Open docs.example.com"_s << true;
        QTest::newRow("single word") << u"intranet"_s << u"https://intranet"_s << u"Open intranet"_s << true;
        QTest::newRow("plain http") << u" http://a.example/x "_s << u"http://a.example/x"_s << u"Open a.example"_s
                                    << true;
        // An app link has an address but cannot float, so a valid url and a false last column
        // belong together. Of the addresses here, those that come out as http or https float.
        QTest::newRow("app link keeps its scheme") << u"notes://"_s << u"notes://"_s << u"Open notes://"_s << false;
        QTest::newRow("app link with a path") << u"zoommtg:join?x=1"_s << u"zoommtg:join?x=1"_s
                                              << u"Open zoommtg:join?x=1"_s << false;
        QTest::newRow("a space means none") << u"not a url"_s << QString() << u"Open not a url"_s << false;
        // Without a usable address the subtitle falls back to the typed text untrimmed: "Open "
        // followed by the two typed spaces.
        QTest::newRow("empty") << u"  "_s << QString() << u"Open   "_s << false;
        QTest::newRow("local files are refused") << u"file:///etc/passwd"_s << QString()
                                                 << u"Open file:///etc/passwd"_s << false;
        QTest::newRow("inline data is refused") << u"data:text/html,hi"_s << QString() << u"Open data:text/html,hi"_s
                                                << false;
        // The scheme is compared without regard to case, so capitals do not get a script past the
        // refusal.
        QTest::newRow("script is refused") << u"JavaScript:alert(1)"_s << QString() << u"Open JavaScript:alert(1)"_s
                                           << false;
    }
    void derivesDestinations()
    {
        QFETCH(QString, typed);
        QFETCH(QString, url);
        QFETCH(QString, linkSubtitle);
        QFETCH(bool, floats);
        const UserZuzLink link { QUuid::createUuid(), u"x"_s, typed };
        const CopilotWindow window { QUuid::createUuid(), u"x"_s, typed };
        QCOMPARE(link.url() ? link.url()->toString() : QString(), url);
        QCOMPARE(link.subtitle(), linkSubtitle);
        QCOMPARE(window.isAllowedURL(), floats);
        // The link's address is dereferenced without a check, so a row marked as floating must
        // also expect a non-empty url.
        if (floats)
            QCOMPARE(window.subtitle(), u"Float "_s + link.url()->host() + u" over your work"_s);
    }

    void describesRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("connections");
        QTest::addColumn<QString>("expected");
        // The int is an index into the rows list in describesRows(). Adding a suggestion in the
        // middle of that list shifts the numbers used here.
        const auto add = [](const char *name, int row, const QString &connections, const QString &expected) {
            QTest::newRow(name) << row << connections << expected;
        };
        add("reasoning", 0, QString(), u"reasoning-high|High|More thorough reasoning, takes longer|brain|"_s);
        add("mention available", 1, u"slack"_s,
            u"mention-slack|@slack|Search and read channels, or post a message you approve|number|SlackLogo"_s);
        add("mention with its hint", 1, QString(),
            u"mention-slack|@slack|Not connected \u2014 connect Slack in Settings \u25B8 Integrations|number|SlackLogo"_s);
        add("memory has no logo", 2, QString(),
            u"mention-memory|@memory|Search what Quorvel remembers about you, or correct it|brain|"_s);
        // With both connected the vault decides the logo; Notion's is used when it stands alone,
        // as in the next row.
        add("note with a vault", 3, u"vault notion"_s,
            u"cmd-note|/note|Format a note from your screen and save it to Obsidian or Notion|square.and.pencil|"
            "ObsidianLogo"_s);
        add("note with Notion", 3, u"notion"_s,
            u"cmd-note|/note|Format a note from your screen and save it to Obsidian or Notion|square.and.pencil|"
            "NotionLogo"_s);
        // Ids print in capitals and without braces, although the list below builds them from
        // lower-case text in braces.
        add("Zuz Link", 4, QString(),
            u"zuzLink-00000000-0000-0000-0000-0000000000AB|/githubstars|Open github.com|bolt.fill|"_s);
        add("window", 5, QString(),
            u"copilot-00000000-0000-0000-0000-0000000000CD|/lecture|Float example.org over your work|"
            "macwindow.on.rectangle|"_s);
        add("skill", 6, QString(),
            u"skill-00000000-0000-0000-0000-0000000000EF|/humanize|Make it plain.|wand.and.stars|"_s);
    }
    void describesRows()
    {
        QFETCH(int, row);
        QFETCH(QString, connections);
        QFETCH(QString, expected);
        const QList<SlashSuggestion> rows {
            SlashSuggestion::ofReasoning(ReasoningChoice::high),
            SlashSuggestion::ofMention(MentionSource::slack),
            SlashSuggestion::ofMention(MentionSource::memory),
            SlashSuggestion::ofCommand(SlashCommand::note),
            SlashSuggestion::ofZuzLink({ QUuid(u"{00000000-0000-0000-0000-0000000000ab}"_s), u"GitHub Stars"_s,
                u"github.com/stars"_s }),
            SlashSuggestion::ofCopilot(
                { QUuid(u"{00000000-0000-0000-0000-0000000000cd}"_s), u"Lecture"_s, u"https://example.org/v"_s }),
            SlashSuggestion::ofSkill(
                { QUuid(u"{00000000-0000-0000-0000-0000000000ef}"_s), u"Humanize"_s, u"Make it plain."_s }),
        };
        const SlashSuggestion &r = rows.at(row);
        const ComposerAvailability a = connected(connections);
        // A missing logo becomes an empty last part, which is why such rows end in a bare "|".
        QCOMPARE(QStringList({ r.id(), r.title(), r.subtitle(a), r.symbolName(), r.logoAsset(a).value_or(QString()) })
                     .join(u'|'),
            expected);
    }

    void readsAvailabilityAtEachCall()
    {
        ComposerVocabulary v;
        int reads = 0;
        bool vault = false;
        // The function captures by reference, so changing vault below alters what the next call
        // returns without setting the function again.
        v.readAvailability = [&] {
            ++reads;
            ComposerAvailability a;
            a.vaultConnected = vault;
            return a;
        };
        QVERIFY(!SlashCommands::parse(u"/recall x"_s, v.now().availability));
        vault = true;
        QVERIFY(SlashCommands::parse(u"/recall x"_s, v.now().availability));
        // One read for each now() call. A cached first answer would leave the count at 1 and keep
        // /recall refused after the vault was connected.
        QCOMPARE(reads, 2);
    }

    void assignsKeys_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The expected keys stand in the order history, pin, settings, attachment, clipboard, with
        // defaults h p s a v. Pin takes h from history, and history receives pin's old p, so no
        // two commands share a key.
        QTest::newRow("swap with history") << QString() << int(CommandShortcut::pin) << u"h"_s << u"p h s a v"_s;
        QTest::newRow("capital lower-cased") << QString() << int(CommandShortcut::clipboard) << u"K"_s
                                             << u"h p s a k"_s;
        QTest::newRow("free key") << QString() << int(CommandShortcut::settings) << u"x"_s << u"h p x a v"_s;
        // Attachment starts on the stored q. History takes it and hands over its own h, so the
        // swap works with the keys in force and not with the defaults.
        QTest::newRow("swap keeps a stored key") << u"attachment=q"_s << int(CommandShortcut::history) << u"q"_s
                                                 << u"q p s h v"_s;
        QTest::newRow("own key again") << QString() << int(CommandShortcut::pin) << u"p"_s << u"h p s a v"_s;
        QTest::newRow("empty does nothing") << QString() << int(CommandShortcut::pin) << QString() << u"h p s a v"_s;
    }
    void assignsKeys()
    {
        QFETCH(QString, stored);
        QFETCH(int, command);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // A new folder for each row, since this class has no init() to clear files. Keys stored by
        // one row would otherwise replace the defaults in the next.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Settings settings(dir.filePath(u"defaults.json"_s));
        // This order is the order of the expected strings, so moving an entry breaks the rows even
        // when the bindings are right.
        const std::array all { CommandShortcut::history, CommandShortcut::pin, CommandShortcut::settings,
            CommandShortcut::attachment, CommandShortcut::clipboard };
        // A pair such as "attachment=q" is split at the equals sign and stored under
        // commandShortcut_attachment. An empty column gives no pairs and leaves the defaults in
        // force.
        for (const QString &pair : stored.split(u' ', Qt::SkipEmptyParts))
            settings.setStoredValue(u"commandShortcut_"_s + pair.section(u'=', 0, 0), pair.section(u'=', 1));
        CommandShortcuts::assignKey(CommandShortcut(command), key, settings);
        QStringList keys;
        for (const CommandShortcut c : all)
            keys << CommandShortcuts::boundKey(c, settings);
        QCOMPARE(keys.join(u' '), expected);
        QCOMPARE(CommandShortcuts::defaultsKey(CommandShortcut::clipboard), u"commandShortcut_clipboard"_s);
    }
};

QTEST_GUILESS_MAIN(ComposerVocabularyTest)
#include "composervocabularytest.moc"
