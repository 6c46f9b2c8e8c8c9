#include "integrations/github/GitHubError.h"

#include <cmath>

using namespace Qt::StringLiterals;

GitHubError GitHubError::rateLimited(std::optional<QDateTime> resetAt)
{
    GitHubError error(Kind::rateLimited);
    error.m_resetAt = std::move(resetAt);
    return error;
}

GitHubError GitHubError::validation(const QString &message)
{
    GitHubError error(Kind::validation);
    error.m_message = message;
    return error;
}

GitHubError GitHubError::http(int status, const QString &message)
{
    GitHubError error(Kind::http);
    error.m_status = status;
    error.m_message = message;
    return error;
}

GitHubError GitHubError::missingToken()
{
    return GitHubError(Kind::missingToken);
}
GitHubError GitHubError::badToken()
{
    return GitHubError(Kind::badToken);
}
GitHubError GitHubError::forbidden()
{
    return GitHubError(Kind::forbidden);
}
GitHubError GitHubError::notFound()
{
    return GitHubError(Kind::notFound);
}
GitHubError GitHubError::malformedResponse()
{
    return GitHubError(Kind::malformedResponse);
}

QString GitHubError::description(const QDateTime &now) const
{
    switch (m_kind) {
    case Kind::rateLimited: {
        if (!m_resetAt)
            return u"GitHub is rate-limiting this token. Try again in a few minutes."_s;
        const double seconds = double(now.msecsTo(*m_resetAt)) / 1000.0;
        const double rounded = std::ceil(seconds / 60.0);
        const qint64 minutes = rounded >= 2 ? qint64(rounded) : 1;
        return u"GitHub is rate-limiting this token. Try again in about %1 minute%2."_s.arg(minutes).arg(
            minutes >= 2 ? u"s"_s : QString());
    }
    case Kind::validation:
        return m_message;
    case Kind::http:
        return u"GitHub request failed (%1): "_s.arg(m_status) + m_message;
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
    }
    return u"GitHub returned an unexpected response."_s;
}

const char *GitHubError::what() const noexcept
{
    try {
        if (m_what.empty())
            m_what = description(QDateTime::currentDateTimeUtc()).toStdString();
    } catch (...) {
        return "GitHub returned an unexpected response.";
    }
    return m_what.c_str();
}
