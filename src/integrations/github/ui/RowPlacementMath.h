// Whole-pixel arithmetic shared by the repository browser's hand-placed rows.
#pragma once

#include <cmath>

namespace RowPlacementMath {

/// Where anchors.centerIn puts the middle of an item `size` long.
inline double middle(double size)
{
    return int(std::floor(size)) % 2 ? (size + 1) / 2 : size / 2;
}

/// Math.round: halves go up.
inline double round(double value)
{
    return std::floor(value + 0.5);
}

} // namespace RowPlacementMath
