/*
 * Holds the second brain's snapshot in memory, reads it from a sealed file and saves it after
 * changes. Until a read succeeds, changes are applied to the shown snapshot and queued as well,
 * then replayed on what the file held. After that, a change alters a copy and passes it to
 * publish(), which swaps it in, signals and saves. Turns and searches await load() and then
 * updateTerms(), so the term index matches the snapshot they read. The coroutines hold a QPointer
 * to the store and test it after a wait, since the store may be destroyed meanwhile.
 */
#include "knowledge/brain/BrainStore.h"

#include "knowledge/memory/MemoryExtractionJob.h"

#include "base/async/Cancellation.h"

#include "account/AtRestEnvelope.h"
#include "account/KeyringWait.h"
#include "account/SealedFile.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/Graphemes.h"
#include "models/ChatEntry.h"
#include "models/OnDeviceLanguageModel.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>

#include <QCoroFuture>
#include <QCoroSignal>

#include <algorithm>

Q_LOGGING_CATEGORY(lcBrain, "tamsorvell.pravel.Brain")

using namespace Qt::StringLiterals;
using BrainLogic::Entity;
using BrainLogic::Episode;
using BrainLogic::Snapshot;

// The file is held by shared_ptr so that a running load or save can keep it alive after the store
// is gone. The key wait gets two ways back into the store: reading again and saving again. The
// memories are held by a QPointer, which turns null if their manager is destroyed first.
BrainStore::BrainStore(const QString &path, CloudKitManager &memories, QObject *parent)
    : QObject(parent)
    , m_file(std::make_shared<SealedFile>(
          path, [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
          [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); }, u"brain file"_s,
          SealedFile::LogLines { &lcBrain(), "second brain", "the second brain" },
          [] { return atRestKey().has_value(); }))
    , m_keyWait(new KeyringWait({ [this] { reloadWithKey(); }, [this] { save(); }, u"the second brain"_s }, this))
    , m_memories(&memories)
    , m_onDevice([] { return OnDeviceLanguageModel::shared(); })
{
}

BrainStore::~BrainStore() = default;

BrainStore &BrainStore::shared()
{
    // Created on first use and never deleted, so no destructor order at exit has to be considered.
    static BrainStore *store = new BrainStore(AppPaths::dataFile(fileName()), CloudKitManager::shared());
    return *store;
}

QString BrainStore::fileName()
{
    return u"brain.dat"_s;
}

bool BrainStore::isEnabled()
{
    return Settings::shared().value(SettingsKeys::secondBrainEnabled);
}

BrainLogic::MemoryTexts BrainStore::memoryTexts() const
{
    // With the manager gone, the texts come from its file instead.
    if (!m_memories)
        return CloudKitManager::loadMemoriesFile();
    return m_memories->currentMemories();
}

// Loading.

QCoro::Task<void> BrainStore::load()
{
    // A read that found no key is tried again when the keyring changes, not at every use.
    if (m_isLoaded || (m_keyWait->loadWaits() && !m_isLoading))
        co_return;
    // A second caller waits for the signal instead of starting another read. runLoad() emits it
    // with or without a key, so the wait ends either way; callers must still check m_isLoaded
    // afterwards.
    if (m_isLoading) {
        co_await qCoro(this, &BrainStore::loadedChanged);
        co_return;
    }
    // Set before the first wait, so that callers arriving during the read take the branch above.
    m_isLoading = true;
    co_await runLoad();
}

// Called by the key wait. It skips the loadWaits() test in load(), which would otherwise turn this
// retry away.
void BrainStore::reloadWithKey()
{
    if (m_isLoaded || m_isLoading)
        return;
    m_isLoading = true;
    QCoro::connect(runLoad(), this, [] {});
}

