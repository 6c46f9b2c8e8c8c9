// The e-mail review card: a drafted message waits for the user's approval, is sent, or is
// dismissed; its ledger record follows each step. Reopening a recorded draft.
#include "conversation/SpotlightViewModel.h"

#include "conversation/ReviewDraftCoding.h"

#include "account/KeychainStore.h"
#include "account/KeychainStoreRecords.h"
#include "base/EventBus.h"
#include "base/async/Cancellation.h"
#include "base/text/MailAddress.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

namespace {

// Takes an e-mail draft through approval, sending and failure, with m_emailFlow as the card's
// state and emailLedgerID linking it to its ledger record. requestEmailReview opens the card and
// suspends until resolveEmailReview delivers an outcome, which happens on a successful send or a
// dismissal. Approval runs from approveEmail through the account check in approveEmailChecked to
// performEmailSend. A card opened by startEmailCommand takes the same path with no call waiting on
// it. Slack and Linear drafts are recorded and reopened here too, but keep their state in
// m_reviewFlows.
const QString secondEmailDraftText = u"Finish the current email draft before opening another."_s;

QString emailRecordTitle(const EmailDraft &draft)
{
    return u"Email: "_s + draft.subject;
}

// Nullopt means either that nothing is stored or that the stored data could not be read as an
// account.
std::optional<KeychainStore::GoogleAccount> storedGoogleAccount()
{
    const auto data = KeychainStore::readData(QString(KeychainStore::googleAccountItem));
    return data ? KeychainStore::GoogleAccount::fromJson(*data) : std::nullopt;
}

// Strips commas and semicolons from both ends and keeps inner ones: ",a;b;" has start 1 and end 4,
// which gives "a;b". For ",;" both indexes meet at 2 and the result is empty.
QString withoutOuterSeparators(const QString &piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    const auto separator = [](QChar c) { return c == u',' || c == u';'; };
    while (start < end && separator(piece.at(start)))
        ++start;
    while (end > start && separator(piece.at(end - 1)))
        --end;
    return piece.mid(start, end - start);
}

// Line breaks count as text here, so a lone "\n" gives true.
bool hasTextBeyondSpacesAndTabs(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u' ' && c != u'\t'; });
}

} // namespace

// An empty string means that no card is open.
QString SpotlightViewModel::emailFlowStage() const
{
    if (!m_emailFlow)
        return {};
    switch (m_emailFlow->stage) {
    case EmailFlowState::Stage::approval:
        return u"review"_s;
    case EmailFlowState::Stage::running:
        return u"sending"_s;
    case EmailFlowState::Stage::failed:
        return u"failed"_s;
    }
    return {};
}

// An equal flow raises no signal, so code that changes just the generating flag has to emit
// emailFlowChanged itself.
void SpotlightViewModel::setEmailFlow(std::optional<EmailFlowState> flow)
{
    if (flow == m_emailFlow)
        return;
    m_emailFlow = std::move(flow);
    Q_EMIT emailFlowChanged();
}

void SpotlightViewModel::resolveEmailReview(EmailReviewOutcome outcome)
{
    // The continuation is taken out before it is resumed, so an outcome is delivered once and the
    // resumed code can find the slot free. With no call waiting, the outcome is dropped.
    if (auto continuation = std::exchange(m_pendingEmailContinuation, std::nullopt))
        continuation->resume(std::move(outcome));
}

// Keeps the current record if the ledger still has it. Otherwise a new one in the awaiting state
// takes its place and emailLedgerID is pointed at it.
void SpotlightViewModel::ensureEmailLedgerRecord(const EmailDraft &draft)
{
    std::optional<QUuid> &ledgerID = m_reviewFlows->emailLedgerID;
    if (ledgerID && m_env.ledger->record(*ledgerID))
        return;
    ActionRecord record = ActionRecord::make(ActionRecord::Service::email, emailRecordTitle(draft), QString(),
        ActionRecord::State::awaiting, m_env.ledger->now());
    ledgerID = record.id;
    m_env.ledger->add(std::move(record));
}

// Does nothing without a ledger id, so callers make sure of the record first. The account
// fingerprint is stored with the draft.
void SpotlightViewModel::recordEmailDraftInLedger(const EmailDraft &draft)
{
    if (const auto &ledgerID = m_reviewFlows->emailLedgerID)
        m_env.ledger->recordDraft(*ledgerID, ReviewDraftCoding::encode(draft),
            accountFingerprint(ActionRecord::Service::email), m_activeRequestID);
}

void SpotlightViewModel::recordSlackDraftInLedger(const SlackMessageDraft &draft)
{
    if (const auto &ledgerID = m_reviewFlows->slackLedgerID)
        m_env.ledger->recordDraft(*ledgerID, ReviewDraftCoding::encode(draft),
            accountFingerprint(ActionRecord::Service::slack), m_activeRequestID);
}

