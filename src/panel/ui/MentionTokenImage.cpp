/*
 * Draws a small capsule with a logo or symbol and a label for each mention source, and hands it to
 * QML through an image provider. Marking a text draws the chips it needs into a process-wide cache
 * and stores their addresses and sizes as text attributes; when QML later loads such an address,
 * the provider answers from the same cache. Logo files are looked up in the resources behind a
 * second cache. Each cache has its own mutex, and drawing a chip takes the logo lock while the
 * chip lock is held, so logo lookup must not call back into the chip cache.
 */
#include "panel/ui/MentionTokenImage.h"

#include "platform/ui/QmlEngineSetup.h"

#include "panel/composer/ComposerControlsLogic.h"
#include "panel/ui/Symbols.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <array>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kChipHeight = 21;
// The glyph starts at 6 and is 13 wide, so it ends at 19 and leaves 5 points before the label.
constexpr qreal kChipLeading = 24;
constexpr qreal kChipTrailing = 9;
/// QPainter's points are pixels at 72 dots per inch, as the chip's measures are written.
constexpr int kChipDotsPerMeter = 2835;

QFont chipLabelFont()
{
    QFont font(u"Inter"_s);
    font.setPointSizeF(13.5);
    font.setWeight(QFont::DemiBold);
    return font;
}