QCoro::Task<void> BrainStore::runLoad()
{
    QPointer<BrainStore> self(this);
    // Shared between the decoder, which the file calls, and this coroutine, which picks up the
    // result after the wait.
    auto read = std::make_shared<std::optional<Snapshot>>();
    SealedFile::Decode decodeSnapshot = [read](const QByteArray &json) {
        *read = BrainLogic::decode(json);
        return read->has_value();
    };
    // A local owner keeps the file alive through the wait even if the store is destroyed.
    std::shared_ptr<SealedFile> file = m_file;
    const SealedFile::LoadResult result = co_await file->load(std::move(decodeSnapshot));
    if (!self)
        co_return;
    m_keyWait->noteLoad(result);
    if (result == SealedFile::LoadResult::waitingForKey) {
        // The file is read once the keyring gives the key; the changes made meanwhile are kept
        // for that read (and shown now), then saved with what the file holds.
        Snapshot shown;
        // Starts from an empty snapshot. The queue is not emptied, since the same changes must run
        // again on the real content.
        for (const auto &change : std::as_const(m_changesBeforeLoad))
            change(shown);
        if (!m_changesBeforeLoad.isEmpty() || m_clearedBeforeLoad)
            m_keyWait->noteHeldBack();
        m_snapshot = std::move(shown);
        m_isLoading = false;
        Q_EMIT snapshotChanged();
        Q_EMIT loadedChanged();
        co_return;
    }
    // When nothing could be decoded, the store starts from an empty snapshot.
    Snapshot loaded = read->value_or(Snapshot());
    const BrainLogic::MemoryTexts texts = memoryTexts();
    // Brings the loaded content in line with the memories that exist now; a difference is saved
    // below.
    bool changed = BrainLogic::reconcile(loaded, texts);
    Settings &settings = Settings::shared();
    if (m_clearedBeforeLoad) {
        // A clear made while the file was read wins over what it held.
        loaded = Snapshot();
        changed = true;
        // Marks the backfill as done, so a later start doesn't refill what the user cleared.
        settings.setValue(SettingsKeys::secondBrainBackfilled, true);
    } else if (loaded.isEmpty() && !settings.value(SettingsKeys::secondBrainBackfilled)) {
        // Runs only for an empty snapshot whose backfill was never marked done. The mark is set
        // even if the records yield nothing, so this happens once.
        const CloudKitManager::Records records
            = m_memories ? m_memories->currentRecords() : CloudKitManager::loadRecordsFile();
        BrainLogic::backfill(records.values(), loaded, texts);
        settings.setValue(SettingsKeys::secondBrainBackfilled, true);
        qCInfo(lcBrain, "Second brain backfilled from %ld records: %ld things, %ld moments.", long(records.size()),
            long(loaded.entities.size()), long(loaded.episodes.size()));
        changed = !loaded.isEmpty();
    }
    // Runs after the clear and the backfill. clear() empties the queue, so what is left after a
    // clear was made later and must survive it.
    for (const auto &change : std::as_const(m_changesBeforeLoad)) {
        // The copy shows whether a replayed change had an effect; a load that changes nothing
        // writes nothing.
        const Snapshot before = loaded;
        change(loaded);
        changed = changed || loaded != before;
    }
    m_changesBeforeLoad.clear();
    m_clearedBeforeLoad = false;
    m_snapshot = std::move(loaded);
    // save() takes its copy from m_snapshot, so the loaded content has to be in place first.
    if (changed)
        save();
    m_isLoaded = true;
    m_isLoading = false;
    // The term index reads every thing and moment once: on a worker, off the first turn.
    m_termsBuild = QtConcurrent::run(
        [things = m_snapshot.entities, episodes = m_snapshot.episodes, texts = memoryTexts()] {
            // The worker has its own copies of things, episodes and texts, captured on the calling
            // thread, and never touches the store's members.
            BrainLogic::TermIndex index;
            index.update(things, episodes, texts);
            return index;
        });
    // The signals come after the flags, so whoever they wake already finds m_isLoaded true.
    Q_EMIT snapshotChanged();
    Q_EMIT loadedChanged();
}

