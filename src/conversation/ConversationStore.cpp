/*
 * Keeps conversations in the local database, copies them to the cloud when it is available, and
 * holds in memory those whose database write failed. A save builds a redacted session, first
 * writes what earlier failures left in m_unsaved, then writes its own session, and mirrors it to
 * the cloud even if the local write failed. Listing first retries queued cloud deletions, because
 * ids still queued afterwards must be filtered out of the cloud's answer. Members can change at
 * every co_await, so the coroutines look kept sessions up again by id and the deletion queue is
 * read again from the settings for each change.
 */
#include "conversation/ConversationStore.h"

#include "account/PrivacyRedactor.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/text/Graphemes.h"
#include "conversation/ConversationStoreLogging.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/SQLiteConversationDatabase.h"
#include "conversation/StoredMessageText.h"
#include "knowledge/taste/IntelligenceTaste.h"
#include "platform/secrets/SecretServiceWatch.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype titleCharacters = 80;
/// Conversations kept for another write while the database fails; the oldest go first.
constexpr qsizetype maximumUnsaved = 50;

// The queue lives in the settings as a string list and is turned into a set here, so a repeated id
// counts once and a missing value gives an empty set.
QSet<QString> readPending(const Settings &settings)
{
    const QStringList list = settings.storedValue(ConversationStore::pendingDeletionsKey).toStringList();
    return QSet<QString>(list.cbegin(), list.cend());
}

void writePending(Settings &settings, const QSet<QString> &pending)
{
    QStringList list(pending.cbegin(), pending.cend());
    // A QSet has no stable order, so sorting makes the same set of ids always store the same list.
    list.sort();
    settings.setStoredValue(ConversationStore::pendingDeletionsKey, list);
}

// For a deletion, a record the cloud does not know is as good as deleted, so callers drop the id
// from the queue instead of retrying it.
bool isMissing(const CloudError &error)
{
    return error.code() == CloudError::Code::unknownItem;
}

} // namespace

ConversationStore::ConversationStore(Services services)
    : m_services(std::move(services))
{
}

ConversationStore::~ConversationStore()
{
    // A retry started by the keyring signal may be suspended inside a database write; cancelling
    // lets it see the stop when it resumes and return before it touches a member.
    m_retries.cancelAll();
}

// Connects once, at the first save that ends in waitingForKey; later calls find the context and
// return. The context object is the receiver of the connection, so destroying it with the store
// also disconnects the lambda that captures this.
void ConversationStore::waitForKeyring()
{
    if (m_keyringContext)
        return;
    m_keyringContext = std::make_unique<QObject>();
    QObject::connect(&SecretServiceWatch::shared(), &SecretServiceWatch::changed, m_keyringContext.get(), [this] {
        // Tracking the task in m_retries is what lets the destructor reach it.
        if (!m_unsaved.isEmpty())
            m_retries.track(TaskHandle::start([this](std::stop_token stop) { return retryUnsaved(std::move(stop)); }));
    });
}

QCoro::Task<void> ConversationStore::retryUnsaved(std::stop_token stop)
{
    if (!m_unsaved.isEmpty())
        co_await writeUnsaved(std::move(stop));
}

ConversationStore &ConversationStore::shared()
{
    // Allocated once and never deleted, so its destructor does not run at exit. The initialisers
    // are matched to the fields of Services by position, so their order must follow the struct.
    static ConversationStore *store = new ConversationStore(Services {
        &SQLiteConversationDatabase::shared(),
        []() -> CloudDatabase & { return CloudDatabase::shared(); },
        [] { return CloudAccount::shared().isAvailable(); },
        &Settings::shared(),
        &systemClock(),
        // What the answer-style learner took from one conversation, or from all of them.
        [](const QString &id) { IntelligenceTaste::shared().forgetConversation(id); },
        [] { IntelligenceTaste::shared().deleteAll(); },
        [](const QString &id) { ConversationSummaryStore::shared().remove(id); },
        [] { return CloudDatabase::isInstalled(); },
    });
    return *store;
}

QString ConversationStore::title(const QList<AnthropicClient::Message> &messages)
{
    QString source;
    for (const AnthropicClient::Message &message : messages) {
        // Only the first user message counts, even if its text is empty; the search does not go on
        // to a later one.
        if (message.role == u"user"_s) {
            source = message.content;
            break;
        }
    }
    const QString visible = displayTextForStoredUserMessage(source);
    // offsetAfter turns the count of 80 characters into an index for left(), since a QString is
    // indexed in UTF-16 units and one visible character can take several. Trimming follows the
    // cut, so a space left at its end goes too.
    const QString title = visible.isEmpty() ? u"Conversation"_s
                                            : visible.left(Graphemes::offsetAfter(visible, titleCharacters)).trimmed();
    return PrivacyRedactor::redact(title);
}