void SpotlightViewModel::recordLinearDraftInLedger(const LinearWriteDraft &draft)
{
    if (const auto &ledgerID = m_reviewFlows->linearLedgerID)
        m_env.ledger->recordDraft(*ledgerID, ReviewDraftCoding::encode(draft),
            accountFingerprint(ActionRecord::Service::linear), m_activeRequestID);
}

QCoro::Task<EmailReviewOutcome> SpotlightViewModel::requestEmailReview(EmailDraft draft)
{
    // A second request is not queued; it fails at once and the open card is untouched.
    if (m_emailFlow)
        co_return EmailReviewOutcome::failed(secondEmailDraftText);
    setActiveToolStatus(std::nullopt);
    m_emailComposeMode = false;
    m_emailAutoGenerate = false;
    ensureEmailLedgerRecord(draft);
    recordEmailDraftInLedger(draft);
    OneShot<EmailReviewOutcome> waiter;
    // The continuation is in place before the card is announced, since a decision made earlier
    // would find nothing to resume.
    m_pendingEmailContinuation = waiter;
    setEmailFlow(EmailFlowState::approval(std::move(draft)));
    auto decision = waiter.wait();
    co_return co_await decision;
}

// Brings a failed card back to review with the edited draft. The pending continuation is not
// touched, so a call still waiting gets the outcome of the next attempt.
void SpotlightViewModel::editEmailDraft(EmailDraft draft)
{
    if (!m_emailFlow || m_emailFlow->stage != EmailFlowState::Stage::failed)
        return;
    m_emailAutoGenerate = false;
    ensureEmailLedgerRecord(draft);
    recordEmailDraftInLedger(draft);
    setEmailFlow(EmailFlowState::approval(std::move(draft)));
}

void SpotlightViewModel::startEmailCommand(const QString &text)
{
    // One draft at a time: the open one is left alone.
    if (m_emailFlow)
        return;
    setQuery(QString());
    // Without a stored account no card opens; the settings are requested instead, and their
    // section on the next pass of the event loop, behind the request to open them.
    if (!storedGoogleAccount()) {
        EventBus::shared().post(EventNames::openSettingsRequested);
        QTimer::singleShot(0, [] { EventBus::shared().post(EventNames::settingsSectionRequested, u"integrations"_s); });
        return;
    }
    EmailDraft draft;
    QStringList words;
    // Valid addresses become recipients wherever they stand, and the other pieces form the body.
    // One address with a trailing comma followed by "lunch, friday" gives one recipient and the
    // body "lunch, friday": separators are stripped for the address test only. Runs of spaces
    // shrink to one.
    for (const QString &piece : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString address = withoutOuterSeparators(piece);
        if (MailAddress::isValid(address))
            draft.to.append(address);
        else
            words.append(piece);
    }
    draft.body = words.join(u' ');
    m_emailComposeMode = true;
    // With a note the card writes at once, and shows writing from the first moment.
    m_emailAutoGenerate = hasTextBeyondSpacesAndTabs(draft.body);
    m_emailDraftIsGenerating = m_emailAutoGenerate;
    // A new record is made without asking ensureEmailLedgerRecord, so an id left from an earlier
    // draft is not reused. The title is fixed because the draft has no subject yet.
    ActionRecord record = ActionRecord::make(
        ActionRecord::Service::email, u"Email draft"_s, QString(), ActionRecord::State::awaiting, m_env.ledger->now());
    m_reviewFlows->emailLedgerID = record.id;
    m_env.ledger->add(std::move(record));
    recordEmailDraftInLedger(draft);
    setEmailFlow(EmailFlowState::approval(std::move(draft)));
    // The generating flag alone may have changed when an equal flow was shown before.
    Q_EMIT emailFlowChanged();
}

// Has the mail service write the draft and puts the result on the card. Each run stores its own id
// in m_emailDraftGeneration; a later run or a dismissal changes that value, which is how an
// outdated result is recognised. Callers get the written text, the service's exception, or
// CancelledError when the result no longer applies.
QCoro::Task<GeneratedEmail> SpotlightViewModel::generateEmailDraft(EmailDraft draft)
{
    QPointer<SpotlightViewModel> self(this);
    const QUuid generation = QUuid::createUuid();
    m_emailDraftGeneration = generation;
    m_emailDraftIsGenerating = true;
    m_emailAutoGenerate = false;
    Q_EMIT emailFlowChanged();
    std::optional<QString> sender;
    if (const auto account = storedGoogleAccount())
        sender = account->email;
    GeneratedEmail written;
    std::exception_ptr failure;
    try {
        auto drafting = m_env.email->draft(draft, sender);
        written = co_await drafting;
    } catch (...) {
        // Kept for later, so that the check for a destroyed view model comes before any member is
        // used.
        failure = std::current_exception();
    }
    if (!self)
        throw CancelledError();
    if (failure) {
        finishEmailDraftGeneration(generation);
        std::rethrow_exception(failure);
    }
    // Dismissed, sent or written again meanwhile: this result is stale.
    if (m_emailDraftGeneration != generation || !m_emailFlow
        || m_emailFlow->stage != EmailFlowState::Stage::approval) {
        finishEmailDraftGeneration(generation);
        throw CancelledError();
    }
    // Only subject and body are replaced; recipients and other fields come from the draft this
    // call was given.
    draft.subject = written.subject;
    draft.body = written.body;
    setEmailFlow(EmailFlowState::approval(draft));
    recordEmailDraftInLedger(draft);
    finishEmailDraftGeneration(generation);
    co_return written;
}

