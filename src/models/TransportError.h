// Failures of the HTTP transport, told apart by what went wrong.
#pragma once

#include <QtNetwork/QNetworkReply>

#include <exception>
#include <string>

/// @brief A request that got no complete answer. `what()` is the sentence for the user.
///
/// A cancellation asked for by the caller is CancelledError, not this; `cancelled` here is a
/// transfer aborted by someone else.
class TransportError : public std::exception {
public:
    enum class Code {
        notConnected, ///< no network
        connectionLost, ///< the connection dropped while the request was in flight
        timedOut, ///< no progress within the request's time-out
        cannotFindHost, ///< the host name did not resolve
        cannotConnectToHost, ///< the host refused or could not be reached
        secureConnectionFailed, ///< TLS handshake or certificate failure
        cancelled, ///< the transfer was aborted
        tooLarge, ///< the answer's body, one of its lines, or what waits to be read, passed the size a reader takes
        redirectedElsewhere, ///< a request carrying a credential was redirected to another origin
        /// A request sent once (Transport::dataOnce) went out, but no answer came: the connection
        /// dropped or its deadline passed after it may have reached the server, so whether the
        /// service carried it out is unknown.
        lostAfterSending,
        other, ///< any other network failure
    };

    TransportError(Code code, QNetworkReply::NetworkError networkError = QNetworkReply::UnknownNetworkError);

    [[nodiscard]] Code code() const noexcept { return m_code; }
    /// Qt's code for the failure, for logs.
    [[nodiscard]] QNetworkReply::NetworkError networkError() const noexcept { return m_networkError; }
    [[nodiscard]] const char *what() const noexcept override;

    /// The code for a failed reply's network error.
    [[nodiscard]] static Code codeFor(QNetworkReply::NetworkError error);
    /// Whether a failure with this code shows that the request reached no server: no network, a
    /// host name that did not resolve, a refused or unreachable host, a failed TLS handshake. Such
    /// a request did nothing, a write included.
    [[nodiscard]] static bool reachedNoServer(Code code);

private:
    Code m_code;
    QNetworkReply::NetworkError m_networkError;
    std::string m_message;
};
