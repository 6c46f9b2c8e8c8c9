// On-device text recognition with Tesseract: lines with boxes, cancellable.
#pragma once

#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <stop_token>

namespace TesseractRecognizer {

/// A box in image pixels (top-left origin, y down) as a box normalised to the image: 0 to 1 in
/// both directions, origin at the image's bottom-left, y up. Clipped to the image.
[[nodiscard]] QRectF normalisedBox(const QRect &pixels, const QSize &imageSize);

/// Whether the English model is installed and the engine starts.
[[nodiscard]] bool available();

/// The recognised lines of the image, top to bottom, each with its words, all boxes normalised to
/// the image (0 to 1, origin bottom-left). `fast` skips the inverted-text pass; `accurate` also enlarges small
/// images first. Throws CancelledError once `token` is stopped, ScreenCaptureError on failure.
[[nodiscard]] QList<RecognizedLine> recognize(const QImage &image, RecognitionLevel level, std::stop_token token);

} // namespace TesseractRecognizer
