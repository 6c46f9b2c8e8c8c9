// The account records kept as JSON in keyring items.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

/// JSON coding shared by the records below: the keys are the field names; an absent optional field is
/// left out and may be missing or null when read; a required field missing or of the wrong type (an
/// optional one of the wrong type too) makes the whole record unreadable. Dates are JSON numbers of
/// seconds since 2001-01-01 00:00:00 UTC; no other date form is read.
namespace KeychainStore {

/// @brief The signed-in session (item "supabase-session").
struct AuthSession {
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;
    QString email;
    QString userId; ///< also the suffix of per-account settings keys
    std::optional<QString> displayName;

    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static std::optional<AuthSession> fromJson(const QByteArray &json);
    bool operator==(const AuthSession &) const = default;
};

/// @brief The connected Google account (item "google-account").
struct GoogleAccount {
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;
    QString email;
    std::optional<QString> grantedScopes; ///< separated by blanks

    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static std::optional<GoogleAccount> fromJson(const QByteArray &json);
    bool operator==(const GoogleAccount &) const = default;
};

/// @brief The Linear connection (item "linear-token"); a pasted key has no refresh token or expiry.
struct LinearAccount {
    QString accessToken;
    std::optional<QString> refreshToken;
    std::optional<QDateTime> expiresAt;

    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static std::optional<LinearAccount> fromJson(const QByteArray &json);
    bool operator==(const LinearAccount &) const = default;
};

/// @brief The Granola connection (item "granola-account").
struct GranolaAccount {
    QString accessToken;
    std::optional<QString> refreshToken;
    std::optional<QDateTime> expiresAt;
    QString clientID;
    std::optional<QString> clientSecret;
    QString tokenEndpoint;
    QString resource;
    std::optional<QString> scope;

    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static std::optional<GranolaAccount> fromJson(const QByteArray &json);
    bool operator==(const GranolaAccount &) const = default;
};

} // namespace KeychainStore
