// The extraction job on the cloud route: the real OpenAI client against a local server, keys in a
// private keyring, the memory store on real sealed files and a folder cloud database.
// test-timeout: 180
// test-lock: memory-files
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/SealedMemoryFile.h"
#include "knowledge/memory/MemoryExtractionJob.h"

#include "support/ClientServerFixture.h"

#include "account/AtRestEnvelope.h"
#include "account/KeychainStore.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "platform/cloud/FolderCloudDatabase.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using ClientTesting::ClientServerFixture;
using MemoryRecordLogic::Record;

namespace {

QStringList capturedMemoryLines;

void captureMemoryLines(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "tamsorvell.pravel.Memory")
        capturedMemoryLines.append(message);
}

/// Records what the second brain and the organizer were handed.
class RecordingHandoffs final : public MemoryHandoffs {
public:
    QList<QList<Record>> ingested;
    QStringList titles;
    QList<QList<MemoryExtractedItem>> organized;

    QCoro::Task<void> ingestConversation(QList<Record> records, QString, QString title) override
    {
        ingested.append(records);
        titles.append(title);
        co_return;
    }
    QCoro::Task<void> organize(QList<MemoryExtractedItem> items, QString) override
    {
        organized.append(items);
        co_return;
    }
};

QByteArray completion(const QString &content)
{
    const QJsonObject message { { u"role"_s, u"assistant"_s }, { u"content"_s, content } };
    return QJsonDocument(QJsonObject { { u"choices"_s, QJsonArray { QJsonObject { { u"message"_s, message } } } } })
        .toJson(QJsonDocument::Compact);
}

QString proposalJson(const QString &id, const QString &predicate, const QString &object, int message, const QString &quote,
    const QString &summary)
{
    return u"{\"id\":\"%1\",\"subject\":\"User\",\"predicate\":\"%2\",\"object\":\"%3\",\"title\":\"%4\",\"summary\":\"%4\","
           u"\"category\":\"company\",\"aliases\":[],\"evidence\":{\"message\":%5,\"quote\":\"%6\"},\"relationships\":[]}"_s
        .arg(id, predicate, object, summary)
        .arg(message)
        .arg(quote);
}

QList<AnthropicClient::Message> conversationMessages()
{
    return {
        AnthropicClient::Message::plain(u"user"_s, u"Hi! I work at Globex now, my key is sk-proj-abcdefghijklmnopqrstuvwxyz0123456789"_s),
        AnthropicClient::Message::plain(u"assistant"_s, u"Congratulations!"_s),
        AnthropicClient::Message::plain(u"user"_s, u"I no longer use Vim, I switched to Helix."_s),
    };
}

} // namespace

class MemoryExtractionJobTest : public QObject {
    Q_OBJECT

private:
    ClientServerFixture m_net { &Endpoints::openAI };
    QTemporaryDir m_dir;
    CloudAccount m_account;
    std::shared_ptr<FolderCloudDatabase> m_cloud;
    RecordingHandoffs m_handoffs;

    EndedConversationMemoryInput input() const
    {
        return { conversationMessages(), 0, false, u"conv-9"_s, u"Editor"_s, std::nullopt, { u"OpenAI key"_s } };
    }

    void answerWith(QStringList replies, int status = 200)
    {
        auto queue = std::make_shared<QStringList>(std::move(replies));
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply([queue, status](const RecordedRequest &) {
            const QString next = queue->size() > 1 ? queue->takeFirst() : queue->value(0);
            return FakeHttpResponse::json(completion(next), status);
        });
    }

    QStringList prompts() const
    {
        QStringList result;
        for (const RecordedRequest &request : m_net.server->requests()) {
            const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value(u"messages"_s).toArray();
            result.append(messages.last().toObject().value(u"content"_s).toString());
        }
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        MemoryHandoffs::setShared(&m_handoffs);
        qInstallMessageHandler(captureMemoryLines);
    }

    void cleanupTestCase() { MemoryHandoffs::setShared(nullptr); }

