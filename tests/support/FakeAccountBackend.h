#pragma once

#include "support/FakeHttpServer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

/// @brief A small account backend on FakeHttpServer: users, codes, sessions, profiles, feedback and
/// account deletion, answering with the bodies the real one sends.
///
/// Every route checks the "apikey" header (401 without the test key); signed-in routes check the
/// bearer token against the access tokens it issued and still accepts. Tests lay once() routes
/// over the standing ones through server() to script failures; further routes (the browser
/// authorize page, team functions) can be added the same way, with bearerUser() to check the
/// caller.
class FakeAccountBackend : public QObject {
    Q_OBJECT

public:
    struct User {
        QString id;
        QString email;
        QString password;
        QString name;
        bool confirmed = true;
    };

    /// The publishable key the backend accepts.
    static QString publishableKey();

    explicit FakeAccountBackend(QObject *parent = nullptr);

    [[nodiscard]] bool start();
    [[nodiscard]] FakeHttpServer &server() { return m_server; }
    [[nodiscard]] QUrl baseUrl() const { return m_server.baseUrl(); }

    // Behaviour.
    bool requireConfirmation = true; ///< sign-up mails a code instead of signing in
    qint64 expiresIn = 3600; ///< "expires_in" of every session answer
    QString mailedCode = QStringLiteral("123456"); ///< the code "verify" accepts
    bool googleEnabled = true; ///< "external" "google" of "settings"

    /// Adds an account; its id.
    QString addUser(const QString &email, const QString &password, const QString &name = {}, bool confirmed = true);
    [[nodiscard]] std::optional<User> user(const QString &email) const;

    /// A session answer for the user, as "token" gives it; registers its tokens.
    [[nodiscard]] QJsonObject issueSession(const QString &userId);
    /// An access token whose payload carries `sub` (or no "sub" when empty).
    [[nodiscard]] static QString makeAccessToken(const QString &sub, const QString &nonce = {});
    /// Stops accepting every access token issued so far (they read as expired: 401).
    void expireAccessTokens() { m_accessTokens.clear(); }
    /// Registers an authorization code for the PKCE grant.
    void addAuthCode(const QString &code, const QString &verifier, const QString &userId);

    /// The user whose accepted access token the request carries.
    [[nodiscard]] std::optional<QString> bearerUser(const RecordedRequest &request) const;

    /// The "profiles" rows by user id.
    QHash<QString, QJsonObject> profiles;
    /// The "feedback" rows, in arrival order.
    QList<QJsonObject> feedback;
    /// Users deleted through "delete-account".
    QStringList deletedUsers;
    /// Access tokens sent to "logout".
    QStringList loggedOutTokens;

    /// @brief A brokered sign-in function ("slack-oauth", "notion-oauth", "linear-oauth"): POST
    /// starts a flow, GET with "poll" = the state answers the polls. Both check the "apikey" and
    /// the bearer (401 {"error":"unauthorized"} otherwise); a poll of another state gets 400.
    struct BrokeredFunction {
        QString state = QStringLiteral("flow-1");
        QString authorizeURL = QStringLiteral("https://auth.example/oauth/authorize");
        /// Polls answered {"status":"pending"} before `finalAnswer`.
        int pendingPolls = 0;
        /// The answer after the pending ones; the payload of a sign-in approved by default.
        QJsonObject finalAnswer;
        int starts = 0;
        int polls = 0;
    };
    /// Routes a brokered function; the returned record scripts and counts it (stable until the
    /// backend's end).
    BrokeredFunction &addBrokeredFunction(const QString &name, const QJsonObject &payload);

    /// Requests recorded for this path (and grant type, for "token").
    [[nodiscard]] int count(const QString &path, const QString &grantType = {}) const;

private:
    FakeHttpResponse signup(const RecordedRequest &request);
    FakeHttpResponse token(const RecordedRequest &request);
    FakeHttpResponse verify(const RecordedRequest &request);
    FakeHttpResponse profilesRoute(const RecordedRequest &request);
    FakeHttpResponse feedbackRoute(const RecordedRequest &request);
    FakeHttpResponse deleteAccount(const RecordedRequest &request);
    [[nodiscard]] bool keyAccepted(const RecordedRequest &request) const;
    [[nodiscard]] QJsonObject userObject(const User &user) const;

    FakeHttpResponse brokered(const QString &name, const RecordedRequest &request);

    FakeHttpServer m_server;
    QHash<QString, std::shared_ptr<BrokeredFunction>> m_brokered;
    QList<User> m_users;
    QHash<QString, QString> m_accessTokens; // token -> user id
    QHash<QString, QString> m_refreshTokens; // token -> user id
    QHash<QString, std::pair<QString, QString>> m_authCodes; // code -> verifier, user id
    int m_serial = 0;
};