QCoro::Task<void> BrainStore::updateTerms(BrainLogic::MemoryTexts texts)
{
    if (m_termsBuild.isValid()) {
        QPointer<BrainStore> self(this);
        QFuture<BrainLogic::TermIndex> building = m_termsBuild;
        BrainLogic::TermIndex built = co_await building;
        if (!self)
            co_return;
        // A turn and a search can wait for the same build. The first to resume takes the result
        // and resets the future; the other finds it invalid and leaves m_terms alone, so an older
        // index can't replace a newer one.
        if (m_termsBuild.isValid()) {
            m_termsBuild = {};
            m_terms = std::move(built);
        }
    }
    // Needed even right after a build, which saw the snapshot as it was when the load ended;
    // changes made since are picked up here.
    m_terms.update(m_snapshot.entities, m_snapshot.episodes, texts);
}

// Saving.

void BrainStore::publish(Snapshot snapshot)
{
    // Swapped in before the signal, so listeners read the new content.
    m_snapshot = std::move(snapshot);
    Q_EMIT snapshotChanged();
    save();
}

// Starts a save without waiting for it. Each save gets its own copy of the snapshot and a higher
// generation number, so later changes don't affect one under way.
void BrainStore::save()
{
    ++m_saveGeneration;
    ++m_pendingSaves;
    QCoro::connect(saveNow(m_snapshot, m_saveGeneration), this, [] {});
}

QCoro::Task<void> BrainStore::saveNow(Snapshot snapshot, qint64 generation)
{
    QPointer<BrainStore> self(this);
    std::shared_ptr<SealedFile> file = m_file;
    SealedFile::Encode encodeSnapshot = [snapshot = std::move(snapshot)]() -> std::optional<QByteArray> {
        // An empty snapshot is handed to the file as no content, not as an encoded empty one.
        if (snapshot.isEmpty())
            return std::nullopt;
        return BrainLogic::encode(snapshot);
    };
    const SealedFile::SaveResult result = co_await file->save(std::move(encodeSnapshot), generation);
    if (!self)
        co_return;
    --m_pendingSaves;
    // Only the newest save reports to the key wait: with saves 4 and 5 under way, the result of 4
    // no longer describes the current state. Both still lower the pending count.
    if (generation == m_saveGeneration)
        m_keyWait->noteSave(result);
}

// Changes are replayed in the order they were added. One can run several times, on the shown
// snapshot and on the loaded one, so it must own the values it needs and work on any snapshot.
void BrainStore::keepForLoad(std::function<void(Snapshot &)> change)
{
    m_changesBeforeLoad.append(std::move(change));
}

// Changes.

QCoro::Task<QStringList> BrainStore::update(
    QList<MemoryRecordLogic::Record> records, QString conversationID, QString opening, BrainLogic::Date date)
{
    if (!isEnabled() || records.isEmpty())
        co_return QStringList();
    QPointer<BrainStore> self(this);
    co_await load();
    if (!self)
        co_return QStringList();
    if (!m_isLoaded) {
        // The file waits for the key: the conversation is applied again to what it holds.
        keepForLoad([self, records, conversationID, opening, date](Snapshot &snapshot) {
            // Memory texts are fetched when the change is replayed, not when it is queued, so they
            // fit the memories of that moment.
            if (self)
                BrainLogic::applyConversation(records, conversationID, opening, snapshot, self->memoryTexts(), date);
        });
        m_keyWait->noteHeldBack();
    }
    Snapshot changed = m_snapshot;
    const QStringList touched
        = BrainLogic::applyConversation(records, conversationID, opening, changed, memoryTexts(), date);
    // Counted before the snapshot is moved away below.
    const long things = long(changed.entities.size());
    const long moments = long(changed.episodes.size());
    // Before the load ends the result is only shown. publish() would also save, and so write a
    // snapshot that lacks what the unread file holds.
    if (m_isLoaded) {
        publish(std::move(changed));
    } else {
        m_snapshot = std::move(changed);
        Q_EMIT snapshotChanged();
    }
    qCInfo(lcBrain, "Second brain: %ld things touched, %ld things, %ld moments.", long(touched.size()), things, moments);
    co_return touched;
}

