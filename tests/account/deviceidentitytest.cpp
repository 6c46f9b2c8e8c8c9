// Device identifier (keyring and settings copies) and the device headers.
// test-timeout: 120
#include "platform/PrivateKeyring.h"

#include "account/DeviceIdentity.h"
#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

namespace {

QVariant storedSetting()
{
    return Settings::shared().storedValue(SettingsKeys::quorvelDeviceID);
}

void setStoredSetting(const QString &value)
{
    // A null string is handed on as an invalid QVariant, while a non-null string, even an empty
    // one, is handed on as text. The rows of resolve() need that difference.
    Settings::shared().setStoredValue(SettingsKeys::quorvelDeviceID, value.isNull() ? QVariant() : QVariant(value));
}

// Matches 36 characters of upper-case hex in groups of 8-4-4-4-12. The default form of
// QUuid::toString(), lower case in braces, would not match.
const QRegularExpression canonicalUuid(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);

} // namespace

class DeviceIdentityTest : public QObject {
    Q_OBJECT

private:
    PrivateKeyring m_keyring;
    QTemporaryDir m_settingsDir;

private Q_SLOTS:
    void initTestCase()
    {
        // Settings are pointed at the temporary folder before a test slot can read or write them.
        // The folder is a member, so it lasts as long as the test object and is removed with it.
        QVERIFY(m_settingsDir.isValid());
        Settings::useIsolatedStorageForTests(m_settingsDir.filePath(u"settings.json"_s));
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void cleanup()
    {
        // Runs after each row, even a failed one. A check that fails while the keyring is locked
        // leaves the slot early, so the keyring is unlocked here before its item is deleted and
        // the next row starts with neither copy.
        if (m_keyring.isLocked(m_keyring.defaultCollection()))
            QVERIFY(m_keyring.unlockDefaultCollection());
        KeychainStore::deleteItem(KeychainStore::deviceIDItem);
        setStoredSetting(QString());
    }

    // The text "-" means that nothing is saved to the keyring, which keeps that case apart from an
    // empty QByteArray, which is saved as an item with no bytes. The "any form" row shows that a
    // stored identifier is taken as it stands and need not look like a UUID.
    void resolve_data()
    {
        QTest::addColumn<QByteArray>("inKeyring"); // "-" for no item
        QTest::addColumn<QString>("inSettings"); // null for none
        QTest::addColumn<QString>("expected"); // empty: a new identifier
        QTest::newRow("keyring wins over settings") << QByteArray("KEYRING-ID") << u"SETTINGS-ID"_s << u"KEYRING-ID"_s;
        QTest::newRow("settings copy repairs the keyring") << QByteArray("-") << u"SETTINGS-ID"_s << u"SETTINGS-ID"_s;
        QTest::newRow("keyring copy repairs the settings")
            << QByteArray("keyring id, any form") << QString() << u"keyring id, any form"_s;
        QTest::newRow("neither: a new identifier") << QByteArray("-") << QString() << QString();
        QTest::newRow("empty keyring value counts as missing") << QByteArray() << u"SETTINGS-ID"_s << u"SETTINGS-ID"_s;
        QTest::newRow("invalid UTF-8 counts as missing")
            << QByteArray("\xff\xfe") << u"SETTINGS-ID"_s << u"SETTINGS-ID"_s;
        QTest::newRow("empty settings value counts as missing") << QByteArray("-") << u""_s << QString();
    }

    void resolve()
    {
        QFETCH(QByteArray, inKeyring);
        QFETCH(QString, inSettings);
        QFETCH(QString, expected);
        if (inKeyring != "-")
            QVERIFY(KeychainStore::save(inKeyring, KeychainStore::deviceIDItem));
        if (!inSettings.isNull())
            setStoredSetting(inSettings);

        const QString identifier = KeychainStore::resolveDeviceID();

        if (expected.isEmpty())
            QVERIFY2(canonicalUuid.match(identifier).hasMatch(), qPrintable(identifier));
        else
            QCOMPARE(identifier, expected);
        // Whichever copy was absent or different, both must now hold the returned identifier. In
        // the first row the settings change from SETTINGS-ID to KEYRING-ID. The second call proves
        // that a newly made identifier was kept and is not made afresh each time.
        QCOMPARE(KeychainStore::readData(KeychainStore::deviceIDItem), std::optional(identifier.toUtf8()));
        QCOMPARE(storedSetting().toString(), identifier);
        QCOMPARE(KeychainStore::resolveDeviceID(), identifier);
    }

    void lockedKeyringStillGivesTheSettingsCopy()
    {
        // The two copies differ on purpose, so the result shows which one was read. The check
        // after unlocking shows that resolving against a locked keyring leaves the old item in
        // place instead of replacing it with the settings copy.
        QVERIFY(KeychainStore::save("OLD-KEYRING-ID", KeychainStore::deviceIDItem));
        setStoredSetting(u"SETTINGS-ID"_s);
        QVERIFY(m_keyring.lockDefaultCollection());
        QCOMPARE(KeychainStore::resolveDeviceID(), u"SETTINGS-ID"_s);
        QVERIFY(m_keyring.unlockDefaultCollection());
        QCOMPARE(KeychainStore::readData(KeychainStore::deviceIDItem), std::optional(QByteArray("OLD-KEYRING-ID")));
    }

    // deviceID() keeps its first answer for the life of the process, and cleanup() does not reset
    // that. This slot therefore has to run before any other that calls deviceID(). Qt Test runs
    // slots in the order they are declared, so headersReplaceEarlierValues() must stay below it.
    void firstCallFixesTheIdentifier()
    {
        QVERIFY(KeychainStore::save("FIRST-ID", KeychainStore::deviceIDItem));
        const QString first = KeychainStore::deviceID();
        QCOMPARE(first, u"FIRST-ID"_s);
        QVERIFY(KeychainStore::save("CHANGED-ID", KeychainStore::deviceIDItem));
        setStoredSetting(u"CHANGED-TOO"_s);
        QCOMPARE(KeychainStore::deviceID(), first);
    }

    // The name is taken as UTF-8, and every byte other than an ASCII letter or digit becomes %XX
    // in upper-case hex. The apostrophe U+2019 is the three bytes E2 80 99, and a blank gives %20.
    // The marks - . _ ~ are encoded too, which QUrl::toPercentEncoding() would leave alone by
    // default.
    void percentEncoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("typographic apostrophe and blanks")
            << u"Jane’s MacBook Pro"_s << QByteArray("Jane%E2%80%99s%20MacBook%20Pro");
        QTest::newRow("dot encoded") << u"Mac mini.local"_s << QByteArray("Mac%20mini%2Elocal");
        QTest::newRow("unreserved marks encoded too") << u"a-b_c~d"_s << QByteArray("a%2Db%5Fc%7Ed");
        QTest::newRow("letters and digits stay") << u"Zz09"_s << QByteArray("Zz09");
        QTest::newRow("emoji") << u"🙂"_s << QByteArray("%F0%9F%99%82");
    }