QList<StoredMessage> ConversationStore::storedMessages(const QList<AnthropicClient::Message> &messages)
{
    QList<StoredMessage> stored;
    stored.reserve(messages.size());
    for (const AnthropicClient::Message &message : messages) {
        StoredMessage item { message.role, PrivacyRedactor::redact(message.content), std::nullopt,
            message.interrupted };
        if (message.display)
            item.display = message.display->redacted();
        stored.append(std::move(item));
    }
    return stored;
}

CloudRecord ConversationStore::record(const ChatSession &session)
{
    CloudRecord record;
    record.recordType = recordType;
    record.recordName = session.id;
    record.set(u"title"_s, session.title);
    record.set(u"messages_json"_s, QString::fromUtf8(StoredMessage::payload(session.messages)));
    record.set(u"model"_s, session.modelID);
    record.set(u"started_at"_s, session.startedAt);
    record.set(u"message_count"_s, session.messageCount);
    record.set(u"project_id"_s,
        session.projectID ? std::optional<CloudValue>(*session.projectID) : std::optional<CloudValue>());
    return record;
}

// Title, messages and start time are required, and a record lacking one or holding an unreadable
// payload gives nothing. Model, count and project may be absent: a record with 4 messages and no
// message_count gets a count of 4.
std::optional<ChatSession> ConversationStore::chatSession(const CloudRecord &record)
{
    const std::optional<QString> title = record.text(u"title"_s);
    if (!title)
        return std::nullopt;
    const std::optional<QString> payload = record.text(u"messages_json"_s);
    if (!payload)
        return std::nullopt;
    std::optional<QList<StoredMessage>> messages = StoredMessage::fromPayload(payload->toUtf8());
    if (!messages)
        return std::nullopt;
    const std::optional<QDateTime> startedAt = record.date(u"started_at"_s);
    if (!startedAt)
        return std::nullopt;
    ChatSession session;
    session.id = record.recordName;
    session.title = *title;
    session.modelID = record.text(u"model"_s).value_or(QString(ChatSession::fallbackModelID));
    session.startedAt = *startedAt;
    session.messageCount = record.integer(u"message_count"_s).value_or(messages->size());
    session.projectID = record.text(u"project_id"_s);
    session.messages = std::move(*messages);
    return session;
}

QList<ChatSession> ConversationStore::merge(const QList<ChatSession> &local, const QList<ChatSession> &cloud, int limit)
{
    // Cloud sessions go in first, so inserting a local one with the same id overwrites it. With A
    // and B local, B and C in the cloud and a limit of 2, the map holds A, the local B and C, and
    // the two newest are returned.
    QHash<QString, ChatSession> byID;
    for (const ChatSession &session : cloud)
        byID.insert(session.id, session);
    for (const ChatSession &session : local)
        byID.insert(session.id, session);
    QList<ChatSession> merged = byID.values();
    std::sort(merged.begin(), merged.end(),
        [](const ChatSession &a, const ChatSession &b) { return a.startedAt > b.startedAt; });
    // A negative limit is clamped to 0 here, since resize needs a size that is not negative.
    if (merged.size() > limit)
        merged.resize(std::max(limit, 0));
    return merged;
}

void ConversationStore::keepUnsaved(const ChatSession &session)
{
    // Keeps one copy per id, and appending puts the latest failure last. With 50 waiting, a 51st
    // with a new id pushes out the first.
    m_unsaved.removeIf([&](const ChatSession &kept) { return kept.id == session.id; });
    m_unsaved.append(session);
    while (m_unsaved.size() > maximumUnsaved) {
        m_unsaved.removeFirst();
        qCWarning(lcConversationStore, "An unsaved conversation was dropped: too many are waiting for the database.");
    }
}

QList<ChatSession> ConversationStore::unsavedSessions() const
{
    QList<ChatSession> sessions = m_unsaved;
    // Sessions taken by a running write are still unsaved, so they are listed too. If the same id
    // was kept again meanwhile, the copy in m_unsaved is the newer one and the taken copy is left
    // out.
    for (const ChatSession &taken : m_retrying) {
        if (std::none_of(
                sessions.cbegin(), sessions.cend(), [&](const ChatSession &kept) { return kept.id == taken.id; }))
            sessions.append(taken);
    }
    return sessions;
}

