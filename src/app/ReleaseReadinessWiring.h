// Joins the release readiness check to the panel: the model of the view model, its Linear and
// Slack ports, and the sheet's close and review.
#pragma once

#include <QStringList>

class SpotlightView;
class SpotlightViewModel;

namespace ReleaseReadinessWiring {

/// Makes the view model's check (ReleaseReadinessModel::of) and gives it the ports of the features
/// that have landed; `panel`, when given, gets the sheet's close (cancel, then the flag) and the
/// hand-off of a Slack draft, its other row ports kept.
void install(SpotlightViewModel &viewModel, SpotlightView *panel);
/// The check's ports still on their not-connected paths.
[[nodiscard]] QStringList unsetPorts(SpotlightViewModel &viewModel);

} // namespace ReleaseReadinessWiring
