// The panel's conversation end feeding both learners, and the next request carrying what they
// learned: the answer streamed from a local Anthropic server, the memory proposal from a local
// OpenAI server, the second brain's sealed file on disk, then a second question whose message
// holds the brain block, the style block and the in-chat request of a refine pick.
// test-timeout: 180
// test-lock: memory-files
#include "knowledge/AnthropicTextAnswer.h"
#include "knowledge/brain/BrainStore.h"
#include "knowledge/brain/BrainWiring.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryExtractionJob.h"
#include "knowledge/memory/MemoryTurnSource.h"
#include "knowledge/taste/IntelligenceTaste.h"
#include "knowledge/taste/TasteTurnAdapter.h"

#include "conversation/ClockDriving.h"
#include "conversation/ConversationTestSupport.h"
#include "knowledge/LocalSession.h"
#include "support/FakeHttpServer.h"

#include "account/KeychainStore.h"
#include "base/AppPaths.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "models/AnthropicClient.h"
#include "platform/PrivateKeyring.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString panelProposal()
{
    return uR"([{"id":"r1","subject":"User","predicate":"works_at","object":"Globex","title":"Works at Globex","summary":"User works at Globex.","category":"company","aliases":[],"evidence":{"message":0,"quote":"I work at Globex now"},"relationships":[]}])"_s;
}

/// The text of the last user message of an Anthropic request body, where the turn puts its context blocks.
QString lastUserText(const QByteArray &body)
{
    const QJsonArray messages = QJsonDocument::fromJson(body).object().value(u"messages"_s).toArray();
    const QJsonValue content = messages.last().toObject().value(u"content"_s);
    if (content.isString())
        return content.toString();
    QString text;
    for (const QJsonValue &block : content.toArray())
        text += block.toObject().value(u"text"_s).toString() + u'\n';
    return text;
}

} // namespace

class PanelLearningTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    std::vector<std::unique_ptr<Endpoints::ScopedOverride>> m_endpoints;
    CloudAccount m_account;

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure
            = startLocalSession(m_keyring, m_dir, m_server, m_endpoints, { &Endpoints::anthropic, &Endpoints::openAI });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        Settings::shared().setValue(SettingsKeys::secondBrainBackfilled, true);
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, false);
        Settings::shared().setValue(SettingsKeys::intelligenceTasteEnabled, true);
        CloudDatabase::setShared(nullptr);
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
    }

    void cleanupTestCase()
    {
        MemoryHandoffs::setShared(nullptr);
        m_endpoints.clear();
        m_server.reset();
        KeychainStore::deleteAll();
    }

    void anEndedConversationShapesTheNextRequest()
    {
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        KeychainStore::saveString(u"sk-own-openai-key"_s, KeychainStore::openAIAPIKeyItem);
        const KeychainStore::AuthSession session { u"access"_s, u"refresh"_s,
            QDateTime::currentDateTimeUtc().addDays(1), u"ada@example.com"_s, u"user-1"_s, std::nullopt };
        KeychainStore::saveString(QString::fromUtf8(session.toJson()), KeychainStore::sessionItem);
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse({ anthropicAnswer("Congratulations!") }));
        const QJsonObject message { { u"role"_s, u"assistant"_s }, { u"content"_s, panelProposal() } };
        m_server->on("POST", u"/v1/chat/completions"_s)
            .reply(FakeHttpResponse::json(
                QJsonObject { { u"choices"_s, QJsonArray { QJsonObject { { u"message"_s, message } } } } }));

        ManualClock clock;
        ConversationTestSupport::StoreOnFile conversations(clock);
        CloudKitManager memories(m_account);
        BrainStore brain(m_dir.filePath(u"brain.dat"_s), memories);
        brain.setOnDeviceModel([] { return nullptr; });
        BrainHandoffs handoffs(brain);
        MemoryHandoffs::setShared(&handoffs);
        MemoryTurnPorts ports;
        BrainWiring::installTurnPorts(ports, brain);
        MemoryTurnSource memorySource(memories, ports);
        IntelligenceTaste taste(m_dir.filePath(u"intelligence-taste.dat"_s));
        taste.setOnDeviceModel([] { return nullptr; });
        QCoro::waitFor(taste.load());
        taste.setPin(IntelligenceTasteLogic::Dimension::bullets, IntelligenceTasteLogic::Pin::of(IntelligenceTasteLogic::Value::avoid));
        TasteTurnAdapter tasteSource(taste);

        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = &clock;
        environment.clients = ChatClients::shared();
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.conversations = &conversations.store;
        environment.memories = &memories;
        environment.memory = &memorySource;
        environment.taste = &tasteSource;
        SpotlightViewModel viewModel(environment);
        viewModel.setSelectedModel(AIModel::claudeSonnet);
        viewModel.setWebSearchEnabled(false);

        viewModel.setQuery(u"I work at Globex now, and I moved to Lisbon."_s);
        viewModel.send();
        QVERIFY(driveWithClock(viewModel.waitForTurn(), clock, 5ms, 60s));
        const QString conversationID = viewModel.conversationSessionID();
        viewModel.endConversation();
        QVERIFY(driveWithClock(viewModel.waitForEndOfConversation(), clock, 5ms, 60s));

        // The memory reached the second brain, which is on disk, sealed.
        QCOMPARE(brain.snapshot().entities.keys(), QStringList { u"globex"_s });
        QCOMPARE(brain.snapshot().episodes.first().id, u"conv:"_s + conversationID);
        QTRY_COMPARE(brain.pendingSaves(), 0);
        QFile file(m_dir.filePath(u"brain.dat"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("enc1:"));
        // The ended conversation was sampled for the answer style.
        QCOMPARE(taste.state().samples.size(), 1);
        QCOMPARE(taste.state().samples.first().conversationID, conversationID);

        // The next question, with a refine pick: one button event, and the request carries both blocks.
        viewModel.setPendingTasteReaction(TasteFeedbackLogic::Kind::shorter);
        viewModel.setQuery(u"What do you know about Globex?"_s);
        viewModel.send();
        QVERIFY(driveWithClock(viewModel.waitForTurn(), clock, 5ms, 60s));
        QCOMPARE(taste.state().pendingEvents.size(), 1);
        QCOMPARE(taste.state().pendingEvents.first().source, TasteFeedbackLogic::Source::button);
        QString asked;
        for (const RecordedRequest &request : m_server->requests()) {
            if (request.path == u"/v1/messages"_s)
                asked = lastUserText(request.body);
        }
        QVERIFY2(asked.contains(u"Globex (company"_s), qPrintable(asked));
        QVERIFY2(asked.contains(u"<user_taste>"_s), qPrintable(asked));
        QVERIFY2(asked.contains(u"In this chat"_s), qPrintable(asked));
        viewModel.endConversation();
        QVERIFY(driveWithClock(viewModel.waitForEndOfConversation(), clock, 5ms, 60s));
        QTRY_COMPARE(taste.pendingSaves(), 0);
        QTRY_COMPARE(brain.pendingSaves(), 0);
    }
};

QTEST_GUILESS_MAIN(PanelLearningTest)
#include "panellearningtest.moc"
