#pragma once

#include <QImage>
#include <QRectF>

#include <algorithm>

namespace QuickTesting {

/// The brightest pixel and the mean brightness (grey levels 0–255) of a rectangle of a window's grab.
struct Light {
    int brightest = 0;
    double mean = 0;
};

/// `area` is in scene (logical) pixels; the grab may be at a higher device pixel ratio.
inline Light lightOf(const QImage &grab, const QRectF &area)
{
    const qreal ratio = grab.devicePixelRatio();
    const QRect pixels = QRect(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
        QPoint(int(area.right() * ratio) - 1, int(area.bottom() * ratio) - 1))
                             .intersected(grab.rect());
    Light light;
    qint64 sum = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const int gray = qGray(grab.pixel(x, y));
            light.brightest = std::max(light.brightest, gray);
            sum += gray;
        }
    }
    const qint64 count = qint64(pixels.width()) * pixels.height();
    light.mean = count > 0 ? double(sum) / double(count) : 0;
    return light;
}

} // namespace QuickTesting