void BrainStore::setPinned(bool pinned, const QString &id)
{
    // Queued even if the shown snapshot doesn't know the id, because the file may. The change
    // looks the thing up with find(), as operator[] would create an empty one for an unknown id.
    if (!m_isLoaded)
        keepForLoad([pinned, id](Snapshot &snapshot) {
            if (auto it = snapshot.entities.find(id); it != snapshot.entities.end())
                it->pinned = pinned;
        });
    if (!m_snapshot.entities.contains(id))
        return;
    Snapshot changed = m_snapshot;
    changed.entities[id].pinned = pinned;
    if (m_isLoaded) {
        publish(std::move(changed));
    } else {
        m_snapshot = std::move(changed);
        Q_EMIT snapshotChanged();
    }
}

void BrainStore::remove(const QString &id)
{
    // Also takes the id out of the moments, so none of them points to a thing that is gone.
    // Returns whether the thing existed, which spares a save when nothing changed.
    const auto removeFrom = [id](Snapshot &snapshot) {
        if (snapshot.entities.remove(id) == 0)
            return false;
        for (Episode &episode : snapshot.episodes)
            episode.entityIDs.removeAll(id);
        return true;
    };
    if (!m_isLoaded)
        keepForLoad([removeFrom](Snapshot &snapshot) { removeFrom(snapshot); });
    Snapshot changed = m_snapshot;
    if (!removeFrom(changed))
        return;
    if (m_isLoaded) {
        publish(std::move(changed));
    } else {
        m_snapshot = std::move(changed);
        Q_EMIT snapshotChanged();
    }
}

void BrainStore::clear()
{
    // Changes queued so far are dropped, since the clear overrides them. Those made later are
    // queued again and replayed on the emptied snapshot.
    if (!m_isLoaded) {
        m_clearedBeforeLoad = true;
        m_changesBeforeLoad.clear();
        m_snapshot = Snapshot();
        Q_EMIT snapshotChanged();
        return;
    }
    publish(Snapshot());
}

// Returns copies, things by activation and then by name, moments from the back of the stored list.
// The ranking holds pointers into m_snapshot only until the copies are made.
BrainStore::Overview BrainStore::overview(BrainLogic::Date now) const
{
    Overview overview;
    QList<std::pair<double, const Entity *>> ranked;
    for (const Entity &thing : m_snapshot.entities)
        ranked.append({ BrainLogic::activation(thing.mentions, now), &thing });
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return BrainLogic::textLess(a.second->name, b.second->name);
    });
    for (const auto &[score, thing] : std::as_const(ranked))
        overview.things.append(*thing);
    for (auto it = m_snapshot.episodes.crbegin(); it != m_snapshot.episodes.crend(); ++it)
        overview.episodes.append(*it);
    return overview;
}

// Consolidation.

QCoro::Task<void> BrainStore::ingestConversation(
    QList<MemoryRecordLogic::Record> records, QString conversationID, QString opening)
{
    // update() makes the same check, but returning here also keeps the digests from being
    // rewritten while the feature is off.
    if (!isEnabled() || records.isEmpty())
        co_return;
    QPointer<BrainStore> self(this);
    co_await update(std::move(records), std::move(conversationID), std::move(opening), BrainLogic::Date::now());
    if (!self)
        co_return;
    // Covers whatever is due in the whole snapshot, not just the things this conversation touched.
    co_await consolidateDigests();
}

QList<BrainStore::Candidate> BrainStore::consolidationCandidates(int limit) const
{
    QList<const Entity *> due;
    for (const Entity &thing : m_snapshot.entities) {
        if (BrainLogic::isDueForRewrite(thing))
            due.append(&thing);
    }
    // Things with the most pending facts go first; the id settles ties so the choice is
    // repeatable.
    std::sort(due.begin(), due.end(), [](const Entity *a, const Entity *b) {
        if (a->pendingKeys.size() != b->pendingKeys.size())
            return a->pendingKeys.size() > b->pendingKeys.size();
        return BrainLogic::textLess(a->id, b->id);
    });
    const BrainLogic::MemoryTexts texts = memoryTexts();
    QList<Candidate> candidates;
    for (const Entity *thing : std::as_const(due)) {
        if (candidates.size() >= limit)
            break;
        // The thing is copied, so its fact keys can later be compared with the live ones in
        // applyDigest().
        candidates.append({ *thing, BrainLogic::newestFirstTexts(thing->factKeys, texts) });
    }
    return candidates;
}

