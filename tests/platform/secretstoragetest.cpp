// The keyring layer against a real GNOME Keyring on a private bus.
// test-timeout: 180
#include "platform/PrivateKeyring.h"

#include "platform/secrets/SecretStorage.h"

#include <QtTest/QTest>

#include <thread>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

// Lets QCOMPARE print statuses by name.
char *toString(SecretStatus status)
{
    return qstrdup(secretStatusLabel(status));
}

namespace {
const QString testService = u"tamsorvell.pravel"_s;
}

class SecretStorageTest : public QObject {
    Q_OBJECT

private:
    QString account(const QString &name)
    {
        const QString full = u"platform-"_s + QString::fromLatin1(QTest::currentTestFunction()) + u'-' + name;
        m_used.append(full);
        return full;
    }

    PrivateKeyring m_keyring;
    PrivateKeyring m_emptyBus;
    QDBusObjectPath m_second;
    QStringList m_used;

private Q_SLOTS:
    void initTestCase()
    {
        if (KeyringTesting::isChild())
            return;
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        const QString busFailure = m_emptyBus.start(PrivateKeyring::Mode::busOnly);
        QVERIFY2(busFailure.isEmpty(), qPrintable(busFailure));
    }

    void cleanup()
    {
        if (KeyringTesting::isChild())
            return;
        const QDBusObjectPath collection = m_keyring.defaultCollection();
        if (m_keyring.isLocked(collection))
            QVERIFY(m_keyring.unlockDefaultCollection());
        for (const QString &name : std::as_const(m_used)) {
            SecretStorage::remove(testService, name);
            SecretStorage::remove(u"tamsorvell.pravel.other"_s, name);
        }
        m_used.clear();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("text") << QByteArray("sk-test-0123456789");
        QTest::newRow("bytes with NUL and 0xFF") << QByteArray("\x00\xff\x01\x80zz\x00", 7);
        QTest::newRow("empty value") << QByteArray();
        QTest::newRow("trailing line break kept") << QByteArray("token\n");
        QTest::newRow("quarter megabyte") << QByteArray(256 * 1024, 'q');
    }

    void roundTrip()
    {
        QFETCH(QByteArray, value);
        const QString name = account(u"item"_s);
        QCOMPARE(SecretStorage::store(testService, name, value, u"Test item"_s), SecretStatus::ok);
        const SecretRead read = SecretStorage::read(testService, name);
        QCOMPARE(read.status, SecretStatus::ok);
        QCOMPARE(read.value, value);
    }

    void storeReplacesInPlace()
    {
        const QString name = account(u"item"_s);
        QCOMPARE(SecretStorage::store(testService, name, "first", u"Test item"_s), SecretStatus::ok);
        QCOMPARE(SecretStorage::store(testService, name, "second", u"Test item"_s), SecretStatus::ok);
        QCOMPARE(SecretStorage::read(testService, name).value, QByteArray("second"));
        QCOMPARE(m_keyring.countItems(testService, name), 1);
    }

    void missingItemIsNotFound()
    {
        const QString name = account(u"never-stored"_s);
        QCOMPARE(SecretStorage::read(testService, name).status, SecretStatus::notFound);
        QCOMPARE(SecretStorage::remove(testService, name), SecretStatus::notFound);

        QCOMPARE(SecretStorage::store(testService, name, "value", u"Test item"_s), SecretStatus::ok);
        QCOMPARE(SecretStorage::remove(testService, name), SecretStatus::ok);
        QCOMPARE(SecretStorage::read(testService, name).status, SecretStatus::notFound);
        QCOMPARE(m_keyring.countItems(testService, name), 0);
    }

    // The item in two open keyrings: the one changed last is read, whichever keyring holds it; while
    // the newer one's keyring is locked, the older one is read.
    void newestOfTwoKeyringsWins_data()
    {
        QTest::addColumn<bool>("secondIsNewer");
        QTest::newRow("second keyring newer") << true;
        QTest::newRow("default keyring newer") << false;
    }

    void newestOfTwoKeyringsWins()
    {
        QFETCH(bool, secondIsNewer);
        const QString name = account(u"item"_s);
        if (m_second.path().isEmpty())
            m_second = m_keyring.createSecondCollection(u"Second"_s);
        QVERIFY(!m_second.path().isEmpty());
        const auto storeDefault = [&] { return SecretStorage::store(testService, name, "default", u"Test item"_s); };
        const auto storeSecond = [&] { return m_keyring.storeInCollection(m_second, testService, name, "second"); };
        // The keyring dates items in whole seconds.
        if (secondIsNewer) {
            QCOMPARE(storeDefault(), SecretStatus::ok);
            QTest::qWait(1100);
            QVERIFY(storeSecond());
        } else {
            QVERIFY(storeSecond());
            QTest::qWait(1100);
            QCOMPARE(storeDefault(), SecretStatus::ok);
        }
        const QByteArray newer = secondIsNewer ? "second" : "default";
        const QByteArray older = secondIsNewer ? "default" : "second";
        QCOMPARE(SecretStorage::read(testService, name).value, newer);

        QVERIFY(secondIsNewer ? m_keyring.lockCollection(m_second) : m_keyring.lockDefaultCollection());
        const SecretRead whileLocked = SecretStorage::read(testService, name);
        QCOMPARE(whileLocked.status, SecretStatus::ok);
        QCOMPARE(whileLocked.value, older);
        QVERIFY(m_keyring.unlockCollection(secondIsNewer ? m_second : m_keyring.defaultCollection()));
    }

