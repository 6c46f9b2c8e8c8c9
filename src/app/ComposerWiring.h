// Joins the composer's vocabularies to the panel: the slash-command router as the view model's
// first interceptor, over the application's stores, then the quick intents and the to-do capture.
#pragma once

#include "composer/ComposerVocabularyFeed.h"

#include <QStringList>

class SpotlightViewModel;

namespace ComposerWiring {
/// The application's stores and the reading of its connections.
[[nodiscard]] ComposerVocabularySources sources();
/// Sets the view model's interceptors: the router, the quick intents, the to-do capture. The
/// repository browser the router opens belongs to the view model. Returns the names of the ports
/// it leaves on their least forms.
QStringList install(SpotlightViewModel &viewModel);
} // namespace ComposerWiring
