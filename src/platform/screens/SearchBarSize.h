// The user's choice of search-bar width and the panel widths derived from it.
#pragma once

#include <QString>

#include <array>
#include <optional>

class Settings;

/// @brief The four widths of the search bar (user default "searchBarSize").
enum class SearchBarSize { compact, standard, large, huge };

namespace SearchBarSizes {

/// Every case, in declaration order.
inline constexpr std::array<SearchBarSize, 4> all { SearchBarSize::compact, SearchBarSize::standard,
    SearchBarSize::large, SearchBarSize::huge };

/// The panel is the bar plus a 48-point margin on each side.
inline constexpr double panelMargin = 96;
/// Height of the compact panel when it is created: the 50-point bar plus the margin.
inline constexpr double compactPanelHeight = 146;

[[nodiscard]] QString rawValue(SearchBarSize size);
/// Exact match of a raw value ("standard", not "Standard"), else none.
[[nodiscard]] std::optional<SearchBarSize> fromRawValue(const QString &raw);
/// The case stored under "searchBarSize"; a missing or unknown value reads as standard.
[[nodiscard]] SearchBarSize current(const Settings &settings);
/// The label of the settings card.
[[nodiscard]] QString label(SearchBarSize size);
/// 480, 600, 720 or 860 points.
[[nodiscard]] double barWidth(SearchBarSize size);
/// The bar width plus 96 points.
[[nodiscard]] double panelWidth(SearchBarSize size);

} // namespace SearchBarSizes
