// Reading a window by its pixels: choosing the window, one bounded screenshot, text recognition,
// credential labels and masking, and the image for vision models.
#pragma once

#include "context/screen/CapturedContext.h"
#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QSize>

#include <QCoroTask>

#include <map>
#include <optional>
#include <stop_token>

class Clock;

namespace WindowCapture {

/// Longest side of a capture, in pixels.
inline constexpr int maxCaptureSide = 2048;
/// Longest side of a thumbnail, in pixels.
inline constexpr int maxThumbnailSide = 240;

/// A window worth reading: wider than 200 and taller than 100 points.
[[nodiscard]] bool isLargeEnough(const QRectF &frame);

/// Tells the app that screen capture was refused (the event the permission alert listens for).
void postPermissionDenied();

/// The number of the process's frontmost ordinary window (layer 0, large enough) in a
/// front-to-back list; none without a list or a match.
[[nodiscard]] std::optional<quint32> frontWindowNumber(const std::optional<QList<ScreenWindow>> &list, qint32 pid);

/// Whether `candidate` is a different window at least 0.95 as wide and under half as tall as `main`.
[[nodiscard]] bool isThinStrip(const ScreenWindow &candidate, const ScreenWindow &main);

/// The pixel size of a capture of `frame` at `scale`: never more than 2048 on the longer side,
/// each side at least 1.
[[nodiscard]] QSize capturePixelSize(const QRectF &frame, double scale);

/// One window per owning process (absent owner: one group): the first of the largest area.
[[nodiscard]] std::map<std::optional<qint32>, ScreenWindow> largestWindowPerApplication(
    const QList<ScreenWindow> &windows);

/// The window the capture of an application reads among the listed windows, or none. Logs the
/// chrome-strip line when the front window is only a strip of the largest.
[[nodiscard]] std::optional<ScreenWindow> chooseWindow(
    const QList<ScreenWindow> &listed, qint32 pid, std::optional<quint32> frontNumber, const QString &appName);

/// What a capture yields from its screenshot and recognised text: credential labels, the vision
/// image unless a credential was seen, and the masked text. With `recognizeText` off the text is
/// not kept, but its labels still withhold the image.
[[nodiscard]] CapturedContext finishCapture(const QString &appName, const QImage &screenshot, const QString &recognized,
    bool includeScreenshot, bool recognizeText);

/// The recognised lines of an image joined by "\n", on a worker thread. Throws CancelledError
/// once `token` is stopped.
QCoro::Task<QString> recognizeText(ScreenPlatform *platform, QImage image, std::stop_token token);

/// One screenshot of `filter` at the pixel size, then recognition and masking as asked.
QCoro::Task<CapturedContext> captureContent(ScreenPlatform *platform, CaptureFilter filter, QString appName, int width,
    int height, bool includeScreenshot, bool recognizeText, std::stop_token token);

/// The window read of one application. Returns the empty read when no window can be listed in
/// time or none qualifies; throws CancelledError, or ScreenCaptureError when the screenshot or the
/// recognition fails.
QCoro::Task<CapturedContext> captureWindow(ScreenPlatform *platform, qint32 pid, QString appName, double scale,
    bool includeScreenshot, bool recognizeText, std::stop_token token, Clock *clock);

/// A small screenshot (at most 240 pixels on the longer side) of content of the size of `frame`;
/// none when the frame has no area or the screenshot fails.
[[nodiscard]] std::optional<QImage> thumbnail(
    ScreenPlatform *platform, const CaptureFilter &filter, const QRectF &frame);

} // namespace WindowCapture
