#include "app/BetaTelemetry.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using std::chrono::hours;

namespace {

BetaEventRecord rec(const QString &name, int day, QMap<QString, QString> properties = {}, qint64 at = 0)
{
    return { name, std::move(properties), QDateTime::fromSecsSinceEpoch(1'700'000'000 + at, Qt::UTC), day };
}
BetaEventRecord launch(int day, bool assisted = false, qint64 at = 0)
{
    return rec(u"session_started"_s, day, { { u"assisted"_s, assisted ? u"true"_s : u"false"_s } }, at);
}
BetaEventRecord task(int day, qint64 at = 0)
{
    return rec(u"workflow_completed"_s, day, {}, at);
}
BetaEventRecord pay(const QString &answer, qint64 at)
{
    return rec(u"willingness_to_pay"_s, 5, { { u"answer"_s, answer } }, at);
}

QByteArrayList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class BetaTelemetryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<Settings>(m_dir->filePath(u"defaults.json"_s));
        m_clock = std::make_unique<ManualClock>();
        m_telemetry = make();
    }
    void cleanup()
    {
        m_telemetry.reset();
        m_settings.reset();
        m_dir.reset();
    }

    void offRecordsNothing()
    {
        m_telemetry->record(BetaEvent::sessionStarted(false));
        QVERIFY(m_telemetry->records().isEmpty());
        QVERIFY(!QFile::exists(eventsFile()));
        QCOMPARE(m_telemetry->daysSinceStart(), 0);
    }

    void dayNumbers_data()
    {
        QTest::addColumn<int>("hoursAfterStart");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("daysSinceStart");
        QTest::newRow("next calendar day, two hours later") << 2 << 0 << 1;
        QTest::newRow("just under a day") << 23 << 0 << 1;
        QTest::newRow("24 hours") << 24 << 1 << 1;
        QTest::newRow("47 hours") << 47 << 1 << 1;
        QTest::newRow("48 hours") << 48 << 2 << 2;
        QTest::newRow("clock set before the start") << -5 << 0 << 1;
    }
    void dayNumbers()
    {
        QFETCH(int, hoursAfterStart);
        QFETCH(int, day);
        QFETCH(int, daysSinceStart);
        const QDateTime start(QDate(2025, 3, 10), QTime(23, 0));
        m_clock->setWallNow(start);
        m_telemetry->setEnabled(true);
        QCOMPARE(m_telemetry->startedAt(), std::optional(start.toUTC()));
        m_clock->setWallNow(start.addSecs(qint64(hoursAfterStart) * 3600));
        m_telemetry->record(BetaEvent::sessionStarted(false));
        QCOMPARE(m_telemetry->records().last().day, day);
        QCOMPARE(m_telemetry->daysSinceStart(), daysSinceStart);
    }

    void linesOnDiskAndReloaded()
    {
        m_clock->setWallNow(QDateTime(QDate(2025, 1, 1), QTime(9, 0, 0, 750), Qt::UTC));
        m_telemetry->setEnabled(true);
        m_telemetry->record(BetaEvent::workflowAbandoned(std::nullopt, ActionRecordService::slack));
        m_telemetry->record(BetaEvent::workflowCompleted(BetaJob::resumeProject, 3, true));
        const QByteArrayList lines = fileLines(eventsFile());
        QCOMPARE(lines,
            (QByteArrayList {
                R"({"at":"2025-01-01T09:00:00Z","day":0,"name":"workflow_abandoned","properties":{"job":"none","service":"slack"}})",
                R"({"at":"2025-01-01T09:00:00Z","day":0,"name":"workflow_completed","properties":{"corrected":"true","job":"resumeProject","sources":"3"}})",
            }));

        // Lines that are not records are skipped on load; the others come back equal.
        QFile file(eventsFile());
        QVERIFY(file.open(QIODevice::Append));
        file.write("not json\n{\"at\":\"2025-01-01T09:00:00Z\",\"day\":0,\"name\":\"x\"}\n\n"
                   "{\"at\":\"2025-01-02T09:00:00Z\",\"day\":1,\"name\":\"action_failed\",\"properties\":{\"service\":"
                   "\"email\"}}\n");
        file.close();
        const QList<BetaEventRecord> before = m_telemetry->records();
        m_telemetry = make();
        QVERIFY(m_telemetry->isEnabled());
        QCOMPARE(m_telemetry->records().size(), 3);
        QCOMPARE(m_telemetry->records().mid(0, 2), before);
        QCOMPARE(m_telemetry->records().last().name, u"action_failed"_s);
    }

    void memoryKeepsNewestWhileFileKeepsAll()
    {
        m_telemetry->setEnabled(true);
        for (int i = 0; i <= BetaTelemetry::maxRecords; ++i)
            m_telemetry->record(BetaEvent::contextCorrected(i == 0 ? ContextChipKind::window : ContextChipKind::notes));
        QCOMPARE(m_telemetry->records().size(), BetaTelemetry::maxRecords);
        QCOMPARE(m_telemetry->records().first().properties.value(u"kind"_s), u"notes"_s);
        QCOMPARE(fileLines(eventsFile()).size(), BetaTelemetry::maxRecords + 1);
    }

    void switchingOffDeletesAndOnKeepsStart()
    {
        m_telemetry->setEnabled(true);
        const auto started = m_telemetry->startedAt();
        m_telemetry->record(BetaEvent::actionFailed(ActionRecordService::github));
        m_telemetry->setEnabled(false);
        QVERIFY(!QFile::exists(eventsFile()));
        QVERIFY(m_telemetry->records().isEmpty());
        QCOMPARE(m_settings->value(SettingsKeys::betaTelemetryEnabled), false);

        m_clock->advance(hours(72));
        m_telemetry->setEnabled(true);
        QCOMPARE(m_telemetry->startedAt(), started);
        m_telemetry->record(BetaEvent::willingnessToPay(BetaEvent::PayAnswer::maybe));
        QCOMPARE(m_telemetry->records().last().day, 3);
        QCOMPARE(fileLines(eventsFile()).size(), 1);
        // The start survives a relaunch.
        m_telemetry = make();
        QCOMPARE(m_telemetry->startedAt(), started);
    }

    void summary_data()
    {
        QTest::addColumn<QList<BetaEventRecord>>("records");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("lines");
        QTest::newRow("no records") << QList<BetaEventRecord> {} << 0
                                    << u"First useful task: never\nReturned unprompted on: no days\n"
                                       "Independent workflows: 0 (0.0 per week) of 0 total\nContext corrections: 0\n"
                                       "Abandoned drafts: 0\nFailed actions: 0\nWould pay: not asked"_s;
        QTest::newRow("assisted day 3, day 0 never counts")
            << QList<BetaEventRecord> { launch(0), launch(3, true), launch(3), launch(5), launch(2), task(3),
                   rec(u"context_corrected"_s, 1), rec(u"workflow_abandoned"_s, 1), rec(u"action_failed"_s, 1),
                   rec(u"action_failed"_s, 2), rec(u"other"_s, 1) }
            << 7
            << u"First useful task: day 3\nReturned unprompted on: D2, D5\n"
               "Independent workflows: 0 (0.0 per week) of 1 total\nContext corrections: 1\n"
               "Abandoned drafts: 1\nFailed actions: 2\nWould pay: not asked"_s;
        QTest::newRow("earliest task by time, latest answer wins")
            << QList<BetaEventRecord> { task(4, 500), task(2, 100), pay(u"yes"_s, 10), pay(u"no"_s, 20) } << 14
            << u"First useful task: day 2\nReturned unprompted on: no days\n"
               "Independent workflows: 2 (1.0 per week) of 2 total\nContext corrections: 0\n"
               "Abandoned drafts: 0\nFailed actions: 0\nWould pay: no"_s;
        QList<BetaEventRecord> seven;
        for (int i = 0; i < 7; ++i)
            seven << task(i + 1, i);
        seven << pay(u"no"_s, 1) << pay(u"sure"_s, 2);
        QTest::newRow("seven over 14 days, unknown answer")
            << seven << 14
            << u"First useful task: day 1\nReturned unprompted on: no days\n"
               "Independent workflows: 7 (3.5 per week) of 7 total\nContext corrections: 0\n"
               "Abandoned drafts: 0\nFailed actions: 0\nWould pay: not asked"_s;
    }
    void summary()
    {
        QFETCH(QList<BetaEventRecord>, records);
        QFETCH(int, days);
        QFETCH(QString, lines);
        QCOMPARE(BetaSummary::lines(BetaSummary::compute(records), days), lines);
    }

    void exportFile()
    {
        QVERIFY(!m_telemetry->exportRecords());
        m_clock->setWallNow(QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC));
        m_telemetry->setEnabled(true);
        m_clock->advance(hours(25));
        m_telemetry->record(BetaEvent::sessionStarted(false));

        const std::optional<QString> path = m_telemetry->exportRecords();
        QVERIFY(path);
        const QFileInfo info(*path);
        QCOMPARE(info.fileName(), u"quorvel-beta-%1.jsonl"_s.arg(m_clock->wallNow().toSecsSinceEpoch()));
        QCOMPARE(info.absolutePath(), QFileInfo(exportDirectory()).absoluteFilePath());
        QCOMPARE(QFileInfo(exportDirectory()).permissions() & 0x0077, QFileDevice::Permissions());
        const QByteArrayList lines = fileLines(*path);
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[0], "# Quorvel beta \xe2\x80\x94 1 day, 1 events"_ba);
        QCOMPARE(lines[1], "# First useful task: never"_ba);
        QCOMPARE(lines[2], "# Returned unprompted on: D1"_ba);
        QCOMPARE(lines[3], "# Independent workflows: 0 (0.0 per week) of 0 total"_ba);
        QCOMPARE(lines[7], "# Would pay: not asked"_ba);
        QCOMPARE(lines[8], QByteArray());
        QCOMPARE(lines[9], m_telemetry->records().first().toJsonLine());

        // A second export in the same second replaces the first.
        m_telemetry->record(BetaEvent::sessionStarted(false));
        QCOMPARE(m_telemetry->exportRecords(), path);
        QCOMPARE(fileLines(*path).first(), "# Quorvel beta \xe2\x80\x94 1 day, 2 events"_ba);
        QCOMPARE(QDir(exportDirectory()).entryList(QDir::Files).size(), 1);
    }

private:
    [[nodiscard]] QString eventsFile() const { return m_dir->filePath(u"Quorvel/beta-events.jsonl"_s); }
    [[nodiscard]] QString exportDirectory() const { return m_dir->filePath(u"Quorvel/exports"_s); }
    std::unique_ptr<BetaTelemetry> make()
    {
        QDir(m_dir->path()).mkpath(u"Quorvel"_s);
        return std::make_unique<BetaTelemetry>(*m_settings, *m_clock, eventsFile(), exportDirectory());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<BetaTelemetry> m_telemetry;
};

QTEST_MAIN(BetaTelemetryTest)
#include "betatelemetrytest.moc"
