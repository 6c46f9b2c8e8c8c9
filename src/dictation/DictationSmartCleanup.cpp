/*
 * Asks a language model to rewrite dictated text and returns either its accepted answer or the
 * original words. The route picks which model is asked, and a callable set in the Models argument
 * replaces the real client for that route. The branches fill one answer string, and the shared
 * last step judges it against the original.
 */
#include "dictation/DictationSmartCleanup.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "dictation/DictationCleanup.h"
#include "models/AIModel.h"
#include "models/ChatRelayClient.h"
#include "models/OpenAIClient.h"
#include "models/local/LocalLLM.h"

namespace DictationSmartCleanup {

// The text and the models are taken by value, so the coroutine owns them while it waits for an
// answer.
QCoro::Task<QString> rewrite(QString text, DictationManager::Route route, Models models)
{
    if (text.isEmpty())
        co_return text;
    const QString prompt = DictationCleanup::rewritePrompt(text);
    QString answer;
    switch (route) {
    case DictationManager::Route::local: {
        const bool installed = models.localInstalled ? models.localInstalled()
                                                     : Settings::shared().value(SettingsKeys::localLLMInstalled);
        // Without the on-device model the local route gives the words back unchanged; it does not
        // fall over to a network model.
        if (!installed)
            co_return text;
        const int maxTokens = DictationCleanup::localTokenLimit(text);
        if (models.local)
            answer = co_await models.local(prompt, maxTokens, DictationCleanup::localTemperature);
        else
            answer = co_await LocalLLM::shared().generate(prompt, maxTokens, DictationCleanup::localTemperature);
        break;
    }
    case DictationManager::Route::byoKey:
        if (models.openAI)
            answer = co_await models.openAI(prompt);
        else
            answer = co_await OpenAIClient::complete(prompt, AIModel::gpt56Luna);
        break;
    case DictationManager::Route::managed:
        // The relay's reply: its text chunks in order, nothing else.
        if (models.managed)
            answer = co_await models.managed(prompt);
        else
            answer = co_await ManagedClient::complete(prompt, AIModel::gpt56Luna);
        break;
    }
    co_return DictationCleanup::acceptedRewrite(text, answer);
}

} // namespace DictationSmartCleanup
