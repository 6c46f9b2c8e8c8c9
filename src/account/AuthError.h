// The one error of the account flows.
#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

/// @brief A failed account request, worded for the user: a message, or "the address still waits
/// for its code".
class AuthError : public std::exception {
public:
    enum class Kind { message, emailNotConfirmed };

    /// The case `message`: `text` is what the user sees.
    [[nodiscard]] static AuthError message(const QString &text);
    /// The case `emailNotConfirmed`.
    [[nodiscard]] static AuthError emailNotConfirmed();

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    /// The text of a `message`; empty for `emailNotConfirmed`.
    [[nodiscard]] const QString &text() const noexcept { return m_text; }
    /// The sentence the user sees: the message itself, or "Verify your email to continue.".
    [[nodiscard]] QString description() const;
    [[nodiscard]] const char *what() const noexcept override;

private:
    AuthError(Kind kind, QString text);

    Kind m_kind;
    QString m_text;
    std::string m_what;
};
