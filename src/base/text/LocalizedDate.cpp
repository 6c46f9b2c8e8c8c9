#include "base/text/LocalizedDate.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

/// Enough for every template, locale and zone one session uses; cleared whole when full.
constexpr qsizetype maxFormatters = 64;

icu::UnicodeString unicodeText(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

QString qtText(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(QStringView skeleton, const QLocale &locale, const QTimeZone &zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    if (U_FAILURE(status))
        return nullptr;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !generator)
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(unicodeText(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return nullptr;
    const QByteArray zoneID = zone.isValid() ? zone.id() : QByteArray("UTC");
    std::unique_ptr<icu::TimeZone> icuZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
    if (!icuZone || *icuZone == icu::TimeZone::getUnknown())
        return nullptr;
    formatter->adoptTimeZone(icuZone.release());
    return formatter;
}

struct FormatterCache {
    QMutex mutex;
    // An entry without a formatter remembers that ICU could not make one.
    QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formatters;
};

FormatterCache &cache()
{
    static FormatterCache shared;
    return shared;
}

} // namespace

namespace LocalizedDate {

std::optional<QString> format(const QDateTime &when, QStringView skeleton, const QLocale &locale, const QTimeZone &zone)
{
    if (!when.isValid())
        return std::nullopt;
    const QString key = skeleton.toString() + u'|' + locale.bcp47Name() + u'|' + QString::fromLatin1(zone.id());
    FormatterCache &shared = cache();
    // One formatter is not safe for two threads at once: it is used under the lock.
    const QMutexLocker lock(&shared.mutex);
    auto found = shared.formatters.find(key);
    if (found == shared.formatters.end()) {
        if (shared.formatters.size() >= maxFormatters)
            shared.formatters.clear();
        found = shared.formatters.insert(key, std::shared_ptr<icu::SimpleDateFormat>(makeFormatter(skeleton, locale, zone)));
    }
    if (!*found)
        return std::nullopt;
    icu::UnicodeString text;
    (*found)->format(static_cast<UDate>(when.toMSecsSinceEpoch()), text);
    return qtText(text);
}

} // namespace LocalizedDate
