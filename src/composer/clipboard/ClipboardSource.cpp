/*
 * Turns clipboard change signals into a count that can be polled and reads the current copy on
 * request. The count starts at zero with each source, so only differences between two polls mean
 * anything.
 */
#include "composer/clipboard/ClipboardSource.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

QClipboard *systemClipboard()
{
    // The cast fails without an application object or with a console one, where
    // QGuiApplication::clipboard() must not be used.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

ClipboardSource::~ClipboardSource() = default;

QtClipboardSource::QtClipboardSource(QObject *parent)
    : QObject(parent)
{
    if (QClipboard *board = systemClipboard()) {
        connect(board, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            // The signal also fires for the mouse selection, which must not count as a copy.
            if (mode == QClipboard::Clipboard)
                ++m_count;
        });
    }
}

ClipboardHistoryLogic::ClipboardContents QtClipboardSource::contents()
{
    ClipboardHistoryLogic::ClipboardContents contents;
    QClipboard *board = systemClipboard();
    const QMimeData *data = board ? board->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data)
        return contents;
    contents.types = data->formats();
    const QString marker = ClipboardHistoryLogic::concealMarkerType;
    if (contents.types.contains(marker))
        contents.concealMarker = data->data(marker);
    if (data->hasText())
        contents.text = data->text();
    return contents;
}
