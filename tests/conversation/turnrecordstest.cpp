// Merging a tool's reading into a turn's context rows, the rows built from service records, and a
// turn's stored form.
#include "conversation/ChatSession.h"
#include "conversation/ConversationTurn.h"
#include "conversation/ReviewFlowDrafts.h"
#include "conversation/TurnContextMerge.h"
#include "conversation/TurnRun.h"
#include "integrations/google/GoogleMailLogic.h"

#include "models/AIModel.h"
#include "models/RequestErrorText.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Source = TurnContext::Source;
using Item = TurnContext::Item;

Q_DECLARE_METATYPE(Item)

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

    void buildsRowsFromServiceRecords_data()
    {
        const QTimeZone berlin("Europe/Berlin");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // 17 July 2024, a Wednesday, 13:00 UTC: 15:00 in Berlin.
        const QDateTime start(QDate(2024, 7, 17), QTime(13, 0), QTimeZone::utc());
        GoogleToolLogic::CalendarEvent timed { .id = u"e1"_s,
            .title = u"Review"_s,
            .start = start,
            .htmlLink = u"https://calendar.google.com/event?eid=e1"_s };
        GoogleToolLogic::CalendarEvent allDay = timed;
        allDay.allDay = true;
        allDay.start = QDateTime(QDate(2024, 7, 17), QTime(0, 0), berlin);
        allDay.htmlLink.reset();

        const auto mail = [](const QString &id, const QString &from, const QString &subject, const QString &date) {
            GoogleMailLogic::MailMessage message;
            message.id = id;
            message.from = from;
            message.subject = subject;
            message.date = date;
            return message;
        };
        QTest::addColumn<Item>("built");
        QTest::addColumn<Item>("expected");
        QTest::newRow("mail: the display name and the date")
            << Item::fromMailMessage(mail(u"m1"_s, u" Ada Lovelace <ada@example.com>"_s, u"Notes"_s, u"Jul 17"_s))
            << Item { u"m1"_s, u"Notes"_s, u"Ada Lovelace · Jul 17"_s, std::nullopt };
        QTest::newRow("mail: a bare address in brackets stays")
            << Item::fromMailMessage(mail(u"m2"_s, u"<ada@example.com>"_s, u"Hi"_s, QString()))
            << Item { u"m2"_s, u"Hi"_s, u"<ada@example.com>"_s, std::nullopt };
        QTest::newRow("mail: no subject, no sender")
            << Item::fromMailMessage(mail(u"m3"_s, QString(), QString(), u"Jul 17"_s))
            << Item { u"m3"_s, u"(no subject)"_s, u"Jul 17"_s, std::nullopt };
        QTest::newRow("calendar: a timed event") << Item::fromCalendarEvent(timed, berlin, us)
                                                 << Item { u"e1"_s, u"Review"_s, u"Wed, Jul 17, 3:00\u202FPM"_s,
                                                        QUrl(u"https://calendar.google.com/event?eid=e1"_s) };
        QTest::newRow("calendar: an all-day event shows no time") << Item::fromCalendarEvent(
            allDay, berlin, us) << Item { u"e1"_s, u"Review"_s, u"Wed, Jul 17"_s, std::nullopt };
        QTest::newRow("notion: a page without an edit date")
            << Item::fromNotionResult({ u"p1"_s, QString(), u"page"_s, std::nullopt, std::nullopt }, berlin, us)
            << Item { u"p1"_s, u"Untitled"_s, std::nullopt, std::nullopt };
        QTest::newRow("notion: an edited database") << Item::fromNotionResult(
            { u"d1"_s, u"Roadmap"_s, u"database"_s, u"https://www.notion.so/d1"_s, start }, berlin,
            us) << Item { u"d1"_s, u"Roadmap"_s, u"Database · Edited Jul 17"_s, QUrl(u"https://www.notion.so/d1"_s) };
        QTest::newRow("linear: identifier, state, assignee")
            << Item::fromLinearIssue({ u"uuid-1"_s, u"ENG-123"_s, u"Fix login"_s, u"In Progress"_s, std::nullopt,
                   u"https://linear.app/i/1"_s })
            << Item { u"uuid-1"_s, u"Fix login"_s, u"ENG-123 · In Progress"_s, QUrl(u"https://linear.app/i/1"_s) };
    }

    void buildsRowsFromServiceRecords()
    {
        QFETCH(Item, built);
        QFETCH(Item, expected);
        QCOMPARE(built.id, expected.id);
        QCOMPARE(built.title, expected.title);
        QCOMPARE(built.detail, expected.detail);
        QCOMPARE(built.url, expected.url);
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

    // The mark decides whether a stored answer shows an error: a failed one keeps its sentence (or,
    // stored without one, reads as cut off), a finished one never shows one.
    void showsTheErrorOfAFailedAnswerOnly_data()
    {
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<QString>("content");
        QTest::addColumn<std::optional<QString>>("storedError");
        QTest::addColumn<bool>("withDisplay");
        QTest::addColumn<std::optional<QString>>("shownError");
        QTest::addColumn<bool>("asksForKey");
        QTest::newRow("failed, with its sentence and the key") << true << u"Half"_s << std::optional(u"Key refused."_s)
                                                               << true << std::optional(u"Key refused."_s) << true;
        QTest::newRow("failed, text but no sentence")
            << true << u"Half"_s << std::optional<QString>() << true << std::optional(cutErrorText(true)) << false;
        QTest::newRow("failed, no text and no display")
            << true << QString() << std::optional<QString>() << false << std::optional(cutErrorText(false)) << false;
        QTest::newRow("finished, an error in its display")
            << false << u"Whole"_s << std::optional(u"Key refused."_s) << true << std::optional<QString>() << false;
    }
    void showsTheErrorOfAFailedAnswerOnly()
    {
        QFETCH(bool, interrupted);
        QFETCH(QString, content);
        QFETCH(std::optional<QString>, storedError);
        QFETCH(bool, withDisplay);
        QFETCH(std::optional<QString>, shownError);
        QFETCH(bool, asksForKey);
        ConversationTurn answer;
        answer.role = ConversationTurn::Role::assistant;
        answer.content = content;
        answer.error = storedError;
        answer.errorAsksForKey = storedError.has_value();
        StoredMessage message { u"assistant"_s, content, std::nullopt, interrupted };
        if (withDisplay)
            message.display = answer.storedDisplay();
        const ConversationTurn turn = ConversationTurn::fromStoredMessage(message, u"claude-sonnet-5-5"_s);
        QCOMPARE(turn.content, content);
        QCOMPARE(turn.error, shownError);
        QCOMPARE(turn.errorAsksForKey, asksForKey);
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
