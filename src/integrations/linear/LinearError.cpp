/*
 * Builds the errors of the Linear client, each with a kind, a sentence for the user and a
 * certainty. The certainty tells whether a failed write is known not to have happened: refusals
 * are definite, while lost or unreadable answers are uncertain because Linear may already have
 * applied the write. A new factory must choose it with that in mind.
 */
#include "integrations/linear/LinearError.h"

#include "models/RequestErrorText.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace LinearClient {

LinearError::LinearError(Kind kind, QString payload, int status, QString sentence, Certainty certainty)
    : OutwardWriteError(std::move(sentence), certainty)
    , m_kind(kind)
    , m_payload(std::move(payload))
    , m_status(status)
{
}

LinearError LinearError::missingScope(const QString &detail)
{
    return { Kind::missingScope, detail, 0,
        u"Linear refused that: "_s + detail
            + u" If you connected with an API key, it may be read-only — reconnect with Linear sign-in for write access."_s,
        Certainty::definite };
}

LinearError LinearError::api(const QString &message)
{
    // Whether Linear was reached or not, an error it does not name leaves the write open.
    return { Kind::api, message, 0, message, Certainty::uncertain };
}

// The status decides the certainty through the base class's rule, since an HTTP failure alone does
// not settle whether the write happened.
LinearError LinearError::http(int status, const QString &body)
{
    return { Kind::http, body, status, u"Linear request failed ("_s + QString::number(status) + u"): "_s + body,
        OutwardWriteError::forHttpStatus(status) };
}

LinearError LinearError::writeRejected(const QString &noun)
{
    return { Kind::writeRejected, noun, 0, u"Linear didn't apply the "_s + noun + u". Nothing was changed."_s,
        Certainty::definite };
}

LinearError LinearError::missingToken()
{
    return { Kind::missingToken, {}, 0, u"Connect Linear in Settings › Integrations to read or create issues."_s,
        Certainty::definite };
}

LinearError LinearError::badToken()
{
    return { Kind::badToken, {}, 0,
        u"Linear rejected the credentials. Reconnect Linear in Settings › Integrations."_s, Certainty::definite };
}

LinearError LinearError::notFound()
{
    return { Kind::notFound, {}, 0, u"Linear couldn't find that issue, or this account can't see it."_s,
        Certainty::definite };
}

// A wait that is negative, infinite or not a number is discarded, which leaves the general
// sentence.
LinearError LinearError::rateLimited(std::optional<double> retryAfter)
{
    if (retryAfter && (!std::isfinite(*retryAfter) || *retryAfter < 0))
        retryAfter.reset();
    QString sentence = u"Linear is rate-limiting this account. Try again in a moment."_s;
    // The wording is capped at one day: 0.2 gives "1 second", 1.5 gives "2 seconds" and 100000
    // gives "86400 seconds". The stored retryAfter keeps the uncapped, unrounded value.
    if (retryAfter) {
        // Rounded half away from zero, at least one second.
        const qint64 n = qint64(std::max(1.0, std::round(std::min(*retryAfter, 86400.0))));
        sentence = u"Linear is rate-limiting this account. Try again in about "_s + QString::number(n) + u" second"_s
            + (n < 2 ? u""_s : u"s"_s) + u"."_s;
    }
    LinearError error { Kind::rateLimited, {}, 0, sentence, Certainty::definite };
    error.m_retryAfter = retryAfter;
    return error;
}

// An answer did arrive, but it cannot be read, so it does not show whether a write took effect.
LinearError LinearError::malformedResponse()
{
    return { Kind::malformedResponse, {}, 0, u"Linear returned an unexpected response."_s, Certainty::uncertain };
}

LinearError LinearError::noAnswer()
{
    return { Kind::noAnswer, {}, 0, noAnswerText(u"Linear"_s), Certainty::uncertain };
}

// Definite, so it fits only failures where the request cannot have reached Linear; for a lost
// answer use noAnswer.
LinearError LinearError::unreachable(const QString &sentence)
{
    return { Kind::unreachable, sentence, 0, sentence, Certainty::definite };
}

} // namespace LinearClient
