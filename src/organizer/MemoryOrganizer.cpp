/*
 * Turns extracted items into plans for where they belong, then files them or queues them for
 * review. A batch first gathers one routing context: related memories, link targets and vault
 * notes recalled for all its items together. Each item is then planned against that context, which
 * settles its category, workspace, duplicates, conflicts and disposition, and dispose() records
 * the placement and acts on the plan. Queued plans can later go through the same planning again.
 * Service pointers may be null, and what was read from a service before a co_await may be out of
 * date after it.
 */
#include "organizer/MemoryOrganizer.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryGraphLogic.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/WorkspaceStore.h"
#include "vault/ObsidianIndex.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecall.h"
#include "vault/VaultRecallLogic.h"
#include "vault/notes/NoteText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace WorkspaceRouterLogic;
using OrganizedNoteLogic::ConflictResolution;
using OrganizedNoteLogic::ExistingNote;

MemoryOrganizer::MemoryOrganizer(Services services)
    : m_services(std::move(services))
{
}

MemoryOrganizer &MemoryOrganizer::shared()
{
    static MemoryOrganizer organizer([] {
        Services services;
        services.workspaces = &WorkspaceStore::shared();
        services.memories = &CloudKitManager::shared();
        services.inbox = &OrganizerInbox::shared();
        services.settings = &Settings::shared();
        services.writer = ObsidianWriter::Services::shared();
        // Given as a function, so making the organizer does not ask for the index; that happens
        // when a placed note is looked up.
        services.index = [] () -> ObsidianIndex & { return ObsidianIndex::shared(); };
        return services;
    }());
    return organizer;
}

bool MemoryOrganizer::vaultConnected() const
{
    return m_services.writer.vault && m_services.writer.vault->isConnected();
}

std::optional<QString> MemoryOrganizer::vaultLocation() const
{
    return m_services.writer.vault ? m_services.writer.vault->location() : std::nullopt;
}

QDateTime MemoryOrganizer::now() const
{
    // A clock set on the writer's services wins, so plans and written notes can share one time
    // source; without it the current UTC time is used.
    return m_services.writer.now ? m_services.writer.now() : QDateTime::currentDateTimeUtc();
}

QCoro::Task<void> MemoryOrganizer::ensureWorkspaces()
{
    // Loading may still leave the list empty, so the callers test for that themselves afterwards.
    if (m_services.workspaces && !m_services.workspaces->isLoaded())
        co_await m_services.workspaces->ensureLoaded();
}

// --- The routing context ----------------------------------------------------------------------

MemoryOrganizer::FoundNeighbours MemoryOrganizer::neighbourKeys(
    const NeighbourInputs &inputs, const QList<ExtractedItem> &items)
{
    // Runs on a worker thread, so it works from the copies in inputs and asks no service. The
    // search starts from seeds: the links the items name, then remembered keys whose terms match
    // an item's text. From there it follows the links between memories.
    FoundNeighbours found;
    if (inputs.memories.isEmpty())
        return found;
    // Terms the caller kept are reused; otherwise they are computed here. Either way they go back
    // in the result, so that the caller can keep them for the next batch.
    found.terms = inputs.terms ? inputs.terms
                               : std::make_shared<const MemoryRecordLogic::MemoryTerms>(
                                     MemoryRecordLogic::memoryTerms(inputs.memories, inputs.records));
    QSet<QString> own;
    for (const ExtractedItem &item : items) {
        if (!item.key.isEmpty())
            own.insert(item.key);
    }
    QStringList seeds;
    QSet<QString> seeded;
    // The set answers whether a key was seen and the list keeps the order of first appearance, so
    // a key that is both linked and matched by text is a seed once.
    const auto addSeed = [&seeds, &seeded](const QString &key) {
        if (!seeded.contains(key)) {
            seeded.insert(key);
            seeds.append(key);
        }
    };
    for (const ExtractedItem &item : items) {
        for (const QString &link : item.links)
            addSeed(link);
    }
    const QHash<QString, qsizetype> ranks
        = MemoryRecordLogic::recencyRanks(CloudKitManager::byRecency(inputs.memories, inputs.touched));
    for (const ExtractedItem &item : items) {
        for (const QString &key : MemoryRecordLogic::candidateKeys(searchText(item), *found.terms, ranks, 4))
            addSeed(key);
    }
    // A batch item that is already remembered would otherwise act as its own evidence. The results
    // are filtered again below, because the walk can reach such a key from another seed.
    seeds.removeIf([&own](const QString &key) { return own.contains(key); });
    if (seeds.isEmpty())
        return found;
    const QStringList keys = inputs.memories.keys();
    const QMap<QString, QStringList> links
        = MemoryRecordLogic::effectiveLinks(inputs.links, inputs.records, QSet<QString>(keys.begin(), keys.end()));
    for (const MemoryGraphLogic::Neighbour &n : MemoryGraphLogic::neighbours(seeds, links, 2, 12)) {
        if (!own.contains(n.key))
            found.neighbours.append(n);
    }
    return found;
}

