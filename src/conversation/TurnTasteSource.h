// What the answer-style learner adds to a turn: its style text and whether the one-time notice is due.
#pragma once

#include "knowledge/taste/IntelligenceTasteLogic.h"

#include <optional>

/// What the turn hands to the learner.
struct TasteTurnRequest {
    /// The request as typed.
    QString typed;
    /// The last assistant message of the conversation, when there is one.
    std::optional<QString> previousAnswer;
    /// The last user message without the context blocks a turn added to it.
    std::optional<QString> topicText;
    QString conversationID;
    /// The refine menu's pick that came with the request.
    std::optional<TasteFeedbackLogic::Kind> refineKind;
};

struct TasteTurnText {
    std::optional<QString> text;
    bool announce = false;
};

/// @brief The learner's turn port. The default adds nothing. Main thread.
class TurnTasteSource {
public:
    virtual ~TurnTasteSource() = default;
    /// The style text; records the reaction the request carries in `override_`.
    virtual TasteTurnText turnText(const TasteTurnRequest &, IntelligenceTasteLogic::SessionOverride &) { return {}; }
    [[nodiscard]] virtual bool shouldAnnounce() const { return false; }
};
