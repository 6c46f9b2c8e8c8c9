#include "integrations/RateLimitWait.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <cmath>

namespace RateLimitWait {

std::optional<double> retryAfterSeconds(QByteArrayView header, const QDateTime &now)
{
    const QString text = QString::fromLatin1(header).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (ok)
        return std::isfinite(seconds) && seconds >= 0 ? std::optional(seconds) : std::nullopt;
    // An HTTP date ("Wed, 21 Oct 2026 07:28:00 GMT").
    QDateTime at = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!at.isValid())
        return std::nullopt;
    at.setTimeZone(QTimeZone::utc());
    return std::max(0.0, double(now.msecsTo(at)) / 1000.0);
}

std::optional<double> secondsUntilEpochMillis(QByteArrayView header, const QDateTime &now)
{
    bool ok = false;
    const qint64 millis = QString::fromLatin1(header).trimmed().toLongLong(&ok);
    if (!ok || millis <= 0)
        return std::nullopt;
    return std::max(0.0, double(millis - now.toMSecsSinceEpoch()) / 1000.0);
}

bool isWaited(std::optional<double> seconds)
{
    return seconds.value_or(defaultSeconds) <= longestSeconds;
}

std::chrono::nanoseconds duration(std::optional<double> seconds)
{
    return std::chrono::nanoseconds(
        qint64(std::llround(std::min(seconds.value_or(defaultSeconds), longestSeconds) * 1e9)));
}

} // namespace RateLimitWait
