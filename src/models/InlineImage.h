// Image files, screen bitmaps and pasted images turned into the images a message carries.
#pragma once

#include "models/ConversationMessage.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <optional>

class QMimeData;

/// File image data as a message image: a PNG or JPEG of at most 4,500,000 bytes and 2576 pixels
/// on its longer side goes as it is; anything else is re-encoded as a JPEG of at most 2576 pixels
/// (quality 0.92). None when the bytes are no image.
[[nodiscard]] std::optional<AnthropicClient::InlineImage> inlineImageFromData(const QByteArray &data);

/// The image as a JPEG scaled down (never up) to `maxSide` on its longer side, drawn on white so
/// transparent parts turn white; `compression` runs from 0 to 1. None for an empty image.
[[nodiscard]] std::optional<AnthropicClient::InlineImage> jpegInlineImage(
    const QImage &image, int maxSide, double compression);

/// The first file address on the clipboard data whose extension (any letter case) names an image
/// type: png, jpg, jpeg, heic, heif, gif, bmp, tiff, tif, webp.
[[nodiscard]] std::optional<QUrl> pasteboardImageFileURL(const QMimeData *data);

/// An image from the clipboard data's PNG, else its TIFF, else none.
[[nodiscard]] std::optional<QImage> pasteboardImage(const QMimeData *data);
