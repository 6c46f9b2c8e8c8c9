/*
 * Takes a Slack draft through review to the post, keeping the review card and its ledger record in
 * step. Drafts come in through `requestReview`, which waits for the card's outcome, or
 * `openDraft`, which returns at once; both need a known Slack user and no other open card.
 * `approve` first runs the account check and then posts. Success or `cancel` clears the card and
 * resolves it, while a failed post leaves it open for another try. The flow can be destroyed
 * during a wait, so the coroutines test a QPointer before they touch it again.
 */
#include "integrations/slack/SlackPostFlow.h"

#include "base/async/Cancellation.h"
#include "base/text/Graphemes.h"
#include "conversation/ReviewDraftCoding.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/ledger/ActionLedger.h"
#include "conversation/ledger/DraftAccounts.h"
#include "integrations/slack/SlackWorkspace.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

const QString SlackPostFlow::secondDraftText = u"Finish the current Slack draft before opening another."_s;
const QString SlackPostFlow::secondReleaseDraftText
    = u"Finish or dismiss the current Slack draft before opening another."_s;
const QString SlackPostFlow::reconnectText = u"Reconnect Slack in Settings \u203A Integrations, then retry."_s;
const QString SlackPostFlow::declinedDetail = u"You chose not to post this."_s;

SlackPostFlow::SlackPostFlow(ReviewFlows &cards, Ports ports, QObject *parent)
    : QObject(parent)
    , m_cards(cards)
    , m_ports(std::move(ports))
{
}

