// The panel's paste key: image files, image data (decoded within a memory limit) and long text
// become attachments; everything else pastes into the composer.
#include "context/documents/PastedContent.h"
#include "conversation/SpotlightViewModel.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns the image as the bytes of a file in the given format, which is how image data travels on
// a clipboard.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The CRC-32 that PNG uses for its chunks, worked out bit by bit without a table: it starts with
// all bits set and is inverted at the end.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// A valid small PNG whose header claims 40000 × 40000 pixels, so decoding it would need gigabytes.
QByteArray hugeClaimingPng()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png = encoded(image, "PNG");
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4), ...; its CRC follows 13 data bytes.
    const auto putBigEndian = [&png](qsizetype at, quint32 value) {
        // The highest byte goes first: 40000 is 0x9C40, which is written as 00 00 9C 40.
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    // Width is at 8 + 4 + 4 = 16, height at 20, and the CRC at 16 + 13 = 29. The CRC covers the 4
    // type bytes and 13 data bytes from 12 on, so it has to be computed after both sizes are
    // written; with a wrong one the header would be rejected as damaged instead of as too large.
    putBigEndian(16, 40000);
    putBigEndian(20, 40000);
    putBigEndian(29, crc32(png.mid(12, 17)));
    return png;
}

// Puts a blank line between the lines, so lines(3) has 5 lines of which 3 hold text. The results
// used here are far below 350 characters, so only the line count can turn them into an attachment.
QString lines(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(u"line %1"_s.arg(i));
    return list.join(u"\n\n"_s);
}

} // namespace

class PasteTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ManualClock m_clock;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Comes before any view model is made, so the tests neither read nor change the user's own
        // settings.
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void classify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QByteArray>("tiff");
        QTest::addColumn<QString>("kind");
        QImage picture(30, 20, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        const QList<QUrl> none;
        // This row and the next fix the limit: 350 characters on a single line are the first to
        // become an attachment.
        QTest::newRow("349 characters paste") << QString(349, u'a') << none << QByteArray() << QByteArray() << u"none"_s;
        QTest::newRow("350 characters attach") << QString(350, u'a') << none << QByteArray() << QByteArray()
                                               << u"text"_s;
        QTest::newRow("three lines paste") << lines(3) << none << QByteArray() << QByteArray() << u"none"_s;
        QTest::newRow("four lines attach, blank ones not counted")
            << lines(4) << none << QByteArray() << QByteArray() << u"text"_s;
        // Everything competes here: long text, image data and two files. The text file is passed
        // over, the extension matches in upper case, and the image file wins over both the data
        // and the text.
        QTest::newRow("image file first")
            << QString(400, u'a')
            << QList<QUrl> { QUrl::fromLocalFile(u"/tmp/a.txt"_s), QUrl::fromLocalFile(u"/tmp/Shot.PNG"_s) }
            << encoded(picture, "PNG") << QByteArray() << u"file"_s;
        QTest::newRow("png data") << QString() << none << encoded(picture, "PNG") << QByteArray() << u"image"_s;
        // Bytes that aren't an image at all are ignored and the text gets its turn. An image that
        // is recognised but too large, as in the last row, is reported as unreadable instead.
        QTest::newRow("png that is no image falls through to text")
            << QString(400, u'a') << none << QByteArray("not a png") << QByteArray() << u"text"_s;
        QTest::newRow("tiff when no png") << QString() << none << QByteArray() << encoded(picture, "TIFF")
                                          << u"image"_s;
        QTest::newRow("too large to decode") << QString() << none << hugeClaimingPng() << QByteArray()
                                             << u"unreadable"_s;
    }
    void classify()
    {
        QFETCH(QString, text);
        QFETCH(QList<QUrl>, urls);
        QFETCH(QByteArray, png);
        QFETCH(QByteArray, tiff);
        QFETCH(QString, kind);
        QMimeData data;
        // Empty columns are left out, so the clipboard really lacks that format instead of
        // offering an empty one.
        if (!text.isEmpty())
            data.setText(text);
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!png.isEmpty())
            data.setData(u"image/png"_s, png);
        if (!tiff.isEmpty())
            data.setData(u"image/tiff"_s, tiff);
        const PastedContent::Paste paste = PastedContent::classify(&data);
        const QString found = std::holds_alternative<QUrl>(paste) ? u"file"_s
            : std::holds_alternative<QImage>(paste)                ? u"image"_s
            : std::holds_alternative<PastedContent::UnreadableImage>(paste) ? u"unreadable"_s
            : std::holds_alternative<PastedContent::LongText>(paste)        ? u"text"_s
                                                                            : u"none"_s;
        QCOMPARE(found, kind);
    }

    void pastesBecomeAttachmentsUpToTheLimit()
    {
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        environment.summaries = nullptr;
        SpotlightViewModel viewModel(environment);

        QMimeData shortText;
        shortText.setText(u"hello"_s);
        QVERIFY(!viewModel.handlePaste(&shortText));

        QMimeData longText;
        // The white space around the text must be gone from the attachment, which is compared with
        // lines(5) alone.
        longText.setText(u"  \n"_s + lines(5) + u"\n "_s);
        QVERIFY(viewModel.handlePaste(&longText));
        QCOMPARE(viewModel.attachedDocuments().size(), 1);
        QCOMPARE(viewModel.attachedDocuments()[0].filename, u"Pasted from clipboard"_s);
        QCOMPARE(viewModel.attachedDocuments()[0].text, lines(5));
        QCOMPARE(viewModel.attachedDocuments()[0].kind, AttachedDocument::Kind::pasted);

        QImage wide(5000, 100, QImage::Format_RGB32);
        wide.fill(Qt::green);
        QMimeData image;
        image.setData(u"image/png"_s, encoded(wide, "PNG"));
        QVERIFY(viewModel.handlePaste(&image));
        const AttachedDocument &pastedImage = viewModel.attachedDocuments()[1];
        QCOMPARE(pastedImage.filename, u"Pasted image"_s);
        QCOMPARE(pastedImage.kind, AttachedDocument::Kind::image);
        QCOMPARE(pastedImage.image->mediaType, u"image/jpeg"_s);
        const QImage sent = QImage::fromData(QByteArray::fromBase64(pastedImage.image->base64.toLatin1()));
        // The image is 5000 pixels wide and is scaled down to 2576 before it is encoded as JPEG.
        // Decoding the attachment again checks the real size.
        QCOMPARE(sent.width(), 2576);

        QMimeData huge;
        huge.setData(u"image/png"_s, hugeClaimingPng());
        // The paste counts as handled although nothing is attached: the user sees the error, and
        // the composer doesn't try the same data again.
        QVERIFY(viewModel.handlePaste(&huge));
        QCOMPARE(viewModel.property("documentError").toString(), u"Could not read that image."_s);
        QCOMPARE(viewModel.attachedDocuments().size(), 2);

        // Blank text is dropped without adding an item, so 2 are still attached and the three
        // notes below fill the list to exactly 5.
        viewModel.attachPastedText(u"   "_s);
        QCOMPARE(viewModel.attachedDocuments().size(), 2);
        for (int i = 0; i < 3; ++i)
            viewModel.attachPastedText(u"note"_s);
        QCOMPARE(viewModel.attachedDocuments().size(), 5);
        // The error from the unreadable image is gone, because a later attachment succeeded.
        QVERIFY(viewModel.property("documentError").toString().isEmpty());
        // The sixth item is refused with a message and the list stays as it is.
        viewModel.attachPastedImage(wide);
        QCOMPARE(viewModel.property("documentError").toString(), u"You can attach up to 5 items per message."_s);
        // A full list lets the composer paste as usual.
        QVERIFY(!viewModel.handlePaste(&longText));
    }
};

QTEST_MAIN(PasteTest)
#include "pastetest.moc"
