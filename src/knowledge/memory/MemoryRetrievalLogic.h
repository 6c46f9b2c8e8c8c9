// How memories reach a turn and the memory tools: cleaning, ranking, the memory block, the search
// text, and the tool definitions with their argument readers. Pure; safe on any thread.
#pragma once

#include "knowledge/memory/MemoryChange.h"
#include "knowledge/memory/MemoryRecordLogic.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <limits>
#include <optional>

namespace MemoryRetrievalLogic {

/// @brief One stored memory as retrieval sees it; built fresh for every call.
struct Memory {
    QString key;
    QString text;
    std::optional<MemoryRecordLogic::Record> record;
    std::optional<QList<float>> vector;
    /// 0 for the most recently touched memory; the largest value when the key has no position.
    qint64 recencyRank = std::numeric_limits<qint64>::max();
    /// The record's update time, else the last-touched time.
    std::optional<MemoryTime> updatedAt;
};

struct Selection {
    /// Identity and preference memories, at most 6, never also relevant.
    QStringList standing;
    /// The memories that bear on the request, in rank order.
    QStringList relevant;
    /// `relevant` lists every usable memory (1 to 7 of them).
    bool coversAll = false;
    friend bool operator==(const Selection &, const Selection &) = default;
};

struct Rendered {
    QString text;
    /// The keys shown, standing first.
    QStringList keys;
    friend bool operator==(const Rendered &, const Rendered &) = default;
};

struct ScoredKey {
    QString key;
    double score = 0;
};
struct ScoredEntry {
    QString key;
    double score = 0;
    qint64 recencyRank = 0;
};

/// @brief What ranking reads of each memory that its content alone decides (its comparison forms,
/// whether its text is usable and standing, the terms of its searchable text), kept from one call
/// to the next by key: a call reads again only the memories whose text or record changed. One call
/// at a time; a copy may be handed to another thread and back.
class RankingCache {
public:
    struct Entry {
        QString text;
        std::optional<MemoryRecordLogic::Record> record;
        /// normalizedMemoryText of the text.
        QString form;
        /// The recorded fact's identity; empty without a record.
        QString fact;
        /// Neither vague nor of mixed perspective.
        bool usableText = false;
        /// isStanding with identity facts, and with preferences only.
        bool standingWithIdentity = false;
        bool standingPreference = false;
        /// The terms of searchableText, read on first use.
        std::optional<QSet<QString>> terms;
    };
    /// The entry of `memory`, read now unless held for the same key, text and record.
    [[nodiscard]] Entry &entry(const Memory &memory);
    /// The terms of `memory`'s searchable text.
    [[nodiscard]] const QSet<QString> &terms(const Memory &memory);
    /// Forgets the keys not asked for since the last prune.
    void prune();
    [[nodiscard]] qsizetype size() const { return m_entries.size(); }

private:
    QHash<QString, Entry> m_entries;
    QSet<QString> m_asked;
};

// Cleaning and orderings.
/// Memories with a record first, each group by recency; later duplicates (same comparison form,
/// or the same recorded fact) dropped. `cache` (optional) keeps what each memory's content decides.
[[nodiscard]] QList<Memory> deduplicated(const QList<Memory> &memories, RankingCache *cache = nullptr);
/// The deduplicated memories without vague or mixed-perspective texts.
[[nodiscard]] QList<Memory> usableMemories(const QList<Memory> &memories, RankingCache *cache = nullptr);
void sortByRecency(QList<Memory> &memories);
/// Score descending; ties by key in code-point order of the canonical composition.
void sortScoredKeys(QList<ScoredKey> &entries);
/// Score descending; ties by recency rank ascending; stable.
void sortScoredEntries(QList<ScoredEntry> &entries);
/// False only when the key is placed in a workspace of `excluded`.
[[nodiscard]] bool isMemoryVisible(
    const QString &key, const QHash<QString, QUuid> &placementWorkspaces, const QSet<QUuid> &excluded);

// Ranking.
[[nodiscard]] QString searchableText(const Memory &memory);
/// The first memory of each key.
[[nodiscard]] QHash<QString, Memory> memoriesByKey(const QList<Memory> &memories);
/// The same lookup without copies: pointers into `memories`, valid while the list is unchanged.
using MemoryIndex = QHash<QString, const Memory *>;
[[nodiscard]] MemoryIndex memoryIndex(const QList<Memory> &memories);
/// Per memory: the z-score of its cosine similarity to the query, or none (signal off).
[[nodiscard]] QList<std::optional<double>> vectorScores(
    const std::optional<QList<float>> &queryVector, const QList<std::optional<QList<float>>> &vectors);
[[nodiscard]] QStringList rankedKeys(const QString &query, const std::optional<QString> &context,
    const std::optional<QList<float>> &queryVector, const QList<Memory> &memories);
/// At most 3 keys linked to the seeds by record relationships, one per seed.
[[nodiscard]] QStringList linkedKeys(const QStringList &seeds, const QList<Memory> &memories);
[[nodiscard]] Selection turnSelection(const QString &query, const std::optional<QString> &context,
    const std::optional<QList<float>> &queryVector, const QList<Memory> &memories, bool firstPerson,
    RankingCache *cache = nullptr);
[[nodiscard]] bool isFirstPerson(const QString &message, bool force);
[[nodiscard]] QStringList searchKeys(const QString &query, const std::optional<QList<float>> &queryVector,
    const QList<Memory> &memories, qint64 limit, RankingCache *cache = nullptr);

// Rendering.
[[nodiscard]] QSet<QString> contentWords(const QString &text);
[[nodiscard]] QString memoryLine(const Memory &memory, const QHash<QString, Memory> &byKey);
[[nodiscard]] QString memoryLine(const Memory &memory, const MemoryIndex &byKey);
[[nodiscard]] QSet<QString> subsumedKeys(const QStringList &keys, const QHash<QString, Memory> &byKey);
[[nodiscard]] QSet<QString> subsumedKeys(const QStringList &keys, const MemoryIndex &byKey);
[[nodiscard]] std::optional<Rendered> renderBlock(
    const QStringList &standing, const QStringList &relevant, bool coversAll, const QList<Memory> &memories);
[[nodiscard]] QString searchResultText(
    const QStringList &rankedKeys, const QString &query, const QList<Memory> &memories, qsizetype usableCount);

// The memory tools.
enum class ToolKind { remember, updateMemory, forgetMemory, searchMemory };
/// remember, update_memory, forget_memory, search_memory.
[[nodiscard]] const QList<QJsonObject> &toolSpecs();
[[nodiscard]] bool isMemoryRequest(const QString &message);
[[nodiscard]] std::optional<ToolKind> toolKind(const QString &name);
/// The member's text trimmed; none when missing, not text or blank.
[[nodiscard]] std::optional<QString> stringArgument(const QJsonObject &input, const QString &name);
struct SearchArguments {
    QString query;
    int limit = 10;
    friend bool operator==(const SearchArguments &, const SearchArguments &) = default;
};
[[nodiscard]] SearchArguments searchArguments(const QJsonObject &input);
[[nodiscard]] QString changeReply(const MemoryLifecycleLogic::Change &change, bool confirmed);

} // namespace MemoryRetrievalLogic