QCoro::Task<QList<MemoryNeighbour>> MemoryOrganizer::memoryNeighbours(QList<ExtractedItem> items)
{
    if (!m_services.memories)
        co_return QList<MemoryNeighbour>();
    NeighbourInputs inputs;
    inputs.memories = m_services.memories->currentMemories();
    if (inputs.memories.isEmpty())
        co_return QList<MemoryNeighbour>();
    inputs.records = m_services.memories->currentRecords();
    inputs.links = m_services.memories->currentLinks();
    inputs.touched = m_services.memories->currentTouched();
    // The terms kept from the last batch serve while the store still holds the maps they came from.
    if (m_terms.terms && m_terms.memories.isSharedWith(inputs.memories) && m_terms.records.isSharedWith(inputs.records))
        inputs.terms = m_terms.terms;
    // The inputs are moved into the worker, so this copy holds on to the very maps the terms are
    // made from. Reading the store again after the wait could pair the terms with newer maps.
    const NeighbourInputs sent = inputs;
    QFuture<FoundNeighbours> finding
        = QtConcurrent::run([inputs = std::move(inputs), items]() { return neighbourKeys(inputs, items); });
    const FoundNeighbours found = co_await finding;
    // The maps are kept beside their terms for the isSharedWith() test above: while these copies
    // exist, a change to a map sharing their data detaches it, the test fails and the terms are
    // computed anew.
    if (found.terms && found.terms != m_terms.terms)
        m_terms = KeptTerms { sent.memories, sent.records, found.terms };

    // Read after the wait, so the neighbours get the placements of this moment. One without a
    // placement is still returned, with no workspace, and a score that is not finite counts as 0.
    const CloudKitManager::Placements placements = m_services.memories->currentPlacements();
    QList<MemoryNeighbour> result;
    for (const MemoryGraphLogic::Neighbour &n : found.neighbours) {
        const auto placement = placements.constFind(n.key);
        result.append(MemoryNeighbour { n.key,
            placement != placements.cend() ? std::optional<QUuid>(placement->workspaceID) : std::nullopt,
            std::isfinite(n.score) ? n.score : 0.0, n.reason });
    }
    co_return result;
}

// Gives each memory key the text a link to it should point at: the file name of its placed note,
// or else a slug made from the record's title or the key's own words. Only the last suffix of the
// file name is cut, so "Work/Plan v1.2.md" gives "Plan v1.2".
QMap<QString, QString> MemoryOrganizer::relationshipTargets() const
{
    QMap<QString, QString> targets;
    if (!m_services.memories)
        return targets;
    const CloudKitManager::Memories memories = m_services.memories->currentMemories();
    const CloudKitManager::Placements placements = m_services.memories->currentPlacements();
    const CloudKitManager::Records records = m_services.memories->currentRecords();
    for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
        const QString &key = it.key();
        if (key.isEmpty())
            continue;
        const auto placement = placements.constFind(key);
        if (placement != placements.cend() && placement->notePath) {
            const QString name = QFileInfo(*placement->notePath).completeBaseName().trimmed();
            if (!name.isEmpty()) {
                targets.insert(key, name);
                continue;
            }
        }
        const auto record = records.constFind(key);
        const QString words = record != records.cend() ? record->title : memoryKeySlug(key).replace(u'_', u' ');
        targets.insert(key, NoteText::slug(words));
    }
    return targets;
}

