// Joins Slack to the application: the account check of its drafts, the post flow's beta events,
// the panel's card reports and release hand-off, the context chip's team and the name source.
#pragma once

class BetaTelemetry;
class SpotlightView;
class SpotlightViewModel;

namespace SlackWiring {

/// Once at start-up, before the panel opens.
void installIdentity();
/// The view model's post flow and the panel's Slack ports.
void install(SpotlightViewModel &viewModel, SpotlightView *panel, BetaTelemetry *telemetry);

} // namespace SlackWiring
