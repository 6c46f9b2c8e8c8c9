// The connected services a turn may offer to the model: each gives a tool catalog, a prompt section
// once its catalog goes with the request, and a note when it cannot be used on the turn.
#pragma once

#include "conversation/ConversationToolUse.h"
#include "conversation/TurnPlan.h"

#include "models/AIModel.h"
#include "models/ClientToolBudget.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <optional>

/// @brief What the services read of a turn to decide what they offer.
struct ToolTurnFacts {
    /// The request after the skill is taken off.
    QString query;
    /// The @-mentioned sources ("gmail", "calendar", "slack", "memory", ...).
    QSet<QString> mentions;
    AIModel model = AIModel::gpt6Luna;
    bool isMath = false;
    TurnTask task = TurnTask::general;
    /// The model takes client tools and the turn is not a maths turn.
    bool toolsAllowed = false;
    /// The model may see account data (its route takes images).
    bool googleEligible = false;
    /// The turn is about what the assistant remembers.
    bool memoryTurn = false;
    /// The conversation's long documents, those attached with this request included.
    QStringList documentIDs;
    /// What the tools of the conversation's earlier turns used.
    ConversationToolUse usedThisConversation;
};

/// @brief One service the turn can offer. Implementations live with their service.
class TurnToolService {
public:
    TurnToolService() = default;
    TurnToolService(const TurnToolService &) = delete;
    TurnToolService &operator=(const TurnToolService &) = delete;
    virtual ~TurnToolService();

    /// The catalog offered on this turn (only asked when tools are allowed), or none.
    [[nodiscard]] virtual std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) = 0;
    /// The service's part of the system context once its catalog is attached.
    virtual QCoro::Task<std::optional<QString>> promptSection(ToolTurnFacts facts, QStringList attachedNames);
    /// A note for the turn's user message when the service was asked for but its tools are not
    /// attached (`built` tells whether its catalog was built before the budget).
    virtual QCoro::Task<std::optional<QString>> unavailableNote(ToolTurnFacts facts, bool built);
    /// A part of the system context that does not depend on the service's catalog being attached
    /// (asked on every turn, after the catalog sections, in service order); none by default.
    virtual QCoro::Task<std::optional<QString>> standingSection(ToolTurnFacts facts, QStringList attachedNames);
};

/// @brief The services a turn asks, in catalog order. The composition root registers them; a build
/// without a service simply lacks its entry, so nothing of it is offered.
struct TurnToolServices {
    QList<TurnToolService *> services;

    /// The table in use (main thread); empty until services are registered.
    [[nodiscard]] static TurnToolServices &shared();
};
