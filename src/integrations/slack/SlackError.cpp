/*
 * Builds the errors of Slack calls, each with a user-facing sentence and a verdict on whether the
 * action may have happened anyway. The factory functions end in the one private constructor, which
 * gets the sentence from `describe` and the verdict from `certaintyOf` and hands both to the base
 * class. A new kind therefore needs a decision in both switches.
 */
#include "integrations/slack/SlackError.h"

#include "models/RequestErrorText.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

OutwardWriteError::Certainty certaintyOf(SlackError::Kind kind, int status)
{
    switch (kind) {
    case SlackError::Kind::http:
        // Status 0 means that no HTTP status was received, so there is nothing to grade and the
        // outcome stays open.
        return status == 0 ? OutwardWriteError::Certainty::uncertain : OutwardWriteError::forHttpStatus(status);
    case SlackError::Kind::malformedResponse:
    case SlackError::Kind::noAnswer:
    // Any other refusal Slack words itself (an unknown code, "is_archived", "msg_too_long"): the
    // client cannot tell whether the action took place.
    case SlackError::Kind::api:
        return OutwardWriteError::Certainty::uncertain;
    // Covers the scope, token, channel, rate-limit and unreachable cases. A kind added later also
    // lands here and counts as "nothing was posted" unless it is listed above.
    default:
        return OutwardWriteError::Certainty::definite;
    }
}

// Turns NaN, infinite and negative waits into none, so that `describe` says "in a moment" instead
// of naming a number.
std::optional<double> saneWait(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace

// The base class is initialized before the members, so `describe` still reads `scope` before it is
// moved into m_scope.
SlackError::SlackError(
    Kind kind, std::optional<QString> scope, std::optional<double> retryAfter, int status, QString message)
    : OutwardWriteError(describe(kind, scope, retryAfter, status, message), certaintyOf(kind, status))
    , m_kind(kind)
    , m_scope(std::move(scope))
    , m_retryAfter(retryAfter)
    , m_status(status)
{
}

SlackError SlackError::missingScope(std::optional<QString> scope)
{
    return SlackError(Kind::missingScope, std::move(scope), std::nullopt, 0, {});
}

SlackError SlackError::rateLimited(std::optional<double> retryAfter)
{
    return SlackError(Kind::rateLimited, std::nullopt, saneWait(retryAfter), 0, {});
}

SlackError SlackError::api(QString message)
{
    return SlackError(Kind::api, std::nullopt, std::nullopt, 0, std::move(message));
}

SlackError SlackError::http(int status, QString message)
{
    return SlackError(Kind::http, std::nullopt, std::nullopt, status, std::move(message));
}

// The order narrows the case: an answer lost after sending is uncertain, no server reached is
// definite, and whatever remains becomes status 0, which is uncertain again.
SlackError SlackError::transport(const TransportError &failure)
{
    if (failure.code() == TransportError::Code::lostAfterSending)
        return of(Kind::noAnswer);
    if (TransportError::reachedNoServer(failure.code()))
        return SlackError(Kind::unreachable, std::nullopt, std::nullopt, 0, QString::fromUtf8(failure.what()));
    return http(0, QString::fromUtf8(failure.what()));
}

// Meant for kinds with a fixed sentence. `api` and `unreachable` show the message itself, which is
// empty here.
SlackError SlackError::of(Kind kind)
{
    return SlackError(kind, std::nullopt, std::nullopt, 0, {});
}

QString SlackError::describe(Kind kind, const std::optional<QString> &scope, const std::optional<double> &retryAfter,
    int status, const QString &message)
{
    switch (kind) {
    case Kind::missingScope:
        if (scope && !scope->isEmpty())
            return u"The Slack token is missing the '"_s + *scope
                + u"' scope. Add it to the Slack app and reinstall it, then reconnect."_s;
        return u"The Slack token is missing a required scope. Reinstall the Slack app with the scopes Quorvel needs."_s;
    case Kind::rateLimited: {
        if (!retryAfter)
            return u"Slack is rate-limiting this token. Try again in a moment."_s;
        // Rounded half away from zero, at least one second; a huge value stays a whole number.
        const double rounded
            = std::max(1.0, std::round(std::min(*retryAfter, double(std::numeric_limits<int>::max()))));
        // A wait of 0.2 gives "1 second" and 2.5 gives "3 seconds". The cap at the largest int
        // keeps this cast in range, for example for 1e12.
        const qint64 n = qint64(rounded);
        return u"Slack is rate-limiting this token. Try again in about "_s + QString::number(n) + u" second"_s
            + (n < 2 ? u""_s : u"s"_s) + u"."_s;
    }
    case Kind::api:
        return message;
    case Kind::http:
        return u"Slack request failed ("_s + QString::number(status) + u"): "_s + message;
    case Kind::missingToken:
        return u"Connect Slack in Settings \u203A Integrations to read or post messages."_s;
    case Kind::badToken:
        return u"Slack rejected the token. Reconnect Slack in Settings \u203A Integrations."_s;
    case Kind::channelNotFound:
        return u"Slack couldn't find that channel, or this token can't see it."_s;
    case Kind::notInChannel:
        return u"You're not a member of that channel, so Quorvel can't read or post there."_s;
    case Kind::malformedResponse:
        return u"Slack returned an unexpected response."_s;
    case Kind::noAnswer:
        return noAnswerText(u"Slack"_s);
    case Kind::unreachable:
        return message;
    }
    // Each enumerator returns inside the switch, so only a value outside the enum gets here.
    return message;
}