// Only the run that still owns the id lowers the flag. If A is overtaken by B, A's end changes
// nothing and the card shows writing until B ends.
void SpotlightViewModel::finishEmailDraftGeneration(const QUuid &generation)
{
    if (m_emailDraftGeneration != generation)
        return;
    m_emailDraftGeneration.reset();
    m_emailDraftIsGenerating = false;
    Q_EMIT emailFlowChanged();
}

void SpotlightViewModel::approveEmail()
{
    // The flow's subject is the whole draft under review, not its subject line.
    if (m_emailFlow)
        approveEmail(m_emailFlow->subject);
}

void SpotlightViewModel::approveEmail(EmailDraft draft)
{
    // Only from review or failed, and once: a second click while the check asks or the mail goes
    // out starts nothing.
    if (!m_emailFlow || m_emailFlow->stage == EmailFlowState::Stage::running || m_emailSendChecking)
        return;
    // The record may be gone from the ledger by now; the account check and the send both need one
    // to refer to.
    if (!m_reviewFlows->emailLedgerID || !m_env.ledger->record(*m_reviewFlows->emailLedgerID)) {
        ensureEmailLedgerRecord(draft);
        recordEmailDraftInLedger(draft);
    }
    // The stage does not change while the check waits, so this flag is what blocks a second
    // approval until the card turns to running.
    m_emailSendChecking = true;
    QPointer<SpotlightViewModel> self(this);
    m_emailSendTask = TaskHandle::start([self, draft](std::stop_token) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->approveEmailChecked(draft);
    });
}

QCoro::Task<void> SpotlightViewModel::approveEmailChecked(EmailDraft draft)
{
    QPointer<SpotlightViewModel> self(this);
    // The id is remembered so that, after the wait, a card now tied to another record is noticed
    // and not sent.
    const std::optional<QUuid> ledgerID = m_reviewFlows->emailLedgerID;
    bool allowed = false;
    try {
        auto checking = DraftAccounts::canSendDraft(
            *m_env.ledger, ledgerID, ActionRecord::Service::email, *m_env.draftAlerts);
        allowed = co_await checking;
    } catch (...) {
        // A check that throws counts as a refusal.
        allowed = false;
    }
    if (!self)
        co_return;
    // Lowered before the tests below, so a refused draft can be approved again. No wait separates
    // this from the running stage, which then takes over as the guard.
    m_emailSendChecking = false;
    // The card may have changed while the user answered.
    if (!allowed || !m_emailFlow || m_emailFlow->stage == EmailFlowState::Stage::running
        || m_reviewFlows->emailLedgerID != ledgerID)
        co_return;
    // The draft as approved is recorded and its record marked submitting before the mail goes out;
    // reopenLedgerRecord refuses records in that state.
    recordEmailDraftInLedger(draft);
    const QDateTime stamp = m_env.ledger->now();
    m_env.ledger->update(*ledgerID, [&](ActionRecord &record) {
        record.state = ActionRecord::State::submitting;
        record.title = emailRecordTitle(draft);
        record.updatedAt = stamp;
    });
    setEmailFlow(EmailFlowState::running(draft));
    auto sending = performEmailSend(draft, ledgerID);
    co_await sending;
}

