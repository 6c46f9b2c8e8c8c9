// What the sign-in window derives from what is typed and what the account publishes.
#pragma once

#include <QString>

namespace AuthViewLogic {

/// The account state the sign-in window reads.
struct AccountState {
    bool backendConfigured = false;
    bool isLoading = false;
    bool oauthInProgress = false;
    bool awaitingOTP = false;
    QString pendingEmail;
};

/// What the user has typed.
struct Input {
    QString name;
    QString email;
    QString password;
    bool isCreatingAccount = false;
};

/// "One last check." / "Make your computer askable." / "Welcome back.".
[[nodiscard]] QString headline(bool awaitingOTP, bool isCreatingAccount);
[[nodiscard]] QString subheadline(bool awaitingOTP, bool isCreatingAccount, const QString &pendingEmail);
/// "Create account" or "Sign in".
[[nodiscard]] QString primaryTitle(bool isCreatingAccount);

/// The credentials form may be sent: configured backend, nothing loading, no browser sign-in,
/// an e-mail and (in create-account mode) a name that are not blank after trimming spaces and
/// tabs, and a non-empty password (never trimmed).
[[nodiscard]] bool canSubmit(const AccountState &account, const Input &input);
/// The code may be verified: nothing loading and exactly six characters.
[[nodiscard]] bool codeReady(bool isLoading, const QString &code);
/// The characters of `typed` that are numbers (any script), in order, at most six.
[[nodiscard]] QString cleanedCode(const QString &typed);
/// `text` without spaces and tabs at either end (line breaks are kept).
[[nodiscard]] QString trimmedSpacesAndTabs(const QString &text);

} // namespace AuthViewLogic
