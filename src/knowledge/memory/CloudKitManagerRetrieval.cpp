// The store's read-only retrieval: the memory block of a turn and the memory search, ranked off
// the main thread over the memories remote models may see.
#include "knowledge/memory/CloudKitManager.h"

#include "knowledge/memory/MemoryRetrievalLogic.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>

#include <QCoroFuture>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

/// What both retrieval calls take from the store on the main thread.
struct RetrievalInputs {
    CloudKitManager::Memories values;
    CloudKitManager::Records records;
    CloudKitManager::Touched touched;
    // Position of each key in the store's memoriesByRecency() list, so a smaller number means
    // nearer its front.
    QHash<QString, qint64> recency;
    // Each entry holds the text its vector was made from, which is how a stale vector is
    // recognised.
    QHash<QString, MemoryVector> cached;
    /// A copy of the store's ranking cache; the work hands it back brought up to date.
    MemoryRetrievalLogic::RankingCache ranking;
};

using Vectors = QHash<QString, MemoryVector>;

/// One memory per entry of the inputs, each with its vector (the cached one while its text is
/// unchanged); the vectors used go into `newVectors`.
QList<MemoryRetrievalLogic::Memory> buildRetrievalMemories(
    const RetrievalInputs &inputs, Vectors &newVectors, const CloudKitManager::Embedding &embedding)
{
    QList<MemoryRetrievalLogic::Memory> memories;
    memories.reserve(inputs.values.size());
    for (auto it = inputs.values.cbegin(); it != inputs.values.cend(); ++it) {
        MemoryRetrievalLogic::Memory memory;
        memory.key = it.key();
        memory.text = it.value();
        const auto cached = inputs.cached.constFind(memory.key);
        // The text has to match, not just the key: a memory rewritten under the same key gets a
        // new vector here.
        if (cached != inputs.cached.cend() && cached->text == memory.text)
            memory.vector = cached->vector;
        else if (embedding)
            memory.vector = embedding(memory.text);
        // This map starts empty and later replaces the store's vector cache, so keys that are not
        // in these inputs drop out of it.
        newVectors.insert(memory.key, { memory.text, memory.vector });
        const auto record = inputs.records.constFind(memory.key);
        // A record's own time wins; the touched time serves only memories without a record, and
        // with neither the field keeps its default.
        if (record != inputs.records.cend()) {
            memory.record = *record;
            memory.updatedAt = record->updatedAt;
        } else if (const auto touched = inputs.touched.constFind(memory.key); touched != inputs.touched.cend()) {
            memory.updatedAt = *touched;
        }
        // A key missing from the recency list gets the largest rank, which puts it behind each
        // listed one.
        memory.recencyRank = inputs.recency.value(memory.key, std::numeric_limits<qint64>::max());
        memories.append(std::move(memory));
    }
    return memories;
}

// The worker never touches the store. It returns the new vectors and the ranking cache with its
// result, and the coroutine writes them back after the wait.
struct ContextWork {
    std::optional<MemoryRetrievalLogic::Rendered> rendered;
    Vectors vectors;
    MemoryRetrievalLogic::RankingCache ranking;
};

// Same arrangement as ContextWork, with the finished search outcome in place of a rendered block.
struct SearchWork {
    MemorySearchOutcome outcome;
    Vectors vectors;
    MemoryRetrievalLogic::RankingCache ranking;
};

} // namespace

// Drops memories that belong to a hidden workspace. Both retrieval calls start from this list, so
// a hidden memory never reaches ranking or the reply.
CloudKitManager::Memories CloudKitManager::visibleMemories() const
{
    Memories memories = currentMemories();
    // The callback may be unset; that counts as no hidden workspaces, and the filter is skipped.
    const QSet<QUuid> hidden = m_privateWorkspaces ? m_privateWorkspaces() : QSet<QUuid>();
    if (hidden.isEmpty())
        return memories;
    QHash<QString, QUuid> workspaces;
    const Placements placements = currentPlacements();
    for (auto it = placements.cbegin(); it != placements.cend(); ++it)
        workspaces.insert(it.key(), it->workspaceID);
    memories.removeIf([&](const auto &entry) {
        return !MemoryRetrievalLogic::isMemoryVisible(entry.key(), workspaces, hidden);
    });
    return memories;
}

namespace {

// Gathers the inputs before the work leaves the calling thread. It also changes the store, because
// the ranking cache is taken out of it.
std::optional<RetrievalInputs> retrievalInputs(CloudKitManager &store, const QSet<QString> &excluding)
{
    RetrievalInputs inputs;
    inputs.values = store.visibleMemories();
    inputs.values.removeIf([&](const auto &entry) { return excluding.contains(entry.key()); });
    // This return comes before the ranking cache is taken, so a call with nothing to rank leaves
    // the store's cache in place.
    if (inputs.values.isEmpty())
        return std::nullopt;
    inputs.records = store.currentRecords();
    inputs.touched = store.currentTouched();
    const QStringList byRecency = store.memoriesByRecency();
    for (qsizetype i = 0; i < byRecency.size(); ++i) {
        // The first occurrence wins: a list of a, b, a gives a rank 0 and b rank 1.
        if (!inputs.recency.contains(byRecency[i]))
            inputs.recency.insert(byRecency[i], i);
    }
    inputs.cached = store.memoryVectorCache();
    // The cache is moved out and an empty one left behind. Until the work hands it back, another
    // call that starts in between begins with an empty ranking cache.
    inputs.ranking = std::exchange(store.rankingCache(), {});
    return inputs;
}

} // namespace

