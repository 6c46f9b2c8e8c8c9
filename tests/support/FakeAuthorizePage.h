#pragma once

#include "support/FakeAccountBackend.h"

#include <QHash>
#include <QString>
#include <QUrl>

/// @brief The account backend's browser sign-in page on a FakeAccountBackend: "authorize" sends the
/// browser straight back to its "redirect_to" address, and the PKCE grant of "token" redeems the
/// codes it handed out against the S256 challenge they were issued for.
///
/// `outcome` scripts what the page sends back. Routes are laid over the backend's own.
class FakeAuthorizePage {
public:
    enum class Outcome {
        authorized, ///< "code"
        declinedWithCode, ///< "error=access_denied" and a "code"
        failed, ///< "error=server_error"
        withoutCode, ///< nothing
    };

    /// Sign-ins through the page are for `userId`.
    FakeAuthorizePage(FakeAccountBackend &backend, QString userId);

    Outcome outcome = Outcome::authorized;

    /// Authorize requests received.
    [[nodiscard]] int authorizeCount() const { return m_authorizeCount; }
    /// PKCE grant requests received.
    [[nodiscard]] int exchangeCount() const { return m_exchangeCount; }
    /// The raw target of the last authorize request (percent-encoded path and query, as sent).
    [[nodiscard]] const QByteArray &lastAuthorizeTarget() const { return m_lastTarget; }
    /// The verifier of the last exchange.
    [[nodiscard]] const QString &lastVerifier() const { return m_lastVerifier; }

private:
    FakeHttpResponse authorize(const RecordedRequest &request);
    FakeHttpResponse exchange(const RecordedRequest &request);

    FakeAccountBackend &m_backend;
    QString m_userId;
    QHash<QString, QString> m_challenges; // code -> challenge
    int m_authorizeCount = 0;
    int m_exchangeCount = 0;
    int m_serial = 0;
    QByteArray m_lastTarget;
    QString m_lastVerifier;
};
