// The general clipboard through QClipboard. The transient marker is the one Linux clipboard
// managers honour ("x-kde-passwordManagerHint" = "secret": leave it out of the history).
#pragma once

#include "platform/insert/InsertPlatform.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QMimeData;

class QtPasteboard : public Pasteboard {
public:
    static inline const QString transientType = QStringLiteral("x-kde-passwordManagerHint");
    static inline const QByteArray transientValue = QByteArrayLiteral("secret");

    QList<PasteboardItem> snapshot() override;
    void writeText(const QString &text, bool transient) override;
    void restore(const QList<PasteboardItem> &items) override;
    qint64 changeCount() override;

private:
    void put(QMimeData *data);

    qint64 m_count = 0;
    // What we put on the clipboard last; any other contents mean someone else wrote to it.
    QPointer<const QMimeData> m_ours;
    bool m_oursEmpty = false;
};

/// The process's clipboard.
[[nodiscard]] Pasteboard &desktopPasteboard();
