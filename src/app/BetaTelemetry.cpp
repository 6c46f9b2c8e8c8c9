/*
 * Keeps the opt-in usage log and derives a summary and an export from it. While measurement is on
 * and a start time is known, an event gets the current time and its day number, joins the list in
 * memory and is appended to the log as one line. Switching off erases both copies. The start time
 * is kept in the settings and day numbers count from it. BetaSummary works on the records alone,
 * so the same list and day count give the same text in an export as anywhere else.
 */
#include "app/BetaTelemetry.h"

#include "base/AppPaths.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcBeta, "tamsorvell.pravel.beta")

namespace {

QDateTime wholeSeconds(const QDateTime &date)
{
    // Drops the milliseconds, so that a record in memory equals the one read back from its line.
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

BetaTelemetry &BetaTelemetry::shared()
{
    // Created on the first call and owned by the application object as its parent. Without a data
    // folder the log falls back to the temporary folder, but the export directory stays empty and
    // exportRecords then refuses to write.
    static auto *telemetry = [] {
        const QString directory = AppPaths::betaDirectory();
        return new BetaTelemetry(Settings::shared(), systemClock(), defaultEventsFile(),
            directory.isEmpty() ? QString() : QDir(directory).filePath(u"exports"_s), QCoreApplication::instance());
    }();
    return *telemetry;
}

QString BetaTelemetry::defaultEventsFile()
{
    QString directory = AppPaths::betaDirectory();
    if (directory.isEmpty())
        directory = QDir::tempPath();
    return QDir(directory).filePath(u"beta-events.jsonl"_s);
}

BetaTelemetry::BetaTelemetry(
    Settings &settings, const Clock &clock, QString eventsFile, QString exportDirectory, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock)
    , m_eventsFile(std::move(eventsFile))
    , m_exportDirectory(std::move(exportDirectory))
{
    m_enabled = m_settings.value(SettingsKeys::betaTelemetryEnabled);
    // The start is stored as seconds since 1970 with a fraction: 1.5 becomes 1500 ms. Zero or less
    // counts as no start, matching the 0 that saveStartedAt writes for an unset one.
    const std::optional<double> started
        = Settings::convert<double>(m_settings.storedValue(SettingsKeys::betaTelemetryStartedAt));
    if (started && *started > 0)
        m_startedAt = QDateTime::fromMSecsSinceEpoch(qint64(*started * 1000.0), Qt::UTC);
    if (m_enabled)
        loadRecords();
}

void BetaTelemetry::setEnabled(bool enabled)
{
    const bool previous = m_enabled;
    m_enabled = enabled;
    isEnabledDidChange(previous);
}

void BetaTelemetry::isEnabledDidChange(bool previous)
{
    // Setting the same value again stops here, so it neither clears records nor sends a signal.
    if (previous == m_enabled)
        return;
    m_settings.setValue(SettingsKeys::betaTelemetryEnabled, m_enabled);
    // Switching off deletes the records and the log but keeps the start time. Switching on again
    // therefore continues the old day count; only the first switch-on sets a start.
    if (!m_enabled) {
        clearRecords();
    } else if (!m_startedAt) {
        m_startedAt = wholeSeconds(m_clock.wallNow());
        saveStartedAt();
    }
    Q_EMIT isEnabledChanged(m_enabled);
}

int BetaTelemetry::dayNumber(const QDateTime &now) const
{
    if (!m_startedAt)
        return 0;
    // Calendar days in local time, less one when the last day is not complete yet.
    const QDateTime start = m_startedAt->toLocalTime();
    const QDateTime local = now.toLocalTime();
    qint64 days = start.date().daysTo(local.date());
    // The calendar difference is one too high until the start's time of day is reached. Started
    // Monday 18:00, now Wednesday 09:00: daysTo gives 2, but Monday plus 2 days is Wednesday
    // 18:00, still ahead, so the result is 1. A clock set back before the start gives 0.
    if (days > 0 && start.addDays(days) > local)
        --days;
    return days > 0 ? int(std::min<qint64>(days, 1'000'000)) : 0;
}

int BetaTelemetry::daysSinceStart() const
{
    if (!m_startedAt)
        return 0;
    // Differs from dayNumber on the first day: events are stamped day 0, while the elapsed time
    // shown counts as 1 day.
    return std::max(1, dayNumber(m_clock.wallNow()));
}

void BetaTelemetry::record(const BetaEvent &event)
{
    if (!m_enabled || !m_startedAt)
        return;
    // One reading of the clock serves both the time and the day number, so the two cannot disagree
    // around a day's turn.
    const QDateTime now = wholeSeconds(m_clock.wallNow());
    BetaEventRecord record { event.name, event.properties, now, dayNumber(now) };
    m_records.append(record);
    // Drops from the front, where the oldest entries are: with 20001 records, one goes.
    if (m_records.size() > maxRecords)
        m_records.remove(0, m_records.size() - maxRecords);
    appendToFile(record);
    Q_EMIT recordsChanged();
}

void BetaTelemetry::appendToFile(const BetaEventRecord &record)
{
    QFile file(m_eventsFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // The permissions are narrowed before the line is written, so a newly created log holds no
    // data while it still has default permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(record.toJsonLine() + '\n');
}

void BetaTelemetry::loadRecords()
{
    QFile file(m_eventsFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QList<BetaEventRecord> loaded;
    const QByteArray text = file.readAll();
    // The line feed ending the last record leaves an empty piece, which is skipped. Lines that
    // fromJsonLine refuses are skipped too, so one damaged line does not cost the others.
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        if (std::optional<BetaEventRecord> record = BetaEventRecord::fromJsonLine(line))
            loaded.append(std::move(*record));
    }
    m_records = std::move(loaded);
    Q_EMIT recordsChanged();
}

void BetaTelemetry::clearRecords()
{
    m_records.clear();
    QFile::remove(m_eventsFile);
    Q_EMIT recordsChanged();
}

void BetaTelemetry::saveStartedAt()
{
    if (m_startedAt)
        m_settings.setStoredValue(
            SettingsKeys::betaTelemetryStartedAt, double(m_startedAt->toMSecsSinceEpoch()) / 1000.0);
    else
        m_settings.setStoredValue(SettingsKeys::betaTelemetryStartedAt, 0);
}

// Builds the whole text first and touches the disk only afterwards. The header and summary lines
// start with "# " and a blank line parts them from the records, which follow in the same JSON form
// as in the log.
std::optional<QString> BetaTelemetry::exportRecords() const
{
    if (m_records.isEmpty())
        return std::nullopt;
    const int days = daysSinceStart();
    const qsizetype count = m_records.size();
    QString text = u"# Quorvel beta \u2014 "_s + QString::number(days) + u" day"_s + (days == 1 ? u""_s : u"s"_s)
        + u", "_s + QString::number(count) + u" events\n"_s;
    QStringList summary;
    for (const QString &line : BetaSummary::lines(BetaSummary::compute(m_records), days).split(u'\n')) {
        if (!line.isEmpty())
            summary << u"# "_s + line;
    }
    text += summary.join(u'\n') + u"\n\n"_s;
    QByteArray bytes = text.toUtf8();
    for (const BetaEventRecord &record : m_records)
        bytes += record.toJsonLine() + '\n';

    // Every failure below leaves through this helper: the reason is logged and the caller gets no
    // path.
    auto fail = [](const QString &reason) -> std::optional<QString> {
        qCWarning(lcBeta).noquote() << "Beta export failed:" << reason;
        return std::nullopt;
    };
    // mkpath also succeeds when the folder already exists, so its permissions are set again on
    // each export.
    if (m_exportDirectory.isEmpty() || !QDir().mkpath(m_exportDirectory))
        return fail(u"the export folder could not be made"_s);
    // The folder holds usage data only its owner should read.
    if (::chmod(QFile::encodeName(m_exportDirectory).constData(), S_IRWXU) != 0)
        return fail(u"the export folder could not be made private"_s);
    const QString path
        = QDir(m_exportDirectory)
              .filePath(u"quorvel-beta-"_s + QString::number(m_clock.wallNow().toSecsSinceEpoch()) + u".jsonl"_s);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed export
    // leaves no half-written file under the final name. A failed write also makes commit fail,
    // which is why the write has no check of its own.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    if (!file.commit())
        return fail(file.errorString());
    return path;
}

namespace BetaSummary {

Result compute(const QList<BetaEventRecord> &records)
{
    auto isAssistedLaunch = [](const BetaEventRecord &r) {
        return r.name == "session_started"_L1 && r.properties.value(u"assisted"_s) == "true"_L1;
    };
    // Collected in a pass of its own because one assisted launch marks its whole day, including
    // events that came before it. If day 3 has a completed workflow at 09:00 and an assisted
    // launch at 15:00, that workflow is not independent.
    QSet<int> assistedDays;
    for (const BetaEventRecord &r : records) {
        if (isAssistedLaunch(r))
            assistedDays.insert(r.day);
    }
    QList<BetaEventRecord> sorted = records;
    // The first useful task and the last answer depend on time order. Times are whole seconds, so
    // ties occur; the stable sort keeps those in the order they were recorded.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.at < b.at; });

    Result result;
    QSet<int> returned;
    for (const BetaEventRecord &r : sorted) {
        if (r.name == "session_started"_L1) {
            // Day 0, the day measurement began, is no return. Several launches on one day count
            // once, as the set holds day numbers.
            if (!isAssistedLaunch(r) && r.day > 0 && !assistedDays.contains(r.day))
                returned.insert(r.day);
        } else if (r.name == "workflow_completed"_L1) {
            ++result.totalWorkflows;
            // Set by the earliest workflow only, assisted or not. Day 0 is a valid value, which is
            // why the field is an optional.
            if (!result.firstUsefulTaskDay)
                result.firstUsefulTaskDay = r.day;
            if (!assistedDays.contains(r.day))
                ++result.independentWorkflows;
        } else if (r.name == "context_corrected"_L1) {
            ++result.corrections;
        } else if (r.name == "workflow_abandoned"_L1) {
            ++result.abandoned;
        } else if (r.name == "action_failed"_L1) {
            ++result.failures;
        } else if (r.name == "willingness_to_pay"_L1) {
            // Overwritten by each later event, so the last answer in time stands.
            result.willingnessToPay = BetaEvent::payAnswer(r.properties.value(u"answer"_s));
        }
    }
    result.daysReturnedUnprompted = returned.values();
    // QSet has no defined order; sorting gives readers ascending days and makes equal results
    // compare equal.
    std::sort(result.daysReturnedUnprompted.begin(), result.daysReturnedUnprompted.end());
    return result;
}

QString lines(const Result &result, int days)
{
    QStringList out;
    out << u"First useful task: "_s
            + (result.firstUsefulTaskDay ? u"day "_s + QString::number(*result.firstUsefulTaskDay) : u"never"_s);
    QStringList returned;
    for (int day : result.daysReturnedUnprompted)
        returned << u"D"_s + QString::number(day);
    out << u"Returned unprompted on: "_s + (returned.isEmpty() ? u"no days"_s : returned.join(u", "_s));
    // Scaled to a week: 3 independent workflows in 14 days give 3 * 7 / 14 = 1.5. Fewer than 1 day
    // gives 0.0 and avoids dividing by zero.
    const double rate = days < 1 ? 0.0 : double(result.independentWorkflows) * 7.0 / double(days);
    out << u"Independent workflows: %1 (%2 per week) of %3 total"_s.arg(result.independentWorkflows)
               .arg(QString::asprintf("%.1f", rate))
               .arg(result.totalWorkflows);
    out << u"Context corrections: "_s + QString::number(result.corrections);
    out << u"Abandoned drafts: "_s + QString::number(result.abandoned);
    out << u"Failed actions: "_s + QString::number(result.failures);
    out << u"Would pay: "_s + (result.willingnessToPay ? BetaEvent::word(*result.willingnessToPay) : u"not asked"_s);
    // exportRecords splits this text at the line feeds to prefix each line, so an entry must not
    // contain one itself.
    return out.join(u'\n');
}

} // namespace BetaSummary
