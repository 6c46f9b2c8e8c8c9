// Merging a tool's reading into a turn's context rows, and a turn's stored form.
#include "conversation/ChatSession.h"
#include "conversation/ConversationTurn.h"
#include "conversation/TurnContextMerge.h"
#include "conversation/TurnRun.h"

#include "models/AIModel.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Source = TurnContext::Source;
using Item = TurnContext::Item;

class TurnRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mergesReadings()
    {
        const Item first { u"1"_s, u"First"_s, u"detail"_s, std::nullopt };
        const Item changed { u"1"_s, u"Changed"_s, std::nullopt, std::nullopt };
        const Item second { u"2"_s, u"Second"_s, std::nullopt, std::nullopt };
        const QuerySpelling::Replacement teh { u"teh"_s, u"the"_s };
        const QuerySpelling::Replacement tehThen { u"teh"_s, u"then"_s };

        // A new source keeps what it was given, repetitions too.
        auto contexts = TurnContextLogic::merge(Source::slack, { u"a"_s, u"a"_s }, { first }, { teh }, {});
        QCOMPARE(contexts.size(), 1);
        QCOMPARE(contexts.first().activities, (QStringList { u"a"_s, u"a"_s }));

        // A known source gains only what it lacks; the first item with an id stays.
        contexts = TurnContextLogic::merge(
            Source::slack, { u"b"_s, u"b"_s, u"a"_s }, { changed, second }, { teh, tehThen }, contexts);
        QCOMPARE(contexts.size(), 1);
        QCOMPARE(contexts.first().activities, (QStringList { u"a"_s, u"a"_s, u"b"_s }));
        QCOMPARE(contexts.first().items, (QList<Item> { first, second }));
        QCOMPARE(contexts.first().corrections, (QList<QuerySpelling::Replacement> { teh, tehThen }));

        // Merging the same reading again changes nothing; other sources append in first-read order.
        const auto again = TurnContextLogic::merge(Source::slack, { u"b"_s }, { second }, { teh }, contexts);
        QCOMPARE(again, contexts);
        contexts = TurnContextLogic::merge(Source::mail, {}, { second }, {}, contexts);
        QCOMPARE(contexts.last().source, Source::mail);
    }

    void presentsSources()
    {
        QCOMPARE(TurnContextLogic::title(Source::notes), u"Obsidian"_s);
        QCOMPARE(TurnContextLogic::logoAsset(Source::mail), std::nullopt);
        QCOMPARE(TurnContextLogic::logoAsset(Source::github), u"GitHubLogo"_s);
        QCOMPARE(TurnContextLogic::systemImage(Source::todos), u"checklist"_s);
    }

    void storesAndRestoresAnAnswer()
    {
        ConversationTurn answer;
        answer.role = ConversationTurn::Role::assistant;
        answer.content = u"Here's the image you asked for."_s;
        answer.modelName = u"gpt-image-1"_s;
        answer.generatedImage = GeneratedImage { QUuid::createUuid(), "png", u"a cat"_s };
        answer.vaultNotes = { VaultCitation { u"a.md"_s, u"A"_s, std::nullopt, std::nullopt, std::nullopt } };
        answer.vaultWithheldCount = 2;
        answer.thinkingSeconds = 1.5;
        const ConversationTurn restored = ConversationTurn::fromStoredDisplay(answer.storedDisplay());
        QVERIFY(restored.id != answer.id);
        QCOMPARE(restored.role, ConversationTurn::Role::assistant);
        QCOMPARE(restored.content, answer.content);
        QCOMPARE(restored.modelName, answer.modelName);
        QVERIFY(!restored.generatedImage);
        QCOMPARE(restored.vaultNotes, answer.vaultNotes);
        QCOMPARE(restored.vaultWithheldCount, 2);
        QCOMPARE(restored.thinkingSeconds, 1.5);
    }

    void showsStoredMessages_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("modelID");
        QTest::addColumn<bool>("isUser");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("modelName"); // empty: none

        const QString sonnet = AIModel::fromRawValue(u"claude-sonnet-5-5"_s)->displayName();
        QTest::newRow("user text loses the attached document")
            << u"user"_s
            << u"Summarise\nThe user has attached a document named \"a.pdf\":\n<document>secret body</document>"_s
            << u"claude-sonnet-5-5"_s << true << u"Summarise\U0001F4CE a.pdf"_s << QString();
        QTest::newRow("answer loses the actions note and blank lines")
            << u"assistant"_s << u"Done.\n\n[Google actions taken this turn: created event]\n\n"_s
            << u"claude-sonnet-5-5"_s << false << u"Done."_s << sonnet;
        QTest::newRow("answer loses the image note")
            << u"assistant"_s << u"Here it is. [Generated an image for: a cat]"_s << u"claude-sonnet-5-5"_s << false
            << u"Here it is."_s << sonnet;
        QTest::newRow("unknown model shows its identifier")
            << u"assistant"_s << u"Hi"_s << u"retired-model-1"_s << false << u"Hi"_s << u"retired-model-1"_s;
        QTest::newRow("other roles show as answers without a model")
            << u"system"_s << u"Note"_s << u"claude-sonnet-5-5"_s << false << u"Note"_s << QString();
    }

    void showsStoredMessages()
    {
        QFETCH(QString, role);
        QFETCH(QString, content);
        QFETCH(QString, modelID);
        QFETCH(bool, isUser);
        QFETCH(QString, shown);
        QFETCH(QString, modelName);
        const ConversationTurn turn = ConversationTurn::fromStoredMessage(StoredMessage { role, content, {} }, modelID);
        QCOMPARE(turn.role == ConversationTurn::Role::user, isUser);
        QCOMPARE(turn.content, shown);
        QCOMPARE(turn.modelName, modelName.isEmpty() ? std::optional<QString>() : std::optional<QString>(modelName));
        QVERIFY(turn.sources.isEmpty() && turn.contexts.isEmpty() && !turn.toolAttribution);
    }

    void storedAnswerWithDisplayIsRedrawnFromIt()
    {
        ConversationTurn answer;
        answer.role = ConversationTurn::Role::assistant;
        answer.content = u"Shown text"_s;
        answer.modelName = u"Some Model"_s;
        answer.toolActivities = { u"Read the calendar"_s };
        const StoredMessage message { u"assistant"_s, u"model text [Generated an image for: x]"_s,
            answer.storedDisplay() };
        const ConversationTurn turn = ConversationTurn::fromStoredMessage(message, u"claude-sonnet-5-5"_s);
        QCOMPARE(turn.content, u"Shown text"_s);
        QCOMPARE(turn.modelName, std::optional<QString>(u"Some Model"_s));
        QCOMPARE(turn.toolActivities, answer.toolActivities);
        QVERIFY(turn.id != answer.id);
    }

    void imagesAreTheSameByIdOnly()
    {
        const QUuid id = QUuid::createUuid();
        QCOMPARE((GeneratedImage { id, "a", u"x"_s }), (GeneratedImage { id, "b", u"y"_s }));
        QVERIFY(!(GeneratedImage { QUuid::createUuid(), "a", u"x"_s } == GeneratedImage { id, "a", u"x"_s }));
    }

    void flattensToolExchanges()
    {
        auto assistant = AnthropicClient::Message::plain(u"assistant"_s, u"Looking."_s);
        assistant.toolUses = { { u"t1"_s, u"search_vault"_s, u"{\"q\":1}"_s } };
        auto results = AnthropicClient::Message::plain(u"user"_s, QString());
        results.toolResults = { { u"t1"_s, u"found"_s, false } };
        const auto flat
            = flattenToolExchanges({ AnthropicClient::Message::plain(u"user"_s, u"hi"_s), assistant, results });
        QCOMPARE(flat.size(), 3);
        QCOMPARE(flat.at(0).content, u"hi"_s);
        QCOMPARE(flat.at(1).content, u"Looking.\n\n[Called the tool search_vault with {\"q\":1}]"_s);
        QVERIFY(flat.at(1).toolUses.isEmpty());
        QCOMPARE(flat.at(2).content, u"[Tool result: found]"_s);
        QVERIFY(flat.at(2).toolResults.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TurnRecordsTest)
#include "turnrecordstest.moc"
