/*
 * Describes Notion to the shared connection controller: the keyring item for the token, the
 * section's texts, and callbacks that sign in, confirm, name and disconnect. The sign-in callback
 * hands back only an access token. Confirming then asks Notion who the integration is and records
 * the answer in NotionWorkspace::shared(), the same record the name and disconnect callbacks use.
 * The controller from make() also refreshes whenever that shared record reports a change.
 */
#include "integrations/notion/NotionConnection.h"

#include "account/KeychainStore.h"
#include "integrations/notion/NotionClient.h"
#include "integrations/notion/NotionOAuth.h"
#include "integrations/notion/NotionWorkspace.h"

using namespace Qt::StringLiterals;

namespace NotionConnection {

QVariantMap texts()
{
    QVariantMap map;
    map.insert(u"service"_s, u"Notion"_s);
    map.insert(u"connectedNote"_s,
        u"Quorvel only reaches pages you've shared with the integration from Notion's Connections menu."_s);
    map.insert(u"disconnectHelp"_s, u"Remove the Notion token from your keyring"_s);
    map.insert(u"waiting"_s, u"Waiting for you to choose pages in the browser\u2026"_s);
    map.insert(u"signInExplanation"_s,
        u"Opens your browser, where you pick exactly which pages Quorvel can reach. It sees nothing else in your workspace, and you can change the selection in Notion at any time."_s);
    map.insert(u"connectLabel"_s, u"Connect Notion"_s);
    map.insert(u"pasteToken"_s, u"Paste a token instead"_s);
    map.insert(u"useSignIn"_s, u"Use Notion sign-in instead"_s);
    map.insert(u"tokenTitle"_s, u"Integration token"_s);
    map.insert(u"tokenPlaceholder"_s, u"ntn_\u2026 or secret_\u2026"_s);
    map.insert(u"tokenHelp"_s,
        u"Create an internal integration at notion.so/my-integrations, copy its secret, then share the pages you want Quorvel to reach with it"_s);
    return map;
}

ServiceConnection::Service service(std::function<void()> connected)
{
    ServiceConnection::Service notion;
    notion.tokenItem = QString(KeychainStore::notionTokenItem);
    notion.texts = texts();
    notion.signInAvailable = [] { return NotionOAuth::isConfigured(); };
    // The grant's workspace and bot names are dropped here, because confirm takes both names from
    // Notion's own answer.
    notion.signIn = [](std::stop_token stop) -> QCoro::Task<QString> {
        const NotionOAuth::Grant grant = co_await NotionOAuth::signIn({}, std::move(stop));
        co_return grant.accessToken;
    };
    // A throwing me() leaves the workspace record as it was and `connected` uncalled. The
    // coroutine reads `connected` from the closure after its co_await, so the std::function
    // holding this lambda must outlive the task.
    notion.confirm = [connected](std::stop_token stop) -> QCoro::Task<void> {
        const NotionClient::Identity identity = co_await NotionClient::me(std::move(stop));
        NotionWorkspace::shared().update(identity.integrationName, identity.workspaceName);
        if (connected)
            connected();
    };
    notion.connectedName = [] { return NotionWorkspace::shared().integrationName(); };
    notion.disconnect = [] { NotionWorkspace::shared().disconnect(); };
    return notion;
}

ServiceConnection *make(QObject *parent, std::function<void()> connected)
{
    auto *connection = new ServiceConnection(service(std::move(connected)), parent);
    // With the controller as receiver, Qt drops this link when the controller is destroyed,
    // although the workspace is shared.
    QObject::connect(&NotionWorkspace::shared(), &NotionWorkspace::changed, connection, &ServiceConnection::refresh);
    return connection;
}

} // namespace NotionConnection
