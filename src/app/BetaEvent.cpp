/*
 * Turns beta usage events into fixed words and text properties, and stored records into JSON lines
 * and back. The factory functions build events from enums, counts and flags, passing each through
 * a word function, so no free text enters a property here. The words are a storage format:
 * BetaSummary matches event names and the "assisted" and "answer" values literally, so a renamed
 * word would no longer match lines already written. Reading is strict, and a line that fails a
 * check yields no record at all.
 */
#include "app/BetaEvent.h"

#include "base/json/OrderedJson.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QString betaWord(BetaJob job)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new one here. The empty string after the switch is left for values outside the enum.
    switch (job) {
    case BetaJob::replyWithContext:
        return u"replyWithContext"_s;
    case BetaJob::captureCommitment:
        return u"captureCommitment"_s;
    case BetaJob::resumeProject:
        return u"resumeProject"_s;
    }
    return {};
}

QString betaWord(ActionRecordService service)
{
    switch (service) {
    case ActionRecordService::slack:
        return u"slack"_s;
    case ActionRecordService::github:
        return u"github"_s;
    case ActionRecordService::notes:
        return u"notes"_s;
    case ActionRecordService::tasks:
        return u"tasks"_s;
    case ActionRecordService::email:
        return u"email"_s;
    case ActionRecordService::linear:
        return u"linear"_s;
    }
    return {};
}

QString betaWord(ContextChipKind kind)
{
    switch (kind) {
    case ContextChipKind::window:
        return u"window"_s;
    case ContextChipKind::project:
        return u"project"_s;
    case ContextChipKind::slack:
        return u"slack"_s;
    case ContextChipKind::github:
        return u"github"_s;
    case ContextChipKind::notes:
        return u"notes"_s;
    case ContextChipKind::linear:
        return u"linear"_s;
    }
    return {};
}

QString BetaEvent::word(PayAnswer answer)
{
    switch (answer) {
    case PayAnswer::yes:
        return u"yes"_s;
    case PayAnswer::maybe:
        return u"maybe"_s;
    case PayAnswer::no:
        return u"no"_s;
    }
    return {};
}

std::optional<BetaEvent::PayAnswer> BetaEvent::payAnswer(const QString &word)
{
    // Looks the word up by running word() over the answers, so both directions share one spelling.
    // A new answer must be added to this list too, or its stored word reads back as nothing. The
    // match is exact: "yes" is found, "Yes" is not.
    for (PayAnswer answer : { PayAnswer::yes, PayAnswer::maybe, PayAnswer::no }) {
        if (BetaEvent::word(answer) == word)
            return answer;
    }
    return std::nullopt;
}

namespace {

QString flag(bool value)
{
    // Properties hold text only, so a flag is stored as a word; BetaSummary::compute compares
    // "assisted" with "true".
    return value ? u"true"_s : u"false"_s;
}

} // namespace

BetaEvent BetaEvent::sessionStarted(bool assisted)
{
    return { u"session_started"_s, { { u"assisted"_s, flag(assisted) } } };
}

BetaEvent BetaEvent::workflowCompleted(BetaJob job, int sources, bool corrected)
{
    return { u"workflow_completed"_s,
        { { u"job"_s, betaWord(job) }, { u"sources"_s, QString::number(sources) },
            { u"corrected"_s, flag(corrected) } } };
}

BetaEvent BetaEvent::workflowAbandoned(std::optional<BetaJob> job, ActionRecordService service)
{
    // A missing job is written as "none", so the "job" key is present either way.
    return { u"workflow_abandoned"_s,
        { { u"job"_s, job ? betaWord(*job) : u"none"_s }, { u"service"_s, betaWord(service) } } };
}

BetaEvent BetaEvent::contextCorrected(ContextChipKind kind)
{
    return { u"context_corrected"_s, { { u"kind"_s, betaWord(kind) } } };
}

BetaEvent BetaEvent::actionFailed(ActionRecordService service)
{
    return { u"action_failed"_s, { { u"service"_s, betaWord(service) } } };
}

BetaEvent BetaEvent::willingnessToPay(PayAnswer answer)
{
    return { u"willingness_to_pay"_s, { { u"answer"_s, word(answer) } } };
}

QByteArray BetaEventRecord::toJsonLine() const
{
    OrderedJson properties = OrderedJson::object();
    // The local object shadows the member of the same name, hence this->.
    for (auto it = this->properties.cbegin(); it != this->properties.cend(); ++it)
        properties.insert(it.key(), it.value());
    OrderedJson record = OrderedJson::object();
    // ISODate leaves out milliseconds. A record therefore equals its read-back copy only if its
    // time was already cut to whole seconds, as BetaTelemetry::record does.
    record.insert(u"at"_s, at.toUTC().toString(Qt::ISODate));
    record.insert(u"day"_s, day);
    record.insert(u"name"_s, name);
    record.insert(u"properties"_s, std::move(properties));
    return record.toJson(OrderedJson::KeyOrder::sorted);
}

std::optional<BetaEventRecord> BetaEventRecord::fromJsonLine(QByteArrayView line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    // A parse error gives a null document, which is not an object either, so broken JSON and a
    // bare array both end here.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue at = object.value("at"_L1);
    const QJsonValue day = object.value("day"_L1);
    const QJsonValue name = object.value("name"_L1);
    const QJsonValue properties = object.value("properties"_L1);
    if (!at.isString() || !day.isDouble() || !name.isString() || !properties.isObject())
        return std::nullopt;
    BetaEventRecord record;
    record.at = QDateTime::fromString(at.toString(), Qt::ISODate);
    if (!record.at.isValid())
        return std::nullopt;
    // A time with an offset is brought to UTC: 02:00:00+02:00 becomes 00:00:00Z.
    record.at = record.at.toUTC();
    const double dayNumber = day.toDouble();
    // JSON numbers arrive as doubles. A day of 2.5 is cut to 2, differs and is refused; the upper
    // limit keeps an accepted day within int.
    if (dayNumber != double(qint64(dayNumber)) || dayNumber < 0 || dayNumber > 1e9)
        return std::nullopt;
    record.day = int(dayNumber);
    record.name = name.toString();
    const QJsonObject map = properties.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // One property that is not text rejects the whole line rather than being left out.
        if (!it.value().isString())
            return std::nullopt;
        record.properties.insert(it.key(), it.value().toString());
    }
    return record;
}
