// The keychain store against a real GNOME Keyring on a private bus.
// test-timeout: 180
#include "platform/PrivateKeyring.h"

#include "account/KeychainStore.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

using TextMap = QMap<QString, QString>;
Q_DECLARE_METATYPE(TextMap)
Q_DECLARE_METATYPE(AIProvider)

// Lets QCOMPARE print statuses by name.
char *toString(SecretStatus status)
{
    return qstrdup(secretStatusLabel(status));
}

class KeychainStoreTest : public QObject {
    Q_OBJECT

private:
    QString item(const QString &name)
    {
        const QString full = u"account-"_s + QString::fromLatin1(QTest::currentTestFunction()) + u'-' + name;
        m_used.append(full);
        return full;
    }

    static void fillTeamItems()
    {
        for (const QString &provider : KeychainStore::teamProviderNames())
            QVERIFY(
                KeychainStore::save(u"old-%1"_s.arg(provider).toUtf8(), KeychainStore::organizationKeyItem(provider)));
    }

    PrivateKeyring m_keyring;
    QStringList m_used;

private Q_SLOTS:
    void initTestCase()
    {
        if (KeyringTesting::isChild())
            return;
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void cleanup()
    {
        if (KeyringTesting::isChild())
            return;
        if (m_keyring.isLocked(m_keyring.defaultCollection()))
            QVERIFY(m_keyring.unlockDefaultCollection());
        for (const QString &name : std::as_const(m_used))
            KeychainStore::deleteItem(name);
        m_used.clear();
        // Most tests use the store's own fixed item names.
        if (QByteArrayView(QTest::currentTestFunction()) != "readString") {
            KeychainStore::deleteAll();
            KeychainStore::deleteItem(KeychainStore::deviceIDItem);
        }
    }

    void readString_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain key") << QByteArray("sk-1234") << true << u"sk-1234"_s;
        QTest::newRow("trailing line break") << QByteArray("sk-1234\n") << true << u"sk-1234"_s;
        QTest::newRow("blanks, tabs and CRLF around") << QByteArray(" \t sk-1234 \r\n") << true << u"sk-1234"_s;
        QTest::newRow("unicode spaces around") << u"\u2003sk-1234\u00a0"_s.toUtf8() << true << u"sk-1234"_s;
        QTest::newRow("inner blanks kept") << QByteArray("two words") << true << u"two words"_s;
        QTest::newRow("white space only") << QByteArray(" \n\t ") << false << QString();
        QTest::newRow("empty value") << QByteArray() << false << QString();
        QTest::newRow("invalid UTF-8") << QByteArray("key\xff\xfe") << false << QString();
    }

