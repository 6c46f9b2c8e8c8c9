// The mention chips: their measures per source, the symbol used without a logo, one drawing per
// process, and the image provider's addresses.
#include "panel/ui/MentionTokenImage.h"

#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

/// The label's width as the chip measures it: Inter 13.5 points, semibold, points as pixels.
qreal chipLabelWidth(const QString &label)
{
    QFont font(u"Inter"_s);
    font.setPointSizeF(13.5);
    font.setWeight(QFont::DemiBold);
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(2835);
    probe.setDotsPerMeterY(2835);
    return QFontMetricsF(font, &probe).horizontalAdvance(label);
}

} // namespace

class MentionTokenImageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void measuresEachChip_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("label");
        const std::array labels { "Gmail", "Calendar", "To-dos", "Obsidian", "Notion", "Granola", "Slack", "Linear",
            "Memory" };
        for (const MentionSource s : MentionSources::all)
            QTest::newRow(labels[std::size_t(s)]) << int(s) << QString::fromLatin1(labels[std::size_t(s)]);
    }
    void measuresEachChip()
    {
        QFETCH(int, source);
        QFETCH(QString, label);
        const auto s = MentionSource(source);
        QCOMPARE(MentionTokenImage::label(s), label);
        const QImage chip = MentionTokenImage::make(s, 2);
        QCOMPARE(chip.deviceIndependentSize(), QSizeF(std::ceil(chipLabelWidth(label)) + 33, 21));
        QCOMPARE(chip.size(), QSize(int(std::ceil(chipLabelWidth(label)) + 33) * 2, 42));
        // Painted: the capsule's fill at its middle, nothing in the corner outside the rounding.
        QVERIFY(qAlpha(chip.pixel(chip.width() / 2, 2)) > 0);
        QCOMPARE(qAlpha(chip.pixel(0, 0)), 0);
    }

    void calendarIsWiderThanSlackByTheirLabels()
    {
        const qreal calendar = MentionTokenImage::make(MentionSource::calendar, 1).deviceIndependentSize().width();
        const qreal slack = MentionTokenImage::make(MentionSource::slack, 1).deviceIndependentSize().width();
        QCOMPARE(calendar - slack, std::ceil(chipLabelWidth(u"Calendar"_s)) - std::ceil(chipLabelWidth(u"Slack"_s)));
    }

    // Without logo artwork in the resources every chip draws its symbol; todos and memory never
    // have a logo.
    void drawsTheSymbolWithoutALogo()
    {
        QVERIFY(!MentionSources::logoAsset(MentionSource::todos));
        QVERIFY(!MentionSources::logoAsset(MentionSource::memory));
        const QImage glyph = MentionTokenImage::glyph(MentionSource::slack, 1);
        QCOMPARE(glyph.deviceIndependentSize(), QSizeF(13, 13));
        bool inked = false;
        for (int y = 0; y < glyph.height() && !inked; ++y) {
            for (int x = 0; x < glyph.width() && !inked; ++x)
                inked = qAlpha(glyph.pixel(x, y)) > 0;
        }
        QVERIFY(inked);
    }

    void drawsOncePerProcess()
    {
        const qint64 first = MentionTokenImage::cached(MentionSource::linear).cacheKey();
        QCOMPARE(MentionTokenImage::cached(MentionSource::linear).cacheKey(), first);
        MentionChipImageProvider provider;
        QSize size;
        QCOMPARE(provider.requestImage(u"linear"_s, &size, {}).cacheKey(), first);
        QCOMPARE(size, MentionTokenImage::cached(MentionSource::linear).size());
        QVERIFY(provider.requestImage(u"todo"_s, &size, {}).isNull()); // an alias is no address
        QCOMPARE(MentionTokenImage::imageSource(MentionSource::gmail), u"image://mentionchip/gmail"_s);
    }

    // The user's text keeps its characters; the document shows one chip image per mention, in
    // line with the words around it.
    void placesChipsInTheLine()
    {
        AttributedText text(u"ask @Slack and @nope, then @todo"_s, TextAttributes { TextFont::system(16), Qt::white });
        MentionTokenImage::placeChips(text);
        QCOMPARE(text.text(), u"ask @Slack and @nope, then @todo"_s);
        QStringList images;
        for (const AttributedText::Run &run : text.runs()) {
            if (!run.attributes.inlineImage.isEmpty())
                images << text.text().sliced(run.start, run.length) + u'=' + run.attributes.inlineImage;
        }
        QCOMPARE(images, (QStringList { u"@Slack=image://mentionchip/slack"_s, u"@todo=image://mentionchip/todos"_s }));

        QTextDocument document;
        text.writeToDocument(&document);
        QCOMPARE(document.toPlainText(), u"ask \uFFFC and @nope, then \uFFFC"_s);
        QTextCursor cursor(&document);
        cursor.setPosition(5);
        const QTextImageFormat chip = cursor.charFormat().toImageFormat();
        QVERIFY(chip.isValid());
        QCOMPARE(chip.name(), u"image://mentionchip/slack"_s);
        QCOMPARE(QSizeF(chip.width(), chip.height()), MentionTokenImage::cached(MentionSource::slack).deviceIndependentSize());
        QCOMPARE(chip.verticalAlignment(), QTextCharFormat::AlignMiddle);
    }
};

QTEST_MAIN(MentionTokenImageTest)
#include "mentiontokenimagetest.moc"
