// The user's own texts kept in the settings file by older versions (the custom instructions, the
// skills, the GitHub login, the Zuz Links and floating windows), on a real settings file with a real
// keyring that starts locked: read meanwhile from where they were, never written there in the clear,
// moved once into the sealed records when the keyring opens, and read back through the app's own
// readers.
// test-timeout: 120
#include "platform/PrivateKeyring.h"

#include "account/KeyringWait.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "composer/stores/CopilotStore.h"
#include "composer/stores/SkillStore.h"
#include "composer/stores/ZuzLinkStore.h"
#include "integrations/ConnectionRecords.h"
#include "integrations/github/GitHubOAuth.h"
#include "settings/cards/PreferenceCards.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using KeyringTesting::LogCapture;
using KeyringTesting::PrivateKeyring;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray recordList(const QString &name, const QString &text)
{
    QJsonObject record;
    record.insert(u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
    record.insert(u"name"_s, name);
    record.insert(u"instructions"_s, text);
    record.insert(u"urlString"_s, QString(u"example.com/"_s + text));
    return QJsonDocument(QJsonArray { record }).toJson(QJsonDocument::Compact);
}

} // namespace

class UserTextSealingTest : public QObject {
    Q_OBJECT

    PrivateKeyring m_keyring;
    QTemporaryDir m_home;

    /// Each key's marker, as an older version left it in the settings file.
    static QList<std::pair<QString, QString>> markers()
    {
        return { { SettingsKeys::customInstructions.name, u"instructions-5d1e-by-the-user"_s },
            { SettingsKeys::githubLogin.name, u"login-5d1e-of-the-user"_s },
            { SettingsKeys::userSkills, u"skill-5d1e-by-the-user"_s },
            { SettingsKeys::userVovazudive, u"link-5d1e-by-the-user"_s },
            { SettingsKeys::copilotWindows, u"window-5d1e-by-the-user"_s } };
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void theUsersTextsMoveOnceIntoTheSealedRecords()
    {
        LogCapture log;
        Settings &settings = Settings::shared();
        settings.setValue(SettingsKeys::userSkillsSeeded, true);
        for (const auto &[key, marker] : markers()) {
            if (key == SettingsKeys::customInstructions.name || key == SettingsKeys::githubLogin.name)
                settings.setStoredValue(key, marker);
            else
                settings.setStoredValue(key, recordList(marker, marker));
        }
        settings.sync();
        // (The skills were base64 in the settings file.)
        QVERIFY(fileBytes(settings.fileName()).contains("instructions-5d1e-by-the-user"));

        // The keyring is locked at the start: nothing is moved, what was there still reads.
        QVERIFY(m_keyring.lockDefaultCollection());
        ConnectionRecords &records = ConnectionRecords::shared();
        QVERIFY(records.waitsForKey());
        PreferenceCards cards({});
        QCOMPARE(cards.customInstructions(), u"instructions-5d1e-by-the-user"_s);
        QCOMPARE(GitHubOAuth::storedLogin(), std::optional(u"login-5d1e-of-the-user"_s));
        QCOMPARE(SkillStore::shared().skills().size(), 1);

        // A change while locked is held back, and the clear copy goes at once.
        cards.setCustomInstructions(u"changed-5d1e-while-locked"_s);
        QCOMPARE(cards.customInstructions(), u"changed-5d1e-while-locked"_s);
        QVERIFY(KeyringWaitNotice::shared().hasHeldBack());
        settings.sync();
        QByteArray clear = fileBytes(settings.fileName());
        QVERIFY(!clear.contains("5d1e-while-locked"));
        QVERIFY(!clear.contains("instructions-5d1e"));
        QVERIFY(!QFile::exists(AppPaths::dataFile(ConnectionRecords::fileName())));

        QVERIFY(m_keyring.unlockDefaultCollection());
        KeyringWaitNotice::shared().retryAll();
        QVERIFY(!records.waitsForKey());
        QVERIFY(!KeyringWaitNotice::shared().hasHeldBack());
        settings.sync();
        clear = fileBytes(settings.fileName());
        const QByteArray sealed = fileBytes(AppPaths::dataFile(ConnectionRecords::fileName()));
        QVERIFY(!sealed.isEmpty());
        for (const auto &[key, marker] : markers()) {
            QVERIFY2(!settings.contains(key), qPrintable(key));
            QVERIFY2(!clear.contains(QByteArray("\"" + key.toUtf8() + "\"")), qPrintable(key));
            QVERIFY2(!clear.contains("5d1e"), qPrintable(key));
            QVERIFY2(!sealed.contains("5d1e"), qPrintable(key));
            QVERIFY2(records.value(key), qPrintable(key));
        }

        // Read back through the app's readers, as a later start does.
        QCOMPARE(cards.customInstructions(), u"changed-5d1e-while-locked"_s);
        QCOMPARE(GitHubOAuth::storedLogin(), std::optional(u"login-5d1e-of-the-user"_s));
        QCOMPARE(SkillStore::shared().skills().first().name, u"skill-5d1e-by-the-user"_s);
        QCOMPARE(ZuzLinkStore::shared().zuzLinks().first().name, u"link-5d1e-by-the-user"_s);
        QCOMPARE(CopilotStore::shared().windows().first().name, u"window-5d1e-by-the-user"_s);
        Settings later(settings.fileName());
        ConnectionRecords reread({ nullptr, &later });
        QCOMPARE(reread.text(SettingsKeys::githubLogin.name), std::optional(u"login-5d1e-of-the-user"_s));
        QVERIFY(!log.anyContains(u"5d1e"_s));
    }
};

QTEST_GUILESS_MAIN(UserTextSealingTest)
#include "usertextsealingtest.moc"
