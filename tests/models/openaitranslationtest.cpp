// The OpenAI wire forms of canonical messages and tool specifications, and the assembly of tool
// calls streamed in fragments.
#include "ClientTestSupport.h"

#include "models/ConversationMessage.h"
#include "models/OpenAIToolStreamAssembler.h"
#include "models/OpenAIToolTranslation.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace OpenAIToolTranslation;
using Delta = OpenAIToolStreamAssembler::Delta;
using Chunk = AssistantStreamChunk;

namespace {

// Turns a JSON literal into the expected array. Malformed text, or a document that isn't an array,
// yields an empty array without any error, so a typo in an expected literal appears as a mismatch
// against [].
QJsonArray parsedArray(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

Turn textTurn(const QString &role, const QString &text)
{
    Turn turn;
    turn.role = role;
    turn.text = text;
    return turn;
}

} // namespace

// QTest data tables store their values by metatype, and these declarations name the list types
// used as columns. The macro belongs at global scope, which is why it stands after the anonymous
// namespace closes.
Q_DECLARE_METATYPE(QList<Turn>)
Q_DECLARE_METATYPE(QList<Delta>)
Q_DECLARE_METATYPE(QList<ToolCallRequest>)

class OpenAITranslationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A message's tool uses become the turn's calls field by field, and its replay items stay raw
    // JSON strings. The table rows below therefore build turns directly instead of starting from
    // messages.
    void turnCarriesEveryListButTheDisplay()
    {
        AnthropicClient::Message message = AnthropicClient::Message::plain(u"assistant"_s, u"Checking"_s);
        message.toolUses = { { u"call_9"_s, u"search"_s, u"{\"q\":1}"_s } };
        message.replayItems = { u"{\"type\":\"reasoning\"}"_s };
        const Turn made = turn(message);
        QCOMPARE(made.role, u"assistant"_s);
        QCOMPARE(made.calls, (QList<Call> { { u"call_9"_s, u"search"_s, u"{\"q\":1}"_s } }));
        QCOMPARE(made.replayItems, message.replayItems);
    }

