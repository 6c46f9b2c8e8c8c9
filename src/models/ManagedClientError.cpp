#include "models/ManagedClientError.h"

using namespace Qt::StringLiterals;

ManagedClientError::ManagedClientError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(message.toStdString())
{
}

ManagedClientError ManagedClientError::httpError(int status, QString message)
{
    ManagedClientError error(Kind::httpError, std::move(message));
    error.m_status = status;
    return error;
}

ManagedClientError ManagedClientError::locked(QString message)
{
    return ManagedClientError(Kind::locked, std::move(message));
}

ManagedClientError ManagedClientError::promptTooLarge(int estimated, int limit)
{
    ManagedClientError error(Kind::promptTooLarge,
        u"Prompt is too large: estimated "_s % QString::number(estimated) % u" tokens, limit "_s
            % QString::number(limit) % u'.');
    error.m_estimated = estimated;
    error.m_limit = limit;
    return error;
}

ManagedClientError ManagedClientError::modelNotManaged()
{
    return ManagedClientError(Kind::modelNotManaged,
        u"This model isn't available through your Quorvel account yet. Add your own API key for it in Settings ▸ AI to use it."_s);
}

ManagedClientError ManagedClientError::notSignedIn()
{
    return ManagedClientError(Kind::notSignedIn, u"Sign in to use managed premium models."_s);
}
