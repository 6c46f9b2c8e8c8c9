#include "models/InlineImage.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype maxUnchangedBytes = 4'500'000;
constexpr int maxSide = 2576;
constexpr double fileCompression = 0.92;

std::optional<QImage> decoded(const QByteArray &data, QByteArray *format = nullptr)
{
    if (data.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format().toLower();
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

std::optional<AnthropicClient::InlineImage> inlineImageFromData(const QByteArray &data)
{
    QByteArray format;
    const std::optional<QImage> image = decoded(data, &format);
    if (!image)
        return std::nullopt;
    QString mediaType;
    if (format.contains("png"))
        mediaType = u"image/png"_s;
    else if (format.contains("jpeg") || format.contains("jpg"))
        mediaType = u"image/jpeg"_s;
    if (!mediaType.isEmpty() && data.size() <= maxUnchangedBytes
        && std::max(image->width(), image->height()) <= maxSide)
        return AnthropicClient::InlineImage { mediaType, QString::fromLatin1(data.toBase64()) };
    return jpegInlineImage(*image, maxSide, fileCompression);
}

std::optional<AnthropicClient::InlineImage> jpegInlineImage(const QImage &image, int maxSide, double compression)
{
    const int width = image.width();
    const int height = image.height();
    if (width <= 0 || height <= 0 || maxSide <= 0)
        return std::nullopt;
    const double scale = std::min(double(maxSide) / double(std::max(width, height)), 1.0);
    const int targetWidth = std::max(1, int(width * scale));
    const int targetHeight = std::max(1, int(height * scale));

    QImage canvas(targetWidth, targetHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, targetWidth, targetHeight), image);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    const int quality = std::clamp(int(std::lround(compression * 100.0)), 0, 100);
    if (!canvas.save(&buffer, "JPEG", quality) || jpeg.isEmpty())
        return std::nullopt;
    return AnthropicClient::InlineImage { u"image/jpeg"_s, QString::fromLatin1(jpeg.toBase64()) };
}

std::optional<QUrl> pasteboardImageFileURL(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    static const QStringList extensions { u"png"_s, u"jpg"_s, u"jpeg"_s, u"heic"_s, u"heif"_s, u"gif"_s, u"bmp"_s,
        u"tiff"_s, u"tif"_s, u"webp"_s };
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && extensions.contains(QFileInfo(url.toLocalFile()).suffix().toLower()))
            return url;
    }
    return std::nullopt;
}

std::optional<QImage> pasteboardImage(const QMimeData *data)
{
    if (!data)
        return std::nullopt;
    if (auto image = decoded(data->data(u"image/png"_s)))
        return image;
    return decoded(data->data(u"image/tiff"_s));
}
