/*
 * Presents the e-mail flow of the approval deck and passes the user's decisions to the view model.
 * Stage, message and draft come from the deck through flow(), while compose mode, automatic
 * writing and the drafting flag are read live from the view model. A change signal from either
 * object runs refresh(), which uses the remembered m_shown to tell a replaced draft from a mere
 * change of stage.
 */
#include "EmailReviewCard.h"

#include "approvals/ApprovalDeckModel.h"
#include "base/async/Cancellation.h"
#include "conversation/SpotlightViewModel.h"

#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

// m_shown is filled by flow(), which reads m_deck, so m_deck must stay declared before it.
// Starting from the current flow keeps the first refresh() from reporting an unchanged draft as
// replaced.
EmailReviewCard::EmailReviewCard(SpotlightViewModel &viewModel, ApprovalDeckModel &deck, QObject *parent)
    : QObject(parent)
    , m_viewModel(&viewModel)
    , m_deck(&deck)
    , m_shown(flow())
{
    connect(&deck, &ApprovalDeckModel::changed, this, &EmailReviewCard::refresh);
    connect(&viewModel, &SpotlightViewModel::emailFlowChanged, this, &EmailReviewCard::refresh);
}

EmailFlowState EmailReviewCard::flow() const
{
    if (m_deck)
        if (const auto shown = m_deck->displayedFlows().email)
            return *shown;
    return EmailFlowState::approval({});
}

void EmailReviewCard::refresh()
{
    const EmailFlowState now = flow();
    // Only the draft is compared: going from review to sending with the same draft raises
    // changed() alone, so the form does not reload its fields.
    const bool replaced = now.subject != m_shown.subject;
    m_shown = now;
    Q_EMIT changed();
    if (replaced)
        Q_EMIT draftReplaced();
}

QString EmailReviewCard::stage() const
{
    switch (flow().stage) {
    case EmailFlowState::Stage::approval:
        return u"review"_s;
    case EmailFlowState::Stage::running:
        return u"sending"_s;
    case EmailFlowState::Stage::failed:
        return u"failed"_s;
    }
    return {};
}

bool EmailReviewCard::composeMode() const
{
    return m_viewModel && m_viewModel->emailComposeMode();
}

bool EmailReviewCard::autoGenerate() const
{
    return m_viewModel && m_viewModel->emailAutoGenerate();
}

bool EmailReviewCard::isDrafting() const
{
    // The view model's current value, not the remembered one.
    return m_viewModel && m_viewModel->emailDraftIsGenerating();
}

bool EmailReviewCard::showsHeader() const
{
    switch (flow().stage) {
    case EmailFlowState::Stage::approval:
        return !isDrafting();
    case EmailFlowState::Stage::running:
        return false;
    case EmailFlowState::Stage::failed:
        return true;
    }
    return false;
}

QString EmailReviewCard::title() const
{
    if (flow().stage == EmailFlowState::Stage::failed)
        return u"Couldn't send"_s;
    return composeMode() ? u"New email"_s : u"Review before sending"_s;
}

QString EmailReviewCard::subtitle() const
{
    if (flow().stage == EmailFlowState::Stage::failed)
        return u"Gmail didn't accept it"_s;
    return composeMode() ? u"Gmail compose"_s : u"Gmail needs your confirmation"_s;
}

QString EmailReviewCard::sendingTitle() const
{
    return flow().subject.attachments.isEmpty() ? u"Sending email…"_s : u"Uploading and sending email…"_s;
}

void EmailReviewCard::send(const EmailDraft &draft)
{
    if (m_viewModel)
        m_viewModel->approveEmail(draft);
}

void EmailReviewCard::draftChanged(const EmailDraft &draft)
{
    if (m_viewModel && m_viewModel->reviewFlows()->emailLedgerID)
        m_viewModel->recordEmailDraftInLedger(draft);
}

void EmailReviewCard::editFailed(const EmailDraft &draft)
{
    if (m_viewModel)
        m_viewModel->editEmailDraft(draft);
}

// The draft is taken by value because the coroutine may suspend, and a reference could dangle by
// then. A view model that is gone counts as a cancel, which the form ends without an error line.
QCoro::Task<GeneratedEmail> EmailReviewCard::generate(EmailDraft draft)
{
    QPointer<SpotlightViewModel> viewModel = m_viewModel;
    if (!viewModel)
        throw CancelledError();
    auto writing = viewModel->generateEmailDraft(std::move(draft));
    const GeneratedEmail written = co_await writing;
    co_return written;
}

void EmailReviewCard::retry()
{
    // A copy of the flow is held, so the draft passed on stays valid even if sending changes the
    // deck's flow meanwhile.
    const EmailFlowState shown = flow();
    if (shown.stage == EmailFlowState::Stage::failed)
        send(shown.subject);
}

void EmailReviewCard::edit()
{
    const EmailFlowState shown = flow();
    if (shown.stage == EmailFlowState::Stage::failed)
        editFailed(shown.subject);
}

void EmailReviewCard::cancel()
{
    if (!m_viewModel)
        return;
    QTimer::singleShot(0, m_viewModel.data(), [viewModel = m_viewModel] {
        if (viewModel)
            viewModel->dismissEmail();
    });
}
