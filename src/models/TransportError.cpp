#include "models/TransportError.h"

#include "models/RequestErrorText.h"

TransportError::TransportError(Code code, QNetworkReply::NetworkError networkError)
    : m_code(code)
    , m_networkError(networkError)
{
    const std::optional<QString> text = transportErrorText(code);
    m_message = text ? text->toStdString() : std::string("The request was cancelled.");
}

const char *TransportError::what() const noexcept
{
    return m_message.c_str();
}

TransportError::Code TransportError::codeFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    // The connection dropped and Qt could not send the request again (its body cannot rewind).
    case QNetworkReply::ContentReSendError:
        return Code::connectionLost;
    case QNetworkReply::TimeoutError:
        return Code::timedOut;
    case QNetworkReply::HostNotFoundError:
        return Code::cannotFindHost;
    case QNetworkReply::ConnectionRefusedError:
        return Code::cannotConnectToHost;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return Code::notConnected;
    case QNetworkReply::SslHandshakeFailedError:
        return Code::secureConnectionFailed;
    case QNetworkReply::OperationCanceledError:
        return Code::cancelled;
    case QNetworkReply::InsecureRedirectError:
        return Code::redirectedElsewhere;
    default:
        return Code::other;
    }
}

bool TransportError::reachedNoServer(Code code)
{
    switch (code) {
    case Code::notConnected:
    case Code::cannotFindHost:
    case Code::cannotConnectToHost:
    case Code::secureConnectionFailed:
        return true;
    default:
        return false;
    }
}
