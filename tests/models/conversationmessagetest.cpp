// The canonical message and stream chunk values.
#include "models/AssistantStreamChunk.h"
#include "models/ConversationMessage.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using AnthropicClient::Message;

class ConversationMessageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jsonHoldsOnlyRoleAndContent()
    {
        Message message = Message::plain(u"assistant"_s, u"Here you go"_s);
        message.images = { { u"image/png"_s, u"iVBORw0KGgo="_s } };
        message.toolUses = { { u"toolu_1"_s, u"search_vault"_s, uR"({"q":"x"})"_s } };
        message.toolResults = { { u"toolu_0"_s, u"done"_s, false } };
        message.replayItems = { u"{}"_s };

        const QJsonObject json = message.toJson();
        QCOMPARE(json.keys(), (QStringList { u"content"_s, u"role"_s }));
        QCOMPARE(json.value(u"role"_s).toString(), u"assistant"_s);
        QCOMPARE(json.value(u"content"_s).toString(), u"Here you go"_s);

        const Message decoded = Message::fromJson(json);
        QCOMPARE(decoded.role, u"assistant"_s);
        QCOMPARE(decoded.content, u"Here you go"_s);
        QVERIFY(decoded.toolUses.isEmpty());

        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, Message::fromJson(QJsonObject { { u"role"_s, u"user"_s } }));
    }

    void openAITurnKeepsEveryListInOrder()
    {
        Message message = Message::plain(u"user"_s, QString());
        message.images = { { u"image/jpeg"_s, u"AAAA"_s } };
        message.toolUses = { { u"a"_s, u"list_todos"_s, u"{}"_s }, { u"b"_s, u"read_note"_s, uR"({"path":"n.md"})"_s } };
        message.toolResults = { { u"a"_s, u"Tool failed"_s, true } };
        message.replayItems = { u"{\"type\":\"reasoning\"}"_s };

        const OpenAIToolTranslation::Turn turn = message.openAITurn();
        QCOMPARE(turn.role, u"user"_s);
        QCOMPARE(turn.text, QString());
        QCOMPARE(turn.images, (QList<OpenAIToolTranslation::Image> { { u"image/jpeg"_s, u"AAAA"_s } }));
        QCOMPARE(turn.calls.size(), 2);
        QCOMPARE(turn.calls.at(1).argumentsJSON, uR"({"path":"n.md"})"_s);
        QCOMPARE(turn.calls.at(0).name, u"list_todos"_s);
        QCOMPARE(turn.results, (QList<OpenAIToolTranslation::Result> { { u"a"_s, u"Tool failed"_s, true } }));
        QCOMPARE(turn.replayItems, message.replayItems);
    }

    void webSourcesMadeSeparatelyDiffer()
    {
        const WebSource first = WebSource::make(u"https://example.com"_s, u"Example"_s);
        const WebSource second = WebSource::make(u"https://example.com"_s, u"Example"_s);
        QVERIFY(first != second);
        const WebSource copy = first;
        QVERIFY(copy == first);
        QCOMPARE(QSet<WebSource>({ first, second, copy }).size(), 2);
    }

    void chunkKindsFollowTheirPayloads()
    {
        const auto call = AssistantStreamChunk::toolCall({ u"id"_s, u"add_todo"_s, u"{}"_s });
        QCOMPARE(call.kind(), AssistantStreamChunk::Kind::toolCall);
        QVERIFY(call.get<AssistantStreamChunk::ToolCall>());
        QCOMPARE(call.get<AssistantStreamChunk::ToolCall>()->request.name, u"add_todo"_s);
        QVERIFY(!call.get<AssistantStreamChunk::Text>());

        QCOMPARE(AssistantStreamChunk::text(u"a"_s).kind(), AssistantStreamChunk::Kind::text);
        QCOMPARE(AssistantStreamChunk::searchPaused().kind(), AssistantStreamChunk::Kind::searchPaused);
        QCOMPARE(AssistantStreamChunk::replayItem(u"{}"_s).kind(), AssistantStreamChunk::Kind::replayItem);
        QVERIFY(AssistantStreamChunk::text(u"a"_s) == AssistantStreamChunk::text(u"a"_s));
        QVERIFY(AssistantStreamChunk::text(u"a"_s) != AssistantStreamChunk::stopReason(u"a"_s));
    }
};

QTEST_GUILESS_MAIN(ConversationMessageTest)
#include "conversationmessagetest.moc"