// Makes one query for the whole batch. While the joined text stays within recallTermLimit terms it
// is used as it is. Above that, the texts give one term each per round, so a long first text
// cannot crowd out the others: with a limit of 3, the terms a, b, c and d, e give "a d b".
QString MemoryOrganizer::batchRecallQuery(const QStringList &texts)
{
    const QString joined = texts.join(u'\n');
    if (VaultRecallLogic::queryTerms(joined).size() <= recallTermLimit)
        return joined;
    QList<QStringList> terms;
    terms.reserve(texts.size());
    for (const QString &text : texts)
        terms.append(VaultRecallLogic::queryTerms(text));
    QStringList chosen;
    QSet<QString> taken;
    for (qsizetype round = 0; chosen.size() < recallTermLimit; ++round) {
        bool any = false;
        for (const QStringList &words : std::as_const(terms)) {
            if (round >= words.size())
                continue;
            any = true;
            // A word that was already taken uses up this text's turn in the round: the terms a, b
            // and a, c give a, then b and c in the second round.
            if (!taken.contains(words[round])) {
                taken.insert(words[round]);
                chosen.append(words[round]);
                if (chosen.size() == recallTermLimit)
                    break;
            }
        }
        // No text had a term left for this round. Without this exit, texts with fewer distinct
        // terms than the limit would keep the loop running.
        if (!any)
            break;
    }
    return chosen.join(u' ');
}

QCoro::Task<MemoryOrganizer::RoutingContext> MemoryOrganizer::routingContext(QList<ExtractedItem> items)
{
    RoutingContext context;
    auto neighbouring = memoryNeighbours(items);
    context.memoryNeighbours = co_await neighbouring;
    context.relationshipTargets = relationshipTargets();
    // Without a connected vault or a recall service the memory part of the context still counts;
    // the note lists just stay empty.
    if (!vaultConnected() || !m_services.writer.recall)
        co_return context;
    QStringList texts;
    for (const ExtractedItem &item : items)
        texts.append(searchText(item));
    // The routing runs here, so it may read every note; no tool result quotes what it saw.
    auto recalling = m_services.writer.recall->recallFromVault(batchRecallQuery(texts), true);
    const VaultRecallHits found = co_await recalling;
    // One note can be hit in several chunks. Each hit counts as a routing neighbour, but only the
    // first makes an existing note, so the text compared for duplicates is that chunk's and not
    // the whole note's.
    for (const VaultHit &hit : found.hits) {
        context.noteNeighbours.append(
            NoteNeighbour { hit.chunk.path, hit.chunk.title, std::isfinite(hit.score) ? hit.score : 0.0, hit.chunk.tags });
        if (!context.recalledPaths.contains(hit.chunk.path)) {
            context.recalledPaths.insert(hit.chunk.path);
            context.existingNotes.append(ExistingNote { hit.chunk.path, hit.chunk.title, hit.chunk.text, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt });
        }
    }
    // Every item of the batch is matched against these: their words are split once.
    context.existingNotes = OrganizedNoteLogic::withWords(std::move(context.existingNotes));
    co_return context;
}

QCoro::Task<std::optional<ExistingNote>> MemoryOrganizer::placedNote(ExtractedItem item, QSet<QString> recalledPaths)
{
    // Finds the note this memory was filed in before, when the recall did not bring it already, so
    // that the duplicate and conflict checks can see it. A note without chunks in the index counts
    // as not found.
    if (item.key.isEmpty() || !vaultConnected() || !m_services.memories || !m_services.index)
        co_return std::nullopt;
    const CloudKitManager::Placements placements = m_services.memories->currentPlacements();
    const auto placement = placements.constFind(item.key);
    if (placement == placements.cend() || !placement->notePath || recalledPaths.contains(*placement->notePath))
        co_return std::nullopt;
    const QString path = *placement->notePath;
    const std::optional<MemoryCategory> category = MemoryCategories::fromRawName(placement->category.value_or(QString()));
    auto reading = m_services.index().run([path](ObsidianIndexDatabase &db) { return db.chunks(path); });
    const QList<VaultCandidate> chunks = co_await reading;
    if (chunks.isEmpty())
        co_return std::nullopt;
    // Unlike the recalled notes, this one carries a key and perhaps a category, because the
    // placement tells which memory it belongs to. Its title and text are those of the first chunk.
    co_return ExistingNote { path, chunks.first().chunk.title, chunks.first().chunk.text, item.key, category,
        std::nullopt, std::nullopt };
}

