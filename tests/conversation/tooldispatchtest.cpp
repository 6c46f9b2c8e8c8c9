// Tool calls through the real view model, the real Anthropic client against a local server and the
// real dispatcher with small executors: the tool results sent back and the progress label.
// test-timeout: 180
#include "conversation/SpotlightViewModel.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"

#include "ClockDriving.h"
#include "ConversationTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/AnthropicClient.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

namespace DispatchSse {

QByteArray sseEvent(const QJsonObject &data)
{
    return "event: " + data[u"type"_s].toString().toUtf8()
        + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

struct Call {
    QString id;
    QString name;
    QString input;
};

/// One model response that asks for `calls`, each with its input text as sent.
QList<QByteArray> callsReply(const QList<Call> &calls)
{
    QList<QByteArray> events { sseEvent({ { u"type"_s, u"message_start"_s },
        { u"message"_s,
            QJsonObject { { u"id"_s, u"m"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } }) };
    int index = 0;
    for (const Call &call : calls) {
        events.append(sseEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, index },
            { u"content_block"_s,
                QJsonObject { { u"type"_s, u"tool_use"_s }, { u"id"_s, call.id }, { u"name"_s, call.name },
                    { u"input"_s, QJsonObject() } } } }));
        if (!call.input.isEmpty())
            events.append(sseEvent({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, index },
                { u"delta"_s,
                    QJsonObject { { u"type"_s, u"input_json_delta"_s }, { u"partial_json"_s, call.input } } } }));
        events.append(sseEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, index } }));
        ++index;
    }
    events.append(sseEvent(
        { { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, u"tool_use"_s } } } }));
    events.append(sseEvent({ { u"type"_s, u"message_stop"_s } }));
    return events;
}

QList<QByteArray> doneReply()
{
    return { sseEvent({ { u"type"_s, u"message_start"_s },
                 { u"message"_s,
                     QJsonObject {
                         { u"id"_s, u"m2"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } }),
        sseEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
            { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u"Done."_s } } } }),
        sseEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } }),
        sseEvent({ { u"type"_s, u"message_delta"_s },
            { u"delta"_s, QJsonObject { { u"stop_reason"_s, u"end_turn"_s } } } }),
        sseEvent({ { u"type"_s, u"message_stop"_s } }) };
}

} // namespace DispatchSse

/// Reads notes; the search takes two seconds of the test clock, so a later read ends first.
class NoteReads : public ToolExecutor {
public:
    ManualClock *clock = nullptr;
    QStringList ran;

    QStringList toolNames() const override { return { u"search_vault"_s, u"read_note"_s }; }
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override
    {
        ran.append(call.name);
        const bool search = call.name == u"search_vault"_s;
        scope.showProgress(search ? u"Looking through notes…"_s : u"Opening the note…"_s);
        ToolScopeRef held(scope);
        if (search)
            co_await clock->sleep(2s);
        if (!held)
            co_return DispatchedTool { { call.id, u"gone"_s, true }, std::nullopt };
        DispatchedTool done { { call.id, call.name + u" read "_s + call.inputJSON, false }, u"Read your notes"_s };
        done.marks.todoToolsUsedThisConversation = true;
        co_return done;
    }
};

/// Shows its label, then fails the way a client does: by throwing its sentence.
class FailingTodos : public ToolExecutor {
public:
    QStringList toolNames() const override { return { u"add_todo"_s }; }
    QCoro::Task<DispatchedTool> execute(ToolCallRequest, ToolCallScope &scope) override
    {
        scope.showProgress(u"Adding a to-do…"_s);
        throw std::runtime_error("The to-do list could not be saved.");
        co_return DispatchedTool {};
    }
};

/// An executor with a fixed list of names that never runs.
class NamedOnly : public ToolExecutor {
public:
    explicit NamedOnly(QStringList names)
        : m_names(std::move(names))
    {
    }
    QStringList toolNames() const override { return m_names; }
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &) override
    {
        co_return DispatchedTool { { call.id, u"ran"_s, false }, std::nullopt };
    }

private:
    QStringList m_names;
};

