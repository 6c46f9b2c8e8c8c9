/*
 * Describes Slack to the shared connection controller: the screen's texts, the keyring item for
 * the token, and callbacks that sign in, check the token, name the account and disconnect. Sign-in
 * hands back only an access token, while the check asks Slack whose token it is and stores the
 * answer in the shared SlackWorkspace. The connected name is read from that same workspace, and
 * its change signal refreshes the controller.
 */
#include "integrations/slack/SlackConnection.h"

#include "account/KeychainStore.h"
#include "integrations/slack/SlackClient.h"
#include "integrations/slack/SlackOAuth.h"
#include "integrations/slack/SlackWorkspace.h"

using namespace Qt::StringLiterals;

namespace SlackConnection {

QVariantMap texts()
{
    QVariantMap map;
    map.insert(u"service"_s, u"Slack"_s);
    map.insert(u"connectedNote"_s,
        u"Messages Quorvel posts are sent as you, not as a bot, and always after you review them."_s);
    map.insert(u"disconnectHelp"_s, u"Remove the Slack token from your keyring"_s);
    map.insert(u"waiting"_s, u"Waiting for you to approve in the browser\u2026"_s);
    map.insert(u"signInExplanation"_s,
        u"Opens your browser to authorize reading the channels you're already in, searching your workspace, and posting as you. Every message is shown to you before it goes out."_s);
    map.insert(u"connectLabel"_s, u"Connect Slack"_s);
    map.insert(u"pasteToken"_s, u"Paste a token instead"_s);
    map.insert(u"useSignIn"_s, u"Use Slack sign-in instead"_s);
    map.insert(u"tokenTitle"_s, u"User OAuth token"_s);
    map.insert(u"tokenPlaceholder"_s, u"xoxp-\u2026"_s);
    map.insert(u"tokenHelp"_s,
        u"Create an app at api.slack.com/apps, add the user token scopes channels:history, channels:read, groups:history, groups:read, search:read, chat:write and users:read, then install it and copy the User OAuth Token"_s);
    return map;
}

ServiceConnection::Service service()
{
    ServiceConnection::Service slack;
    slack.tokenItem = QString(KeychainStore::slackTokenItem);
    slack.texts = texts();
    slack.signInAvailable = [] { return SlackOAuth::isConfigured(); };
    // The grant's user id and team name are dropped here. The account comes from the authTest
    // reply in `confirm`, which works the same for a pasted token.
    slack.signIn = [](std::stop_token stop) -> QCoro::Task<QString> {
        const SlackOAuth::Grant grant = co_await SlackOAuth::signIn({}, std::move(stop));
        co_return grant.accessToken;
    };
    // When authTest throws, `update` is not reached, so the workspace keeps what it held and the
    // error goes to the caller.
    slack.confirm = [](std::stop_token stop) -> QCoro::Task<void> {
        const SlackClient::Identity identity = co_await SlackClient::authTest(std::move(stop));
        SlackWorkspace::shared().update(identity);
    };
    slack.connectedName = [] { return SlackWorkspace::shared().userName(); };
    slack.disconnect = [] { SlackWorkspace::shared().disconnect(); };
    return slack;
}

ServiceConnection *make(QObject *parent)
{
    auto *connection = new ServiceConnection(service(), parent);
    // The workspace is shared, so `connection` is given as the receiver: Qt cuts the link when the
    // controller is destroyed.
    QObject::connect(&SlackWorkspace::shared(), &SlackWorkspace::changed, connection, &ServiceConnection::refresh);
    return connection;
}

} // namespace SlackConnection
