// Keeps the vault index in step with the notes of the connected folder.
#pragma once

#include "base/async/TaskHandle.h"
#include "vault/ObsidianIndex.h"
#include "vault/ObsidianVault.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

class Clock;

/// @brief Lists the vault's notes, re-parses the new and changed ones, removes the gone ones.
/// Main thread; the crawl itself runs on a worker and every index call goes through the index.
class ObsidianIndexer : public QObject {
    Q_OBJECT
    /// True while a crawl runs (the settings card's button reads "Indexing…").
    Q_PROPERTY(bool isIndexing READ isIndexing NOTIFY changed)
    /// The last crawl's failure sentence; empty when it succeeded or none ran.
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(int indexedNoteCount READ indexedNoteCount NOTIFY changed)
    Q_PROPERTY(int embeddedNoteCount READ embeddedNoteCount NOTIFY changed)

public:
    enum class State { idle, indexing, failed };
    static constexpr int parserVersion = 3;
    static constexpr std::chrono::seconds staleAfter { 15 };

    /// The outcome of one crawl: the number of listed notes, or a sentence for the user.
    struct CrawlResult {
        std::optional<int> listed;
        QString failure;
        int reindexed = 0;
    };

    using IndexSource = std::function<ObsidianIndex &()>;
    ObsidianIndexer(ObsidianVault &vault, IndexSource index, Clock &clock, QObject *parent = nullptr);
    [[nodiscard]] static ObsidianIndexer &shared();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool isIndexing() const { return m_state == State::indexing; }
    [[nodiscard]] QString failureMessage() const { return m_failure; }
    [[nodiscard]] int indexedNoteCount() const { return m_indexedNoteCount; }
    [[nodiscard]] int embeddedNoteCount() const { return m_embeddedNoteCount; }
    [[nodiscard]] std::optional<QDateTime> lastIndexedAt() const { return m_lastIndexedAt; }

    /// At launch and on every panel show: a refresh unless the last crawl ended under 15 s ago.
    void refreshIfStale();
    /// Starts a crawl when a vault is connected and none runs; `force` empties the index first.
    void refresh(bool force);
    /// Stops a running crawl, clears the counts and empties the index; starts no crawl.
    void rebuild();
    /// Resumes once the running refresh (and a rebuild's emptying) has ended.
    QCoro::Task<void> settled();

    /// The user-defaults key of the parser version of a vault folder.
    [[nodiscard]] static QString versionKey(const QString &vaultPath);
    /// One crawl (any thread but the index's worker).
    [[nodiscard]] static CrawlResult crawl(ObsidianIndex &index, const QString &root, bool force, bool reparseAll,
        std::stop_token stop);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runRefresh(QString root, bool force, bool reparseAll, std::stop_token stop);

    ObsidianVault &m_vault;
    IndexSource m_index;
    Clock &m_clock;
    State m_state = State::idle;
    QString m_failure;
    int m_indexedNoteCount = 0;
    int m_embeddedNoteCount = 0;
    std::optional<QDateTime> m_lastIndexedAt;
    std::optional<std::chrono::nanoseconds> m_lastIndexedMonotonic;
    TaskHandle m_task;
    /// A refresh stopped by rebuild(), until its crawl has wound down.
    TaskHandle m_cancelled;
    TaskHandle m_reset;
};
