// Drives the panel's file picker window in tests: finds it and its dialog, and chooses a file in
// it as a user would (its row clicked, then the confirm button).
#pragma once

#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace FilePickerDriving {

/// The file dialog a picker window holds; null for any other window.
inline QObject *dialogOf(QQuickWindow *window)
{
    return window ? window->property("dialog").value<QObject *>() : nullptr;
}

/// The picker window on screen, if one is open.
inline QQuickWindow *openPicker()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (dialogOf(quick))
            return quick;
    }
    return nullptr;
}

/// The row of the open dialog's file list that shows `file`, once the folder is listed.
inline QQuickItem *rowOf(QQuickItem *item, const QUrl &file)
{
    if (item->objectName().startsWith(u"fileDialogDelegate"_s) && item->property("file").toUrl() == file)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = rowOf(child, file))
            return found;
    }
    return nullptr;
}

/// Clicks the file's row in the dialog of `window` and presses the confirm button.
inline void choose(QQuickWindow *window, const QString &path)
{
    QObject *dialog = dialogOf(window);
    QTRY_VERIFY(dialog->property("visible").toBool());
    const QUrl file = QUrl::fromLocalFile(path);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    QTRY_VERIFY(rowOf(window->contentItem(), file));
    QQuickItem *row = rowOf(window->contentItem(), file);
    QTRY_VERIFY(row->isVisible() && row->width() > 0);
    QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(20, row->height() / 2)).toPoint());
    QTRY_COMPARE(dialog->property("selectedFile").toUrl(), file);
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
}

} // namespace FilePickerDriving
