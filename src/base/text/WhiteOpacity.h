// The white-at-an-opacity colours the dock and panel palettes are built from.
// Header-only: QColor lives in Qt Gui, which only the screens' libraries link.
#pragma once

#include <QtGui/QColor>

#include <algorithm>

/// White with the given opacity, clamped to 0…1 (NaN counts as 0).
[[nodiscard]] inline QColor whiteOpacity(double opacity)
{
    const double alpha = opacity == opacity ? std::clamp(opacity, 0.0, 1.0) : 0.0;
    QColor color(Qt::white);
    color.setAlphaF(float(alpha));
    return color;
}
