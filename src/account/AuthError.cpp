#include "account/AuthError.h"

#include "account/AccountTexts.h"

AuthError::AuthError(Kind kind, QString text)
    : m_kind(kind)
    , m_text(std::move(text))
{
    m_what = description().toStdString();
}

AuthError AuthError::message(const QString &text)
{
    return AuthError(Kind::message, text);
}

AuthError AuthError::emailNotConfirmed()
{
    return AuthError(Kind::emailNotConfirmed, {});
}

QString AuthError::description() const
{
    return m_kind == Kind::emailNotConfirmed ? AccountTexts::verifyEmailToContinue : m_text;
}

const char *AuthError::what() const noexcept
{
    return m_what.c_str();
}
