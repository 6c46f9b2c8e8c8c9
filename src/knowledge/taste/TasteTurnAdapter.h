// The answer-style learner as the turn's taste port.
#pragma once

#include "conversation/TurnTasteSource.h"

#include <QtCore/QPointer>

class IntelligenceTaste;

/// @brief Style text from the taste store's state; the request's refine pick joins the chat's requests.
class TasteTurnAdapter : public TurnTasteSource {
public:
    explicit TasteTurnAdapter(IntelligenceTaste &taste);
    TasteTurnText turnText(const TasteTurnRequest &request, IntelligenceTasteLogic::SessionOverride &override_) override;
    [[nodiscard]] bool shouldAnnounce() const override;

private:
    QPointer<IntelligenceTaste> m_taste;
};
