#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>
#include <QStringList>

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

/// The "text" of each item named `name` below `root`, in scene order.
inline QStringList textsOf(QQuickItem *root, const QString &name, Visibility visibility = Visibility::Any)
{
    QStringList texts;
    for (QQuickItem *item : itemsNamed(root, name, visibility))
        texts.append(item->property("text").toString());
    return texts;
}

} // namespace QuickTesting