    void percentEncoding()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, encoded);
        QCOMPARE(KeychainStore::percentEncodedDeviceName(name), encoded);
    }

    void deviceName_data()
    {
        QTest::addColumn<QByteArray>("machineInfo");
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pretty name, double quotes") << QByteArray("CHASSIS=laptop\nPRETTY_HOSTNAME=\"Jane’s Laptop\"\n")
                                                    << u"jane-laptop"_s << u"Jane’s Laptop"_s;
        QTest::newRow("pretty name with escapes")
            << QByteArray("PRETTY_HOSTNAME=\"Say \\\"hi\\\" \\\\ now\"") << u"host"_s << u"Say \"hi\" \\ now"_s;
        QTest::newRow("pretty name, single quotes")
            << QByteArray("PRETTY_HOSTNAME='Büro PC'") << u"host"_s << u"Büro PC"_s;
        QTest::newRow("unquoted pretty name")
            << QByteArray("PRETTY_HOSTNAME=Workstation") << u"host"_s << u"Workstation"_s;
        QTest::newRow("no pretty name: host name, trimmed")
            << QByteArray("CHASSIS=desktop\n") << u" devbox \n"_s << u"devbox"_s;
        QTest::newRow("blank pretty name") << QByteArray("PRETTY_HOSTNAME=\"  \"") << u"devbox"_s << u"devbox"_s;
        QTest::newRow("nothing at all") << QByteArray() << u" \t"_s << u"Linux computer"_s;
    }

    void deviceName()
    {
        // Both inputs are passed as arguments, so the rows do not depend on the machine running
        // them. The pretty name is tried first, then the trimmed host name, then the fixed text;
        // one made only of blanks counts as absent.
        QFETCH(QByteArray, machineInfo);
        QFETCH(QString, hostName);
        QFETCH(QString, expected);
        QCOMPARE(KeychainStore::deviceNameFrom(KeychainStore::prettyHostNameFromMachineInfo(machineInfo), hostName),
            expected);
    }

    void headersReplaceEarlierValues()
    {
        QNetworkRequest request(QUrl(u"https://backend.invalid/functions/v1/premium-chat"_s));
        request.setRawHeader("X-Quorvel-Device", "stale");
        request.setRawHeader("X-Quorvel-Device-Name", "stale");
        KeychainStore::addDeviceHeaders(request);
        QCOMPARE(request.rawHeader("X-Quorvel-Device"), KeychainStore::deviceID().toUtf8());
        QCOMPARE(request.rawHeader("X-Quorvel-Device-Name"),
            KeychainStore::percentEncodedDeviceName(KeychainStore::deviceName()));
        // Without this check an empty name would go unnoticed, because rawHeader() also returns an
        // empty array for a header that was not set.
        QVERIFY(!KeychainStore::deviceName().isEmpty());
        QCOMPARE(request.rawHeaderList().count("X-Quorvel-Device"), 1);
    }
};

QTEST_GUILESS_MAIN(DeviceIdentityTest)
#include "deviceidentitytest.moc"
