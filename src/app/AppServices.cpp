/*
 * Fills the process-wide slots that other code reads through shared accessors: the chat client
 * table, the screen-question checks, the account objects and the on-device model. The slots
 * receive plain pointers, so what is installed has to outlive its users. Token requests go through
 * a small adapter that forwards to the account manager while that manager exists.
 */
#include "app/AppServices.h"

#include "account/AuthManager.h"
#include "account/OrganizationStore.h"
#include "context/screen/ScreenQuestion.h"
#include "context/screen/ServiceMentions.h"
#include "conversation/TurnPlan.h"
#include "models/AnthropicClient.h"
#include "models/ChatRelayClient.h"
#include "models/ChatStreamingClient.h"
#include "models/PerplexityClient.h"
#include "models/local/LocalLLM.h"
#include "models/local/LocalLLMOnDeviceModel.h"
#include "composer/ComposerVocabulary.h"

AuthTokenProvider::AuthTokenProvider(AuthManager &auth)
    : m_auth(&auth)
{
}

bool AuthTokenProvider::isAuthenticated() const
{
    return m_auth && m_auth->isAuthenticated();
}

QCoro::Task<std::optional<QString>> AuthTokenProvider::validAccessToken()
{
    // m_auth is a QPointer, which turns null when the manager is destroyed. A request after that
    // ends with no token instead of reaching a dead object.
    if (!m_auth)
        co_return std::nullopt;
    co_return co_await m_auth->validAccessToken();
}

QCoro::Task<std::optional<QString>> AuthTokenProvider::refreshedAccessToken()
{
    if (!m_auth)
        co_return std::nullopt;
    co_return co_await m_auth->refreshedAccessToken();
}

namespace AppServices {

void installChatClients()
{
    // The table is changed in place through the reference. The checks handed to setServices below
    // are given by position, so their order matters.
    ChatClients &clients = ChatClients::shared();
    clients.anthropic = &AnthropicChatClient::shared();
    clients.perplexity = &PerplexityChatClient::shared();
    clients.relay = &ManagedChatClient::shared();

    // With the clients, before any request is judged: the screen-question test's checks for a
    // named service and for a maths problem.
    ScreenQuestion::setServices({
        [](const QString &text) { return !MentionSources::mentioned(text).isEmpty(); },
        [](const QString &text) { return !GoogleToolLogic::requestedAreas(text).empty(); },
        &TodoLogic::mentionsTodoList,
        &SlackToolLogic::mentionsSlack,
        &NotionToolLogic::mentionsNotion,
        &GitHubToolLogic::looksLikeGitHubRequest,
        &LinearToolLogic::mentionsLinear,
        &mathProblemScore,
    });
}

void installAccount(AuthManager &auth, OrganizationStore &organizations)
{
    AuthManager::setShared(&auth);
    OrganizationStore::setShared(&organizations);
    // One provider per process; a second installation (tests start several roots) replaces it.
    static std::unique_ptr<AuthTokenProvider> provider;
    // Replacing the provider destroys the previous one, so setShared has to follow each time to
    // move the shared pointer to the new object.
    provider = std::make_unique<AuthTokenProvider>(auth);
    AccountTokenProvider::setShared(provider.get());
}

void installOnDeviceModel()
{
    // Built on the first call and kept as a static, so the installed pointer stays valid after
    // this function returns. A later call installs the same object again.
    static LocalLLMOnDeviceModel model(LocalLLM::shared());
    OnDeviceLanguageModel::setShared(&model);
}

} // namespace AppServices
