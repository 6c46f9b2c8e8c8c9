// "/repos": the composer's browser flow loads the repository browser and shows where it ended.
#pragma once

#include "composer/commands/RepoBrowserFlow.h"
#include "integrations/git/RepoBrowser.h"

#include <QPointer>

namespace RepoBrowserLoading {

/// Opens `browser` with the search text and answers once it has left loading: browsing, or
/// needsToken when GitHub is not connected and no checkout was found. A stopped loading answers
/// what the browser shows at that moment (the flow drops it).
[[nodiscard]] RepoBrowserFlow::Loader loaderFor(QPointer<RepoBrowser> browser);

/// The application's browser: GitHub through the GitHub client, the checkouts on disk and their
/// on-device descriptions. Main thread.
[[nodiscard]] RepoBrowser &shared();

} // namespace RepoBrowserLoading
