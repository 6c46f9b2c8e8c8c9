/*
 * Feeds a QML list with one map per action record and passes the row actions on to the ledger, the
 * opener or the callbacks given at construction. Rows are not cached: rows() builds them from the
 * ledger on each read, and rowsChanged tells QML to read again. That signal follows a change of
 * the records and each pass of a minute loop, which also moves on m_now, the moment the ages are
 * measured from.
 */
#include "approvals/ActionLedgerViewModel.h"

#include "approvals/ActionLedgerViewLogic.h"

#include "base/async/Cancellation.h"
#include "base/async/Clock.h"

#include <QtCore/QPointer>
#include <QtGui/QDesktopServices>

#include <chrono>

using namespace Qt::StringLiterals;

// The ledger and the clock are held by reference, so both must outlive this object.
ActionLedgerViewModel::ActionLedgerViewModel(ActionLedger &ledger, Clock &clock, std::function<void(QUuid)> reopen,
    std::function<void()> dismiss, Opener opener, QObject *parent)
    : QObject(parent)
    , m_ledger(ledger)
    , m_clock(clock)
    , m_reopen(std::move(reopen))
    , m_dismiss(std::move(dismiss))
    , m_opener(opener ? std::move(opener) : Opener([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
    , m_now(clock.wallNow())
{
    // This does not renew m_now. A record updated at 12:00:40 after a tick at 12:00:00 has an age
    // of -40 seconds, which still reads "just now".
    connect(&m_ledger, &ActionLedger::recordsChanged, this, &ActionLedgerViewModel::rowsChanged);
    // The ages move on once a minute.
    QPointer<ActionLedgerViewModel> self(this);
    // The loop gets its own pointer to the clock so that it can wait without touching the view
    // model.
    Clock *ticking = &m_clock;
    m_tick = TaskHandle::start([self, ticking](std::stop_token stop) -> QCoro::Task<void> {
        while (!stop.stop_requested()) {
            auto sleeping = ticking->sleep(std::chrono::seconds(60), stop);
            co_await sleeping;
            // The view model may have been destroyed during the sleep; the QPointer is null then.
            if (!self)
                co_return;
            // Set before the signal, so that rows read in response to it already use the new time.
            self->m_now = ticking->wallNow();
            Q_EMIT self->rowsChanged();
        }
    });
}

ActionLedgerViewModel::~ActionLedgerViewModel() = default;

QVariantList ActionLedgerViewModel::rows() const
{
    const QList<ActionRecord> &sorted = m_ledger.records();
    // Read afresh because m_now can lag by up to a minute, which just after midnight would still
    // give the old day.
    const QDate today = m_clock.wallNow().toLocalTime().date();
    QVariantList rows;
    for (const ActionRecord &record : sorted) {
        rows.append(QVariantMap {
            { u"id"_s, record.id.toString(QUuid::WithoutBraces) },
            { u"title"_s, record.title },
            { u"symbol"_s, ActionLedgerViewLogic::serviceSymbol(record.service) },
            { u"statusText"_s, ActionLedgerViewLogic::statusText(record, m_now, today) },
            { u"stateColor"_s, ActionLedgerViewLogic::stateColor(record.state) },
            { u"detail"_s, record.detail },
            { u"hasDestination"_s, record.destination().has_value() },
            { u"tooltip"_s, ActionLedgerViewLogic::openTooltip(record) },
            { u"reviewTitle"_s, ActionLedgerViewLogic::reviewButtonTitle(record).value_or(QString()) },
            { u"alreadyDone"_s, ActionLedgerViewLogic::alreadyDoneLine(record, sorted).value_or(QString()) },
        });
    }
    return rows;
}

int ActionLedgerViewModel::waitingCount() const
{
    return ActionLedgerViewLogic::waitingCount(m_ledger.records());
}

// Also false when the ledger has no such record or when the opener reports a failure.
bool ActionLedgerViewModel::open(const QString &id)
{
    const auto record = m_ledger.record(QUuid(id));
    if (!record)
        return false;
    const auto destination = record->destination();
    return destination && m_opener(*destination);
}

void ActionLedgerViewModel::reopen(const QString &id)
{
    // The lookup keeps an id the ledger does not know from reaching the callback.
    if (m_reopen && m_ledger.record(QUuid(id)))
        m_reopen(QUuid(id));
}

void ActionLedgerViewModel::clearFinished()
{
    // No signal is sent from here; the rows are read again on the ledger's recordsChanged or at
    // the next tick.
    m_ledger.clearFinished();
}

void ActionLedgerViewModel::dismiss()
{
    if (m_dismiss)
        m_dismiss();
}
