/*
 * Answers the conversation engine from the live store, looking the project up at each call, so
 * that ids of deleted projects have no effect.
 */
#include "projects/ProjectTurnSource.h"

#include "context/screen/ContextBlocks.h"
#include "projects/ProjectStore.h"

ProjectTurnSource::ProjectTurnSource(ProjectStore &store)
    : m_store(store)
{
}

std::optional<QUuid> ProjectTurnSource::activeProjectID() const
{
    // A stale id joins no conversation.
    const std::optional<Project> active = m_store.activeProject();
    return active ? std::optional(active->id) : std::nullopt;
}

void ProjectTurnSource::conversationResumed(const QUuid &projectID)
{
    // Resuming a conversation whose project was deleted leaves the active project as it was.
    if (m_store.project(projectID))
        m_store.setActiveProjectID(projectID);
}

std::optional<QString> ProjectTurnSource::projectPromptBlock(const std::optional<QUuid> &projectID) const
{
    if (!projectID)
        return std::nullopt;
    return ContextBlocks::projectBlock(m_store.project(*projectID));
}
