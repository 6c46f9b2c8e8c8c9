#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

namespace QuickTesting {

enum class Visibility { Any, VisibleOnly };

/// The items named `name` below `root` in the scene (views' delegates are no QObject children). With
/// VisibleOnly, hidden items and everything below them are skipped.
inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name, Visibility visibility = Visibility::Any)
{
    QList<QQuickItem *> found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (visibility == Visibility::VisibleOnly && !child->isVisible())
            continue;
        if (child->objectName() == name)
            found.append(child);
        found.append(itemsNamed(child, name, visibility));
    }
    return found;
}

} // namespace QuickTesting
