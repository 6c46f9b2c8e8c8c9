// What the clipboard history reads of the system clipboard: a change count and the contents of
// one copy. The desktop's form counts QClipboard's change signals.
#pragma once

#include "composer/clipboard/ClipboardHistoryLogic.h"

#include <QtCore/QObject>

/// @brief The general clipboard as the history polls it. Main thread.
class ClipboardSource {
public:
    virtual ~ClipboardSource();
    /// Grows with every change of the clipboard, ours or another application's.
    [[nodiscard]] virtual qint64 changeCount() = 0;
    /// The current copy: its types, its conceal marker and its plain text.
    [[nodiscard]] virtual ClipboardHistoryLogic::ClipboardContents contents() = 0;
};

/// @brief The CLIPBOARD selection through QClipboard: each dataChanged raises the count. Reads
/// only the type list, the marker and the text, never the other forms (images can be large).
class QtClipboardSource final : public QObject, public ClipboardSource {
    Q_OBJECT

public:
    explicit QtClipboardSource(QObject *parent = nullptr);

    [[nodiscard]] qint64 changeCount() override { return m_count; }
    [[nodiscard]] ClipboardHistoryLogic::ClipboardContents contents() override;

private:
    qint64 m_count = 0;
};
