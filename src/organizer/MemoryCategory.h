// The ten categories organized notes and memory placements are filed under.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

enum class MemoryCategory { project, person, company, decision, task, meeting, idea, reference, preference, event };

namespace MemoryCategories {

/// Every category, in declaration order (the order the loose parse tries folder names in).
[[nodiscard]] const QList<MemoryCategory> &all();
/// The raw name ("project" ... "event").
[[nodiscard]] QString rawName(MemoryCategory category);
/// The category of a raw name, exactly; none for anything else.
[[nodiscard]] std::optional<MemoryCategory> fromRawName(const QString &name);
/// The vault folder of the category's notes ("Projects", "People", ...).
[[nodiscard]] QString folderName(MemoryCategory category);
/// Every raw name, in declaration order.
[[nodiscard]] const QStringList &rawNames();
/// Every folder name, in declaration order.
[[nodiscard]] QStringList folderNames();
/// A category from free text: trimmed and lower-cased, a raw name, a raw name with an "s" added,
/// or a folder name ("people", "companies"); none otherwise and for empty text.
[[nodiscard]] std::optional<MemoryCategory> parse(const std::optional<QString> &text);

} // namespace MemoryCategories
