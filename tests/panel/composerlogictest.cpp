// The composer's readings of its text, the suggestion panel, the key map, the root view's
// choices of section and notice, the heights it reports, and the bar's states.
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "panel/ConversationScrollBox.h"
#include "panel/composer/ComposerKeyLogic.h"
#include "panel/composer/ComposerQueryLogic.h"
#include "panel/composer/HeightBroadcaster.h"
#include "panel/composer/SearchBarLogic.h"
#include "panel/composer/SpotlightViewLifecycle.h"
#include "panel/composer/SpotlightViewLogic.h"
#include "panel/composer/SuggestionPanelLogic.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Q = ComposerQueryLogic::ApplicationGate;

namespace {

// One entry or two of each kind the slash list can hold. The typed word is the name in lower case
// without spaces, so "Press Release" answers to /pressrelease. The ids are new on every call, so
// rows from two calls should be compared by title, not by id.
ComposerVocabulary vocabulary()
{
    ComposerVocabulary v;
    v.skills = { { QUuid::createUuid(), u"Humanize"_s, u"Make it warmer"_s },
        { QUuid::createUuid(), u"Press Release"_s, u"Announce it"_s } };
    v.zuzLinks = { { QUuid::createUuid(), u"Prod Dashboard"_s, u"https://dash.example.com"_s } };
    v.copilotWindows = { { QUuid::createUuid(), u"Docs"_s, u"https://docs.example.com"_s } };
    // A connected vault is what makes /note and /recall available; with nothing connected they are
    // left out, as offersCommandsByConnection shows.
    v.availability.vaultConnected = true;
    return v;
}

// Joins the titles with single spaces so that one string checks both content and order. An empty
// list gives an empty string, which the tables write as QString().
QString describe(const QList<SlashSuggestion> &rows)
{
    QStringList out;
    for (const SlashSuggestion &row : rows)
        out.append(row.title());
    return out.join(u' ');
}

/// A field of the inputs named in a test row, set to true or to a number.
SpotlightViewInputs inputsFrom(const QString &spec)
{
    // Starts from the default inputs and changes only what the row names, so the defaults, such as
    // Auto and web search being on, are part of every expectation.
    SpotlightViewInputs in;
    for (const QString &part : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QString name = part.section(u'=', 0, 0);
        // A name without "=" counts as 1, so "slash" means one suggestion and "slash=2" two. Flags
        // ignore the number and are simply set to true.
        const int number = part.contains(u'=') ? part.section(u'=', 1).toInt() : 1;
        // The pointers lead into the local inputs being filled. A new boolean input needs a line
        // here before a test row can name it.
        const std::pair<const char *, bool *> flags[]
            = { { "content", &in.hasConversationContent }, { "streaming", &in.isStreaming },
                  { "text", &in.hasStreamingText }, { "chat", &in.isInChatMode }, { "image", &in.isGeneratingImage },
                  { "web", &in.isSearchingWeb }, { "release", &in.showingRelease }, { "projects", &in.showingProjects },
                  { "history", &in.showingHistory }, { "clipboard", &in.showingClipboard },
                  { "actions", &in.showingActions }, { "note", &in.noteFlow }, { "folderDelete", &in.folderDeleteFlow },
                  { "vaultCreate", &in.vaultCreateFlow }, { "calendarDelete", &in.calendarDeleteFlow },
                  { "memoryChange", &in.memoryChangeFlow }, { "repo", &in.repoFlow }, { "slack", &in.slackPostFlow },
                  { "secret", &in.hasScreenSecretWarning }, { "failed", &in.screenContextFailed },
                  { "captured", &in.screenContextCaptured }, { "intent", &in.hasDetectedIntent },
                  { "nudgeDismissed", &in.freshnessNudgeDismissed }, { "stripDismissed", &in.contextStripDismissed },
                  { "recording", &in.isRecording }, { "transcribing", &in.isTranscribing } };
        // Remembers that the table took the name, since a flag matches none of the comparisons
        // below and would otherwise end in the fatal error.
        bool known = false;
        for (const auto &[flag, field] : flags) {
            if (name == QLatin1String(flag)) {
                *field = true;
                known = true;
            }
        }
        // These names set counts, models or texts, or turn off something that is on by default. A
        // name known to neither list stops the program, so a misspelt row cannot pass as an empty
        // state.
        if (name == u"slash")
            in.slashSuggestionCount = number;
        else if (name == u"apps")
            in.applicationSuggestionCount = number;
        else if (name == u"docs")
            in.attachedDocumentCount = number;
        else if (name == u"loading")
            in.loadingDocumentCount = number;
        else if (name == u"chips")
            in.contextChipCount = number;
        else if (name == u"autoOff")
            in.autoModelEnabled = false;
        else if (name == u"webOff")
            in.webSearchEnabled = false;
        else if (name == u"sonar")
            in.selectedModel = AIModel::sonar;
        else if (name == u"deepseek")
            in.selectedModel = AIModel::deepseekV4Pro;
        else if (name == u"tool")
            in.activeToolStatus = u"Searching Linear…"_s;
        else if (!known)
            qFatal("unknown input %s", qPrintable(part));
    }
    return in;
}

// Turns the section into a word so that tables and failures are readable; no section becomes
// "none".
QString sectionName(std::optional<SpotlightBodySection> s)
{
    if (!s)
        return u"none"_s;
    static const QStringList names { u"skills"_s, u"projects"_s, u"note"_s, u"folderDelete"_s, u"vaultCreate"_s,
        u"calendarDelete"_s, u"memoryChange"_s, u"repo"_s, u"slack"_s, u"history"_s, u"clipboard"_s, u"actions"_s,
        u"release"_s, u"response"_s };
    // The enum value is the index, so the names above must keep the order of SpotlightBodySection,
    // and a section added in the middle has to be added at the same place.
    return names[int(*s)];
}

// Works like sectionName, with its list in the order of BelowBarAffordance.
QString affordanceName(std::optional<BelowBarAffordance> a)
{
    if (!a)
        return u"none"_s;
    static const QStringList names { u"secretWarning"_s, u"recapture"_s, u"intentSuggestion"_s, u"freshnessWarning"_s,
        u"capturedContext"_s };
    return names[int(*a)];
}

} // namespace

