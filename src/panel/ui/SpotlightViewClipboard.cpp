// The clipboard section's callbacks: paste and return, and close.
#include "panel/ui/SpotlightView.h"

#include "base/json/JsonCoding.h"
#include "composer/clipboard/ClipboardHistory.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/ui/SpotlightPanel.h"

#include <QTimer>

using namespace Qt::StringLiterals;

ClipboardHistory *SpotlightView::clipboardHistory() const
{
    if (m_usesSharedClipboardHistory)
        return &ClipboardHistory::shared();
    return m_clipboardHistory;
}

QObject *SpotlightView::clipboardHistoryObject() const
{
    return clipboardHistory();
}

void SpotlightView::setClipboardHistory(ClipboardHistory *history)
{
    if (!m_usesSharedClipboardHistory && m_clipboardHistory == history)
        return;
    m_usesSharedClipboardHistory = false;
    m_clipboardHistory = history;
    Q_EMIT clipboardHistoryChanged();
}

void SpotlightView::pasteClipboardEntry(const QString &entryID)
{
    ClipboardHistory *history = clipboardHistory();
    const std::optional<QUuid> id = JsonCoding::uuidFromText(entryID);
    const std::optional<ClipboardEntry> entry = history && id ? history->entry(*id) : std::nullopt;
    if (m_viewModel)
        m_viewModel->setProperty("showingClipboard", false);
    if (SpotlightPanel *panel = SpotlightPanel::current())
        panel->dismiss();
    if (!entry)
        return;
    ClipboardPaste::pasteAndReturn(entry->text, fieldInserter(), history->lastOtherApp(), m_clipboardPaste);
}

void SpotlightView::dismissClipboard()
{
    QTimer::singleShot(0, this, [this] {
        if (m_viewModel)
            m_viewModel->setProperty("showingClipboard", false);
        // The screen held the keyboard and is gone with it: the composer takes it back.
        Q_EMIT focusRequested();
    });
}
