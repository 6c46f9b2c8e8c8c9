// Image files and pasted images turned into message images.
#include "models/InlineImage.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return {};
    return bytes;
}

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

QImage decodedImage(const AnthropicClient::InlineImage &inline_)
{
    return QImage::fromData(QByteArray::fromBase64(inline_.base64.toLatin1()));
}

} // namespace

class InlineImageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void smallPngAndJpegGoUnchanged()
    {
        const QByteArray png = encoded(filled(200, 100, Qt::red), "PNG");
        const auto asPng = inlineImageFromData(png);
        QVERIFY(asPng);
        QCOMPARE(asPng->mediaType, u"image/png"_s);
        QCOMPARE(QByteArray::fromBase64(asPng->base64.toLatin1()), png);
        QVERIFY(!asPng->base64.contains(u'\n'));

        const QByteArray jpeg = encoded(filled(300, 200, Qt::blue), "JPEG");
        const auto asJpeg = inlineImageFromData(jpeg);
        QVERIFY(asJpeg);
        QCOMPARE(asJpeg->mediaType, u"image/jpeg"_s);
        QCOMPARE(QByteArray::fromBase64(asJpeg->base64.toLatin1()), jpeg);
    }

    void largeOrOtherImagesAreReencoded()
    {
        const auto wide = inlineImageFromData(encoded(filled(4000, 1000, Qt::green), "PNG"));
        QVERIFY(wide);
        QCOMPARE(wide->mediaType, u"image/jpeg"_s);
        QCOMPARE(decodedImage(*wide).size(), QSize(2576, 644));

        const auto bmp = inlineImageFromData(encoded(filled(20, 10, Qt::green), "BMP"));
        QVERIFY(bmp);
        QCOMPARE(bmp->mediaType, u"image/jpeg"_s);
        QCOMPARE(decodedImage(*bmp).size(), QSize(20, 10));
    }

    void transparencyTurnsWhite()
    {
        const QImage clear = filled(40, 40, Qt::transparent, QImage::Format_ARGB32);
        const auto jpeg = jpegInlineImage(clear, 2576, 0.92);
        QVERIFY(jpeg);
        const QColor pixel = decodedImage(*jpeg).pixelColor(20, 20);
        QVERIFY2(pixel.red() > 245 && pixel.green() > 245 && pixel.blue() > 245, qPrintable(pixel.name()));
    }

    void tinyTargetsStayOnePixel()
    {
        const auto one = jpegInlineImage(filled(1, 1, Qt::black), 1, 0.85);
        QVERIFY(one);
        QCOMPARE(decodedImage(*one).size(), QSize(1, 1));
        const auto thin = jpegInlineImage(filled(1000, 1, Qt::black), 100, 0.85);
        QVERIFY(thin);
        QCOMPARE(decodedImage(*thin).size(), QSize(100, 1));
        QCOMPARE(jpegInlineImage(QImage(), 100, 0.85), std::nullopt);
    }

    void bytesThatAreNoImageGiveNothing()
    {
        QCOMPARE(inlineImageFromData("not an image at all"_ba), std::nullopt);
        QCOMPARE(inlineImageFromData(QByteArray()), std::nullopt);
    }

    void pasteboardFilesAndData()
    {
        QMimeData files;
        files.setUrls({ QUrl::fromLocalFile(u"/tmp/report.pdf"_s), QUrl::fromLocalFile(u"/tmp/Shot.PNG"_s) });
        QCOMPARE(pasteboardImageFileURL(&files), QUrl::fromLocalFile(u"/tmp/Shot.PNG"_s));
        QMimeData pdfOnly;
        pdfOnly.setUrls({ QUrl::fromLocalFile(u"/tmp/report.pdf"_s) });
        QCOMPARE(pasteboardImageFileURL(&pdfOnly), std::nullopt);

        QMimeData data;
        QCOMPARE(pasteboardImage(&data), std::nullopt);
        data.setData(u"image/png"_s, encoded(filled(3, 2, Qt::red), "PNG"));
        const auto image = pasteboardImage(&data);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(3, 2));
    }
};

QTEST_GUILESS_MAIN(InlineImageTest)
#include "inlineimagetest.moc"