// Keeps one flow per view model: an existing direct child is reused, otherwise a new one is
// created with the view model as its parent, which then deletes it.
SlackPostFlow &SlackPostFlow::of(SpotlightViewModel &viewModel)
{
    if (auto *existing = viewModel.findChild<SlackPostFlow *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The callbacks hold a guarded pointer, so they do nothing or answer none once the view model
    // is gone.
    QPointer<SpotlightViewModel> model(&viewModel);
    Ports ports;
    ports.ledger = &viewModel.ledger();
    ports.alerts = &viewModel.draftAlerts();
    ports.closeRelease = [model] {
        if (model)
            model->setProperty("showingRelease", false);
    };
    ports.activeRequestID
        = [model]() -> std::optional<QUuid> { return model ? model->activeRequestID() : std::nullopt; };
    ports.turnAttribution = [model]() -> std::optional<std::pair<int, bool>> {
        if (!model || !model->pendingToolAttribution())
            return std::nullopt;
        return std::pair<int, bool> { int(model->pendingToolAttribution()->attached.size()), false };
    };
    return *new SlackPostFlow(*viewModel.reviewFlows(), std::move(ports), &viewModel);
}

bool SlackPostFlow::isReply(const SlackMessageDraft &draft)
{
    // An empty thread timestamp counts as no thread, so the title says "Message to".
    return draft.threadTimestamp && !draft.threadTimestamp->isEmpty();
}

QString SlackPostFlow::recordTitle(const SlackMessageDraft &draft)
{
    return (isReply(draft) ? u"Reply in "_s : u"Message to "_s) + draft.channelDisplayName;
}

QString SlackPostFlow::textSummary(const QString &text)
{
    QString line = text;
    // The pair "\r\n" goes first so that it becomes one space: "a\r\nb" gives "a b", not two
    // spaces between the letters.
    line.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    line = line.trimmed();
    // Cutting by graphemes keeps a composed emoji or accented letter whole. Equal sizes mean that
    // nothing was cut, so no ellipsis is added.
    const QString kept = Graphemes::prefix(line, 90);
    if (kept.size() == line.size())
        return line;
    return kept.trimmed() + u"\u2026"_s;
}

bool SlackPostFlow::isPosting() const
{
    const auto &state = m_cards.slackPost().state();
    return state && state->stage == SlackPostFlowState::Stage::running;
}

// Stores the draft under the current card's record, with the account's fingerprint and the active
// request. It runs when a card opens, on each edit and on approval, so the record follows the
// latest text; without a ledger or a record it does nothing.
void SlackPostFlow::recordDraft(const SlackMessageDraft &draft)
{
    if (!m_ports.ledger || !m_cards.slackLedgerID)
        return;
    m_ports.ledger->recordDraft(*m_cards.slackLedgerID, ReviewDraftCoding::encode(draft),
        DraftAccounts::fingerprint(ActionRecord::Service::slack),
        m_ports.activeRequestID ? m_ports.activeRequestID() : std::nullopt);
}

void SlackPostFlow::openRecord(const SlackMessageDraft &draft, const QString &title)
{
    // Cleared before the ledger test, so that without a ledger no id of an earlier card lingers.
    m_cards.slackLedgerID.reset();
    if (!m_ports.ledger)
        return;
    ActionRecord record = ActionRecord::make(ActionRecord::Service::slack, title, textSummary(draft.text),
        ActionRecord::State::awaiting, m_ports.ledger->now());
    // The id is taken before the record is moved away, and the record is added before
    // `recordDraft` refers to it by that id.
    m_cards.slackLedgerID = record.id;
    m_ports.ledger->add(std::move(record));
    recordDraft(draft);
}

QCoro::Task<SlackClient::Identity> SlackPostFlow::readIdentity()
{
    // The port replaces the real call when it is set, for instance in tests.
    if (m_ports.readIdentity)
        co_return co_await m_ports.readIdentity();
    co_return co_await SlackClient::authTest();
}

// Reads the identity if it is unknown, checks that the asking turn is still current, then opens
// the record and the card. Errors of the identity read become a failed or cancelled outcome
// instead of being thrown.
QCoro::Task<SlackPostOutcome> SlackPostFlow::requestReview(
    SlackMessageDraft draft, std::optional<QUuid> requestID, std::stop_token stop)
{
    QPointer<SlackPostFlow> self(this);
    if (!SlackWorkspace::shared().userID()) {
        try {
            const SlackClient::Identity identity = co_await readIdentity();
            SlackWorkspace::shared().update(identity);
        } catch (const CancelledError &) {
            co_return SlackPostOutcome::cancelled();
        } catch (const std::exception &error) {
            co_return SlackPostOutcome::failed(QString::fromUtf8(error.what()));
        }
        if (!self)
            co_return SlackPostOutcome::cancelled();
        if (!SlackWorkspace::shared().userID())
            co_return SlackPostOutcome::failed(reconnectText);
    }
    // The turn may have moved on while the identity was read.
    const std::optional<QUuid> current = m_ports.activeRequestID ? m_ports.activeRequestID() : std::nullopt;
    // Without the port `current` is none, so only a call that also has no request id goes on.
    if (current != requestID || stop.stop_requested())
        co_return SlackPostOutcome::cancelled();
    // Tested after the identity read, because another draft may have opened its card during that
    // wait.
    if (m_cards.slackPost().state())
        co_return SlackPostOutcome::failed(secondDraftText);
    openRecord(draft, recordTitle(draft));
    auto asking = m_cards.requestSlackReview(std::move(draft));
    co_return co_await asking;
}

void SlackPostFlow::openDraft(SlackMessageDraft draft)
{
    openRelease(std::move(draft), false);
}

// Opens the card at once when the user is known. Otherwise it starts one identity read, whose task
// calls this method again with `identityRead` set; a user id still missing then ends in
// reconnectText rather than in another read.
void SlackPostFlow::openRelease(SlackMessageDraft draft, bool identityRead)
{
    const auto fail = [this](const QString &message) {
        if (m_ports.releaseError)
            m_ports.releaseError(message);
    };
    if (!SlackWorkspace::shared().userID()) {
        // One identity read per hand-off: a second miss asks the user to reconnect.
        if (identityRead) {
            fail(reconnectText);
            return;
        }
        // A second press while the identity is read waits for that one read and its card.
        if (m_identityTask.isRunning())
            return;
        QPointer<SlackPostFlow> self(this);
        m_identityTask = TaskHandle::start([self, draft](std::stop_token) -> QCoro::Task<void> {
            if (!self)
                co_return;
            try {
                const SlackClient::Identity identity = co_await self->readIdentity();
                if (!self)
                    co_return;
                SlackWorkspace::shared().update(identity);
            } catch (const CancelledError &) {
                co_return;
            } catch (const std::exception &error) {
                if (self && self->m_ports.releaseError)
                    self->m_ports.releaseError(QString::fromUtf8(error.what()));
                co_return;
            }
            self->openRelease(draft, true);
        });
        return;
    }
    if (m_cards.slackPost().state()) {
        fail(secondReleaseDraftText);
        return;
    }
    // A known user id is not enough here: the name must be known too.
    if (!SlackWorkspace::shared().userName()) {
        fail(reconnectText);
        return;
    }
    // Closed only after all the checks have passed, so a refused draft leaves the release view as
    // it was.
    if (m_ports.closeRelease)
        m_ports.closeRelease();
    openRecord(draft, u"Release update to "_s + draft.channelDisplayName);
    m_cards.slackPost().set(SlackPostFlowState::approval(std::move(draft)));
}

// Also serves as the retry, since a card with a failed post still has a state and is not posting.
// m_checking covers the time before the stage turns to running, so a second press cannot start a
// second check.
void SlackPostFlow::approve(SlackMessageDraft draft)
{
    if (!m_cards.slackPost().state() || isPosting() || m_checking)
        return;
    m_checking = true;
    QPointer<SlackPostFlow> self(this);
    m_checkTask = TaskHandle::start([self, draft](std::stop_token) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        // This lambda is not a coroutine itself. `approveChecked` takes the draft by value, so its
        // frame owns a copy for the whole wait.
        return self->approveChecked(draft);
    });
}