// --- Planning ---------------------------------------------------------------------------------

QCoro::Task<std::optional<OrganizationPlan>> MemoryOrganizer::plan(ExtractedItem item, MemoryCategory defaultCategory,
    std::optional<QUuid> workspaceID, std::optional<MemoryCategory> category,
    std::optional<OrganizationPlan::UserChoice> userChoice, RoutingContext context)
{
    // Works out the plan for one item without filing or queueing anything; the result is empty
    // when there is no workspace or none is chosen. A given category replaces the classification,
    // and a given workspace id goes into the routing signals. The user's choice does not steer
    // anything here: it is stored in the plan so that replanInbox() can apply it again.
    if (!m_services.workspaces || m_services.workspaces->workspaces().isEmpty())
        co_return std::nullopt;
    auto placing = placedNote(item, context.recalledPaths);
    const std::optional<ExistingNote> placed = co_await placing;
    QList<ExistingNote> existing = context.existingNotes;
    if (placed)
        existing.append(*placed);
    const RoutingSignals signals { context.noteNeighbours, context.memoryNeighbours, workspaceID };
    const bool onDevice = m_services.settings && m_services.settings->value(SettingsKeys::localLLMInstalled);

    Classification classified;
    // A category given by the user has confidence 1.0, so it never lowers the plan's confidence
    // below that of the workspace decision.
    if (category)
        classified = { *category, u"you filed it as a "_s + MemoryCategories::rawName(*category), 1.0 };
    else
        classified = classify(item, defaultCategory);

    // Read afresh: the list may have changed while the placed note was read.
    const QList<Workspace> workspaces = m_services.workspaces->workspaces();
    const std::optional<RoutingDecision> decision = decide(item, classified.category, workspaces, signals);
    if (!decision)
        co_return std::nullopt;
    // The decision names the workspace by id, so it is looked up in the same list that decide()
    // was given. The reference taken below points into this local copy and stays valid until the
    // plan is returned.
    const auto found = std::find_if(
        workspaces.cbegin(), workspaces.cend(), [&decision](const Workspace &w) { return w.id == decision->workspaceID; });
    if (found == workspaces.cend())
        co_return std::nullopt;
    const Workspace &workspace = *found;

    const std::optional<OrganizedNoteLogic::DuplicateMatch> duplicate
        = OrganizedNoteLogic::findDuplicate(item.title, item.summary, item.key, existing);
    const std::optional<OrganizedNoteLogic::ConflictMatch> conflict
        = OrganizedNoteLogic::findConflict(item.title, item.summary, item.key, existing);
    const ProcessingLocality processing = locality(workspace, onDevice);
    // The weaker judgement counts: 0.9 for the category and 0.6 for the workspace give 0.6 before
    // the clamp.
    double confidence = std::min(classified.confidence, decision->confidence);
    // A non-finite confidence would be stored as null and make the whole inbox unreadable.
    confidence = std::isfinite(confidence) ? std::clamp(confidence, confidenceFloor, 1.0) : confidenceFloor;

    const Disposition disposed = disposition(workspace,
        DispositionInput { processing, conflict, duplicate, item.detectedSecrets, classified.category,
            decision->wasExplicit, confidence });
    std::optional<QString> existingNotePath;
    // A path is set only for an entity category in a workspace that allows merging. In other cases
    // the duplicate is still recorded in the plan, but no existing note is named as the one to add
    // to.
    if (duplicate && isEntityCategory(classified.category) && workspace.organization.mergeIntoExistingEntities)
        existingNotePath = duplicate->path;

    QStringList reasons = decision->reasons;
    reasons.append(classified.reason);
    // When both were found, only the conflict is put into words; the plan carries the two matches
    // either way.
    if (conflict)
        reasons.append(u"conflicts with "_s + conflict->title + u" — "_s + conflict->basis);
    else if (duplicate)
        reasons.append(existingNotePath
                ? QString(u"adding to the existing "_s + duplicate->title + u" rather than a second note"_s)
                : QString(u"similar to "_s + duplicate->title + u" ("_s + duplicate->basis + u")"_s));
    if (disposed.review)
        reasons.append(u"held for review: "_s + reviewReasonText(*disposed.review));

    OrganizationPlan plan;
    // The whole item stays in the plan, because re-planning a queued entry starts again from it.
    plan.item = item;
    plan.workspaceID = workspace.id;
    plan.workspaceName = workspace.name;
    plan.category = classified.category;
    plan.destinationFolder = workspace.destinationFolder(classified.category);
    plan.vaultPath = workspace.vaultPath;
    plan.title = OrganizedNoteLogic::singleLine(item.title);
    plan.tags = OrganizedNoteLogic::normalizedTags(
        item.tags + workspace.organization.defaultTags + QStringList { MemoryCategories::rawName(classified.category) });
    plan.links = OrganizedNoteLogic::resolvedLinks(item.links, context.relationshipTargets);
    plan.confidence = confidence;
    plan.reasons = reasons;
    plan.processing = processing;
    plan.detectedSecrets = item.detectedSecrets;
    plan.duplicate = duplicate;
    plan.conflict = conflict;
    plan.disposition = disposed;
    plan.userChoice = userChoice;
    plan.runnerUpWorkspace = decision->runnerUp;
    // Each excluded workspace is kept as one line of name and reason, so the plan can explain a
    // rejection without looking the workspace up again.
    for (const ExcludedWorkspace &excluded : decision->excluded)
        plan.excludedWorkspaces.append(excluded.name + u": "_s + excluded.reason);
    plan.existingNotePath = existingNotePath;
    co_return plan;
}

