// The answer-style learner as the turn's taste port.
#pragma once

#include "conversation/TurnTasteSource.h"

#include <QtCore/QPointer>

class IntelligenceTaste;

/// @brief The taste store as the turn and the end of a conversation see it.
class TasteTurnAdapter : public TurnTasteSource {
public:
    explicit TasteTurnAdapter(IntelligenceTaste &taste);
    TasteTurnText turnText(const TasteTurnRequest &request, IntelligenceTasteLogic::SessionOverride &override_) override;
    [[nodiscard]] bool shouldAnnounce() const override;
    QCoro::Task<void> conversationEnded(TasteEndedConversation ended) override;

private:
    QPointer<IntelligenceTaste> m_taste;
};
