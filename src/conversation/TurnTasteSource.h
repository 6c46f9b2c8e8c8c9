// What the answer-style learner adds to a turn: its style text and whether the one-time notice is due.
#pragma once

#include "knowledge/taste/IntelligenceTasteLogic.h"

#include <QCoroTask>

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

/// An ended conversation as the learner samples it.
struct TasteEndedConversation {
    QList<IntelligenceTasteLogic::EndedMessage> messages;
    QString conversationID;
    /// It was loaded from a stored conversation.
    bool resumed = false;
    bool mailboxRead = false;
    std::optional<QString> sourceApp;
    std::optional<QString> sourceDomain;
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
    /// Learns from an ended conversation, after its memories were extracted.
    virtual QCoro::Task<void> conversationEnded(TasteEndedConversation) { co_return; }
};
