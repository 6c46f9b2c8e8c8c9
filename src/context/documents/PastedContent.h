// What a paste into the panel holds, as the composer decides what to attach: an image file, image
// data, long text, or nothing (the composer pastes as usual).
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <optional>
#include <variant>

class QMimeData;

namespace PastedContent {

/// Text of more than this many characters, or of this many non-empty lines, is attached.
inline constexpr qsizetype longTextCharacters = 349;
inline constexpr qsizetype longTextLines = 4;
/// Decoding a pasted image may allocate at most this many megabytes.
inline constexpr int imageAllocationLimitMB = 128;

/// Image data that would not decode within the allocation limit (or at all, though it claims to be
/// an image of a known size).
struct UnreadableImage {
    friend bool operator==(const UnreadableImage &, const UnreadableImage &) = default;
};
struct LongText {
    QString text;
    friend bool operator==(const LongText &, const LongText &) = default;
};
struct None {
    friend bool operator==(const None &, const None &) = default;
};
using Paste = std::variant<QUrl, QImage, UnreadableImage, LongText, None>;

/// More than 349 characters, or four or more lines that are not blank.
[[nodiscard]] bool isLongText(const QString &text);
/// PNG, else TIFF, decoded within the allocation limit; none when neither is an image at all.
[[nodiscard]] std::variant<std::monostate, QImage, UnreadableImage> imageData(const QMimeData *data);
/// In order: the first image file address, image data, long text, else nothing.
[[nodiscard]] Paste classify(const QMimeData *data);

} // namespace PastedContent
