#include "knowledge/taste/TasteTurnAdapter.h"

#include "knowledge/taste/IntelligenceTaste.h"

TasteTurnAdapter::TasteTurnAdapter(IntelligenceTaste &taste)
    : m_taste(&taste)
{
}

TasteTurnText TasteTurnAdapter::turnText(const TasteTurnRequest &request, IntelligenceTasteLogic::SessionOverride &override_)
{
    if (!m_taste)
        return {};
    const TasteTurn turn = m_taste->turnText(request.typed, request.previousAnswer, request.topicText,
        request.conversationID, request.refineKind, override_);
    return { turn.text, turn.announce };
}

bool TasteTurnAdapter::shouldAnnounce() const
{
    return m_taste && m_taste->shouldAnnounce();
}

QCoro::Task<void> TasteTurnAdapter::conversationEnded(TasteEndedConversation ended)
{
    if (!m_taste)
        co_return;
    QPointer<IntelligenceTaste> taste = m_taste;
    co_await taste->conversationEnded(std::move(ended.messages), std::move(ended.conversationID), ended.resumed,
        ended.mailboxRead, std::move(ended.sourceApp), std::move(ended.sourceDomain));
}
