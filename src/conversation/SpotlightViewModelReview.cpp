// The e-mail review card: a drafted message waits for the user's approval, is sent, or is dismissed.
#include "conversation/SpotlightViewModel.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString secondEmailDraftText = u"Finish the current email draft before opening another."_s;

} // namespace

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

void SpotlightViewModel::setEmailFlow(std::optional<EmailFlowState> flow)
{
    if (flow == m_emailFlow)
        return;
    m_emailFlow = std::move(flow);
    Q_EMIT emailFlowChanged();
}

void SpotlightViewModel::resolveEmailReview(EmailReviewOutcome outcome)
{
    if (auto continuation = std::exchange(m_pendingEmailContinuation, std::nullopt))
        continuation->resume(std::move(outcome));
}

QCoro::Task<EmailReviewOutcome> SpotlightViewModel::requestEmailReview(EmailDraft draft)
{
    if (m_emailFlow)
        co_return EmailReviewOutcome::failed(secondEmailDraftText);
    OneShot<EmailReviewOutcome> waiter;
    m_pendingEmailContinuation = waiter;
    setEmailFlow(EmailFlowState::approval(std::move(draft)));
    auto decision = waiter.wait();
    co_return co_await decision;
}

void SpotlightViewModel::editEmailDraft(EmailDraft draft)
{
    if (!m_emailFlow || m_emailFlow->stage == EmailFlowState::Stage::running)
        return;
    auto flow = *m_emailFlow;
    flow.subject = std::move(draft);
    setEmailFlow(flow);
}

void SpotlightViewModel::approveEmail()
{
    if (!m_emailFlow || m_emailFlow->stage == EmailFlowState::Stage::running)
        return;
    const EmailDraft draft = m_emailFlow->subject;
    setEmailFlow(EmailFlowState::running(draft));
    QPointer<SpotlightViewModel> self(this);
    m_emailSendTask = TaskHandle::start([self, draft](std::stop_token) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->sendEmail(draft);
    });
}

QCoro::Task<void> SpotlightViewModel::sendEmail(EmailDraft draft)
{
    QPointer<SpotlightViewModel> self(this);
    try {
        auto sending = m_env.email->send(draft);
        const QString messageID = co_await sending;
        if (!self)
            co_return;
        QStringList names;
        for (const EmailAttachment &attachment : draft.attachments)
            names.append(attachment.filename);
        setEmailFlow(std::nullopt);
        resolveEmailReview(EmailReviewOutcome::sent(messageID, names));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // The draft stays, so the card can send it again.
        setEmailFlow(EmailFlowState::failed(QString::fromUtf8(error.what()), draft));
    }
}

void SpotlightViewModel::dismissEmail()
{
    // A send under way cannot be recalled: the card stays until it ends.
    if (!m_emailFlow || m_emailFlow->stage == EmailFlowState::Stage::running)
        return;
    setEmailFlow(std::nullopt);
    resolveEmailReview(EmailReviewOutcome::cancelled());
}
