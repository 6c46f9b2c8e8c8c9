// The failures of every GitHub operation, each with the sentence the user sees.
#pragma once

#include "conversation/ledger/OutwardWriteError.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

/// @brief A GitHub reply that cannot be used. `what()` is the sentence for the user, with a rate
/// limit's minutes counted from the moment the error was made. GitHub refused or could not answer
/// the request, so a write that fails this way definitely did not happen; except `noAnswer`: a
/// write went out and its answer was lost, so it may have been carried out (uncertain).
///
/// Other transport failures (no network, a read's time-out, cancellation) are not GitHubErrors:
/// they reach the caller as the HTTP stack throws them.
class GitHubError : public OutwardWriteError {
public:
    enum class Kind {
        rateLimited,
        validation,
        http,
        missingToken,
        badToken,
        forbidden,
        notFound,
        malformedResponse,
        noAnswer,
    };

    [[nodiscard]] static GitHubError rateLimited(std::optional<QDateTime> resetAt);
    [[nodiscard]] static GitHubError validation(const QString &message);
    [[nodiscard]] static GitHubError http(int status, const QString &message);
    [[nodiscard]] static GitHubError missingToken();
    [[nodiscard]] static GitHubError badToken();
    [[nodiscard]] static GitHubError forbidden();
    [[nodiscard]] static GitHubError notFound();
    [[nodiscard]] static GitHubError malformedResponse();
    [[nodiscard]] static GitHubError noAnswer();

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] const std::optional<QDateTime> &resetAt() const noexcept { return m_resetAt; }
    /// The HTTP status of an `http` error; 0 otherwise.
    [[nodiscard]] int status() const noexcept { return m_status; }
    /// The message of a `validation` or `http` error (the sentence is OutwardWriteError::message()).
    [[nodiscard]] const QString &message() const noexcept { return m_message; }

    /// The sentence for the user, with a rate limit's minutes counted from `now`.
    [[nodiscard]] QString description(const QDateTime &now) const;
    friend bool operator==(const GitHubError &a, const GitHubError &b)
    {
        return a.m_kind == b.m_kind && a.m_resetAt == b.m_resetAt && a.m_status == b.m_status
            && a.m_message == b.m_message;
    }

private:
    GitHubError(Kind kind, std::optional<QDateTime> resetAt, int status, QString message);

    Kind m_kind;
    std::optional<QDateTime> m_resetAt;
    int m_status = 0;
    QString m_message;
};
