// Filing a note beside similar notes: the folder most of the vault's similar notes live in, when
// they agree clearly enough, and tags spelled the way the vault spells them.
#pragma once

#include "conversation/ReviewFlowDrafts.h"
#include "vault/VaultRecallLogic.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace VaultAutoFiler {

inline constexpr int keptVoters = 12;
inline constexpr int popularTagsAdded = 3;
inline constexpr int suggestedTagLimit = 5;

/// One similar note.
struct Voter {
    QString path;
    QString title;
    QStringList tags;
    /// The best recall score of the note's hits, at least 0.
    double weight = 0;
    friend bool operator==(const Voter &, const Voter &) = default;
};

struct Choice {
    NoteDestination destination;
    QStringList tags;
    /// The titles of the voters in the winning folder; empty when the fallback was taken.
    QStringList supportingTitles;
    friend bool operator==(const Choice &, const Choice &) = default;
};

[[nodiscard]] Choice choose(const QList<VaultHit> &hits, const QStringList &tags, const NoteDestination &fallback,
    const QStringList &excludedFolders, int indexedNoteCount);
/// "3 similar notes in Projects"; none unless a folder won.
[[nodiscard]] std::optional<QString> rationale(const NoteDestination &destination, const QStringList &supportingTitles);
[[nodiscard]] QList<Voter> voters(const QList<VaultHit> &hits);
[[nodiscard]] QHash<QString, int> tagCounts(const QList<Voter> &voters);
[[nodiscard]] QStringList suggestedTags(const QStringList &tags, const QHash<QString, int> &counts);
[[nodiscard]] QString canonicalTag(const QString &key, const QHash<QString, int> &counts);
[[nodiscard]] std::optional<QString> winningFolder(const QList<Voter> &voters, int indexedNoteCount);

} // namespace VaultAutoFiler
