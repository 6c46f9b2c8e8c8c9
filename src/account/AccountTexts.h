// Every sentence the account flows show the user, in one place.
#pragma once

#include <QtCore/QString>

namespace AccountTexts {

using namespace Qt::StringLiterals;

inline const QString verifyEmailToContinue = u"Verify your email to continue."_s;
inline const QString unexpectedResponse = u"Unexpected response from server."_s;
inline const QString somethingWentWrong = u"Something went wrong. Try again."_s;
/// "Something went wrong (<status>). Try again."
[[nodiscard]] inline QString somethingWentWrongWithStatus(int status)
{
    return u"Something went wrong (%1). Try again."_s.arg(status);
}

inline const QString wrongCredentials = u"That email or password isn't right."_s;
inline const QString alreadyRegistered = u"That email already has an account. Try signing in."_s;
inline const QString passwordTooShort = u"Password must be at least 6 characters."_s;

inline const QString invalidEmail = u"Enter a valid email address."_s;
inline const QString enterName = u"Enter your name."_s;
inline const QString couldNotReachServer = u"Couldn't reach the server. Check your connection and try again."_s;
inline const QString confirmationEmailSent = u"Confirmation email sent. Check your inbox, then sign in."_s;
inline const QString enterSixDigitCode = u"Enter the 6-digit code from your email."_s;
inline const QString codeDidNotWork = u"That code didn't work. Request a new one and try again."_s;
/// Shown when the keyring refused to keep a new session, so the user is not signed in.
inline const QString sessionNotStored = u"Couldn't save your sign-in to the keyring. Unlock it and try again."_s;
/// Shown when the keyring would not take a key the user entered.
inline const QString keyNotStored
    = u"Couldn't save the key: the keyring is locked or unavailable. Unlock it and try again."_s;

[[nodiscard]] inline QString codeSent(const QString &email)
{
    return u"We sent a 6-digit code to %1. It can take a minute \u2014 check your spam or junk folder if you don't see it."_s
        .arg(email);
}

[[nodiscard]] inline QString verifyToFinish(const QString &email)
{
    return u"Verify your email to finish signing in. We sent a 6-digit code to %1."_s.arg(email);
}

[[nodiscard]] inline QString newCodeSent(const QString &email)
{
    return u"Sent a new code to %1. Check your spam or junk folder if it doesn't arrive."_s.arg(email);
}

inline const QString googleNoSession = u"Google sign-in didn't return a session. Try again."_s;

inline const QString accessRevoked
    = u"Your access has been revoked. Contact support if you believe this is a mistake."_s;

inline const QString signInBeforeDeleting = u"Sign in again before deleting your account."_s;
inline const QString deletionUnreachable
    = u"Couldn't reach Quorvel's servers, so nothing was deleted. Check your connection and try again."_s;
[[nodiscard]] inline QString deletionFailed(int status)
{
    return u"Deleting your account failed (%1). Nothing was deleted. Try again, or contact support."_s.arg(status);
}

} // namespace AccountTexts
