// The services' connection records on a real sealed file, with the settings file an older version
// kept them in: what moves in once (never over a sealed value), what a locked keyring holds back
// and writes once the key comes, and the names a workspace shows only once the file opens.
#include "integrations/ConnectionRecords.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "account/KeyringWait.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/notion/NotionWorkspace.h"
#include "integrations/slack/SlackWorkspace.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// Each slot starts with no sealed file, a fresh settings file and a key that is there. From then
// on a slot steers the outcome through two things: what it puts into m_settings before it calls
// makeRecords, and when it flips m_keyThere.
class ConnectionRecordsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    // The sealed file asks for this through a callback rather than holding a copy, so a slot can
    // flip it after the records exist and the same records see the change.
    bool m_keyThere = true;

    [[nodiscard]] QString filePath() const { return m_dir.filePath(u"connections.dat"_s); }

    std::shared_ptr<SealedValues> sealedFile()
    {
        // The key bytes are fixed, so what one SealedValues seals another can open. sealedText and
        // the seeding blocks rely on this, as each builds its own SealedValues over the same path.
        // The array is exactly AtRestKey::size long, so the optional can be dereferenced.
        const AtRestKey key = *AtRestKey::fromBytes(QByteArray(AtRestKey::size, '\x3c'));
        return std::make_shared<SealedValues>(filePath(),
            [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
            [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); },
            SealedFile::LogLines { &lcConnections(), "connection records", "the connection records" },
            [this] { return m_keyThere; });
    }

    /// Records over the test's sealed file, found by the workspaces made over m_settings.
    ConnectionRecords *makeRecords()
    {
        // No slot deletes the returned pointer. The records are handed m_settings both to read
        // from and as second argument, so use them only until cleanup resets m_settings.
        return new ConnectionRecords({ sealedFile(), m_settings.get() }, m_settings.get());
    }

    /// What a later start reads from the file alone.
    std::optional<QString> sealedText(const QString &name)
    {
        // These settings hold no records, so nothing can move in from them, and a value found here
        // can only have come from the sealed file.
        Settings empty(m_dir.filePath(u"empty.json"_s));
        ConnectionRecords reread({ sealedFile(), &empty });
        return reread.text(name);
    }

