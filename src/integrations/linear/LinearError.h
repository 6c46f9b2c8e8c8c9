// The failures of every Linear operation, each with the sentence the user sees.
#pragma once

#include "conversation/ledger/OutwardWriteError.h"

#include <QtCore/QString>

namespace LinearClient {

/// @brief A Linear operation that failed. `what()` is the sentence for the user.
///
/// Linear's own refusals are definite (the write did not happen); an unreachable service, an
/// HTTP 5xx and an unreadable answer are uncertain, since a write may have landed.
class LinearError : public OutwardWriteError {
public:
    enum class Kind { missingScope, api, http, writeRejected, missingToken, badToken, notFound, rateLimited,
        malformedResponse };

    [[nodiscard]] static LinearError missingScope(const QString &detail);
    /// Linear's message; `reached` false marks a transport failure ("Couldn't reach Linear: ...").
    [[nodiscard]] static LinearError api(const QString &message, bool reached = true);
    [[nodiscard]] static LinearError http(int status, const QString &body);
    /// `noun`: "new issue", "comment" or "update".
    [[nodiscard]] static LinearError writeRejected(const QString &noun);
    [[nodiscard]] static LinearError missingToken();
    [[nodiscard]] static LinearError badToken();
    [[nodiscard]] static LinearError notFound();
    [[nodiscard]] static LinearError rateLimited();
    [[nodiscard]] static LinearError malformedResponse();

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    /// The detail, message, body or noun the case carries; empty for the others.
    [[nodiscard]] const QString &payload() const noexcept { return m_payload; }
    [[nodiscard]] int status() const noexcept { return m_status; }

    friend bool operator==(const LinearError &a, const LinearError &b)
    {
        return a.m_kind == b.m_kind && a.m_payload == b.m_payload && a.m_status == b.m_status;
    }

private:
    LinearError(Kind kind, QString payload, int status, QString sentence, Certainty certainty);

    Kind m_kind;
    QString m_payload;
    int m_status = 0;
};

} // namespace LinearClient
