// The conversation store against a real SQLite file and the folder cloud database.
#include "conversation/ConversationStore.h"

#include "ConversationTestSupport.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/SQLiteConversationDatabase.h"
#include "platform/cloud/FolderCloudDatabase.h"
#include "platform/secrets/SecretServiceWatch.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ConversationTestSupport;
using Message = AnthropicClient::Message;

namespace {

const QString sampleStoredKey = u"sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789"_s;

/// The folder database with deletions that fail on demand.
class FlakyCloud final : public CloudDatabase {
public:
    explicit FlakyCloud(const QString &root)
        : folder(root)
    {
    }
    FolderCloudDatabase folder;
    bool failDeletes = false;
    int deletes = 0;

    QCoro::Task<CloudAccountStatus> accountStatus() override { return folder.accountStatus(); }
    QCoro::Task<std::optional<QString>> userRecordName() override { return folder.userRecordName(); }
    QCoro::Task<QList<CloudRecordResult>> saveRecords(QList<CloudRecord> records) override
    {
        return folder.saveRecords(std::move(records));
    }
    QCoro::Task<CloudRecord> fetchRecord(QString name) override { return folder.fetchRecord(std::move(name)); }
    QCoro::Task<void> deleteRecord(QString name) override
    {
        ++deletes;
        if (failDeletes)
            throw CloudError(CloudError::Code::networkUnavailable);
        co_await folder.deleteRecord(std::move(name));
    }
    QCoro::Task<CloudQueryPage> query(CloudQuery query, int limit) override
    {
        return folder.query(std::move(query), limit);
    }
    QCoro::Task<CloudQueryPage> queryMore(CloudQueryCursor cursor, int limit) override
    {
        return folder.queryMore(std::move(cursor), limit);
    }
};

QList<Message> conversation(const QString &firstUser)
{
    return { Message::plain(u"user"_s, firstUser), Message::plain(u"assistant"_s, u"Sure."_s) };
}

} // namespace

class ConversationStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<SQLiteConversationDatabase> m_db;
    std::unique_ptr<FlakyCloud> m_cloud;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ConversationStore> m_store;
    bool m_available = true;
    bool m_sealFails = false;
    bool m_noKey = false;
    QStringList m_removedSummaries;

    ConversationStore &store() { return *m_store; }
    void save(const QString &id, const QList<Message> &messages, std::optional<QString> project = std::nullopt)
    {
        run(store().save(messages, AIModel::gpt56Luna, std::move(project), id));
        m_clock->setWallNow(m_clock->wallNow().addSecs(60));
    }
    QStringList cloudNames()
    {
        QStringList names;
        const CloudQueryPage page
            = run(m_cloud->folder.query(CloudQuery { u"ChatSession"_s, std::nullopt, true }, 1000));
        for (const CloudRecordResult &match : page.matches)
            names.append(match.recordName);
        names.sort();
        return names;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<Settings>(m_dir->filePath(u"settings.json"_s));
        const AtRestKey key = randomKey();
        SQLiteConversationDatabase::Sealer sealer = SQLiteConversationDatabase::Sealer::withKey(key);
        auto seal = sealer.seal;
        sealer.seal = [this, seal](const QString &text) { return m_sealFails ? std::nullopt : seal(text); };
        sealer.hasKey = [this] { return !m_noKey; };
        m_db = std::make_unique<SQLiteConversationDatabase>(m_dir->filePath(u"conversations.sqlite3"_s), sealer);
        m_cloud = std::make_unique<FlakyCloud>(m_dir->filePath(u"cloud"_s));
        m_clock = std::make_unique<ManualClock>();
        m_available = true;
        m_sealFails = false;
        m_noKey = false;
        m_removedSummaries.clear();
        m_store = std::make_unique<ConversationStore>(ConversationStore::Services {
            m_db.get(),
            [this]() -> CloudDatabase & { return *m_cloud; },
            [this] { return m_available; },
            m_settings.get(),
            m_clock.get(),
            [](const QString &) {},
            [] {},
            [this](const QString &id) { m_removedSummaries.append(id); },
        });
    }

    void titles_data()
    {
        QTest::addColumn<QList<Message>>("messages");
        QTest::addColumn<QString>("title");
        QTest::newRow("no user message") << QList<Message> { Message::plain(u"assistant"_s, u"Hi"_s) }
                                         << u"Conversation"_s;
        QTest::newRow("only a pasted block") << conversation(
            u"\nThe user pasted the following content from their clipboard:\n<pasted>\nlots\n</pasted>"_s)
                                             << u"\U0001F4CB Pasted text"_s;
        QTest::newRow("200 characters") << conversation(QString(79, u'a') + u" "_s + QString(120, u'b'))
                                        << QString(79, u'a');
        QTest::newRow("key masked after cutting")
            << conversation(u"my key "_s + sampleStoredKey + u" please"_s) << u"my key [REDACTED_ANTHROPIC_KEY] please"_s;
    }
    void titles()
    {
        QFETCH(QList<Message>, messages);
        QFETCH(QString, title);
        QCOMPARE(ConversationStore::title(messages), title);
    }

    void savesMaskedToBothAndResavesToTheTop()
    {
        save(u"empty"_s, {});
        QCOMPARE(run(store().recentSessions(40)), QList<ChatSession> {});

        save(u"a"_s, conversation(u"key "_s + sampleStoredKey), u"p"_s);
        save(u"b"_s, conversation(u"second"_s));
        const QList<ChatSession> local = run(m_db->recentSessions(40));
        QCOMPARE(ids(local), (QStringList { u"b"_s, u"a"_s }));
        const ChatSession a = local.last();
        QVERIFY(!a.title.contains(sampleStoredKey) && !a.messages.first().content.contains(sampleStoredKey));
        QCOMPARE(a.modelID, AIModel(AIModel::gpt56Luna).rawValue());
        QCOMPARE(a.messageCount, 2);
        QCOMPARE(a.projectID, u"p"_s);
        const CloudRecord record = run(m_cloud->folder.fetchRecord(u"a"_s));
        QVERIFY(!record.text(u"messages_json"_s)->contains(sampleStoredKey));
        QCOMPARE(ConversationStore::chatSession(record), a);

        save(u"a"_s, conversation(u"again"_s));
        QCOMPARE(ids(run(store().recentSessions(40))), (QStringList { u"a"_s, u"b"_s }));
        QCOMPARE(run(m_db->recentSessions(40)).first().title, u"again"_s);
        QCOMPARE(*run(m_cloud->folder.fetchRecord(u"a"_s)).text(u"title"_s), u"again"_s);
        QCOMPARE(run(m_cloud->folder.fetchRecord(u"a"_s)).text(u"project_id"_s), std::nullopt);
    }

    void failedDatabaseWriteIsKeptForTheNextSave()
    {
        m_available = false;
        m_sealFails = true;
        save(u"lost"_s, conversation(u"first"_s));
        QCOMPARE(run(m_db->recentSessions(40)), QList<ChatSession> {});
        QCOMPARE(ids(store().unsavedSessions()), QStringList { u"lost"_s });

        m_sealFails = false;
        save(u"next"_s, conversation(u"second"_s));
        QCOMPARE(ids(run(m_db->recentSessions(40))), (QStringList { u"next"_s, u"lost"_s }));
        QVERIFY(store().unsavedSessions().isEmpty());

        // A deletion forgets a kept copy too, so it cannot come back later.
        m_sealFails = true;
        save(u"gone"_s, conversation(u"third"_s));
        run(store().remove(u"gone"_s));
        m_sealFails = false;
        save(u"last"_s, conversation(u"fourth"_s));
        QVERIFY(!ids(run(m_db->recentSessions(40))).contains(u"gone"_s));
    }

    void retryUnderWayStillCountsAndOutlivesItsStore()
    {
        m_available = false;
        m_noKey = true;
        save(u"waiting"_s, conversation(u"first"_s));
        QCOMPARE(ids(store().unsavedSessions()), QStringList { u"waiting"_s });

        // The keyring changes: the retry takes the conversation and waits on the database's writer.
        m_noKey = false;
        Q_EMIT SecretServiceWatch::shared().changed();
        QCOMPARE(ids(store().unsavedSessions()), QStringList { u"waiting"_s });

        // The store goes while that write is under way; the write still lands, and its end
        // touches nothing of the store (the sanitizer build reports any use after free).
        m_store.reset();
        QTRY_COMPARE(ids(run(m_db->recentSessions(40))), QStringList { u"waiting"_s });
        QTest::qWait(50);
    }

    // A list and a save wait on the database's worker when the store goes (a quit, the app's
    // teardown): both still end, with the database's answer, and touch nothing of the store (the
    // sanitizer build reports any use after free).
    void aListAndASaveUnderWayOutliveTheirStore()
    {
        m_available = false;
        save(u"kept"_s, conversation(u"first"_s));
        QCoro::Task<QList<ChatSession>> listing = store().recentSessions(5);
        QCoro::Task<ConversationSaveOutcome> saving
            = store().save(conversation(u"second"_s), AIModel::gpt56Luna, std::nullopt, u"later"_s);
        m_store.reset();
        QCOMPARE(ids(run(std::move(listing))), QStringList { u"kept"_s });
        QCOMPARE(run(std::move(saving)), ConversationSaveOutcome::saved);
        QCOMPARE(ids(run(m_db->recentSessions(5))), (QStringList { u"later"_s, u"kept"_s }));
    }

    void cloudListMergesAndSkipsPending()
    {
        save(u"both"_s, conversation(u"local copy"_s));
        ChatSession cloudOnly = session(u"cloud"_s, u"From another computer"_s, 0);
        cloudOnly.startedAt = m_clock->wallNow().addSecs(3600).toUTC();
        ChatSession stale = session(u"both"_s, u"old cloud title"_s, 0);
        stale.startedAt = m_clock->wallNow().addSecs(-7200).toUTC();
        QVERIFY(!run(
            m_cloud->folder.saveRecords({ ConversationStore::record(cloudOnly), ConversationStore::record(stale) }))
                     .first()
                     .error);
        const QList<ChatSession> listed = run(store().recentSessions(40));
        QCOMPARE(ids(listed), (QStringList { u"cloud"_s, u"both"_s }));
        QCOMPARE(listed.last().title, u"local copy"_s);
        QCOMPARE(ids(run(store().recentSessions(1))), QStringList { u"cloud"_s });

        // Deleted while the cloud is away: gone locally, pending, then deleted at the next list.
        m_available = false;
        run(store().remove(u"both"_s));
        QCOMPARE(store().pendingCloudDeletions(), QStringList { u"both"_s });
        QCOMPARE(m_removedSummaries, QStringList { u"both"_s });
        m_available = true;
        m_cloud->failDeletes = true;
        QCOMPARE(ids(run(store().recentSessions(40))), QStringList { u"cloud"_s });
        QCOMPARE(store().pendingCloudDeletions(), QStringList { u"both"_s });
        m_cloud->failDeletes = false;
        QCOMPARE(ids(run(store().recentSessions(40))), QStringList { u"cloud"_s });
        QCOMPARE(store().pendingCloudDeletions(), QStringList {});
        QCOMPARE(cloudNames(), QStringList { u"cloud"_s });

        // Never mirrored: the missing record counts as deleted.
        m_available = false;
        save(u"local"_s, conversation(u"x"_s));
        m_available = true;
        run(store().remove(u"local"_s));
        QCOMPARE(store().pendingCloudDeletions(), QStringList {});
    }

    void recordsReadWithFallbacks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("usable");
        QTest::newRow("no model") << u"model"_s << true;
        QTest::newRow("no message count") << u"message_count"_s << true;
        QTest::newRow("no date") << u"started_at"_s << false;
        QTest::newRow("payload not messages") << u"messages_json"_s << false;
        QTest::newRow("no title") << u"title"_s << false;
    }
    void recordsReadWithFallbacks()
    {
        QFETCH(QString, change);
        QFETCH(bool, usable);
        ChatSession s = session(u"r"_s, u"T"_s, 5);
        s.messageCount = 9;
        CloudRecord record = ConversationStore::record(s);
        QVERIFY(!record.fields.contains(u"project_id"_s));
        if (change == u"messages_json"_s)
            record.set(change, u"{\"role\":\"user\"}"_s);
        else
            record.set(change, std::nullopt);
        const std::optional<ChatSession> read = ConversationStore::chatSession(record);
        QCOMPARE(read.has_value(), usable);
        if (!usable)
            return;
        QCOMPARE(read->modelID, change == u"model"_s ? u"claude-sonnet-4-6"_s : u"model-a"_s);
        QCOMPARE(read->messageCount, change == u"message_count"_s ? 2 : 9);
        QCOMPARE(read->projectID, std::nullopt);
    }

    void deleteAllPagesThroughTheCloud()
    {
        m_available = false;
        save(u"x"_s, conversation(u"x"_s));
        run(store().remove(u"x"_s));
        QVERIFY(!run(store().deleteAll()));
        QCOMPARE(store().pendingCloudDeletions(), QStringList { u"x"_s });

        m_available = true;
        QList<CloudRecord> records;
        for (int i = 0; i < 401; ++i)
            records.append(ConversationStore::record(session(u"c%1"_s.arg(i), u"t"_s, i)));
        QVERIFY(run(m_cloud->folder.saveRecords(records)).size() == 401);
        m_cloud->failDeletes = true;
        QVERIFY(!run(store().deleteAll()));
        QCOMPARE(store().pendingCloudDeletions().size(), 402);
        m_cloud->failDeletes = false;
        m_cloud->deletes = 0;
        QVERIFY(run(store().deleteAll()));
        QCOMPARE(m_cloud->deletes, 401);
        QVERIFY(!m_settings->contains(QString(ConversationStore::pendingDeletionsKey)));
        QCOMPARE(cloudNames(), QStringList {});
    }
};

QTEST_GUILESS_MAIN(ConversationStoreTest)
#include "conversationstoretest.moc"