private Q_SLOTS:
    void init()
    {
        // m_dir lives as long as the test object, so both files would carry over from one row to
        // the next. A sealed "New Co" left behind would break the "neither" row, for example.
        QFile::remove(filePath());
        QFile::remove(m_dir.filePath(u"settings.json"_s));
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"settings.json"_s));
        m_keyThere = true;
    }

    void cleanup()
    {
        // The settings go first, then the check. The notice is shared by the whole process, so a
        // change still held back here would show up in the next slot.
        m_settings.reset();
        QVERIFY(!KeyringWaitNotice::shared().hasHeldBack());
    }

    void aStartMovesTheSettingsFilesRecordsOnce_data()
    {
        QTest::addColumn<std::optional<QString>>("inSettings");
        QTest::addColumn<std::optional<QString>>("sealed");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        QTest::newRow("only in the settings file: moved") << std::optional(u"Old Co"_s) << none
                                                          << std::optional(u"Old Co"_s);
        // Here "Old Co" must not replace "New Co", yet it must still leave the settings file, as
        // the checks on that file run for every row.
        QTest::newRow("in both: the sealed value is newer")
            << std::optional(u"Old Co"_s) << std::optional(u"New Co"_s) << std::optional(u"New Co"_s);
        QTest::newRow("only sealed") << none << std::optional(u"New Co"_s) << std::optional(u"New Co"_s);
        QTest::newRow("neither") << none << none << none;
    }

    void aStartMovesTheSettingsFilesRecordsOnce()
    {
        QFETCH(std::optional<QString>, inSettings);
        QFETCH(std::optional<QString>, sealed);
        QFETCH(std::optional<QString>, expected);
        const QString name = SettingsKeys::linearOrganizationName;
        if (sealed) {
            Settings empty(m_dir.filePath(u"seed.json"_s));
            // The temporary records are destroyed at the end of this statement, before makeRecords
            // opens the same path. Seeding through a settings file of its own leaves m_settings
            // untouched.
            ConnectionRecords({ sealedFile(), &empty }).setText({ { name, sealed } });
        }
        if (inSettings)
            m_settings->setStoredValue(name, *inSettings);
        // This setting is no connection record. It is the control that shows the move takes out
        // records and not whatever it finds.
        m_settings->setValue(SettingsKeys::granolaOAuthValidated, true);
        m_settings->sync();

        ConnectionRecords *records = makeRecords();
        QCOMPARE(records->text(name), expected);
        QCOMPARE(sealedText(name), expected);
        // The record left the settings file; what is not a record stays.
        QVERIFY(!m_settings->storedValue(name).isValid());
        QVERIFY(m_settings->value(SettingsKeys::granolaOAuthValidated));
        // The raw file is read as well, since a value could be gone from memory and still be on
        // disk. The slot doesn't call sync after the move, so the removal must have reached the
        // file without its help.
        QFile settingsFile(m_dir.filePath(u"settings.json"_s));
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QVERIFY(!settingsFile.readAll().contains("Old Co"));
        // In the "neither" row nothing was sealed, so there may be no file to open.
        if (expected) {
            QFile file(filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readAll().contains(expected->toUtf8()));
        }
    }

    void aLockedKeyringHoldsChangesBackAndTheNamesShowOnceItOpens()
    {
        {
            // Seeded while m_keyThere is still true, so this name really is in the sealed file
            // before the lock. The block ends the seeding objects before the records under test
            // are made.
            Settings empty(m_dir.filePath(u"seed.json"_s));
            ConnectionRecords({ sealedFile(), &empty })
                .setText({ { SettingsKeys::notionIntegrationName, u"Sealed notes"_s } });
        }
        m_settings->setStoredValue(SettingsKeys::slackUserName, u"old-name"_s);
        // This must come before makeRecords, or the records could read the file at once and would
        // have nothing to wait for.
        m_keyThere = false;

        ConnectionRecords *records = makeRecords();
        NotionWorkspace notion(m_settings.get());
        SlackWorkspace slack(m_settings.get());
        QVERIFY(records->waitsForKey());
        // Unread yet: Notion shows once the file opens; what the settings file still holds shows
        // meanwhile.
        QVERIFY(!notion.isConnected());
        QCOMPARE(slack.userName(), std::optional(u"old-name"_s));

        slack.update({ u"U2"_s, u"new-name"_s, u"Team"_s });
        QCOMPARE(slack.userName(), std::optional(u"new-name"_s));
        // The old plain value goes as soon as the new one replaces it, even though the new one
        // can't be sealed yet. Otherwise the later move could bring "old-name" back.
        QVERIFY(!m_settings->storedValue(SettingsKeys::slackUserName).isValid());
        // The update passed three values, but the notice names the held-back records once, as a
        // group.
        QCOMPARE(KeyringWaitNotice::shared().heldBack(), QStringList { u"connections"_s });
        QCOMPARE(sealedText(SettingsKeys::slackUserName), std::nullopt);

        // The key comes (as the quit path or a keyring change retries).
        QSignalSpy notionChanged(&notion, &NotionWorkspace::changed);
        m_keyThere = true;
        KeyringWaitNotice::shared().retryAll();
        QVERIFY(!records->waitsForKey());
        QCOMPARE(notionChanged.count(), 1);
        QCOMPARE(notion.integrationName(), std::optional(u"Sealed notes"_s));
        QCOMPARE(slack.userName(), std::optional(u"new-name"_s));
        QVERIFY(!KeyringWaitNotice::shared().hasHeldBack());
        // The file now holds the held-back values next to the name sealed before the lock. Writing
        // late must merge with what the file already had, not replace it.
        QCOMPARE(sealedText(SettingsKeys::slackUserName), std::optional(u"new-name"_s));
        QCOMPARE(sealedText(SettingsKeys::slackUserID), std::optional(u"U2"_s));
        QCOMPARE(sealedText(SettingsKeys::notionIntegrationName), std::optional(u"Sealed notes"_s));
    }

    void aDisconnectWhileLockedIsNotUndoneByTheMove()
    {
        m_settings->setStoredValue(SettingsKeys::slackUserName, u"old-name"_s);
        m_settings->setStoredValue(SettingsKeys::slackTeamName, u"Team"_s);
        m_keyThere = false;
        makeRecords();
        SlackWorkspace slack(m_settings.get());
        QVERIFY(slack.isConnected());
        // Both names are still only in the settings file at this point. The disconnect has to
        // outlast the lock: when the key comes, the move must not find "Team" and seal it.
        slack.disconnect();
        m_keyThere = true;
        KeyringWaitNotice::shared().retryAll();
        QVERIFY(!slack.isConnected());
        QCOMPARE(sealedText(SettingsKeys::slackTeamName), std::nullopt);
        QVERIFY(m_settings->names().isEmpty());
    }

    void theWipeRemovesTheFile()
    {
        ConnectionRecords *records = makeRecords();
        records->setText({ { SettingsKeys::slackUserName, u"someone"_s } });
        QVERIFY(QFile::exists(filePath()));
        // The first value was written with the key there and made the file. The second is held
        // back in memory, so the wipe has two places to clear.
        m_keyThere = false;
        records->setText({ { SettingsKeys::slackTeamName, u"Team"_s } });
        QVERIFY(KeyringWaitNotice::shared().hasHeldBack());
        records->wipe();
        QVERIFY(!QFile::exists(filePath()));
        QCOMPARE(records->text(SettingsKeys::slackUserName), std::nullopt);
        // If the held-back change survived the wipe, a later retry could write the file anew.
        QVERIFY(!KeyringWaitNotice::shared().hasHeldBack());
    }
};

QTEST_GUILESS_MAIN(ConnectionRecordsTest)
#include "connectionrecordstest.moc"
