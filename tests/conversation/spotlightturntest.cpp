// Whole turns through the real view model and the real Anthropic client against a local server:
// the request bodies sent and the turns published.
// test-timeout: 180
#include "conversation/SpotlightViewModel.h"
#include "models/ModelRouting.h"

#include "ClockDriving.h"
#include "ConversationTestSupport.h"
#include "conversation/ConversationStore.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/SQLiteConversationDatabase.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/AnthropicClient.h"
#include "models/RequestErrorText.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QByteArray event(const QJsonObject &data)
{
    return "event: " + data[u"type"_s].toString().toUtf8()
        + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

QList<QByteArray> start()
{
    return { event({ { u"type"_s, u"message_start"_s },
        { u"message"_s,
            QJsonObject { { u"id"_s, u"m"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } }) };
}

QByteArray textBlock(int index, const QStringList &pieces)
{
    QByteArray out = event({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, index },
        { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } } } });
    for (const QString &piece : pieces)
        out += event({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, index },
            { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, piece } } } });
    return out + event({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, index } });
}

QByteArray toolBlock(int index, const QString &id, const QString &name)
{
    return event({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, index },
               { u"content_block"_s,
                   QJsonObject { { u"type"_s, u"tool_use"_s }, { u"id"_s, id }, { u"name"_s, name },
                       { u"input"_s, QJsonObject() } } } })
        + event({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, index },
            { u"delta"_s, QJsonObject { { u"type"_s, u"input_json_delta"_s }, { u"partial_json"_s, u"{}"_s } } } })
        + event({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, index } });
}

QList<QByteArray> finish(QList<QByteArray> events, const QString &stopReason)
{
    events.append(
        event({ { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, stopReason } } } }));
    events.append(event({ { u"type"_s, u"message_stop"_s } }));
    return events;
}

QList<QByteArray> textReply(const QStringList &pieces)
{
    auto events = start();
    events.append(textBlock(0, pieces));
    return finish(events, u"end_turn"_s);
}

QList<QByteArray> toolReply(const QString &text, const QList<std::pair<QString, QString>> &calls)
{
    auto events = start();
    int index = 0;
    if (!text.isEmpty())
        events.append(textBlock(index++, { text }));
    for (const auto &[id, name] : calls)
        events.append(toolBlock(index++, id, name));
    return finish(events, u"tool_use"_s);
}

QJsonObject body(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

/// A screen read with fixed text; the first-turn prompt carries it in a screen block.
class FixedScreen : public TurnScreenSource {
public:
    std::optional<CapturedContext> context;
    bool hang = false;
    int awaited = 0;
    Clock *clock = nullptr;
    std::optional<QString> lastTarget;

    QCoro::Task<std::optional<CapturedContext>> awaitCapture(std::stop_token stop) override
    {
        ++awaited;
        if (hang) {
            // Until the turn gives up on it.
            co_await clock->sleep(24h, stop);
            co_return std::nullopt;
        }
        co_return context;
    }
    bool questionRefersToScreen(const QString &question) const override { return question.contains(u"this"_s); }
    std::optional<QString> lastTargetAppName() const override { return lastTarget; }
    QString firstTurnPrompt(const QString &question, const std::optional<CapturedContext> &read,
        const QList<AttachedDocument> &) const override
    {
        if (!read || read->isBlank() || !questionRefersToScreen(question))
            return question;
        return u"<screen>\n"_s + read->ocrText + u"\n</screen>\nTheir request:\n"_s + question;
    }
};

/// Offers one vault tool and answers it.
class MemoryTools : public TurnToolService, public TurnToolDispatcher {
public:
    QStringList dispatched;
    QList<ToolTurnFacts> asked;
    /// What every call marks on the conversation.
    ConversationToolUse marks;
    /// The vault search stops before it read everything.
    bool cutShort = false;

    std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override
    {
        asked.append(facts);
        const auto spec = [](const QString &name) {
            return QJsonObject { { u"name"_s, name }, { u"description"_s, u"Search."_s },
                { u"input_schema"_s, QJsonObject { { u"type"_s, u"object"_s } } } };
        };
        return ClientToolBudget::Catalog { u"vault"_s, 3, { spec(u"search_vault"_s), spec(u"search_context"_s) } };
    }
    QCoro::Task<DispatchedTool> dispatch(ToolCallRequest call, ToolCallScope &) override
    {
        dispatched.append(call.name);
        DispatchedTool done { { call.id, u"The user likes tea."_s, false }, u"Searched notes"_s };
        done.marks = marks;
        done.incompleteRead = cutShort && call.name == u"search_vault"_s;
        if (call.name == u"search_context"_s) {
            // One search across two sources.
            done.activity = u"Searched mail and Slack"_s;
            for (const auto source : { TurnContext::Source::mail, TurnContext::Source::slack }) {
                TurnContext read;
                read.source = source;
                read.items = { { u"item"_s, u"Tea order"_s, std::nullopt, std::nullopt } };
                done.fanOutCaptures.append(read);
            }
        } else {
            TurnContext read;
            read.source = TurnContext::Source::notes;
            read.items = { { u"tea.md"_s, u"Tea"_s, std::nullopt, std::nullopt } };
            done.capture = read;
        }
        co_return done;
    }
};

/// Records what each memory read was asked for; a vault is connected.
class RecordingMemory : public TurnMemorySource {
public:
    QList<MemoryRecallRequest> requests;
    MemoryTurnRead answer;
    QCoro::Task<MemoryTurnRead> read(MemoryRecallRequest request, std::stop_token) override
    {
        requests.append(request);
        co_return answer;
    }
    bool vaultIsConnected() const override { return true; }
    bool isMemoryRequest(const QString &query) const override { return query.contains(u"remember"_s); }
    bool isBrainRecall(const QString &query) const override { return query.contains(u"last week"_s); }
};

class RecordingImages : public TurnImageGenerator {
public:
    QStringList prompts;
    Clock *slowOn = nullptr; ///< when set, each picture takes an hour of this clock
    QString failWith; ///< when set, the provider refuses with this sentence
    QCoro::Task<QByteArray> generate(QString maskedPrompt, ImageProvider) override
    {
        prompts.append(maskedPrompt);
        if (!failWith.isEmpty())
            throw std::runtime_error(failWith.toStdString());
        if (slowOn)
            co_await slowOn->sleep(std::chrono::hours(1));
        co_return QByteArray("png");
    }
};

} // namespace

class SpotlightTurnTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
    std::unique_ptr<ManualClock> m_clock;
    FixedScreen m_screen;
    MemoryTools m_tools;
    RecordingImages m_images;
    RecordingMemory m_memory;
    QStringList m_summarized;
    std::unique_ptr<ConversationSummaryStore> m_summaries;
    /// Where ended conversations are saved: a real database file, no cloud account.
    std::unique_ptr<ConversationTestSupport::StoreOnFile> m_conversations;

    std::unique_ptr<SpotlightViewModel> makeViewModel(bool withTools = false)
    {
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = m_clock.get();
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.screen = &m_screen;
        environment.images = &m_images;
        environment.memory = &m_memory;
        environment.summaries = m_summaries.get();
        environment.conversations = &m_conversations->store;
        if (withTools) {
            environment.services = TurnToolServices { { &m_tools } };
            environment.tools = &m_tools;
        }
        auto viewModel = std::make_unique<SpotlightViewModel>(environment);
        viewModel->setSelectedModel(AIModel::claudeSonnet);
        viewModel->setWebSearchEnabled(false);
        return viewModel;
    }

    /// Runs the event loop and the manual clock until the running turn has ended. About 1 ms of
    /// real time per 5 ms of clock time: network replies come long before the stall watchdog's
    /// clock budget, and the reveal keeps its pace.
    void drive(SpotlightViewModel &viewModel)
    {
        const bool ended = driveWithClock(viewModel.waitForTurn(), *m_clock, 5ms, 60s);
        QVERIFY2(ended,
            qPrintable(u"streaming %1, turns %2, text %3"_s.arg(viewModel.isStreaming())
                           .arg(viewModel.turns().size())
                           .arg(viewModel.streamingBuffer()->text())));
    }

    /// Runs the panel-open screen refresh to its end, the manual clock moving meanwhile.
    void refresh(SpotlightViewModel &viewModel)
    {
        QVERIFY(driveWithClock(viewModel.refreshScreenContext(), *m_clock, 100ms, 30s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, m_server->baseUrl());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        m_clock = std::make_unique<ManualClock>();
        m_screen.clock = m_clock.get();
        m_screen.context.reset();
        m_screen.hang = false;
        m_screen.awaited = 0;
        m_screen.lastTarget.reset();
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, false);
        m_tools.dispatched.clear();
        m_tools.asked.clear();
        m_tools.cutShort = false;
        m_tools.marks = {};
        m_images.prompts.clear();
        m_images.slowOn = nullptr;
        m_images.failWith.clear();
        m_memory.requests.clear();
        m_memory.answer = {};
        m_summarized.clear();
        const auto same = [](QByteArrayView text) -> std::optional<QByteArray> { return text.toByteArray(); };
        m_summaries = std::make_unique<ConversationSummaryStore>(
            std::make_shared<ConversationSummaryFile>(QString(), same, same),
            [this](std::optional<QString>,
                QList<ConversationSummaryStore::Turn> turns) -> QCoro::Task<std::optional<QString>> {
                m_summarized.append(turns.first().content.left(10));
                co_return u"They planned a trip."_s;
            },
            *m_clock);
        QTRY_VERIFY(m_summaries->isLoaded());
        m_conversations = std::make_unique<ConversationTestSupport::StoreOnFile>(*m_clock);
    }

    void cleanup()
    {
        m_conversations.reset();
        m_summaries.reset();
        m_endpoint.reset();
        m_server.reset();
        KeychainStore::deleteAll();
    }

    void streamsATextTurnWithTheScreen()
    {
        CapturedContext read = CapturedContext::empty(u"Editor"_s);
        read.ocrText = u"Quarterly numbers: 42"_s;
        m_screen.context = read;
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(
                textReply({ u"It says "_s, u"42. Build 123-45-6789, order 4111 1111 1111 1111, "_s,
                    u"key sk-ant-api03-zyxwvutsrqponmlkjihgfedcba987654."_s })));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"  what does this say? key sk-ant-api03-abcdefghijklmnopqrstuvwxyz012345 "_s);
        viewModel->send();
        QVERIFY(viewModel->isStreaming());
        QCOMPARE(viewModel->query(), QString());
        drive(*viewModel);

        QCOMPARE(m_server->requests().size(), 1);
        const QJsonObject sent = body(m_server->lastRequest());
        QVERIFY(sent[u"system"_s].toString().contains(u"Context for this conversation:\nToday's date is"_s)
            || QJsonDocument(sent[u"system"_s].toArray()).toJson().contains("Today's date is"));
        QVERIFY(!sent.contains(u"tools"_s));
        const QByteArray messages = QJsonDocument(sent[u"messages"_s].toArray()).toJson();
        QVERIFY(messages.contains("<quorvel_turn_notes>"));
        QVERIFY(messages.contains("<screen>\\nQuarterly numbers: 42"));
        QVERIFY(!messages.contains("abcdefghijklmnopqrstuvwxyz012345"));

        QCOMPARE(viewModel->turns().size(), 2);
        // Only credentials are masked in the answer: numbers stay as the model wrote them.
        const QString answer = viewModel->turns().at(1).content;
        QVERIFY2(
            answer.startsWith(u"It says 42. Build 123-45-6789, order 4111 1111 1111 1111, key "_s), qPrintable(answer));
        QVERIFY(!answer.contains(u"zyxwvutsrqponmlkjihgfedcba987654"_s));
        QCOMPARE(viewModel->apiMessages().at(1).content, answer);
        QCOMPARE(viewModel->turns().at(1).modelName, AIModel(AIModel::claudeSonnet).displayName());
        QVERIFY(viewModel->turns().at(1).thinkingSeconds);
        QVERIFY(!viewModel->isStreaming());
        QVERIFY(!viewModel->hasStreamingText());
        QCOMPARE(viewModel->apiMessages().size(), 2);
        // The history keeps the request, never the screen or the notes.
        QVERIFY(!viewModel->apiMessages().at(0).content.contains(u"Quarterly"_s));
        QVERIFY(!viewModel->apiMessages().at(0).content.contains(u"abcdefghijklmnopqrstuvwxyz012345"_s));
        QVERIFY(viewModel->apiMessages().at(1).display);
    }

    void runsAToolCycleAndRefusesToolsNotOffered()
    {
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(toolReply(u"Checking."_s,
                { { u"toolu_1"_s, u"search_vault"_s }, { u"toolu_2"_s, u"delete_folder"_s },
                    { u"toolu_3"_s, u"search_context"_s } })))
            .reply(FakeHttpResponse::sse(textReply({ u"You like tea. Order 1234-5678."_s })));
        auto viewModel = makeViewModel(true);
        m_tools.cutShort = true;
        viewModel->setQuery(u"what do I like?"_s);
        viewModel->send();
        drive(*viewModel);

        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(body(m_server->requests().at(0))[u"tools"_s].toArray().size(), 2);
        const QJsonArray second = body(m_server->requests().at(1))[u"messages"_s].toArray();
        const QJsonArray results = second.last()[u"content"_s].toArray();
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(0)[u"tool_use_id"_s].toString(), u"toolu_1"_s);
        QVERIFY(QJsonDocument(results.at(0).toObject()).toJson().contains("The user likes tea."));
        QVERIFY(QJsonDocument(results.at(1).toObject()).toJson().contains("Unknown tool 'delete_folder'."));
        QCOMPARE(m_tools.dispatched, (QStringList { u"search_vault"_s, u"search_context"_s }));

        const ConversationTurn &answer = viewModel->turns().last();
        QCOMPARE(answer.content, u"Checking.\n\nYou like tea. Order 1234-5678."_s);
        QVERIFY(answer.toolAttribution);
        QVERIFY(answer.toolAttribution->reads.value(u"notes"_s).succeeded);
        // A read that was cut short is noted as incomplete.
        QVERIFY(answer.toolAttribution->reads.value(u"notes"_s).incomplete);
        // The vault read with its item, then one row per source the cross-source search read; that
        // search's line is no activity of its own.
        QCOMPARE(answer.contexts.size(), 3);
        QCOMPARE(answer.contexts.at(0).source, TurnContext::Source::notes);
        QCOMPARE(answer.contexts.at(0).items.size(), 1);
        QCOMPARE(answer.contexts.at(2).source, TurnContext::Source::slack);
        QVERIFY(answer.toolActivities.isEmpty());
        // Two messages per turn; the tag of what the tools did follows the answer.
        QCOMPARE(viewModel->apiMessages().size(), 2);
        QVERIFY(viewModel->apiMessages().at(1).content.endsWith(
            u"[Google actions taken this turn: Searched notes; Searched mail and Slack]"_s));
    }

    void theRequestAfterTheLastToolCycleCarriesNoToolBlocks()
    {
        auto &route = m_server->on("POST", u"/v1/messages"_s);
        for (int i = 0; i < 6; ++i)
            route.reply(FakeHttpResponse::sse(
                toolReply(QString(), { { u"toolu_"_s + QString::number(i), u"search_vault"_s } })));
        route.reply(FakeHttpResponse::sse(textReply({ u"Done."_s })));
        auto viewModel = makeViewModel(true);
        viewModel->setQuery(u"keep searching"_s);
        viewModel->send();
        drive(*viewModel);

        QCOMPARE(m_server->requests().size(), 7);
        QVERIFY(body(m_server->requests().at(5)).contains(u"tools"_s));
        const QByteArray last = m_server->requests().at(6).body;
        QVERIFY(!body(m_server->requests().at(6)).contains(u"tools"_s));
        QVERIFY(!last.contains("tool_use"));
        QVERIFY(!last.contains("tool_result"));
        QVERIFY(last.contains("The user likes tea."));
        QCOMPARE(viewModel->turns().last().content, u"Done."_s);
    }

    // A stall after text arrived: the text stays, the error shows under it, and neither goes back
    // to the model; Try Again sends the request anew.
    void aStalledStreamKeepsItsTextUnderAnError()
    {
        auto events = start();
        events.append(textBlock(0, { u"Half an "_s }));
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(events).withStallAfterChunks(2));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"tell me"_s);
        viewModel->send();
        QTRY_VERIFY(m_server->requests().size() == 1);
        QElapsedTimer waited;
        waited.start();
        while (!viewModel->hasStreamingText() && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_clock->advance(20ms);
        }
        QVERIFY(viewModel->hasStreamingText());
        m_clock->advance(61s);
        drive(*viewModel);
        m_server->releaseStalled();

        const ConversationTurn &answer = viewModel->turns().last();
        QCOMPARE(answer.content, u"Half an "_s);
        QVERIFY(answer.error);
        QVERIFY2(answer.error->startsWith(u"The response stopped partway through"_s), qPrintable(*answer.error));
        QVERIFY(!answer.errorAsksForKey);
        QVERIFY(viewModel->apiMessages().isEmpty());

        m_server->clearRoutes();
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"A whole answer."_s })));
        viewModel->retryFailedTurn();
        drive(*viewModel);
        QCOMPARE(viewModel->turns().size(), 2);
        QCOMPARE(viewModel->turns().last().content, u"A whole answer."_s);
        QVERIFY(!viewModel->turns().last().error);
        QVERIFY(m_server->requests().constLast().body.contains("tell me"));
        QVERIFY(!m_server->requests().constLast().body.contains("stopped partway"));
        QCOMPARE(viewModel->apiMessages().size(), 2);
    }

    // A stream that ends before "message_stop" (four deltas, then the connection goes or the body
    // simply ends) is interrupted as a stalled one is: the text stays under the error, nothing of
    // it goes back to the model as a finished answer, and Try Again asks anew.
    void aCutStreamIsInterruptedNotFinished_data()
    {
        QTest::addColumn<int>("cut");
        QTest::newRow("connection dropped") << 0;
        QTest::newRow("closed without a length") << 1;
        QTest::newRow("chunked body ended") << 2;
    }

    void aCutStreamIsInterruptedNotFinished()
    {
        QFETCH(int, cut);
        QList<QByteArray> events = start();
        events.append(::event({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
            { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } } } }));
        for (const QString &piece : { u"Paris "_s, u"is the "_s, u"capital "_s, u"of "_s })
            events.append(::event({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
                { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, piece } } } }));
        FakeHttpResponse cutReply = FakeHttpResponse::sse(events, 5ms);
        if (cut == 0)
            cutReply = FakeHttpResponse::sse(finish(events, u"end_turn"_s), 5ms).withDropAfterChunks(int(events.size()));
        else if (cut == 1)
            cutReply = cutReply.withFraming(FakeHttpResponse::Framing::closeDelimited);
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"A whole answer."_s })));
        m_server->on("POST", u"/v1/messages"_s).once().reply(cutReply);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^The Anthropic stream ended early"_s));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"what is the capital of France?"_s);
        viewModel->send();
        drive(*viewModel);

        QCOMPARE(viewModel->turns().size(), 2);
        const ConversationTurn &answer = viewModel->turns().last();
        QCOMPARE(answer.content, u"Paris is the capital of "_s);
        QCOMPARE(answer.error, std::optional(cutErrorText(true)));
        QVERIFY(!answer.errorAsksForKey);
        QVERIFY(!viewModel->isStreaming());
        QVERIFY(viewModel->apiMessages().isEmpty());

        viewModel->retryFailedTurn();
        drive(*viewModel);
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(viewModel->turns().size(), 2);
        QCOMPARE(viewModel->turns().last().content, u"A whole answer."_s);
        QVERIFY(!viewModel->turns().last().error);
        const QByteArray retried = m_server->requests().constLast().body;
        QVERIFY(retried.contains("what is the capital of France?"));
        QVERIFY2(!retried.contains("Paris is the capital of"), retried.constData());
        QCOMPARE(body(m_server->requests().constLast())[u"messages"_s].toArray().size(), 1);
        QCOMPARE(viewModel->apiMessages().size(), 2);
    }

    // A question asked after a cut answer, without Try Again, carries neither the cut text nor its
    // error as an answer of the model's.
    void theNextQuestionAfterACutAnswerCarriesNoneOfIt()
    {
        QList<QByteArray> events = start();
        events.append(::event({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
            { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } } } }));
        events.append(::event({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
            { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, u"Half of it "_s } } } }));
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Tea."_s })));
        m_server->on("POST", u"/v1/messages"_s).once().reply(FakeHttpResponse::sse(events, 5ms));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^The Anthropic stream ended early"_s));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"first question"_s);
        viewModel->send();
        drive(*viewModel);
        QVERIFY(viewModel->turns().last().error);

        viewModel->setQuery(u"second question"_s);
        viewModel->send();
        drive(*viewModel);
        const QByteArray next = m_server->requests().constLast().body;
        QVERIFY(next.contains("second question"));
        QVERIFY2(!next.contains("Half of it"), next.constData());
        QVERIFY(!next.contains("stopped partway"));
        QCOMPARE(viewModel->turns().size(), 4);
        QVERIFY(viewModel->turns().at(1).error);
        QCOMPARE(viewModel->turns().last().content, u"Tea."_s);
    }

    // The whole road of a cut answer through the store on its file: the connection closes after the
    // text deltas, with no closing event; the conversation ends and is read back from the database.
    // The cut turn is stored marked as interrupted, its question too (also when nothing arrived),
    // its text masked as any stored text is; opened again (a fresh view model, as after a restart) it
    // shows its text, its error and Try Again, which asks anew without the cut text. Only then does
    // the stored conversation hold a finished answer for that question.
    void aCutAnswerIsStoredMarkedAndResumed_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("stored"); // the cut text as stored and shown again
        QTest::newRow("text, then the connection closes")
            << QStringList { u"Cut words "_s, u"for 123-45-6789 "_s } << u"Cut words for [REDACTED_SSN]"_s;
        QTest::newRow("closed before any text") << QStringList() << QString();
    }
    void aCutAnswerIsStoredMarkedAndResumed()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, stored);
        QList<QByteArray> events = start();
        if (!pieces.isEmpty()) {
            events.append(::event({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
                { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } } } }));
            for (const QString &piece : pieces)
                events.append(::event({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
                    { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, piece } } } }));
        }
        // The newest route answers first: "Tea.", then the cut answer, then whole answers.
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Because it's calm."_s })));
        m_server->on("POST", u"/v1/messages"_s)
            .once()
            .reply(FakeHttpResponse::sse(events, 5ms).withFraming(FakeHttpResponse::Framing::closeDelimited));
        m_server->on("POST", u"/v1/messages"_s).once().reply(FakeHttpResponse::sse(textReply({ u"Tea."_s })));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^The Anthropic stream ended early"_s));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"what do I like?"_s);
        viewModel->send();
        drive(*viewModel);
        viewModel->setQuery(u"and why?"_s);
        viewModel->send();
        drive(*viewModel);
        const QString sentence = cutErrorText(!pieces.isEmpty());
        QCOMPARE(viewModel->turns().last().error, std::optional(sentence));
        QCOMPARE(viewModel->apiMessages().size(), 2);
        viewModel->endConversation();
        QCoro::waitFor(viewModel->waitForEndOfConversation());

        QList<ChatSession> saved = QCoro::waitFor(m_conversations->store.recentSessions(10));
        QCOMPARE(saved.size(), 1);
        const ChatSession &session = saved.first();
        QCOMPARE(session.title, u"what do I like?"_s);
        QCOMPARE(session.messageCount, 4);
        QCOMPARE(session.messages.size(), 4);
        QList<bool> marks;
        for (const StoredMessage &message : session.messages)
            marks.append(message.interrupted);
        QCOMPARE(marks, (QList<bool> { false, false, true, true }));
        QCOMPARE(session.messages.at(2).role, u"user"_s);
        QCOMPARE(session.messages.at(2).content, u"and why?"_s);
        const StoredMessage &cut = session.messages.at(3);
        QCOMPARE(cut.role, u"assistant"_s);
        QCOMPARE(cut.content.trimmed(), stored);
        QVERIFY(cut.display);
        QCOMPARE(cut.display->content.trimmed(), stored);
        QCOMPARE(cut.display->error, std::optional(sentence));

        auto resumed = makeViewModel();
        resumed->loadSession(session);
        QCOMPARE(resumed->turns().size(), 4);
        QCOMPARE(resumed->turns().at(2).content, u"and why?"_s);
        const ConversationTurn &shown = resumed->turns().last();
        QCOMPARE(shown.content.trimmed(), stored);
        QCOMPARE(shown.error, std::optional(sentence));
        QVERIFY(!shown.errorAsksForKey);
        QCOMPARE(resumed->apiMessages().size(), 2);
        for (const AnthropicClient::Message &message : resumed->apiMessages())
            QVERIFY2(!message.content.contains(u"Cut words"_s) && !message.content.contains(u"and why?"_s),
                qPrintable(message.content));

        // Try Again, after the resume: the request asks anew, with no trace of the cut turn.
        const qsizetype before = m_server->requests().size();
        resumed->retryFailedTurn();
        drive(*resumed);
        QCOMPARE(m_server->requests().size(), before + 1);
        const QByteArray retried = m_server->requests().constLast().body;
        QVERIFY(retried.contains("and why?"));
        QVERIFY2(!retried.contains("Cut words") && !retried.contains("REDACTED_SSN"), retried.constData());
        QVERIFY(!retried.contains("stopped partway") && !retried.contains("connection closed"));
        QCOMPARE(body(m_server->requests().constLast())[u"messages"_s].toArray().size(), 3);
        QCOMPARE(resumed->turns().size(), 4);
        QVERIFY(!resumed->turns().last().error);

        resumed->endConversation();
        QCoro::waitFor(resumed->waitForEndOfConversation());
        saved = QCoro::waitFor(m_conversations->store.recentSessions(10));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().messageCount, 4);
        for (const StoredMessage &message : saved.first().messages) {
            QVERIFY(!message.interrupted);
            QVERIFY2(!message.content.contains(u"Cut words"_s), qPrintable(message.content));
        }
        QCOMPARE(saved.first().messages.last().content, u"Because it's calm."_s);
    }

    // An answer that never ends is cut at the turn's cap with a sentence that says why; the turn
    // ends as an answer and the rest of the stream is not read.
    void anAnswerPastTheCapEndsWithASentence()
    {
        const qsizetype cap = 4 * 1024 * 1024;
        QString piece;
        while (piece.size() < 64 * 1024)
            piece += u"lorem ipsum "_s;
        const QStringList pieces(int(cap / piece.size()) + 8, piece);
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply(pieces)));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"write forever"_s);
        viewModel->send();
        drive(*viewModel);

        const QString cut = u"\n\n*The answer stopped here: it grew too long to show.*"_s;
        const QString &answer = viewModel->turns().last().content;
        QVERIFY2(answer.endsWith(cut), qPrintable(answer.right(80)));
        QCOMPARE(answer.size(), cap + cut.size());
        QVERIFY(answer.startsWith(u"lorem ipsum lorem"_s));
        QCOMPARE(viewModel->apiMessages().at(1).content, answer);
        QVERIFY(!viewModel->isStreaming());
    }

    // The service fails partway through the answer: the half answer stays with the service's
    // sentence under it, and the next request carries neither.
    void anErrorMidStreamBecomesAnErrorTurn()
    {
        auto events = start();
        events.append(textBlock(0, { u"Half an "_s }));
        const QJsonObject overloaded { { u"type"_s, u"error"_s },
            { u"error"_s, QJsonObject { { u"type"_s, u"overloaded_error"_s }, { u"message"_s, u"Overloaded"_s } } } };
        events.append(::event(overloaded));
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(events));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"tell me"_s);
        viewModel->send();
        drive(*viewModel);

        const QString sentence
            = providerErrorText(529, QString::fromUtf8(QJsonDocument(overloaded).toJson(QJsonDocument::Compact)),
                ErrorService::provider(u"Anthropic"_s));
        QCOMPARE(viewModel->turns().last().content, u"Half an "_s);
        QCOMPARE(viewModel->turns().last().error, std::optional(sentence));
        QVERIFY(viewModel->apiMessages().isEmpty());
        QVERIFY(!viewModel->isStreaming());

        m_server->clearRoutes();
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Fine."_s })));
        viewModel->setQuery(u"and now"_s);
        viewModel->send();
        drive(*viewModel);
        QVERIFY(!m_server->requests().constLast().body.contains("Overloaded"));
        QVERIFY(!m_server->requests().constLast().body.contains(sentence.left(30).toUtf8()));
    }

    // A refused key is an error with the way to Settings; other refusals are not about the key.
    void aRefusedRequestIsAnErrorNotAnAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("asksForKey");
        QTest::newRow("key refused") << 401 << true;
        QTest::newRow("request refused") << 400 << false;
    }
    void aRefusedRequestIsAnErrorNotAnAnswer()
    {
        QFETCH(int, status);
        QFETCH(bool, asksForKey);
        const QJsonObject refusal { { u"type"_s, u"error"_s },
            { u"error"_s, QJsonObject { { u"type"_s, u"some_error"_s }, { u"message"_s, u"No."_s } } } };
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::json(refusal, status));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"tell me"_s);
        viewModel->send();
        drive(*viewModel);
        const ConversationTurn &answer = viewModel->turns().last();
        QCOMPARE(answer.role, ConversationTurn::Role::assistant);
        QVERIFY(answer.content.isEmpty());
        QVERIFY(answer.error && !answer.error->isEmpty());
        QCOMPARE(answer.errorAsksForKey, asksForKey);
        QVERIFY(viewModel->apiMessages().isEmpty());
    }

    void stopEndsASilentStreamAtOnce()
    {
        auto events = start();
        events.append(textBlock(0, { u"Half an "_s }));
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(events).withStallAfterChunks(2));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"tell me"_s);
        viewModel->send();
        QVERIFY(m_server->waitForStalled(1));
        const auto stoppedAt = m_clock->now();
        viewModel->stopCurrentTurn();
        auto ended = std::make_shared<bool>(false);
        auto watch = [](QCoro::Task<void> turn, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
            co_await turn;
            *flag = true;
        };
        auto watching = watch(viewModel->waitForTurn(), ended);
        // Neither a chunk nor the watchdog (its clock stands still) ends the turn: the stop does,
        // and the request under it is aborted.
        QTRY_VERIFY(*ended);
        QTRY_COMPARE(m_server->stalledCount(), 0);
        QCOMPARE(m_clock->now(), stoppedAt);
        QVERIFY(!viewModel->isStreaming());
        QVERIFY(!viewModel->hasStreamingText());
        QVERIFY(viewModel->apiMessages().isEmpty());
        QCOMPARE(viewModel->turns().size(), 1);
    }

    void aLongHistoryGoesAsTheRollingSummaryAndItsTail()
    {
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Sure."_s })));
        auto viewModel = makeViewModel();
        // Ten messages of 3750 estimated tokens each: far past the history budget.
        QList<AnthropicClient::Message> history;
        for (int i = 0; i < 10; ++i)
            history.append(AnthropicClient::Message::plain(
                i % 2 == 0 ? u"user"_s : u"assistant"_s, u"message%1 "_s.arg(i) + u"word "_s.repeated(3000)));
        viewModel->restoreMessages(history, u"stored-session"_s);
        QCOMPARE(viewModel->conversationSessionID(), u"stored-session"_s);
        viewModel->setQuery(u"and now?"_s);
        viewModel->send();
        drive(*viewModel);

        const QJsonArray sent = body(m_server->lastRequest())[u"messages"_s].toArray();
        QCOMPARE(sent.size(), 4);
        const QByteArray first = QJsonDocument(sent.at(0).toObject()).toJson();
        QVERIFY(first.contains("[Earlier conversation summary"));
        QVERIFY(!first.contains("message8"));
        QVERIFY(QJsonDocument(sent.at(1).toObject()).toJson().contains("message8"));
        QVERIFY(QJsonDocument(sent.at(3).toObject()).toJson().contains("and now?"));
        // The older messages are being summarised for the next request; the stored history
        // itself stays whole.
        QTRY_COMPARE(m_summarized, QStringList { u"message0 w"_s });
        QTRY_VERIFY(m_summaries->checkpoint(u"stored-session"_s).has_value());
        QCOMPARE(viewModel->apiMessages().size(), 12);
    }

    void theMemoryReadIsAskedForWhatTheRequestNeeds_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("vaultRecall");
        QTest::addColumn<int>("vaultBudget");
        QTest::addColumn<bool>("waitedForScreen");
        QTest::newRow("forced recall: large budget, no gate, no wait for the screen")
            << u"tea"_s << true << true << 12000 << false;
        QTest::newRow("a pointing word waits for the page title")
            << u"summarise this page"_s << false << true << 6000 << true;
        QTest::newRow("one search term: no vault recall") << u"tea"_s << false << false << 6000 << false;
    }

    void theMemoryReadIsAskedForWhatTheRequestNeeds()
    {
        QFETCH(QString, query);
        QFETCH(bool, forced);
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Ok."_s })));
        CapturedContext read = CapturedContext::empty(u"Browser"_s);
        read.pageTitle = u"Travel docs"_s;
        m_screen.context = read;
        auto viewModel = makeViewModel();
        viewModel->restoreMessages({ AnthropicClient::Message::plain(u"user"_s, u"x"_s.repeated(650) + u"END"_s),
            AnthropicClient::Message::plain(u"assistant"_s, u"Noted."_s) });
        viewModel->setForceVaultRecall(forced);
        viewModel->setQuery(query);
        viewModel->send();
        drive(*viewModel);

        QCOMPARE(m_memory.requests.size(), 1);
        const MemoryRecallRequest &asked = m_memory.requests.first();
        QCOMPARE(asked.modelText, query);
        QCOMPARE(asked.previousUserExcerpt, std::optional(u"x"_s.repeated(597) + u"END"_s));
        QTEST(asked.vaultRecall, "vaultRecall");
        QTEST(asked.vaultBudget, "vaultBudget");
        QCOMPARE(asked.vaultForced, forced);
        QCOMPARE(asked.excludeMemoryNotes, !forced);
        QCOMPARE(asked.confidenceGate, !forced);
        QFETCH(bool, waitedForScreen);
        QCOMPARE(asked.pageTitle, waitedForScreen ? std::optional(u"Travel docs"_s) : std::nullopt);
    }

    void aScreenReadPastItsBudgetIsLeftOut()
    {
        m_screen.hang = true;
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Ok."_s })));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"what is this?"_s);
        viewModel->send();
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCOMPARE(m_server->requests().size(), 0);
        m_clock->advance(8s);
        drive(*viewModel);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(m_server->lastRequest().body.contains("No on-screen text or screenshot is available"));
        QCOMPARE(viewModel->turns().last().content, u"Ok."_s);
    }

    void aNewRequestSilencesTheRunningTurn()
    {
        m_screen.hang = true;
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Second."_s })));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"first"_s);
        viewModel->send();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        m_screen.hang = false;
        viewModel->setQuery(u"second"_s);
        viewModel->send();
        drive(*viewModel);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(m_server->lastRequest().body.contains("second"));
        QCOMPARE(viewModel->turns().size(), 2);
        QCOMPARE(viewModel->turns().last().content, u"Second."_s);
        QCOMPARE(viewModel->apiMessages().size(), 2);
    }

    void stopEndsTheTurnWithoutAnAnswer()
    {
        m_screen.hang = true;
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"anything"_s);
        viewModel->send();
        QVERIFY(viewModel->isStreaming());
        viewModel->stopCurrentTurn();
        QVERIFY(!viewModel->isStreaming());
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCOMPARE(m_server->requests().size(), 0);
        QVERIFY(viewModel->apiMessages().isEmpty());
        // The screen read, a child of the turn, was cancelled with it.
        QTRY_COMPARE(m_clock->pendingSleepers(), 0);
    }

    void aConsumedRequestLeavesTheRunningTurnAlone()
    {
        m_screen.hang = true;
        auto viewModel = makeViewModel();
        int consumed = 0;
        viewModel->setInterceptors({ [&consumed](SpotlightViewModel &model) {
            if (!model.query().startsWith(u'/'))
                return false;
            ++consumed;
            return true;
        } });
        viewModel->setQuery(u"first"_s);
        viewModel->send();
        const auto requestID = viewModel->activeRequestID();
        viewModel->setQuery(u"/projects"_s);
        viewModel->send();
        QCOMPARE(consumed, 1);
        QVERIFY(viewModel->isStreaming());
        QCOMPARE(viewModel->activeRequestID(), requestID);
        viewModel->stopCurrentTurn();
    }

    void thePanelOpenScreenReadSetsTheScreenFlags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<bool>("captured");
        QTest::addColumn<QString>("appName");
        QTest::addRow("the page's text") << u"Quarterly numbers"_s << true << false << true << u"Browser"_s;
        QTest::addRow("recognised text") << u"Quarterly numbers"_s << false << false << true << u"Browser"_s;
        // A failed read names the application that was tried.
        QTest::addRow("blank text") << u" \n "_s << true << false << false << u"Editor"_s;
        QTest::addRow("no read within the budget") << QString() << false << true << false << u"Editor"_s;
    }
    void thePanelOpenScreenReadSetsTheScreenFlags()
    {
        QFETCH(QString, text);
        QFETCH(bool, accessibility);
        QFETCH(bool, hang);
        QFETCH(bool, captured);
        QFETCH(QString, appName);
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, true);
        CapturedContext read = CapturedContext::empty(u"Browser"_s);
        read.ocrText = text;
        read.source = accessibility ? CapturedContext::Source::accessibility : CapturedContext::Source::screenOCR;
        read.sourceDomain = u"example.com"_s;
        read.detectedSecrets = { u"API key"_s };
        m_screen.context = read;
        m_screen.hang = hang;
        m_screen.lastTarget = u"Editor"_s;
        auto viewModel = makeViewModel();
        viewModel->setProperty("screenContextFailed", true); // left over from an earlier open
        QSignalSpy capturedChanged(viewModel.get(), &SpotlightViewModel::screenContextCapturedChanged);
        refresh(*viewModel);

        QCOMPARE(m_screen.awaited, 1);
        QCOMPARE(viewModel->property("screenContextCaptured").toBool(), captured);
        QCOMPARE(capturedChanged.size(), captured ? 1 : 0);
        QCOMPARE(viewModel->property("screenContextFailed").toBool(), !captured);
        QCOMPARE(viewModel->property("screenContextAppName").toString(), appName);
        QCOMPARE(viewModel->property("fullDocumentContextCaptured").toBool(), captured && accessibility);
        QVERIFY(!viewModel->isCapturingContext());
        QCOMPARE(!viewModel->screenSecretWarning().isEmpty(), captured);
        // Only a read with text becomes the conversation's source.
        QCOMPARE(viewModel->conversationSourceApp(), captured ? std::optional(u"Browser"_s) : std::nullopt);
        QCOMPARE(viewModel->conversationSourceDomain(), captured ? std::optional(u"example.com"_s) : std::nullopt);
        QCOMPARE(viewModel->conversationDetectedSecrets(), captured ? QStringList { u"API key"_s } : QStringList {});

        // A new conversation starts with none of it.
        viewModel->resetConversation();
        QVERIFY(!viewModel->screenContextCaptured() && !viewModel->screenContextFailed());
        QCOMPARE(viewModel->screenContextAppName(), std::nullopt);
        QVERIFY(viewModel->screenSecretWarning().isEmpty());
        QVERIFY(!viewModel->conversationSourceApp() && viewModel->conversationDetectedSecrets().isEmpty());
    }

    void theScreenRefreshLeavesAConversationAndAnOffSettingAlone()
    {
        CapturedContext read = CapturedContext::empty(u"Browser"_s);
        read.ocrText = u"Quarterly numbers"_s;
        m_screen.context = read;
        auto viewModel = makeViewModel();
        // Screen context switched off: nothing is read, and no failure is shown.
        refresh(*viewModel);
        QCOMPARE(m_screen.awaited, 0);
        QVERIFY(!viewModel->screenContextFailed() && !viewModel->screenContextCaptured());

        // A conversation in progress keeps the panel free of screen flags and reads nothing new.
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, true);
        refresh(*viewModel);
        QVERIFY(viewModel->screenContextCaptured());
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Sure."_s })));
        viewModel->setQuery(u"hello"_s);
        viewModel->send();
        drive(*viewModel);
        const int awaited = m_screen.awaited;
        refresh(*viewModel);
        QCOMPARE(m_screen.awaited, awaited);
        QVERIFY(!viewModel->screenContextCaptured() && !viewModel->screenContextFailed());
        QCOMPARE(viewModel->screenContextAppName(), std::nullopt);
    }

    void aScreenReadThatEndsAfterATurnStartedWritesNothing()
    {
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, true);
        m_screen.hang = true;
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Sure."_s })));
        auto viewModel = makeViewModel();
        auto done = std::make_shared<bool>(false);
        auto body = [](QCoro::Task<void> task, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
            co_await task;
            *flag = true;
        };
        auto waiting = body(viewModel->refreshScreenContext(), done);
        viewModel->setQuery(u"hello"_s);
        viewModel->send(); // the turn's own wait runs out too
        drive(*viewModel);
        for (int step = 0; !*done && step < 1000; ++step) {
            QTest::qWait(1);
            m_clock->advance(100ms);
        }
        QVERIFY(*done);
        QVERIFY(!viewModel->screenContextFailed());
        QCOMPARE(viewModel->screenContextAppName(), std::nullopt);
    }

    void theAnswerCarriesWhatVaultRecallGave_data()
    {
        QTest::addColumn<bool>("injected");
        QTest::addColumn<std::optional<int>>("skipped");
        QTest::addColumn<int>("withheld");
        QTest::addRow("injected, some withheld") << true << std::optional<int>() << 2;
        QTest::addRow("skipped") << false << std::optional(4) << 0;
        QTest::addRow("nothing, one withheld") << false << std::optional<int>() << 1;
        QTest::addRow("nothing") << false << std::optional<int>() << 0;
    }
    void theAnswerCarriesWhatVaultRecallGave()
    {
        QFETCH(bool, injected);
        QFETCH(std::optional<int>, skipped);
        QFETCH(int, withheld);
        const VaultCitation note { u"tea.md"_s, u"Tea"_s, std::nullopt, std::nullopt, std::nullopt };
        const QuerySpelling::Replacement correction { u"taa"_s, u"tea"_s };
        if (injected) {
            m_memory.answer.vaultBlock = u"<vault>Tea</vault>"_s;
            m_memory.answer.vaultCitations = { note };
            m_memory.answer.vaultCorrections = { correction };
        }
        m_memory.answer.vaultSkippedNoteCount = skipped;
        m_memory.answer.withheldNoteCount = withheld;
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Green."_s })));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"which taa do I like"_s);
        viewModel->send();
        drive(*viewModel);

        const ConversationTurn &answer = viewModel->turns().last();
        QCOMPARE(answer.vaultNotes, injected ? QList<VaultCitation> { note } : QList<VaultCitation> {});
        QCOMPARE(answer.vaultSkippedCount, skipped);
        QCOMPARE(answer.vaultWithheldCount, withheld >= 1 ? std::optional(withheld) : std::nullopt);
        // Injected notes show as a notes row carrying the respelled words.
        QList<TurnContext> rows;
        if (injected) {
            TurnContext row;
            row.source = TurnContext::Source::notes;
            row.corrections = { correction };
            rows.append(row);
        }
        QCOMPARE(answer.contexts, rows);
        // The stored form keeps them for a resumed conversation.
        const StoredTurnDisplay stored = *viewModel->apiMessages().last().display;
        QCOMPARE(stored.vaultNotes, answer.vaultNotes);
        QCOMPARE(stored.vaultWithheldCount, answer.vaultWithheldCount ? std::optional<qint64>(withheld) : std::nullopt);
    }

    void aMemoryTurnIsToldToTheServices_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("memoryTurn");
        QTest::addRow("memory mention") << u"@memory which tea"_s << true;
        QTest::addRow("memory question") << u"what do you remember about tea"_s << true;
        QTest::addRow("recall of recent work") << u"what did I work on last week"_s << true;
        QTest::addRow("another mention") << u"@slack which tea"_s << false;
        QTest::addRow("plain request") << u"which tea"_s << false;
    }
    void aMemoryTurnIsToldToTheServices()
    {
        QFETCH(QString, request);
        QFETCH(bool, memoryTurn);
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Green."_s })));
        auto viewModel = makeViewModel(true);
        viewModel->setQuery(request);
        viewModel->send();
        drive(*viewModel);
        QCOMPARE(m_tools.asked.size(), 1);
        QCOMPARE(m_tools.asked.first().memoryTurn, memoryTurn);
    }

    void theToolsUsedStayWithTheConversationUntilItsReset()
    {
        m_tools.marks.slackToolsUsedThisConversation = true;
        m_tools.marks.googleToolAreasUsedThisConversation = { GoogleToolArea::mail };
        m_tools.marks.conversationHoldsGoogleData = true;
        m_tools.marks.mailboxContentReadThisConversation = true;
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(toolReply(QString(), { { u"toolu_1"_s, u"search_vault"_s } })))
            .reply(FakeHttpResponse::sse(textReply({ u"Found it."_s })))
            .reply(FakeHttpResponse::sse(textReply({ u"Still there."_s })));
        auto viewModel = makeViewModel(true);
        QSignalSpy googleData(viewModel.get(), &SpotlightViewModel::conversationHoldsGoogleDataChanged);
        viewModel->setQuery(u"find the thread"_s);
        viewModel->send();
        drive(*viewModel);
        QCOMPARE(viewModel->toolUseThisConversation(), m_tools.marks);
        QVERIFY(viewModel->conversationHoldsGoogleData());
        QCOMPARE(googleData.count(), 1);
        QVERIFY(!m_tools.asked.first().usedThisConversation.slackToolsUsedThisConversation);

        // The next turn of the conversation offers what was used, whatever it asks.
        viewModel->setQuery(u"and the other one?"_s);
        viewModel->send();
        drive(*viewModel);
        QCOMPARE(m_tools.asked.last().usedThisConversation, m_tools.marks);

        viewModel->resetConversation();
        QCOMPARE(viewModel->toolUseThisConversation(), ConversationToolUse());
        QVERIFY(!viewModel->conversationHoldsGoogleData());
        QCOMPARE(googleData.count(), 2);
    }

    void googleDataReachesOnlyModelsThatMayReceiveIt()
    {
        m_tools.marks.conversationHoldsGoogleData = true;
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(toolReply(QString(), { { u"toolu_1"_s, u"search_vault"_s } })))
            .reply(FakeHttpResponse::sse(textReply({ u"Two threads."_s })));
        auto viewModel = makeViewModel(true);
        viewModel->setQuery(u"find the thread"_s);
        viewModel->send();
        drive(*viewModel);
        QVERIFY(viewModel->conversationHoldsGoogleData());
        const int requests = int(m_server->requests().size());

        // A model chosen by hand, reachable but unable to take the data, refuses the send; the
        // message stays.
        KeychainStore::saveString(u"sk-deepseek"_s, KeychainStore::deepseekAPIKeyItem);
        viewModel->setAutoModelEnabled(false);
        viewModel->setSelectedModel(AIModel::deepseekV4Pro);
        viewModel->setQuery(u"summarise them"_s);
        viewModel->send();
        drive(*viewModel);
        KeychainStore::deleteItem(KeychainStore::deepseekAPIKeyItem);
        QCOMPARE(viewModel->property("documentError").toString(), googleDataModelNotice());
        QCOMPARE(viewModel->query(), u"summarise them"_s);
        QCOMPARE(int(m_server->requests().size()), requests);
        QCOMPARE(viewModel->selectedModel(), AIModel(AIModel::deepseekV4Pro));
    }

    // With no model in reach the panel says how to get one; a typed message stays to be sent again,
    // a request handed in (a bubble action's wrapped prompt) leaves the composer.
    void anUnreachableModelKeepsOnlyATypedMessage_data()
    {
        QTest::addColumn<bool>("handedIn");
        QTest::newRow("typed") << false;
        QTest::newRow("handed in") << true;
    }
    void anUnreachableModelKeepsOnlyATypedMessage()
    {
        QFETCH(bool, handedIn);
        KeychainStore::deleteAll();
        auto viewModel = makeViewModel();
        const QString prompt = u"<quorvel_action type=\"explain\">\nExplain the selected text.\n<selected_text>\n"
                               u"Dear team,\n</selected_text>\n</quorvel_action>"_s;
        viewModel->setQuery(prompt);
        if (handedIn)
            viewModel->submit(u"Explain selected text"_s, true);
        else
            viewModel->send();
        drive(*viewModel);
        QVERIFY2(viewModel->streamingBuffer()->text().startsWith(u"Sign in from Settings"_s),
            qPrintable(viewModel->streamingBuffer()->text()));
        QCOMPARE(viewModel->query(), handedIn ? QString() : prompt);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void anAttachmentAloneAsksForHelp()
    {
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Sure."_s })));
        auto viewModel = makeViewModel();
        AttachedDocument document;
        document.kind = AttachedDocument::Kind::pasted;
        document.text = u"notes"_s;
        QSignalSpy changed(viewModel.get(), &SpotlightViewModel::attachedDocumentsChanged);
        // The screen picker writes the published property; the composer reads it back.
        QVERIFY(viewModel->setProperty("attachedDocuments", QVariant::fromValue(QList<AttachedDocument> { document })));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(viewModel->property("attachedDocuments").value<QList<AttachedDocument>>(),
            QList<AttachedDocument> { document });
        viewModel->setAttachedDocuments({ document });
        QCOMPARE(changed.size(), 1); // the same list again is no change
        viewModel->setQuery(u"   "_s);
        viewModel->send();
        drive(*viewModel);
        QCOMPARE(viewModel->turns().first().content, u"Help me with this"_s);
        QVERIFY(m_server->lastRequest().body.contains("Look at everything I've attached and work out what I need"));
        // The turn takes the attachments and says so.
        QVERIFY(viewModel->attachedDocuments().isEmpty());
        QCOMPARE(changed.size(), 2);
        QVERIFY(viewModel->property("attachedDocuments").value<QList<AttachedDocument>>().isEmpty());
    }

    void aSubmittedRequestShowsItsOwnTextAndOpensTheChat()
    {
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Shorter answer."_s })));
        auto viewModel = makeViewModel();
        QStringList posted;
        connect(&EventBus::shared(), &EventBus::posted, viewModel.get(),
            [&posted](const QString &name) { posted.append(name); });
        viewModel->setQuery(u"Rewrite the last answer to be much shorter, keeping every fact."_s);
        viewModel->submit(u"Shorter"_s, true);
        QVERIFY(viewModel->isInChatMode());
        QCOMPARE(viewModel->turns().size(), 1);
        QCOMPARE(viewModel->turns().first().content, u"Shorter"_s);
        QCOMPARE(viewModel->recentPromptTitle(), u"Shorter"_s);
        drive(*viewModel);
        QCOMPARE(posted, QStringList { EventNames::chatModeActivated });
        QVERIFY(m_server->lastRequest().body.contains("keeping every fact"));
        QCOMPARE(viewModel->turns().size(), 2);
    }

    void anEmptyRequestChangesNothing()
    {
        auto viewModel = makeViewModel();
        viewModel->setQuery(u" \t "_s);
        viewModel->send();
        drive(*viewModel);
        QVERIFY(viewModel->turns().isEmpty());
        QVERIFY(!viewModel->isStreaming());
        QCOMPARE(viewModel->query(), u" \t "_s);
    }

    // A resumed conversation with a failed turn is saved again only when it changed: a new question
    // keeps the failed turn at its place, marked; Try Again answered replaces it.
    void endingAResumedConversationKeepsItsFailedTurn_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<bool>>("savedMarks"); // empty: nothing saved
        QTest::newRow("nothing new") << QString() << QList<bool> {};
        QTest::newRow("a new question") << u"ask"_s << QList<bool> { false, false, true, true, false, false };
        QTest::newRow("Try Again answered") << u"retry"_s << QList<bool> { false, false, false, false };
    }
    void endingAResumedConversationKeepsItsFailedTurn()
    {
        QFETCH(QString, action);
        QFETCH(QList<bool>, savedMarks);
        StoredTurnDisplay display;
        display.content = u"Half of"_s;
        display.error = cutErrorText(true);
        ChatSession session;
        session.id = u"STORED-1"_s;
        session.title = u"Plan a trip"_s;
        session.messages
            = { { u"user"_s, u"Plan a trip"_s, std::nullopt }, { u"assistant"_s, u"Where to?"_s, std::nullopt },
                  { u"user"_s, u"Lisbon?"_s, std::nullopt, true }, { u"assistant"_s, u"Half of"_s, display, true } };
        session.messageCount = 4;
        session.modelID = AIModel(AIModel::claudeSonnet).rawValue();
        session.startedAt = QDateTime::currentDateTimeUtc();
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Sure."_s })));
        auto viewModel = makeViewModel();
        viewModel->loadSession(session);
        if (action == u"ask"_s) {
            viewModel->setQuery(u"Porto?"_s);
            viewModel->send();
            drive(*viewModel);
        } else if (action == u"retry"_s) {
            viewModel->retryFailedTurn();
            drive(*viewModel);
        }
        viewModel->endConversation();
        QCoro::waitFor(viewModel->waitForEndOfConversation());

        const QList<ChatSession> saved = QCoro::waitFor(m_conversations->store.recentSessions(10));
        QCOMPARE(saved.size(), savedMarks.isEmpty() ? 0 : 1);
        if (saved.isEmpty())
            return;
        QCOMPARE(saved.first().id, u"STORED-1"_s);
        QCOMPARE(saved.first().title, u"Plan a trip"_s);
        QCOMPARE(saved.first().messageCount, savedMarks.size());
        QList<bool> marks;
        for (const StoredMessage &message : saved.first().messages)
            marks.append(message.interrupted);
        QCOMPARE(marks, savedMarks);
        QCOMPARE(saved.first().messages.last().content, u"Sure."_s);
    }

    void endingSavesTheConversationOnlyWhenItGrew_data()
    {
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("savedTitle"); // empty: nothing saved
        QTest::addColumn<int>("savedMessages");
        QTest::newRow("nothing said") << false << false << QString() << 0;
        QTest::newRow("a new conversation") << false << true << u"Lisbon in May?"_s << 2;
        QTest::newRow("resumed, nothing new") << true << false << QString() << 0;
        QTest::newRow("resumed and continued") << true << true << u"Plan a trip"_s << 4;
    }
    void endingSavesTheConversationOnlyWhenItGrew()
    {
        QFETCH(bool, resumed);
        QFETCH(bool, asked);
        QFETCH(QString, savedTitle);
        QFETCH(int, savedMessages);
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Sure."_s })));
        auto viewModel = makeViewModel();
        if (resumed) {
            viewModel->restoreMessages({ AnthropicClient::Message::plain(u"user"_s, u"Plan a trip"_s),
                                           AnthropicClient::Message::plain(u"assistant"_s, u"Where to?"_s) },
                u"stored-session"_s);
        }
        if (asked) {
            viewModel->setQuery(u"Lisbon in May?"_s);
            viewModel->send();
            drive(*viewModel);
        }
        const QString id = viewModel->conversationSessionID();

        viewModel->endConversation();
        // Reset at once, not after the save.
        QVERIFY(viewModel->apiMessages().isEmpty());
        QVERIFY(viewModel->turns().isEmpty());
        QCOMPARE(viewModel->loadedBaseMessageCount(), 0);
        QVERIFY(viewModel->conversationSessionID() != id);
        // A second end finds the conversation already emptied and saves nothing more.
        viewModel->endConversation();
        QCoro::waitFor(viewModel->waitForEndOfConversation());

        const QList<ChatSession> saved = QCoro::waitFor(m_conversations->store.recentSessions(10));
        QCOMPARE(saved.size(), savedTitle.isEmpty() ? 0 : 1);
        if (saved.isEmpty())
            return;
        QCOMPARE(saved.first().id, id);
        QCOMPARE(saved.first().title, savedTitle);
        QCOMPARE(saved.first().messageCount, savedMessages);
        QCOMPARE(saved.first().modelID, AIModel(AIModel::claudeSonnet).rawValue());
    }

    void endingWhileATurnRunsStopsItAndLeavesTheChat()
    {
        m_screen.hang = true;
        auto viewModel = makeViewModel();
        QStringList posted;
        connect(&EventBus::shared(), &EventBus::posted, viewModel.get(),
            [&posted](const QString &name) { posted.append(name); });
        viewModel->setQuery(u"anything"_s);
        viewModel->submit(u"Anything"_s, true);
        viewModel->setProperty("showingHistory", true);
        QTRY_COMPARE(posted, QStringList { EventNames::chatModeActivated });
        QVERIFY(viewModel->isStreaming());

        viewModel->endConversation();
        QVERIFY(!viewModel->isStreaming());
        QVERIFY(!viewModel->isInChatMode());
        QCOMPARE(posted, (QStringList { EventNames::chatModeActivated, EventNames::chatModeDeactivated }));
        QVERIFY(!viewModel->property("showingHistory").toBool());
        QCOMPARE(viewModel->recentPromptTitle(), QString());
        // The stopped turn adds nothing later, and a conversation without a finished turn is not saved.
        QTRY_COMPARE(m_clock->pendingSleepers(), 0);
        QTest::qWait(20);
        QVERIFY(viewModel->turns().isEmpty());
        QVERIFY(viewModel->apiMessages().isEmpty());
        QCOMPARE(m_server->requests().size(), 0);
        QVERIFY(QCoro::waitFor(m_conversations->store.recentSessions(10)).isEmpty());
    }

    void anImagePromptLeavesMasked()
    {
        KeychainStore::saveString(u"sk-proj-openaikey0123456789abcdef"_s, KeychainStore::openAIAPIKeyItem);
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"draw an image of a cat holding ghp_abcdefghijklmnopqrstuvwxyz0123456789"_s);
        viewModel->send();
        drive(*viewModel);
        QCOMPARE(m_images.prompts.size(), 1);
        QVERIFY(!m_images.prompts.first().contains(u"ghp_abcdefghijklmnopqrstuvwxyz0123456789"_s));
        QVERIFY(m_images.prompts.first().startsWith(u"draw an image of a cat holding"_s));
        QVERIFY(viewModel->turns().last().generatedImage);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void imageTurnsRecordTheShownRequestAndFailuresLeaveNoHistory()
    {
        KeychainStore::saveString(u"sk-proj-openaikey0123456789abcdef"_s, KeychainStore::openAIAPIKeyItem);
        auto viewModel = makeViewModel();
        QStringList posted;
        connect(&EventBus::shared(), &EventBus::posted, viewModel.get(), [&posted](const QString &name) {
            if (name == EventNames::chatModeActivated)
                posted.append(name);
        });
        viewModel->setQuery(u"draw an image of a red kite"_s);
        viewModel->send();
        drive(*viewModel);
        // The first request of a panel stays compact; the next one, a picture too, opens the chat.
        QVERIFY(!viewModel->isInChatMode());
        QCOMPARE(viewModel->apiMessages().size(), 2);
        QCOMPARE(viewModel->apiMessages()[0].content, u"draw an image of a red kite"_s);
        QCOMPARE(viewModel->apiMessages()[1].content,
            u"Here's the image you asked for. [Generated an image for: draw an image of a red kite]"_s);
        QVERIFY(viewModel->apiMessages()[1].display);
        QCOMPARE(viewModel->turns().last().modelName, u"gpt-image-1"_s);
        QCOMPARE(viewModel->turns().last().generatedImage->prompt, u"draw an image of a red kite"_s);

        m_images.failWith = u"The image service is busy."_s;
        viewModel->setQuery(u"draw an image of a blue kite"_s);
        viewModel->send();
        drive(*viewModel);
        QCOMPARE(viewModel->apiMessages().size(), 2);
        QVERIFY(viewModel->isInChatMode());
        QTRY_COMPARE(posted, QStringList { EventNames::chatModeActivated });
        QCOMPARE(viewModel->turns().last().content, u"**Couldn't create the image.** The image service is busy."_s);
        QVERIFY(!viewModel->turns().last().thinkingSeconds);
        QVERIFY(!viewModel->isGeneratingImage());
    }

    // A text request sent while a picture is still being drawn takes over: the answer area no longer
    // says a picture is coming.
    void aTextRequestReplacesAnImageBeingDrawn()
    {
        KeychainStore::saveString(u"sk-proj-openaikey0123456789abcdef"_s, KeychainStore::openAIAPIKeyItem);
        m_images.slowOn = m_clock.get();
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Sure."_s })));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"draw an image of a lighthouse"_s);
        viewModel->send();
        QTRY_VERIFY(viewModel->isGeneratingImage());
        viewModel->setQuery(u"what is a lighthouse?"_s);
        viewModel->send();
        drive(*viewModel);
        QVERIFY(!viewModel->isGeneratingImage());
        QCOMPARE(viewModel->turns().last().content, u"Sure."_s);
        m_clock->advance(std::chrono::hours(2));
        QTest::qWait(10);
        QVERIFY(!viewModel->isGeneratingImage());
        QCOMPARE(viewModel->turns().last().content, u"Sure."_s);
    }
};

QTEST_GUILESS_MAIN(SpotlightTurnTest)
#include "spotlightturntest.moc"
