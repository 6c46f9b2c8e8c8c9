// The usage measurement card over the real beta log on temporary files, and "Show in File
// Manager" against a recording file manager on the test session's private bus.
#include "platform/files/FileManagerReveal.h"
#include "settings/cards/UsageMeasurementCard.h"

#include "app/BetaTelemetry.h"
#include "app/BetaUsageLog.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// A file manager that only records what it was asked to show.
class RecordingFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One entry for each call, holding all the addresses of that call, so a repeated request would
    // show as an extra entry.
    QList<QStringList> shown;

public Q_SLOTS:
    // The slot's name and its two parameters form the D-Bus method that callers look up, so they
    // can't be changed freely.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
        // Sent after the append, so whoever waits for the signal finds the addresses already in
        // the list.
        Q_EMIT asked();
    }

Q_SIGNALS:
    void asked();
};

// Catches what the desktop's URL handler would have opened.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // Has to stay a slot, because QDesktopServices calls the handler by its name.
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

// Every test starts with a cleared settings file and no recorded events, then builds its own card
// on the log. References run from log to telemetry to settings and clock, which fixes the order of
// building and tearing down.
class UsageCardTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    ManualClock m_clock;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<BetaTelemetry> m_telemetry;
    std::unique_ptr<BetaUsageLog> m_log;

    // Builds telemetry and log anew over the same events file; tests call it again to change only
    // the export folder.
    void makeLog(const QString &exportDirectory)
    {
        // The log refers to the old telemetry, which the next assignment destroys, so the log goes
        // first.
        m_log.reset();
        m_telemetry = std::make_unique<BetaTelemetry>(
            *m_settings, m_clock, m_dir.filePath(u"beta-events.jsonl"_s), exportDirectory);
        m_log = std::make_unique<BetaUsageLog>(*m_telemetry);
    }

private Q_SLOTS:
    void init()
    {
        // The folder is shared by all tests, so old events must be gone before the telemetry is
        // built over this file.
        QFile::remove(m_dir.filePath(u"beta-events.jsonl"_s));
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"settings.json"_s));
        m_settings->clear();
        makeLog(m_dir.filePath(u"exports"_s));
    }

    void cleanup()
    {
        m_log.reset();
        m_telemetry.reset();
        m_settings.reset();
    }

    void measuringExportAndSurvey()
    {
        UsageMeasurementCard card(m_log.get());
        QVERIFY(!card.isEnabled());
        card.setEnabled(true);
        QVERIFY(m_telemetry->isEnabled());
        QCOMPARE(card.countsText(), u"Nothing measured yet. Finish a workflow and it will show up here."_s);
        card.exportLog(); // nothing to export: stays on the never-exported look
        QCOMPARE(card.exportLabel(), u"Export\u2026"_s);
        QVERIFY(card.recordedText().isEmpty());

        card.answer(u"maybe"_s);
        card.answer(u"no"_s);
        card.answer(u"perhaps"_s);
        // Three answers but two records: "perhaps" isn't an accepted answer and is dropped, which
        // leaves "no" as the last one.
        QCOMPARE(m_telemetry->records().size(), 2);
        QCOMPARE(card.recordedText(),
            u"Recorded: No. Change it any time \u2014 the last answer is the one that counts."_s);
        QVERIFY(card.hasRecords());
        QVERIFY(card.countsText().contains(u'\n'));

        card.exportLog();
        QCOMPARE(card.exportLabel(), u"Export again"_s);
        const QString exported = card.exportedPath();
        QVERIFY(QFileInfo(exported).isFile());
        // Masks out everything but the group and other read bits; both must be unset, so only the
        // owner can read the export.
        QCOMPARE(QFileInfo(exported).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // Switching off empties the log; the window keeps the path of its export.
        card.setEnabled(false);
        QVERIFY(m_telemetry->records().isEmpty());
        QVERIFY(!card.hasRecords());
        card.setEnabled(true);
        // The log is empty again here, yet the label stays, because it follows the remembered
        // export and not the records.
        QCOMPARE(card.exportLabel(), u"Export again"_s);
        QCOMPARE(card.exportedPath(), exported);
    }

    void aFailedExportReturnsToTheFirstLook()
    {
        // The export folder would have to be made under a plain file.
        QFile blocker(m_dir.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        makeLog(m_dir.filePath(u"blocker/exports"_s));
        UsageMeasurementCard card(m_log.get());
        card.setEnabled(true);
        // One record is needed, since an empty log ends the export before it tries to write.
        card.answer(u"yes"_s);
        // Must be set before the export. It also makes the test fail if the warning doesn't come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Beta export failed"_s));
        card.exportLog();
        QCOMPARE(card.exportLabel(), u"Export\u2026"_s);
        QVERIFY(card.exportedPath().isEmpty());
    }

    void withoutALogMeasuringStaysOff()
    {
        // A card without a log is allowed: switching on and answering must do nothing, without
        // crashing.
        UsageMeasurementCard card(nullptr);
        card.setEnabled(true);
        QVERIFY(!card.isEnabled());
        card.answer(u"yes"_s);
        QVERIFY(card.recordedText().isEmpty());
    }

    void showInFileManagerSelectsTheFileElseOpensItsFolder()
    {
        // The space checks the encoding: it must arrive as %20. The file itself isn't created, as
        // only its address matters.
        const QString file = m_dir.filePath(u"export with space.jsonl"_s);
        OpenedUrls opened;
        // Takes over file addresses so that no real program opens. The guard below is destroyed
        // before the handler object, so no dangling handler is left.
        QDesktopServices::setUrlHandler(u"file"_s, &opened, "open");
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"file"_s); });
        {
            // A connection of its own lets the fake service come and go apart from the shared
            // session connection.
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"file-manager"_s);
            const auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus(u"file-manager"_s); });
            QVERIFY(bus.isConnected());
            RecordingFileManager manager;
            // The object is registered before the name, so a caller who sees the name also finds
            // the object.
            QVERIFY(bus.registerObject(u"/org/freedesktop/FileManager1"_s, &manager, QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService(u"org.freedesktop.FileManager1"_s));
            QSignalSpy asked(&manager, &RecordingFileManager::asked);
            FileManagerReveal::showItem(file);
            QVERIFY(asked.wait(5000));
            QCOMPARE(manager.shown, QList<QStringList> { { QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) } });
            QVERIFY(bus.unregisterService(u"org.freedesktop.FileManager1"_s));
            // Gives a wrongly started folder fallback time to show up before the check that
            // nothing was opened.
            QTest::qWait(50);
            QVERIFY(opened.urls.isEmpty());
        }
        // No file manager on the bus: the folder opens.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.FileManager1"_s));
        // Sent only once the name is gone from the bus, or the call could still be aimed at the
        // fake.
        FileManagerReveal::showItem(file);
        QTRY_COMPARE(opened.urls, QList<QUrl> { QUrl::fromLocalFile(m_dir.path()) });
    }
};

QTEST_GUILESS_MAIN(UsageCardTest)
#include "usagecardtest.moc"
