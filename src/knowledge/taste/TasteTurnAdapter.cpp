#include "knowledge/taste/TasteTurnAdapter.h"

#include "knowledge/taste/IntelligenceTaste.h"

TasteTurnAdapter::TasteTurnAdapter(IntelligenceTaste &taste)
    : m_taste(&taste)
{
}

TasteTurnText TasteTurnAdapter::turnText(const TasteTurnRequest &request, IntelligenceTasteLogic::SessionOverride &override_)
{
    TasteTurnText answer;
    if (!m_taste || !IntelligenceTaste::isEnabled())
        return answer;
    if (request.refineKind)
        override_.record(*request.refineKind);
    // Until the start-up load has read the file only the chat's own requests are known.
    const IntelligenceTasteLogic::State state = m_taste->isLoaded() ? m_taste->state() : IntelligenceTasteLogic::State();
    answer.text = IntelligenceTasteLogic::turnText(state, override_);
    return answer;
}

bool TasteTurnAdapter::shouldAnnounce() const
{
    return false;
}
