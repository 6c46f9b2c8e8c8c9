// Saved conversations: the local database first, mirrored to the private cloud database.
#pragma once

#include "base/async/RunningTasks.h"
#include "conversation/ChatSession.h"
#include "conversation/SQLiteConversationDatabase.h"
#include "models/AIModel.h"
#include "models/ConversationMessage.h"
#include "platform/cloud/CloudDatabase.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class Clock;
class QObject;
class Settings;

/// @brief The main-thread front of saved conversations: makes the title, masks secrets, writes
/// the database and the cloud record, lists both merged, and deletes from both.
///
/// Reports no errors. A cloud deletion that fails is remembered in the user defaults
/// ("ConversationStore.pendingCloudDeletions") and retried at the next list load. A conversation
/// whose database write failed is kept in memory and written again at the next save, and when the
/// keyring changes (it is unlocked) while one waits for the key. Kept conversations are not written
/// anywhere else: without the key there is no way to keep them on disk without storing their text
/// in the clear, so they are gone if the app quits before the keyring gives the key.
class ConversationStore {
public:
    static constexpr QLatin1StringView recordType { "ChatSession" };
    static constexpr QLatin1StringView pendingDeletionsKey { "ConversationStore.pendingCloudDeletions" };
    /// Records per page when every record is deleted.
    static constexpr int deleteAllPageSize = 400;

    /// What the store works with; the shared store uses the process-wide instances.
    struct Services {
        SQLiteConversationDatabase *database = nullptr;
        /// The cloud database of one operation (asked afresh each time).
        std::function<CloudDatabase &()> cloud;
        /// Whether the cloud account is available now.
        std::function<bool()> cloudAvailable;
        Settings *settings = nullptr;
        Clock *clock = nullptr;
        /// Forgets what the answer-style learner took from one conversation / from all.
        std::function<void(const QString &)> forgetTaste;
        std::function<void()> forgetAllTaste;
        /// Drops the rolling summary of one conversation.
        std::function<void(const QString &)> removeSummary;
        /// Whether a cloud database is installed at all; unset counts as installed.
        std::function<bool()> cloudInstalled;
    };

    explicit ConversationStore(Services services);
    ~ConversationStore();
    [[nodiscard]] static ConversationStore &shared();

    /// Saves a finished conversation (nothing for an empty list): title from the first user message,
    /// every text masked, then the database, then the cloud record when the cloud is available.
    /// Answers how the database write ended (`saved` for an empty list).
    QCoro::Task<ConversationSaveOutcome> save(QList<AnthropicClient::Message> messages, AIModel model,
        std::optional<QString> projectID, QString conversationID);
    /// Writes the conversations kept from failed saves now (the keyring may have given its key).
    QCoro::Task<void> retryUnsaved(std::stop_token stop = {});
    /// The newest `limit` conversations of the database and the cloud, merged by id (the database's
    /// copy wins), newest first.
    QCoro::Task<QList<ChatSession>> recentSessions(int limit);
    /// Deletes one conversation everywhere.
    QCoro::Task<void> remove(QString id);
    /// Deletes every conversation; true when no cloud copy is known to remain (also without any cloud
    /// database installed, as long as no cloud deletion is still queued).
    QCoro::Task<bool> deleteAll();

    /// The conversation ids whose cloud records still have to be deleted.
    [[nodiscard]] QStringList pendingCloudDeletions() const;
    /// Conversations kept for another database write, those a write under way has taken included.
    [[nodiscard]] QList<ChatSession> unsavedSessions() const;

    /// The title of a conversation: at most 80 characters of the first user message as the user saw
    /// it, trimmed, or "Conversation"; masked.
    [[nodiscard]] static QString title(const QList<AnthropicClient::Message> &messages);
    /// The stored form of the messages: roles, masked texts, masked displays and the marks of
    /// failed turns.
    [[nodiscard]] static QList<StoredMessage> storedMessages(const QList<AnthropicClient::Message> &messages);
    /// The cloud record of a conversation.
    [[nodiscard]] static CloudRecord record(const ChatSession &session);
    /// The conversation of a cloud record; none when the record is not usable.
    [[nodiscard]] static std::optional<ChatSession> chatSession(const CloudRecord &record);
    /// The conversations of both lists by id, the local copy replacing the cloud one, newest first,
    /// at most `limit`.
    [[nodiscard]] static QList<ChatSession> merge(
        const QList<ChatSession> &local, const QList<ChatSession> &cloud, int limit);

private:
    QCoro::Task<void> retryPendingCloudDeletions();
    /// Writes the kept conversations; a stop requested meanwhile (the store is going) ends it
    /// without touching the store again.
    QCoro::Task<void> writeUnsaved(std::stop_token stop = {});
    void waitForKeyring();
    void addPendingCloudDeletion(const QString &id);
    void removePendingCloudDeletion(const QString &id);
    void keepUnsaved(const ChatSession &session);

    Services m_services;
    QList<ChatSession> m_unsaved;
    /// Taken from m_unsaved by a write under way, until each is written or kept again.
    QList<ChatSession> m_retrying;
    /// Receives the keyring's changes while a conversation waits for the key.
    std::unique_ptr<QObject> m_keyringContext;
    // Held by the store alone: a read or write that resumes after the store went (a quit, a test's
    // teardown) sees it expired and touches nothing of the store.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    RunningTasks m_retries;
};
