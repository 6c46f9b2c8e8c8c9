// Application icons on X11: a window's own _NET_WM_ICON, else the icon its desktop entry names.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <optional>

namespace ApplicationIcon {

/// The side in pixels icons are made at.
inline constexpr int preferredSize = 64;

/// One image of a _NET_WM_ICON value list (width, height, ARGB pixels, per size): the smallest
/// size at least `wanted` wide, else the largest. Sizes that overrun the list end the parse; none
/// when no size is whole.
[[nodiscard]] std::optional<QImage> fromNetWmIcon(const QList<quint32> &values, int wanted);

/// The Icon value of the desktop entry of a window class: an entry named after the class or
/// instance (as given, then lower-cased) first, then one whose StartupWMClass names either. Looked
/// for in `applicationDirs`, earlier folders first; none when no entry or no Icon key.
[[nodiscard]] std::optional<QString> desktopEntryIcon(
    const QString &className, const QString &instanceName, const QStringList &applicationDirs);

/// The folders desktop entries are installed in, the user's first.
[[nodiscard]] QStringList applicationDirectories();

/// An icon value as an image of `size` pixels: an absolute path is read as an image file, a name is
/// looked up in the icon theme. None when neither gives an image.
[[nodiscard]] std::optional<QImage> iconImage(const QString &icon, int size);

} // namespace ApplicationIcon
