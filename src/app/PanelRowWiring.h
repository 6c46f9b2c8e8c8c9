// The composition root's side of the panel rows' ports: the accounts the context chips name and the
// beta record of a corrected chip.
#pragma once

#include "panel/rows/PanelRowPorts.h"

#include <QStringList>

class BetaTelemetry;
class SpotlightView;

namespace PanelRowWiring {

/// The ports whose features have landed; `telemetry` (none: no beta record) keeps the corrections.
[[nodiscard]] PanelRowPorts ports(BetaTelemetry *telemetry);
/// Sets them on `view` and tells it when an account the chips name changes.
void install(SpotlightView &view, BetaTelemetry *telemetry);
/// The context facts `ports` leaves to features that have not landed, named as
/// "PanelRowPorts::ContextFacts::<fact>".
[[nodiscard]] QStringList factsLeftOut();

} // namespace PanelRowWiring
