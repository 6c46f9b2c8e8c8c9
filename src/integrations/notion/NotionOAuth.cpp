/*
 * Plugs Notion into the brokered sign-in through one row, which holds the service, its wording and
 * the reader that turns a payload into a Grant. The URL lookup and the sign-in both use that row,
 * and being configured simply means that a URL comes out.
 */
#include "integrations/notion/NotionOAuth.h"

using namespace Qt::StringLiterals;

namespace NotionOAuth {

// A missing or non-text "access_token" gives an empty accessToken here, not an error.
Grant readPayload(const QJsonObject &payload)
{
    return Grant { payload.value(u"access_token"_s).toString(),
        BrokeredSignIn::optionalText(payload, u"workspace_name"_s),
        BrokeredSignIn::optionalText(payload, u"bot_name"_s).value_or(u"Quorvel"_s) };
}

const BrokeredSignIn::Row<Grant> &row()
{
    static const BrokeredSignIn::Row<Grant> notion { { u"notion-oauth"_s, { u"Notion"_s, u"an integration token"_s } },
        &readPayload };
    return notion;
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

} // namespace NotionOAuth
