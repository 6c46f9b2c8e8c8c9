/*
 * Sorts clipboard data into the one kind of attachment it should become, or none. classify tries
 * an image file first, then image data, then long text, so a paste that carries both a picture and
 * text becomes the picture.
 */
#include "context/documents/PastedContent.h"

#include "base/text/Graphemes.h"
#include "models/InlineImage.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtGui/QImageReader>

using namespace Qt::StringLiterals;

namespace PastedContent {

namespace {

std::variant<std::monostate, QImage, UnreadableImage> decodedWithinLimit(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::monostate {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Must be set before read, which fails with a null image when the limit would be exceeded.
    reader.setAllocationLimit(imageAllocationLimitMB);
    if (!reader.canRead())
        return std::monostate {};
    const QSize size = reader.size();
    const QImage image = reader.read();
    if (!image.isNull())
        return image;
    // A header that reads but an image that does not: too large for the limit, or damaged.
    if (size.isValid())
        return UnreadableImage {};
    return std::monostate {};
}

} // namespace

bool isLongText(const QString &text)
{
    // A grapheme takes at least one UTF-16 unit, so a text of up to 349 units skips the costlier
    // count.
    if (text.size() > longTextCharacters && Graphemes::count(text) > longTextCharacters)
        return true;
    qsizetype lines = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            ++lines;
    }
    return lines >= longTextLines;
}

std::variant<std::monostate, QImage, UnreadableImage> imageData(const QMimeData *data)
{
    if (!data)
        return std::monostate {};
    auto png = decodedWithinLimit(data->data(u"image/png"_s));
    // TIFF is tried only when there is no PNG image at all; an unreadable PNG is already the
    // answer.
    if (!std::holds_alternative<std::monostate>(png))
        return png;
    return decodedWithinLimit(data->data(u"image/tiff"_s));
}

Paste classify(const QMimeData *data)
{
    if (!data)
        return None {};
    if (const std::optional<QUrl> file = pasteboardImageFileURL(data))
        return *file;
    auto image = imageData(data);
    if (auto *decoded = std::get_if<QImage>(&image))
        return *decoded;
    if (std::holds_alternative<UnreadableImage>(image))
        return UnreadableImage {};
    if (data->hasText() && isLongText(data->text()))
        return LongText { data->text() };
    return None {};
}

} // namespace PastedContent