QCoro::Task<void> SpotlightViewModel::performEmailSend(EmailDraft draft, std::optional<QUuid> ledgerID)
{
    QPointer<SpotlightViewModel> self(this);
    QString messageID;
    std::exception_ptr failure;
    try {
        auto sending = m_env.email->send(draft);
        messageID = co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            if (ledgerID)
                m_env.ledger->markFailed(*ledgerID, error, ActionRecord::Service::email);
            // The draft stays, so the card can send it again; the waiting call keeps waiting.
            setEmailFlow(EmailFlowState::failed(QString::fromUtf8(error.what()), draft));
        }
        co_return;
    }
    QStringList names;
    for (const EmailAttachment &attachment : draft.attachments)
        names.append(attachment.filename);
    // The card is closed first, because requestEmailReview refuses a new draft while one is open
    // and the call resumed below may ask for one. The local ledgerID still names the record after
    // the shared one is reset.
    setEmailFlow(std::nullopt);
    m_reviewFlows->emailLedgerID.reset();
    if (ledgerID) {
        const QDateTime stamp = m_env.ledger->now();
        const QUrl sent(u"https://mail.google.com/mail/u/0/#sent/"_s + messageID);
        m_env.ledger->update(*ledgerID, [&](ActionRecord &record) {
            record.state = ActionRecord::State::completed;
            // Without recovery data the record cannot be reopened.
            record.recovery.reset();
            // An empty message id would leave a link that leads to no particular message, so none
            // is set.
            if (sent.isValid() && !messageID.isEmpty())
                record.link = sent;
            record.updatedAt = stamp;
        });
    }
    resolveEmailReview(EmailReviewOutcome::sent(messageID, names));
}

void SpotlightViewModel::dismissEmail()
{
    // A send under way cannot be recalled: the card stays until it ends.
    if (!m_emailFlow || m_emailFlow->stage == EmailFlowState::Stage::running)
        return;
    // A generation still running is dropped when it lands.
    m_emailDraftGeneration.reset();
    m_emailDraftIsGenerating = false;
    setEmailFlow(std::nullopt);
    // The id is taken away together with the card, so the next draft gets a record of its own.
    // With no id there is nothing to mark cancelled.
    if (const auto ledgerID = std::exchange(m_reviewFlows->emailLedgerID, std::nullopt)) {
        const QDateTime stamp = m_env.ledger->now();
        m_env.ledger->update(*ledgerID, [&](ActionRecord &record) {
            record.state = ActionRecord::State::cancelled;
            record.recovery.reset();
            record.updatedAt = stamp;
        });
    }
    m_emailAutoGenerate = false;
    resolveEmailReview(EmailReviewOutcome::cancelled());
}

// Puts a recorded draft back on its review card. The record needs recovery data and must not be
// completed, cancelled or submitting. An open card for another record is never replaced, while one
// for the same record is reset to the recorded draft unless it is running. A draft that cannot be
// decoded leaves everything as it was.
void SpotlightViewModel::reopenLedgerRecord(const QUuid &id)
{
    const auto record = m_env.ledger->record(id);
    if (!record || !record->recovery)
        return;
    if (record->state == ActionRecord::State::completed || record->state == ActionRecord::State::cancelled
        || record->state == ActionRecord::State::submitting)
        return;
    // Called only after a card has been restored, so a refused reopen leaves the actions list
    // showing.
    const auto closeActions = [this] {
        if (m_showingActions) {
            m_showingActions = false;
            Q_EMIT showingActionsChanged();
        }
    };
    switch (record->service) {
    case ActionRecord::Service::email: {
        if (m_emailFlow && m_reviewFlows->emailLedgerID != id)
            return;
        // Nothing is sending here: a record being sent was refused above.
        if (m_emailFlow && m_emailFlow->stage == EmailFlowState::Stage::running)
            return;
        const auto draft = ReviewDraftCoding::decodeEmailDraft(*record->recovery);
        if (!draft)
            return;
        // The id is set before the card is announced, so whoever reacts to the signal finds the
        // right record. A call still waiting on this draft keeps its continuation.
        m_reviewFlows->emailLedgerID = id;
        m_emailAutoGenerate = false;
        setEmailFlow(EmailFlowState::approval(*draft));
        closeActions();
        return;
    }
    // Follows the e-mail rules, with stage and draft held by the Slack flow object; a flow without
    // state means no open card.
    case ActionRecord::Service::slack: {
        auto &slack = m_reviewFlows->slackPost();
        if (slack.state() && m_reviewFlows->slackLedgerID != id)
            return;
        if (slack.state() && slack.state()->stage == SlackPostFlowState::Stage::running)
            return;
        const auto draft = ReviewDraftCoding::decodeSlackDraft(*record->recovery);
        if (!draft)
            return;
        m_reviewFlows->slackLedgerID = id;
        slack.set(SlackPostFlowState::approval(*draft));
        closeActions();
        return;
    }
    case ActionRecord::Service::linear: {
        auto &linear = m_reviewFlows->linear();
        if (linear.state() && m_reviewFlows->linearLedgerID != id)
            return;
        if (linear.state() && linear.state()->stage == LinearFlowState::Stage::running)
            return;
        const auto draft = ReviewDraftCoding::decodeLinearDraft(*record->recovery);
        if (!draft)
            return;
        m_reviewFlows->linearLedgerID = id;
        linear.set(LinearFlowState::approval(*draft));
        closeActions();
        return;
    }
    // Records of these services have no card to reopen here, so the request ends without effect.
    case ActionRecord::Service::github:
    case ActionRecord::Service::notes:
    case ActionRecord::Service::tasks:
        return;
    }
}
