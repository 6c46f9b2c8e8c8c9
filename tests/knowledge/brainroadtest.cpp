// From a conversation's end to the next turn: the extraction job on the real OpenAI client against
// a local server saves a memory, hands it to the second brain, which writes brain.dat; the next
// turn's memory read carries the brain block and leaves the covered fact out of the memory block.
// test-timeout: 180
// test-lock: memory-files
#include "knowledge/brain/BrainStore.h"
#include "knowledge/brain/BrainWiring.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryExtractionJob.h"
#include "knowledge/memory/MemoryTurnSource.h"

#include "support/ClientServerFixture.h"

#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using ClientTesting::ClientServerFixture;

namespace {

// Wraps the text as the assistant message of the first choice, the place where a chat completion
// carries its answer. The content may itself be JSON: QJsonDocument escapes it, so it travels as a
// string and not as nested objects.
QByteArray roadCompletion(const QString &content)
{
    const QJsonObject message { { u"role"_s, u"assistant"_s }, { u"content"_s, content } };
    return QJsonDocument(QJsonObject { { u"choices"_s, QJsonArray { QJsonObject { { u"message"_s, message } } } } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Follows one fact, the user's employer, through the whole chain. The extraction job gets a canned
// completion, the shared handoff passes the saved record to BrainStore, and MemoryTurnSource reads
// both stores back for a question. A second memory, saved without a record, is the counterpart: it
// must stay in the memory block while the employer moves to the brain block. The handoff has to be
// installed before the job runs, since the job is given the memories but not the brain.
class BrainRoadTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::openAI };
    QTemporaryDir m_dir;
    CloudAccount m_account;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QStandardPaths::setTestModeEnabled(true);
        // Isolation comes before the first setValue; in the other order the flag below would be
        // written to the ordinary settings.
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        Settings::shared().setValue(SettingsKeys::secondBrainBackfilled, true);
        CloudDatabase::setShared(nullptr);
        // Test mode is already on at this point. It redirects Qt's writable locations, so a data
        // directory built on them is the test one when the loop starts deleting.
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        QVERIFY(m_net.startServer());
    }

    void cleanupTestCase()
    {
        MemoryHandoffs::setShared(nullptr);
        m_net.stopServer();
    }

    void aConversationEndReachesTheNextTurn()
    {
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
        // The canned answer is one record whose evidence names message 0 and quotes words that
        // really stand in that message of the conversation below. Change the quote and the message
        // together.
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply([](const RecordedRequest &) {
            return FakeHttpResponse::json(roadCompletion(
                uR"([{"id":"r1","subject":"User","predicate":"works_at","object":"Globex","title":"Works at Globex","summary":"User works at Globex.","category":"company","aliases":[],"evidence":{"message":0,"quote":"I work at Globex now"},"relationships":[]}])"_s));
        });
        CloudKitManager memories(m_account);
        // Saved with no structured record and before the handoff exists, so this fact lives in the
        // memory store alone.
        QCoro::waitFor(memories.saveMemory(u"likes_tea"_s, u"User likes green tea."_s, u"user"_s, {}, std::nullopt));
        BrainStore brain(m_dir.filePath(u"brain.dat"_s), memories);
        // With no on-device model on offer, the digest expected further down is simply the
        // extracted summary, "User works at Globex."
        brain.setOnDeviceModel([] { return nullptr; });
        BrainHandoffs handoffs(brain);
        MemoryHandoffs::setShared(&handoffs);

        EndedConversationMemoryInput ended;
        ended.messages = { AnthropicClient::Message::plain(u"user"_s, u"Hi! I work at Globex now."_s),
            AnthropicClient::Message::plain(u"assistant"_s, u"Congratulations!"_s) };
        ended.conversationID = u"conv-1"_s;
        QCoro::waitFor(MemoryExtractionJob::run(ended, memories));

        // One entity is expected: the object of the fact, under a lowercase key. Neither the
        // subject "User" nor the tea memory may appear. The check does not poll, so the handoff
        // must be complete when the job's task ends.
        QCOMPARE(brain.snapshot().entities.keys(), QStringList { u"globex"_s });
        // The episode id is the conversation id behind a "conv:" prefix, so "conv-1" gives
        // "conv:conv-1". Its title is the user's opening message.
        QCOMPARE(brain.snapshot().episodes.first().id, u"conv:conv-1"_s);
        QCOMPARE(brain.snapshot().episodes.first().title, u"Hi! I work at Globex now."_s);
        // Writing the file may finish later than the change in memory, so the file is opened after
        // the count of pending saves reaches zero.
        QTRY_COMPARE(brain.pendingSaves(), 0);
        QFile file(m_dir.filePath(u"brain.dat"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("enc1:"));

        // The next turn: the brain block shows the company with its fact, the memory block does not repeat it.
        MemoryTurnPorts ports;
        BrainWiring::installTurnPorts(ports, brain);
        MemoryTurnSource source(memories, ports);
        MemoryRecallRequest request;
        // The question names both Globex and tea. Globex missing from the memory block then means
        // that the brain covered it, not that the question failed to ask for it.
        request.modelText = u"What do you know about Globex and my tea?"_s;
        const MemoryTurnRead read = QCoro::waitFor(source.read(request, {}));
        QVERIFY(read.brainBlock);
        QVERIFY2(read.brainBlock->contains(u"About what you asked:\n- Globex (company, 1 mention, last just now): "
                                           "User works at Globex."_s),
            qPrintable(*read.brainBlock));
        QVERIFY(read.memoryBlock);
        QVERIFY(read.memoryBlock->contains(u"green tea"_s));
        QVERIFY2(!read.memoryBlock->contains(u"Globex"_s), qPrintable(*read.memoryBlock));
        // The same source object answers differently once the setting changes, so the setting has
        // to be read at the time of the call and not kept from construction.
        QVERIFY(source.isBrainRecall(u"catch me up"_s));
        Settings::shared().setValue(SettingsKeys::secondBrainEnabled, false);
        QVERIFY(!source.isBrainRecall(u"catch me up"_s));
        QVERIFY(!QCoro::waitFor(source.read(request, {})).brainBlock);
        // Settings are shared across the process, so the switch is put back.
        Settings::shared().setValue(SettingsKeys::secondBrainEnabled, true);
    }
};

QTEST_GUILESS_MAIN(BrainRoadTest)
#include "brainroadtest.moc"
