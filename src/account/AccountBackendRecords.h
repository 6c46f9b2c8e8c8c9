// The answers of the account backend the account flows read. Decoded only, never encoded.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Common rules: keys are the backend's names; unknown keys are ignored; an absent or null key takes
// its default; a key of another JSON type makes the whole record fail (JsonDecodeError).

/// @brief The session answer of "token", "verify" and "signup".
struct TokenResponse {
    /// @brief The user object of a token answer.
    struct UserPayload {
        /// @brief The user-metadata object; it only feeds `displayName`.
        struct Metadata {
            std::optional<QString> full_name;
            std::optional<QString> display_name;
        };

        std::optional<QString> id;
        std::optional<QString> email;
        /// "full_name" when present (even empty), else "display_name", else none.
        std::optional<QString> displayName;
    };

    QString access_token; ///< empty: the answer carries no session
    QString refresh_token;
    std::optional<qint64> expires_in; ///< seconds
    std::optional<double> expires_at; ///< seconds since 1970-01-01 UTC
    std::optional<UserPayload> user;

    /// Throws JsonDecodeError when the body is not an object or a key has the wrong type.
    [[nodiscard]] static TokenResponse decode(const QByteArray &json);
};

/// @brief One row of "profiles".
struct ProfileRow {
    std::optional<QString> full_name;
    std::optional<bool> access_revoked;
};

/// The rows of a profile read: a JSON array of row objects; throws JsonDecodeError otherwise.
[[nodiscard]] QList<ProfileRow> decodeProfileRows(const QByteArray &json);

/// @brief The error body of an edge function.
struct FunctionErrorResponse {
    std::optional<QString> error; ///< a short machine code
    std::optional<QString> detail; ///< a sentence for the user

    [[nodiscard]] static FunctionErrorResponse decode(const QByteArray &json);
};
