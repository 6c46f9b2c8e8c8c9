// How many client tool specifications a request may carry, and which catalogs to drop to fit.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

class Clock;

/// @brief The tool ceiling: a limit on the number of specifications and on their compact JSON size,
/// tightened for a day whenever the relay rejects a request for too many or too large tools.
///
/// Keeps nothing in memory: every call reads, and recordCeiling writes, the two user defaults
/// "clientToolCeilingSpecs" and "clientToolCeilingTierRecordedAt".
namespace ClientToolBudget {

/// A group of tool specifications offered together; dropped as a whole.
struct Catalog {
    /// Reported when the catalog is dropped.
    QString name;
    /// A higher priority stays longer.
    int priority = 0;
    /// Sent unchanged to the model.
    QList<QJsonObject> specs;
};

enum class Tier { none, specs16, specs8 };

/// How long a recorded ceiling holds, in seconds.
inline constexpr double ceilingLifetimeSeconds = 86400;

/// The stored ceiling while it is valid, else none.
[[nodiscard]] Tier recordedCeiling(const Clock &clock);
[[nodiscard]] Tier recordedCeiling();
[[nodiscard]] int maxSpecs(Tier tier);
[[nodiscard]] qsizetype maxBytes(Tier tier);
/// The limits of the current tier, read afresh.
[[nodiscard]] int maxSpecs();
[[nodiscard]] qsizetype maxBytes();

/// Tightens the stored ceiling one step (none → 16 → 8); true when it changed. At 8 nothing is
/// stored, so the recorded time is not refreshed.
bool recordCeiling(const Clock &clock);
bool recordCeiling();

/// The specifications of the catalogs not excluded (by position), in catalog order.
[[nodiscard]] QList<QJsonObject> flattenedSpecs(const QList<Catalog> &catalogs, const QSet<qsizetype> &excluding = {});
/// Whether the catalogs not excluded fit the current ceiling.
[[nodiscard]] bool fits(const QList<Catalog> &catalogs, const QSet<qsizetype> &excluding = {});
/// Drops whole catalogs, lowest priority first (among equals the later one first), until the rest
/// fits; returns the specifications to send and the names dropped, in drop order.
[[nodiscard]] std::pair<QList<QJsonObject>, QStringList> fit(const QList<Catalog> &catalogs);
/// The names of the catalogs that exceed the ceiling even alone.
[[nodiscard]] QStringList oversizedCatalogs(const QList<Catalog> &catalogs);

/// The compact JSON length of the list in bytes.
[[nodiscard]] qsizetype compactSize(const QList<QJsonObject> &specs);

} // namespace ClientToolBudget