// The table tests pass plain values to functions and keep no state. The last tests build real
// objects on a ManualClock, where timed work runs only when the test advances the clock; work put
// off to a later turn needs the Qt event loop instead.
class ComposerLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // No cursor is passed in these rows, so a mention token counts only when it ends the text.
    void listsSuggestions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // The order is commands, then links, floating windows and skills. /gmail works when typed,
        // as armsCommandsAndSkills shows, but the list leaves it out.
        QTest::newRow("slash alone lists everything but gmail")
            << u"/"_s
            << u"/createproject /projects /pr /recall /note /repos /actions /release /clipboard /reasoning "
               "/proddashboard /docs /humanize /pressrelease"_s;
        // /projects stands before /pr in the list, but an exact keyword moves to the front. "/p"
        // below is no whole keyword, so there the list order stays.
        QTest::newRow("the whole word typed comes first") << u"/pr"_s << u"/pr /projects /proddashboard /pressrelease"_s;
        QTest::newRow("in capitals too") << u"/PR"_s << u"/pr /projects /proddashboard /pressrelease"_s;
        QTest::newRow("prefix keeps the list order") << u"/p"_s << u"/projects /pr /proddashboard /pressrelease"_s;
        // A space ends the keyword and closes the list. /reasoning is the exception, since its
        // levels are themselves rows to choose from.
        QTest::newRow("a space closes the list") << u"/pr "_s << QString();
        QTest::newRow("reasoning levels") << u"/reasoning"_s << u"Auto Low Medium High"_s;
        QTest::newRow("reasoning with a space") << u"/reasoning "_s << u"Auto Low Medium High"_s;
        // What follows the space filters the levels by prefix, so "me" leaves Medium and "x"
        // leaves nothing.
        QTest::newRow("reasoning prefix") << u"/reasoning me"_s << u"Medium"_s;
        QTest::newRow("reasoning nothing matches") << u"/reasoning x"_s << QString();
        // A leading space is forgiven for /reasoning but not for /pr in the next row.
        QTest::newRow("reasoning after a leading space") << u" /reasoning"_s << u"Auto Low Medium High"_s;
        QTest::newRow("other commands need the slash first") << u" /pr"_s << QString();
        QTest::newRow("bare @ lists every source")
            << u"ask @"_s << u"@gmail @calendar @todos @obsidian @notion @granola @slack @linear @memory"_s;
        QTest::newRow("@ prefix") << u"ask @sl"_s << u"@slack"_s;
        QTest::newRow("token no longer at the end") << u"ask @slack now"_s << QString();
        // An @ inside a word starts no token, so typing a mail address does not open the list.
        QTest::newRow("@ glued to a word") << u"ask@sl"_s << QString();
        // The space has already closed the slash list, but the open mention at the end of the text
        // is still offered.
        QTest::newRow("mention comes first") << u"/pr @gm"_s << u"@gmail"_s;
        QTest::newRow("plain text") << u"what is this"_s << QString();
    }
    void listsSuggestions()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        QCOMPARE(describe(ComposerQueryLogic::slashSuggestions(query, vocabulary())), expected);
    }

    // Starts with nothing connected, so /recall is missing from "/re" although it begins with
    // those letters.
    void offersCommandsByConnection()
    {
        ComposerVocabulary v;
        QCOMPARE(describe(ComposerQueryLogic::slashSuggestions(u"/re"_s, v)), u"/repos /release /reasoning"_s);
        // The parser follows the same availability as the list: a command that is not offered does
        // not parse when typed in full either.
        QVERIFY(!SlashCommands::parse(u"/note x"_s, v.availability));
        v.availability.notionConnected = true;
        QCOMPARE(describe(ComposerQueryLogic::slashSuggestions(u"/n"_s, v)), u"/note"_s);
        // Notion alone is enough for /note. Parsing ignores the outer spaces and the case and
        // trims the argument, unlike the message body tested below, which keeps its spaces.
        QCOMPARE(SlashCommands::parse(u"  /NOTE  buy milk \t"_s, v.availability)->argument, u"buy milk"_s);
    }

    // The space after the keyword is what arms a command or skill. Until then the whole query,
    // slash included, is the message body and the placeholder stays the general one.
    void armsCommandsAndSkills_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("armed"); // "cmd:<keyword>", "skill:<name>" or empty
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("command keyword alone") << u"/pr"_s << QString() << u"/pr"_s << u"Ask anything…"_s;
        QTest::newRow("command armed by a space") << u"/pr "_s << u"cmd:pr"_s << QString() << u"Describe the change…"_s;
        QTest::newRow("command with text") << u"/gmail ann about lunch"_s << u"cmd:gmail"_s << u"ann about lunch"_s
                                           << u"Who to email, and about what…"_s;
        // Just one space belongs to the keyword. After "/recall" the query has two, so the body
        // begins with the second and keeps its trailing one as well.
        QTest::newRow("body is not trimmed")
            << u"/recall  two spaces "_s << u"cmd:recall"_s << u" two spaces "_s << u"What do you want to remember…"_s;
        // /projects takes no argument, so the space arms nothing and the text stays an ordinary
        // message.
        QTest::newRow("commands without argument arm nothing")
            << u"/projects "_s << QString() << u"/projects "_s << u"Ask anything…"_s;
        QTest::newRow("skill") << u"/humanize "_s << u"skill:Humanize"_s << QString() << u"Ask with Humanize…"_s;
        QTest::newRow("skill typed in capitals")
            << u"/HUMANIZE hi"_s << u"skill:Humanize"_s << u"hi"_s << u"Ask with Humanize…"_s;
        QTest::newRow("reasoning") << u"/reasoning hi"_s << u"cmd:reasoning"_s << u"hi"_s
                                   << u"Choose auto, low, medium, or high…"_s;
        QTest::newRow("unknown word") << u"/nothing here"_s << QString() << u"/nothing here"_s << u"Ask anything…"_s;
    }
    // Reads the armed command or skill, the body and the placeholder from one query, because the
    // composer shows all three together and they must agree.
    void armsCommandsAndSkills()
    {
        QFETCH(QString, query);
        QFETCH(QString, armed);
        QFETCH(QString, body);
        QFETCH(QString, placeholder);
        const ComposerVocabulary v = vocabulary();
        const auto command = ComposerQueryLogic::typedCommand(query, v);
        const auto skill = ComposerQueryLogic::typedSkill(query, v);
        // A command is looked at first, so a skill is reported only when no command is armed.
        const QString got = command ? u"cmd:"_s + SlashCommands::keyword(*command)
            : skill                 ? u"skill:"_s + skill->name
                                    : QString();
        QCOMPARE(got, armed);
        QCOMPARE(ComposerQueryLogic::messageBody(query, v), body);
        QCOMPARE(ComposerQueryLogic::composerPlaceholder(query, v, false, false), placeholder);
    }

    void writesTheMessageBodyBack()
    {
        const ComposerVocabulary v = vocabulary();
        // The armed prefix stays and only the body behind it is replaced.
        QCOMPARE(ComposerQueryLogic::queryWithMessageBody(u"/humanize "_s, u"make it warmer"_s, v),
            u"/humanize make it warmer"_s);
        // The prefix is rebuilt from the keyword rather than copied from the text, so "/PR" comes
        // back as "/pr".
        QCOMPARE(ComposerQueryLogic::queryWithMessageBody(u"/PR x"_s, u"fix it"_s, v), u"/pr fix it"_s);
        // With nothing armed the body is the whole query, so the new body replaces it entirely.
        QCOMPARE(ComposerQueryLogic::queryWithMessageBody(u"hello"_s, u"hello!"_s, v), u"hello!"_s);
    }

    // The first call sets both flags and the follow-up text wins over the project's. An armed
    // command wins over both, as the /note case shows.
    void placeholdersFallThrough()
    {
        const ComposerVocabulary v = vocabulary();
        QCOMPARE(ComposerQueryLogic::composerPlaceholder(u""_s, v, true, true), u"Follow up…"_s);
        QCOMPARE(ComposerQueryLogic::composerPlaceholder(u""_s, v, false, true), u"Ask in this project…"_s);
        QCOMPARE(ComposerQueryLogic::composerPlaceholder(u"/note "_s, v, true, true),
            u"What to note — or leave blank to use your screen…"_s);
    }

    void readsMentions()
    {
        QCOMPARE(ComposerQueryLogic::mentionedSources(u"@slack and @todo, @gmail @nope @SLACK"_s),
            (QList<MentionSource> { MentionSource::gmail, MentionSource::todos, MentionSource::slack }));
        // An open token at the end is replaced. Without one the mention is appended as it is, with
        // a space after it but none before.
        QCOMPARE(MentionSources::insertingMention(u"summarize @sl"_s, MentionSource::slack), u"summarize @slack "_s);
        QCOMPARE(MentionSources::insertingMention(u"summarize"_s, MentionSource::slack), u"summarize@slack "_s);
        // A lone @ followed by a space is no token, so one remains. It is stored in lower case,
        // accented letters included, and touches the end of the text.
        const auto tokens = MentionSources::tokens(u"@ a @Éva"_s);
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens[0].text, u"éva"_s);
        QVERIFY(tokens[0].reachesEnd);
    }

    // The cursor's place in the text is marked with "|".
    void insertsMentionsAtTheCursor_data()
    {
        // In each row the cursor lands right behind the space that follows the inserted mention.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("after");
        QTest::newRow("token at the end") << u"summarize @ob|"_s << true << u"summarize @obsidian |"_s;
        // The space already behind the token is used up, so the result has one space before
        // "what", not two.
        QTest::newRow("token before the typed text")
            << u"@ob| what I wrote"_s << true << u"@obsidian |what I wrote"_s;
        QTest::newRow("bare @ in the middle") << u"find @| in notes"_s << true << u"find @obsidian |in notes"_s;
        // Only a token that ends at the cursor is replaced. "@sl" further on stays, and the
        // mention goes in at the cursor.
        QTest::newRow("token after the cursor stays")
            << u"ask | and @sl"_s << false << u"ask @obsidian |and @sl"_s;
        // With the cursor between b and s there is no finished token to replace, so the mention is
        // put between them and both halves stay as typed.
        QTest::newRow("inside a word") << u"@ob|s later"_s << false << u"@ob@obsidian |s later"_s;
    }
    void insertsMentionsAtTheCursor()
    {
        QFETCH(QString, before);
        QFETCH(bool, listed);
        QFETCH(QString, after);
        // The index of the mark is also the cursor position once the mark is removed: in
        // "summarize @ob|" it is 13, the length of the remaining text.
        const qsizetype cursor = before.indexOf(u'|');
        const QString text = QString(before).remove(cursor, 1);
        QCOMPARE(ComposerQueryLogic::isMentionQuery(text, cursor), listed);
        const auto rows = ComposerQueryLogic::slashSuggestions(text, vocabulary(), cursor);
        // The quick check and the real list must agree, or the panel would open empty or stay shut
        // over rows.
        QCOMPARE(!rows.isEmpty() && rows.first().kind == SlashSuggestion::Kind::mention, listed);
        SuggestionHighlight h;
        // Picks Obsidian even in rows where the list is closed, because the insertion itself has
        // to work at any cursor position.
        const auto pick = SuggestionPanelLogic::pick(
            SlashSuggestion::ofMention(MentionSource::obsidian), text, false, h, cursor);
        QCOMPARE(pick.query, QString(after).remove(u'|'));
        QCOMPARE(pick.cursor, after.indexOf(u'|'));
    }

    void tintsMentionSources_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QColor>("tint");
        const QColor white(Qt::white);
        QTest::newRow("gmail") << int(MentionSource::gmail) << u"GmailLogo"_s
                               << QColor::fromRgbF(0.988f, 0.255f, 0.239f);
        QTest::newRow("calendar") << int(MentionSource::calendar) << u"GoogleCalendarLogo"_s
                                  << QColor::fromRgbF(0.235f, 0.565f, 1.0f);
        QTest::newRow("todos, no logo") << int(MentionSource::todos) << QString() << white;
        QTest::newRow("obsidian") << int(MentionSource::obsidian) << u"ObsidianLogo"_s
                                  << QColor::fromRgbF(0.545f, 0.361f, 0.965f);
        QTest::newRow("notion, logo without a tint") << int(MentionSource::notion) << u"NotionLogo"_s << white;
        QTest::newRow("granola") << int(MentionSource::granola) << u"GranolaLogo"_s
                                 << QColor::fromRgbF(0.698f, 0.792f, 0.271f);
        QTest::newRow("slack") << int(MentionSource::slack) << u"SlackLogo"_s
                               << QColor::fromRgbF(0.878f, 0.239f, 0.451f);
        QTest::newRow("linear") << int(MentionSource::linear) << u"LinearLogo"_s
                                << QColor::fromRgbF(0.369f, 0.416f, 0.824f);
        QTest::newRow("memory, no logo") << int(MentionSource::memory) << QString() << white;
    }
    void tintsMentionSources()
    {
        QFETCH(int, source);
        QFETCH(QString, asset);
        const auto s = MentionSource(source);
        // A source without a logo gives an empty optional, which the table writes as an empty
        // string.
        QCOMPARE(MentionSources::logoAsset(s).value_or(QString()), asset);
        QTEST(MentionSources::tint(s), "tint");
        QVERIFY(MentionSources::tint(s).isValid());
    }

    // Apart from the first two rows, each sets a single field of the gate, which shows that every
    // one of them blocks the application rows by itself. The second row blocks through its text
    // alone, since "/pr" opens the slash list.
    void gatesApplicationSuggestions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<Q>("gate");
        QTest::addColumn<bool>("offers");
        QTest::newRow("plain text") << u"safari"_s << Q {} << true;
        QTest::newRow("suggestions open") << u"/pr"_s << Q {} << false;
        QTest::newRow("chat mode") << u"safari"_s << Q { .isInChatMode = true } << false;
        QTest::newRow("a document attached") << u"safari"_s << Q { .attachedDocumentCount = 1 } << false;
        QTest::newRow("a document loading") << u"safari"_s << Q { .loadingDocumentCount = 1 } << false;
        QTest::newRow("a project open") << u"safari"_s << Q { .hasActiveProject = true } << false;
        QTest::newRow("dictating") << u"safari"_s << Q { .isDictating = true } << false;
    }
    void gatesApplicationSuggestions()
    {
        QFETCH(QString, query);
        QFETCH(Q, gate);
        QFETCH(bool, offers);
        QCOMPARE(ComposerQueryLogic::offersApplications(query, vocabulary(), gate), offers);
    }

    void sizesTheSuggestionPanel()
    {
        QCOMPARE(SuggestionPanelLogic::suggestionPanelHeight(false, 10, 2), 372.0);
        QCOMPARE(SuggestionPanelLogic::suggestionPanelHeight(false, 2, 1), 196.0);
        QCOMPARE(SuggestionPanelLogic::suggestionPanelHeight(true, 1, 0), 116.0);
    }

    void movesTheHighlightWithThePointer()
    {
        SuggestionHighlight h;
        // The panel may open under a resting pointer. Its first position is only stored, so that
        // does not take the highlight away from row 0.
        SuggestionPanelLogic::hover(h, std::pair { 10.0, 10.0 }, 3); // first report only records
        QCOMPARE(h.index, 0);
        // Both coordinates differ by 0.5 from the stored position, which is too little to count as
        // a movement.
        SuggestionPanelLogic::hover(h, std::pair { 10.5, 9.5 }, 3); // half a point is no move
        QCOMPARE(h.index, 0);
        // Two points further down is a real move, so row 3 gets the highlight, marked as coming
        // from the pointer.
        SuggestionPanelLogic::hover(h, std::pair { 10.0, 12.0 }, 3);
        QCOMPARE(h.index, 3);
        QCOMPARE(h.source, SuggestionHighlight::Source::pointer);
        // A row under the pointer is already visible, and scrolling would move the list beneath
        // it. Only a highlight moved by the keyboard scrolls.
        QVERIFY(!SuggestionPanelLogic::scrollsToHighlight(h, 3, 5));
        SuggestionPanelLogic::hover(h, std::nullopt, 1); // an ended hover does nothing
        QCOMPARE(h.index, 3);
        // One step down from row 3 gives 4 and hands the highlight to the keyboard, so row 4 is
        // now scrolled to.
        QVERIFY(ComposerKeyLogic::moveHighlight(h, +1, 5, 0));
        QCOMPARE(h.source, SuggestionHighlight::Source::keyboard);
        QVERIFY(SuggestionPanelLogic::scrollsToHighlight(h, 4, 5));
        // Index 5 lies outside a list of 5 rows, so there is nothing to scroll to.
        QVERIFY(!SuggestionPanelLogic::scrollsToHighlight(h, 5, 5));
    }

    // The row column is an index into the list the query itself produces, so a change in the list
    // order moves these numbers as well.
    void picksRows_data()
    {
        using A = SuggestionPanelLogic::Pick::Action;
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("newQuery");
        QTest::newRow("mention completes the token")
            << u"summarize @sl"_s << 0 << false << int(A::rewriteQuery) << u"summarize @slack "_s;
        // "/pr" typed whole lists /pr first, then /projects.
        QTest::newRow("command with argument arms it") << u"/pr"_s << 0 << false << int(A::rewriteQuery) << u"/pr "_s;
        QTest::newRow("command without argument runs")
            << u"/pr"_s << 1 << false << int(A::rewriteAndRoute) << u"/projects"_s;
        // /repos works with or without an argument. Typed in full it opens at once; picked from
        // "/rep" in the next row it is only armed, leaving room for an argument.
        QTest::newRow("repos typed whole opens") << u"/repos"_s << 0 << false << int(A::rewriteAndRoute) << u"/repos"_s;
        QTest::newRow("repos begun arms it") << u"/rep"_s << 0 << false << int(A::rewriteQuery) << u"/repos "_s;
        QTest::newRow("reasoning command lists levels")
            << u"/reason"_s << 0 << false << int(A::rewriteQuery) << u"/reasoning "_s;
        QTest::newRow("zuz link routes") << u"/prod"_s << 0 << false << int(A::rewriteAndRoute) << u"/proddashboard"_s;
        QTest::newRow("floating window routes") << u"/do"_s << 0 << false << int(A::rewriteAndRoute) << u"/docs"_s;
        QTest::newRow("skill arms it") << u"/hum"_s << 0 << false << int(A::rewriteQuery) << u"/humanize "_s;
        // Row 2 of Auto, Low, Medium, High is Medium, which the runner checks in pick.reasoning.
        QTest::newRow("reasoning level") << u"/reasoning "_s << 2 << false << int(A::setReasoning) << QString();
        // The level cannot change during an answer, so the pick has no action and does not ask for
        // focus either.
        QTest::newRow("reasoning level while streaming")
            << u"/reasoning "_s << 2 << true << int(A::nothing) << QString();
    }
    void picksRows()
    {
        QFETCH(QString, query);
        QFETCH(int, row);
        QFETCH(bool, streaming);
        QFETCH(int, action);
        QFETCH(QString, newQuery);
        const auto rows = ComposerQueryLogic::slashSuggestions(query, vocabulary());
        // Stops the test on a row number that the list no longer has, before the access below
        // would run past its end.
        QVERIFY(row < rows.size());
        // Starts with a used highlight, so the comparison with a default one proves that every
        // pick resets it, even a pick that does nothing.
        SuggestionHighlight h { 3, SuggestionHighlight::Source::pointer, std::pair { 1.0, 1.0 } };
        const auto pick = SuggestionPanelLogic::pick(rows[row], query, streaming, h);
        QCOMPARE(int(pick.action), action);
        QCOMPARE(pick.query, newQuery);
        QCOMPARE(pick.focusesComposer, action != int(SuggestionPanelLogic::Pick::Action::nothing));
        QCOMPARE(h, SuggestionHighlight {});
        if (pick.action == SuggestionPanelLogic::Pick::Action::setReasoning)
            QCOMPARE(pick.reasoning, ReasoningChoice::medium);
    }

    void acceptsAndMovesTheHighlight()
    {
        using L = ComposerKeyLogic::AcceptTarget::List;
        QCOMPARE(ComposerKeyLogic::acceptTarget(2, 5, 0), (ComposerKeyLogic::AcceptTarget { L::slashSuggestions, 2 }));
        // Index 9 in a list of 3 is cut to 2, so Return right after the list shrank still takes
        // its last row.
        QCOMPARE(ComposerKeyLogic::acceptTarget(9, 3, 0)->index, 2); // the list shrank
        // With no suggestions open the target is the application list, and an index of -1 is
        // raised to 0.
        QCOMPARE(ComposerKeyLogic::acceptTarget(-1, 0, 4), (ComposerKeyLogic::AcceptTarget { L::applications, 0 }));
        QVERIFY(!ComposerKeyLogic::acceptTarget(0, 0, 0));

        // The two lists count as one run of rows for the highlight: 3 suggestions and 2
        // applications give indexes 0 to 4. Down from 4 wraps to 0, and up from 0 wraps to 4.
        SuggestionHighlight h { 4 };
        QVERIFY(ComposerKeyLogic::moveHighlight(h, +1, 3, 2));
        QCOMPARE(h.index, 0); // down on the last row wraps
        QVERIFY(ComposerKeyLogic::moveHighlight(h, -1, 3, 2));
        QCOMPARE(h.index, 4);
        // With no rows at all the move reports false, so the caller can tell that the key was not
        // used.
        QVERIFY(!ComposerKeyLogic::moveHighlight(h, -1, 0, 0));

        // Index 5 with 3 rows becomes 2, and the source and the stored pointer position go back to
        // their defaults as well.
        SuggestionHighlight clamped { 5, SuggestionHighlight::Source::pointer, std::pair { 1.0, 2.0 } };
        SpotlightViewLogic::clampSuggestionHighlight(clamped, 3);
        QCOMPARE(clamped, (SuggestionHighlight { 2 }));
        // Without rows the index stops at 0 and does not become -1.
        SpotlightViewLogic::clampSuggestionHighlight(clamped, 0);
        QCOMPARE(clamped.index, 0);
    }

    // Clearing the query happens only when the armed chip has no text behind it; "ignored" means
    // the key was not taken over, so the field deletes as usual.
    void handlesDelete_data()
    {
        using D = ComposerKeyLogic::DeleteAction;
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("project");
        QTest::addColumn<int>("expected");
        QTest::newRow("command chip with an empty field") << u"/pr "_s << false << int(D::clearQuery);
        QTest::newRow("command with text deletes a character") << u"/pr fix"_s << false << int(D::ignored);
        // A project is open here too, but the chip goes first. It takes an empty field to leave
        // the project.
        QTest::newRow("skill chip with an empty field") << u"/humanize "_s << true << int(D::clearQuery);
        // The skill is armed in this spelling as well, but the prefix is compared with the
        // lower-case form, so this is treated as ordinary text.
        QTest::newRow("skill typed in capitals is not the bare prefix") << u"/HUMANIZE "_s << false << int(D::ignored);
        QTest::newRow("empty field leaves the project") << u""_s << true << int(D::leaveProject);
        QTest::newRow("empty field, no project") << u""_s << false << int(D::ignored);
        QTest::newRow("text") << u"x"_s << true << int(D::ignored);
    }
    void handlesDelete()
    {
        QFETCH(QString, query);
        QFETCH(bool, project);
        QFETCH(int, expected);
        QCOMPARE(int(ComposerKeyLogic::deleteAction(query, vocabulary(), project)), expected);
    }

    // The rows follow the order in which Escape undoes things: mention, open palette, repository
    // browser, projects, conversation, and the panel itself last. Each press takes one step.
    void handlesEscape_data()
    {
        using K = ComposerKeyLogic::EscapeAction::Kind;
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("suggestions");
        QTest::addColumn<bool>("projects");
        QTest::addColumn<bool>("content");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("newQuery");
        QTest::addColumn<bool>("repos");
        // The cut removes the token and keeps the text before it with its space. It does not need
        // a matching row, as "@zz" shows.
        QTest::newRow("cuts the mention") << u"ask @sl"_s << 1 << false << true << int(K::cutMention) << u"ask "_s << false;
        QTest::newRow("unmatched mention is cut too")
            << u"ask @zz"_s << 0 << false << false << int(K::cutMention) << u"ask "_s << false;
        // Projects and a conversation are open too, yet only the query is cleared, so the first
        // press does not close what lies behind the palette.
        QTest::newRow("palette open") << u"/pr"_s << 4 << true << true << int(K::clearQuery) << QString() << false;
        // Projects is also set here, and the browser still closes first.
        QTest::newRow("repository browser open")
            << u""_s << 0 << true << true << int(K::closeRepoBrowser) << QString() << true;
        QTest::newRow("projects open") << u"hi"_s << 0 << true << true << int(K::closeProjects) << QString() << false;
        QTest::newRow("conversation on screen")
            << u"hi"_s << 0 << false << true << int(K::freshConversation) << QString() << false;
        QTest::newRow("nothing open") << u""_s << 0 << false << false << int(K::dismissPanel) << QString() << false;
    }
    void handlesEscape()
    {
        QFETCH(QString, query);
        QFETCH(int, suggestions);
        QFETCH(bool, projects);
        QFETCH(bool, content);
        QFETCH(int, kind);
        QFETCH(QString, newQuery);
        QFETCH(bool, repos);
        const auto action = ComposerKeyLogic::escapeAction(query, suggestions, projects, content, repos);
        QCOMPARE(int(action.kind), kind);
        QCOMPARE(action.query, newQuery);
    }

    void handlesShortcuts()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A settings object on its own file, so the stored shortcuts below do not reach the shared
        // settings or other tests.
        Settings settings(dir.filePath(u"defaults.json"_s));
        QCOMPARE(CommandShortcuts::command(u"H"_s, settings), std::optional(CommandShortcut::history));
        QCOMPARE(CommandShortcuts::command(u"v"_s, settings), std::optional(CommandShortcut::clipboard));
        QVERIFY(!CommandShortcuts::command(u"x"_s, settings));
        // Pin now claims the letter of history and loses the conflict. Its old letter p is free as
        // well, so pin has no working letter until the setting changes.
        settings.setStoredValue(u"commandShortcut_pin"_s, u"h"_s); // history is checked first
        QCOMPARE(CommandShortcuts::command(u"h"_s, settings), std::optional(CommandShortcut::history));
        QVERIFY(!CommandShortcuts::command(u"p"_s, settings));
        // "Kx" is read as k: the first letter, without regard to case. The stored letter replaces
        // the default, so v no longer answers.
        settings.setStoredValue(u"commandShortcut_clipboard"_s, u"Kx"_s); // only the first letter counts
        QCOMPARE(CommandShortcuts::command(u"k"_s, settings), std::optional(CommandShortcut::clipboard));
        QVERIFY(!CommandShortcuts::command(u"v"_s, settings));
        settings.setStoredValue(u"commandShortcut_clipboard"_s, QString()); // empty: the default again
        QCOMPARE(CommandShortcuts::command(u"v"_s, settings), std::optional(CommandShortcut::clipboard));
        QVERIFY(ComposerKeyLogic::isShortcutChord(true, false));
        QVERIFY(!ComposerKeyLogic::isShortcutChord(true, true));

        // Opening history shuts the two other screens. Pressed again it closes history and opens
        // nothing in its place, and the clipboard shortcut then opens its own screen.
        ComposerKeyLogic::Screens s { true, false, true };
        QVERIFY(ComposerKeyLogic::historyShortcut(s, false, true));
        QCOMPARE(s, (ComposerKeyLogic::Screens { false, true, false }));
        QVERIFY(!ComposerKeyLogic::historyShortcut(s, true, true));
        QCOMPARE(s, (ComposerKeyLogic::Screens { false, false, false }));
        ComposerKeyLogic::clipboardShortcut(s);
        QCOMPARE(s, (ComposerKeyLogic::Screens { false, false, true }));
        QVERIFY(!ComposerKeyLogic::attachmentOpensPicker(true, true));
        QVERIFY(!ComposerKeyLogic::attachmentOpensPicker(false, false));
    }

    void submitsAndSends()
    {
        using S = ComposerKeyLogic::SubmitAction;
        // An open suggestion takes Return first, even with a detected intent waiting; the intent
        // comes next, and the message is sent only when neither is there.
        QCOMPARE(ComposerKeyLogic::submitAction(true, true), S::acceptedSuggestion);
        QCOMPARE(ComposerKeyLogic::submitAction(false, true), S::acceptIntent);
        QCOMPARE(ComposerKeyLogic::submitAction(false, false), S::send);
        // Spaces, line breaks and tabs are no message, but one attached document is enough to send
        // without text.
        QVERIFY(!ComposerKeyLogic::canSend(u" \n\t"_s, 0));
        QVERIFY(ComposerKeyLogic::canSend(u""_s, 1));
        using B = SearchBarLogic::SendButton;
        QCOMPARE(
            SearchBarLogic::sendButton(false, false), (B { B::Action::send, u"arrow.up.circle.fill"_s, 0.18, false }));
        QCOMPARE(
            SearchBarLogic::sendButton(false, true), (B { B::Action::send, u"arrow.up.circle.fill"_s, 0.72, true }));
        // During an answer the same button stops it and is enabled although there is nothing to
        // send.
        QCOMPARE(SearchBarLogic::sendButton(true, false), (B { B::Action::stop, u"stop.circle.fill"_s, 0.5, true }));
    }

    // The green column also stands for blue, and red is always 1.0. So 1.0 means white and 0.32
    // turns the button red.
    void dictateButtonFollowsTheDictation_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("transcribing");
        QTest::addColumn<bool>("hasRoute");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("opacity");
        // Without a route the button is only half as strong, 0.14 instead of 0.28. It stays
        // enabled, so it can still be pressed.
        QTest::newRow("idle, no route: dimmer") << false << false << false << u"Dictate"_s << u"mic"_s << true << 1.0 << 0.14;
        QTest::newRow("idle with a route") << false << false << true << u"Dictate"_s << u"mic"_s << true << 1.0 << 0.28;
        QTest::newRow("recording: red") << true << false << true << u"Stop"_s << u"mic.fill"_s << true << 0.32 << 1.0;
        QTest::newRow("transcribing: spinner, disabled")
            << false << true << true << u"Transcribing"_s << u"mic"_s << false << 1.0 << 0.28;
    }
    void dictateButtonFollowsTheDictation()
    {
        QFETCH(bool, recording);
        QFETCH(bool, transcribing);
        QFETCH(bool, hasRoute);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(bool, enabled);
        QFETCH(double, green);
        QFETCH(double, opacity);
        const SearchBarLogic::DictateButton b = SearchBarLogic::dictateButton(recording, transcribing, hasRoute);
        QCOMPARE(b.title, title);
        QCOMPARE(b.symbol, symbol);
        QCOMPARE(b.enabled, enabled);
        // The spinner belongs to transcribing and the pulse to recording, so each of them follows
        // its own flag and not the title.
        QCOMPARE(b.showsSpinner, transcribing);
        QCOMPARE(b.pulses, recording);
        QCOMPARE(b.green, green);
        QCOMPARE(b.blue, green);
        QCOMPARE(b.red, 1.0);
        QCOMPARE(b.opacity, opacity);
    }

    // Each state goes to both choosers: the compact column is the panel under the bar, the
    // chatMode column the larger view, which places some things differently.
    void choosesTheBodySection_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("chatMode");
        QTest::newRow("fresh panel") << u""_s << u"none"_s << u"none"_s;
        // Suggestions win in the compact panel. Chat mode passes over them here and goes on to the
        // release section.
        QTest::newRow("suggestions outrank everything")
            << u"slash=2 note history release"_s << u"skills"_s << u"release"_s;
        QTest::newRow("release over projects over flows") << u"release projects note"_s << u"release"_s << u"release"_s;
        QTest::newRow("projects over a flow") << u"projects note"_s << u"projects"_s << u"projects"_s;
        // The two modes differ on purpose in this row: the compact panel keeps the running flow in
        // view, while chat mode puts history in front of it.
        QTest::newRow("a flow over history") << u"note history"_s << u"note"_s << u"history"_s;
        // When several flows are set, the fixed order decides and not the order in the row:
        // memoryChange is written last and wins.
        QTest::newRow("flows in order") << u"repo slack memoryChange"_s << u"memoryChange"_s << u"memoryChange"_s;
        QTest::newRow("history over clipboard") << u"history clipboard actions"_s << u"history"_s << u"history"_s;
        QTest::newRow("actions only in the compact panel") << u"actions content"_s << u"actions"_s << u"none"_s;
        // Streaming alone opens no section, so the panel does not grow before there is something
        // to show.
        QTest::newRow("waiting for the first chunk") << u"streaming"_s << u"none"_s << u"none"_s;
        QTest::newRow("streamed text arrived") << u"streaming text content"_s << u"response"_s << u"none"_s;
        // Chat mode answers "none" for a conversation, so its section chooser covers only what
        // replaces the conversation.
        QTest::newRow("stored conversation") << u"content"_s << u"response"_s << u"none"_s;
    }
    void choosesTheBodySection()
    {
        QFETCH(QString, state);
        QFETCH(QString, compact);
        QFETCH(QString, chatMode);
        const SpotlightViewInputs in = inputsFrom(state);
        QCOMPARE(sectionName(SpotlightViewLogic::currentBodySection(in)), compact);
        QCOMPARE(sectionName(SpotlightViewLogic::chatModeSection(in)), chatMode);
    }

    // At most one notice is shown. The order is secret warning, recapture, intent, freshness and
    // captured context, and an open section, application rows or a loading document hide them all.
    void choosesTheNoticeUnderTheBar_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << u""_s << u""_s << u"none"_s;
        QTest::newRow("a section hides every notice") << u"slash=1 secret"_s << u""_s << u"none"_s;
        QTest::newRow("applications hide notices") << u"apps=2 secret"_s << u""_s << u"none"_s;
        QTest::newRow("a loading document hides notices") << u"loading=1 secret"_s << u""_s << u"none"_s;
        QTest::newRow("secret over recapture") << u"secret failed intent"_s << u""_s << u"secretWarning"_s;
        QTest::newRow("recapture over intent") << u"failed intent"_s << u""_s << u"recapture"_s;
        // Spaces and tabs still count as an empty field, but the line break in the next row does
        // not.
        QTest::newRow("intent with trailing spaces") << u"intent"_s << u" \t "_s << u"intentSuggestion"_s;
        QTest::newRow("a line break hides the intent") << u"intent"_s << u"\n"_s << u"none"_s;
        QTest::newRow("intent over freshness") << u"intent webOff"_s << u""_s << u"intentSuggestion"_s;
        // The warning comes from the words of the query, whatever their case, and is given only
        // when the chosen model will not search the web.
        QTest::newRow("freshness with web off") << u"webOff"_s << u"Latest news"_s << u"freshnessWarning"_s;
        QTest::newRow("auto with web on covers it") << u""_s << u"latest news"_s << u"none"_s;
        // Web search is on by default here, but DeepSeek does not use it, so the setting alone
        // does not silence the warning.
        QTest::newRow("deepseek with web on") << u"autoOff deepseek"_s << u"latest news"_s << u"freshnessWarning"_s;
        // Sonar searches by itself, so even a web setting that is off brings no warning.
        QTest::newRow("perplexity always covers") << u"autoOff sonar webOff"_s << u"latest news"_s << u"none"_s;
        QTest::newRow("freshness dismissed") << u"webOff nudgeDismissed"_s << u"latest news"_s << u"none"_s;
        QTest::newRow("chat mode never shows context") << u"chat captured chips=3"_s << u""_s << u"none"_s;
        // Dismissing the strip hides the chips, not the note that the screen was captured. For
        // chips alone it takes two, and the dismissal does hide them.
        QTest::newRow("captured screen") << u"captured stripDismissed"_s << u""_s << u"capturedContext"_s;
        QTest::newRow("one chip is not enough") << u"chips=1"_s << u""_s << u"none"_s;
        QTest::newRow("two chips show the strip") << u"chips=2"_s << u""_s << u"capturedContext"_s;
        QTest::newRow("strip dismissed") << u"chips=2 stripDismissed"_s << u""_s << u"none"_s;
    }
    void choosesTheNoticeUnderTheBar()
    {
        QFETCH(QString, state);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        SpotlightViewInputs in = inputsFrom(state);
        // The query is set by itself because inputsFrom splits its text at spaces and would tear
        // "latest news" apart.
        in.query = query;
        QCOMPARE(affordanceName(SpotlightViewLogic::belowBarAffordance(in)), expected);
    }

    // The heights are written as sums to show their parts: 146 is the empty panel, followed by the
    // gap, 1 or 10, and the height of what is shown below it.
    void reportsTheContentHeight_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<double>("responseHeight");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<double>("height"); // -1: no report
        QTest::addColumn<bool>("animated");
        QTest::newRow("empty panel") << u""_s << 0.0 << false << 146.0 << true;
        QTest::newRow("chat mode reports nothing") << u"chat content"_s << 0.0 << false << -1.0 << true;
        // Two rows need 144, which makes 300 in all. Nine rows stop at 372, however many more
        // there are.
        QTest::newRow("applications, not animated") << u"apps=2"_s << 0.0 << false << 146.0 + 10 + 144 << false;
        QTest::newRow("many applications capped") << u"apps=9"_s << 0.0 << false << 146.0 + 10 + 372 << false;
        QTest::newRow("note review card") << u"note"_s << 0.0 << false << 146.0 + 1 + 300 << true;
        // The running step needs only a small progress card, so the same section shrinks from 300
        // to 56.
        QTest::newRow("note being saved") << u"note"_s << 0.0 << true << 146.0 + 1 + 56 << true;
        QTest::newRow("repository browser") << u"repo"_s << 0.0 << false << 146.0 + 1 + 360 << true;
        QTest::newRow("suggestion panel") << u"slash=2"_s << 0.0 << false << 146.0 + 1 + 200 << true;
        // No text has been measured yet, so the section reserves 120. Measured answers are kept
        // between 64 and 420: 10 becomes 64 and 1000 becomes 420.
        QTest::newRow("answer before its text") << u"content streaming"_s << 0.0 << false << 146.0 + 1 + 120 << true;
        QTest::newRow("short answer") << u"content"_s << 10.0 << false << 146.0 + 1 + 64 << true;
        QTest::newRow("long answer") << u"content"_s << 1000.0 << false << 146.0 + 1 + 420 << true;
        QTest::newRow("secret warning") << u"secret"_s << 0.0 << false << 146.0 + 1 + 58 << true;
        QTest::newRow("recapture") << u"failed"_s << 0.0 << false << 146.0 + 1 + 40 << true;
        QTest::newRow("intent card") << u"intent"_s << 0.0 << false << 146.0 + 10 + 52 << true;
        QTest::newRow("captured, one chip") << u"captured chips=1"_s << 0.0 << false << 146.0 + 1 + 32 << true;
        QTest::newRow("captured with the strip") << u"captured chips=2"_s << 0.0 << false << 146.0 + 1 + 36 << true;
        QTest::newRow("an attached file") << u"docs=1"_s << 0.0 << false << 146.0 + 1 + 30 << true;
        QTest::newRow("a file being read") << u"loading=1"_s << 0.0 << false << 146.0 + 1 + 30 << true;
        // The file strip and the answer each bring their own gap: 146 + 1 + 30 + 1 + 64 = 242.
        QTest::newRow("an answer under the files")
            << u"docs=2 content"_s << 10.0 << false << 146.0 + 1 + 30 + 1 + 64 << true;
        // The strip's 31 points are not added while the palette is open, so the sum is 347.
        QTest::newRow("the palette hides the files") << u"docs=1 slash=2"_s << 0.0 << false << 146.0 + 1 + 200 << true;
    }
    void reportsTheContentHeight()
    {
        QFETCH(QString, state);
        QFETCH(double, responseHeight);
        QFETCH(bool, progress);
        QFETCH(double, height);
        QFETCH(bool, animated);
        const SpotlightViewInputs in = inputsFrom(state);
        SpotlightViewLogic::HeightInputs h;
        h.measuredResponseHeight = responseHeight;
        h.sectionHasProgressActivity = progress;
        // A fixed value that differs from the other heights, so a suggestion row proves that the
        // given panel height is used.
        h.suggestionPanelHeight = 200;
        const auto report = SpotlightViewLogic::contentHeight(in, h);
        // A missing report is turned into -1, the value the chat mode row expects. The animated
        // flag exists only in a real report, so it is checked only then.
        QCOMPARE(report ? report->height : -1.0, height);
        if (report)
            QCOMPARE(report->animated, animated);
        // Runs for every row: while the user drags the panel's edge no state may report a height,
        // or the two would fight over the size.
        h.isManuallyResizing = true;
        QVERIFY(!SpotlightViewLogic::contentHeight(in, h));
    }

    void followsTheMeasuredBarHeight()
    {
        QCOMPARE(SpotlightViewLogic::updatedSearchBarHeight(50, 30), std::nullopt); // below 50 stays 50
        // A change of less than one point is dropped, so rounding in the layout does not set off a
        // new report.
        QCOMPARE(SpotlightViewLogic::updatedSearchBarHeight(50, 50.9), std::nullopt);
        QCOMPARE(SpotlightViewLogic::updatedSearchBarHeight(50, 72), std::optional(72.0));
        // 20 is raised to the minimum of 50. That differs from the current 72, so the new height
        // is returned, whereas 30 against a current 50 gives nothing.
        QCOMPARE(SpotlightViewLogic::updatedSearchBarHeight(72, 20), std::optional(50.0));
        SpotlightViewLogic::HeightInputs h;
        h.measuredSearchBarHeight = 72;
        // A bar of 72 gives 168, so 96 lies outside the bar. With the smallest bar that makes 50 +
        // 96 = 146, the empty height in the table above.
        QCOMPARE(SpotlightViewLogic::contentHeight({}, h)->height, 168.0);
        const SpotlightViewInputs empty = inputsFrom(u""_s);
        // The arguments are the old and the new count. Only a shrinking list in an empty panel
        // waits, so the window does not jump while the user is still typing.
        QVERIFY(SpotlightViewLogic::delaysApplicationReport(3, 1, empty));
        QVERIFY(!SpotlightViewLogic::delaysApplicationReport(1, 3, empty));
        QVERIFY(!SpotlightViewLogic::delaysApplicationReport(3, 1, inputsFrom(u"content"_s)));
    }

    void showsWhatTheAssistantDoes_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("shimmer"); // empty: the activity chip
        QTest::addColumn<bool>("beam");
        using C = SearchBarLogic::Content;
        // The look is worked out from the status alone, so the idle row also carries "Generating".
        // The bar does not show it, because its content is the input field.
        QTest::newRow("idle") << u""_s << int(C::input) << u"Generating"_s << false;
        QTest::newRow("thinking") << u"streaming"_s << int(C::generating) << u"Generating"_s << true;
        QTest::newRow("image wins over a tool")
            << u"streaming image tool"_s << int(C::generating) << u"Creating image"_s << true;
        // A running tool or web search replaces the shimmer with the activity chip and switches
        // the beam off.
        QTest::newRow("tool") << u"streaming tool"_s << int(C::generating) << QString() << false;
        QTest::newRow("web") << u"streaming web"_s << int(C::generating) << QString() << false;
        // Once the answer is visible the field returns for the next question, while the beam shows
        // that the answer is still being written.
        QTest::newRow("answer on screen") << u"streaming content text"_s << int(C::input) << u"Generating"_s << true;
        QTest::newRow("dictation wins") << u"streaming recording"_s << int(C::dictation) << u"Generating"_s << true;
        QTest::newRow("transcribing") << u"transcribing"_s << int(C::dictation) << u"Generating"_s << false;
    }
    void showsWhatTheAssistantDoes()
    {
        QFETCH(QString, state);
        QFETCH(int, content);
        QFETCH(QString, shimmer);
        QFETCH(bool, beam);
        const SpotlightViewInputs in = inputsFrom(state);
        QCOMPARE(int(SearchBarLogic::content(in)), content);
        const auto look = SearchBarLogic::generatingLook(SpotlightViewLogic::currentStatus(in));
        QCOMPARE(look.shimmerText, shimmer);
        QCOMPARE(look.showsActivityLabel, shimmer.isEmpty());
        // The orbit goes with plain generating only, not with image creation, which has a shimmer
        // text too.
        QCOMPARE(look.showsOrbit, shimmer == u"Generating");
        QCOMPARE(SpotlightViewLogic::borderBeamActive(in, true), beam);
        // The beam's second argument can switch it off in every state, so the table's beam column
        // applies only with true.
        QVERIFY(!SpotlightViewLogic::borderBeamActive(in, false));
    }

    void labelsDictation_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("stop");
        QTest::newRow("ask with right option")
            << true << true << u"rightOption"_s << u"Listening"_s << u"Release right Alt to ask"_s << u"Stop and ask"_s;
        QTest::newRow("ask with right super") << true << true << u"rightCommand"_s << u"Listening"_s
                                              << u"Release right Super to ask"_s << u"Stop and ask"_s;
        QTest::newRow("ask with right control") << true << true << u"rightControl"_s << u"Listening"_s
                                                << u"Release right Ctrl to ask"_s << u"Stop and ask"_s;
        // Right Ctrl is the fallback: a missing value, "fn" and a name the code does not know all
        // give the same hint.
        QTest::newRow("ask, key absent") << true << true << QString() << u"Listening"_s << u"Release right Ctrl to ask"_s
                                         << u"Stop and ask"_s;
        QTest::newRow("stored fn") << true << true << u"fn"_s << u"Listening"_s << u"Release right Ctrl to ask"_s
                                   << u"Stop and ask"_s;
        QTest::newRow("unknown key") << true << true << u"capsLock"_s << u"Listening"_s << u"Release right Ctrl to ask"_s
                                     << u"Stop and ask"_s;
        // When the words go into the field the hint names no key, although one is stored.
        QTest::newRow("typing into the field") << true << false << u"rightCommand"_s << u"Listening"_s
                                               << u"Release the key or press stop"_s << u"Stop dictation"_s;
        // After recording the key no longer matters. The stop text is empty because the stop
        // button is hidden, as the runner checks.
        QTest::newRow("transcribing a question")
            << false << true << u"fn"_s << u"Transcribing"_s << u"Preparing your question"_s << QString();
        QTest::newRow("transcribing words")
            << false << false << u"rightControl"_s << u"Transcribing"_s << u"Cleaning up your words"_s << QString();
    }
    void labelsDictation()
    {
        QFETCH(bool, recording);
        QFETCH(bool, ask);
        QFETCH(QString, stored);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(QString, stop);
        const auto t = SearchBarLogic::dictationTexts(recording, ask, SearchBarLogic::hotkeyGlyph(stored));
        QCOMPARE(t.title, title);
        QCOMPARE(t.hint, hint);
        QCOMPARE(t.stopTooltip, stop);
        QCOMPARE(t.showsStopButton, recording);
        QCOMPARE(t.accessibilityLabel, recording ? u"Listening for dictation"_s : u"Transcribing dictation"_s);
        // A silent bar keeps 0.16 of its full size: 0.16 * 18 = 2.88. It therefore stays visible,
        // and full volume reaches 18.
        QCOMPARE(SearchBarLogic::meterBarScale(0) * 18, 2.88);
        QCOMPARE(SearchBarLogic::meterBarScale(1) * 18, 18.0);
    }

    void barPredicates()
    {
        QCOMPARE(SpotlightViewLogic::headerTitle({}), u"New conversation"_s);
        SpotlightViewInputs in;
        QVERIFY(SpotlightViewLogic::showsDragHandle(in));
        // Text in the field hides the drag handle, and so does streaming below.
        in.messageBody = u"x"_s;
        QVERIFY(!SpotlightViewLogic::showsDragHandle(in));
        in = inputsFrom(u"streaming"_s);
        // The inputs were replaced as a whole just before, so the message is empty again and
        // streaming alone hides the handle.
        QVERIFY(!SpotlightViewLogic::showsDragHandle(in));
        QVERIFY(!SearchBarLogic::showsClearButton({}));
        QCOMPARE(SearchBarLogic::clearButtonIcon(true), u"stop.circle.fill"_s);
        QCOMPARE(SearchBarLogic::leadingGlyph(true), u"QuorvelLogo"_s);
    }

    void typingWithdrawsTheIntent()
    {
        using R = SpotlightViewLogic::QueryReaction;
        // The intent is withdrawn only when there is both new text and an intent to withdraw. An
        // emptied field, or no intent at all, leaves the second flag off.
        QCOMPARE(SpotlightViewLogic::queryChanged(u"a"_s, 0, true), (R { false, true }));
        QCOMPARE(SpotlightViewLogic::queryChanged(u""_s, 2, true), (R { true, false })); // clearing brings nothing back
        QCOMPARE(SpotlightViewLogic::queryChanged(u"saf"_s, 3, false), (R { true, false }));
    }

    void broadcastsOneHeightPerBurst()
    {
        ManualClock clock;
        int reports = 0;
        HeightBroadcaster broadcaster([&] { ++reports; }, clock);
        // Schedules at 0, 10 and 20 ms and ends at 30. Each call restarts the 32 ms wait, so the
        // report is due at 52 and the burst gives one report instead of three.
        for (int i = 0; i < 3; ++i) {
            broadcaster.scheduleHeightBroadcast();
            clock.advance(10ms);
        }
        QCOMPARE(reports, 0);
        clock.advance(22ms); // 32 ms after the last change
        QCOMPARE(reports, 1);

        // A growing application list reports at once; a shrinking one in an empty panel waits.
        broadcaster.applicationCountChanged(false);
        QCOMPARE(reports, 2);
        // The shrinking list waits 240 ms: 239 bring nothing and the next one brings the report.
        broadcaster.applicationCountChanged(true);
        clock.advance(239ms);
        QCOMPARE(reports, 2);
        clock.advance(1ms);
        QCOMPARE(reports, 3);

        // Content coming or going drops the pending report and reports on the next turn.
        broadcaster.scheduleHeightBroadcast();
        broadcaster.reportOnNextTurn();
        // The report is put off to the event loop and not to the clock, so it cannot have arrived
        // inside the call.
        QCOMPARE(reports, 3);
        QTRY_COMPARE(reports, 4);
        // Far beyond the 32 ms of the dropped report. If it were still pending, the count would
        // reach 5.
        clock.advance(1s);
        QCoreApplication::processEvents();
        QCOMPARE(reports, 4);

        // Nothing is scheduled during a manual resize, and ending it reports nothing.
        broadcaster.setManuallyResizing(true);
        broadcaster.scheduleHeightBroadcast();
        broadcaster.applicationCountChanged(false);
        // The clock and the event loop both run after this, so a request that was merely postponed
        // by the resize would show up here.
        broadcaster.setManuallyResizing(false);
        clock.advance(1s);
        QCoreApplication::processEvents();
        QCOMPARE(reports, 4);
    }

    void followsThePanelLife()
    {
        using T = SpotlightViewLifecycle::Transition;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Settings settings(dir.filePath(u"defaults.json"_s));
        EventBus bus;
        ManualClock clock;
        int reports = 0;
        HeightBroadcaster heights([&] { ++reports; }, clock);
        ConversationScrollBox box;
        bool chatMode = false;
        int ended = 0;
        // Stays empty until the engine is called, which tells "not called" apart from "called with
        // false".
        std::optional<bool> webSearch;
        // The second callback reports that there is content to show, which is why the compact
        // panel reports its height below. The first reads a variable, so the test can switch to
        // chat mode halfway.
        SpotlightViewLifecycle::Engine engine { [&] { return chatMode; }, [] { return true; }, [&] { ++ended; },
            [&](bool on) { webSearch = on; } };
        SpotlightViewLifecycle life(bus, settings, engine, heights, box, clock);
        // Both spies are connected after the lifecycle object, and the order of the recorded
        // events further down depends on that.
        QSignalSpy focus(&life, &SpotlightViewLifecycle::focusRequested);
        QSignalSpy posted(&bus, &EventBus::posted);

        // The announcement alone must not show the content; that waits for the did-show event.
        bus.post(EventNames::panelWillShow);
        QVERIFY(!life.isPanelVisible());
        bus.post(EventNames::panelDidShow);
        QVERIFY(life.isPanelVisible());
        QCOMPARE(life.visibilityTransition(), T::easeOut018);
        // Focus is asked for at once and again on a later turn, so that the request still lands if
        // the window was not ready for the first.
        QCOMPARE(focus.count(), 1);
        QTRY_COMPARE(focus.count(), 2);
        clock.advance(32ms); // compact with content: a height report
        QCOMPARE(reports, 1);

        bus.post(EventNames::panelWillHide);
        // The hide takes effect on a later turn. Inside the notification the content must still be
        // there for the code that posted it.
        QVERIFY(life.isPanelVisible()); // after the notification's sender returned
        QTRY_VERIFY(!life.isPanelVisible());
        QCOMPARE(life.visibilityTransition(), T::easeIn014);
        // A cancelled dismissal brings the content back, again on a later turn.
        bus.post(EventNames::panelDismissCancelled);
        QTRY_VERIFY(life.isPanelVisible());

        chatMode = true;
        posted.clear();
        bus.post(EventNames::panelDidShow);
        QCOMPARE(posted.count(), 2); // the did-show and, posted from inside its delivery, chat mode
        // The lifecycle answers did-show by posting chat mode from within the delivery. The spy,
        // connected later, therefore records the inner event first and the did-show second.
        QCOMPARE(posted.at(0).at(0).toString(), EventNames::chatModeActivated);
        clock.advance(1s);
        // The count is still 1 after a whole second, because chat mode asks for no height report.
        QCOMPARE(reports, 1);

        // Gives the height and the scroll state values other than their defaults, so that the
        // reset by the new conversation can be seen.
        life.setMeasuredResponseHeight(300);
        box.state.isFollowing = false;
        bus.post(EventNames::newConversationRequested);
        // The conversation is not ended while the event is being delivered, but on a later turn.
        QCOMPARE(ended, 0);
        QTRY_COMPARE(ended, 1);
        QCOMPARE(life.measuredResponseHeight(), 0.0);
        QVERIFY(box.state.isFollowing);

        const qsizetype focused = focus.count();
        // Leaving chat mode and entering it again at once gives one focus request, 150 ms after
        // the change.
        life.chatModeChanged(false);
        life.chatModeChanged(true);
        clock.advance(149ms);
        QCOMPARE(focus.count(), focused);
        clock.advance(1ms);
        QCOMPARE(focus.count(), focused + 1);

        bus.post(EventNames::webSearchPreferenceChanged);
        // The event carries no value: the lifecycle reads the setting itself and passes the result
        // to the engine.
        QCOMPARE(webSearch, std::optional(true)); // absent reads as on
        settings.setValue(SettingsKeys::webSearchAlwaysOn, false);
        bus.post(EventNames::webSearchPreferenceChanged);
        QCOMPARE(webSearch, std::optional(false));
    }

    // Without a compositor the panel cannot fade: it shows at its final look and keeps it until it
    // is ordered out.
    void aPanelThatCannotFadeShowsAtOnce()
    {
        using T = SpotlightViewLifecycle::Transition;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Settings settings(dir.filePath(u"defaults.json"_s));
        EventBus bus;
        ManualClock clock;
        HeightBroadcaster heights([] {}, clock);
        ConversationScrollBox box;
        // Only the fade question is answered; the other callbacks stay empty, and the whole
        // sequence below has to work without them.
        SpotlightViewLifecycle::Engine engine;
        engine.windowFades = [] { return false; };
        SpotlightViewLifecycle life(bus, settings, engine, heights, box, clock);

        bus.post(EventNames::panelWillShow);
        bus.post(EventNames::panelDidShow);
        QVERIFY(life.isPanelVisible());
        QCOMPARE(life.visibilityTransition(), T::immediate);
        bus.post(EventNames::panelWillHide);
        // To prove that nothing happens, the event loop must really run for a while. The manual
        // clock does not drive it, so this wait uses real time.
        QTest::qWait(20);
        QVERIFY(life.isPanelVisible());
        bus.post(EventNames::panelDismissCancelled);
        QTest::qWait(20);
        QCOMPARE(life.visibilityTransition(), T::immediate);
        // Only the did-hide event clears the content here, since without a fade an earlier change
        // would show as a sudden blank.
        bus.post(EventNames::panelDidHide);
        QTRY_VERIFY(!life.isPanelVisible());
        QCOMPARE(life.visibilityTransition(), T::immediate);
    }

    void newUserTurnsFollowAgain()
    {
        using G = ConversationScrollState::Geometry;
        ConversationScrollBox box;
        // Marks the scrolling as the user's own, so the upward move in the next line counts as
        // leaving the end and not as a layout change.
        box.phaseChanged(ConversationScrollState::Phase::interacting);
        // With 2000 of content and 400 in view, 1600 is the end. Moving from there to 1000 stops
        // the following and asks for no scroll.
        QVERIFY(!box.geometryChanged(G { 2000, 400, 1600, 0 }, G { 2000, 400, 1000, 0 }));
        QVERIFY(!box.state.isFollowing);
        QVERIFY(!box.turnsChanged(false)); // an assistant turn leaves a detached view alone
        // A message from the user brings the view back to the end and also drops the scrolling
        // mark, so an unfinished gesture does not hold it back.
        QVERIFY(box.turnsChanged(true));
        QVERIFY(box.state.isFollowing);
        QVERIFY(!box.state.isUserScrolling);
        // The content grows from 2000 to 2100 while the offset stays at 1600. Following is on
        // again, so the box asks to be scrolled to the new end.
        QVERIFY(box.geometryChanged(G { 2000, 400, 1600, 0 }, G { 2100, 400, 1600, 0 }));
    }
};

// No window is built in these tests, so a core application is enough and they run without a
// display. It still supplies the event loop that the delayed steps need.
QTEST_GUILESS_MAIN(ComposerLogicTest)
#include "composerlogictest.moc"
