/*
 * Turns each kind of GitHub failure into an error value that already carries its sentence for the
 * user. The named factories pass a kind and the fields it needs to the one private constructor,
 * which has githubErrorSentence word them at the current time and hands the result to the base
 * class. description() runs the same wording again at a caller's time, so a rate limit's countdown
 * can be refreshed from the stored fields.
 */
#include "integrations/github/GitHubError.h"

#include "models/RequestErrorText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

/// The sentence of an error as its fields give it, at `now`.
QString githubErrorSentence(GitHubError::Kind kind, const std::optional<QDateTime> &resetAt, int status,
    const QString &message, const QDateTime &now);

} // namespace

// The base is initialised before the members, so the sentence is worded from resetAt and message
// before they are moved into their fields. Moving them any earlier would leave the text without
// its time or detail.
GitHubError::GitHubError(Kind kind, std::optional<QDateTime> resetAt, int status, QString message)
    : OutwardWriteError(githubErrorSentence(kind, resetAt, status, message, QDateTime::currentDateTimeUtc()),
          kind == Kind::noAnswer ? Certainty::uncertain : Certainty::definite)
    , m_kind(kind)
    , m_resetAt(std::move(resetAt))
    , m_status(status)
    , m_message(std::move(message))
{
}

GitHubError GitHubError::rateLimited(std::optional<QDateTime> resetAt)
{
    return GitHubError(Kind::rateLimited, std::move(resetAt), 0, QString());
}

GitHubError GitHubError::validation(const QString &message)
{
    return GitHubError(Kind::validation, std::nullopt, 0, message);
}

GitHubError GitHubError::http(int status, const QString &message)
{
    return GitHubError(Kind::http, std::nullopt, status, message);
}

GitHubError GitHubError::missingToken()
{
    return GitHubError(Kind::missingToken, std::nullopt, 0, QString());
}
GitHubError GitHubError::badToken()
{
    return GitHubError(Kind::badToken, std::nullopt, 0, QString());
}
GitHubError GitHubError::forbidden()
{
    return GitHubError(Kind::forbidden, std::nullopt, 0, QString());
}
GitHubError GitHubError::notFound()
{
    return GitHubError(Kind::notFound, std::nullopt, 0, QString());
}
GitHubError GitHubError::malformedResponse()
{
    return GitHubError(Kind::malformedResponse, std::nullopt, 0, QString());
}
GitHubError GitHubError::noAnswer()
{
    return GitHubError(Kind::noAnswer, std::nullopt, 0, QString());
}

QString GitHubError::description(const QDateTime &now) const
{
    return githubErrorSentence(m_kind, m_resetAt, m_status, m_message, now);
}

namespace {

QString githubErrorSentence(GitHubError::Kind kind, const std::optional<QDateTime> &resetAt, int status,
    const QString &message, const QDateTime &now)
{
    using Kind = GitHubError::Kind;
    switch (kind) {
    case Kind::rateLimited: {
        if (!resetAt)
            return u"GitHub is rate-limiting this token. Try again in a few minutes."_s;
        const double seconds = double(now.msecsTo(*resetAt)) / 1000.0;
        // Rounding up keeps the user from being told to come back too early: 61 seconds gives
        // about 1.02, then 2 minutes. A reset less than a minute away, or already past with a
        // negative difference, ends up as 1.
        const double rounded = std::ceil(seconds / 60.0);
        const qint64 minutes = rounded >= 2 ? qint64(rounded) : 1;
        return u"GitHub is rate-limiting this token. Try again in about %1 minute%2."_s.arg(minutes).arg(
            minutes >= 2 ? u"s"_s : QString());
    }
    case Kind::validation:
        return message;
    case Kind::http:
        return u"GitHub request failed (%1): "_s.arg(status) + message;
    case Kind::missingToken:
        return u"Connect GitHub in Settings \u203A Integrations to open pull requests."_s;
    case Kind::badToken:
        return u"GitHub rejected the token. Reconnect GitHub in Settings \u203A Integrations."_s;
    case Kind::forbidden:
        return u"GitHub denied the request \u2014 the token may lack Contents/Pull requests/Issues access, or need SSO "
               u"authorization for this org."_s;
    case Kind::notFound:
        return u"GitHub couldn't find that repository, or the token can't see it."_s;
    case Kind::malformedResponse:
        return u"GitHub returned an unexpected response."_s;
    case Kind::noAnswer:
        return noAnswerText(u"GitHub"_s);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new kind lacks a sentence.
    return u"GitHub returned an unexpected response."_s;
}

} // namespace