    // An item read before and then locked, or joined by a newer copy elsewhere once the change is
    // reported, reads as a fresh search would.
    void itemReadBeforeFollowsLaterChanges()
    {
        const QString name = account(u"item"_s);
        QCOMPARE(SecretStorage::store(testService, name, "first", u"Test item"_s), SecretStatus::ok);
        QCOMPARE(SecretStorage::read(testService, name).value, QByteArray("first"));
        QCOMPARE(SecretStorage::read(testService, name).value, QByteArray("first"));

        QVERIFY(m_keyring.lockDefaultCollection());
        QCOMPARE(SecretStorage::read(testService, name).status, SecretStatus::locked);
        QVERIFY(m_keyring.unlockDefaultCollection());
        QCOMPARE(SecretStorage::read(testService, name).value, QByteArray("first"));

        if (m_second.path().isEmpty())
            m_second = m_keyring.createSecondCollection(u"Second"_s);
        QTest::qWait(1100);
        QVERIFY(m_keyring.storeInCollection(m_second, testService, name, "newer elsewhere"));
        SecretStorage::forgetItemPaths();
        QCOMPARE(SecretStorage::read(testService, name).value, QByteArray("newer elsewhere"));

        QCOMPARE(SecretStorage::remove(testService, name), SecretStatus::ok);
        QCOMPARE(SecretStorage::read(testService, name).status, SecretStatus::notFound);
    }

    void serviceAndAccountKeepItemsApart()
    {
        const QString first = account(u"first"_s);
        const QString second = account(u"second"_s);
        const QString otherService = u"tamsorvell.pravel.other"_s;
        QCOMPARE(SecretStorage::store(testService, first, "one", u"Test item"_s), SecretStatus::ok);
        QCOMPARE(SecretStorage::store(testService, second, "two", u"Test item"_s), SecretStatus::ok);
        QCOMPARE(SecretStorage::store(otherService, first, "elsewhere", u"Test item"_s), SecretStatus::ok);

        QCOMPARE(SecretStorage::read(testService, first).value, QByteArray("one"));
        QCOMPARE(SecretStorage::read(testService, second).value, QByteArray("two"));
        QCOMPARE(SecretStorage::read(otherService, first).value, QByteArray("elsewhere"));
        QCOMPARE(SecretStorage::remove(otherService, first), SecretStatus::ok);
        QCOMPARE(SecretStorage::read(testService, first).value, QByteArray("one"));
    }

    void concurrentCallsFromThreads()
    {
        QStringList names;
        for (int t = 0; t < 6; ++t)
            names.append(account(u"thread-%1"_s.arg(t)));
        std::vector<int> failures(names.size(), 0);
        std::vector<std::thread> threads;
        for (qsizetype t = 0; t < names.size(); ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 4; ++round) {
                    const QByteArray value = QByteArray::number(t * 100 + round);
                    if (SecretStorage::store(testService, names[t], value, u"Test item"_s) != SecretStatus::ok
                        || SecretStorage::read(testService, names[t]).value != value)
                        ++failures[size_t(t)];
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (qsizetype t = 0; t < names.size(); ++t) {
            QCOMPARE(failures[size_t(t)], 0);
            QCOMPARE(SecretStorage::read(testService, names[t]).value, QByteArray::number(t * 100 + 3));
        }
    }

    // A locked keyring gives nothing and takes nothing, asks the user nothing, and loses nothing.
    void lockedKeyringRefusesWithoutLosingTheValue()
    {
        const QString name = account(u"item"_s);
        QCOMPARE(SecretStorage::store(testService, name, "old value", u"Test item"_s), SecretStatus::ok);
        QVERIFY(m_keyring.lockDefaultCollection());
        const KeyringTesting::LogCapture log;

        const SecretRead whileLocked = SecretStorage::read(testService, name);
        QCOMPARE(whileLocked.status, SecretStatus::locked);
        QVERIFY(whileLocked.value.isEmpty());
        QCOMPARE(SecretStorage::store(testService, name, "new value", u"Test item"_s), SecretStatus::locked);
        QCOMPARE(SecretStorage::remove(testService, name), SecretStatus::locked);
        QCOMPARE(SecretStorage::read(testService, account(u"never-stored"_s)).status, SecretStatus::notFound);

        QVERIFY(m_keyring.unlockDefaultCollection());
        const SecretRead afterUnlock = SecretStorage::read(testService, name);
        QCOMPARE(afterUnlock.status, SecretStatus::ok);
        QCOMPARE(afterUnlock.value, QByteArray("old value"));
        QCOMPARE(m_keyring.countItems(testService, name), 1);
        QVERIFY(log.count() > 0);
        QVERIFY(!log.anyContains(u"old value"_s) && !log.anyContains(u"new value"_s));
    }

    void absentSecretService_data()
    {
        QTest::addColumn<QString>("busAddress");
        QTest::newRow("no session bus") << KeyringTesting::deadBusAddress();
        QTest::newRow("bus without a Secret Service") << m_emptyBus.address();
    }

    void absentSecretService()
    {
        if (KeyringTesting::isChild()) {
            const QString name = u"platform-absent"_s;
            QCOMPARE(SecretStorage::read(testService, name).status, SecretStatus::unavailable);
            QCOMPARE(SecretStorage::store(testService, name, "value", u"Test item"_s), SecretStatus::unavailable);
            QCOMPARE(SecretStorage::remove(testService, name), SecretStatus::unavailable);
            return;
        }
        QFETCH(QString, busAddress);
        QByteArray output;
        const int exitCode = KeyringTesting::runChild(
            u"absentSecretService:"_s + QString::fromUtf8(QTest::currentDataTag()), busAddress, output);
        QVERIFY2(exitCode == 0, output.constData());
    }
};

QTEST_GUILESS_MAIN(SecretStorageTest)
#include "secretstoragetest.moc"
