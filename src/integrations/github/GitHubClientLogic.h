// Pure rules applied to every GitHub reply: status classification, rate-limit reset and page links.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace GitHubClientLogic {

/// @brief How one reply is handled.
struct Outcome {
    enum class Kind { success, notModified, badToken, forbidden, notFound, validation, rateLimited, other };

    Kind kind = Kind::other;
    /// When a rate limit is expected to lift; only for rateLimited, absent when the headers do not say.
    std::optional<QDateTime> resetAt;

    [[nodiscard]] static Outcome of(Kind kind, std::optional<QDateTime> resetAt = std::nullopt)
    {
        return Outcome { kind, std::move(resetAt) };
    }
    friend bool operator==(const Outcome &a, const Outcome &b)
    {
        if (a.kind != b.kind)
            return false;
        if (a.kind != Kind::rateLimited)
            return true;
        return a.resetAt.has_value() == b.resetAt.has_value() && (!a.resetAt || *a.resetAt == *b.resetAt);
    }
};

/// The longest a rate-limit reset is believed to lie ahead.
inline constexpr qint64 maxResetSeconds = 3600;

/// Classifies a reply by status and the texts of "x-ratelimit-remaining", "retry-after" and
/// "x-ratelimit-reset" (absent headers as nullopt).
[[nodiscard]] Outcome outcome(int status, const std::optional<QString> &remaining,
    const std::optional<QString> &retryAfter, const std::optional<QString> &reset, const QDateTime &now);
/// Whether a 403 or 429 carries the signs of a rate limit.
[[nodiscard]] bool isRateLimited(const std::optional<QString> &remaining, const std::optional<QString> &retryAfter);

/// The "next" relation of a Link header as a URL; none when absent or not a valid absolute URL.
[[nodiscard]] std::optional<QUrl> nextPageURL(const std::optional<QString> &link);
/// Relation name (lower case) to URL text; the last link of a relation wins.
[[nodiscard]] QMap<QString, QString> linkRelations(const std::optional<QString> &link);
/// The comma-separated link values, commas inside angle brackets kept; blank values dropped.
[[nodiscard]] QStringList splitLinkValues(const QString &link);

/// Whether `branch` is a named branch other than the default one.
[[nodiscard]] bool isFeatureBranch(const QString &branch, const QString &defaultBranch);

/// A header text read as one floating-point number (C locale, nothing after it).
[[nodiscard]] std::optional<double> parseHeaderNumber(const QString &text);
/// A header text read as a signed decimal 64-bit integer.
[[nodiscard]] std::optional<qint64> parseHeaderInteger(const QString &text);

} // namespace GitHubClientLogic
