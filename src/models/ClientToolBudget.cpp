#include "models/ClientToolBudget.h"

#include "base/async/Clock.h"
#include "base/json/OrderedJson.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <numeric>

namespace ClientToolBudget {

namespace {

double secondsSince1970(const Clock &clock)
{
    return static_cast<double>(clock.wallNow().toMSecsSinceEpoch()) / 1000.0;
}

Tier tighter(Tier tier)
{
    switch (tier) {
    case Tier::none:
        return Tier::specs16;
    case Tier::specs16:
    case Tier::specs8:
        return Tier::specs8;
    }
    return Tier::specs8;
}

bool withinCeiling(const QList<QJsonObject> &specs, Tier tier)
{
    if (specs.size() > maxSpecs(tier))
        return false;
    return compactSize(specs) <= maxBytes(tier);
}

} // namespace

Tier recordedCeiling(const Clock &clock)
{
    Settings &settings = Settings::shared();
    const double recordedAt
        = Settings::convert<double>(settings.storedValue(SettingsKeys::clientToolCeilingTierRecordedAt)).value_or(0);
    if (!(recordedAt > 0))
        return Tier::none;
    if (secondsSince1970(clock) - recordedAt >= ceilingLifetimeSeconds)
        return Tier::none;
    switch (Settings::convert<int>(settings.storedValue(SettingsKeys::clientToolCeilingSpecs)).value_or(0)) {
    case 8:
        return Tier::specs8;
    case 16:
        return Tier::specs16;
    default:
        return Tier::none;
    }
}

Tier recordedCeiling() { return recordedCeiling(systemClock()); }

int maxSpecs(Tier tier)
{
    switch (tier) {
    case Tier::none:
        return 32;
    case Tier::specs16:
        return 16;
    case Tier::specs8:
        return 8;
    }
    return 8;
}

qsizetype maxBytes(Tier tier) { return tier == Tier::specs8 ? 16384 : 24576; }

int maxSpecs() { return maxSpecs(recordedCeiling()); }

qsizetype maxBytes() { return maxBytes(recordedCeiling()); }

bool recordCeiling(const Clock &clock)
{
    const Tier current = recordedCeiling(clock);
    const Tier next = tighter(current);
    if (next == current)
        return false;
    Settings &settings = Settings::shared();
    settings.setStoredValue(SettingsKeys::clientToolCeilingSpecs, maxSpecs(next));
    settings.setStoredValue(SettingsKeys::clientToolCeilingTierRecordedAt, secondsSince1970(clock));
    return true;
}

bool recordCeiling() { return recordCeiling(systemClock()); }

QList<QJsonObject> flattenedSpecs(const QList<Catalog> &catalogs, const QSet<qsizetype> &excluding)
{
    QList<QJsonObject> specs;
    for (qsizetype position = 0; position < catalogs.size(); ++position) {
        if (!excluding.contains(position))
            specs.append(catalogs[position].specs);
    }
    return specs;
}

qsizetype compactSize(const QList<QJsonObject> &specs)
{
    QJsonArray array;
    for (const QJsonObject &spec : specs)
        array.append(spec);
    return OrderedJson::write(array).size();
}

bool fits(const QList<Catalog> &catalogs, const QSet<qsizetype> &excluding)
{
    return withinCeiling(flattenedSpecs(catalogs, excluding), recordedCeiling());
}

std::pair<QList<QJsonObject>, QStringList> fit(const QList<Catalog> &catalogs)
{
    QList<qsizetype> order(catalogs.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Lowest priority first; among equals the later catalog goes first.
    std::sort(order.begin(), order.end(), [&catalogs](qsizetype a, qsizetype b) {
        if (catalogs[a].priority != catalogs[b].priority)
            return catalogs[a].priority < catalogs[b].priority;
        return a > b;
    });
    QSet<qsizetype> excluded;
    QStringList dropped;
    for (const qsizetype position : order) {
        if (fits(catalogs, excluded))
            break;
        excluded.insert(position);
        dropped.append(catalogs[position].name);
    }
    return { flattenedSpecs(catalogs, excluded), dropped };
}

QStringList oversizedCatalogs(const QList<Catalog> &catalogs)
{
    const Tier tier = recordedCeiling();
    QStringList names;
    for (const Catalog &catalog : catalogs) {
        if (!withinCeiling(catalog.specs, tier))
            names.append(catalog.name);
    }
    return names;
}

} // namespace ClientToolBudget
