/*
 * Maps each search-bar size to its stored text, its label and its width. A stored setting goes
 * through fromRawValue, which compares it with rawValue for every case, so reading and writing
 * share one spelling. Anything unrecognised ends as standard.
 */
#include "platform/screens/SearchBarSize.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

using namespace Qt::StringLiterals;

namespace SearchBarSizes {

QString rawValue(SearchBarSize size)
{
    switch (size) {
    case SearchBarSize::compact:
        return u"compact"_s;
    case SearchBarSize::standard:
        return u"standard"_s;
    case SearchBarSize::large:
        return u"large"_s;
    case SearchBarSize::huge:
        return u"huge"_s;
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about an unhandled case.
    return u"standard"_s;
}

std::optional<SearchBarSize> fromRawValue(const QString &raw)
{
    for (const SearchBarSize size : all) {
        if (rawValue(size) == raw)
            return size;
    }
    return std::nullopt;
}

SearchBarSize current(const Settings &settings)
{
    return fromRawValue(settings.value(SettingsKeys::searchBarSize)).value_or(SearchBarSize::standard);
}

QString label(SearchBarSize size)
{
    switch (size) {
    case SearchBarSize::compact:
        return u"Compact"_s;
    case SearchBarSize::standard:
        return u"Standard"_s;
    case SearchBarSize::large:
        return u"Large"_s;
    case SearchBarSize::huge:
        // The label differs from the raw value "huge", so labels cannot be read back with
        // fromRawValue.
        return u"Extra Large"_s;
    }
    return u"Standard"_s;
}

double barWidth(SearchBarSize size)
{
    switch (size) {
    case SearchBarSize::compact:
        return 480;
    case SearchBarSize::standard:
        return 600;
    case SearchBarSize::large:
        return 720;
    case SearchBarSize::huge:
        return 860;
    }
    return 600;
}

double panelWidth(SearchBarSize size)
{
    // Standard gives 600 + 96 = 696.
    return barWidth(size) + panelMargin;
}

} // namespace SearchBarSizes
