// A clipboard in memory for the history: each copy raises the change count, and a store over it
// with a manual clock, settings in a temporary folder and a file sealed with a fixed key.
#pragma once

#include "account/AtRestEnvelope.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "composer/clipboard/ClipboardHistory.h"
#include "composer/clipboard/ClipboardHistoryFile.h"
#include "composer/clipboard/ClipboardSource.h"
#include "platform/insert/InsertPlatform.h"

#include <QtCore/QTemporaryDir>

#include <memory>

/// The clipboard as both the history reads it and the screen writes it.
struct FakeClipboard final : ClipboardSource, Pasteboard {
    qint64 count = 0;
    ClipboardHistoryLogic::ClipboardContents now;

    void copy(const QString &text, QStringList extraTypes = {}, QByteArray marker = {})
    {
        now = { QStringList { QStringLiteral("text/plain") } + extraTypes, std::move(marker), text };
        ++count;
    }
    void copyWithoutText()
    {
        now = { { QStringLiteral("image/png") }, {}, std::nullopt };
        ++count;
    }

    qint64 changeCount() override { return count; }
    ClipboardHistoryLogic::ClipboardContents contents() override { return now; }

    QList<PasteboardItem> snapshot() override { return {}; }
    void writeText(const QString &text, bool transient) override
    {
        if (transient)
            copy(text, { QStringLiteral("x-kde-passwordManagerHint") }, "secret");
        else
            copy(text);
    }
    void restore(const QList<PasteboardItem> &) override { copyWithoutText(); }
};

inline AtRestKey fixedKey()
{
    return *AtRestKey::fromBytes(QByteArray(AtRestKey::size, '\x2a'));
}

inline std::shared_ptr<ClipboardHistoryFile> sealedFile(const QString &path)
{
    return std::make_shared<ClipboardHistoryFile>(
        path, [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, fixedKey()); },
        [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, fixedKey()); });
}

/// One store with everything it needs; `path` empty keeps it off the disk.
struct HistoryFixture {
    QTemporaryDir dir;
    FakeClipboard clipboard;
    ManualClock clock;
    Settings settings { dir.filePath(QStringLiteral("defaults.json")) };
    std::optional<RunningApplication> front;
    std::unique_ptr<ClipboardHistory> history;

    explicit HistoryFixture(const QString &path = {}) { open(path); }
    explicit HistoryFixture(std::shared_ptr<ClipboardHistoryFile> file) { open({}, std::move(file)); }

    /// A store over the file at `path` sealed with the fixed key, or over `file` when given.
    void open(const QString &path, std::shared_ptr<ClipboardHistoryFile> file = {})
    {
        ClipboardHistory::Desktop desktop;
        desktop.clipboard = &clipboard;
        desktop.clock = &clock;
        desktop.settings = &settings;
        desktop.ownPid = 1;
        desktop.frontmost = [this] { return front; };
        history = std::make_unique<ClipboardHistory>(std::move(desktop), file ? std::move(file) : sealedFile(path));
    }

    void setFront(const QString &name) { front = RunningApplication { 50, name, {}, true }; }

    /// One copy noticed by one poll.
    void copy(const QString &text)
    {
        clipboard.copy(text);
        history->checkPasteboard();
    }

    [[nodiscard]] QStringList texts() const
    {
        QStringList out;
        for (const ClipboardEntry &entry : history->entries())
            out << entry.text;
        return out;
    }
};