QCoro::Task<void> SlackPostFlow::approveChecked(SlackMessageDraft draft)
{
    QPointer<SlackPostFlow> self(this);
    // Remembered to recognize the card after the wait. If the user cancels meanwhile,
    // slackLedgerID is none, differs from this copy, and nothing is posted.
    const std::optional<QUuid> ledgerID = m_cards.slackLedgerID;
    // Stays false without a ledger or when the check throws, so a post needs an explicit yes. The
    // code after the check can therefore use m_ports.ledger without testing it.
    bool allowed = false;
    if (m_ports.ledger) {
        try {
            auto checking = DraftAccounts::canSendDraft(*m_ports.ledger, ledgerID, ActionRecord::Service::slack,
                m_ports.alerts ? *m_ports.alerts : noDraftSendAlerts());
            allowed = co_await checking;
        } catch (...) {
            allowed = false;
        }
    }
    if (!self)
        co_return;
    // Reset before the conditions are tested, so that a refused check leaves the card ready for
    // another approval.
    m_checking = false;
    // The card may have changed while the user answered.
    if (!allowed || !m_cards.slackPost().state() || isPosting() || m_cards.slackLedgerID != ledgerID)
        co_return;
    recordDraft(draft);
    const QDateTime stamp = m_ports.ledger->now();
    // Marked as submitting before the request starts, so an interruption midway does not leave a
    // record that still looks unsent.
    m_ports.ledger->update(*ledgerID, [&](ActionRecord &record) {
        record.state = ActionRecord::State::submitting;
        record.updatedAt = stamp;
    });
    // The running stage must be set before the task starts: from here on `isPosting` makes
    // `approve` and `cancel` do nothing.
    m_cards.slackPost().set(SlackPostFlowState::running(draft));
    m_postTask = TaskHandle::start([self, draft, ledgerID](std::stop_token) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->postApproved(draft, ledgerID);
    });
}

