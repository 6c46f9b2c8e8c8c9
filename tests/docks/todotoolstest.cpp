// The to-do tools through the real registration and dispatcher, on a store over a real settings file
// (Europe/Berlin, English, a manual clock): what each call answers and changes, the texts the models
// read, and whole turns against a local server standing in for the model.
// test-timeout: 180
#include "docks/todos/TodoStore.h"

#include "support/TodoTestFile.h"
#include "docks/todos/TodoTools.h"

#include "conversation/ledger/ActionLedger.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"

#include "conversation/ClockDriving.h"
#include "conversation/ConversationTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/TextHelpers.h"
#include "models/AnthropicClient.h"
#include "platform/PrivateKeyring.h"
#include "support/AnthropicReplies.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QTimeZone berlin("Europe/Berlin");
const QString callMomID = u"ABCD1234-0000-4000-8000-000000000001"_s;
const QString dentistID = u"ABCD9999-0000-4000-8000-000000000002"_s;
const QString oldTaskID = u"12345678-0000-4000-8000-000000000003"_s;

using AnthropicReplies::body;
using AnthropicReplies::reply;
using AnthropicReplies::systemText;
using AnthropicReplies::textBlock;
using AnthropicReplies::toolBlock;

QStringList toolNames(const QJsonObject &sent)
{
    QStringList names;
    for (const QJsonValue &tool : sent[u"tools"_s].toArray())
        names.append(tool[u"name"_s].toString());
    return names;
}

QString messagesText(const QJsonObject &sent)
{
    return QString::fromUtf8(QJsonDocument(sent[u"messages"_s].toArray()).toJson(QJsonDocument::Compact));
}

QByteArray fixtureList()
{
    // Seconds since 2001: created in 2026, one note ticked off.
    const QJsonArray notes {
        QJsonObject { { u"id"_s, callMomID }, { u"text"_s, u"Call mom"_s }, { u"createdAt"_s, 800'000'000 } },
        QJsonObject { { u"id"_s, dentistID }, { u"text"_s, u"Dentist\n\nbring the card"_s },
            { u"createdAt"_s, 800'000'100 }, { u"dueAt"_s, 802'872'900 }, { u"dueHasTime"_s, true } },
        QJsonObject { { u"id"_s, oldTaskID }, { u"text"_s, u"Old task"_s }, { u"isDone"_s, true },
            { u"createdAt"_s, 790'000'000 }, { u"completedAt"_s, 795'000'000 } },
    };
    return QJsonDocument(notes).toJson(QJsonDocument::Compact);
}

} // namespace

class TodoToolsTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::shared_ptr<TodoFile> m_todoFile;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<TodoStore> m_store;
    std::unique_ptr<ActionLedger> m_ledger;
    std::unique_ptr<ToolDispatcher> m_dispatcher;
    TurnToolServices m_services;
    QList<std::pair<int, bool>> m_workflows;
    std::optional<int> m_attached;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
    std::unique_ptr<ConversationSummaryStore> m_summaries;
    std::unique_ptr<ConversationTestSupport::StoreOnFile> m_conversations;

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = m_clock.get();
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.summaries = m_summaries.get();
        environment.conversations = &m_conversations->store;
        environment.services = m_services;
        environment.tools = m_dispatcher.get();
        environment.ledger = m_ledger.get();
        auto viewModel = std::make_unique<SpotlightViewModel>(environment);
        viewModel->setSelectedModel(AIModel::claudeSonnet);
        viewModel->setWebSearchEnabled(false);
        return viewModel;
    }

    DispatchedTool call(SpotlightViewModel &scope, const QString &name, const QString &input)
    {
        return QCoro::waitFor(m_dispatcher->dispatch(ToolCallRequest { u"toolu_1"_s, name, input }, scope));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(berlin.isValid());
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"shared.json"_s));
        QLocale::setDefault(QLocale(u"en_US"_s));
    }

    void init()
    {
        // The last test's store goes first: its file writes what it still has queued as it goes.
        m_store.reset();
        m_todoFile.reset();
        m_settings.reset();
        QFile::remove(m_dir.filePath(u"settings.json"_s));
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"settings.json"_s));
        m_settings->setStoredValue(TodoStore::key(u"user-a"_s), fixtureList());
        m_clock = std::make_unique<ManualClock>(std::chrono::nanoseconds {}, *parseISO8601Date(u"2026-06-10T12:00:00+02:00"_s));
        TodoStore::Services services;
        m_todoFile = TodoTesting::freshTodoFile(m_dir.filePath(u"todos.dat"_s));
        services.file = m_todoFile;
        services.settings = m_settings.get();
        services.clock = m_clock.get();
        services.accountID = [] { return std::optional<QString>(u"user-a"_s); };
        m_store = std::make_unique<TodoStore>(std::move(services));
        m_ledger = std::make_unique<ActionLedger>(nullptr, *m_clock);
        m_dispatcher = std::make_unique<ToolDispatcher>();
        m_services = {};
        m_workflows.clear();
        m_attached.reset();
        TodoTools::Ports ports;
        ports.store = m_store.get();
        ports.settings = m_settings.get();
        ports.timeZone = [] { return berlin; };
        ports.locale = [] { return QLocale(u"en_US"_s); };
        ports.attachedCatalogs = [this](ToolCallScope &) { return m_attached; };
        ports.workflowCompleted = [this](int sources, bool corrected) { m_workflows.append({ sources, corrected }); };
        TodoTools::registerInto(*m_dispatcher, m_services, ports);

        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, m_server->baseUrl());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        const auto same = [](QByteArrayView text) -> std::optional<QByteArray> { return text.toByteArray(); };
        m_summaries = std::make_unique<ConversationSummaryStore>(
            std::make_shared<ConversationSummaryFile>(QString(), same, same),
            [](std::optional<QString>, QList<ConversationSummaryStore::Turn>) -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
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

    void eachCallAnswersAndChanges_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("activity"); // empty: none
        QTest::addColumn<int>("open"); // open notes after the call
        QTest::addColumn<int>("recorded"); // ledger records after the call

        const QString added = u"3 items are now open."_s;
        QTest::newRow("add: request phrasing goes")
            << u"add_todo"_s << uR"({"text":"  remind me to buy stamps "})"_s
            << u"Added \"Buy stamps\" to the to-do list. "_s + added << false << u"Added \"Buy stamps\" to your to-dos"_s
            << 3 << 1;
        QTest::newRow("add: a due phrase in the text")
            << u"add_todo"_s << uR"({"text":"call the bank tomorrow at 3"})"_s
            << u"Added \"Call the bank\" to the to-do list, due 2026-06-11T15:00. "_s + added << false
            << u"Added \"Call the bank\" to your to-dos \u2014 due Tomorrow 3:00\u202FPM"_s << 3 << 1;
        QTest::newRow("add: an explicit day wins, the phrase is still cut")
            << u"add_todo"_s << uR"({"text":"call the bank tomorrow at 3","due":"2026-08-18"})"_s
            << u"Added \"Call the bank\" to the to-do list, due 2026-08-18. "_s + added << false
            << u"Added \"Call the bank\" to your to-dos \u2014 due Aug 18"_s << 3 << 1;
        QTest::newRow("add: a time in the user's zone")
            << u"add_todo"_s << uR"({"text":"Pay rent","due":"2026-08-18 15:00"})"_s
            << u"Added \"Pay rent\" to the to-do list, due 2026-08-18T15:00. "_s + added << false
            << u"Added \"Pay rent\" to your to-dos \u2014 due Aug 18 3:00\u202FPM"_s << 3 << 1;
        QTest::newRow("add: a time with its own offset")
            << u"add_todo"_s << uR"({"text":"Pay rent","due":"2026-08-18T13:00:00Z"})"_s
            << u"Added \"Pay rent\" to the to-do list, due 2026-08-18T15:00. "_s + added << false
            << u"Added \"Pay rent\" to your to-dos \u2014 due Aug 18 3:00\u202FPM"_s << 3 << 1;
        QTest::newRow("add: an unreadable due is dropped")
            << u"add_todo"_s << uR"({"text":"Pay rent","due":"next week","source":"file:///etc/passwd"})"_s
            << u"Added \"Pay rent\" to the to-do list. "_s + added << false << u"Added \"Pay rent\" to your to-dos"_s
            << 3 << 1;
        QTest::newRow("add: no text") << u"add_todo"_s << uR"({"text":"   "})"_s
                                      << u"A non-empty \"text\" is required."_s << true << QString() << 2 << 0;
        QTest::newRow("add: text of another type") << u"add_todo"_s << uR"({"text":7})"_s
                                                   << u"A non-empty \"text\" is required."_s << true << QString() << 2
                                                   << 0;
        QTest::newRow("add: a refusal of the store")
            << u"add_todo"_s << u"{\"text\":\"%1\"}"_s.arg(QString(1401, u'x'))
            << u"That note is too long. Keep it under 1,400 characters."_s << true << QString() << 2 << 0;
        QTest::newRow("list: the open notes")
            << u"list_todos"_s << u"{}"_s
            << u"abcd9999  Dentist \u00B7 bring the card (due 2026-06-11T14:15)\nabcd1234  Call mom"_s << false
            << u"Checked your to-do list"_s << 2 << 0;
        QTest::newRow("list: done ones on a string in capitals")
            << u"list_todos"_s << uR"({"include_done":"TRUE"})"_s
            << u"abcd9999  Dentist \u00B7 bring the card (due 2026-06-11T14:15)\nabcd1234  Call mom\n"
               "12345678  [done] Old task"_s
            << false << u"Checked your to-do list"_s << 2 << 0;
        QTest::newRow("list: another string is false")
            << u"list_todos"_s << uR"({"include_done":"yes"})"_s
            << u"abcd9999  Dentist \u00B7 bring the card (due 2026-06-11T14:15)\nabcd1234  Call mom"_s << false
            << u"Checked your to-do list"_s << 2 << 0;
        QTest::newRow("complete: the short id") << u"complete_todo"_s << uR"({"id":" abcd1234 "})"_s
                                                << u"Ticked off \"Call mom\"."_s << false
                                                << u"Ticked off \"Call mom\""_s << 1 << 0;
        QTest::newRow("complete: the whole id in lower case")
            << u"complete_todo"_s << u"{\"id\":\"%1\"}"_s.arg(dentistID.toLower()) << u"Ticked off \"Dentist\"."_s
            << false << u"Ticked off \"Dentist\""_s << 1 << 0;
        QTest::newRow("complete: three characters never match")
            << u"complete_todo"_s << uR"({"id":"123"})"_s
            << u"No single item matches id \"123\". Call list_todos and use an id exactly as shown."_s << true
            << QString() << 2 << 0;
        QTest::newRow("complete: a prefix two notes share")
            << u"complete_todo"_s << uR"({"id":"ABCD"})"_s
            << u"No single item matches id \"ABCD\". Call list_todos and use an id exactly as shown."_s << true
            << QString() << 2 << 0;
        QTest::newRow("complete: already ticked off") << u"complete_todo"_s << uR"({"id":"1234"})"_s
                                                      << u"\"Old task\" is already ticked off."_s << false << QString()
                                                      << 2 << 0;
        QTest::newRow("complete: no id") << u"complete_todo"_s << u"{}"_s
                                         << u"A non-empty \"id\" is required. Call list_todos first to get one."_s
                                         << true << QString() << 2 << 0;
        QTest::newRow("input that is not an object") << u"add_todo"_s << u"[1]"_s << ToolInput::invalidInputText << true
                                                     << QString() << 2 << 0;
    }
    void eachCallAnswersAndChanges()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, content);
        QFETCH(bool, isError);
        QFETCH(QString, activity);
        QFETCH(int, open);
        QFETCH(int, recorded);
        auto viewModel = makeViewModel();
        const QList<TodoItem> before = m_store->notes();
        const QByteArray storedBefore = m_todoFile->value(TodoStore::key(u"user-a"_s));

        const DispatchedTool done = call(*viewModel, tool, input);
        QCOMPARE(done.result.content, content);
        QCOMPARE(done.result.isError, isError);
        QCOMPARE(done.activity.value_or(QString()), activity);
        QCOMPARE(m_store->openNotes(), open);
        QCOMPARE(m_ledger->records().size(), recorded);
        if (isError) {
            QCOMPARE(m_store->notes(), before);
            QCOMPARE(m_todoFile->value(TodoStore::key(u"user-a"_s)), storedBefore);
        }
        QCOMPARE(done.marks.todoToolsUsedThisConversation, content != ToolInput::invalidInputText);
    }

    void anAdditionIsRecorded()
    {
        auto viewModel = makeViewModel();
        const QString text = QString(85, u'a') + u"     "_s + QString(40, u'b');
        m_attached = 2;
        const DispatchedTool done = call(*viewModel, u"add_todo"_s,
            u"{\"text\":\"%1\\nsecond line\",\"source\":\"https://example.com/thread/1\"}"_s.arg(text));
        QCOMPARE(done.result.content,
            u"Added \""_s + QString(85, u'a') + u"     "_s + QString(30, u'b') + u"\u2026\" to the to-do list. 3 items are now open."_s);
        QCOMPARE(done.activity, std::optional<QString>(u"Added \""_s + QString(60, u'a') + u"\u2026\" to your to-dos"_s));
        QCOMPARE(m_ledger->records().size(), 1);
        const ActionRecord record = m_ledger->records().first();
        QCOMPARE(record.title, QString(85, u'a') + u"\u2026"_s);
        QCOMPARE(record.detail, u"Added to your to-do list"_s);
        QCOMPARE(record.service, ActionRecord::Service::tasks);
        QCOMPARE(record.state, ActionRecord::State::completed);
        QCOMPARE(record.source, std::optional<QUrl>(QUrl(u"https://example.com/thread/1"_s)));
        QVERIFY(!record.link);
        QCOMPARE(m_workflows, (QList<std::pair<int, bool>> { { 2, false } }));

        // One catalog attached is no cross-source workflow; a refusal records nothing at all.
        m_attached = 1;
        QVERIFY(!call(*viewModel, u"add_todo"_s, uR"({"text":"another"})"_s).result.isError);
        QCOMPARE(m_workflows.size(), 1);
    }

    void theFirstNoteOfAnEmptyList()
    {
        m_store->wipe();
        auto viewModel = makeViewModel();
        QCOMPARE(call(*viewModel, u"list_todos"_s, uR"({"include_done":true})"_s).result.content,
            u"The to-do list is empty."_s);
        QCOMPARE(call(*viewModel, u"list_todos"_s, u"{}"_s).result.content, u"Nothing is open on the to-do list."_s);
        QCOMPARE(call(*viewModel, u"add_todo"_s, uR"({"text":"first"})"_s).result.content,
            u"Added \"first\" to the to-do list. 1 item is now open."_s);
    }

    void listTextsAndBlocks()
    {
        QList<TodoItem> notes;
        for (int i = 0; i < 45; ++i) {
            TodoItem note;
            note.id = QUuid::createUuid();
            note.text = u"note %1"_s.arg(i);
            notes.append(note);
        }
        const QStringList lines = TodoStore::listText(notes, false, berlin).split(u'\n');
        QCOMPARE(lines.size(), 41);
        QCOMPARE(lines.last(), u"\u2026 and 5 more."_s);
        QCOMPARE(lines.first(), TodoStore::shortID(notes.first().id) + u"  note 0"_s);

        QVERIFY(TodoStore::contextBlock(u"Nothing is open on the to-do list."_s, 0)
                    .startsWith(u"The user keeps a to-do list inside Quorvel, at the right edge of their screen. Here "
                                "it is in full \u2014 0 items are open \u2014 read"_s));
        QVERIFY(TodoStore::contextBlock(u"x"_s, 1).contains(u"full \u2014 1 item is open \u2014 read directly from the "
                                                             "list a moment ago:\n\n<todos>\nx\n</todos>\n\n"_s));
        const QDateTime now = *parseISO8601Date(u"2026-06-08T07:05:00Z"_s);
        const QString guidance = TodoStore::toolGuidance(1, now, berlin);
        QVERIFY(guidance.contains(u"They have 1 item open on it. It is local to this computer,"_s));
        QVERIFY(guidance.endsWith(u"It is currently Monday 2026-06-08 09:05 for them (time zone Europe/Berlin). "
                                  "Resolve any relative day or time against that before passing it as \"due\"."_s));
        QVERIFY(TodoStore::toolGuidance(0, now, berlin).contains(u"Their list is currently empty."_s));
        QVERIFY(TodoStore::toolGuidance(7, now, berlin).contains(u"They have 7 items open on it."_s));
    }

    void aTurnAboutTheListUsesTheTools()
    {
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(reply({ toolBlock(0, u"toolu_1"_s, u"add_todo"_s,
                                                     { { u"text"_s, u"Renew the domain in 2 weeks"_s },
                                                         { u"due"_s, u"2026-06-24"_s } }) },
                u"tool_use"_s)))
            .reply(FakeHttpResponse::sse(reply({ textBlock(0, u"Added."_s) }, u"end_turn"_s)))
            .reply(FakeHttpResponse::sse(reply({ textBlock(0, u"You're welcome."_s) }, u"end_turn"_s)));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"please remind me to renew the domain in 2 weeks"_s);
        viewModel->send();
        QVERIFY(driveWithClock(viewModel->waitForTurn(), *m_clock, 5ms, 60s));

        QCOMPARE(m_server->requests().size(), 2);
        const QJsonObject first = body(m_server->requests().at(0));
        QCOMPARE(toolNames(first), (QStringList { u"add_todo"_s, u"list_todos"_s, u"complete_todo"_s }));
        QVERIFY(systemText(first).contains(u"The user keeps a to-do list inside Quorvel"_s));
        QVERIFY(systemText(first).contains(u"(time zone Europe/Berlin)"_s));
        QVERIFY(!messagesText(first).contains(u"<todos>"_s));
        const QString second = messagesText(body(m_server->requests().at(1)));
        QVERIFY2(second.contains(u"Added \\\"Renew the domain\\\" to the to-do list, due 2026-06-24. 3 items are now "
                                 "open."_s),
            qPrintable(second));
        QCOMPARE(m_store->notes().at(1).text, u"Renew the domain"_s); // after the dentist, due sooner
        QCOMPARE(m_ledger->records().size(), 1);

        // The tools stay offered for the rest of the conversation.
        viewModel->setQuery(u"thanks"_s);
        viewModel->send();
        QVERIFY(driveWithClock(viewModel->waitForTurn(), *m_clock, 5ms, 60s));
        QCOMPARE(m_server->requests().size(), 3);
        QVERIFY(toolNames(body(m_server->requests().at(2))).contains(u"complete_todo"_s));
    }

    void theDockSwitchHidesTheList()
    {
        m_settings->setValue(SettingsKeys::edgeDockTodosEnabled, false);
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(reply({ textBlock(0, u"I can't see it."_s) }, u"end_turn"_s)));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"what's on my to-do list?"_s);
        viewModel->send();
        QVERIFY(driveWithClock(viewModel->waitForTurn(), *m_clock, 5ms, 60s));
        QCOMPARE(m_server->requests().size(), 1);
        const QJsonObject sent = body(m_server->requests().first());
        QVERIFY(!toolNames(sent).contains(u"list_todos"_s));
        QVERIFY(!messagesText(sent).contains(u"<todos>"_s));
        QVERIFY(!systemText(sent).contains(u"to-do list inside Quorvel"_s));
    }
};

QTEST_GUILESS_MAIN(TodoToolsTest)
#include "todotoolstest.moc"
