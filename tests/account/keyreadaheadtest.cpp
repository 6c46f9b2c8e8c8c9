// A provider key read ahead of its request, against a real GNOME Keyring on a private bus.
// test-timeout: 120
#include "platform/PrivateKeyring.h"

#include "account/KeychainStore.h"
#include "account/KeychainStoreReadAhead.h"
#include "support/TestMetaTypes.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

class KeyReadAheadTest : public QObject {
    Q_OBJECT

private:
    // Lets the worker finish its read: the call is counted as it begins.
    static void waitForTheRead(quint64 callsBefore)
    {
        QVERIFY(QTest::qWaitFor([&] { return SecretStorage::callCount() > callsBefore; }, 10000));
        QTest::qWait(300);
    }

    PrivateKeyring m_keyring;

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void cleanup()
    {
        if (m_keyring.isLocked(m_keyring.defaultCollection()))
            QVERIFY(m_keyring.unlockDefaultCollection());
        KeychainStore::deleteItem(KeychainStore::openAIAPIKeyItem);
    }

    // The key read ahead is handed out once, with one keyring read; a second take reads again.
    void takesTheKeyOnce()
    {
        QVERIFY(KeychainStore::save("sk-ahead", KeychainStore::openAIAPIKeyItem));
        QVERIFY(KeychainStore::hasProviderKey(AIProvider::openAI));
        const quint64 before = SecretStorage::callCount();
        const auto ahead = ProviderKeyReadAhead::start(AIProvider::openAI);
        waitForTheRead(before);
        QCOMPARE(ahead->take(), std::optional<QString>(u"sk-ahead"_s));
        QCOMPARE(SecretStorage::callCount(), before + 1);
        QCOMPARE(ahead->take(), std::optional<QString>(u"sk-ahead"_s));
        QCOMPARE(SecretStorage::callCount(), before + 2);
    }

    // What changed after the read began wins: a key saved, a key deleted, a keyring change reported.
    void changeAfterTheReadIsSeen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("saved") << u"save"_s << std::optional<QString>(u"sk-new"_s);
        QTest::newRow("deleted") << u"delete"_s << std::optional<QString>();
        QTest::newRow("keyring changed") << u"refresh"_s << std::optional<QString>(u"sk-old"_s);
    }

    void changeAfterTheReadIsSeen()
    {
        QFETCH(QString, change);
        QFETCH(std::optional<QString>, expected);
        QVERIFY(KeychainStore::save("sk-old", KeychainStore::openAIAPIKeyItem));
        const quint64 before = SecretStorage::callCount();
        const auto ahead = ProviderKeyReadAhead::start(AIProvider::openAI);
        waitForTheRead(before);
        const quint64 changesBefore = KeychainStore::keyChangeCount();
        if (change == u"save"_s)
            QVERIFY(KeychainStore::save("sk-new", KeychainStore::openAIAPIKeyItem));
        else if (change == u"delete"_s)
            KeychainStore::deleteItem(KeychainStore::openAIAPIKeyItem);
        else
            KeychainStore::refreshKeyPresence();
        QVERIFY(KeychainStore::keyChangeCount() > changesBefore);
        QCOMPARE(ahead->take(), expected);
    }

    // A missing or locked key reads as none; a read-ahead dropped untaken is no fault.
    void noKeyGivesNone()
    {
        QCOMPARE(ProviderKeyReadAhead::start(AIProvider::openAI)->take(), std::nullopt);

        QVERIFY(KeychainStore::save("sk-locked", KeychainStore::openAIAPIKeyItem));
        QVERIFY(m_keyring.lockDefaultCollection());
        QCOMPARE(ProviderKeyReadAhead::start(AIProvider::openAI)->take(), std::nullopt);

        const quint64 before = SecretStorage::callCount();
        ProviderKeyReadAhead::start(AIProvider::openAI).reset();
        QTest::qWait(300);
        QVERIFY(SecretStorage::callCount() <= before + 1);
    }
};

QTEST_GUILESS_MAIN(KeyReadAheadTest)
#include "keyreadaheadtest.moc"
