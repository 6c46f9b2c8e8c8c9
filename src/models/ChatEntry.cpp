#include "models/ChatEntry.h"

#include "models/AccountTokenProvider.h"
#include "models/DeepSeekClient.h"
#include "models/GeminiClient.h"
#include "models/ManagedClientError.h"
#include "models/ModelRouting.h"
#include "models/OpenAIClient.h"
#include "models/StreamStalledError.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

using namespace Qt::StringLiterals;

ChatStreamingClient::~ChatStreamingClient() = default;

ChatStreamingClient *ChatClients::direct(AIProvider provider) const
{
    switch (provider) {
    case AIProvider::anthropic:
        return anthropic;
    case AIProvider::openAI:
        return openAI;
    case AIProvider::perplexity:
        return perplexity;
    case AIProvider::gemini:
        return gemini;
    case AIProvider::deepseek:
        return deepSeek;
    case AIProvider::openRouter:
        return nullptr;
    }
    return nullptr;
}

ChatClients &ChatClients::shared()
{
    static ChatClients clients = [] {
        ChatClients table;
        table.openAI = &OpenAIChatClient::shared();
        table.deepSeek = &DeepSeekChatClient::shared();
        table.gemini = &GeminiChatClient::shared();
        return table;
    }();
    return clients;
}

namespace {

QCoro::AsyncGenerator<AssistantStreamChunk> failingStream(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return;
}

QString missingClientText(AIModel model)
{
    return model.displayName() % u" can't be reached from this build of Quorvel. Pick a different model."_s;
}

// The request as the client of the direct route takes it: only its own inputs.
ChatRequest directRequest(const ChatRequest &full)
{
    ChatRequest request;
    request.messages = full.messages;
    request.model = full.model;
    request.system = full.system;
    switch (full.model.provider()) {
    case AIProvider::anthropic:
        request.keyReadAhead = full.keyReadAhead;
        [[fallthrough]];
    case AIProvider::gemini:
        request.webSearch = full.webSearch;
        request.tools = full.tools;
        break;
    case AIProvider::openAI: {
        const bool toolReasoning = Settings::shared().value(SettingsKeys::openAIToolReasoning);
        const QList<QJsonObject> tools = full.tools.value_or(QList<QJsonObject>());
        request.reasoningWithTools = toolReasoning && !tools.isEmpty();
        request.responsesFlag = full.webSearch || request.reasoningWithTools;
        request.tools = tools;
        request.reasoning = full.reasoning;
        request.webSearch = full.webSearch;
        break;
    }
    case AIProvider::perplexity:
        break;
    case AIProvider::deepseek:
        request.tools = full.tools;
        break;
    case AIProvider::openRouter:
        break;
    }
    return request;
}

QCoro::AsyncGenerator<AssistantStreamChunk> innerStream(
    ChatRequest request, const ChatClients &clients, std::stop_token stop)
{
    const AIModel model = request.model;
    switch (routeForModel(model)) {
    case ChatRoute::relay:
        if (!clients.relay)
            return failingStream(std::make_exception_ptr(ManagedClientError::locked(missingClientText(model))));
        return clients.relay->stream(std::move(request), std::move(stop));
    case ChatRoute::unavailable:
        return failingStream(std::make_exception_ptr(ManagedClientError::locked(unavailableModelText(model))));
    case ChatRoute::direct:
        break;
    }
    ChatStreamingClient *client = clients.direct(model.provider());
    if (!client)
        return failingStream(std::make_exception_ptr(ManagedClientError::locked(missingClientText(model))));
    return client->stream(directRequest(request), std::move(stop));
}

QString noModelText()
{
    return u"No model is available right now. Sign in from Settings ▸ Account, or add your own API key in Settings ▸ AI."_s;
}

QCoro::Task<QString> joinedRelayText(ChatRequest request, ChatClients clients, Clock *clock, std::stop_token stop)
{
    QString text;
    auto stream = streamChat(std::move(request), clients, *clock, std::move(stop));
    auto it = co_await stream.begin();
    while (it != stream.end()) {
        if (const auto *piece = (*it).get<AssistantStreamChunk::Text>())
            text += piece->text;
        co_await ++it;
    }
    co_return text;
}

} // namespace

QString unavailableModelText(AIModel model)
{
    switch (model) {
    case AIModel::claudeFable:
        return u"Add your Anthropic API key in Settings."_s;
    case AIModel::sonarPro:
    case AIModel::sonar:
        return u"Add your Perplexity API key in Settings."_s;
    default:
        break;
    }
    const QString provider = model == AIModel::deepseekV4Flash ? u"Quorvel"_s : providerDisplayName(model.provider());
    return u"Sign in from Settings ▸ Account to use "_s % model.displayName() % u", or add your own "_s % provider
        % u" API key in Settings ▸ AI to use it now."_s;
}

QCoro::AsyncGenerator<AssistantStreamChunk> streamChat(
    ChatRequest request, ChatClients clients, Clock &clock, std::stop_token cancel)
{
    if (!supportsClientTools(request.model))
        request.tools.reset();
    request.reasoningWithTools = false;
    request.responsesFlag = false;
    std::stop_source stop;
    auto inner = innerStream(std::move(request), clients, stop.get_token());
    return ActivityClock::watch(std::move(inner), std::move(stop), clock, std::move(cancel));
}

QCoro::Task<QString> completeInBackground(
    QString prompt, std::optional<AIModel> model, ChatClients clients, Clock &clock, std::stop_token stop)
{
    if (!model || routeForModel(*model) == ChatRoute::unavailable) {
        if (KeychainStore::hasProviderKey(AIProvider::openAI))
            model = AIModel::gpt6Luna;
        else
            model = defaultModel();
        if (!model)
            throw ManagedClientError::locked(noModelText());
    }
    const AIModel chosen = *model;
    switch (routeForModel(chosen)) {
    case ChatRoute::direct: {
        ChatStreamingClient *client = clients.direct(chosen.provider());
        if (!client)
            throw ManagedClientError::locked(missingClientText(chosen));
        co_return co_await client->complete(std::move(prompt), chosen, std::move(stop));
    }
    case ChatRoute::relay: {
        ChatRequest request;
        request.messages = { AnthropicClient::Message::plain(u"user"_s, std::move(prompt)) };
        request.model = chosen;
        co_return co_await joinedRelayText(std::move(request), clients, &clock, std::move(stop));
    }
    case ChatRoute::unavailable:
        break;
    }
    throw ManagedClientError::locked(unavailableModelText(chosen));
}

BackgroundRoute backgroundRoute(bool onDeviceUsable)
{
    if (onDeviceUsable)
        return BackgroundRoute::onDevice;
    if (hasAnyProviderKey())
        return BackgroundRoute::ownKey;
    if (AccountTokenProvider::shared().isAuthenticated())
        return BackgroundRoute::relay;
    return BackgroundRoute::none;
}
