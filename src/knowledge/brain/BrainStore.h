// The second brain while the app runs: one snapshot on the main thread, read once from its sealed
// file, reconciled with the memories that exist, filled once from stored records, changed after
// each finished conversation and by the user, and written back after every change.
#pragma once

#include "knowledge/brain/BrainLogic.h"
#include "knowledge/brain/BrainTermIndex.h"
#include "knowledge/memory/CloudKitManager.h"

#include "conversation/TurnContext.h"
#include "models/ChatStreamingClient.h"

#include <QtCore/QFuture>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoroTask>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcBrain)

class OnDeviceLanguageModel;
class KeyringWait;
class SealedFile;

/// What a search_brain call answers: the text for the model and the things and moments it found.
struct BrainSearchOutcome {
    QString text;
    QList<TurnContext::Item> items;
};

/// @brief The second-brain store. Main thread.
class BrainStore : public QObject {
    Q_OBJECT

public:
    /// A thing due for a rewrite and its live fact texts, newest first.
    struct Candidate {
        BrainLogic::Entity thing;
        QStringList facts;
    };
    struct Overview {
        QList<BrainLogic::Entity> things;
        QList<BrainLogic::Episode> episodes;
    };
    /// The on-device model, read at each consolidation (null: none installed).
    using OnDeviceModel = std::function<OnDeviceLanguageModel *()>;

    /// A store over the sealed file at `path` (empty: nothing is read or written) and the memories
    /// of `memories`.
    BrainStore(const QString &path, CloudKitManager &memories, QObject *parent = nullptr);
    ~BrainStore() override;
    [[nodiscard]] static BrainStore &shared();
    [[nodiscard]] static QString fileName();

    /// "secondBrainEnabled"; on unless stored as false.
    [[nodiscard]] static bool isEnabled();

    /// Unset: no workspace keeps its content on this computer.
    void setPrivateWorkspaces(CloudKitManager::PrivateWorkspaces workspaces) { m_privateWorkspaces = std::move(workspaces); }
    /// Unset: ChatClients::shared() at each call.
    void setClients(ChatClients clients) { m_clients = clients; }
    void setOnDeviceModel(OnDeviceModel model) { m_onDevice = std::move(model); }

    [[nodiscard]] const BrainLogic::Snapshot &snapshot() const { return m_snapshot; }
    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }
    /// Saves handed to the file and not finished yet.
    [[nodiscard]] int pendingSaves() const { return m_pendingSaves; }

    /// Reads the file once; every later call returns at once, callers during the read wait for it.
    QCoro::Task<void> load();
    /// Absorbs one conversation's accepted records; the touched thing ids.
    QCoro::Task<QStringList> update(QList<MemoryRecordLogic::Record> records, QString conversationID,
        QString opening, BrainLogic::Date date);
    /// Absorbs the conversation, then rewrites the digests that are due.
    QCoro::Task<void> ingestConversation(
        QList<MemoryRecordLogic::Record> records, QString conversationID, QString opening);
    QCoro::Task<void> consolidateDigests();
    [[nodiscard]] QList<Candidate> consolidationCandidates(int limit) const;
    /// Stores an accepted rewrite unless the thing is gone or its facts changed meanwhile.
    void applyDigest(const QString &text, const QString &id, const QStringList &factKeys);

    void setPinned(bool pinned, const QString &id);
    void remove(const QString &id);
    void clear();
    [[nodiscard]] Overview overview(BrainLogic::Date now) const;

    /// The turn's second-brain block; none when off, empty or nothing placed.
    QCoro::Task<std::optional<BrainLogic::TurnContext>> turnBlock(QString text, std::optional<QString> context);
    /// Memory keys filed in a workspace whose content stays on this computer.
    [[nodiscard]] QSet<QString> privateFactKeys() const;
    /// The search_brain answer (whatever the enabled flag says).
    QCoro::Task<BrainSearchOutcome> search(QString query, int limit);

    /// The memory texts of the memories that exist now.
    [[nodiscard]] BrainLogic::MemoryTexts memoryTexts() const;

Q_SIGNALS:
    void snapshotChanged();
    void loadedChanged();

private:
    QCoro::Task<void> runLoad();
    void publish(BrainLogic::Snapshot snapshot);
    void save();
    QCoro::Task<void> saveNow(BrainLogic::Snapshot snapshot, qint64 generation);
    /// Before the first load ends a change is also kept for the loaded snapshot.
    void keepForLoad(std::function<void(BrainLogic::Snapshot &)> change);
    /// Reads the file again once the keyring changed after a read that found no key.
    void reloadWithKey();
    /// Brings m_terms up to date, taking the index the load built on a worker first (once it is done).
    QCoro::Task<void> updateTerms(BrainLogic::MemoryTexts texts);

    std::shared_ptr<SealedFile> m_file;
    KeyringWait *m_keyWait;
    QPointer<CloudKitManager> m_memories;
    CloudKitManager::PrivateWorkspaces m_privateWorkspaces;
    std::optional<ChatClients> m_clients;
    OnDeviceModel m_onDevice;
    BrainLogic::Snapshot m_snapshot;
    /// The terms of m_snapshot's things and moments, brought up to date before each turn and search.
    BrainLogic::TermIndex m_terms;
    /// The first index of the loaded snapshot, built on a worker; invalid once taken.
    QFuture<BrainLogic::TermIndex> m_termsBuild;
    bool m_isLoaded = false;
    bool m_isLoading = false;
    bool m_clearedBeforeLoad = false;
    QList<std::function<void(BrainLogic::Snapshot &)>> m_changesBeforeLoad;
    qint64 m_saveGeneration = 0;
    int m_pendingSaves = 0;
};