QCoro::Task<void> BrainStore::consolidateDigests()
{
    // Asks for all due things, because private ones are filtered out below. Cutting to three first
    // could leave nothing: with five due and the top three private, the other two would be missed.
    QList<Candidate> candidates = consolidationCandidates(std::numeric_limits<int>::max());
    if (candidates.isEmpty())
        co_return;
    OnDeviceLanguageModel *onDevice = m_onDevice ? m_onDevice() : nullptr;
    const BackgroundRoute route = MemoryExtractionJob::knowledgeRoute(onDevice);
    if (route == BackgroundRoute::none) {
        qCInfo(lcBrain, "Second brain consolidation %s.", "skipped — no model reachable");
        co_return;
    }
    if (route != BackgroundRoute::onDevice) {
        // Facts filed in a workspace that keeps its content here never leave this computer.
        const QSet<QString> privateKeys = privateFactKeys();
        candidates.removeIf(
            [&](const Candidate &candidate) { return BrainLogic::carriesAny(candidate.thing.factKeys, privateKeys); });
    }
    // At most three rewrites per round; the rest stay due for a later one.
    if (candidates.size() > 3)
        candidates.resize(3);
    QPointer<BrainStore> self(this);
    const ChatClients clients = m_clients.value_or(ChatClients::shared());
    for (const Candidate &candidate : std::as_const(candidates)) {
        const QString prompt = BrainLogic::digestPrompt(candidate.thing, candidate.facts);
        QString reply;
        // The exception is held until after the check for a destroyed store, which has to come
        // first whether the call failed or not.
        std::exception_ptr failure;
        try {
            reply = co_await MemoryExtractionJob::askOnRoute(route, onDevice, prompt, 240, clients);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            qCCritical(lcBrain, "Second brain consolidation call failed: %s", qPrintable(exceptionMessage(failure, u"The request failed."_s)));
            // A failed call ends the round, while a rejected reply further down skips just one
            // thing. Either way pendingKeys stay as they are, so the thing can come up again.
            co_return;
        }
        const std::optional<QString> accepted = BrainLogic::acceptRewrite(reply, candidate.facts);
        if (!accepted) {
            qCInfo(lcBrain, "Second brain consolidation rejected a rewrite for one thing; keeping the fact join.");
            continue;
        }
        // Passes the fact keys as they were when the prompt was written, not the current ones.
        applyDigest(*accepted, candidate.thing.id, candidate.thing.factKeys);
    }
}

void BrainStore::applyDigest(const QString &text, const QString &id, const QStringList &factKeys)
{
    // The model call takes time, and the thing may have been removed or given new facts meanwhile.
    // A digest written from other facts is dropped; the lists must match in order as well.
    const auto it = m_snapshot.entities.constFind(id);
    if (it == m_snapshot.entities.constEnd() || it->factKeys != factKeys)
        return;
    Snapshot changed = m_snapshot;
    Entity &thing = changed.entities[id];
    thing.digest = text;
    thing.digestSource = BrainLogic::DigestSource::model;
    thing.pendingKeys.clear();
    publish(std::move(changed));
}

// Turns and search.

QSet<QString> BrainStore::privateFactKeys() const
{
    // With no callback set, or no private workspaces, the placements aren't read at all.
    const QSet<QUuid> workspaces = m_privateWorkspaces ? m_privateWorkspaces() : QSet<QUuid>();
    if (workspaces.isEmpty())
        return {};
    const CloudKitManager::Placements placements
        = m_memories ? m_memories->currentPlacements() : CloudKitManager::loadPlacementsFile();
    QSet<QString> keys;
    for (auto it = placements.cbegin(); it != placements.cend(); ++it) {
        if (workspaces.contains(it->workspaceID))
            keys.insert(it.key());
    }
    return keys;
}

