/*
 * Puts an optional usage log in front of a settings screen: switch, counts, export and a
 * three-answer survey. State is read from the log on demand, and its change signal is passed on;
 * only the last export's path is kept here. The log is not owned and may be missing or destroyed
 * early, so access to it goes through a null check.
 */
#include "settings/cards/UsageMeasurementCard.h"

#include "platform/files/FileManagerReveal.h"
#include "settings/cards/UsageLog.h"

#include <QVariantMap>

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct PayAnswerName {
    UsagePayAnswer answer;
    QString raw;
    QString label;
};

// One table serves both directions: payAnswers hands out the raw values, and answer looks them up
// again.
const std::array<PayAnswerName, 3> &payAnswerNames()
{
    static const std::array<PayAnswerName, 3> names { {
        { UsagePayAnswer::yes, u"yes"_s, u"Yes, I'd keep it"_s },
        { UsagePayAnswer::maybe, u"maybe"_s, u"Maybe, not yet"_s },
        { UsagePayAnswer::no, u"no"_s, u"No"_s },
    } };
    return names;
}

} // namespace

UsageMeasurementCard::UsageMeasurementCard(UsageLog *log, QObject *parent)
    : QObject(parent)
    , m_log(log)
{
    if (log)
        connect(log, &UsageLog::changed, this, &UsageMeasurementCard::changed);
}

bool UsageMeasurementCard::isEnabled() const
{
    return m_log && m_log->isEnabled();
}

void UsageMeasurementCard::setEnabled(bool enabled)
{
    // Writing the current value stops here, so the log's setter is not called again.
    if (!m_log || m_log->isEnabled() == enabled)
        return;
    m_log->setEnabled(enabled);
    Q_EMIT changed();
}

bool UsageMeasurementCard::hasRecords() const
{
    // The pointer is a QPointer, which turns null once the log is destroyed, so this also covers a
    // log that went away.
    return m_log && !m_log->isEmpty();
}

QString UsageMeasurementCard::countsText() const
{
    if (!hasRecords())
        return u"Nothing measured yet. Finish a workflow and it will show up here."_s;
    return m_log->summaryText();
}

QString UsageMeasurementCard::exportLabel() const
{
    return m_exportedPath ? u"Export again"_s : u"Export\u2026"_s;
}

QString UsageMeasurementCard::recordedText() const
{
    const std::optional<UsagePayAnswer> last = m_log ? m_log->lastPayAnswer() : std::nullopt;
    if (!last)
        return {};
    for (const PayAnswerName &name : payAnswerNames()) {
        if (name.answer == *last)
            return u"Recorded: "_s + name.label
                + u". Change it any time \u2014 the last answer is the one that counts."_s;
    }
    return {};
}

QVariantList UsageMeasurementCard::payAnswers()
{
    QVariantList answers;
    for (const PayAnswerName &name : payAnswerNames())
        answers.append(QVariantMap { { u"raw"_s, name.raw }, { u"label"_s, name.label } });
    return answers;
}

void UsageMeasurementCard::exportLog()
{
    if (!hasRecords())
        return;
    // Assigned even when the export fails: the empty result replaces the older path and the label
    // returns to its first form. With nothing to export, the return above leaves the older path
    // alone.
    m_exportedPath = m_log->exportRecords();
    Q_EMIT changed();
}

void UsageMeasurementCard::showExportInFileManager() const
{
    if (m_exportedPath)
        FileManagerReveal::showItem(*m_exportedPath);
}

void UsageMeasurementCard::answer(const QString &raw)
{
    if (!m_log)
        return;
    for (const PayAnswerName &name : payAnswerNames()) {
        if (name.raw == raw) {
            m_log->recordPayAnswer(name.answer);
            return;
        }
    }
}
