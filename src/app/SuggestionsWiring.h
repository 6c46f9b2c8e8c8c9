// Joins the after-call follow-up offer to the application: an accepted offer opens the panel with
// its prompt, and sign-in changes re-decide whether the microphone is watched.
#pragma once

class AppDelegate;

namespace SuggestionsWiring {

/// Hands accepted offers to `app`'s panel and starts the call monitor (after the panel exists).
void startCallMonitor(AppDelegate &app);

} // namespace SuggestionsWiring
