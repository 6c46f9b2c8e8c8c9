// The Qt edge of the panel geometry: screens and points converted between Qt's y-down global
// coordinates and the y-up ones of PanelGeometry, whose origin is the primary screen's
// bottom-left corner.
#pragma once

#include "platform/screens/PanelGeometry.h"

#include <QPointF>
#include <QRectF>

class QScreen;

namespace PanelScreens {

/// The screens in Qt's order, frames and available geometry in y-up points.
[[nodiscard]] std::vector<PanelScreen> all();
[[nodiscard]] std::optional<int> indexOf(const QScreen *screen);
/// The primary screen.
[[nodiscard]] std::optional<int> mainScreen();
[[nodiscard]] QScreen *screenAt(std::optional<int> index);
/// The focused window's screen, else the screen under the pointer, else the primary screen.
[[nodiscard]] std::optional<int> targetScreen();

[[nodiscard]] PanelPoint pointFromQt(QPointF p);
[[nodiscard]] QPointF pointToQt(PanelPoint p);
[[nodiscard]] PanelRect rectFromQt(const QRectF &r);
[[nodiscard]] QRectF rectToQt(const PanelRect &r);

} // namespace PanelScreens
