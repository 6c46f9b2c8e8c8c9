/*
 * Brings the stored index in line with a vault folder. refresh() starts a task, runRefresh() hands
 * crawl() to a worker thread, and crawl() compares stored file stamps with the listed files,
 * parses what differs and writes it through the index's queue. The result returns to runRefresh(),
 * which sets the counts, the failure text and the vault's status. rebuild() can interrupt that
 * path at either wait, so runRefresh() checks its stop token after each one before it touches
 * members. A lower parser version stored for the folder makes the crawl ignore matching stamps.
 */
#include "vault/ObsidianIndexer.h"

#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "vault/ObsidianParser.h"
#include "vault/VaultLogging.h"
#include "vault/WordEmbedding.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <QCoroFuture>

#include <future>
#include <utility>

using namespace Qt::StringLiterals;

ObsidianIndexer::ObsidianIndexer(ObsidianVault &vault, IndexSource index, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_vault(vault)
    , m_index(std::move(index))
    , m_clock(clock)
{
}

ObsidianIndexer &ObsidianIndexer::shared()
{
    // Created on first use and never deleted. The index is passed as a function, so
    // ObsidianIndex::shared() isn't called until a refresh or rebuild needs it.
    static ObsidianIndexer *instance
        = new ObsidianIndexer(ObsidianVault::shared(), []() -> ObsidianIndex & { return ObsidianIndex::shared(); },
            systemClock());
    return *instance;
}

QString ObsidianIndexer::versionKey(const QString &vaultPath)
{
    // The path is cleaned first so that "/a/vault" and "/a/vault/" share one key.
    return Settings::suffixedKey(SettingsKeys::obsidianParserVersion, QDir::cleanPath(vaultPath));
}

void ObsidianIndexer::refreshIfStale()
{
    // A failed crawl sets this time too, so it also holds off the next attempt. At 14 s nothing
    // happens; at exactly 15 s a refresh starts.
    if (m_lastIndexedMonotonic && m_clock.now() - *m_lastIndexedMonotonic < staleAfter)
        return;
    refresh(false);
}

void ObsidianIndexer::refresh(bool force)
{
    const std::optional<QString> root = m_vault.location();
    if (!root || m_task.isRunning())
        return;
    const auto stored = Settings::convert<int>(Settings::shared().storedValue(versionKey(*root)));
    // A folder with no stored version counts as 0, which is below parserVersion, so its first
    // crawl parses everything.
    const bool reparseAll = stored.value_or(0) < parserVersion;
    m_state = State::indexing;
    m_failure.clear();
    Q_EMIT changed();
    m_task = TaskHandle::start([this, root = *root, force, reparseAll](std::stop_token stop) {
        return runRefresh(root, force, reparseAll, stop);
    });
}

// The parameters are taken by value because the coroutine outlives the call that started it, and
// references would dangle after the first wait.
QCoro::Task<void> ObsidianIndexer::runRefresh(QString root, bool force, bool reparseAll, std::stop_token stop)
{
    QPointer<ObsidianIndexer> self(this);
    ObsidianIndex *index = &m_index();
    // The job captures copies and the index pointer but not this, so the worker doesn't depend on
    // the indexer staying alive.
    auto job = [index, root, force, reparseAll, stop] { return crawl(*index, root, force, reparseAll, stop); };
    QFuture<CrawlResult> future = QtConcurrent::run(job);
    const CrawlResult result = co_await future;
    // The indexer may be gone, or rebuild() may have cleared the state during the wait; writing
    // members now would touch freed memory or bring back old counts.
    if (!self || stop.stop_requested())
        co_return;
    m_lastIndexedAt = m_clock.wallNow();
    m_lastIndexedMonotonic = m_clock.now();
    if (result.listed) {
        // Stored only after a crawl that listed notes and wasn't stopped, so an interrupted full
        // parse is repeated next time.
        Settings::shared().setStoredValue(versionKey(root), parserVersion);
        m_indexedNoteCount = *result.listed;
        auto count = index->run([](ObsidianIndexDatabase &db) { return db.vectorCount(); });
        const int vectors = co_await count;
        if (!self || stop.stop_requested())
            co_return;
        m_embeddedNoteCount = vectors;
        m_state = State::idle;
        m_vault.setReady(*result.listed);
    } else {
        m_state = State::failed;
        m_failure = result.failure;
        m_vault.setUnreadable(result.failure);
    }
    Q_EMIT changed();
}

void ObsidianIndexer::rebuild()
{
    m_task.cancel();
    // The cancelled task is kept here so that m_task is free for a new refresh while settled() can
    // still wait for the old crawl to end.
    m_cancelled = std::move(m_task);
    m_indexedNoteCount = 0;
    m_embeddedNoteCount = 0;
    m_lastIndexedAt.reset();
    // With no time recorded, the next refreshIfStale() goes ahead at once.
    m_lastIndexedMonotonic.reset();
    m_state = State::idle;
    m_failure.clear();
    Q_EMIT changed();
    // The crawl's writes check its stop inside the index's queue, so a write queued before this
    // reset lands before it and none lands after: the index ends empty.
    ObsidianIndex *index = &m_index();
    m_reset = TaskHandle::start([index](std::stop_token) -> QCoro::Task<void> {
        auto reset = index->run([](ObsidianIndexDatabase &db) { db.reset(); });
        co_await reset;
    });
}

QCoro::Task<void> ObsidianIndexer::settled()
{
    co_await m_task.join();
    co_await m_cancelled.join();
    co_await m_reset.join();
}

ObsidianIndexer::CrawlResult ObsidianIndexer::crawl(ObsidianIndex &index, const QString &root, bool force,
    bool reparseAll, std::stop_token stop)
{
    if (!index.call([](ObsidianIndexDatabase &db) { return db.isUsable(); }))
        return { std::nullopt, u"The vault index couldn't be opened, so recall is off for this launch."_s };
    const std::shared_ptr<const WordEmbedding> table = WordEmbeddings::current();
    const int tableID = table ? table->tableID() : 0;
    index.call([tableID](ObsidianIndexDatabase &db) { db.bindEmbedding(tableID); });
    QHash<QString, FileStamp> stamps;
    if (force)
        index.call([](ObsidianIndexDatabase &db) { db.reset(); });
    const QList<VaultFile> files = ObsidianVault::crawlFiles(root);
    if (!force && !files.isEmpty())
        stamps = index.call([](ObsidianIndexDatabase &db) { return db.fileStamps(); });
    // An empty listing counts as a failure. Returning here skips the removal loop below, so a
    // folder that is briefly absent doesn't cost an unforced crawl its indexed notes.
    if (files.isEmpty()) {
        return { std::nullopt,
            u"No readable notes found in "_s + QFileInfo(root).fileName()
                + u". Check that the folder still exists and Quorvel can read it."_s };
    }
    int reindexed = 0;
    // Notes go to the index in batches, one transaction each; the next batch is read and parsed
    // while the index writes the one before.
    constexpr qsizetype batchNotes = 64;
    // Compared with the sum of text->size(), which counts UTF-16 units: 1,048,576 of them. The
    // test runs after a note is added, so a batch can exceed it by part of one note.
    constexpr qsizetype batchBytes = 1 << 20;
    QList<ObsidianIndexDatabase::NoteWrite> batch;
    qsizetype batchSize = 0;
    std::future<void> writing;
    auto flush = [&] {
        // Waiting here keeps at most one batch in flight, and get() rethrows an exception from the
        // earlier write.
        if (writing.valid())
            writing.get();
        if (batch.isEmpty())
            return;
        writing = index.post([batch = std::exchange(batch, {}), stop](ObsidianIndexDatabase &db) {
            (void)db.insertNotes(batch, stop);
        });
        batchSize = 0;
    };
    for (const VaultFile &file : files) {
        // With reparseAll the stamps are ignored here but still loaded, because the removal loop
        // needs them. Otherwise a note is skipped if its size is equal and its time is less than
        // 1000 ms off; after a forced reset there are no stamps, so nothing is skipped.
        if (!reparseAll) {
            const auto found = stamps.constFind(file.relativePath);
            if (found != stamps.cend() && found->size == file.size
                && std::abs(found->modifiedAt.msecsTo(file.modifiedAt)) < 1000)
                continue;
        }
        const std::optional<QString> text = ObsidianVault::readNoteText(file.filePath);
        // The note stays in the listing, so it is still counted and its older index entry isn't
        // removed.
        if (!text) {
            qCInfo(lcVault, "Skipped unreadable note %s.", qUtf8Printable(file.relativePath));
            continue;
        }
        batch.append({ ObsidianParser::parse(*text, file.relativePath), file.modifiedAt, file.size });
        batchSize += text->size();
        ++reindexed;
        if (stop.stop_requested())
            break;
        if (batch.size() >= batchNotes || batchSize >= batchBytes)
            flush();
    }
    flush();
    // Waits for the last batch, so the writes are finished before removals begin and before the
    // caller counts vectors.
    if (writing.valid())
        writing.get();
    // What remains in stamps but not in the listing has left the folder. The stop is tested again
    // inside the queue, since it may arrive between two removals.
    if (!stop.stop_requested()) {
        QSet<QString> listed;
        for (const VaultFile &file : files)
            listed.insert(file.relativePath);
        for (auto it = stamps.cbegin(); it != stamps.cend(); ++it) {
            if (!listed.contains(it.key())) {
                const QString path = it.key();
                index.call([path, stop](ObsidianIndexDatabase &db) {
                    if (!stop.stop_requested())
                        db.removeFile(path);
                });
            }
        }
    }
    qCInfo(lcVault, "Vault crawl complete: %ld notes, %ld re-indexed.", long(files.size()), long(reindexed));
    return { int(files.size()), QString(), reindexed };
}
