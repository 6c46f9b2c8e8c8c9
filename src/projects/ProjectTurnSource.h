// The conversation engine's view of the projects: the active one for a new conversation, and the
// system prompt block of a conversation's project.
#pragma once

#include "conversation/TurnPorts.h"

class ProjectStore;

/// @brief Reads the project store at each request; a project deleted meanwhile gives no block.
class ProjectTurnSource final : public TurnProjectSource {
public:
    explicit ProjectTurnSource(ProjectStore &store);
    [[nodiscard]] std::optional<QUuid> activeProjectID() const override;
    [[nodiscard]] std::optional<QString> projectPromptBlock(const std::optional<QUuid> &projectID) const override;
    void conversationResumed(const QUuid &projectID) override;

private:
    ProjectStore &m_store;
};
