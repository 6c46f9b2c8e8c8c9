// The Slack texts the models read and the tools' input readers: markup to plain text, message
// lines and day headings, counts, timestamps, channel references, result texts and the draft JSON.
#include "integrations/slack/SlackToolLogic.h"

#include "conversation/ReviewDraftCoding.h"
#include "integrations/slack/SlackTools.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks pure text and JSON conversions by comparing whole results, with no connection or event
// loop. Inputs are written as raw JSON and pass through this helper, while user names come from
// small id-to-name maps given to each call. Text that fails to parse gives an empty object here,
// so a typo in a fixture looks like missing fields and not like a parse error. Times are read in
// one fixed zone, which keeps the expected strings the same on every machine.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The zone decides the day as well as the hour: 1721774400 is 22:40 on 23 July 2024 here, but
// would be 00:40 on the 24th two hours further east.
const QTimeZone utc = QTimeZone::utc();

} // namespace

class SlackToolLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows run with U2 known as Bob. The name from the map beats the label inside the markup,
    // and an unknown id becomes "someone" even if a label is there.
    void markupBecomesPlainText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("text");
        QTest::newRow("mention") << u"Hi <@U2|bob>"_s << u"Hi @Bob"_s;
        QTest::newRow("unknown mention") << u"Hi <@U9|bob>"_s << u"Hi @someone"_s;
        QTest::newRow("labelled link") << u"see <https://a.example/x|the doc>"_s << u"see the doc"_s;
        QTest::newRow("bare link") << u"<https://a.example/x>"_s << u"https://a.example/x"_s;
        QTest::newRow("named channel") << u"<#C0421ABCD|eng>"_s << u"#eng"_s;
        QTest::newRow("unnamed channel") << u"<#C0421ABCD>"_s << u"#channel"_s;
        // Only the broadcast is rewritten; the subteam form passes through unchanged.
        QTest::newRow("broadcast") << u"<!here> and <!subteam^S1>"_s << u"@here and <!subteam^S1>"_s;
        QTest::newRow("entities") << u"a &lt; b &amp;&amp; c &gt; d"_s << u"a < b && c > d"_s;
        // The ampersand entity has to be decoded last. Decoded first, this input would become
        // "&lt;" and then "<", losing an entity the writer had typed as text.
        QTest::newRow("entity order") << u"&amp;lt;"_s << u"&lt;"_s;
        QTest::newRow("other scheme") << u"<mailto:a@b.example|mail>"_s << u"<mailto:a@b.example|mail>"_s;
        // An empty label leaves links and channels as raw markup, since there is nothing to show
        // for them, but a mention still resolves because its name comes from the map.
        QTest::newRow("empty labels") << u"<https://a.example|> <#C1|> <@U2|>"_s << u"<https://a.example|> <#C1|> @Bob"_s;
        // Mentions must be replaced before links. Otherwise the link would end at the mention's
        // own closing bracket and leave a stray one behind.
        QTest::newRow("mention in a label") << u"<https://a.example|see <@U2>>"_s << u"see @Bob"_s;
        // A mention without its own closing bracket must not run on to the one that ends the
        // channel.
        QTest::newRow("unclosed mention") << u"<@U2 and <#C1|eng>"_s << u"<@U2 and #eng"_s;
    }

    // The inserted name is not escaped: U1 first gives "@<!here> &amp; co hi", then the broadcast
    // and entity steps rewrite the name as well, hence the double at sign.
    void namesWithMarkupAreReadByTheLaterRules()
    {
        QCOMPARE(SlackClient::plainText(u"<@U1> hi"_s, { { u"U1"_s, u"<!here> &amp; co"_s } }), u"@@here & co hi"_s);
    }
    void markupBecomesPlainText()
    {
        QFETCH(QString, markup);
        QFETCH(QString, text);
        QCOMPARE(SlackClient::plainText(markup, { { u"U2"_s, u"Bob"_s } }), text);
    }

    void referencedUsersAreAuthorsAndMentions()
    {
        // The empty author is skipped. In the last text U4's label runs to the first closing
        // bracket and swallows U5, U6 has a space before its bracket, and U7 is never closed, so
        // only U4 is collected.
        const QList<QJsonObject> messages { object(R"({"user":"U1","text":"ping <@U2> and <@U3|c>"})"),
            object(R"({"user":"","text":""})"), object(R"({"text":"<@U4|<@U5> <@U6 x> <@U7|"})") };
        QCOMPARE(SlackClient::referencedUserIDs(messages), (QSet<QString> { u"U1"_s, u"U2"_s, u"U3"_s, u"U4"_s }));
    }

    void messageLines_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("time and day") << R"({"ts":"1721774400.000200","user":"U1","text":"hi"})"_ba
                                      << u"[22:40] @Ada: hi"_s;
        // The thread timestamp equals the message's own, which marks a parent: it gets a reply
        // count and no arrow. The next row differs by 60 seconds, so it is a reply and gets the
        // arrow.
        QTest::newRow("parent with one reply")
            << R"({"ts":"1721774400.1","thread_ts":"1721774400.1","reply_count":1,"user":"U1","text":"q"})"_ba
            << u"[22:40] @Ada: q (1 reply in thread)"_s;
        QTest::newRow("reply")
            << R"({"ts":"1721774460.1","thread_ts":"1721774400.1","username":"bob","text":"Thanks!"})"_ba
            << u"[22:41] \u21B3 @bob: Thanks!"_s;
        // A message with a bot id but no user or username is shown as from the app; one with none
        // of the three is from "someone".
        QTest::newRow("bot") << R"({"ts":"1721774400","bot_id":"B1","text":"Deploy finished"})"_ba
                             << u"[22:40] @app: Deploy finished"_s;
        // Text of only spaces counts as empty, so the line falls back to the file count.
        QTest::newRow("two files") << R"({"ts":"1721774400","text":"  ","files":[{},{}]})"_ba
                                   << u"[22:40] @someone: (shared 2 files)"_s;
        QTest::newRow("one file") << R"({"ts":"1721774400","files":[{}]})"_ba << u"[22:40] @someone: (shared 1 file)"_s;
        QTest::newRow("nothing") << R"({"ts":"1721774400","text":""})"_ba << u"[22:40] @someone: (no text)"_s;
        // A timestamp that can't be read costs only the time: a dash takes its place and the rest
        // of the line stays.
        QTest::newRow("bad ts") << R"({"ts":"soon","user":"U1","text":"x"})"_ba << u"[\u2014] @Ada: x"_s;
        QTest::newRow("many replies") << R"({"ts":"1721774400","reply_count":4,"text":"x"})"_ba
                                      << u"[22:40] @someone: x (4 replies in thread)"_s;
    }
    void messageLines()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, line);
        QCOMPARE(SlackToolLogic::messageLine(object(message), { { u"U1"_s, u"Ada"_s } }, utc), std::optional(line));
    }

    void daysGetHeadingsSeparatedByOneBlankLine()
    {
        // Newest first, as history comes.
        const QList<QJsonObject> messages { object(R"({"ts":"1721815320","user":"U2","files":[{}]})"),
            object(R"({"ts":"1721726100","user":"U1","text":"Shipping the fix today","reply_count":2})"),
            object(R"({"text":"no ts"})") };
        // The output runs oldest first, the reverse of the input, with a heading at each new day.
        // The message without a timestamp is left out altogether, as it belongs to no day.
        QCOMPARE(SlackToolLogic::messagesText(messages, { { u"U1"_s, u"Alice"_s }, { u"U2"_s, u"Bob"_s } }, true, utc),
            u"\u2014 Tuesday 2024-07-23 \u2014\n[09:15] @Alice: Shipping the fix today (2 replies in thread)\n\n"
            "\u2014 Wednesday 2024-07-24 \u2014\n[10:02] @Bob: (shared 1 file)"_s);
        QCOMPARE(SlackToolLogic::messagesText({}, {}, true, utc), QString());
    }

    // The reader is called with 15 as the fallback and 200 as the upper limit. Values that are not
    // whole numbers give the fallback, while whole numbers out of bounds are clamped to 1 or 200.
    void counts_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("count");
        QTest::newRow("missing") << "{}"_ba << 15;
        // Digits in a string are accepted, but not with a space before them, so this gives 15 and
        // not 20.
        QTest::newRow("leading space") << R"({"limit":" 20"})"_ba << 15;
        QTest::newRow("letters") << R"({"limit":"ten"})"_ba << 15;
        QTest::newRow("number") << R"({"limit":20})"_ba << 20;
        QTest::newRow("digits") << R"({"limit":"20"})"_ba << 20;
        QTest::newRow("zero") << R"({"limit":0})"_ba << 1;
        QTest::newRow("negative") << R"({"limit":"-3"})"_ba << 1;
        QTest::newRow("over") << R"({"limit":5000})"_ba << 200;
        QTest::newRow("fraction") << R"({"limit":2.5})"_ba << 15;
        // A number too large to convert is treated as unreadable and gives 15, unlike 5000, which
        // converts and is cut to 200.
        QTest::newRow("out of range") << R"({"limit":"99999999999999999999"})"_ba << 15;
    }
    void counts()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, count);
        QCOMPARE(SlackToolLogic::count(object(input), u"limit"_s, 15, 200), count);
    }

    void readersCheckTheirFields_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("result");
        const QString malformed
            = u"'thread_ts' must be a Slack message timestamp like 1721774400.000200 \u2014 get one from slack_read_channel."_s;
        // The fraction is required here, although message lines accept a timestamp without one.
        QTest::newRow("no fraction") << R"({"channel":"C0421ABCD","text":"x","thread_ts":"1721774400"})"_ba
                                     << malformed;
        // Each field is trimmed and the channel loses its leading hash before the draft is made.
        QTest::newRow("padded ts") << R"({"channel":"#eng","text":" hi ","thread_ts":" 1721774400.000200 "})"_ba
                                   << u"eng|hi|1721774400.000200"_s;
        QTest::newRow("no thread") << R"({"channel":"eng","text":"hi"})"_ba << u"eng|hi|-"_s;
        QTest::newRow("blank text") << R"({"channel":"eng","text":"  \n"})"_ba << u"Missing required field 'text'."_s;
        // Trimming and removing the hash leave nothing, so the channel counts as missing.
        QTest::newRow("no channel") << R"({"channel":" # ","text":"hi"})"_ba << u"Missing required field 'channel'."_s;
        // A number is not turned into text; it gets the same error as an absent channel.
        QTest::newRow("channel not text")
            << R"({"channel":5,"text":"hi"})"_ba << u"Missing required field 'channel'."_s;
    }
    void readersCheckTheirFields()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, result);
        QString got;
        // Success and failure end up in one string, so a row can expect either a joined draft,
        // with "-" for no thread, or the error message. Any other exception type escapes and fails
        // the test.
        try {
            const auto post = SlackToolLogic::postDraft(object(input));
            got = post.channel + u'|' + post.text + u'|' + post.threadTS.value_or(u"-"_s);
        } catch (const SlackToolLogic::ToolInputError &error) {
            got = error.message();
        }
        QCOMPARE(got, result);
    }

    void aRequiredThreadIsMissing()
    {
        // The last argument makes the thread required. A post draft without one is accepted
        // instead, as the "no thread" row shows.
        QVERIFY_THROWS_EXCEPTION(SlackToolLogic::ToolInputError,
            SlackToolLogic::threadTimestamp(object(R"({"channel":"C1"})"), u"thread_ts"_s, true));
        QVERIFY_THROWS_EXCEPTION(SlackToolLogic::ToolInputError, SlackToolLogic::query(object(R"({"query":"  "})")));
    }

    void idsAndNames()
    {
        // An id needs capitals and enough length: "C123" is too short, and the lower-case form of
        // a valid id is refused.
        QVERIFY(SlackToolLogic::looksLikeSlackID(u"C0421ABCD"_s));
        QVERIFY(!SlackToolLogic::looksLikeSlackID(u"general"_s));
        QVERIFY(!SlackToolLogic::looksLikeSlackID(u"C123"_s));
        QVERIFY(!SlackToolLogic::looksLikeSlackID(u"c0421abcd"_s));
        // Text that looks like an id is replaced by a general phrase, while a name keeps its
        // capitals and gains a hash.
        QCOMPARE(SlackTools::placeName(u"C0421ABCD"_s), u"the channel"_s);
        QCOMPARE(SlackTools::placeName(u"Eng"_s), u"#Eng"_s);
        QCOMPARE(SlackToolLogic::toolName(u"slack_post_message"_s),
            std::optional(SlackToolLogic::SlackToolName::postMessage));
        QCOMPARE(SlackToolLogic::toolName(u"slack_delete_message"_s), std::nullopt);
        QCOMPARE(SlackToolLogic::toolSpecs().size(), 5);
        // Qt's JSON readers return empty values for absent keys, so this passes both for an empty
        // list of required fields and for none at all.
        QCOMPARE(SlackToolLogic::toolSpecs()
                     .first()
                     .value(u"input_schema"_s)
                     .toObject()
                     .value(u"required"_s)
                     .toArray()
                     .size(),
            0);
    }

    void resultTexts()
    {
        QCOMPARE(SlackToolLogic::channelsText({ { u"C1"_s, u"ops"_s, true, true, std::nullopt } }),
            u"#ops (private) [id C1]"_s);
        QCOMPARE(SlackToolLogic::channelsText({}), u"You're not a member of any channels this token can see."_s);
        const SlackClient::SearchHit hit { u"eng"_s, QString(), u"ada"_s, u"Hi <@U2>"_s, u"1721774400.000200"_s,
            std::nullopt };
        // Each hit takes two lines, a heading and the indented text. The raw timestamp stays in
        // the heading beside the readable day, in the form the thread readers accept.
        QCOMPARE(SlackToolLogic::searchText({ hit }, { { u"U2"_s, u"Bob"_s } }, utc),
            u"#eng \u00B7 Tuesday 2024-07-23 \u00B7 @ada [ts 1721774400.000200]\n  Hi @Bob"_s);
        const TurnContext::Item item = SlackTools::contextItem(hit, { { u"U2"_s, u"Bob"_s } }, utc);
        QCOMPARE(item.id, u"-1721774400.000200"_s);
        // The title is the message's plain text, so mentions are resolved here by the same map as
        // in the search text.
        QCOMPARE(item.title, u"Hi @Bob"_s);
        QCOMPARE(item.detail, std::optional(u"#eng \u00B7 @ada \u00B7 Tuesday 2024-07-23"_s));
    }

    void draftsKeepTheirJSON()
    {
        const SlackMessageDraft post { u"C1"_s, u"#eng"_s, u"hi"_s, std::nullopt };
        const QByteArray json = ReviewDraftCoding::encode(post);
        // A draft without a thread omits the key instead of writing null, and decoding must turn
        // that absence back into an empty optional.
        QVERIFY(!QJsonDocument::fromJson(json).object().contains(u"threadTimestamp"_s));
        QCOMPARE(ReviewDraftCoding::decodeSlackDraft(json), std::optional(post));
        const SlackMessageDraft reply { u"C1"_s, u"#eng"_s, u"hi"_s, u"1721774400.000200"_s };
        QCOMPARE(ReviewDraftCoding::decodeSlackDraft(ReviewDraftCoding::encode(reply)), std::optional(reply));
    }

    void thePromptSectionNamesTheUser()
    {
        const QString section = SlackToolLogic::promptSection(u"ada"_s, u"Acme"_s);
        QVERIFY(section.startsWith(u"Slack: the user has connected Acme as @ada."_s));
        // Seven line breaks and none at the end make eight lines, so whoever joins this section to
        // other text must add the separator.
        QCOMPARE(section.count(u'\n'), 7);
        QVERIFY(!section.endsWith(u'\n'));
    }
};

// The class is declared in a source file, so its generated meta-object code has to be included
// below for the test to link.
QTEST_MAIN(SlackToolLogicTest)
#include "slacktoollogictest.moc"
