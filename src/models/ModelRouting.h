// Which route each model request takes right now, and the fallbacks and capabilities that follow.
#pragma once

#include "models/AIModel.h"

#include <optional>

/// The route of one chat request.
enum class ChatRoute {
    direct, ///< the provider's API with the user's own or the team's key
    relay, ///< the account backend's chat relay, for a signed-in user
    unavailable, ///< neither
};

// Every answer below is computed at the call from the keyring (team key first) and the signed-in
// flag of AccountTokenProvider; nothing is cached, so a saved key or a sign-in counts at the next
// call. Main thread.

/// Whether a key for the model's provider is present (never for OpenRouter).
[[nodiscard]] bool hasProviderKey(AIModel model);
/// Whether any provider has a key.
[[nodiscard]] bool hasAnyProviderKey();
/// Whether the relay may serve the model now: a relay model and a signed-in user.
[[nodiscard]] bool isRelayAvailable(AIModel model);
/// direct when a key is present, else relay when available, else unavailable.
[[nodiscard]] ChatRoute routeForModel(AIModel model);
/// The first reachable model of the default preference list, or none.
[[nodiscard]] std::optional<AIModel> defaultModel();
/// The first reachable model that takes tools and images, else gpt6Luna.
[[nodiscard]] AIModel defaultCapableModel();
/// Whether tool specifications may go with a request to the model on its route.
[[nodiscard]] bool supportsClientTools(AIModel model);
/// Whether images may go with a request to the model on its route.
[[nodiscard]] bool supportsImageInput(AIModel model);
/// Why a model that cannot take images may not receive a conversation's Gmail or Calendar data.
[[nodiscard]] QString googleDataModelNotice();