QImage blankChipImage(QSizeF points, qreal ratio)
{
    // Rounding up keeps fractional sizes whole: 13 points at a ratio of 1.5 give 19.5, so 20
    // pixels.
    QImage image(QSize(int(std::ceil(points.width() * ratio)), int(std::ceil(points.height() * ratio))),
        QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before anything translucent
    // is painted on it.
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(kChipDotsPerMeter);
    image.setDotsPerMeterY(kChipDotsPerMeter);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

namespace MentionTokenImage {

std::optional<QString> logoFile(const QString &asset)
{
    // Looked up once per name: the resources do not change while the process runs.
    static QMutex mutex;
    static QHash<QString, std::optional<QString>> found;
    const QMutexLocker lock(&mutex);
    if (const auto known = found.constFind(asset); known != found.constEnd())
        return *known;
    // The module's root, then the assets folder of each feature ("panel/qml/assets").
    QStringList folders { u":/qt/qml/Quorvel/"_s };
    for (const QString &feature : QDir(u":/qt/qml/Quorvel"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders << u":/qt/qml/Quorvel/"_s + feature + u"/qml/assets/"_s;
    // Folder order outranks the suffix: a PNG in an earlier folder wins over an SVG in a later
    // one.
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &suffix : { u".svg"_s, u".png"_s }) {
            const QString path = folder + asset + suffix;
            if (QFile::exists(path)) {
                found.insert(asset, path);
                return path;
            }
        }
    }
    // Misses are remembered too, so an absent logo does not cause another scan of the folders.
    found.insert(asset, std::nullopt);
    return std::nullopt;
}

QString logoUrl(const std::optional<QString> &asset)
{
    const std::optional<QString> file = asset && !asset->isEmpty() ? logoFile(*asset) : std::nullopt;
    // The resource path already begins with a colon, so the prefix alone turns ":/qt/qml/..." into
    // "qrc:/qt/qml/...".
    return file ? u"qrc"_s + *file : QString();
}

QString label(MentionSource source) { return ChipLogic::displayName(source); }

QImage glyph(MentionSource source, qreal devicePixelRatio)
{
    QImage image = blankChipImage(QSizeF(13, 13), devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, 13, 13);
    const std::optional<QString> asset = MentionSources::logoAsset(source);
    // A source whose logo is named but has no file falls through to the symbol, just like one
    // without a logo.
    if (const std::optional<QString> file = asset ? logoFile(*asset) : std::nullopt) {
        if (file->endsWith(u".svg")) {
            QSvgRenderer(*file).render(&painter, box);
        } else {
            painter.drawImage(box, QImage(*file));
        }
        return image;
    }
    QFont font(Symbols::shared().fontFamily());
    font.setPointSizeF(12);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.8));
    painter.drawText(box, Qt::AlignCenter, Symbols::shared().glyph(MentionSources::symbolName(source)));
    return image;
}

QImage make(MentionSource source, qreal devicePixelRatio)
{
    const QString text = label(source);
    const QFont font = chipLabelFont();
    // The label is measured against an image of the chip's own resolution. Measured at 96 dots per
    // inch, 13.5 points would come out as 18 pixels and the width would not fit the drawn text.
    QImage probe = blankChipImage(QSizeF(1, 1), 1);
    const QFontMetricsF metrics(font, &probe);
    const qreal textWidth = metrics.horizontalAdvance(text);
    const qreal textHeight = metrics.height();
    // A label 38.2 wide gives 39 + 24 + 9 = 72 points.
    const qreal width = std::ceil(textWidth) + kChipLeading + kChipTrailing;

    QImage image = blankChipImage(QSizeF(width, kChipHeight), devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The measures below are written from the bottom edge up; on the image y runs downwards.
    const auto fromBottom = [](qreal y, qreal height) { return kChipHeight - y - height; };
    QPainterPath capsule;
    // The inset is half the 0.5 outline, which keeps the stroke inside the image; the radius is
    // half the chip's height, giving round ends.
    capsule.addRoundedRect(QRectF(0, 0, width, kChipHeight).adjusted(0.25, 0.25, -0.25, -0.25), 10.5, 10.5);
    painter.fillPath(capsule, QColor::fromRgbF(1, 1, 1, 0.11));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.15), 0.5));
    painter.drawPath(capsule);
    painter.drawImage(QRectF(6, fromBottom(4, 13), 13, 13), glyph(source, devicePixelRatio));
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92));
    // Centres the label: a text height of 16 leaves 2.5 points above and below.
    const qreal labelBottom = (kChipHeight - textHeight) / 2;
    painter.drawText(QRectF(kChipLeading, fromBottom(labelBottom, textHeight), std::ceil(textWidth), textHeight),
        Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

const QImage &cached(MentionSource source)
{
    // The image provider may be asked from QML's image loading thread as well.
    static QMutex guard;
    const QMutexLocker locker(&guard);
    static std::array<std::optional<QImage>, MentionSources::all.size()> images;
    // The source's numeric value is the index, so the values must run from 0 to one less than the
    // size of the list of all sources.
    std::optional<QImage> &slot = images[std::size_t(source)];
    if (!slot)
        slot = make(source);
    // The reference outlives the lock because a filled slot is not written again and the array is
    // static.
    return *slot;
}

QString imageSource(MentionSource source)
{
    return u"image://"_s + QLatin1String(MentionChipImageProvider::providerId) + u'/' + MentionSources::rawValue(source);
}

void placeChips(AttributedText &text)
{
    qsizetype at = 0;
    for (const MentionSources::Segment &segment : MentionSources::segments(text.text())) {
        if (segment.mention) {
            const MentionSource source = *segment.mention;
            // The size is in points, not pixels: a chip drawn at ratio 2 is 42 pixels high but
            // takes 21 in the line.
            const QSizeF size = cached(source).deviceIndependentSize();
            text.editAttributes(at, segment.text.size(), [&](TextAttributes &attributes) {
                attributes.inlineImage = imageSource(source);
                attributes.inlineImageSize = size;
            });
        }
        // Plain segments advance the position as well; the offsets are right only while the
        // segments cover the whole text in order.
        at += segment.text.size();
    }
}

} // namespace MentionTokenImage

namespace {

// The mention chips inside sent messages, in every engine the screens use.
[[maybe_unused]] const bool mentionChipsProvided = QmlEngineSetup::addImageProvider(
    MentionChipImageProvider::providerId, [] () -> QQmlImageProviderBase * { return new MentionChipImageProvider; });

} // namespace

MentionChipImageProvider::MentionChipImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage MentionChipImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    const std::optional<MentionSource> source = MentionSources::named(id);
    // The id must match the source's raw name exactly, the form imageSource writes; otherwise a
    // null image is returned and the size is left untouched.
    if (!source || MentionSources::rawValue(*source) != id)
        return {};
    const QImage &image = MentionTokenImage::cached(*source);
    // Reports the size in pixels; the size QML requested is ignored.
    if (size)
        *size = image.size();
    return image;
}