// --- Item entries -----------------------------------------------------------------------------

QCoro::Task<QList<OrganizationPlan>> MemoryOrganizer::organizeAll(QList<ExtractedItem> items, MemoryCategory defaultCategory)
{
    // One context serves the whole batch, while planning and disposing go item by item in the
    // given order. The result can be shorter than the input, since an item that no workspace took
    // is logged and skipped.
    QList<OrganizationPlan> plans;
    if (items.isEmpty())
        co_return plans;
    // A single item takes the path of organize(), which loads the workspaces and gathers the
    // context itself.
    if (items.size() == 1) {
        auto organizing = organize(items.first(), defaultCategory, std::nullopt);
        const std::optional<OrganizationPlan> one = co_await organizing;
        if (one)
            plans.append(*one);
        co_return plans;
    }
    co_await ensureWorkspaces();
    if (!m_services.workspaces || m_services.workspaces->workspaces().isEmpty())
        co_return plans;
    auto gathering = routingContext(items);
    const RoutingContext context = co_await gathering;
    for (const ExtractedItem &item : std::as_const(items)) {
        auto planning = plan(item, defaultCategory, std::nullopt, std::nullopt, std::nullopt, context);
        const std::optional<OrganizationPlan> made = co_await planning;
        if (!made) {
            qCInfo(lcWorkspaces, "No workspace accepted an item — nothing was filed.");
            continue;
        }
        // Awaited before the next item is planned, so placements and notes of a batch are written
        // one after another.
        auto disposing = dispose(*made, item);
        co_await disposing;
        plans.append(*made);
    }
    co_return plans;
}

// Plans and disposes of one item, optionally for a given workspace. The returned plan tells what
// was decided, not that a note exists: it is also returned when it was queued for review or when
// the organizer setting is off.
QCoro::Task<std::optional<OrganizationPlan>> MemoryOrganizer::organize(
    ExtractedItem item, MemoryCategory defaultCategory, std::optional<QUuid> workspaceID)
{
    co_await ensureWorkspaces();
    std::optional<OrganizationPlan> made;
    if (m_services.workspaces && !m_services.workspaces->workspaces().isEmpty()) {
        auto gathering = routingContext({ item });
        const RoutingContext context = co_await gathering;
        auto planning = plan(item, defaultCategory, workspaceID, std::nullopt, std::nullopt, context);
        made = co_await planning;
    }
    if (!made) {
        qCInfo(lcWorkspaces, "No workspace accepted an item — nothing was filed.");
        co_return std::nullopt;
    }
    auto disposing = dispose(*made, item);
    co_await disposing;
    co_return made;
}

