/*
 * Reads, replaces and restores the system clipboard, and turns its state into a number that grows
 * when the contents change. Both writing paths go through put(), which remembers what it placed;
 * changeCount() later compares that with the live clipboard. Without a GUI application, reads come
 * back empty and writes are dropped.
 */
#include "platform/clipboard/QtPasteboard.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

QClipboard *clipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

QList<PasteboardItem> QtPasteboard::snapshot()
{
    QList<PasteboardItem> items;
    QClipboard *board = clipboard();
    const QMimeData *data = board ? board->mimeData() : nullptr;
    if (!data || data->formats().isEmpty())
        return items;
    PasteboardItem item;
    for (const QString &format : data->formats()) {
        const QByteArray bytes = data->data(format);
        // Null means the format gave no data; empty but non-null bytes are kept.
        if (!bytes.isNull())
            item.append({ format, bytes });
    }
    if (!item.isEmpty())
        items.append(item);
    return items;
}

// Takes ownership of data. setMimeData() passes it on to QClipboard, so without a clipboard it has
// to be deleted here.
void QtPasteboard::put(QMimeData *data)
{
    QClipboard *board = clipboard();
    if (!board) {
        delete data;
        return;
    }
    ++m_count;
    if (data) {
        board->setMimeData(data);
        // Read back rather than taken from data, since changeCount() compares with what mimeData()
        // returns.
        m_ours = board->mimeData();
        m_oursEmpty = false;
    } else {
        board->clear();
        m_ours = nullptr;
        m_oursEmpty = true;
    }
}

void QtPasteboard::writeText(const QString &text, bool transient)
{
    auto *data = new QMimeData;
    data->setText(text);
    if (transient)
        data->setData(transientType, transientValue);
    put(data);
}

void QtPasteboard::restore(const QList<PasteboardItem> &items)
{
    // One item at a time is what the clipboard holds here.
    if (items.isEmpty()) {
        put(nullptr);
        return;
    }
    auto *data = new QMimeData;
    for (const auto &[type, bytes] : items.first())
        data->setData(type, bytes);
    put(data);
}

qint64 QtPasteboard::changeCount()
{
    QClipboard *board = clipboard();
    if (!board)
        return m_count;
    const QMimeData *now = board->mimeData();
    // The m_ours test keeps an expired pointer from matching a null now. After a first put() the
    // count is 1; a foreign write makes it 2, and it stays 2 until the next change.
    const bool stillOurs = m_oursEmpty ? (!now || now->formats().isEmpty()) : (m_ours && now == m_ours.data());
    if (!stillOurs) {
        // Someone else wrote: count it once, then follow the new contents.
        ++m_count;
        m_ours = now;
        m_oursEmpty = !now || now->formats().isEmpty();
    }
    return m_count;
}

Pasteboard &desktopPasteboard()
{
    static QtPasteboard pasteboard;
    return pasteboard;
}
