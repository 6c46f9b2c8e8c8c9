/*
 * Keeps conversation summaries in memory, mirrors them to one sealed file and runs the jobs that
 * renew them. Changes go to m_checkpoints first; startSave() then numbers a copy and hands it to
 * the file. Until load() has merged the file's content, saves are held back and deletions are
 * remembered, so an unread file is not overwritten and does not bring back removed entries. A
 * missing key parks the load or the save until the keyring changes. A job goes from schedule() to
 * run(), which stores the result only if the checkpoint is unchanged.
 */
#include "conversation/ConversationSummaryStore.h"

#include "account/AtRestEnvelope.h"
#include "base/AppPaths.h"
#include "base/async/Clock.h"
#include "base/json/JsonCoding.h"
#include "conversation/ConversationStoreLogging.h"
#include "models/BackgroundJobs.h"
#include "account/KeyringWait.h"
#include "platform/secrets/SecretServiceWatch.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

ConversationSummaryFile::ConversationSummaryFile(QString path, Seal seal, Seal open, HasKey hasKey)
    : m_file(std::move(path), std::move(seal), std::move(open), u"ConversationSummaryFile"_s,
        { &lcConversationSummary(), "summary file", "conversation summaries" }, std::move(hasKey))
{
}

ConversationSummaryFile::~ConversationSummaryFile() = default;

QByteArray ConversationSummaryFile::encode(const Map &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it->toJson());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One bad entry rejects the whole map, so a damaged file is not loaded as if it were complete.
std::optional<ConversationSummaryFile::Map> ConversationSummaryFile::decode(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Map map;
    try {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it->isObject())
                return std::nullopt;
            map.insert(it.key(), ConversationSummaryLogic::Checkpoint::fromJson(it->toObject()));
        }
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
    return map;
}

QCoro::Task<std::optional<ConversationSummaryFile::Map>> ConversationSummaryFile::load()
{
    // Shared with the callback, which leaves the decoded map here for the code after the co_await;
    // its return value tells SealedFile whether the content was accepted.
    auto map = std::make_shared<std::optional<Map>>();
    SealedFile::Decode accept = [map](const QByteArray &json) {
        *map = decode(json);
        return map->has_value();
    };
    if (co_await m_file.load(std::move(accept)) == SealedFile::LoadResult::waitingForKey)
        co_return std::nullopt;
    // Still unset when the file was missing or rejected. The caller then gets an empty map,
    // because none is reserved for the missing key.
    co_return map->value_or(Map());
}

QCoro::Task<SealedFile::SaveResult> ConversationSummaryFile::save(Map map, qint64 generation)
{
    SealedFile::Encode encodeMap = [map = std::move(map)]() -> std::optional<QByteArray> {
        return map.isEmpty() ? std::nullopt : std::optional(encode(map));
    };
    co_return co_await m_file.save(std::move(encodeMap), generation);
}

