// The local, opt-in beta measurement: records kept in memory and in "beta-events.jsonl".
#pragma once

#include "app/BetaEvent.h"

#include <QList>
#include <QObject>

#include <optional>

class Clock;
class Settings;

/// @brief Records coarse usage events while the user has switched measurement on.
///
/// Nothing is sent anywhere. Main thread only; file errors are ignored (a record that cannot be
/// written stays in memory for this launch).
class BetaTelemetry : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)

public:
    static constexpr qsizetype maxRecords = 20000;

    /// The process's measurement over the user defaults and the data folder.
    static BetaTelemetry &shared();

    /// `eventsFile`: the log's path; `exportDirectory`: where exports go (made private, mode 0700).
    BetaTelemetry(
        Settings &settings, const Clock &clock, QString eventsFile, QString exportDirectory, QObject *parent = nullptr);

    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    [[nodiscard]] const QList<BetaEventRecord> &records() const { return m_records; }
    [[nodiscard]] std::optional<QDateTime> startedAt() const { return m_startedAt; }
    bool sessionIsAssisted = false;

    void record(const BetaEvent &event);
    /// 0 before any start, else the whole days since the start, at least 1.
    [[nodiscard]] int daysSinceStart() const;
    [[nodiscard]] QString eventsFileUrl() const { return m_eventsFile; }
    /// "<data>/Quorvel/beta-events.jsonl" (the temporary folder when the data folder is unavailable).
    [[nodiscard]] static QString defaultEventsFile();

    /// Writes the summary and every record to a new file; its path, or nothing when there are no
    /// records or the write failed.
    [[nodiscard]] std::optional<QString> exportRecords() const;

Q_SIGNALS:
    void isEnabledChanged(bool enabled);
    void recordsChanged();

private:
    void isEnabledDidChange(bool previous);
    void loadRecords();
    void appendToFile(const BetaEventRecord &record);
    void clearRecords();
    void saveStartedAt();
    [[nodiscard]] int dayNumber(const QDateTime &now) const;

    Settings &m_settings;
    const Clock &m_clock;
    QString m_eventsFile;
    QString m_exportDirectory;
    bool m_enabled = false;
    QList<BetaEventRecord> m_records;
    std::optional<QDateTime> m_startedAt;
};

/// The summary of the beta measurement shown by the beta card and written into exports.
namespace BetaSummary {

struct Result {
    std::optional<int> firstUsefulTaskDay;
    QList<int> daysReturnedUnprompted;
    int independentWorkflows = 0;
    int totalWorkflows = 0;
    int corrections = 0;
    int abandoned = 0;
    int failures = 0;
    std::optional<BetaEvent::PayAnswer> willingnessToPay;

    friend bool operator==(const Result &, const Result &) = default;
};

[[nodiscard]] Result compute(const QList<BetaEventRecord> &records);
/// Seven lines joined by line feeds, no final line feed.
[[nodiscard]] QString lines(const Result &result, int days);

} // namespace BetaSummary
