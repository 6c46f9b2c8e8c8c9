// What a Slack Web API call can fail with, each case with the sentence the user sees.
#pragma once

#include "conversation/ledger/OutwardWriteError.h"
#include "models/TransportError.h"

#include <QtCore/QString>

#include <optional>

/// @brief A failed Slack call; `what()` is the sentence for the user (or the model).
///
/// A refusal by Slack of the scope, the token or the channel, a rate limit (Slack refuses a
/// rate-limited call before carrying it out, also when the waits ran out), HTTP 400 to 499 and a
/// request that reached no server (`unreachable`) are definite: nothing was posted. Any other
/// refusal Slack words itself (`api`), a post whose answer was lost (`noAnswer`), any other
/// transport failure, a server error or an unreadable reply is uncertain: a post may have landed
/// all the same.
class SlackError : public OutwardWriteError {
public:
    enum class Kind {
        missingScope,
        rateLimited,
        api,
        http,
        missingToken,
        badToken,
        channelNotFound,
        notInChannel,
        malformedResponse,
        noAnswer,
        unreachable,
    };

    [[nodiscard]] static SlackError missingScope(std::optional<QString> scope);
    /// `retryAfter` that is negative or not finite counts as absent.
    [[nodiscard]] static SlackError rateLimited(std::optional<double> retryAfter);
    [[nodiscard]] static SlackError api(QString message);
    /// `status` 0 for a transport failure.
    [[nodiscard]] static SlackError http(int status, QString message);
    /// The error of a transport failure: `noAnswer` for a request whose answer was lost after it
    /// went out, `unreachable` (with the transport's sentence) for one that reached no server,
    /// else `http` with status 0.
    [[nodiscard]] static SlackError transport(const TransportError &failure);
    /// One of the cases without a payload.
    [[nodiscard]] static SlackError of(Kind kind);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const std::optional<QString> &scope() const { return m_scope; }
    [[nodiscard]] const std::optional<double> &retryAfter() const { return m_retryAfter; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] QString errorDescription() const { return message(); }

    friend bool operator==(const SlackError &a, const SlackError &b)
    {
        return a.m_kind == b.m_kind && a.m_scope == b.m_scope && a.m_retryAfter == b.m_retryAfter
            && a.m_status == b.m_status && a.message() == b.message();
    }

    /// The sentence of a case.
    [[nodiscard]] static QString describe(Kind kind, const std::optional<QString> &scope,
        const std::optional<double> &retryAfter, int status, const QString &message);

private:
    SlackError(Kind kind, std::optional<QString> scope, std::optional<double> retryAfter, int status, QString message);

    Kind m_kind;
    std::optional<QString> m_scope;
    std::optional<double> m_retryAfter;
    int m_status = 0;
};
