/*
 * Pure geometry for the floating panel, worked out in y-up coordinates with topLeft as the step to
 * y-down, plus a clean-up of the engine's user agent.
 */
#include "panel/rows/WatchPanelLayout.h"

#include <QRegularExpression>

#include <algorithm>

namespace WatchPanelLayout {

QSizeF size(const QRectF &visible)
{
    return { std::clamp(visible.width() - 48, 320.0, 960.0), std::clamp(visible.height() - 48, 240.0, 600.0) };
}

QSizeF minimumSize(const QSizeF &size)
{
    return { std::min(size.width(), 480.0), std::min(size.height(), 320.0) };
}

QPointF origin(const QRectF &visible, const QSizeF &size, int index)
{
    // The double remainder keeps a negative index within 0 to 3: -1 becomes 3, a stagger of 84.
    const double stagger = double(((index % 4) + 4) % 4) * 28;
    const double left = visible.x() + 24;
    const double unstaggeredX = std::max(visible.x() + visible.width() - size.width() - 24, left);
    // For a 1440 by 875 frame at 0, 0 and a 960 by 600 panel, index 1 gives x 428 and, below, y
    // 52.
    const double x = std::min(std::max(visible.x() + visible.width() - size.width() - 24 - stagger, left), unstaggeredX);
    const double bottom = visible.y() + 24;
    const double highest = std::max(visible.y() + visible.height() - size.height() - 24, bottom);
    const double y = std::min(bottom + stagger, highest);
    return { x, y };
}

QPointF topLeft(const QPointF &origin, const QSizeF &size, double screenHeight)
{
    return { origin.x(), screenHeight - origin.y() - size.height() };
}

QString userAgent(const QString &engineUserAgent)
{
    static const QRegularExpression token(QStringLiteral(R"(\s*QtWebEngine/\S*)"));
    QString agent = engineUserAgent;
    agent.remove(token);
    return agent.simplified();
}

} // namespace WatchPanelLayout
