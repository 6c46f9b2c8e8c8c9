#include "models/BackgroundJobs.h"

#include "models/OnDeviceLanguageModel.h"
#include "models/RequestErrorText.h"

#include "base/Logging.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {

OnDeviceLanguageModel *installedModel = nullptr;

std::optional<AIModel> testModel(AIProvider provider)
{
    switch (provider) {
    case AIProvider::anthropic:
        return AIModel::claudeHaiku55;
    case AIProvider::openAI:
        return AIModel::gpt6Luna;
    case AIProvider::perplexity:
        return AIModel::sonar;
    case AIProvider::gemini:
        return AIModel::geminiFlashLite;
    case AIProvider::deepseek:
        return AIModel::deepseekV4Pro;
    case AIProvider::openRouter:
        break;
    }
    return std::nullopt;
}

} // namespace

OnDeviceLanguageModel::~OnDeviceLanguageModel()
{
    if (installedModel == this)
        installedModel = nullptr;
}

OnDeviceLanguageModel *OnDeviceLanguageModel::shared()
{
    return installedModel;
}

void OnDeviceLanguageModel::setShared(OnDeviceLanguageModel *model)
{
    installedModel = model;
}

QCoro::Task<std::optional<QString>> summarizeConversationInBackground(std::optional<QString> previousSummary,
    QList<AnthropicClient::Message> messages, SummaryPromptBuilder summaryPrompt, ChatClients clients)
{
    const QString prompt = summaryPrompt(previousSummary, messages);
    OnDeviceLanguageModel *onDevice = OnDeviceLanguageModel::shared();
    const bool onDeviceUsable = onDevice && Settings::shared().value(SettingsKeys::localLLMInstalled)
        && !onDevice->isCompactTier();
    QString answer;
    try {
        switch (backgroundRoute(onDeviceUsable)) {
        case BackgroundRoute::onDevice:
            answer = co_await onDevice->generate(prompt, 500, 0.2f);
            break;
        case BackgroundRoute::ownKey:
        case BackgroundRoute::relay:
            answer = co_await completeInBackground(prompt, AIModel::gpt56Luna, clients);
            break;
        case BackgroundRoute::none:
            qCInfo(lcMemory, "Conversation summary %s — keeping the excerpt.", "skipped — no model reachable");
            co_return std::nullopt;
        }
    } catch (...) {
        co_return std::nullopt;
    }
    answer = answer.trimmed();
    if (answer.isEmpty())
        co_return std::nullopt;
    co_return answer;
}

QCoro::Task<std::optional<QString>> verifyProviderKey(AIProvider provider, ChatClients clients)
{
    const std::optional<AIModel> model = testModel(provider);
    ChatStreamingClient *client = clients.direct(provider);
    if (!model)
        co_return std::nullopt;
    if (!client)
        co_return providerDisplayName(provider) % u" can't be checked from this build of Quorvel."_s;
    try {
        co_await client->complete(u"ping"_s, *model);
    } catch (const std::exception &error) {
        co_return errorMessageFromDescription(error);
    } catch (...) {
        co_return u"Couldn't check that key. Try again."_s;
    }
    co_return std::nullopt;
}