QCoro::Task<void> ConversationStore::writeUnsaved(std::stop_token stop)
{
    // The list is emptied before the first co_await, so a second write that starts meanwhile does
    // not take the same sessions, and failures kept meanwhile land in a fresh list. Adding to
    // m_retrying rather than assigning keeps what another running write has there.
    const QList<ChatSession> waiting = std::exchange(m_unsaved, {});
    m_retrying += waiting;
    for (const ChatSession &session : waiting) {
        const bool written = bool(co_await m_services.database->save(session));
        // Must come right after the co_await and before any member is used, because a requested
        // stop means the store may already be gone.
        if (stop.stop_requested())
            co_return;
        // Searched anew for each session, since m_retrying can change during the wait and an
        // iterator held across it could be invalid.
        const auto taken = std::find_if(m_retrying.cbegin(), m_retrying.cend(),
            [&](const ChatSession &retrying) { return retrying.id == session.id; });
        if (taken != m_retrying.cend())
            m_retrying.erase(taken);
        // A newer save of the same conversation may have come in meanwhile; it replaces this one.
        if (!written && std::none_of(m_unsaved.cbegin(), m_unsaved.cend(), [&](const ChatSession &kept) {
                return kept.id == session.id;
            }))
            m_unsaved.prepend(session);
    }
    // If 3 were taken and 1 was put back, this logs 2. Sessions kept by other saves meanwhile are
    // also in m_unsaved and lower the number.
    if (!waiting.isEmpty() && m_unsaved.size() < waiting.size())
        qCInfo(lcConversationStore, "Wrote %lld conversations kept from earlier failed saves.",
            qlonglong(waiting.size() - m_unsaved.size()));
}

// The parameters are taken by value because the coroutine frame must own them across its
// suspensions. The result tells only how the database write ended; a cloud error is logged and
// does not change it.
QCoro::Task<ConversationSaveOutcome> ConversationStore::save(
    QList<AnthropicClient::Message> messages, AIModel model, std::optional<QString> projectID, QString conversationID)
{
    if (messages.isEmpty())
        co_return ConversationSaveOutcome::saved;
    ChatSession session;
    session.id = conversationID;
    session.title = title(messages);
    session.messages = storedMessages(messages);
    session.modelID = model.rawValue();
    session.startedAt = m_services.clock->wallNow().toUTC();
    session.messageCount = messages.size();
    session.projectID = projectID;

    // This save supersedes a kept copy of the same conversation.
    m_unsaved.removeIf([&](const ChatSession &kept) { return kept.id == session.id; });
    // A weak pointer local to the coroutine can be checked after a wait without reading the store,
    // which may have been destroyed by then.
    const std::weak_ptr<const bool> alive = m_alive;
    if (!m_unsaved.isEmpty()) {
        co_await writeUnsaved();
        if (alive.expired())
            co_return ConversationSaveOutcome::failed;
    }

    const SQLiteConversationDatabase::SaveResult written = co_await m_services.database->save(session);
    if (alive.expired())
        co_return written.outcome;
    if (!written) {
        qCWarning(lcConversationStore, "Conversation kept in memory for another try at the next save.");
        // Only this session is put back here; writeUnsaved has already handled the earlier ones.
        // Every failure is kept for the next save, but only a missing key also waits for the
        // keyring.
        keepUnsaved(session);
        if (written.outcome == ConversationSaveOutcome::waitingForKey)
            waitForKeyring();
    }

    if (!m_services.cloudAvailable())
        co_return written.outcome;
    try {
        CloudDatabase &cloud = m_services.cloud();
        QList<CloudRecord> records { record(session) };
        co_await cloud.saveRecords(std::move(records));
    } catch (const CloudError &error) {
        qCInfo(lcConversationStore, "Conversation not mirrored: %s", error.what());
    }
    co_return written.outcome;
}

QCoro::Task<QList<ChatSession>> ConversationStore::recentSessions(int limit)
{
    const std::weak_ptr<const bool> alive = m_alive;
    QList<ChatSession> local = co_await m_services.database->recentSessions(limit);
    // The expiry test stands first so that m_services is not read once the store is gone. The
    // clamp matters because mid() with a length of -1 would return the whole list.
    if (alive.expired() || !m_services.cloudAvailable())
        co_return local.mid(0, std::max(limit, 0));

    co_await retryPendingCloudDeletions();
    // Read after the retry, so it holds just the ids whose deletion is still outstanding; without
    // this filter a conversation deleted locally would reappear from its cloud copy.
    const QSet<QString> pending = readPending(*m_services.settings);

    CloudQueryPage page;
    try {
        CloudDatabase &cloud = m_services.cloud();
        CloudQuery query { recordType, u"started_at"_s, true };
        // Asks for at least one record even when the limit is 0 or less; merge then cuts the
        // result to the real limit.
        page = co_await cloud.query(std::move(query), std::max(limit, 1));
    } catch (const CloudError &error) {
        qCInfo(lcConversationStore, "Cloud list failed, showing local conversations: %s", error.what());
        co_return local.mid(0, std::max(limit, 0));
    }
    QList<ChatSession> cloudSessions;
    for (const CloudRecordResult &match : std::as_const(page.matches)) {
        if (!match.record)
            continue;
        std::optional<ChatSession> session = chatSession(*match.record);
        if (!session || pending.contains(session->id))
            continue;
        cloudSessions.append(std::move(*session));
    }
    co_return merge(local, cloudSessions, limit);
}

