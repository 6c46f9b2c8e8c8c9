// The two screen-edge docks and their edges.
#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

enum class EdgeDockKind { todos, schedule };
enum class EdgeDockEdge { left, right };

namespace EdgeDockKinds {

/// Iteration order: the to-do dock, then the schedule dock.
inline constexpr std::array<EdgeDockKind, 2> all { EdgeDockKind::todos, EdgeDockKind::schedule };

[[nodiscard]] QString rawValue(EdgeDockKind kind);
/// The kind of a raw value ("todos", "schedule"); none for anything else.
[[nodiscard]] std::optional<EdgeDockKind> fromRawValue(const QString &raw);
/// The to-do dock sits on the right edge, the schedule dock on the left.
[[nodiscard]] EdgeDockEdge edgeOf(EdgeDockKind kind);

} // namespace EdgeDockKinds
