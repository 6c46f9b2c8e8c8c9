// Joins Linear to the application: the connection record, the draft identity, the respelling
// names, and the review flow's ledger, alerts and beta events.
#pragma once

#include <QtCore/QStringList>

class SpotlightViewModel;

namespace LinearWiring {

/// The process-wide parts (the record, the draft identity, the name source); once per process.
void installShared();
/// The view model's Linear review flow.
void install(SpotlightViewModel &viewModel);
/// The Linear ports the application leaves on their least forms.
[[nodiscard]] QStringList portsLeftOut();

} // namespace LinearWiring