ConversationSummaryStore::ConversationSummaryStore(
    std::shared_ptr<ConversationSummaryFile> file, Summarizer summarize, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_summarize(std::move(summarize))
    , m_clock(clock)
    , m_keyWait(new KeyringWait({ [this] { startLoad(); }, [this] { startSave(); }, u"conversation summaries"_s }, this))
{
    startLoad();
}

ConversationSummaryStore::~ConversationSummaryStore() = default;

ConversationSummaryStore &ConversationSummaryStore::shared()
{
    // Held by pointer, so no static destructor tears the store down at exit.
    static ConversationSummaryStore *store = new ConversationSummaryStore(
        std::make_shared<ConversationSummaryFile>(
            AppPaths::dataFile(ConversationSummaryFile::fileName),
            [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
            [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); }, [] { return atRestKey().has_value(); }),
        backgroundSummarizer(), systemClock());
    return *store;
}

ConversationSummaryStore::Summarizer ConversationSummaryStore::backgroundSummarizer()
{
    // The lambda captures nothing and takes its arguments by value: a coroutine's parameters live
    // in its frame, while captures would live in the lambda object.
    return [](std::optional<QString> base, QList<Turn> turns) -> QCoro::Task<std::optional<QString>> {
        QList<AnthropicClient::Message> messages;
        messages.reserve(turns.size());
        for (const Turn &turn : turns)
            messages.append(AnthropicClient::Message::plain(turn.role, turn.content));
        SummaryPromptBuilder prompt
            = [turns](const std::optional<QString> &previous, const QList<AnthropicClient::Message> &) {
                  return ConversationSummaryLogic::summarizerPrompt(previous, turns);
              };
        co_return co_await summarizeConversationInBackground(std::move(base), std::move(messages), std::move(prompt));
    };
}

qint64 ConversationSummaryStore::backoffSeconds(qint64 attempts)
{
    if (attempts < 1)
        return 0;
    // The steps are 30, 60, 120, 240, 480 and 960, then 1800, as the seventh would be 1920.
    // Returning early above 7 keeps the shift from overflowing after a long run of failures.
    if (attempts > 7)
        return 1800;
    return std::min<qint64>(30LL << (attempts - 1), 1800);
}

void ConversationSummaryStore::start(TaskHandle::Body body)
{
    // Finished handles are dropped here, so the list does not grow with every load, save and job.
    std::erase_if(m_tasks, [](const TaskHandle &task) { return !task.isRunning(); });
    m_tasks.push_back(TaskHandle::start(std::move(body)));
}

void ConversationSummaryStore::startLoad()
{
    if (m_loading || m_isLoaded)
        return;
    m_loading = true;
    start([this](std::stop_token) { return load(); });
}

void ConversationSummaryStore::waitForKeyring()
{
    // The connection is kept after the key arrives, so a second one would run keyringChanged()
    // twice per signal. With nothing waiting, that slot does nothing.
    if (m_watchingKeyring)
        return;
    m_watchingKeyring = true;
    connect(
        &SecretServiceWatch::shared(), &SecretServiceWatch::changed, this, &ConversationSummaryStore::keyringChanged);
}

void ConversationSummaryStore::keyringChanged()
{
    if (m_loadWaitsForKey)
        startLoad();
    else if (m_saveWaitsForKey)
        startSave();
}

QCoro::Task<void> ConversationSummaryStore::load()
{
    // The store may be destroyed during the co_await: the pointer is checked before any member is
    // touched, and the copied shared_ptr keeps the file object alive.
    QPointer<ConversationSummaryStore> self(this);
    std::shared_ptr<ConversationSummaryFile> file = m_file;
    const std::optional<ConversationSummaryFile::Map> stored = co_await file->load();
    if (!self)
        co_return;
    // Cleared whether or not the key was there, or startLoad() would refuse the retry.
    m_loading = false;
    if (!stored) {
        m_loadWaitsForKey = true;
        m_keyWait->noteLoad(SealedFile::LoadResult::waitingForKey);
        waitForKeyring();
        co_return;
    }
    m_loadWaitsForKey = false;
    m_keyWait->noteLoad(SealedFile::LoadResult::loaded);
    // Deletions made before the file could be read apply to what it holds.
    QHash<QString, Checkpoint> merged = m_removedAllBeforeLoad ? QHash<QString, Checkpoint>() : *stored;
    for (const QString &id : std::as_const(m_removedBeforeLoad))
        merged.remove(id);
    m_removedBeforeLoad.clear();
    m_removedAllBeforeLoad = false;
    // Entries already in memory are newer than the file's, so they win.
    for (auto it = m_checkpoints.cbegin(); it != m_checkpoints.cend(); ++it)
        merged.insert(it.key(), *it);
    m_checkpoints = std::move(merged);
    // Must be set before startSave(), which writes nothing while it is false.
    m_isLoaded = true;
    // What changed while the file waited for the key is written now.
    if (m_saveGeneration > 0)
        startSave();
    Q_EMIT loaded();
}

std::optional<ConversationSummaryStore::Checkpoint> ConversationSummaryStore::checkpoint(
    const QString &conversationID) const
{
    const auto found = m_checkpoints.constFind(conversationID);
    if (found == m_checkpoints.cend())
        return std::nullopt;
    return *found;
}

bool ConversationSummaryStore::canStartJob(const QString &conversationID) const
{
    if (!m_isLoaded || m_running.contains(conversationID))
        return false;
    const auto failure = m_failures.constFind(conversationID);
    return failure == m_failures.cend() || failure->retryAfter <= m_clock.wallNow();
}

// Expects canStartJob() to hold. The snapshot of the current checkpoint is taken before the task
// starts, because run() treats a missing one as a deletion.
void ConversationSummaryStore::schedule(Job job, const QString &conversationID)
{
    m_running.insert(conversationID);
    m_scheduledOver.insert(conversationID, checkpoint(conversationID));
    start([this, job = std::move(job), conversationID](std::stop_token) { return run(job, conversationID); });
}

QCoro::Task<void> ConversationSummaryStore::run(Job job, QString conversationID)
{
    std::optional<QString> base;
    if (job.base)
        base = job.base->summary;
    const std::optional<QString> text = co_await m_summarize(std::move(base), job.newTurns);
    m_running.remove(conversationID);
    const auto scheduled = m_scheduledOver.constFind(conversationID);
    if (scheduled == m_scheduledOver.cend()) {
        // The conversation's summary (or all data) was deleted while the job ran.
        qCInfo(lcConversationSummary, "Summary job discarded: the conversation's summary was removed while it ran.");
        Q_EMIT jobFinished(conversationID);
        co_return;
    }
    // Copied out first, since the removal below invalidates the iterator. The value is none when
    // there was no checkpoint at scheduling, and that matches if there is still none now.
    const std::optional<Checkpoint> scheduledOver = *scheduled;
    m_scheduledOver.remove(conversationID);

    if (text) {
        m_failures.remove(conversationID);
        if (checkpoint(conversationID) == scheduledOver) {
            m_checkpoints.insert(
                conversationID, Checkpoint { *text, job.coveredCount, job.coveredHash, m_clock.wallNow().toUTC() });
            // Pruned before saving, so dropped entries leave the file with the same write.
            prune();
            startSave();
        } else {
            qCInfo(lcConversationSummary, "Summary job discarded: the checkpoint changed while it ran.");
        }
    } else {
        // operator[] starts a new record at 0, so the first failure waits 30 s and the second 60
        // s; a success removes the record.
        Failure &failure = m_failures[conversationID];
        failure.attempts += 1;
        failure.retryAfter = m_clock.wallNow().addSecs(backoffSeconds(failure.attempts));
        qCInfo(lcConversationSummary, "Summary job failed (%ld in a row); backing off.", long(failure.attempts));
    }
    Q_EMIT jobFinished(conversationID);
}

void ConversationSummaryStore::prune()
{
    if (m_checkpoints.size() <= maximumCheckpoints)
        return;
    QList<std::pair<QDateTime, QString>> byAge;
    byAge.reserve(m_checkpoints.size());
    for (auto it = m_checkpoints.cbegin(); it != m_checkpoints.cend(); ++it)
        byAge.append({ it->updatedAt, it.key() });
    // Pairs sort by date, then by id, so equal dates still have a fixed order. With 203 entries
    // the three oldest go.
    std::sort(byAge.begin(), byAge.end());
    const qsizetype excess = m_checkpoints.size() - maximumCheckpoints;
    for (qsizetype i = 0; i < excess; ++i)
        m_checkpoints.remove(byAge.at(i).second);
}

void ConversationSummaryStore::startSave()
{
    // Raised even when nothing can be written yet: a number above 0 tells load() to save once it
    // has merged.
    ++m_saveGeneration;
    if (!m_isLoaded) {
        // Nothing is written over a file that was not read yet; the load retried here may find
        // the key, and the save that follows it keeps this change.
        if (m_loadWaitsForKey) {
            m_keyWait->noteHeldBack();
            startLoad();
        }
        return;
    }
    // The task writes this snapshot; a later change raises the generation and gets its own save.
    ConversationSummaryFile::Map copy = m_checkpoints;
    const qint64 generation = m_saveGeneration;
    start([this, copy = std::move(copy), generation](std::stop_token) { return write(copy, generation); });
}

QCoro::Task<void> ConversationSummaryStore::write(ConversationSummaryFile::Map map, qint64 generation)
{
    QPointer<ConversationSummaryStore> self(this);
    std::shared_ptr<ConversationSummaryFile> file = m_file;
    const SealedFile::SaveResult result = co_await file->save(std::move(map), generation);
    // A newer save reports its own result, so an outdated one must not change the waiting flag.
    if (!self || generation != m_saveGeneration)
        co_return;
    m_saveWaitsForKey = result == SealedFile::SaveResult::waitingForKey;
    // Told, and retried by the quit path (KeyringWait).
    m_keyWait->noteSave(result);
    if (m_saveWaitsForKey)
        waitForKeyring();
}

// A running job stays in m_running, so canStartJob() refuses a new one until it ends. Otherwise
// the old result could be matched against the new job's snapshot.
void ConversationSummaryStore::remove(const QString &conversationID)
{
    m_scheduledOver.remove(conversationID);
    if (!m_isLoaded)
        m_removedBeforeLoad.insert(conversationID);
    // Before the load, the file may hold an entry that memory does not, so a save is requested
    // anyway.
    if (m_checkpoints.remove(conversationID) > 0 || !m_isLoaded)
        startSave();
}

void ConversationSummaryStore::removeAll()
{
    if (!m_isLoaded)
        m_removedAllBeforeLoad = true;
    m_scheduledOver.clear();
    m_checkpoints.clear();
    m_failures.clear();
    // The map is now empty, so once the file has been loaded this save removes it.
    startSave();
}
