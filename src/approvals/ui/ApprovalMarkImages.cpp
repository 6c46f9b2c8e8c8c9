#include "approvals/ui/ApprovalMarkImages.h"

#include "platform/ui/QmlEngineSetup.h"

#include <QImageReader>
#include <QMutexLocker>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// Every engine the screens use gets its own, so each engine reads a mark once.
[[maybe_unused]] const bool approvalMarksProvided = QmlEngineSetup::addImageProvider(
    ApprovalMarkImageProvider::providerId, []() -> QQmlImageProviderBase * { return new ApprovalMarkImageProvider; });

// An asset's name is letters and digits alone, so it can only name a file of the assets folder.
bool isAssetName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    }
    return true;
}

} // namespace

ApprovalMarkImageProvider::ApprovalMarkImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QSize ApprovalMarkImageProvider::fittedReadSize(QSize original, QSize requested)
{
    if (original.isEmpty())
        return {};
    if (requested.width() <= 0 && requested.height() <= 0)
        return original;
    // A scalable image is read at the scale that makes it cover the size asked for; the Image then
    // fits what it read into its box.
    qreal ratio = 0;
    if (requested.width() > 0)
        ratio = qreal(requested.width()) / original.width();
    if (requested.height() > 0) {
        const qreal heightRatio = qreal(requested.height()) / original.height();
        if (ratio == 0 || heightRatio > ratio)
            ratio = heightRatio;
    }
    return { qRound(original.width() * ratio), qRound(original.height() * ratio) };
}

QImage ApprovalMarkImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    if (!isAssetName(id))
        return {};
    const QString key = id + u'@' + QString::number(requestedSize.width()) + u'x'
        + QString::number(requestedSize.height());
    QMutexLocker lock(&m_mutex);
    auto found = m_drawn.constFind(key);
    if (found == m_drawn.constEnd()) {
        QImageReader reader(u":/qt/qml/Quorvel/approvals/qml/assets/"_s + id + u".svg"_s);
        const QSize natural = reader.size();
        const QSize read = fittedReadSize(natural, requestedSize);
        if (read.isValid())
            reader.setScaledSize(read);
        QImage image = reader.read();
        if (image.isNull())
            return {};
        // The form the scene keeps images in, so handing it over copies nothing.
        if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        found = m_drawn.insert(key, Drawn { image, natural });
    }
    if (size)
        *size = found->natural;
    return found->image;
}