    void readString()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, present);
        QFETCH(QString, text);
        const QString name = item(u"key"_s);
        QVERIFY(KeychainStore::save(stored, name));
        QCOMPARE(KeychainStore::readData(name), std::optional<QByteArray>(stored));
        const std::optional<QString> read = KeychainStore::readString(name);
        QCOMPARE(read.has_value(), present);
        if (present)
            QCOMPARE(*read, text);
    }

    void missingItemReadsAsNone()
    {
        const QString name = item(u"never-stored"_s);
        QCOMPARE(KeychainStore::readItem(name).status, SecretStatus::notFound);
        QVERIFY(!KeychainStore::readData(name));
        QVERIFY(!KeychainStore::readString(name));
        KeychainStore::deleteItem(name);
    }

    void saveStringStoresTextUnchanged()
    {
        const QString name = item(u"text"_s);
        KeychainStore::saveString(u"  Grüße \n"_s, name);
        QCOMPARE(KeychainStore::readData(name), std::optional<QByteArray>(u"  Grüße \n"_s.toUtf8()));
        KeychainStore::deleteItem(name);
        QVERIFY(!KeychainStore::readData(name));
    }

    // A save the keyring refuses must leave the old value in place (never delete first, then add).
    void refusedSaveKeepsTheOldValue()
    {
        const QString name = item(u"key"_s);
        QVERIFY(KeychainStore::save("first", name));
        QVERIFY(KeychainStore::save("second", name));
        QCOMPARE(KeychainStore::readString(name), std::optional<QString>(u"second"_s));
        QCOMPARE(m_keyring.countItems(KeychainStore::service, name), 1);

        QVERIFY(m_keyring.lockDefaultCollection());
        QVERIFY(!KeychainStore::save("third", name));
        QVERIFY(!KeychainStore::readData(name));
        KeychainStore::deleteItem(name);

        QVERIFY(m_keyring.unlockDefaultCollection());
        QCOMPARE(KeychainStore::readString(name), std::optional<QString>(u"second"_s));
    }

    // The value sits in an open second keyring while the default one is locked: a save that deleted
    // the old item before adding the new one would lose it here.
    void refusedSaveNeverDeletesFirst()
    {
        const QString name = item(u"key"_s);
        const QDBusObjectPath second = m_keyring.createSecondCollection(u"Second"_s);
        QVERIFY(!second.path().isEmpty());
        QVERIFY(m_keyring.storeInCollection(second, KeychainStore::service, name, "kept"));
        QVERIFY(m_keyring.lockDefaultCollection());

        QVERIFY(!KeychainStore::save("new", name));
        QCOMPARE(KeychainStore::readString(name), std::optional<QString>(u"kept"_s));
    }

    void deleteAllKeepsOnlyTheDeviceID()
    {
        for (const QString &name : KeychainStore::fixedItemNames())
            QVERIFY(KeychainStore::save("value of " + name.toUtf8(), name));
        fillTeamItems();
        QVERIFY(KeychainStore::save("DEVICE", KeychainStore::deviceIDItem));
        const quint64 generation = KeychainStore::deleteAllGeneration();

        KeychainStore::deleteAll();

        QCOMPARE(KeychainStore::fixedItemNames().size(), 14);
        for (const QString &name : KeychainStore::fixedItemNames())
            QVERIFY2(KeychainStore::readItem(name).status == SecretStatus::notFound, qPrintable(name));
        for (const QString &provider : KeychainStore::teamProviderNames())
            QVERIFY(!KeychainStore::readData(KeychainStore::organizationKeyItem(provider)));
        QCOMPARE(KeychainStore::readData(KeychainStore::deviceIDItem), std::optional<QByteArray>("DEVICE"));
        QCOMPARE(KeychainStore::deleteAllGeneration(), generation + 1);
    }

    void syncOrganizationKeys_data()
    {
        QTest::addColumn<TextMap>("keys");
        QTest::addColumn<TextMap>("expected"); // provider -> stored text; absent providers have no item
        QTest::newRow("empty map deletes every team key") << TextMap {} << TextMap {};
        QTest::newRow("empty text deletes that provider's key") << TextMap { { u"anthropic"_s, u""_s },
            { u"openai"_s, u"sk-team"_s } } << TextMap { { u"openai"_s, u"sk-team"_s } };
        QTest::newRow("openrouter is stored like the others")
            << TextMap { { u"openrouter"_s, u"or-team"_s } } << TextMap { { u"openrouter"_s, u"or-team"_s } };
        QTest::newRow("other names and letter cases are ignored")
            << TextMap { { u"mistral"_s, u"x"_s }, { u"OpenAI"_s, u"y"_s }, { u"gemini"_s, u"g-team"_s } }
            << TextMap { { u"gemini"_s, u"g-team"_s } };
        QTest::newRow("text is stored unchanged")
            << TextMap { { u"deepseek"_s, u"  ds-team \n"_s } } << TextMap { { u"deepseek"_s, u"  ds-team \n"_s } };
        TextMap all;
        for (const QString &provider : KeychainStore::teamProviderNames())
            all.insert(provider, u"new-"_s + provider);
        QTest::newRow("all six replaced") << all << all;
    }

    void syncOrganizationKeys()
    {
        QFETCH(TextMap, keys);
        QFETCH(TextMap, expected);
        fillTeamItems();
        KeychainStore::syncOrganizationKeys(keys);
        for (const QString &provider : KeychainStore::teamProviderNames()) {
            const std::optional<QByteArray> stored
                = KeychainStore::readData(KeychainStore::organizationKeyItem(provider));
            if (expected.contains(provider))
                QCOMPARE(stored, std::optional<QByteArray>(expected.value(provider).toUtf8()));
            else
                QVERIFY2(!stored, qPrintable(provider));
        }
    }

    void providerKey_data()
    {
        QTest::addColumn<AIProvider>("provider");
        QTest::addColumn<QString>("teamKey"); // empty: no team item; "-": an item of white space only
        QTest::addColumn<QString>("ownKey");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("team key wins") << AIProvider::openAI << u"sk-team"_s << u"sk-own"_s << u"sk-team"_s;
        QTest::newRow("own key alone") << AIProvider::gemini << QString() << u"g-own\n"_s << u"g-own"_s;
        QTest::newRow("blank team key counts as none") << AIProvider::deepseek << u"-"_s << u"ds-own"_s << u"ds-own"_s;
        QTest::newRow("team key trimmed") << AIProvider::perplexity << u" pplx-team\n"_s << QString() << u"pplx-team"_s;
        QTest::newRow("anthropic without keys in an unconfigured build")
            << AIProvider::anthropic << QString() << QString() << QString();
        QTest::newRow("anthropic team key")
            << AIProvider::anthropic << u"sk-ant-team"_s << u"sk-ant-own"_s << u"sk-ant-team"_s;
        QTest::newRow("openrouter is never looked up")
            << AIProvider::openRouter << u"or-team"_s << u"or-own"_s << QString();
    }

    void providerKey()
    {
        QFETCH(AIProvider, provider);
        QFETCH(QString, teamKey);
        QFETCH(QString, ownKey);
        QFETCH(QString, expected);
        const QString name = provider == AIProvider::openRouter ? u"openrouter"_s : *keychainName(provider);
        if (!teamKey.isEmpty())
            KeychainStore::saveString(
                teamKey == u"-"_s ? u" \n "_s : teamKey, KeychainStore::organizationKeyItem(name));
        if (!ownKey.isEmpty())
            KeychainStore::saveString(ownKey, name + u"-api-key"_s);

        QCOMPARE(KeychainStore::hasProviderKey(provider), !expected.isEmpty());
        const std::optional<QString> key = KeychainStore::providerKey(provider);
        QCOMPARE(key.value_or(QString()), expected);
        QCOMPARE(key.has_value(), !expected.isEmpty());
        if (provider == AIProvider::anthropic)
            QCOMPARE(KeychainStore::anthropicAPIKey(), key);
    }

    void ownKeyReturnsAfterTheTeamKeyGoes()
    {
        KeychainStore::saveString(u"sk-own"_s, KeychainStore::openAIAPIKeyItem);
        KeychainStore::syncOrganizationKeys({ { u"openai"_s, u"sk-team"_s } });
        QCOMPARE(KeychainStore::providerKey(AIProvider::openAI), std::optional<QString>(u"sk-team"_s));
        KeychainStore::syncOrganizationKeys({});
        QCOMPARE(KeychainStore::providerKey(AIProvider::openAI), std::optional<QString>(u"sk-own"_s));
    }

    void keyPresenceIsKnownWithoutKeyringCalls()
    {
        KeychainStore::refreshKeyPresence();
        QVERIFY(KeychainStore::save("sk-own", KeychainStore::openAIAPIKeyItem));
        QVERIFY(KeychainStore::hasProviderKey(AIProvider::openAI));
        const quint64 before = SecretStorage::callCount();
        for (int i = 0; i < 12; ++i) {
            QVERIFY(KeychainStore::hasProviderKey(AIProvider::openAI));
            QVERIFY(!KeychainStore::hasProviderKey(AIProvider::gemini));
        }
        QCOMPARE(SecretStorage::callCount(), before);

        // Removed here: known at once. Added by another program: known once the keyring says so.
        KeychainStore::deleteItem(KeychainStore::openAIAPIKeyItem);
        QVERIFY(!KeychainStore::hasProviderKey(AIProvider::openAI));
        QVERIFY(m_keyring.storeInCollection(
            m_keyring.defaultCollection(), KeychainStore::service, KeychainStore::geminiAPIKeyItem, "g-key"));
        QTRY_VERIFY_WITH_TIMEOUT(KeychainStore::hasProviderKey(AIProvider::gemini), 10'000);

        // A locked keyring gives no key; its unlock brings it back.
        QVERIFY(m_keyring.lockDefaultCollection());
        QTRY_VERIFY_WITH_TIMEOUT(!KeychainStore::hasProviderKey(AIProvider::gemini), 10'000);
        QVERIFY(m_keyring.unlockDefaultCollection());
        QTRY_VERIFY_WITH_TIMEOUT(KeychainStore::hasProviderKey(AIProvider::gemini), 10'000);
    }

    void defaultAnthropicKey_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("the build's placeholder") << u"placeholder-anthropic-key"_s << QString();
        QTest::newRow("a fill-in-your-key marker") << u"sk-ant-YOUR_KEY_HERE"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("white space") << u" \n\t"_s << QString();
        QTest::newRow("a configured key, trimmed") << u" sk-ant-api03-abcDEF_12\n"_s << u"sk-ant-api03-abcDEF_12"_s;
    }

    void defaultAnthropicKey()
    {
        QFETCH(QString, configured);
        QFETCH(QString, expected);
        const std::optional<QString> key = KeychainStore::usableDefaultAnthropicKey(configured);
        QCOMPARE(key.value_or(QString()), expected);
        QCOMPARE(key.has_value(), !expected.isEmpty());
    }

    void authSessionRoundTrip()
    {
        const KeychainStore::AuthSession session { u"access"_s, u"refresh"_s,
            QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9, 250), Qt::UTC), u"jane@example.com"_s, u"user-1"_s, u"Jane"_s };
        QVERIFY(KeychainStore::save(session.toJson(), KeychainStore::sessionItem));
        QCOMPARE(KeychainStore::loadAuthSession(), std::optional(session));

        KeychainStore::deleteAuthSession();
        QVERIFY(!KeychainStore::loadAuthSession());
    }

    void unreadableSessionIsNoneAndStays()
    {
        const QByteArray stored = R"({"accessToken":"a","refreshToken":"r","expiresAt":"2031-05-06T07:08:09Z",)"
                                  R"("email":"e","userId":"u"})";
        QVERIFY(KeychainStore::save(stored, KeychainStore::sessionItem));
        QVERIFY(!KeychainStore::loadAuthSession());
        QCOMPARE(KeychainStore::readData(KeychainStore::sessionItem), std::optional(stored));
    }

    void loadLinearAccount_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<bool>("hasRefresh");
        QTest::newRow("record") << QByteArray(R"({"accessToken":"lin_oauth","refreshToken":"r","expiresAt":10})")
                                << true << u"lin_oauth"_s << true;
        QTest::newRow("bare token") << QByteArray("lin_api_123") << true << u"lin_api_123"_s << false;
        QTest::newRow("bare token kept untrimmed")
            << QByteArray("lin_api_123\n") << true << u"lin_api_123\n"_s << false;
        QTest::newRow("empty item") << QByteArray() << false << QString() << false;
        QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe") << false << QString() << false;
    }

    void loadLinearAccount()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, present);
        QFETCH(QString, accessToken);
        QFETCH(bool, hasRefresh);
        QVERIFY(KeychainStore::save(stored, KeychainStore::linearTokenItem));
        const std::optional<KeychainStore::LinearAccount> account = KeychainStore::loadLinearAccount();
        QCOMPARE(account.has_value(), present);
        if (!present)
            return;
        QCOMPARE(account->accessToken, accessToken);
        QCOMPARE(account->refreshToken.has_value(), hasRefresh);
        QCOMPARE(account->expiresAt.has_value(), hasRefresh);
    }

    void saveLinearAccountStoresAPlainRecord()
    {
        KeychainStore::saveLinearAccount(u"lin_api_pasted"_s);
        const std::optional<QByteArray> stored = KeychainStore::readData(KeychainStore::linearTokenItem);
        QVERIFY(stored);
        QCOMPARE(QJsonDocument::fromJson(*stored).object(), QJsonObject({ { u"accessToken"_s, u"lin_api_pasted"_s } }));
        QCOMPARE(KeychainStore::loadLinearAccount(),
            std::optional(KeychainStore::LinearAccount { u"lin_api_pasted"_s, std::nullopt, std::nullopt }));
    }

    void absentKeyring_data()
    {
        QTest::addColumn<QString>("busAddress");
        QTest::newRow("no session bus") << KeyringTesting::deadBusAddress();
    }

    void absentKeyring()
    {
        if (KeyringTesting::isChild()) {
            const QString name = u"account-absent"_s;
            QVERIFY(!KeychainStore::save("value", name));
            QVERIFY(!KeychainStore::readData(name));
            QVERIFY(!KeychainStore::readString(name));
            QCOMPARE(KeychainStore::readItem(name).status, SecretStatus::unavailable);
            QVERIFY(!KeychainStore::providerKey(AIProvider::anthropic));
            QVERIFY(!KeychainStore::loadAuthSession());
            KeychainStore::deleteAll();
            return;
        }
        QFETCH(QString, busAddress);
        QByteArray output;
        const int exitCode = KeyringTesting::runChild(
            u"absentKeyring:"_s + QString::fromUtf8(QTest::currentDataTag()), busAddress, output);
        QVERIFY2(exitCode == 0, output.constData());
    }
};

QTEST_GUILESS_MAIN(KeychainStoreTest)
#include "keychainstoretest.moc"
