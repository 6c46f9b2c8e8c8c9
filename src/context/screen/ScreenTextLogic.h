// The pure rules of copying text from the screen: recognised lines into reading order, the pixel
// size of the capture, the summary of what was copied and where the message next to the selection
// goes. Geometry here is in bottom-left, y-up coordinates.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QString>

namespace ScreenTextLogic {

/// One recognised line: its text as recognised and its box in normalised image coordinates
/// (0 to 1, origin bottom-left).
struct Line {
    QString text;
    QRectF box;
    friend bool operator==(const Line &, const Line &) = default;
};

/// A selection smaller than this in either direction is a click, not a selection.
inline constexpr double minimumSelection = 4;
/// The first characters of the copied text the message shows.
inline constexpr qsizetype detailCharacters = 80;
/// The message's margin from the screen's edges and its gap from the selection.
inline constexpr double hudMargin = 8;
inline constexpr double hudGap = 10;

/// Rows by the lines' vertical centres (within half the median height of a row's first line),
/// each read left to right; an empty line where rows are more than 0.9 of a line apart.
[[nodiscard]] QString orderedText(const QList<Line> &lines);
/// The selection at the larger of the screen's scale and 2, each side at least 1 pixel.
[[nodiscard]] QSize captureSize(const QSizeF &selection, double scale);
/// "3 lines", "1 character", "42 characters".
[[nodiscard]] QString summary(const QString &text);
/// The message's origin: centred below the selection, above it when below would leave the visible
/// frame, kept 8 points inside the visible frame.
[[nodiscard]] QPointF hudOrigin(const QRectF &selection, const QSizeF &hud, const QRectF &visibleFrame);

} // namespace ScreenTextLogic
