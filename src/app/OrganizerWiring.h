// Joins the workspaces and projects to the rest of the application: what recall, memory turns, the
// second brain and the answer-style learner keep private, the project of a conversation, the
// composer's project chip and the deletion of local data.
#pragma once

class EventBus;
class SpotlightViewModel;
class TurnProjectSource;

namespace OrganizerWiring {

/// The private workspaces' exclusions and blocked sources (before the first turn), and the organizer.
void installWorkspaces();
/// The organizer: the memory and takeaway hand-off, the inbox's keyring watch, and bringing the
/// inbox up when a tool asks.
void installOrganizer(EventBus &bus);
/// The conversation engine's project source over the shared project store.
[[nodiscard]] TurnProjectSource &projectSource();
/// The project chip, "/createproject" and the wipe of local data.
void installProjects();

} // namespace OrganizerWiring