/// Never answers by itself: it sleeps a day of the test clock, or waits on a card's decision.
class Unanswering : public ToolExecutor {
public:
    bool waitsOnCard = false;

    QStringList toolNames() const override { return { u"list_todos"_s }; }
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override
    {
        if (waitsOnCard) {
            const bool confirmed = co_await scope.reviewCards().memoryChange().wait();
            co_return DispatchedTool { { call.id, confirmed ? u"confirmed"_s : u"declined"_s, false }, std::nullopt };
        }
        co_await clock->sleep(std::chrono::hours(24));
        co_return DispatchedTool { { call.id, u"late"_s, false }, std::nullopt };
    }
    ManualClock *clock = nullptr;
};

/// Offers the note tools, the to-do tools and one tool nobody registered.
class OfferedTools : public TurnToolService {
public:
    std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &) override
    {
        QList<QJsonObject> specs;
        for (const QString &name : { u"search_vault"_s, u"read_note"_s, u"add_todo"_s, u"list_todos"_s })
            specs.append(QJsonObject { { u"name"_s, name }, { u"description"_s, u"A tool."_s },
                { u"input_schema"_s, QJsonObject { { u"type"_s, u"object"_s } } } });
        return ClientToolBudget::Catalog { u"test"_s, 3, specs };
    }
};

QJsonArray sentToolResults(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object()[u"messages"_s].toArray().last()[u"content"_s].toArray();
}

} // namespace

class ToolDispatchTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
    std::unique_ptr<ManualClock> m_clock;
    OfferedTools m_offered;
    ToolDispatcher *m_dispatcher = nullptr;
    std::unique_ptr<ToolDispatcher> m_ownedDispatcher;
    NoteReads *m_notes = nullptr;

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = m_clock.get();
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.summaries = nullptr;
        environment.services = TurnToolServices { { &m_offered } };
        environment.tools = m_dispatcher;
        auto viewModel = std::make_unique<SpotlightViewModel>(environment);
        viewModel->setSelectedModel(AIModel::claudeSonnet);
        viewModel->setWebSearchEnabled(false);
        return viewModel;
    }

    /// Sends one request and runs the turn to its end; the labels shown meanwhile, in order.
    QStringList runTurn(SpotlightViewModel &viewModel)
    {
        QStringList labels;
        connect(&viewModel, &SpotlightViewModel::activeToolStatusChanged, this,
            [&] { labels.append(viewModel.activeToolStatusText()); });
        viewModel.setQuery(u"look it up"_s);
        viewModel.send();
        const bool ended = driveWithClock(viewModel.waitForTurn(), *m_clock, 5ms, 60s);
        disconnect(&viewModel, &SpotlightViewModel::activeToolStatusChanged, this, nullptr);
        if (!ended)
            qWarning("The turn did not end");
        return labels;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, false);
    }

    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, m_server->baseUrl());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        m_clock = std::make_unique<ManualClock>();
        m_ownedDispatcher = std::make_unique<ToolDispatcher>(m_clock.get());
        m_dispatcher = m_ownedDispatcher.get();
        auto notes = std::make_unique<NoteReads>();
        notes->clock = m_clock.get();
        m_notes = notes.get();
        QVERIFY(m_dispatcher->add(ToolOrder::vault, std::move(notes)));
        QVERIFY(m_dispatcher->add(ToolOrder::todos, std::make_unique<FailingTodos>()));
    }

    void cleanup()
    {
        m_ownedDispatcher.reset();
        m_endpoint.reset();
        m_server.reset();
        KeychainStore::deleteAll();
    }

    // Every call of a response gets one result, in the order of the calls, whatever finished first.
    void everyCallGetsOneResultInCallOrder()
    {
        using DispatchSse::Call;
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(DispatchSse::callsReply({
                { u"t1"_s, u"search_vault"_s, u"{\"query\":\"tea\"}"_s },
                { u"t2"_s, u"add_todo"_s, u"{\"title\":\"Buy tea\"}"_s },
                { u"t3"_s, u"read_note"_s, u"{\"path\":\"tea.md\"}"_s },
                { u"t4"_s, u"list_todos"_s, u"{}"_s },
                { u"t5"_s, u"remember"_s, u"{}"_s },
                { u"t6"_s, u"read_note"_s, u"[]"_s },
            })))
            .reply(FakeHttpResponse::sse(DispatchSse::doneReply()));
        auto viewModel = makeViewModel();
        const QStringList labels = runTurn(*viewModel);

        QCOMPARE(m_server->requests().size(), 2);
        const QJsonArray results = sentToolResults(m_server->requests().at(1));
        struct Expected {
            const char *id;
            QString content;
            bool isError;
        };
        const QList<Expected> expected {
            { "t1", u"search_vault read {\"query\":\"tea\"}"_s, false },
            { "t2", u"The to-do list could not be saved."_s, true },
            { "t3", u"read_note read {\"path\":\"tea.md\"}"_s, false },
            { "t4", u"Unknown tool 'list_todos'."_s, true },
            { "t5", u"Unknown tool 'remember'."_s, true },
            { "t6", ToolInput::invalidInputText, true },
        };
        QCOMPARE(results.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QJsonObject block = results.at(i).toObject();
            QCOMPARE(block[u"type"_s].toString(), u"tool_result"_s);
            QCOMPARE(block[u"tool_use_id"_s].toString(), QString::fromLatin1(expected.at(i).id));
            const QJsonValue content = block[u"content"_s];
            const QString text = content.isString() ? content.toString()
                                                    : content.toArray().first()[u"text"_s].toString();
            QCOMPARE(text, expected.at(i).content);
            QCOMPARE(block[u"is_error"_s].toBool(), expected.at(i).isError);
        }
        // The read with bad input never reached its executor.
        QCOMPARE(m_notes->ran, (QStringList { u"search_vault"_s, u"read_note"_s }));
        // The reads ran under one group label that their own labels did not replace; the write
        // showed its own; all were cleared at the end.
        const qsizetype group = labels.indexOf(u"Checking notes and to-dos…"_s);
        QVERIFY2(group >= 0, qPrintable(labels.join(u" | "_s)));
        QCOMPARE(labels.mid(group), (QStringList { u"Checking notes and to-dos…"_s, u"Adding a to-do…"_s, QString() }));
        QVERIFY(viewModel->toolUseThisConversation().todoToolsUsedThisConversation);
    }

    void aSingleReadShowsItsOwnLabel()
    {
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(
                DispatchSse::callsReply({ { u"t1"_s, u"search_vault"_s, u"{\"query\":\"tea\"}"_s } })))
            .reply(FakeHttpResponse::sse(DispatchSse::doneReply()));
        auto viewModel = makeViewModel();
        const QStringList labels = runTurn(*viewModel);
        QVERIFY2(labels.contains(u"Looking through notes…"_s), qPrintable(labels.join(u" | "_s)));
        QCOMPARE(viewModel->activeToolStatus(), std::nullopt);
    }

    void inputThatIsNoObjectStopsBeforeTheExecutor_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << u"  "_s;
        QTest::newRow("array") << u"[]"_s;
        QTest::newRow("number") << u"3"_s;
        QTest::newRow("cut off") << u"{"_s;
        QTest::newRow("string") << u"\"tea\""_s;
    }
    void inputThatIsNoObjectStopsBeforeTheExecutor()
    {
        QFETCH(QString, input);
        auto viewModel = makeViewModel();
        QSignalSpy labels(viewModel.get(), &SpotlightViewModel::activeToolStatusChanged);
        const DispatchedTool done = ConversationTestSupport::run(
            m_dispatcher->dispatch({ u"t1"_s, u"search_vault"_s, input }, *viewModel));
        QCOMPARE(done.result, (AnthropicClient::ToolResultBlock { u"t1"_s, ToolInput::invalidInputText, true }));
        QCOMPARE(done.activity, std::nullopt);
        QCOMPARE(done.marks, ConversationToolUse());
        QVERIFY(m_notes->ran.isEmpty());
        QCOMPARE(labels.size(), 0);
    }

    // A call that never answers gets the deadline's sentence and the turn ends; the time a card
    // waits on the user counts toward no deadline.
    void aCallEndsAtItsDeadlineNotCountingTheUsersTime()
    {
        auto unanswering = std::make_unique<Unanswering>();
        unanswering->clock = m_clock.get();
        Unanswering *tool = unanswering.get();
        QVERIFY(m_dispatcher->add(ToolOrder::todos + 1, std::move(unanswering)));
        const auto newTurn = [this] {
            m_server->clearRoutes();
            m_server->clearRequests();
            m_server->on("POST", u"/v1/messages"_s)
                .reply(FakeHttpResponse::sse(DispatchSse::callsReply({ { u"t1"_s, u"list_todos"_s, u"{}"_s } })))
                .reply(FakeHttpResponse::sse(DispatchSse::doneReply()));
        };
        const auto sentText = [this] {
            const QJsonObject block = sentToolResults(m_server->requests().at(1)).first().toObject();
            const QJsonValue content = block[u"content"_s];
            return content.isString() ? content.toString() : content.toArray().first()[u"text"_s].toString();
        };

        // Alone, it ends at the deadline (three minutes of the test clock) with its sentence.
        newTurn();
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"list them"_s);
        viewModel->send();
        QVERIFY2(driveWithClock(viewModel->waitForTurn(), *m_clock, 1s, 5s), "the turn did not end");
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(sentText(), ToolDispatcher::tookTooLongText);

        // Waiting on the user's decision, it runs on past the deadline and gives its own result.
        newTurn();
        tool->waitsOnCard = true;
        viewModel = makeViewModel();
        viewModel->setQuery(u"list them"_s);
        viewModel->send();
        QVERIFY(!driveWithClock(viewModel->waitForTurn(), *m_clock, 1s, 600ms));
        QVERIFY(viewModel->reviewFlows()->memoryChange().isWaiting());
        viewModel->reviewFlows()->memoryChange().resolve(true);
        QVERIFY2(driveWithClock(viewModel->waitForTurn(), *m_clock, 5ms, 5s), "the turn did not end");
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(sentText(), u"confirmed"_s);
    }

    void registrationRefusesANameClaimedTwice()
    {
        ToolDispatcher dispatcher;
        QVERIFY(dispatcher.add(ToolOrder::todos, std::make_unique<NamedOnly>(QStringList { u"add_todo"_s })));
        QVERIFY(dispatcher.add(ToolOrder::google,
            std::make_unique<NamedOnly>(QStringList { u"list_calendar_events"_s, u"send_email"_s })));
        // Another service's name, a name twice in one list, no names at all: nothing registered.
        QVERIFY(!dispatcher.add(
            ToolOrder::slack, std::make_unique<NamedOnly>(QStringList { u"slack_post_message"_s, u"send_email"_s })));
        QVERIFY(!dispatcher.add(ToolOrder::notion, std::make_unique<NamedOnly>(QStringList { u"a"_s, u"a"_s })));
        QVERIFY(!dispatcher.add(ToolOrder::linear, std::make_unique<NamedOnly>(QStringList {})));
        QCOMPARE(dispatcher.executorFor(u"slack_post_message"_s), nullptr);
        QCOMPARE(dispatcher.toolNames(), (QStringList { u"list_calendar_events"_s, u"send_email"_s, u"add_todo"_s }));
        // Names match exactly; "no match" is one past the last case.
        ToolExecutor *google = dispatcher.executorFor(u"send_email"_s);
        QVERIFY(google);
        QCOMPARE(dispatcher.executorFor(u"Send_Email"_s), nullptr);
        QCOMPARE(google->toolIndex(u"send_email"_s), 1);
        QCOMPARE(google->toolIndex(u"read_email"_s), 2);

        auto viewModel = makeViewModel();
        const DispatchedTool unknown = ConversationTestSupport::run(
            dispatcher.dispatch({ u"t9"_s, u"list_calender_events"_s, u"{}"_s }, *viewModel));
        QCOMPARE(unknown.result,
            (AnthropicClient::ToolResultBlock { u"t9"_s, u"Unknown tool 'list_calender_events'."_s, true }));
    }
};

QTEST_MAIN(ToolDispatchTest)
#include "tooldispatchtest.moc"
