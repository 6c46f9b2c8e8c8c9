// The floating web panel's size and place on the visible part of a screen. Rectangles are in
// bottom-left, y-up coordinates; the window edge converts them once.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace WatchPanelLayout {

/// The visible frame used when there is no screen.
inline constexpr QRectF fallbackFrame { 0, 0, 1440, 875 };

/// Visible size less 48, the width kept in 320…960 and the height in 240…600.
[[nodiscard]] QSizeF size(const QRectF &visible);
/// The smaller of the size and 480 by 320.
[[nodiscard]] QSizeF minimumSize(const QSizeF &size);
/// The lower-left corner of the `index`-th panel placed (0 first): 24 in from the lower right,
/// each next one 28 further up and left in a cycle of four, kept inside the frame's 24 margin.
[[nodiscard]] QPointF origin(const QRectF &visible, const QSizeF &size, int index);
/// `origin` turned into a top-left position for a screen whose y grows downwards; `screenHeight`
/// is the height of the whole virtual desktop the frame was given in.
[[nodiscard]] QPointF topLeft(const QPointF &origin, const QSizeF &size, double screenHeight);

/// The web engine's own user agent without its "QtWebEngine/…" token.
[[nodiscard]] QString userAgent(const QString &engineUserAgent);

} // namespace WatchPanelLayout
