// One rolling summary per conversation: the checkpoints, the jobs that extend them and their file.
#pragma once

#include "account/SealedFile.h"
#include "base/async/TaskHandle.h"
#include "conversation/ConversationSummaryLogic.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;

/// @brief The file of every checkpoint, "conversation-summaries.enc": one at-rest envelope of the
/// compact JSON map. Reads and writes run one at a time on a worker; a save older than the last
/// one handled does nothing.
class ConversationSummaryFile {
public:
    using Map = QHash<QString, ConversationSummaryLogic::Checkpoint>;
    using Seal = SealedFile::SealBytes;
    using HasKey = SealedFile::HasKey;

    static constexpr QLatin1StringView fileName { "conversation-summaries.enc" };

    /// The file at `path` (empty: nothing is read or written), sealed and opened with the two
    /// functions; `hasKey` tells whether their key is there now (unset: always).
    ConversationSummaryFile(QString path, Seal seal, Seal open, HasKey hasKey = {});
    ~ConversationSummaryFile();

    [[nodiscard]] QString url() const { return m_file.path(); }

    /// The map in the file; empty when it is missing or does not open or decode (such a file is
    /// set aside, see SealedFile, so a later save does not destroy what another key may open).
    /// None while there is no key: the file stays as it is and saves are refused until a later
    /// load reads it.
    QCoro::Task<std::optional<Map>> load();
    /// Writes the map when `generation` is newer than the last save handled; an empty map removes
    /// the file. A failed write is logged and not retried.
    QCoro::Task<SealedFile::SaveResult> save(Map map, qint64 generation);

    /// The JSON text of a map and back (none when it does not decode as a whole).
    [[nodiscard]] static QByteArray encode(const Map &map);
    [[nodiscard]] static std::optional<Map> decode(const QByteArray &json);

private:
    SealedFile m_file;
};

class KeyringWait;

/// @brief The main-thread store of one checkpoint per conversation. Runs the summary jobs the plan
/// asks for, backs off after failures (30 s doubling to 1800 s) and keeps at most 200 checkpoints.
///
/// A job's result is stored only when the conversation's checkpoint is still the one stored when
/// the job was scheduled (so an unusable checkpoint is replaced, not kept forever), and never after
/// the conversation's checkpoint was removed while the job ran. While the keyring gives no key the
/// file is left as it is and read once the keyring changes (or a later save finds the key).
class ConversationSummaryStore : public QObject {
    Q_OBJECT

public:
    using Checkpoint = ConversationSummaryLogic::Checkpoint;
    using Job = ConversationSummaryLogic::Job;
    using Turn = ConversationSummaryLogic::Turn;
    /// Asks a model for a summary of `turns` extending `base`; none on any failure. Never throws.
    using Summarizer = std::function<QCoro::Task<std::optional<QString>>(std::optional<QString>, QList<Turn>)>;

    static constexpr qsizetype maximumCheckpoints = 200;

    ConversationSummaryStore(
        std::shared_ptr<ConversationSummaryFile> file, Summarizer summarize, Clock &clock, QObject *parent = nullptr);
    ~ConversationSummaryStore() override;

    /// The process-wide store over the file in the data folder; making it starts the load.
    [[nodiscard]] static ConversationSummaryStore &shared();
    /// The summarizer of the shared store: the background model with the summary prompt.
    [[nodiscard]] static Summarizer backgroundSummarizer();
    /// Back-off after the k-th failure in a row: min(30 * 2^(k-1), 1800) seconds.
    [[nodiscard]] static qint64 backoffSeconds(qint64 attempts);

    [[nodiscard]] std::optional<Checkpoint> checkpoint(const QString &conversationID) const;
    [[nodiscard]] const QHash<QString, Checkpoint> &checkpoints() const { return m_checkpoints; }
    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }

    /// Loaded, no job running for the conversation, and no back-off in force.
    [[nodiscard]] bool canStartJob(const QString &conversationID) const;
    /// Marks the conversation running and starts the job; returns at once.
    void schedule(Job job, const QString &conversationID);
    /// Drops one conversation's checkpoint (and the result of a job running for it).
    void remove(const QString &conversationID);
    /// Drops every checkpoint and failure record (and the results of running jobs).
    void removeAll();

Q_SIGNALS:
    /// The file has been read.
    void loaded();
    /// A job for the conversation has ended, stored or not.
    void jobFinished(const QString &conversationID);

private:
    struct Failure {
        qint64 attempts = 0;
        QDateTime retryAfter;
    };

    QCoro::Task<void> load();
    QCoro::Task<void> write(ConversationSummaryFile::Map map, qint64 generation);
    void startLoad();
    void waitForKeyring();
    void keyringChanged();
    QCoro::Task<void> run(Job job, QString conversationID);
    void prune();
    void startSave();
    void start(TaskHandle::Body body);

    std::shared_ptr<ConversationSummaryFile> m_file;
    Summarizer m_summarize;
    Clock &m_clock;
    QHash<QString, Checkpoint> m_checkpoints;
    bool m_isLoaded = false;
    bool m_loading = false;
    bool m_loadWaitsForKey = false;
    bool m_saveWaitsForKey = false;
    bool m_watchingKeyring = false;
    KeyringWait *m_keyWait;
    QSet<QString> m_removedBeforeLoad;
    bool m_removedAllBeforeLoad = false;
    QSet<QString> m_running;
    /// The checkpoint stored when each running job was scheduled (none: there was none).
    QHash<QString, std::optional<Checkpoint>> m_scheduledOver;
    QHash<QString, Failure> m_failures;
    qint64 m_saveGeneration = 0;
    std::vector<TaskHandle> m_tasks;
};
