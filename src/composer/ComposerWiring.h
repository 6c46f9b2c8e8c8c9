// Joins the composer's vocabularies to the panel: the slash-command router as the view model's
// first interceptor, over the application's stores.
#pragma once

#include "composer/ComposerVocabularyFeed.h"

class SpotlightViewModel;

namespace ComposerWiring {
/// The application's stores and the reading of its connections.
[[nodiscard]] ComposerVocabularySources sources();
/// Puts the router in front of the view model's interceptors; the repository browser it opens
/// belongs to the view model.
void install(SpotlightViewModel &viewModel);
} // namespace ComposerWiring
