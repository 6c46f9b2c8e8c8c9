// The vault tools sent to the model: search_vault, read_note and save_note. Their specifications,
// input readers and result texts.
#pragma once

#include "vault/VaultRecall.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace NoteDrafter {
/// A tag key: trimmed, leading "#" removed, runs of white space turned into "-", lower-cased.
[[nodiscard]] QString cleanTag(const QString &tag);
} // namespace NoteDrafter

namespace VaultToolLogic {

inline constexpr qsizetype titleLimit = 80;
inline constexpr qsizetype bodyLimit = 2000;
inline constexpr int tagLimit = 5;
inline constexpr int shownHits = 6;
inline constexpr qsizetype excerptLimit = 700;
inline constexpr qsizetype readLimit = 6000;

struct SaveNoteInput {
    QString title;
    QString body;
    QStringList tags;
    std::optional<QString> folder;
    friend bool operator==(const SaveNoteInput &, const SaveNoteInput &) = default;
};

struct SearchInput {
    QString query;
    std::optional<QString> tag;
};

/// search_vault, read_note and save_note, in this order.
[[nodiscard]] QList<QJsonObject> toolSpecs();
[[nodiscard]] std::optional<SearchInput> query(const QJsonObject &input);
[[nodiscard]] std::optional<QString> path(const QJsonObject &input);
[[nodiscard]] std::optional<SaveNoteInput> saveNoteInput(const QJsonObject &input);
[[nodiscard]] QString searchResultText(const QList<VaultHit> &hits, const QString &query, const std::optional<QString> &tag);
[[nodiscard]] QString hitBlock(const VaultHit &hit);
[[nodiscard]] QString excerpt(const QString &chunkText);
[[nodiscard]] QString readNoteText(const QString &path, const QList<ObsidianChunk> &chunks);

} // namespace VaultToolLogic
