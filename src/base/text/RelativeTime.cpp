#include "base/text/RelativeTime.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace RelativeTime {

QString shortText(const QDateTime &then, const QDateTime &now)
{
    const qint64 seconds = std::max<qint64>(then.secsTo(now), 0);
    struct Step {
        qint64 size;
        UDateRelativeUnit unit;
    };
    static constexpr Step steps[] = { { 365 * 86400, UDAT_RELATIVE_YEARS }, { 30 * 86400, UDAT_RELATIVE_MONTHS },
        { 7 * 86400, UDAT_RELATIVE_WEEKS }, { 86400, UDAT_RELATIVE_DAYS }, { 3600, UDAT_RELATIVE_HOURS },
        { 60, UDAT_RELATIVE_MINUTES }, { 1, UDAT_RELATIVE_SECONDS } };
    UErrorCode status = U_ZERO_ERROR;
    static thread_local icu::RelativeDateTimeFormatter formatter(
        icu::Locale::getDefault(), nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
    for (const Step &step : steps) {
        if (seconds >= step.size || step.size == 1) {
            const double amount = double(seconds / step.size);
            icu::UnicodeString text;
            UErrorCode formatStatus = U_ZERO_ERROR;
            formatter.format(amount, UDAT_DIRECTION_LAST, step.unit, text, formatStatus);
            if (U_FAILURE(formatStatus))
                break;
            return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
        }
    }
    return QString();
}

} // namespace RelativeTime