QCoro::Task<void> ConversationStore::retryPendingCloudDeletions()
{
    const QSet<QString> pending = readPending(*m_services.settings);
    if (pending.isEmpty() || !m_services.cloudAvailable())
        co_return;
    // Iterates over a local copy, so taking ids out of the stored queue inside the loop does not
    // disturb it. An error other than a missing record leaves the id queued, and the loop goes on
    // with the next.
    for (const QString &id : pending) {
        try {
            CloudDatabase &cloud = m_services.cloud();
            co_await cloud.deleteRecord(id);
            removePendingCloudDeletion(id);
        } catch (const CloudError &error) {
            if (isMissing(error))
                removePendingCloudDeletion(id);
        }
    }
}

void ConversationStore::addPendingCloudDeletion(const QString &id)
{
    // Reads the stored queue afresh and writes it back with no co_await between, so ids added or
    // removed while a caller was suspended are not lost.
    QSet<QString> pending = readPending(*m_services.settings);
    pending.insert(id);
    writePending(*m_services.settings, pending);
}

void ConversationStore::removePendingCloudDeletion(const QString &id)
{
    QSet<QString> pending = readPending(*m_services.settings);
    pending.remove(id);
    writePending(*m_services.settings, pending);
}

QStringList ConversationStore::pendingCloudDeletions() const
{
    const QSet<QString> pending = readPending(*m_services.settings);
    QStringList list(pending.cbegin(), pending.cend());
    list.sort();
    return list;
}

QCoro::Task<void> ConversationStore::remove(QString id)
{
    // Done before the first wait, so that a later writeUnsaved cannot take the conversation from
    // this list and save it again.
    m_unsaved.removeIf([&](const ChatSession &kept) { return kept.id == id; });
    co_await m_services.database->remove(id);
    m_services.forgetTaste(id);
    m_services.removeSummary(id);
    if (!m_services.cloudAvailable()) {
        addPendingCloudDeletion(id);
        co_return;
    }
    try {
        CloudDatabase &cloud = m_services.cloud();
        co_await cloud.deleteRecord(id);
        // The id may have been queued by an earlier failed attempt, so success clears it; for an
        // id that is not queued this changes nothing.
        removePendingCloudDeletion(id);
    } catch (const CloudError &error) {
        if (isMissing(error))
            removePendingCloudDeletion(id);
        else
            addPendingCloudDeletion(id);
    }
}

QCoro::Task<bool> ConversationStore::deleteAll()
{
    m_unsaved.clear();
    co_await m_services.database->deleteAll();
    m_services.forgetAllTaste();
    if (!m_services.cloudAvailable()) {
        // Without any cloud database nothing can be left there, unless deletions were queued
        // while one was installed; an installed but unreachable one may still hold copies.
        const bool installed = !m_services.cloudInstalled || m_services.cloudInstalled();
        co_return !installed && pendingCloudDeletions().isEmpty();
    }

    bool failed = false;
    std::optional<CloudQueryCursor> cursor;
    bool first = true;
    // The first round has no cursor yet, hence the flag; after it, the loop runs until a page
    // comes back without one. With full pages of 400, 1000 records take three rounds: 400, 400 and
    // 200.
    while (first || cursor) {
        CloudQueryPage page;
        try {
            CloudDatabase &cloud = m_services.cloud();
            if (first) {
                CloudQuery query { recordType, std::nullopt, true };
                page = co_await cloud.query(std::move(query), deleteAllPageSize);
            } else {
                CloudQueryCursor next = *cursor;
                page = co_await cloud.queryMore(std::move(next), deleteAllPageSize);
            }
        } catch (const CloudError &error) {
            qCInfo(lcConversationStore, "Cloud conversations not all deleted: %s", error.what());
            // A page that cannot be fetched ends the run, as there is no cursor to go on with; the
            // ids queued so far stay queued.
            co_return false;
        }
        first = false;
        for (const CloudRecordResult &match : std::as_const(page.matches)) {
            try {
                CloudDatabase &cloud = m_services.cloud();
                co_await cloud.deleteRecord(match.recordName);
            } catch (const CloudError &error) {
                if (!isMissing(error)) {
                    // A failed deletion is queued for the next list load and the loop continues,
                    // so one bad record does not keep the others from being deleted.
                    addPendingCloudDeletion(match.recordName);
                    failed = true;
                }
            }
        }
        cursor = page.cursor;
    }
    if (failed)
        co_return false;
    // Reached only when every listed record was deleted or already missing, so the whole queue is
    // dropped, including ids from earlier failures.
    m_services.settings->setStoredValue(pendingDeletionsKey, QVariant());
    co_return true;
}
