#include "composer/clipboard/ClipboardHistoryFile.h"

#include "account/AtRestEnvelope.h"
#include "base/AppPaths.h"
#include "composer/clipboard/ClipboardHistory.h"

using namespace Qt::StringLiterals;

ClipboardHistoryFile::ClipboardHistoryFile(QString path, Seal seal, Seal open, HasKey hasKey)
    : m_file(std::move(path), std::move(seal), std::move(open), u"ClipboardHistoryFile"_s,
        { &lcClipboard(), "clipboard history", "clipboard history" }, std::move(hasKey))
{
}

ClipboardHistoryFile::~ClipboardHistoryFile() = default;

std::shared_ptr<ClipboardHistoryFile> ClipboardHistoryFile::standard()
{
    return std::make_shared<ClipboardHistoryFile>(
        AppPaths::dataFile(fileName), [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
        [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); }, [] { return atRestKey().has_value(); });
}

QCoro::Task<std::optional<QList<ClipboardEntry>>> ClipboardHistoryFile::load()
{
    auto entries = std::make_shared<std::optional<QList<ClipboardEntry>>>();
    SealedFile::Decode decode = [entries](const QByteArray &json) {
        *entries = ClipboardEntry::decodeList(json);
        return entries->has_value();
    };
    if (co_await m_file.load(std::move(decode)) == SealedFile::LoadResult::waitingForKey)
        co_return std::nullopt;
    co_return entries->value_or(QList<ClipboardEntry>());
}

QCoro::Task<SealedFile::SaveResult> ClipboardHistoryFile::save(QList<ClipboardEntry> entries, qint64 generation)
{
    SealedFile::Encode encode = [entries = std::move(entries)]() -> std::optional<QByteArray> {
        return entries.isEmpty() ? std::nullopt : std::optional(ClipboardEntry::encodeList(entries));
    };
    co_return co_await m_file.save(std::move(encode), generation);
}
