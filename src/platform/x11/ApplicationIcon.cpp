/*
 * Finds application icons and turns them into images, keeping no state between calls. One path
 * picks a single size out of a window's raw icon values. The other searches desktop entries for a
 * window class, in folders such as applicationDirectories() lists, and yields an icon name or path
 * that iconImage() can load. Finding nothing is reported as an empty optional throughout.
 */
#include "platform/x11/ApplicationIcon.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>

namespace {

// Desktop entries are small; a larger file is not one.
constexpr qint64 maxEntryBytes = 256 * 1024;
// Sides beyond this are not icons (and would overflow the size arithmetic).
constexpr quint32 maxIconSide = 4096;

struct DesktopEntry {
    QString icon;
    QString startupWMClass;
};

// Reads line by line and takes keys from the main group only, so an Icon key in another group is
// passed over. Keys must match exactly (Icon[de] does not count), and a repeated key keeps its
// last value. An entry without these keys is still returned, with empty strings.
std::optional<DesktopEntry> readEntry(const QString &path)
{
    QFile file(path);
    if (file.size() > maxEntryBytes || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopEntry entry;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Icon"))
            entry.icon = value;
        else if (key == QStringLiteral("StartupWMClass"))
            entry.startupWMClass = value;
    }
    return entry;
}

} // namespace

namespace ApplicationIcon {

std::optional<QImage> fromNetWmIcon(const QList<quint32> &values, int wanted)
{
    qsizetype best = -1;
    quint32 bestWidth = 0;
    quint32 bestHeight = 0;
    for (qsizetype at = 0; at + 2 <= values.size();) {
        const quint32 width = values.at(at);
        const quint32 height = values.at(at + 1);
        // The side limits come first and keep the product small enough to compare. A bad size ends
        // the loop because the next header's position is worked out from this one.
        if (width == 0 || height == 0 || width > maxIconSide || height > maxIconSide
            || qsizetype(width) * qsizetype(height) > values.size() - at - 2)
            break;
        // While the best is narrower than wanted, any wider size replaces it; after that, only a
        // narrower one that is still wide enough. For wanted 64 and widths 32, 128, 48, 64, the
        // best goes from 32 to 128 to 64.
        const bool better = best < 0
            || (bestWidth < quint32(wanted) ? width > bestWidth : width >= quint32(wanted) && width < bestWidth);
        if (better) {
            best = at;
            bestWidth = width;
            bestHeight = height;
        }
        at += 2 + qsizetype(width) * qsizetype(height);
    }
    if (best < 0)
        return std::nullopt;
    // The values are already laid out as QRgb, so they are copied unchanged, row by row through
    // scanLine() because rows are addressed by the image's own stride.
    QImage image(int(bestWidth), int(bestHeight), QImage::Format_ARGB32);
    const quint32 *pixels = values.constData() + best + 2;
    for (quint32 y = 0; y < bestHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (quint32 x = 0; x < bestWidth; ++x)
            row[x] = pixels[y * bestWidth + x];
    }
    return image;
}

std::optional<QString> desktopEntryIcon(
    const QString &className, const QString &instanceName, const QStringList &applicationDirs)
{
    // Duplicates are dropped so that no file is tried twice: class "Foo" with instance "foo"
    // leaves just those two names.
    QStringList names;
    for (const QString &name : { className, instanceName, className.toLower(), instanceName.toLower() }) {
        // A class is a bare name; one that reaches into another folder names no entry.
        if (!name.isEmpty() && !name.contains(u'/') && !names.contains(name))
            names.append(name);
    }
    if (names.isEmpty())
        return std::nullopt;
    // Names are the outer loop: the class name in a late folder wins over the instance name in an
    // earlier one.
    for (const QString &name : names) {
        for (const QString &dir : applicationDirs) {
            const auto entry = readEntry(QDir(dir).filePath(name + QStringLiteral(".desktop")));
            if (entry && !entry->icon.isEmpty())
                return entry->icon;
        }
    }
    // This slower pass opens the folders' entries one by one, so it runs only after the lookup by
    // name fails. Sorting by name makes the choice repeatable when several entries match.
    for (const QString &dir : applicationDirs) {
        const QStringList files = QDir(dir).entryList({ QStringLiteral("*.desktop") }, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            const auto entry = readEntry(QDir(dir).filePath(file));
            // An empty StartupWMClass would otherwise equal an empty class or instance name.
            if (!entry || entry->icon.isEmpty() || entry->startupWMClass.isEmpty())
                continue;
            if (entry->startupWMClass.compare(className, Qt::CaseInsensitive) == 0
                || entry->startupWMClass.compare(instanceName, Qt::CaseInsensitive) == 0)
                return entry->icon;
        }
    }
    return std::nullopt;
}

QStringList applicationDirectories()
{
    QStringList dirs;
    // An empty variable is treated like an unset one and gets the default.
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    dirs.append(home + QStringLiteral("/applications"));
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : system.split(u':', Qt::SkipEmptyParts))
        dirs.append(dir + QStringLiteral("/applications"));
    return dirs;
}

std::optional<QImage> iconImage(const QString &icon, int size)
{
    if (icon.isEmpty())
        return std::nullopt;
    QImage image;
    if (QFileInfo(icon).isAbsolute()) {
        QImageReader reader(icon);
        if (reader.canRead())
            image = reader.read();
        // Only larger images are scaled, keeping their shape: 200 by 100 at size 64 becomes 64 by
        // 32. Smaller ones keep their own size.
        if (!image.isNull() && (image.width() > size || image.height() > size))
            image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Theme icons are drawn as pixmaps, which need the GUI application.
        const QIcon themed = QIcon::fromTheme(icon);
        if (!themed.isNull())
            image = themed.pixmap(size, size).toImage();
    }
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace ApplicationIcon
