#include "conversation/ledger/ActionLedger.h"
#include "conversation/ledger/OutwardWriteError.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/AppPaths.h"
#include "base/async/Clock.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcActionLedger, "tamsorvell.pravel.ActionLedger")

const QString ActionLedger::closedBeforeResultText
    = u"Quorvel closed before the result arrived. Check the destination before retrying."_s;

ActionLedger::ActionLedger(std::shared_ptr<SealedFile> file, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_file(std::move(file))
    , m_keyWait(new KeyringWait({ [this] { m_saves.track(TaskHandle::start([this](std::stop_token) { return load(); })); },
                                    [this] { save(); }, u"the action history"_s },
          this))
{
}

ActionLedger::~ActionLedger() = default;

std::shared_ptr<SealedFile> ActionLedger::sealedFile(
    QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey)
{
    return std::make_shared<SealedFile>(std::move(path), std::move(seal), std::move(open), u"ActionLedgerFile"_s,
        SealedFile::LogLines { &lcActionLedger(), "action ledger", "action ledger" }, std::move(hasKey));
}

ActionLedger &ActionLedger::shared()
{
    static ActionLedger *ledger = [] {
        auto *created = new ActionLedger(sealedFile(AppPaths::dataFile(fileName),
                                             [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
                                             [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); },
                                             [] { return atRestKey().has_value(); }),
            systemClock());
        auto loading = created->load();
        (void)loading;
        return created;
    }();
    return *ledger;
}

QDateTime ActionLedger::now() const
{
    return m_clock.wallNow();
}

QCoro::Task<void> ActionLedger::load()
{
    if (m_loaded || !m_file) {
        m_loaded = true;
        co_return;
    }
    if (m_loading) {
        // A read under way (the one shared() starts): this one ends with it.
        std::shared_ptr<AsyncDetail::Completion<void>> reading = m_loadEnded;
        co_await reading->wait();
        co_return;
    }
    m_loading = true;
    m_loadEnded = std::make_shared<AsyncDetail::Completion<void>>();
    // Whoever waits for this read resumes once it has ended, however it ended; a save it started
    // is tracked by then.
    const auto ended = qScopeGuard([done = m_loadEnded] { done->setValue({}); });
    auto read = std::make_shared<std::optional<QList<ActionRecord>>>();
    const QDateTime loadTime = now();
    SealedFile::Decode decode = [read, loadTime](const QByteArray &json) {
        *read = ActionRecordCoding::decode(json, loadTime);
        return read->has_value();
    };
    auto loading = m_file->load(std::move(decode));
    const SealedFile::LoadResult result = co_await loading;
    m_loading = false;
    m_loadEnded.reset();
    m_keyWait->noteLoad(result);
    if (result == SealedFile::LoadResult::waitingForKey) {
        // Saves stay refused by the file until a later load reads it with the key: the records
        // made meanwhile are kept and saved once the keyring gives the key.
        qCInfo(lcActionLedger) << "The action ledger waits for the keyring";
        if (m_saveAfterLoad)
            m_keyWait->noteHeldBack();
        co_return;
    }
    m_loaded = true;
    QList<ActionRecord> loaded = read->value_or(QList<ActionRecord>());
    for (ActionRecord &record : loaded) {
        if (record.state == ActionRecord::State::submitting) {
            record.state = ActionRecord::State::uncertain;
            record.detail = closedBeforeResultText;
        }
    }
    // Records made while the file was read win over a stored record with the same id.
    QSet<QUuid> recent;
    for (const ActionRecord &record : m_records)
        recent.insert(record.id);
    QList<ActionRecord> merged = m_records;
    for (ActionRecord &record : loaded) {
        if (!recent.contains(record.id))
            merged.append(std::move(record));
    }
    setRecords(normalized(merged));
    if (std::exchange(m_saveAfterLoad, false))
        save();
}

std::optional<ActionRecord> ActionLedger::record(const QUuid &id) const
{
    for (const ActionRecord &record : m_records) {
        if (record.id == id)
            return record;
    }
    return std::nullopt;
}

void ActionLedger::add(ActionRecord record)
{
    QList<ActionRecord> records = m_records;
    records.append(std::move(record));
    setRecords(normalized(records));
    save();
}

void ActionLedger::update(const QUuid &id, const std::function<void(ActionRecord &)> &change)
{
    const auto found
        = std::find_if(m_records.cbegin(), m_records.cend(), [&](const ActionRecord &r) { return r.id == id; });
    if (found == m_records.cend())
        return;
    const qsizetype index = found - m_records.cbegin();
    QList<ActionRecord> records = m_records;
    const ActionRecord before = records[index];
    change(records[index]);
    ActionRecord &after = records[index];
    // A write that failed and then went through (Try Again) no longer reads as the failure: unless
    // the flow wrote a detail of its own, it says again what it said before the failure.
    const auto kept = m_detailBeforeFailure.constFind(id);
    if (after.state == ActionRecord::State::completed && kept != m_detailBeforeFailure.cend()
        && after.detail == before.detail)
        after.detail = *kept;
    if (after.state == ActionRecord::State::completed || after.state == ActionRecord::State::cancelled)
        m_detailBeforeFailure.remove(id);
    setRecords(normalized(records));
    save();
}

void ActionLedger::deleteAll()
{
    setRecords({});
    save();
}

void ActionLedger::clearFinished()
{
    QSet<QUuid> keptWorkflows;
    for (const ActionRecord &record : m_records) {
        if (record.recovery && record.workflowID)
            keptWorkflows.insert(*record.workflowID);
    }
    QList<ActionRecord> kept;
    for (const ActionRecord &record : m_records) {
        if (record.isOpen() || (record.workflowID && keptWorkflows.contains(*record.workflowID)))
            kept.append(record);
    }
    setRecords(kept);
    save();
}

void ActionLedger::recordDraft(const QUuid &id, const QByteArray &json, const std::optional<QString> &fingerprint,
    const std::optional<QUuid> &workflowID)
{
    const auto found = record(id);
    if (!found || found->state == ActionRecord::State::completed || found->state == ActionRecord::State::cancelled)
        return;
    update(id, [&](ActionRecord &record) {
        // The account is bound once, when the draft is first recorded.
        if (!record.recovery)
            record.connectionID = fingerprint;
        record.recovery = json;
        if (!record.workflowID)
            record.workflowID = workflowID;
    });
}

void ActionLedger::markFailed(const QUuid &id, const std::exception &error, ActionRecord::Service service)
{
    const OutwardWriteError::Certainty certainty = OutwardWrites::certaintyOf(error);
    const QString detail = OutwardWrites::failureDetail(QString::fromUtf8(error.what()), certainty, service);
    const QDateTime stamp = now();
    // The first failure keeps what the record said; a retry's failure keeps that, not the first error.
    if (const auto current = record(id); current && !m_detailBeforeFailure.contains(id))
        m_detailBeforeFailure.insert(id, current->detail);
    update(id, [&](ActionRecord &record) {
        record.state = certainty == OutwardWriteError::Certainty::definite ? ActionRecord::State::failed
                                                                           : ActionRecord::State::uncertain;
        record.detail = detail;
        record.updatedAt = stamp;
    });
}

bool ActionLedger::comesBefore(const ActionRecord &a, const ActionRecord &b)
{
    if (a.updatedAt != b.updatedAt)
        return a.updatedAt > b.updatedAt;
    // Canonical upper-case text, compared by character.
    return a.id.toString(QUuid::WithoutBraces).toUpper() > b.id.toString(QUuid::WithoutBraces).toUpper();
}

QList<ActionRecord> ActionLedger::normalized(const QList<ActionRecord> &records)
{
    QSet<QUuid> openIDs;
    QSet<QUuid> openWorkflows;
    for (const ActionRecord &record : records) {
        if (record.isOpen()) {
            openIDs.insert(record.id);
            if (record.workflowID)
                openWorkflows.insert(*record.workflowID);
        }
    }
    QList<ActionRecord> result;
    QList<ActionRecord> others;
    QSet<QUuid> pinnedIDs;
    for (const ActionRecord &record : records) {
        if (openIDs.contains(record.id) || (record.workflowID && openWorkflows.contains(*record.workflowID))) {
            result.append(record);
            pinnedIDs.insert(record.id);
        }
    }
    for (const ActionRecord &record : records) {
        if (!pinnedIDs.contains(record.id))
            others.append(record);
    }
    std::sort(others.begin(), others.end(), comesBefore);
    if (others.size() > finishedBound)
        others.resize(finishedBound);
    result.append(others);
    std::sort(result.begin(), result.end(), comesBefore);
    return result;
}

QCoro::Task<void> ActionLedger::flush() const
{
    // A save asked for before the read ended is started by the read.
    if (std::shared_ptr<AsyncDetail::Completion<void>> reading = m_loadEnded)
        co_await reading->wait();
    co_await m_saves.idle();
}

void ActionLedger::setRecords(QList<ActionRecord> records)
{
    if (records == m_records)
        return;
    m_records = std::move(records);
    Q_EMIT recordsChanged();
}

void ActionLedger::save()
{
    if (!m_file)
        return;
    if (!m_loaded) {
        // The file is read first, so what it holds joins the list before anything replaces it.
        m_saveAfterLoad = true;
        m_keyWait->noteHeldBack();
        // A read that found no key is tried again when the keyring changes.
        if (!m_loading && !m_keyWait->loadWaits()) {
            auto loading = load();
            (void)loading;
        }
        return;
    }
    const qint64 generation = ++m_generation;
    // The file goes with the ledger: its worker then finishes the running save and drops the rest,
    // so no save outlives the ledger.
    SealedFile *file = m_file.get();
    QList<ActionRecord> snapshot = m_records;
    QPointer<ActionLedger> self(this);
    m_saves.track(TaskHandle::start([self, file, snapshot, generation](std::stop_token) -> QCoro::Task<void> {
        SealedFile::Encode encode = [snapshot]() -> std::optional<QByteArray> {
            return ActionRecordCoding::encode(snapshot);
        };
        auto saving = file->save(std::move(encode), generation);
        const SealedFile::SaveResult result = co_await saving;
        if (self && generation == self->m_generation)
            self->m_keyWait->noteSave(result);
    }));
}
