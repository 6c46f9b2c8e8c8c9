/*
 * Pins down the pure text functions behind the mail tools: reading the tool input, wording the
 * results, turning HTML into text, tidying a body and cutting a long one. No server, account or
 * shared state is involved, so the slots can run in any order. Most slots are fed by a data
 * function of the same name, whose rows give an input and the exact text or number expected. The
 * wording is compared in full, so a change to a message in the logic needs the same change here.
 */
#include "integrations/google/GoogleMailLogic.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using GoogleMailLogic::MailMessage;

class GoogleMailLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchInputReadsTheCount_data()
    {
        QTest::addColumn<QJsonValue>("maxResults");
        QTest::addColumn<int>("expected");
        // Counts that can be read end up between 1 and 15, and whatever can't be read falls back
        // to 15. A result of 15 can thus mean either the upper bound or the default.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 15;
        QTest::newRow("zero becomes 1") << QJsonValue(0) << 1;
        QTest::newRow("negative becomes 1") << QJsonValue(-3) << 1;
        QTest::newRow("negative text becomes 1") << QJsonValue(u"-3"_s) << 1;
        QTest::newRow("above the bound") << QJsonValue(100) << 15;
        // The cut comes before the bounds apply: 7.9 becomes 7, which is in range and stays.
        QTest::newRow("fraction cut toward zero") << QJsonValue(7.9) << 7;
        QTest::newRow("digits text") << QJsonValue(u"7"_s) << 7;
        QTest::newRow("plus sign text") << QJsonValue(u"+7"_s) << 7;
        // Text has to be a number from its first character on. A sign is accepted, but a space is
        // not skipped, so " 7" falls back to 15 while "+7" gives 7.
        QTest::newRow("leading space text") << QJsonValue(u" 7"_s) << 15;
        QTest::newRow("word text") << QJsonValue(u"seven"_s) << 15;
        QTest::newRow("beyond 64 bits") << QJsonValue(u"99999999999999999999"_s) << 15;
        // Far beyond what an int can hold, so it has to be handled before any conversion to one.
        QTest::newRow("huge number") << QJsonValue(1e300) << 15;
        QTest::newRow("list") << QJsonValue(QJsonArray { 3 }) << 15;
        QTest::newRow("object") << QJsonValue(QJsonObject { { u"n"_s, 3 } }) << 15;
        QTest::newRow("bool") << QJsonValue(true) << 15;
    }
    void searchInputReadsTheCount()
    {
        QFETCH(QJsonValue, maxResults);
        QFETCH(int, expected);
        // The blanks around the query are there in every row, so trimming is checked along with
        // each count.
        QJsonObject input { { u"query"_s, u"  from:ada  \n"_s } };
        // The "absent" row leaves the key out altogether, as a caller who doesn't give a count
        // would.
        if (!maxResults.isUndefined())
            input.insert(u"max_results"_s, maxResults);
        const GoogleMailLogic::SearchInput read = GoogleMailLogic::searchInput(input);
        QCOMPARE(read.maxResults, expected);
        QCOMPARE(read.query, u"from:ada"_s);
    }

    void inputReadersRefuse_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("query missing") << true << QJsonObject() << u"search_email requires a \"query\" string."_s;
        QTest::newRow("query a number") << true << QJsonObject { { u"query"_s, 3 } }
                                        << u"search_email requires a \"query\" string."_s;
        // A blank query is a string, so it passes the type check and fails only after trimming,
        // with a message of its own. A missing key and a wrong type share the other message.
        QTest::newRow("query blank") << true << QJsonObject { { u"query"_s, u" \n\t "_s } }
                                     << u"search_email requires a non-empty \"query\"."_s;
        QTest::newRow("id missing") << false << QJsonObject() << u"read_email requires a \"message_id\" string."_s;
        QTest::newRow("id a number") << false << QJsonObject { { u"message_id"_s, 42 } }
                                     << u"read_email requires a \"message_id\" string."_s;
        QTest::newRow("id blank") << false << QJsonObject { { u"message_id"_s, u"  "_s } }
                                  << u"read_email requires a non-empty \"message_id\"."_s;
    }
    void inputReadersRefuse()
    {
        QFETCH(bool, search);
        QFETCH(QJsonObject, input);
        QFETCH(QString, message);
        try {
            if (search)
                (void)GoogleMailLogic::searchInput(input);
            else
                (void)GoogleMailLogic::messageIDInput(input);
            // Reached only if the reader returned normally. An exception of another type is not
            // caught here, so it fails the test too.
            QFAIL("the input was accepted");
        } catch (const GoogleToolLogic::ToolInputError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void messageIDIsTrimmed()
    {
        QCOMPARE(GoogleMailLogic::messageIDInput({ { u"message_id"_s, u" 42\n"_s } }), u"42"_s);
    }

    void resultTexts_data()
    {
        MailMessage full;
        full.id = u"42"_s;
        full.subject = u"Lunch"_s;
        full.from = u"Ada <ada@example.com>"_s;
        full.to = u"grace@example.com"_s;
        full.date = u"Wed, 17 Jul 2024 09:30"_s;
        full.snippet = u"See you at noon"_s;
        // Only the id is set, which shows that a line without a value is left out rather than
        // printed empty.
        MailMessage bare;
        bare.id = u"7"_s;

        // The texts are built while the rows are made, so the test itself only compares two
        // strings.
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no match") << GoogleMailLogic::searchResultText({}, u"from:ada"_s)
                                  << u"No messages matched from:ada. Try a broader query — Gmail search operators like "
                                     "from:, subject:, has:attachment and newer_than:7d all work."_s;
        QTest::newRow("one message, every line")
            << GoogleMailLogic::searchResultText({ full }, u"lunch"_s)
            << u"1 message matching lunch:\n\n1. [id: 42]\n   Subject: Lunch\n   From: Ada <ada@example.com>\n"
               "   Date: Wed, 17 Jul 2024 09:30\n   See you at noon\n\nCall read_email with one of the ids above to "
               "read a message in full."_s;
        // Two entries also check the plural, the numbering and the blank line between entries. A
        // single message reads "1 message".
        QTest::newRow("two messages, a bare entry")
            << GoogleMailLogic::searchResultText({ bare, bare }, u"x"_s)
            << u"2 messages matching x:\n\n1. [id: 7]\n\n2. [id: 7]\n\nCall read_email with one of the ids above to "
               "read a message in full."_s;
        MailMessage withBody = full;
        withBody.body = u"Hello"_s;
        QTest::newRow("full message")
            << GoogleMailLogic::messageText(withBody)
            << u"Subject: Lunch\nFrom: Ada <ada@example.com>\nTo: grace@example.com\nDate: Wed, 17 Jul 2024 09:30\n"
               "Message id: 42\n\nHello"_s;
        // A body set to an empty string and one never set must read the same, so this row and the
        // next expect one placeholder.
        MailMessage emptyBody = bare;
        emptyBody.body = QString();
        QTest::newRow("empty body, no other lines")
            << GoogleMailLogic::messageText(emptyBody) << u"Message id: 7\n\n[This message has no readable text body.]"_s;
        QTest::newRow("no body") << GoogleMailLogic::messageText(bare)
                                 << u"Message id: 7\n\n[This message has no readable text body.]"_s;
    }
    void resultTexts()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    void htmlAndCleanUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The whole block becomes one space, the opening p tag vanishes and the closing one
        // becomes a line break, which gives " Hi\n".
        QTest::newRow("one-line style block goes") << u"html"_s << u"<style>p{color:red}</style><p>Hi</p>"_s << u" Hi\n"_s;
        // A block is dropped with its contents only when it opens and closes on one line. Here
        // just the two tags go and the rule between them stays as text.
        QTest::newRow("multi-line style keeps its rules")
            << u"html"_s << u"<style>\np{color:red}\n</style>Hi"_s << u"\np{color:red}\nHi"_s;
        // Head and script each leave one space, hence the two before "A".
        QTest::newRow("script and head on one line")
            << u"html"_s << u"<HEAD><title>t</title></HEAD><SCRIPT>x()</SCRIPT>A"_s << u"  A"_s;
        QTest::newRow("line-ending tags in capitals") << u"html"_s << u"a<BR>b</P>c</li>d<br/>e"_s << u"a\nb\nc\nd\ne"_s;
        QTest::newRow("tags go, entities decode")
            << u"html"_s << u"<b>Tom &AMP; Jerry</b> &lt;3 &nbsp;&quot;x&quot; &#39;y&apos;"_s
            << u"Tom & Jerry <3  \"x\" 'y'"_s;
        // The result of decoding must not be decoded again: &amp;lt; stands for the literal text
        // &lt; and must not end up as a bare <.
        QTest::newRow("doubly escaped decodes once") << u"entities"_s << u"&amp;lt;"_s << u"&lt;"_s;
        QTest::newRow("other entities stay") << u"entities"_s << u"&eacute;&#233;&copy;"_s << u"&eacute;&#233;&copy;"_s;
        // The carriage return and the line feed each end a line, so every CRLF leaves an empty
        // piece between two lines, seen as one blank line.
        QTest::newRow("CRLF leaves a blank line") << u"clean"_s << u"a\r\nb\r\nc"_s << u"a\n\nb\n\nc"_s;
        QTest::newRow("blank runs become one") << u"clean"_s << u"a\n\n\n\nb"_s << u"a\n\nb"_s;
        // Split and trimmed, the pieces are empty, a, empty, b, c, empty, empty. The line
        // separator U+2028 counts as a break, the inner empty piece stays as a blank line, and the
        // ends are dropped.
        QTest::newRow("pieces trimmed, ends trimmed")
            << u"clean"_s << u"\n \t a \t\n  \n b\u2028c \n\n"_s << u"a\n\nb\nc"_s;
        QTest::newRow("all blank") << u"clean"_s << u" \n\t\n"_s << QString();
    }
    void htmlAndCleanUp()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Any kind other than "html" and "entities" runs cleanBodyText, so a mistyped kind in a
        // new row would test the wrong function.
        const QString built = kind == u"html"_s ? GoogleMailLogic::htmlToText(input)
            : kind == u"entities"_s             ? GoogleMailLogic::decodeEntities(input)
                                                : GoogleMailLogic::cleanBodyText(input);
        QCOMPARE(built, expected);
    }

    void truncateBodyCutsAtTheLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString exact(6000, u'a');
        QTest::newRow("exactly 6000 stays") << exact << exact;
        // The limit is inclusive. The notice gives the length before the cut, 6001, not the 6000
        // characters kept.
        QTest::newRow("6001 is cut") << exact + u'b'
                                     << exact + u"\n\n[Message truncated — 6001 characters total. Ask to read a specific "
                                                "part if you need more.]"_s;
        // An emoji with a skin tone is one character of four code units.
        const QString emoji = u"\U0001F44D\U0001F3FD"_s;
        QString emojis;
        for (int i = 0; i < 6001; ++i)
            emojis += emoji;
        // 6001 emojis are 24004 code units, and the first 24000 are kept. Counting code units
        // instead would keep only 1500 emojis and report a total of 24004.
        QTest::newRow("counted in user-perceived characters")
            << emojis
            << emojis.left(6000 * 4) + u"\n\n[Message truncated — 6001 characters total. Ask to read a specific part if "
                                       "you need more.]"_s;
    }
    void truncateBodyCutsAtTheLimit()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(GoogleMailLogic::truncateBody(text), expected);
    }
};

QTEST_GUILESS_MAIN(GoogleMailLogicTest)
#include "googlemaillogictest.moc"