// The parameters are taken by value because the coroutine outlives the caller's expression. Keys
// in `coveredKeys` are left out before ranking.
QCoro::Task<std::optional<MemoryTurnContext>> CloudKitManager::memoryContext(
    QString query, std::optional<QString> context, bool firstPerson, QSet<QString> coveredKeys)
{
    std::optional<RetrievalInputs> inputs = retrievalInputs(*this, coveredKeys);
    if (!inputs)
        co_return std::nullopt;
    // The store may be destroyed while the ranking runs, and this pointer is how the code after
    // the wait finds out.
    QPointer<CloudKitManager> self(this);
    const Embedding embedding = m_embedding;
    // The lambda owns its inputs and its copy of the embedding, so it needs nothing from `this`.
    // It is mutable so that the ranking cache can be moved out of the captured inputs.
    QFuture<ContextWork> ranking
        = QtConcurrent::run([inputs = std::move(*inputs), embedding, query, context, firstPerson]() mutable {
              ContextWork work;
              work.ranking = std::move(inputs.ranking);
              const QList<MemoryRetrievalLogic::Memory> memories = buildRetrievalMemories(inputs, work.vectors, embedding);
              const std::optional<QList<float>> queryVector = embedding ? embedding(query) : std::nullopt;
              const MemoryRetrievalLogic::Selection selection = MemoryRetrievalLogic::turnSelection(
                  query, context, queryVector, memories, firstPerson, &work.ranking);
              work.ranking.prune();
              work.rendered = MemoryRetrievalLogic::renderBlock(
                  selection.standing, selection.relevant, selection.coversAll, memories);
              return work;
          });
    ContextWork work = co_await ranking;
    // No member may be touched before this check.
    if (!self)
        co_return std::nullopt;
    // The caches are stored before the rendered block is checked, so vectors computed for a turn
    // without a block are still kept.
    m_vectorCache = std::move(work.vectors);
    m_rankingCache = std::move(work.ranking);
    if (!work.rendered)
        co_return std::nullopt;
    MemoryTurnContext turn;
    turn.block = work.rendered->text;
    // Placements are read after the wait, so the note paths reflect the store as it is now. Only
    // keys that made it into the block count.
    const Placements placements = currentPlacements();
    for (const QString &key : std::as_const(work.rendered->keys)) {
        const auto placed = placements.constFind(key);
        if (placed != placements.cend() && placed->notePath)
            turn.notePaths.insert(*placed->notePath);
    }
    co_return turn;
}

QCoro::Task<MemorySearchOutcome> CloudKitManager::searchMemories(QString query, int limit)
{
    std::optional<RetrievalInputs> inputs = retrievalInputs(*this, {});
    // With no visible memories there is nothing to run, yet the caller still gets a result text,
    // built from empty lists and a count of 0.
    if (!inputs)
        co_return MemorySearchOutcome { MemoryRetrievalLogic::searchResultText({}, query, {}, 0), {} };
    QPointer<CloudKitManager> self(this);
    const Embedding embedding = m_embedding;
    QFuture<SearchWork> searching = QtConcurrent::run([inputs = std::move(*inputs), embedding, query, limit]() mutable {
        SearchWork work;
        work.ranking = std::move(inputs.ranking);
        const QList<MemoryRetrievalLogic::Memory> memories = buildRetrievalMemories(inputs, work.vectors, embedding);
        // An empty query is not embedded; searchKeys then gets no query vector.
        const std::optional<QList<float>> queryVector
            = (embedding && !query.isEmpty()) ? embedding(query) : std::nullopt;
        const QStringList ranked = MemoryRetrievalLogic::searchKeys(query, queryVector, memories, limit, &work.ranking);
        const qsizetype usable = MemoryRetrievalLogic::usableMemories(memories, &work.ranking).size();
        work.ranking.prune();
        work.outcome.text = MemoryRetrievalLogic::searchResultText(ranked, query, memories, usable);
        const QHash<QString, MemoryRetrievalLogic::Memory> byKey = MemoryRetrievalLogic::memoriesByKey(memories);
        // Hits keep the ranked order, and a key without a matching memory is skipped.
        for (const QString &key : ranked) {
            const auto found = byKey.constFind(key);
            if (found != byKey.cend())
                work.outcome.hits.append({ found->key, found->text });
        }
        return work;
    });
    SearchWork work = co_await searching;
    // The outcome was built entirely in the worker, so it is returned even when the store is gone;
    // only the cache update is skipped.
    if (self) {
        m_vectorCache = std::move(work.vectors);
        m_rankingCache = std::move(work.ranking);
    }
    co_return work.outcome;
}
