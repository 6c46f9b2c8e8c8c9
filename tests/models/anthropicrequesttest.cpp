// The Messages request body, byte for byte: cache markers, content blocks, tool order, size guard.
#include "base/json/OrderedJson.h"
#include "base/text/TokenEstimate.h"
#include "models/AnthropicClient.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using AnthropicClient::Message;

Q_DECLARE_METATYPE(AnthropicClient::Message)

namespace {

/// JSON written with single quotes for readability, as the real double-quoted text.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }

QByteArray jsonText(const QString &text) { return OrderedJson(text).toJson(); }

QByteArray compact(const QJsonValue &value) { return OrderedJson::write(value); }

const QByteArray systemBlock
    = q("[{'cache_control':{'type':'ephemeral'},'text':") + jsonText(AnthropicClient::defaultSystemPrompt()) + q(",'type':'text'}]");

} // namespace

class AnthropicRequestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void systemPromptIsTheFixedText()
    {
        const QString &text = AnthropicClient::defaultSystemPrompt();
        QCOMPARE(text.size(), 1874);
        QVERIFY(text.startsWith(u"You are Quorvel, an assistant built into the Linux desktop"_s));
        QVERIFY(text.contains(u"(\"help me with this\")"_s));
        QVERIFY(text.contains(u"<quorvel_turn_notes>. Follow them for that message.\n\nFormatting rules."_s));
        QVERIFY(text.endsWith(u"never a mix of explanation and code."_s));
    }

    void wholeBodyByteForByte()
    {
        const QJsonObject tool { { u"name"_s, u"read_note"_s }, { u"input_schema"_s, QJsonObject { { u"type"_s, u"object"_s } } },
            { u"description"_s, u"Reads a note / page"_s } };
        const QByteArray body = AnthropicClient::requestBody(
            { Message::plain(u"user"_s, u"Hi"_s), Message::plain(u"assistant"_s, u"Hello ✓"_s),
                Message::plain(u"user"_s, u"Go"_s) },
            AIModel::claudeSonnet, true, std::nullopt, true, { tool });
        const QByteArray expected = q("{'max_tokens':4096,'messages':[{'content':'Hi','role':'user'},"
                                      "{'content':'Hello ✓','role':'assistant'},"
                                      "{'content':[{'cache_control':{'type':'ephemeral'},'text':'Go','type':'text'}],'role':'user'}],"
                                      "'model':'")
            + AIModel(AIModel::claudeSonnet).rawValue().toUtf8() + q("','stream':true,'system':") + systemBlock
            + q(",'tools':[{'name':'web_search','type':'web_search_20260209'},"
                "{'description':'Reads a note / page','input_schema':{'type':'object'},'name':'read_note'}]}");
        QCOMPARE(body, expected);
    }

    void toolListPresence_data()
    {
        QTest::addColumn<bool>("webSearch");
        QTest::addColumn<int>("tools");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("neither") << false << 0 << QStringList();
        QTest::newRow("web search only") << true << 0 << QStringList { u"web_search"_s };
        QTest::newRow("tools only") << false << 2 << QStringList { u"t0"_s, u"t1"_s };
        QTest::newRow("search first") << true << 2 << QStringList { u"web_search"_s, u"t0"_s, u"t1"_s };
    }

    void toolListPresence()
    {
        QFETCH(bool, webSearch);
        QFETCH(int, tools);
        QFETCH(QStringList, names);
        QList<QJsonObject> specs;
        for (int i = 0; i < tools; ++i)
            specs.append(QJsonObject { { u"name"_s, u"t%1"_s.arg(i) } });
        const QJsonObject body = QJsonDocument::fromJson(AnthropicClient::requestBody(
            { Message::plain(u"user"_s, u"x"_s) }, AIModel::claudeHaiku55, false, std::nullopt, webSearch, specs)).object();
        QCOMPARE(body.contains(u"tools"_s), !names.isEmpty());
        QStringList sent;
        for (const QJsonValue &tool : body.value(u"tools"_s).toArray())
            sent.append(tool[u"name"_s].toString());
        QCOMPARE(sent, names);
        QCOMPARE(body.keys(), (names.isEmpty()
                     ? QStringList { u"max_tokens"_s, u"messages"_s, u"model"_s, u"stream"_s, u"system"_s }
                     : QStringList { u"max_tokens"_s, u"messages"_s, u"model"_s, u"stream"_s, u"system"_s, u"tools"_s }));
    }

    void messageContentCases_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<bool>("isLast");
        QTest::addColumn<QByteArray>("content");

        QTest::newRow("plain, not last") << Message::plain(u"user"_s, u"a"_s) << false << q("'a'");
        QTest::newRow("plain, last") << Message::plain(u"user"_s, u"a"_s) << true
                                     << q("[{'cache_control':{'type':'ephemeral'},'text':'a','type':'text'}]");

        Message image = Message::plain(u"user"_s, QString());
        image.images = { { u"image/png"_s, u"iVBO"_s } };
        QTest::newRow("image, last: empty text first, no marker")
            << image << true
            << q("[{'text':'','type':'text'},{'source':{'data':'iVBO','media_type':'image/png','type':'base64'},'type':'image'}]");

        Message use = Message::plain(u"assistant"_s, u"Looking"_s);
        use.toolUses = { { u"toolu_1"_s, u"find"_s, u"[1,2]"_s }, { u"toolu_2"_s, u"open"_s, u"{\"b\":1,\"a\":[true]}"_s } };
        use.images = { { u"image/png"_s, u"dropped"_s } };
        QTest::newRow("tool uses: text first, array input becomes {}, images dropped")
            << use << false
            << q("[{'text':'Looking','type':'text'},{'id':'toolu_1','input':{},'name':'find','type':'tool_use'},"
                          "{'id':'toolu_2','input':{'a':[true],'b':1},'name':'open','type':'tool_use'}]");

        Message result = Message::plain(u"user"_s, QString());
        result.toolResults = { { u"toolu_1"_s, u"no such file"_s, true }, { u"toolu_2"_s, u"ok"_s, false } };
        QTest::newRow("failed and good result, last: marker on the last block")
            << result << true
            << q("[{'content':'no such file','is_error':true,'tool_use_id':'toolu_1','type':'tool_result'},"
                          "{'cache_control':{'type':'ephemeral'},'content':'ok','tool_use_id':'toolu_2','type':'tool_result'}]");

        Message notJson = Message::plain(u"assistant"_s, QString());
        notJson.toolUses = { { u"t"_s, u"n"_s, u"{broken"_s } };
        QTest::newRow("input that is not JSON") << notJson << false
                                                << q("[{'id':'t','input':{},'name':'n','type':'tool_use'}]");
    }

    void messageContentCases()
    {
        QFETCH(Message, message);
        QFETCH(bool, isLast);
        QFETCH(QByteArray, content);
        QCOMPARE(compact(AnthropicClient::messageContent(message, isLast)), content);
    }

    void lastMessageWithImageCarriesOnlyTheSystemMarker()
    {
        Message image = Message::plain(u"user"_s, u"What is this?"_s);
        image.images = { { u"image/jpeg"_s, u"/9j/"_s } };
        const QByteArray body = AnthropicClient::requestBody(
            { Message::plain(u"user"_s, u"earlier"_s), image }, AIModel::claudeHaiku55, true, std::nullopt, false, {});
        QCOMPARE(body.count("cache_control"), 1);
        QVERIFY(body.contains(q("'system':[{'cache_control'")));
    }

    void contextAppendedUnlessBlank_data()
    {
        QTest::addColumn<std::optional<QString>>("context");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("none") << std::optional<QString>() << QString();
        QTest::newRow("blank") << std::optional<QString>(u"  \n\t \n"_s) << QString();
        QTest::newRow("kept untrimmed") << std::optional<QString>(u"  Screen: mail\n"_s)
                                        << u"\n\nContext for this conversation:\n  Screen: mail\n"_s;
    }

    void contextAppendedUnlessBlank()
    {
        QFETCH(std::optional<QString>, context);
        QFETCH(QString, suffix);
        QCOMPARE(AnthropicClient::systemText(context), QString(AnthropicClient::defaultSystemPrompt() + suffix));
    }

    void estimateCountsToolsLast()
    {
        Message message = Message::plain(u"user"_s, u"abc"_s);
        message.toolUses = { { u"i"_s, u"n"_s, u"{\"q\":1}"_s } };
        message.toolResults = { { u"i"_s, u"res"_s, false } };
        const QJsonObject tool { { u"name"_s, u"t"_s } };
        const qsizetype expected = estimatedTokenCount(u"abc{\"q\":1}res\n\n[{\"name\":\"t\"}]"_s);
        QCOMPARE(AnthropicClient::estimatedPromptTokens({ message }, { tool }), expected);
        QCOMPARE(AnthropicClient::estimatedPromptTokens({ message }, {}), estimatedTokenCount(u"abc{\"q\":1}res\n\n"_s));
    }

    void oversizedPromptRefusedBeforeTheKey()
    {
        // Refused whatever the keyring holds: the guard runs first.
        const QString huge(200000, u'w');
        try {
            (void)AnthropicClient::makeRequest({ Message::plain(u"user"_s, huge) }, AIModel::claudeHaiku55, true, std::nullopt, false, std::nullopt);
            QFAIL("no error");
        } catch (const AnthropicError &error) {
            QCOMPARE(error.kind(), AnthropicError::Case::promptTooLarge);
            QCOMPARE(error.limit(), 24000);
            QCOMPARE(QString::fromUtf8(error.what()),
                u"Prompt is too large: estimated %1 tokens, limit 24000."_s.arg(error.estimated()));
            QVERIFY(error.estimated() > 24000);
        }
    }
};

QTEST_GUILESS_MAIN(AnthropicRequestTest)
#include "anthropicrequesttest.moc"