// Sends the message once and settles the card, the ledger and the waiting caller. The exception is
// only stored in the catch block, because the flow must be tested for destruction before either
// result is handled.
QCoro::Task<void> SlackPostFlow::postApproved(SlackMessageDraft draft, std::optional<QUuid> ledgerID)
{
    QPointer<SlackPostFlow> self(this);
    std::optional<SlackClient::Receipt> receipt;
    std::exception_ptr failure;
    try {
        if (m_ports.post)
            receipt = co_await m_ports.post(draft);
        else
            receipt = co_await SlackClient::postMessage(draft.channelID, draft.text, draft.threadTimestamp);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (receipt) {
        m_cards.slackPost().set(std::nullopt);
        if (ledgerID && m_ports.ledger) {
            const QDateTime stamp = m_ports.ledger->now();
            // Computed anew, so a record opened as "Release update to" a channel ends as "Message
            // to" or "Reply in" it.
            const QString title = recordTitle(draft);
            const std::optional<QString> link = receipt->permalink;
            m_ports.ledger->update(*ledgerID, [&](ActionRecord &record) {
                record.state = ActionRecord::State::completed;
                record.recovery.reset();
                record.title = title;
                if (link) {
                    // Only a valid absolute URL becomes the record's link; a relative one such as
                    // "/archives/x" is left out, and the post still counts as completed.
                    const QUrl url(*link, QUrl::StrictMode);
                    if (url.isValid() && !url.isRelative())
                        record.link = url;
                }
                record.updatedAt = stamp;
            });
        }
        // A different id belongs to another draft's record and must stay.
        if (m_cards.slackLedgerID == ledgerID)
            m_cards.slackLedgerID.reset();
        const auto attribution = m_ports.turnAttribution ? m_ports.turnAttribution() : std::nullopt;
        // Only a turn with at least two attached entries is reported as a completed workflow; a
        // count of 1 is not.
        if (attribution && attribution->first >= 2 && m_ports.workflowCompleted)
            m_ports.workflowCompleted(attribution->first, attribution->second);
        if (m_ports.clearContextCorrected)
            m_ports.clearContextCorrected();
        Q_EMIT posted(draft.channelDisplayName, receipt->permalink.value_or(QString()));
        // Comes last, so the ledger and the card are already settled when the outcome is handed
        // over.
        m_cards.slackPost().resolve(SlackPostOutcome::posted(receipt->permalink, draft.channelDisplayName));
        co_return;
    }
    // Stands for anything thrown that is not a std::exception; in that case the record is not
    // marked as failed either.
    QString message = u"Slack returned an unexpected response."_s;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
        // The ledger gets the exception itself, not just its text, since a SlackError also carries
        // whether the post may have landed.
        if (ledgerID && m_ports.ledger)
            m_ports.ledger->markFailed(*ledgerID, error, ActionRecord::Service::slack);
    } catch (...) {
    }
    if (m_ports.actionFailed)
        m_ports.actionFailed();
    // The card keeps the draft and its ledger id and is not resolved, so a `requestReview` caller
    // goes on waiting until a retry succeeds or the user cancels.
    m_cards.slackPost().set(SlackPostFlowState::failed(message, draft));
}

// Ignored while a post is under way, since the message may already be at Slack and the record must
// not say that it was declined.
void SlackPostFlow::cancel()
{
    if (isPosting())
        return;
    m_checkTask = TaskHandle();
    m_checking = false;
    m_cards.slackPost().set(std::nullopt);
    // The exchange clears the id before the ledger changes, so the record is updated once and a
    // pending check no longer matches.
    if (const std::optional<QUuid> id = std::exchange(m_cards.slackLedgerID, std::nullopt); id && m_ports.ledger) {
        const QDateTime stamp = m_ports.ledger->now();
        m_ports.ledger->update(*id, [&](ActionRecord &record) {
            record.state = ActionRecord::State::cancelled;
            record.recovery.reset();
            record.detail = declinedDetail;
            record.updatedAt = stamp;
        });
    }
    const auto attribution = m_ports.turnAttribution ? m_ports.turnAttribution() : std::nullopt;
    // Called on each cancel, unlike the completed report; the flag tells whether the turn had at
    // least two attached entries.
    if (m_ports.workflowAbandoned)
        m_ports.workflowAbandoned(attribution && attribution->first >= 2);
    m_cards.slackPost().resolve(SlackPostOutcome::cancelled());
}

void SlackPostFlow::edit(const SlackMessageDraft &draft)
{
    // Only the ledger copy changes. The card's state is left alone, and `approve` is handed the
    // final draft by its caller.
    recordDraft(draft);
}
