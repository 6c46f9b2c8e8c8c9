// Whole-pixel arithmetic shared by the repository browser's hand-placed rows.
#pragma once

#include <QLatin1StringView>
#include <QQuickItem>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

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

/// A part of a hand-placed row, known by its object name, and where `Parts` keeps it.
template <typename Parts> struct NamedPart {
    QLatin1StringView name;
    QQuickItem *Parts::*part;
};

/// Puts each child of `parent` that `table` names into its place in `parts`.
template <typename Parts, std::size_t N>
void findParts(QQuickItem *parent, const NamedPart<Parts> (&table)[N], Parts &parts)
{
    const QList<QQuickItem *> children = parent->childItems();
    for (QQuickItem *child : children) {
        const QString name = child->objectName();
        const auto it = std::find_if(
            std::begin(table), std::end(table), [&](const NamedPart<Parts> &p) { return name == p.name; });
        if (it != std::end(table))
            parts.*(it->part) = child;
    }
}

} // namespace RowPlacementMath
