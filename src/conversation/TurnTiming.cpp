#include "conversation/TurnTiming.h"

#include <QtCore/QLocale>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLatency, "tamsorvell.pravel.Latency")

namespace {

qint64 millisecondsBetween(TurnTiming::Instant from, TurnTiming::Instant to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

} // namespace

void TurnTiming::start(Instant now)
{
    turnStartedAt = now;
    firstTokenAt.reset();
    turnMarks.clear();
}

void TurnTiming::markTurn(const QString &label, Instant now)
{
    turnMarks.append({ label, now });
}

std::optional<std::pair<qint64, QString>> TurnTiming::breakdown() const
{
    if (!turnStartedAt || !firstTokenAt)
        return std::nullopt;
    QStringList parts;
    Instant previous = *turnStartedAt;
    for (const auto &[label, instant] : turnMarks) {
        parts.append(label + u' ' + QString::number(millisecondsBetween(previous, instant)) + u"ms"_s);
        previous = instant;
    }
    parts.append(u"model "_s + QString::number(millisecondsBetween(previous, *firstTokenAt)) + u"ms"_s);
    return std::pair { millisecondsBetween(*turnStartedAt, *firstTokenAt), parts.join(u", "_s) };
}

void TurnTiming::logTurnTiming(const QString &modelName) const
{
    if (!lcLatency().isInfoEnabled())
        return;
    const auto line = breakdown();
    if (!line)
        return;
    qCInfo(lcLatency, "Turn %s: first token after %lldms — %s", qUtf8Printable(modelName),
        static_cast<long long>(line->first), qUtf8Printable(line->second));
}

double TurnTiming::secondsToFirstToken(Instant start, Instant end) const
{
    return seconds(start, firstTokenAt.value_or(end));
}

double TurnTiming::seconds(Instant from, Instant to)
{
    return std::chrono::duration<double>(to - from).count();
}

QString promptDateText(const QDate &date)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(date, u"dddd, MMMM d, yyyy"_s);
}
