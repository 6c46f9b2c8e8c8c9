// Gemini's wire shapes: conversation contents, tool-result names, schema cleaning, function
// declarations and the function calls read from streamed chunks.
#include "models/gemini/GeminiToolTranslation.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using AnthropicClient::Message;
using AnthropicClient::ToolResultBlock;
using AnthropicClient::ToolUseBlock;
using GeminiToolTranslation::StreamedCall;

Q_DECLARE_METATYPE(QList<Message>)
Q_DECLARE_METATYPE(QList<StreamedCall>)

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}
QByteArray compact(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

Message withUses(QString content, QList<ToolUseBlock> uses)
{
    Message message = Message::plain(u"assistant"_s, std::move(content));
    message.toolUses = std::move(uses);
    return message;
}

Message withResults(QString content, QList<ToolResultBlock> results)
{
    Message message = Message::plain(u"user"_s, std::move(content));
    message.toolResults = std::move(results);
    return message;
}

} // namespace

class GeminiTranslationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contents_data()
    {
        QTest::addColumn<QList<Message>>("messages");
        QTest::addColumn<QByteArray>("expected");

        Message picture = Message::plain(u"user"_s, u"hi"_s);
        picture.images = { { u"image/png"_s, u"iVBORw0"_s } };
        QTest::newRow("plain with image, empty assistant")
            << QList<Message> { picture, Message::plain(u"assistant"_s, QString()),
                   Message::plain(u"system"_s, u"s"_s) }
            << QByteArray(
                   R"([{"parts":[{"text":"hi"},{"inline_data":{"data":"iVBORw0","mime_type":"image/png"}}],"role":"user"},)"
                   R"({"parts":[{"text":""}],"role":"model"},{"parts":[{"text":"s"}],"role":"user"}])");

        Message usesWithImage
            = withUses(QString(), { { u"a"_s, u"search_vault"_s, u"{\"q\":1}"_s }, { u"b"_s, u"list"_s, u"[1]"_s } });
        usesWithImage.role = u"user"_s;
        usesWithImage.images = { { u"image/png"_s, u"x"_s } };
        QTest::newRow("tool uses without text, bad input")
            << QList<Message> { usesWithImage }
            << QByteArray(R"([{"parts":[{"functionCall":{"args":{"q":1},"name":"search_vault"}},)"
                          R"({"functionCall":{"args":{},"name":"list"}}],"role":"model"}])");
        QTest::newRow("tool use with text, unparsable input") << QList<Message> {
            withUses(u"Checking."_s, { { u"a"_s, u"f"_s, u"{not json"_s } })
        } << QByteArray(R"([{"parts":[{"text":"Checking."},{"functionCall":{"args":{},"name":"f"}}],"role":"model"}])");
        QTest::newRow("results first, then text; error result")
            << QList<Message> { withUses(QString(), { { u"toolu_1"_s, u"read_note"_s, u"{}"_s } }),
                   withResults(
                       u"and?"_s, { { u"toolu_1"_s, u"note text"_s, false }, { u"other"_s, u"boom"_s, true } }) }
            << QByteArray(
                   R"([{"parts":[{"functionCall":{"args":{},"name":"read_note"}}],"role":"model"},)"
                   R"({"parts":[{"functionResponse":{"name":"read_note","response":{"result":"note text"}}},)"
                   R"({"functionResponse":{"name":"tool","response":{"result":"Error: boom"}}},{"text":"and?"}],"role":"user"}])");
        QTest::newRow("empty") << QList<Message>() << QByteArray("[]");
    }

    void contents()
    {
        QFETCH(QList<Message>, messages);
        QFETCH(QByteArray, expected);
        QCOMPARE(compact(GeminiClient::contents(messages)), expected);
    }

    void resultNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("recorded by an earlier use") << u"toolu_9"_s << u"recorded_tool"_s;
        QTest::newRow("recorded wins over the id") << u"gemini-call-0-other"_s << u"recorded_again"_s;
        QTest::newRow("our id") << u"gemini-call-3-search_vault"_s << u"search_vault"_s;
        QTest::newRow("name with dashes") << u"gemini-call-12-get-open-tabs"_s << u"get-open-tabs"_s;
        QTest::newRow("index only") << u"gemini-call-3"_s << u"tool"_s;
        QTest::newRow("index and dash only") << u"gemini-call-3-"_s << u"tool"_s;
        QTest::newRow("prefix only") << u"gemini-call-"_s << u"tool"_s;
        QTest::newRow("foreign id") << u"call_abc"_s << u"tool"_s;
    }

    void resultNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        const QList<Message> messages { withUses(QString(), { { u"toolu_9"_s, u"recorded_tool"_s, u"{}"_s } }),
            withUses(QString(), { { u"gemini-call-0-other"_s, u"recorded_again"_s, u"{}"_s } }),
            withResults(QString(), { { id, u"r"_s, false } }) };
        const QJsonArray out = GeminiClient::contents(messages);
        QCOMPARE(out.last()[u"parts"_s][0][u"functionResponse"_s][u"name"_s].toString(), name);
        QCOMPARE(out.last()[u"parts"_s].toArray().size(), 1);
        QCOMPARE(out.last()[u"role"_s].toString(), u"user"_s);
    }

    void cleanSchema_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<QByteArray>("cleaned");
        QTest::newRow("unknown keys dropped at every level")
            << QByteArray(R"({"type":"object","title":"T","$schema":"x","additionalProperties":false,
                 "properties":{"q":{"type":"string","default":"a","examples":["b"]},"n":5},"required":["q","gone"]})")
            << QByteArray(R"({"properties":{"n":5,"q":{"type":"string"}},"required":["q","gone"],"type":"object"})");
        QTest::newRow("non-object properties dropped, odd items and anyOf kept") << QByteArray(
            R"({"properties":"none","items":true,"anyOf":"x"})") << QByteArray(R"({"anyOf":"x","items":true})");
        QTest::newRow("items and anyOf cleaned")
            << QByteArray(
                   R"({"type":"array","items":{"type":"object","const":1,"properties":{"a":{"format":"date","pattern":"x"}}},
                 "anyOf":[{"type":"string","maxLength":3},{"type":"null","enum":[null]}],"minItems":1,"maxItems":4})")
            << QByteArray(
                   R"({"anyOf":[{"type":"string"},{"enum":[null],"type":"null"}],"items":{"properties":{"a":{"format":"date"}},"type":"object"},"maxItems":4,"minItems":1,"type":"array"})");
        QTest::newRow("anyOf with a non-object copied unchanged")
            << QByteArray(R"({"anyOf":[{"type":"string","title":"t"},3]})")
            << QByteArray(R"({"anyOf":[{"title":"t","type":"string"},3]})");
        QTest::newRow("every allowed key kept")
            << QByteArray(
                   R"({"type":"number","format":"f","description":"d","nullable":true,"enum":[1],"minimum":0,"maximum":9})")
            << QByteArray(
                   R"({"description":"d","enum":[1],"format":"f","maximum":9,"minimum":0,"nullable":true,"type":"number"})");
    }

    void cleanSchema()
    {
        QFETCH(QByteArray, schema);
        QFETCH(QByteArray, cleaned);
        QCOMPARE(compact(GeminiToolTranslation::cleanSchema(QJsonDocument::fromJson(schema).object())), cleaned);
        QCOMPARE(GeminiToolTranslation::allowedSchemaKeys().size(), 13);
    }

    void declarations()
    {
        const QList<QJsonObject> specs {
            object(R"({"description":"No name"})"), object(R"({"name":"","description":"x"})"), object(R"({"name":7})"),
            object(R"({"name":"now","description":"","input_schema":{"type":"object","properties":{}}})"),
            object(R"({"name":"bare","input_schema":{"type":"object"}})"),
            object(
                R"({"name":"find","description":"Finds.","input_schema":{"type":"object","title":"x","properties":{"q":{"type":"string"}}}})")
        };
        const std::optional<QJsonArray> tools = GeminiToolTranslation::tools(specs);
        QVERIFY(tools);
        QCOMPARE(compact(*tools),
            QByteArray(
                R"([{"functionDeclarations":[{"name":"now"},{"name":"bare"},)"
                R"({"description":"Finds.","name":"find","parameters":{"properties":{"q":{"type":"string"}},"type":"object"}}]}])"));
        QVERIFY(!GeminiToolTranslation::tools(specs.mid(0, 3)));
        QVERIFY(!GeminiToolTranslation::tools({}));
    }

    void streamedCalls_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<StreamedCall>>("calls");
        const QByteArray two
            = R"({"candidates":[{"content":{"parts":[{"text":"a"},{"functionCall":{"name":"f","args":{"x":[1,"é"]}}},)"
              R"({"functionCall":{"name":""}},{"functionCall":{"args":{}}},{"functionCall":{"name":"g","args":"bad"}}]}},)"
              R"({"content":{"parts":[{"functionCall":{"name":"later"}}]}}]})";
        QTest::newRow("from zero") << two << 0
                                   << QList<StreamedCall> { { u"gemini-call-0-f"_s, u"f"_s, u"{\"x\":[1,\"é\"]}"_s },
                                          { u"gemini-call-1-g"_s, u"g"_s, u"{}"_s } };
        QTest::newRow("numbered on") << two << 2
                                     << QList<StreamedCall> { { u"gemini-call-2-f"_s, u"f"_s, u"{\"x\":[1,\"é\"]}"_s },
                                            { u"gemini-call-3-g"_s, u"g"_s, u"{}"_s } };
        QTest::newRow("no candidates") << QByteArray(R"({"candidates":"x"})") << 0 << QList<StreamedCall>();
        QTest::newRow("a part that is not an object")
            << QByteArray(R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"f"}},"text"]}}]})") << 0
            << QList<StreamedCall>();
        QTest::newRow("parts not a list")
            << QByteArray(R"({"candidates":[{"content":{"parts":{}}}]})") << 0 << QList<StreamedCall>();
    }

    void streamedCalls()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(int, start);
        QFETCH(QList<StreamedCall>, calls);
        QCOMPARE(GeminiToolTranslation::streamedCalls(QJsonDocument::fromJson(chunk).object(), start), calls);
    }
};

QTEST_GUILESS_MAIN(GeminiTranslationTest)
#include "geminitranslationtest.moc"
