/*
 * Binds the generic brokered sign-in to Slack: `row` names the backend function and the payload
 * reader, and the other functions pass that row or its service on. Slack counts as configured
 * exactly when a function URL can be formed.
 */
#include "integrations/slack/SlackOAuth.h"

using namespace Qt::StringLiterals;

namespace SlackOAuth {

Grant readPayload(const QJsonObject &payload)
{
    // A payload without a text "access_token" gives an empty accessToken, not an error.
    return Grant { payload.value(u"access_token"_s).toString(), BrokeredSignIn::optionalText(payload, u"user_id"_s),
        BrokeredSignIn::optionalText(payload, u"team_name"_s) };
}

const BrokeredSignIn::Row<Grant> &row()
{
    static const BrokeredSignIn::Row<Grant> slack { { u"slack-oauth"_s, { u"Slack"_s, u"a user token"_s } },
        &readPayload };
    return slack;
}

std::optional<QUrl> functionURL(const BrokeredSignIn::Environment &environment)
{
    return BrokeredSignIn::functionURL(row().service, environment);
}

bool isConfigured(const BrokeredSignIn::Environment &environment)
{
    return functionURL(environment).has_value();
}

QCoro::Task<Grant> signIn(BrokeredSignIn::Environment environment, std::stop_token stop)
{
    return BrokeredSignIn::signIn(row(), std::move(environment), std::move(stop));
}

} // namespace SlackOAuth