QCoro::Task<void> MemoryOrganizer::dispose(OrganizationPlan plan, ExtractedItem item)
{
    // The placement comes before the setting is looked at, so a memory with a key learns its
    // workspace and category even while the organizer is switched off. An item without a key has
    // no memory to place.
    if (!item.key.isEmpty() && m_services.memories) {
        auto placing = m_services.memories->updatePlacement(
            MemoryPlacement { plan.workspaceID, MemoryCategories::rawName(plan.category), std::nullopt }, item.key);
        co_await placing;
    }
    if (!m_services.settings || !m_services.settings->value(SettingsKeys::workspaceOrganizerEnabled))
        co_return;
    // From here the plan goes one of two ways: filed at once, or held in the inbox if there is
    // one.
    if (!plan.disposition.isReview()) {
        auto filing = file(plan, std::nullopt);
        (void)co_await filing;
    } else if (m_services.inbox) {
        m_services.inbox->enqueue(plan);
    }
}

// --- Re-planning ------------------------------------------------------------------------------

QCoro::Task<void> MemoryOrganizer::replanInbox(std::optional<QUuid> naming)
{
    // Plans the queued items again and replaces those plans that come out different. With a
    // workspace id given, only the entries that concern that workspace are looked at; without one,
    // the whole inbox is.
    if (!m_services.inbox || !m_services.workspaces)
        co_return;
    QList<InboxItem> pending = m_services.inbox->pendingItems();
    if (naming) {
        pending.removeIf([&naming](const InboxItem &queued) {
            const std::optional<OrganizationPlan::UserChoice> &choice = queued.plan.userChoice;
            // An entry stays if either its plan or the user's choice names the workspace: one the
            // user sent there may at present be planned for another, and this run can bring it
            // back.
            return queued.plan.workspaceID != *naming && !(choice && choice->workspaceID == naming);
        });
    }
    if (pending.isEmpty())
        co_return;
    co_await ensureWorkspaces();
    if (m_services.workspaces->workspaces().isEmpty())
        co_return;
    QList<ExtractedItem> items;
    for (const InboxItem &queued : pending)
        items.append(queued.plan.item);
    auto gathering = routingContext(items);
    const RoutingContext context = co_await gathering;
    long changed = 0;
    for (const InboxItem &queued : pending) {
        const std::optional<OrganizationPlan::UserChoice> choice = queued.plan.userChoice;
        std::optional<QUuid> explicitID;
        // A chosen workspace that no longer exists is not passed on, which leaves the routing free
        // to pick another. The choice itself still goes into the new plan.
        if (choice && choice->workspaceID && m_services.workspaces->workspace(*choice->workspaceID))
            explicitID = choice->workspaceID;
        // The category planned last time serves as the default for a fresh classification. One the
        // user chose is also passed as given, so classification is skipped.
        MemoryCategory fallback = queued.plan.category;
        std::optional<MemoryCategory> given;
        if (choice && choice->category) {
            fallback = *choice->category;
            given = choice->category;
        }
        auto planning = plan(queued.plan.item, fallback, explicitID, given, choice, context);
        const std::optional<OrganizationPlan> made = co_await planning;
        // An item that cannot be planned now keeps its queued plan, and an equal plan is not
        // written again.
        if (!made || *made == queued.plan)
            continue;
        // The list above is a copy, and the entry may have left the inbox while its plan was being
        // made. The current state is therefore searched by id, with no co_await between this test
        // and the update.
        const bool stillThere = std::any_of(m_services.inbox->state().pending.cbegin(),
            m_services.inbox->state().pending.cend(), [&queued](const InboxItem &i) { return i.id == queued.id; });
        if (!stillThere)
            continue;
        m_services.inbox->updatePlan(queued.id, *made);
        ++changed;
    }
    if (changed > 0)
        qCInfo(lcWorkspaces, "Re-planned %ld queued item(s) after a workspace change.", changed);
}
