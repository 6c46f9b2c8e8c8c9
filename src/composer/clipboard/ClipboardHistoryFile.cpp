#include "composer/clipboard/ClipboardHistoryFile.h"

#include "account/AtRestEnvelope.h"
#include "base/AppPaths.h"
#include "composer/clipboard/ClipboardHistory.h"

using namespace Qt::StringLiterals;

ClipboardHistoryFile::ClipboardHistoryFile(QString path, Seal seal, Seal open)
    : m_file(std::move(path), std::move(seal), std::move(open), u"ClipboardHistoryFile"_s,
        { &lcClipboard(), "clipboard history", "clipboard history" })
{
}

ClipboardHistoryFile::~ClipboardHistoryFile() = default;

std::shared_ptr<ClipboardHistoryFile> ClipboardHistoryFile::standard()
{
    return std::make_shared<ClipboardHistoryFile>(
        AppPaths::dataFile(fileName), [](const QString &text) { return AtRestEnvelope::seal(text); },
        [](const QString &text) { return AtRestEnvelope::open(text); });
}

QCoro::Task<QList<ClipboardEntry>> ClipboardHistoryFile::load()
{
    auto entries = std::make_shared<std::optional<QList<ClipboardEntry>>>();
    SealedFile::Decode decode = [entries](const QByteArray &json) {
        *entries = ClipboardEntry::decodeList(json);
        return entries->has_value();
    };
    co_await m_file.load(std::move(decode));
    co_return entries->value_or(QList<ClipboardEntry>());
}

QCoro::Task<void> ClipboardHistoryFile::save(QList<ClipboardEntry> entries, qint64 generation)
{
    SealedFile::Encode encode = [entries = std::move(entries)]() -> std::optional<QByteArray> {
        return entries.isEmpty() ? std::nullopt : std::optional(ClipboardEntry::encodeList(entries));
    };
    co_await m_file.save(std::move(encode), generation);
}
