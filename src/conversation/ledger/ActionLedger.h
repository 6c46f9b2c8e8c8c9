// The persistent list of the assistant's outward actions, kept sealed in "action-ledger.enc".
#pragma once

#include <QtCore/QHash>

#include "conversation/ledger/ActionRecord.h"

#include "account/KeyringWait.h"
#include "account/SealedFile.h"
#include "base/async/Completion.h"
#include "base/async/RunningTasks.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcActionLedger)

class Clock;

/// @brief The action ledger: every open record, with the records of the same request, and the 40
/// most recently updated of the finished rest, newest first. Main thread.
///
/// The list is sealed and written whole after every change (on the file's own worker). It is read
/// once; records added before the read has ended are kept with the records read. A file that
/// cannot be opened or decoded is set aside before the next save replaces it. Nothing of a
/// record's text is logged.
class ActionLedger : public QObject {
    Q_OBJECT

public:
    static constexpr QLatin1StringView fileName { "action-ledger.enc" };
    /// The detail of a record that was still being sent when the application ended.
    static const QString closedBeforeResultText;
    /// Finished records kept besides the open ones and their requests.
    static constexpr int finishedBound = 40;

    /// A ledger in `file` (none: kept in memory only), stamping times from `clock`.
    explicit ActionLedger(std::shared_ptr<SealedFile> file, Clock &clock, QObject *parent = nullptr);
    ~ActionLedger() override;

    /// The app's ledger in the data folder, sealed with the process's key (created on first use;
    /// its load starts then).
    [[nodiscard]] static ActionLedger &shared();
    /// A sealed file for the ledger at `path`.
    [[nodiscard]] static std::shared_ptr<SealedFile> sealedFile(
        QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey = {});

    /// Reads the file (or, while a read is under way, waits for it to end): a record still "submitting" becomes "uncertain" with the fixed detail; the
    /// list becomes the normalised union of what was read and what was recorded meanwhile. A file
    /// that does not decode leaves the list as it was (and is set aside).
    QCoro::Task<void> load();
    [[nodiscard]] bool isLoaded() const { return m_loaded; }

    [[nodiscard]] const QList<ActionRecord> &records() const { return m_records; }
    /// A copy of the record with this id; none when there is none.
    [[nodiscard]] std::optional<ActionRecord> record(const QUuid &id) const;
    /// The time the ledger stamps changes with.
    [[nodiscard]] QDateTime now() const;

    /// Records a new action and saves.
    void add(ActionRecord record);
    /// Applies `change` to the record with this id (none: nothing happens), normalises and saves.
    /// The caller stamps `updatedAt` when it changes the state.
    void update(const QUuid &id, const std::function<void(ActionRecord &)> &change);
    /// Drops every finished record that no draft of its request keeps, then saves.
    void clearFinished();
    /// Drops every record, open ones too, then saves (deleting all local data).
    void deleteAll();
    /// Brings an open draft's record up to date with the draft's JSON: the first recording also
    /// binds it to `fingerprint` (the account connected now; none binds it to none), a record
    /// without a request takes `workflowID`. Finished records (completed, cancelled) keep their
    /// last draft; an unknown id is skipped.
    void recordDraft(const QUuid &id, const QByteArray &json, const std::optional<QString> &fingerprint,
        const std::optional<QUuid> &workflowID);
    /// Records the failure of an approved write: failed when the service refused it, uncertain
    /// (with the sentence asking to check `service` first) when it may have landed. Link and
    /// source stay; an unknown id is skipped.
    void markFailed(const QUuid &id, const std::exception &error, ActionRecord::Service service);

    /// The bounded list in ledger order (newest update first, then the greater id text).
    [[nodiscard]] static QList<ActionRecord> normalized(const QList<ActionRecord> &records);
    /// Ledger order: a before b.
    [[nodiscard]] static bool comesBefore(const ActionRecord &a, const ActionRecord &b);

    /// Resolves once every save started so far has been written, a save waiting for the read
    /// included (tests, benchmarks).
    [[nodiscard]] QCoro::Task<void> flush() const;

Q_SIGNALS:
    void recordsChanged();

private:
    void setRecords(QList<ActionRecord> records);
    void save();

    Clock &m_clock;
    QList<ActionRecord> m_records;
    /// What a record said before a failure replaced it with the error, kept while it stays failed:
    /// a retry that completes shows it again instead of the error.
    QHash<QUuid, QString> m_detailBeforeFailure;
    bool m_loaded = false;
    bool m_loading = false;
    /// Settled when the read under way ends; none when no read is under way.
    std::shared_ptr<AsyncDetail::Completion<void>> m_loadEnded;
    /// A change came before the read ended: saved once it has.
    bool m_saveAfterLoad = false;
    qint64 m_generation = 0;
    /// Declared after the file, so the saves are let go before the file is closed.
    std::shared_ptr<SealedFile> m_file;
    KeyringWait *m_keyWait;
    RunningTasks m_saves;
};
