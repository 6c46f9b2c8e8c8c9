#include "models/ModelRouting.h"

#include "models/AccountTokenProvider.h"

#include "account/KeychainStore.h"

namespace {

bool hasKey(AIProvider provider)
{
    switch (provider) {
    // Which keys exist is known without reading them; the key itself is read where it is sent.
    case AIProvider::openRouter:
        return false;
    case AIProvider::anthropic:
    case AIProvider::openAI:
    case AIProvider::perplexity:
    case AIProvider::gemini:
    case AIProvider::deepseek:
        return KeychainStore::hasProviderKey(provider);
    }
    return false;
}

bool isReachable(AIModel model)
{
    return hasProviderKey(model) || isRelayAvailable(model);
}

} // namespace

bool hasProviderKey(AIModel model)
{
    return hasKey(model.provider());
}

bool hasAnyProviderKey()
{
    for (const AIProvider provider : allProviders()) {
        if (provider != AIProvider::openRouter && hasKey(provider))
            return true;
    }
    return false;
}

bool isRelayAvailable(AIModel model)
{
    return model.isRelayModel() && AccountTokenProvider::shared().isAuthenticated();
}

ChatRoute routeForModel(AIModel model)
{
    if (hasProviderKey(model))
        return ChatRoute::direct;
    if (isRelayAvailable(model))
        return ChatRoute::relay;
    return ChatRoute::unavailable;
}

std::optional<AIModel> defaultModel()
{
    static constexpr AIModel::Value order[] { AIModel::gpt61Sol, AIModel::gpt6Luna, AIModel::gpt56Sol,
        AIModel::gpt56Terra, AIModel::gpt56Luna, AIModel::claudeSonnet55, AIModel::claudeSonnet, AIModel::claudeOpus55,
        AIModel::geminiPro35, AIModel::claudeHaiku55, AIModel::geminiFlashLite, AIModel::deepseekV4Pro,
        AIModel::deepseekV4Flash, AIModel::sonarPro, AIModel::sonar };
    for (const AIModel::Value model : order) {
        if (isReachable(model))
            return AIModel(model);
    }
    return std::nullopt;
}

AIModel defaultCapableModel()
{
    static constexpr AIModel::Value order[] { AIModel::gpt6Luna, AIModel::gpt61Sol, AIModel::gpt56Terra,
        AIModel::gpt56Luna, AIModel::gpt56Sol, AIModel::claudeHaiku55, AIModel::geminiFlashLite,
        AIModel::claudeSonnet55, AIModel::geminiPro35, AIModel::claudeSonnet, AIModel::claudeOpus55 };
    for (const AIModel::Value model : order) {
        if (isReachable(model))
            return model;
    }
    return AIModel::gpt6Luna;
}

bool supportsClientTools(AIModel model)
{
    return !model.isSonar() && routeForModel(model) != ChatRoute::unavailable;
}

bool supportsImageInput(AIModel model)
{
    return model.acceptsImages() && routeForModel(model) != ChatRoute::unavailable;
}

QString googleDataModelNotice()
{
    return QStringLiteral("This conversation used Gmail or Calendar. Quorvel sends Google data only to Claude, GPT "
                          "and Gemini models \u2014 start a new conversation to switch.");
}
