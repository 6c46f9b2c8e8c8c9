// The failures of every Linear operation, each with the sentence the user sees.
#pragma once

#include "conversation/ledger/OutwardWriteError.h"

#include <QtCore/QString>

#include <optional>

namespace LinearClient {

/// @brief A Linear operation that failed. `what()` is the sentence for the user.
///
/// Linear's own refusals of the credential, the scope or the entity, a rate limit, HTTP 4xx and a
/// request that reached no server (`unreachable`) are definite (the write did not happen); a lost
/// answer (`noAnswer`), any other transport failure, an HTTP 5xx, an unreadable answer and any
/// other GraphQL error (`api`) are uncertain, since a write may have landed.
class LinearError : public OutwardWriteError {
public:
    enum class Kind { missingScope, api, http, writeRejected, missingToken, badToken, notFound, rateLimited,
        malformedResponse, noAnswer, unreachable };

    [[nodiscard]] static LinearError missingScope(const QString &detail);
    /// Linear's message, or a transport failure's ("Couldn't reach Linear: ..."); uncertain either way.
    [[nodiscard]] static LinearError api(const QString &message);
    [[nodiscard]] static LinearError http(int status, const QString &body);
    /// `noun`: "new issue", "comment" or "update".
    [[nodiscard]] static LinearError writeRejected(const QString &noun);
    [[nodiscard]] static LinearError missingToken();
    [[nodiscard]] static LinearError badToken();
    [[nodiscard]] static LinearError notFound();
    /// `retryAfter`: the seconds Linear asked to wait, when it said.
    [[nodiscard]] static LinearError rateLimited(std::optional<double> retryAfter = std::nullopt);
    [[nodiscard]] static LinearError malformedResponse();
    /// The request went out and no answer came back (the connection dropped, the deadline passed).
    [[nodiscard]] static LinearError noAnswer();
    /// The request reached no server; `sentence` says why ("Couldn't reach Linear: ...").
    [[nodiscard]] static LinearError unreachable(const QString &sentence);

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    /// The detail, message, body or noun the case carries; empty for the others.
    [[nodiscard]] const QString &payload() const noexcept { return m_payload; }
    [[nodiscard]] int status() const noexcept { return m_status; }
    /// The wait a rate limit named; none for the other cases.
    [[nodiscard]] const std::optional<double> &retryAfter() const noexcept { return m_retryAfter; }

    friend bool operator==(const LinearError &a, const LinearError &b)
    {
        return a.m_kind == b.m_kind && a.m_payload == b.m_payload && a.m_status == b.m_status;
    }

private:
    LinearError(Kind kind, QString payload, int status, QString sentence, Certainty certainty);

    Kind m_kind;
    QString m_payload;
    int m_status = 0;
    std::optional<double> m_retryAfter;
};

} // namespace LinearClient