    void init()
    {
        QVERIFY(m_net.startServer());
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        QDir(m_dir.filePath(u"cloud"_s)).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.filePath(u"cloud"_s)));
        m_cloud = std::make_shared<FolderCloudDatabase>(m_dir.filePath(u"cloud"_s), u"_u"_s);
        CloudDatabase::setShared(m_cloud);
        QCoro::waitFor(m_account.refresh(*m_cloud));
        m_handoffs.ingested.clear();
        m_handoffs.titles.clear();
        m_handoffs.organized.clear();
        capturedMemoryLines.clear();
    }

    void cleanup()
    {
        m_net.stopServer();
        CloudDatabase::setShared(nullptr);
    }

    void aRunSavesReplacesAndRetires()
    {
        CloudKitManager store(m_account);
        Record vim;
        vim.key = u"uses_vim"_s;
        vim.subject = u"User"_s;
        vim.predicate = MemoryRecordLogic::Predicate::uses;
        vim.object = u"Vim"_s;
        vim.title = u"Uses Vim"_s;
        vim.summary = u"User uses Vim."_s;
        vim.category = u"preference"_s;
        QCoro::waitFor(store.saveMemory(u"uses_vim"_s, vim.summary, u"user"_s, {}, vim));
        QCoro::waitFor(store.saveMemory(u"works_at_initech"_s, u"User works at Initech."_s, u"user"_s, {}, std::nullopt));

        const QString first = u"Sure:"_s;
        const QString second = u"["_s
            + proposalJson(u"r1"_s, u"works_at"_s, u"Globex"_s, 0, u"I work at Globex now"_s, u"User works at Globex."_s)
            + u",{\"retire\":\"uses_vim\",\"evidence\":{\"message\":2,\"quote\":\"I no longer use Vim\"}}]"_s;
        answerWith({ first, second });
        QCoro::waitFor(MemoryExtractionJob::run(input(), store));

        const QStringList asked = prompts();
        QCOMPARE(asked.size(), 2);
        QVERIFY(!asked[0].contains(u"abcdefghijklmnopqrstuvwxyz0123456789"_s));
        QVERIFY(asked[0].contains(u"\"message\":2,\"text\":\"I no longer use Vim, I switched to Helix.\""_s));
        QVERIFY(asked[0].contains(u"\"key\":\"uses_vim\""_s));
        const QString correction = u"\nYour previous response was not a valid JSON array. Return only the specified array, or []."_s;
        QCOMPARE(asked[1], asked[0] + correction);

        const CloudKitManager::Memories memories = store.currentMemories();
        QCOMPARE(memories.size(), 1);
        const QString key = memories.firstKey();
        QVERIFY(key.startsWith(u"user_works_at_"_s));
        QCOMPARE(memories.value(key), u"User works at Globex."_s);
        QCOMPARE(capturedMemoryLines,
            (QStringList { u"Memory extraction: 1 accepted, 0 rejected, 0 invalid relationships."_s,
                u"Memory lifecycle: 1 replaced, 1 retired."_s }));

        // What is on disk and in the cloud, read back with the envelope.
        const QJsonObject records = openedSealedFile(CloudKitManager::recordsFilePath());
        QCOMPARE(records.keys(), QStringList { key });
        const std::optional<Record> stored = MemoryRecordLogic::decodeRecord(
            QJsonDocument(records.value(key).toObject()).toJson(QJsonDocument::Compact));
        QVERIFY(stored);
        QCOMPARE(stored->extractor, u"AIService background routing"_s);
        QCOMPARE(stored->evidence.first().conversationID, u"conv-9"_s);
        QCOMPARE(openedSealedFile(CloudKitManager::memoriesFilePath()).keys(), QStringList { key });
        const CloudRecord cloud = QCoro::waitFor(m_cloud->fetchRecord(u"mem-_u-"_s + key));
        QCOMPARE(cloud.text(u"source"_s), u"extracted"_s);

        QCOMPARE(m_handoffs.ingested.size(), 1);
        QCOMPARE(m_handoffs.titles.first().left(30), u"Hi! I work at Globex now, my k"_s);
        QVERIFY(!m_handoffs.titles.first().contains(u"abcdefghijklmnopqrstuvwxyz0123456789"_s));
        QCOMPARE(m_handoffs.organized.first().size(), 1);
        QCOMPARE(m_handoffs.organized.first().first().sourceApp, u"Editor"_s);
        QCOMPARE(m_handoffs.organized.first().first().detectedSecrets, QStringList { u"OpenAI key"_s });
    }

    void guardsAndFailures_data()
    {
        QTest::addColumn<int>("case_");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("mail was read") << 0 << 0 << QStringList {};
        QTest::newRow("nothing new") << 1 << 0 << QStringList {};
        QTest::newRow("empty answer accepted")
            << 2 << 1 << QStringList { u"Memory extraction: 0 accepted, 0 rejected, 0 invalid relationships."_s };
        QTest::newRow("prose twice") << 3 << 2 << QStringList { u"Memory extraction rejected: invalid JSON after two attempts."_s };
        QTest::newRow("failing call") << 4 << -1 << QStringList { u"Memory extraction model call failed: "_s };
    }

    void guardsAndFailures()
    {
        QFETCH(int, case_);
        QFETCH(int, requests);
        QFETCH(QStringList, lines);
        CloudKitManager store(m_account);
        EndedConversationMemoryInput ended = input();
        if (case_ == 0)
            ended.readMail = true;
        if (case_ == 1)
            ended.processedCount = ended.messages.size();
        answerWith({ case_ == 2 ? u"```json\n[]\n```"_s : u"I could not find anything [] here."_s }, case_ == 4 ? 500 : 200);
        QCoro::waitFor(MemoryExtractionJob::run(ended, store));
        if (requests < 0) // a failing call: the client's own retries, then one log line
            QVERIFY(!m_net.server->requests().isEmpty());
        else
            QCOMPARE(m_net.server->requests().size(), requests);
        QCOMPARE(capturedMemoryLines.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(capturedMemoryLines[i].startsWith(lines[i]), qPrintable(capturedMemoryLines[i]));
        QVERIFY(store.currentMemories().isEmpty());
        QCOMPARE(m_handoffs.ingested.size(), case_ == 2 ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(MemoryExtractionJobTest)
#include "memoryextractionjobtest.moc"