    void bothForms_data()
    {
        QTest::addColumn<QList<Turn>>("turns");
        QTest::addColumn<QJsonArray>("chat");
        QTest::addColumn<QJsonArray>("responses");

        Turn results = textTurn(u"user"_s, u"Here is what I found"_s);
        // The third field marks a failed result. Both wire forms express it only as a prefix on
        // the text, so "boom" is sent as "Error: boom" while "fine" is unchanged. Each result
        // becomes its own item, in order and ahead of the turn's text.
        results.results = { { u"c1"_s, u"boom"_s, true }, { u"c2"_s, u"fine"_s, false } };
        QTest::newRow("results, then the text with the turn's role")
            << QList<Turn> { results } << parsedArray(R"([{"role":"tool","tool_call_id":"c1","content":"Error: boom"},
                               {"role":"tool","tool_call_id":"c2","content":"fine"},
                               {"role":"user","content":"Here is what I found"}])")
            << parsedArray(R"([{"type":"function_call_output","call_id":"c1","output":"Error: boom"},
                               {"type":"function_call_output","call_id":"c2","output":"fine"},
                               {"role":"user","content":"Here is what I found"}])");

        Turn image = textTurn(u"user"_s, QString());
        // The two forms differ when the text is empty. Chat keeps an empty text part before the
        // image and nests the URL in an object, while Responses drops the text part and takes the
        // URL as a plain string. Type and base64 data join into one data URL in both.
        image.images = { { u"image/png"_s, u"AAAA"_s } };
        QTest::newRow("empty text with an image")
            << QList<Turn> { image } << parsedArray(R"([{"role":"user","content":[{"type":"text","text":""},
                               {"type":"image_url","image_url":{"url":"data:image/png;base64,AAAA"}}]}])")
            << parsedArray(
                   R"([{"role":"user","content":[{"type":"input_image","image_url":"data:image/png;base64,AAAA"}]}])");

        Turn calls = textTurn(u"assistant"_s, u"Looking"_s);
        calls.calls = { { u"c1"_s, u"search"_s, QString() }, { u"c2"_s, u"open"_s, u"[3]"_s } };
        // Only the first item is a JSON object, so it alone is replayed. Text that doesn't parse
        // and the array "[1]" are skipped without spoiling the rest. The Responses form puts the
        // replayed item before the text and the calls, and the chat form leaves replay items out.
        calls.replayItems = { u"{\"type\":\"reasoning\",\"id\":\"rs_1\"}"_s, u"not json"_s, u"[1]"_s };
        QTest::newRow("calls with replay items and empty arguments")
            << QList<Turn> { calls } << parsedArray(R"([{"role":"assistant","content":"Looking","tool_calls":[
                               {"id":"c1","type":"function","function":{"name":"search","arguments":"{}"}},
                               {"id":"c2","type":"function","function":{"name":"open","arguments":"[3]"}}]}])")
            << parsedArray(R"([{"type":"reasoning","id":"rs_1"},
                               {"role":"assistant","content":"Looking"},
                               {"type":"function_call","call_id":"c1","name":"search","arguments":"{}"},
                               {"type":"function_call","call_id":"c2","name":"open","arguments":"[3]"}])");

        // Without text, the chat message must omit "content" altogether rather than send an empty
        // string, and the Responses form has no message item, just the call.
        Turn silentCalls = textTurn(u"assistant"_s, QString());
        silentCalls.calls = { { u"c1"_s, u"search"_s, u"{}"_s } };
        QTest::newRow("calls without text have no content key")
            << QList<Turn> { silentCalls } << parsedArray(R"([{"role":"assistant","tool_calls":[
                               {"id":"c1","type":"function","function":{"name":"search","arguments":"{}"}}]}])")
            << parsedArray(R"([{"type":"function_call","call_id":"c1","name":"search","arguments":"{}"}])");

        Turn replayWithoutCalls = textTurn(u"assistant"_s, QString());
        // A replay item isn't sent by itself. With neither text nor calls to follow it, the
        // Responses input stays empty, while chat still gets a message with empty content.
        replayWithoutCalls.replayItems = { u"{\"type\":\"reasoning\"}"_s };
        QTest::newRow("empty turn: a chat message, no Responses item, no replay")
            << QList<Turn> { replayWithoutCalls } << parsedArray(R"([{"role":"assistant","content":""}])")
            << QJsonArray();
    }

    // Runs the same turns through both converters. QJsonArray comparison ignores the order of keys
    // inside an object but not the order of items, so the rows do fix the sequence of messages.
    void bothForms()
    {
        QFETCH(QList<Turn>, turns);
        QFETCH(QJsonArray, chat);
        QFETCH(QJsonArray, responses);
        QCOMPARE(chatMessages(turns), chat);
        QCOMPARE(responsesInput(turns), responses);
    }

    void toolSpecifications()
    {
        const QJsonObject schema { { u"type"_s, u"object"_s },
            { u"properties"_s, QJsonObject { { u"q"_s, QJsonObject { { u"type"_s, u"string"_s } } } } } };
        // Four specifications go in and two come out: an empty name and a missing name each drop
        // the entry. "list" stays, but loses its empty description, and its schema, an array
        // rather than an object, is replaced by an object schema with no properties.
        const QList<QJsonObject> specifications {
            { { u"name"_s, u"search"_s }, { u"description"_s, u"Finds notes"_s }, { u"input_schema"_s, schema } },
            { { u"name"_s, u""_s }, { u"input_schema"_s, schema } },
            { { u"description"_s, u"no name"_s } },
            { { u"name"_s, u"list"_s }, { u"description"_s, u""_s }, { u"input_schema"_s, QJsonArray { 1 } } },
        };
        const QJsonObject emptySchema { { u"type"_s, u"object"_s }, { u"properties"_s, QJsonObject() } };
        QCOMPARE(chatTools(specifications),
            (QJsonArray { QJsonObject { { u"type"_s, u"function"_s },
                              { u"function"_s,
                                  QJsonObject { { u"name"_s, u"search"_s }, { u"description"_s, u"Finds notes"_s },
                                      { u"parameters"_s, schema } } } },
                QJsonObject { { u"type"_s, u"function"_s },
                    { u"function"_s, QJsonObject { { u"name"_s, u"list"_s }, { u"parameters"_s, emptySchema } } } } }));
        // Unlike chat, which nests the details under "function", the Responses form is flat and
        // states "strict" as false explicitly.
        QCOMPARE(responsesTools(specifications),
            (QJsonArray {
                QJsonObject { { u"type"_s, u"function"_s }, { u"name"_s, u"search"_s }, { u"strict"_s, false },
                    { u"description"_s, u"Finds notes"_s }, { u"parameters"_s, schema } },
                QJsonObject { { u"type"_s, u"function"_s }, { u"name"_s, u"list"_s }, { u"strict"_s, false },
                    { u"parameters"_s, emptySchema } } }));
    }

    // A delta lists index, id, name and arguments, where nullopt stands for a field the fragment
    // didn't carry. "started" holds the names reported while ingesting, "calls" what finish()
    // returns.
    void assembly_data()
    {
        QTest::addColumn<QList<Delta>>("deltas");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QList<ToolCallRequest>>("calls");

        // Index 2 arrives first, so its call comes first in both lists. Its fragments {"id": and
        // 7} join to {"id":7}, and the call at index 0, which never got arguments, ends up with
        // {}.
        QTest::newRow("first-seen order, not index order")
            << QList<Delta> { { 2, u"c2"_s, u"open"_s, u"{\"id\":"_s }, { 0, u"c0"_s, u"search"_s, std::nullopt },
                   { 2, std::nullopt, std::nullopt, u"7}"_s } }
            << QStringList { u"open"_s, u"search"_s }
            << QList<ToolCallRequest> { { u"c2"_s, u"open"_s, u"{\"id\":7}"_s }, { u"c0"_s, u"search"_s, u"{}"_s } };
        // The second fragment's empty id leaves "c1" in place, but its name replaces "first". The
        // start was already reported, so "second" never appears in the started list.
        QTest::newRow("a second name replaces the first quietly")
            << QList<Delta> { { 1, u"c1"_s, u"first"_s, std::nullopt }, { 1, u""_s, u"second"_s, u""_s } }
            << QStringList { u"first"_s } << QList<ToolCallRequest> { { u"c1"_s, u"second"_s, u"{}"_s } };
        // Whitespace alone counts as no arguments and becomes {}. The missing id is made from the
        // index, so 3 gives "call_3".
        QTest::newRow("blank arguments, missing id")
            << QList<Delta> { { 3, std::nullopt, u"list"_s, u"  \n"_s } } << QStringList { u"list"_s }
            << QList<ToolCallRequest> { { u"call_3"_s, u"list"_s, u"{}"_s } };
        // An id and arguments aren't enough: without a name, the call at index 0 is neither
        // reported nor returned. The other row entry also shows that whitespace around arguments
        // is trimmed.
        QTest::newRow("a call that never got a name is dropped")
            << QList<Delta> { { 0, u"c0"_s, std::nullopt, u"{\"a\":1}"_s }, { 1, u"c1"_s, u"ok"_s, u" {\"b\":2} "_s } }
            << QStringList { u"ok"_s } << QList<ToolCallRequest> { { u"c1"_s, u"ok"_s, u"{\"b\":2}"_s } };
    }

    void assembly()
    {
        QFETCH(QList<Delta>, deltas);
        QFETCH(QStringList, started);
        QFETCH(QList<ToolCallRequest>, calls);
        OpenAIToolStreamAssembler assembler;
        QStringList reported;
        // Feeding one delta per call makes the assembler carry its state between calls, as it must
        // when fragments arrive in separate events.
        for (const Delta &delta : deltas)
            reported += assembler.ingest({ delta });
        QCOMPARE(reported, started);
        QCOMPARE(assembler.finish(), calls);
        // finish() also clears the assembler, so a second call returns nothing and no tool call
        // can be delivered twice.
        QVERIFY(assembler.isEmpty());
        QVERIFY(assembler.finish().isEmpty());
    }

    void flushYieldsCallsThenOneStopReason()
    {
        OpenAIToolStreamAssembler assembler;
        QList<Chunk> out;
        // With nothing pending, flush() appends nothing, not even a stop reason, so a reply
        // without tool calls isn't marked as "tool_use".
        assembler.flush(out);
        QVERIFY(out.isEmpty());
        assembler.ingest({ { 0, u"a"_s, u"one"_s, std::nullopt }, { 1, u"b"_s, u"two"_s, u"{}"_s } });
        assembler.flush(out);
        QCOMPARE(out,
            (QList<Chunk> { Chunk::toolCall({ u"a"_s, u"one"_s, u"{}"_s }),
                Chunk::toolCall({ u"b"_s, u"two"_s, u"{}"_s }), Chunk::stopReason(u"tool_use"_s) }));
    }

    // The index column matters only for readable rows; the 0 in the others is a filler that is
    // never compared.
    void deltaDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("index");
        QTest::newRow("no index counts as 0") << QByteArray(R"({"id":"x","function":{"name":"n"}})") << true << 0;
        QTest::newRow("nulls are absent") << QByteArray(R"({"index":4,"id":null,"function":null})") << true << 4;
        // Values aren't coerced: the string "1" is rejected rather than converted, and 1.5 in the
        // next row is rejected rather than rounded.
        QTest::newRow("index of another type") << QByteArray(R"({"index":"1"})") << false << 0;
        QTest::newRow("fractional index") << QByteArray(R"({"index":1.5})") << false << 0;
        QTest::newRow("arguments of another type") << QByteArray(R"({"function":{"arguments":{}}})") << false << 0;
    }

    void deltaDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(int, index);
        StreamJson::Reader reader(json);
        OpenAIToolCallDelta delta;
        // finished() is part of the condition, so a delta counts as readable only if the reader
        // has also consumed the whole input.
        const bool read = OpenAIToolCallDelta::read(reader, 0, delta) && reader.finished();
        QCOMPARE(read, readable);
        if (read)
            QCOMPARE(assemblerDelta(delta).index, index);
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(OpenAITranslationTest)
#include "openaitranslationtest.moc"
