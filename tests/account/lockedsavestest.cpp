// Stores on sealed files while the app started with the keyring locked: what is saved meanwhile
// waits, the user is told once, and once the keyring unlocks each store reads its file and writes
// it back with the changes kept.
// test-timeout: 120
// test-lock: memory-files
#include "platform/PrivateKeyring.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "account/KeyringWait.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryRecordLogic.h"
#include "platform/cloud/CloudDatabase.h"
#include "knowledge/taste/IntelligenceTaste.h"
#include "knowledge/taste/IntelligenceTasteLogic.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

namespace LockedSavesTesting {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace LockedSavesTesting

using namespace LockedSavesTesting;

class LockedSavesTest : public QObject {
    Q_OBJECT

    PrivateKeyring m_keyring;
    QTemporaryDir m_settingsDir;
    ManualClock m_clock { {}, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC) };

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_settingsDir.filePath(u"settings.json"_s));
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void savesMadeWhileLockedLandOnceUnlocked()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ledgerPath = dir.filePath(u"action-ledger.enc"_s);
        const QString tastePath = dir.filePath(u"intelligence-taste.dat"_s);

        // An earlier launch, with the keyring open, left a record and a learned style. (A keyring
        // object of its own: this process's has not read the key yet.)
        AtRestKeyring earlier(u"local-encryption-key"_s);
        const ActionRecord stored = ActionRecord::make(ActionRecord::Service::slack, u"Earlier"_s, QString(),
            ActionRecord::State::completed, m_clock.wallNow());
        QVERIFY(writeBytes(ledgerPath, *AtRestEnvelope::sealUtf8(ActionRecordCoding::encode({ stored }), earlier)));
        IntelligenceTasteLogic::State style;
        style.epoch = 7;
        QVERIFY(writeBytes(tastePath, *AtRestEnvelope::sealUtf8(IntelligenceTasteLogic::encodeState(style), earlier)));
        const QString memoriesPath = CloudKitManager::memoriesFilePath();
        QVERIFY(writeBytes(memoriesPath, *AtRestEnvelope::sealUtf8("{\"earlier\":\"Likes tea\"}", earlier)));
        const QByteArray ledgerBefore = fileBytes(ledgerPath);
        const QByteArray tasteBefore = fileBytes(tastePath);
        const QByteArray memoriesBefore = fileBytes(memoriesPath);

        QVERIFY(m_keyring.lockDefaultCollection());
        QSignalSpy told(&KeyringWaitNotice::shared(), &KeyringWaitNotice::savesHeldBack);

        ActionLedger ledger(ActionLedger::sealedFile(
                                ledgerPath, [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
                                [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); },
                                [] { return atRestKey().has_value(); }),
            m_clock);
        const ActionRecord made = ActionRecord::make(ActionRecord::Service::email, u"While locked"_s, QString(),
            ActionRecord::State::completed, m_clock.wallNow().addSecs(60));
        ledger.add(made);
        (void)QCoro::waitFor(settle(ledger.flush()));

        IntelligenceTaste taste(tastePath);
        (void)QCoro::waitFor(settle(taste.load()));
        QVERIFY(!taste.isLoaded());
        taste.markAnnounced();

        CloudAccount account;
        CloudKitManager memories(account);
        QCoro::waitFor(memories.saveMemory(u"locked"_s, u"Drinks coffee"_s, u"user"_s, {}, std::nullopt));

        // Nothing was written over the files, and the user heard of it once.
        QCOMPARE(fileBytes(ledgerPath), ledgerBefore);
        QCOMPARE(fileBytes(tastePath), tasteBefore);
        QCOMPARE(fileBytes(memoriesPath), memoriesBefore);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().at(1).toString(), KeyringWaitNotice::sentence);

        QVERIFY(m_keyring.unlockDefaultCollection());
        // Each store reads its file when the keyring opens and saves what it kept.
        QTRY_VERIFY_WITH_TIMEOUT(fileBytes(ledgerPath) != ledgerBefore && fileBytes(tastePath) != tasteBefore
                && fileBytes(memoriesPath) != memoriesBefore,
            20'000);
        (void)QCoro::waitFor(settle(ledger.flush()));

        const std::optional<QByteArray> ledgerJson = AtRestEnvelope::openUtf8(fileBytes(ledgerPath), earlier);
        QVERIFY(ledgerJson);
        const std::optional<QList<ActionRecord>> records = ActionRecordCoding::decode(*ledgerJson, m_clock.wallNow());
        QVERIFY(records);
        QStringList titles;
        for (const ActionRecord &record : *records)
            titles.append(record.title);
        titles.sort();
        QCOMPARE(titles, (QStringList { u"Earlier"_s, u"While locked"_s }));

        QTRY_VERIFY_WITH_TIMEOUT(taste.isLoaded(), 20'000);
        const std::optional<QByteArray> tasteJson = AtRestEnvelope::openUtf8(fileBytes(tastePath), earlier);
        QVERIFY(tasteJson);
        const IntelligenceTasteLogic::State back = IntelligenceTasteLogic::decodeState(*tasteJson, MemoryTime::now());
        QCOMPARE(back.epoch, qint64(7));
        QVERIFY(back.announced);

        const std::optional<QByteArray> memoriesJson = AtRestEnvelope::openUtf8(fileBytes(memoriesPath), earlier);
        QVERIFY(memoriesJson);
        const QJsonObject kept = QJsonDocument::fromJson(*memoriesJson).object();
        QCOMPARE(kept.value(u"earlier"_s).toString(), u"Likes tea"_s);
        QCOMPARE(kept.value(u"locked"_s).toString(), u"Drinks coffee"_s);
        QCOMPARE(memories.currentMemories().value(u"earlier"_s), u"Likes tea"_s);
    }
};

QTEST_GUILESS_MAIN(LockedSavesTest)
#include "lockedsavestest.moc"
