// The one-time placement of the memories that existed before workspaces did.
#include "organizer/WorkspaceStore.h"

#include "base/json/JsonCoding.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "knowledge/memory/CloudKitManager.h"
#include "organizer/WorkspaceRouterLogic.h"

// Collects links in both directions, without the key itself and without repeats. If a links to b
// and c links to a, the result for a is b, then c.
QStringList WorkspaceStore::linkedKeys(const QString &key, const QMap<QString, QStringList> &links)
{
    QStringList keys;
    const auto add = [&keys, &key](const QString &other) {
        if (other != key && !keys.contains(other))
            keys.append(other);
    };
    for (const QString &other : links.value(key))
        add(other);
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        if (it.value().contains(key))
            add(it.key());
    }
    return keys;
}

// Works in two passes: each memory is first routed by its own content, then moved if most of its
// linked memories went elsewhere. No workspaces gives an empty map.
QMap<QString, QUuid> WorkspaceStore::memoryAssignments(
    const QMap<QString, QString> &memories, const QMap<QString, QStringList> &links, const QList<Workspace> &workspaces)
{
    QMap<QString, QUuid> first;
    if (workspaces.isEmpty())
        return first;
    const auto defaultOne
        = std::find_if(workspaces.cbegin(), workspaces.cend(), [](const Workspace &w) { return w.isDefault; });
    // Used when decide() returns none because every workspace excludes the memory, so each memory
    // still gets a place.
    const QUuid fallback = defaultOne != workspaces.cend() ? defaultOne->id : workspaces.first().id;
    for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
        WorkspaceRouterLogic::ExtractedItem item;
        item.key = it.key();
        // Underscores become spaces so that keywords of several words can match: "ann_works_at"
        // then contains "works at".
        item.title = QString(it.key()).replace(u'_', u' ');
        item.summary = it.value();
        item.links = links.value(it.key());
        const MemoryCategory category = WorkspaceRouterLogic::classify(item, MemoryCategory::preference).category;
        const std::optional<WorkspaceRouterLogic::RoutingDecision> decision
            = WorkspaceRouterLogic::decide(item, category, workspaces, {});
        first.insert(it.key(), decision ? decision->workspaceID : fallback);
    }
    // Votes are read from the first pass and moves go into this copy, so the outcome does not
    // depend on the order in which memories are visited.
    QMap<QString, QUuid> result = first;
    for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
        const QStringList neighbours = linkedKeys(it.key(), links);
        if (neighbours.isEmpty())
            continue;
        QMap<QString, std::pair<QUuid, int>> votes;
        for (const QString &n : neighbours) {
            const auto assigned = first.constFind(n);
            // A link to a key that has no memory casts no vote, yet still counts in the number of
            // neighbours.
            if (assigned == first.cend())
                continue;
            auto &vote = votes[JsonCoding::uuidText(*assigned)];
            vote.first = *assigned;
            ++vote.second;
        }
        // Ordered by upper-case id text, so equal votes go to the first.
        std::optional<std::pair<QUuid, int>> winner;
        for (const auto &vote : std::as_const(votes)) {
            if (!winner || vote.second > winner->second)
                winner = vote;
        }
        // Needs more than half of all neighbours: 2 of 3 moves the memory (4 > 3), 2 of 4 does not
        // (4 > 4 fails).
        if (winner && winner->second * 2 > neighbours.size())
            result.insert(it.key(), winner->first);
    }
    return result;
}

QCoro::Task<void> WorkspaceStore::migrateMemoriesIfNeeded(
    QList<Workspace> workspaces, CloudKitManager &memories, Settings &settings)
{
    if (settings.value(SettingsKeys::workspaceMemoryMigrationCompleted))
        co_return;
    auto loading = memories.loadMemories();
    const CloudKitManager::Memories loaded = co_await loading;
    if (loaded.isEmpty()) {
        settings.setValue(SettingsKeys::workspaceMemoryMigrationCompleted, true);
        co_return;
    }
    const CloudKitManager::Placements placements = memories.currentPlacements();
    const QMap<QString, QUuid> assignments = memoryAssignments(loaded, memories.memoryLinks(), workspaces);
    long placed = 0;
    for (auto it = assignments.cbegin(); it != assignments.cend(); ++it) {
        // Placements that already exist are kept, which also lets a repeated run pass over what an
        // earlier one placed.
        if (placements.contains(it.key()))
            continue;
        auto placing = memories.updatePlacement(MemoryPlacement { it.value(), std::nullopt, std::nullopt }, it.key());
        co_await placing;
        ++placed;
    }
    // Set only after the loop, so a run that ends early starts again the next time.
    settings.setValue(SettingsKeys::workspaceMemoryMigrationCompleted, true);
    qCInfo(lcWorkspaces, "Placed %ld pre-existing memories into workspaces; wrote no notes.", placed);
}