QCoro::Task<std::optional<BrainLogic::TurnContext>> BrainStore::turnBlock(QString text, std::optional<QString> context)
{
    if (!isEnabled())
        co_return std::nullopt;
    QPointer<BrainStore> self(this);
    co_await load();
    // load() can also return while the file still waits for its key. The turn then works with the
    // changes shown so far, or ends here if there are none.
    if (!self || m_snapshot.entities.isEmpty())
        co_return std::nullopt;
    const BrainLogic::Date now = BrainLogic::Date::now();
    const QSet<QString> privateKeys = privateFactKeys();
    const BrainLogic::MemoryTexts texts = memoryTexts();
    co_await updateTerms(texts);
    // Checked again, because the snapshot may have been cleared during the wait for the index.
    if (!self || m_snapshot.entities.isEmpty())
        co_return std::nullopt;
    // There is no wait from here to the return, so the index, the selection and the snapshot stay
    // in step.
    const BrainLogic::TurnSelection selection
        = BrainLogic::turnSelection(text, context, m_snapshot.entities, now, privateKeys, &m_terms);
    // A moment carrying a private fact stays out of the block as well.
    QList<Episode> shown;
    for (const Episode &episode : m_snapshot.episodes) {
        if (!BrainLogic::carriesAny(episode.factKeys, privateKeys))
            shown.append(episode);
    }
    co_return BrainLogic::promptBlock(selection, m_snapshot.entities, shown, texts, now);
}

QCoro::Task<BrainSearchOutcome> BrainStore::search(QString query, int limit)
{
    QPointer<BrainStore> self(this);
    co_await load();
    if (!self)
        co_return BrainSearchOutcome();
    const BrainLogic::Date now = BrainLogic::Date::now();
    const BrainLogic::MemoryTexts texts = memoryTexts();
    const QSet<QString> privateKeys = privateFactKeys();
    co_await updateTerms(texts);
    if (!self)
        co_return BrainSearchOutcome();
    // The ids found here are looked up in the same snapshot below, again with no wait in between.
    const BrainLogic::SearchResult result = BrainLogic::search(
        query, m_snapshot.entities, m_snapshot.episodes, texts, now, limit, privateKeys, &m_terms);
    BrainSearchOutcome outcome;
    outcome.text = BrainLogic::searchText(result, query, m_snapshot.entities, m_snapshot.episodes, texts, now);
    for (const QString &id : result.thingIDs) {
        const auto it = m_snapshot.entities.constFind(id);
        if (it == m_snapshot.entities.constEnd())
            continue;
        const QString knowledge = BrainLogic::knowledgeText(*it, texts);
        TurnContext::Item item;
        // The prefix keeps the ids of things and moments apart in the one list of items.
        item.id = u"thing:"_s + id;
        item.title = it->name;
        // Shortened by graphemes, so the cut doesn't split a character made of several code units.
        item.detail = knowledge.first(Graphemes::offsetAfter(knowledge, 140));
        outcome.items.append(item);
    }
    for (const QString &id : result.episodeIDs) {
        const auto it = std::find_if(m_snapshot.episodes.cbegin(), m_snapshot.episodes.cend(),
            [&](const Episode &episode) { return episode.id == id; });
        if (it == m_snapshot.episodes.cend())
            continue;
        TurnContext::Item item;
        item.id = u"moment:"_s + id;
        // A moment without a title is shown by the start of its summary.
        if (it->title.isEmpty()) {
            const QString summary = BrainLogic::episodeSummary(*it, texts);
            item.title = summary.first(Graphemes::offsetAfter(summary, 140));
        } else {
            item.title = it->title;
        }
        item.detail = BrainLogic::dayString(it->occurredAt);
        outcome.items.append(item);
    }
    co_return outcome;
}
