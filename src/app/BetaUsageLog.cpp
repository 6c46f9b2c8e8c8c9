/*
 * Presents a BetaTelemetry through the UsageLog interface. No record is copied or cached here:
 * every question goes to the telemetry object when asked, and the summary and the last answer are
 * computed again from its records each time. Answers about paying are translated between the two
 * enums on their way in and out.
 */
#include "app/BetaUsageLog.h"

#include "app/BetaTelemetry.h"

BetaUsageLog::BetaUsageLog(BetaTelemetry &telemetry, QObject *parent)
    : UsageLog(parent)
    , m_telemetry(telemetry)
{
    // Both signals end in the same changed(), so a listener cannot tell a toggle from a new record
    // and has to read both again.
    connect(&telemetry, &BetaTelemetry::isEnabledChanged, this, &UsageLog::changed);
    connect(&telemetry, &BetaTelemetry::recordsChanged, this, &UsageLog::changed);
}

bool BetaUsageLog::isEnabled() const
{
    return m_telemetry.isEnabled();
}

void BetaUsageLog::setEnabled(bool enabled)
{
    m_telemetry.setEnabled(enabled);
}

bool BetaUsageLog::isEmpty() const
{
    return m_telemetry.records().isEmpty();
}

QString BetaUsageLog::summaryText() const
{
    return BetaSummary::lines(BetaSummary::compute(m_telemetry.records()), m_telemetry.daysSinceStart());
}

std::optional<UsagePayAnswer> BetaUsageLog::lastPayAnswer() const
{
    // Without a pay answer in the computed summary the result is empty, which is different from an
    // answer of no.
    const std::optional<BetaEvent::PayAnswer> answer = BetaSummary::compute(m_telemetry.records()).willingnessToPay;
    if (!answer)
        return std::nullopt;
    switch (*answer) {
    case BetaEvent::PayAnswer::yes:
        return UsagePayAnswer::yes;
    case BetaEvent::PayAnswer::maybe:
        return UsagePayAnswer::maybe;
    case BetaEvent::PayAnswer::no:
        return UsagePayAnswer::no;
    }
    return std::nullopt;
}

void BetaUsageLog::recordPayAnswer(UsagePayAnswer answer)
{
    // Whatever is neither yes nor maybe is recorded as no, so a new UsagePayAnswer value needs its
    // own branch here.
    const BetaEvent::PayAnswer word = answer == UsagePayAnswer::yes ? BetaEvent::PayAnswer::yes
        : answer == UsagePayAnswer::maybe                           ? BetaEvent::PayAnswer::maybe
                                                                    : BetaEvent::PayAnswer::no;
    m_telemetry.record(BetaEvent::willingnessToPay(word));
}

std::optional<QString> BetaUsageLog::exportRecords()
{
    return m_telemetry.exportRecords();
}
