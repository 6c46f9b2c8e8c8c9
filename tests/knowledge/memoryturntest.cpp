// test-lock: memory-files
// test-timeout: 180
// Memory along a whole turn: the real view model with the memory source, the memory catalog and
// executor in the real dispatcher, the real store on sealed files and the Anthropic client against
// a local server. The block goes out with the request; a remember call opens the card; Confirm
// writes the file before the tool result goes back.
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryTools.h"
#include "knowledge/memory/MemoryTurnSource.h"

#include "../conversation/ClockDriving.h"

#include "account/KeychainStore.h"
#include "base/AppPaths.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/tools/ToolDispatcher.h"
#include "models/AnthropicClient.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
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

QJsonObject started()
{
    return { { u"type"_s, u"message_start"_s },
        { u"message"_s, QJsonObject { { u"id"_s, u"msg"_s }, { u"role"_s, u"assistant"_s } } } };
}

/// One response asking for one tool call.
QList<QByteArray> toolCall(const QString &name, const QJsonObject &input)
{
    return { event(started()),
        event({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
            { u"content_block"_s,
                QJsonObject { { u"type"_s, u"tool_use"_s }, { u"id"_s, u"call-1"_s }, { u"name"_s, name },
                    { u"input"_s, QJsonObject {} } } } }),
        event({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
            { u"delta"_s,
                QJsonObject { { u"type"_s, u"input_json_delta"_s },
                    { u"partial_json"_s, QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)) } } } }),
        event({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } }),
        event({ { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, u"tool_use"_s } } } }),
        event({ { u"type"_s, u"message_stop"_s } }) };
}

QList<QByteArray> done()
{
    return { event(started()),
        event({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
            { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u"Done."_s } } } }),
        event({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } }),
        event({ { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, u"end_turn"_s } } } }),
        event({ { u"type"_s, u"message_stop"_s } }) };
}

QJsonObject body(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

QString toolResultText(const RecordedRequest &request)
{
    const QJsonObject block = body(request)[u"messages"_s].toArray().last()[u"content"_s].toArray().first().toObject();
    const QJsonValue content = block[u"content"_s];
    return content.isString() ? content.toString() : content.toArray().first()[u"text"_s].toString();
}

} // namespace

class MemoryTurnTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    CloudAccount m_account;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<CloudKitManager> m_store;
    std::unique_ptr<MemoryTurnSource> m_source;
    std::unique_ptr<ToolDispatcher> m_dispatcher;
    MemoryToolService m_service;

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = m_clock.get();
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.summaries = nullptr;
        environment.services = TurnToolServices { { &m_service } };
        environment.tools = m_dispatcher.get();
        environment.memory = m_source.get();
        environment.memories = m_store.get();
        auto viewModel = std::make_unique<SpotlightViewModel>(environment);
        viewModel->setSelectedModel(AIModel::claudeSonnet);
        viewModel->setWebSearchEnabled(false);
        return viewModel;
    }

    bool runTurn(SpotlightViewModel &viewModel, const QString &query)
    {
        viewModel.setQuery(query);
        viewModel.send();
        return driveWithClock(viewModel.waitForTurn(), *m_clock, 5ms, 60s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, false);
    }

    void init()
    {
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, m_server->baseUrl());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        m_clock = std::make_unique<ManualClock>();
        m_store = std::make_unique<CloudKitManager>(m_account);
        QCoro::waitFor(m_store->saveMemory(u"likes_tea"_s, u"Likes green tea"_s, u"user"_s, {}, std::nullopt));
        QCoro::waitFor(m_store->saveMemory(u"hidden_fact"_s, u"Plans a secret surprise party"_s, u"user"_s, {}, std::nullopt));
        const QUuid hidden = QUuid::createUuid();
        QCoro::waitFor(m_store->updatePlacement({ hidden, std::nullopt, std::nullopt }, u"hidden_fact"_s));
        m_store->setPrivateWorkspaces([hidden] { return QSet<QUuid> { hidden }; });
        m_source = std::make_unique<MemoryTurnSource>(*m_store);
        m_dispatcher = std::make_unique<ToolDispatcher>();
        QVERIFY(m_dispatcher->add(ToolOrder::memory, std::make_unique<MemoryToolExecutor>(*m_store)));
    }

    void cleanup()
    {
        m_dispatcher.reset();
        m_source.reset();
        m_store.reset();
        m_endpoint.reset();
        m_server.reset();
        KeychainStore::deleteAll();
    }

    void aConfirmedRememberIsStoredBeforeItsResultGoesBack()
    {
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(toolCall(u"remember"_s, { { u"fact"_s, u"Is vegetarian"_s } })))
            .reply(FakeHttpResponse::sse(done()));
        auto viewModel = makeViewModel();
        QSignalSpy cards(viewModel->reviewFlows(), &ReviewFlows::memoryChangeFlowChanged);
        bool storedWhenConfirmed = true;
        connect(viewModel->reviewFlows(), &ReviewFlows::memoryChangeFlowChanged, this, [&] {
            if (viewModel->reviewFlows()->memoryChangeCard().isEmpty())
                return;
            QCOMPARE(viewModel->reviewFlows()->memoryChangeCard().value(u"newText"_s).toString(), u"Is vegetarian"_s);
            storedWhenConfirmed = !CloudKitManager::loadMemoriesFile().contains(u"is_vegetarian"_s);
            QTimer::singleShot(0, viewModel.get(), [&] { viewModel->confirmMemoryChange(); });
        });
        QVERIFY(runTurn(*viewModel, u"Please remember that I'm vegetarian"_s));
        QVERIFY(storedWhenConfirmed);
        QCOMPARE(cards.count(), 2); // shown, then closed

        QCOMPARE(m_server->requests().size(), 2);
        const QJsonObject first = body(m_server->requests().at(0));
        const QString sent = QString::fromUtf8(m_server->requests().at(0).body);
        // The covers-all block with the visible memory only; the memory tools go with a memory turn.
        QVERIFY2(sent.contains(u"What they've told you:\\n- likes tea: Likes green tea (as of "_s), qPrintable(sent.left(4000)));
        QVERIFY(!sent.contains(u"surprise party"_s));
        QStringList tools;
        for (const QJsonValue &tool : first[u"tools"_s].toArray())
            tools.append(tool[u"name"_s].toString());
        QVERIFY2(tools.contains(u"remember"_s) && tools.contains(u"search_memory"_s), qPrintable(tools.join(u", "_s)));
        QVERIFY(sent.contains(u"The user is asking about what you remember. Call search_memory"_s));

        QCOMPARE(toolResultText(m_server->requests().at(1)), u"Saved to memory: \"Is vegetarian\"."_s);
        QCOMPARE(CloudKitManager::loadMemoriesFile().value(u"is_vegetarian"_s), u"Is vegetarian"_s);
        QVERIFY(viewModel->turns().last().toolActivities.contains(u"Saved to memory"_s));
    }

    void stopDeclinesTheWaitingChange()
    {
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(toolCall(u"forget_memory"_s, { { u"memory"_s, u"likes_tea"_s } })))
            .reply(FakeHttpResponse::sse(done()));
        auto viewModel = makeViewModel();
        connect(viewModel->reviewFlows(), &ReviewFlows::memoryChangeFlowChanged, this, [&] {
            if (!viewModel->reviewFlows()->memoryChangeCard().isEmpty())
                QTimer::singleShot(0, viewModel.get(), [&] { viewModel->stopCurrentTurn(); });
        });
        runTurn(*viewModel, u"forget that I like tea"_s);
        QVERIFY(!viewModel->reviewFlows()->memoryChange().state());
        QVERIFY(m_store->currentMemories().contains(u"likes_tea"_s));
    }
};

QTEST_GUILESS_MAIN(MemoryTurnTest)
#include "memoryturntest.moc"
