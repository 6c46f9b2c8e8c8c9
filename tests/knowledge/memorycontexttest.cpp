// test-lock: memory-files
// The store's retrieval: covered and private memories, note paths, and the vector cache that
// holds exactly the last call's memories.
#include "knowledge/memory/CloudKitManager.h"

#include "base/AppPaths.h"
#include "base/settings/Settings.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

#include <atomic>

using namespace Qt::StringLiterals;

class MemoryContextTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    CloudAccount m_account;
    std::unique_ptr<CloudKitManager> m_store;
    std::shared_ptr<std::atomic<int>> m_embedded;

    void save(const QString &key, const QString &text)
    {
        QCoro::waitFor(m_store->saveMemory(key, text, u"user"_s, {}, std::nullopt));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void init()
    {
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        m_store = std::make_unique<CloudKitManager>(m_account);
        m_embedded = std::make_shared<std::atomic<int>>(0);
        // A deterministic embedding: the text's length and its count of "a".
        m_store->setEmbedding([counter = m_embedded](const QString &text) -> std::optional<QList<float>> {
            ++*counter;
            return QList<float> { float(text.size()), float(text.count(u'a')) };
        });
    }

    void cleanup() { m_store.reset(); }

    void noMemories()
    {
        QVERIFY(!QCoro::waitFor(m_store->memoryContext(u"tea"_s, std::nullopt, false, {})));
        const MemorySearchOutcome outcome = QCoro::waitFor(m_store->searchMemories(u"tea"_s, 10));
        QCOMPARE(outcome.text, u"Nothing is stored in the user's memory yet."_s);
        QVERIFY(outcome.hits.isEmpty());
        QCOMPARE(m_embedded->load(), 0);
    }

    void coveredPrivateAndNotePaths()
    {
        save(u"likes_tea"_s, u"Likes green tea"_s);
        save(u"works_at_acme"_s, u"Works at Acme"_s);
        save(u"secret"_s, u"Plans a surprise party"_s);
        save(u"cycles"_s, u"Cycles to work"_s);
        const QUuid open = QUuid::createUuid();
        const QUuid hidden = QUuid::createUuid();
        QCoro::waitFor(m_store->updatePlacement({ open, std::nullopt, u"Notes/Tea.md"_s }, u"likes_tea"_s));
        QCoro::waitFor(m_store->updatePlacement({ open, std::nullopt, u"Notes/Acme.md"_s }, u"works_at_acme"_s));
        QCoro::waitFor(m_store->updatePlacement({ hidden, std::nullopt, u"Private/Party.md"_s }, u"secret"_s));
        m_store->setPrivateWorkspaces([hidden] { return QSet<QUuid> { hidden }; });

        const auto turn = QCoro::waitFor(m_store->memoryContext(u"party tea"_s, std::nullopt, false, { u"works_at_acme"_s }));
        QVERIFY(turn);
        QVERIFY(turn->block.contains(u"Likes green tea"_s));
        QVERIFY(turn->block.contains(u"Cycles to work"_s));
        QVERIFY(!turn->block.contains(u"Acme"_s));
        QVERIFY(!turn->block.contains(u"surprise"_s));
        QCOMPARE(turn->notePaths, QSet<QString> { u"Notes/Tea.md"_s });
        QCOMPARE(QSet<QString>(m_store->memoryVectorCache().keyBegin(), m_store->memoryVectorCache().keyEnd()),
            (QSet<QString> { u"likes_tea"_s, u"cycles"_s }));

        // The search still finds a covered memory, never a private one.
        const MemorySearchOutcome found = QCoro::waitFor(m_store->searchMemories(u"Acme party"_s, 10));
        QCOMPARE(found.hits, (QList<MemorySearchHit> { { u"works_at_acme"_s, u"Works at Acme"_s } }));
        QCOMPARE(m_store->memoryVectorCache().size(), 3);
    }

    void unchangedMemoriesAreEmbeddedOnce()
    {
        save(u"likes_tea"_s, u"Likes green tea"_s);
        save(u"cycles"_s, u"Cycles to work"_s);
        QCoro::waitFor(m_store->searchMemories(u"tea"_s, 10));
        QCOMPARE(m_embedded->load(), 3); // two memories and the query
        QCoro::waitFor(m_store->searchMemories(QString(), 10));
        QCOMPARE(m_embedded->load(), 3); // cached texts, no query vector for an empty query
        save(u"cycles"_s, u"Cycles to the office"_s);
        QCoro::waitFor(m_store->memoryContext(u"office"_s, std::nullopt, false, { u"likes_tea"_s }));
        QCOMPARE(m_embedded->load(), 5); // the edited memory and the query
        QVERIFY(!m_store->memoryVectorCache().contains(u"likes_tea"_s));
        QCoro::waitFor(m_store->searchMemories(QString(), 10));
        QCOMPARE(m_embedded->load(), 6); // a memory left out before is embedded again
    }
};

QTEST_GUILESS_MAIN(MemoryContextTest)
#include "memorycontexttest.moc"
