/*
 * Plays the account server for tests: sign-up, sign-in, profiles, feedback, account deletion and
 * brokered functions, all kept in memory. The constructor ties each path to a handler, and start()
 * then opens the server. Handlers check the publishable key, and where a signed-in user is needed
 * they look the bearer token up in the table that issueSession() fills. Every successful sign-in,
 * refresh or confirmation goes through issueSession(), so its tables decide which tokens count.
 * Tests can prepare users, codes and brokered functions directly, without sending requests.
 */
#include "support/FakeAccountBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

FakeHttpResponse authError(int status, const QJsonObject &body)
{
    return FakeHttpResponse::json(body, status);
}

// Gives the text after "Bearer " (7 characters), or an empty string when the header is absent or
// uses another scheme. Issued tokens are not empty, so an empty result matches no user.
QString bearerToken(const RecordedRequest &request)
{
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(header.mid(7));
}

} // namespace

QString FakeAccountBackend::publishableKey()
{
    return u"sb_publishable_test0000000000000000000000000"_s;
}

FakeAccountBackend::FakeAccountBackend(QObject *parent)
    : QObject(parent)
{
    m_server.on("POST", u"/auth/v1/signup"_s).reply([this](const RecordedRequest &r) { return signup(r); });
    m_server.on("POST", u"/auth/v1/token"_s).reply([this](const RecordedRequest &r) { return token(r); });
    m_server.on("POST", u"/auth/v1/verify"_s).reply([this](const RecordedRequest &r) { return verify(r); });
    m_server.on("POST", u"/auth/v1/resend"_s).reply([this](const RecordedRequest &r) {
        if (!keyAccepted(r))
            return authError(401, { { u"message"_s, u"Invalid API key"_s } });
        return FakeHttpResponse::json(QJsonObject {});
    });
    m_server.on("POST", u"/auth/v1/logout"_s).reply([this](const RecordedRequest &r) {
        // The token is recorded even when it is unknown, so a test can see what the client sent.
        // Removing it makes later calls with the same access token answer 401.
        loggedOutTokens.append(bearerToken(r));
        m_accessTokens.remove(bearerToken(r));
        return FakeHttpResponse::empty(204);
    });
    m_server.on("GET", u"/auth/v1/settings"_s).reply([this](const RecordedRequest &r) {
        if (!keyAccepted(r))
            return authError(401, { { u"message"_s, u"Invalid API key"_s } });
        return FakeHttpResponse::json(QJsonObject {
            { u"external"_s, QJsonObject { { u"google"_s, googleEnabled }, { u"email"_s, true } } } });
    });
    // Takes every method, because reading and writing profiles share one path; profilesRoute()
    // tells them apart.
    m_server.on("*", u"/rest/v1/profiles"_s).reply([this](const RecordedRequest &r) { return profilesRoute(r); });
    m_server.on("POST", u"/rest/v1/feedback"_s).reply([this](const RecordedRequest &r) { return feedbackRoute(r); });
    m_server.on("POST", u"/functions/v1/delete-account"_s).reply([this](const RecordedRequest &r) {
        return deleteAccount(r);
    });
}

bool FakeAccountBackend::start()
{
    return m_server.start();
}

// Does not look for an existing user with the same email; signup() checks that before it calls
// this. With a duplicate, user() finds the one added first.
QString FakeAccountBackend::addUser(const QString &email, const QString &password, const QString &name, bool confirmed)
{
    User user { QUuid::createUuid().toString(QUuid::WithoutBraces), email, password, name, confirmed };
    m_users.append(user);
    return user.id;
}

// Returns a copy, so changing the result does not change the stored user.
std::optional<FakeAccountBackend::User> FakeAccountBackend::user(const QString &email) const
{
    for (const User &user : m_users)
        if (user.email == email)
            return user;
    return std::nullopt;
}

// Builds a token in the shape of a JWT: three base64url parts joined by dots. The last part is
// fixed text and not a computed signature, as this server recognises tokens by lookup. The nonce
// makes two tokens for the same user differ; an empty `sub` leaves that claim out.
QString FakeAccountBackend::makeAccessToken(const QString &sub, const QString &nonce)
{
    QJsonObject payload { { u"role"_s, u"authenticated"_s }, { u"jti"_s, nonce } };
    if (!sub.isEmpty())
        payload.insert(u"sub"_s, sub);
    const auto encode = [](const QByteArray &bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return encode(R"({"alg":"HS256","typ":"JWT"})") + u'.'
        + encode(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + u'.' + encode("signature");
}

QJsonObject FakeAccountBackend::userObject(const User &user) const
{
    QJsonObject metadata;
    if (!user.name.isEmpty())
        metadata.insert(u"full_name"_s, user.name);
    return { { u"id"_s, user.id }, { u"email"_s, user.email }, { u"user_metadata"_s, metadata } };
}

// Makes a new token pair and registers both halves for the user. With serial 3 and an id starting
// "1a2b3c4d", the refresh token is "refresh-3-1a2b3c4d". Earlier sessions of the user stay
// registered.
QJsonObject FakeAccountBackend::issueSession(const QString &userId)
{
    // Raised before use, so each session gets its own number and no new token overwrites the entry
    // of an older one.
    ++m_serial;
    const QString access = makeAccessToken(userId, QString::number(m_serial));
    const QString refresh = u"refresh-%1-%2"_s.arg(m_serial).arg(userId.left(8));
    m_accessTokens.insert(access, userId);
    m_refreshTokens.insert(refresh, userId);
    QJsonObject answer { { u"access_token"_s, access }, { u"token_type"_s, u"bearer"_s },
        { u"expires_in"_s, expiresIn }, { u"refresh_token"_s, refresh } };
    // An id that matches no user still gets tokens, but the answer then has no "user" entry.
    for (const User &user : std::as_const(m_users))
        if (user.id == userId)
            answer.insert(u"user"_s, userObject(user));
    return answer;
}

// Prepares a code for the "pkce" grant. The verifier is stored as plain text, and token() compares
// it directly with the one the client sends.
void FakeAccountBackend::addAuthCode(const QString &code, const QString &verifier, const QString &userId)
{
    m_authCodes.insert(code, { verifier, userId });
}

// Adds a route for the named function and returns its script, which the test may go on changing
// between requests. Adding the same name again replaces the script, so a reference from the
// earlier call must not be used any more.
FakeAccountBackend::BrokeredFunction &FakeAccountBackend::addBrokeredFunction(
    const QString &name, const QJsonObject &payload)
{
    // Held by pointer, so the returned reference stays valid when further functions are added to
    // the map.
    auto function = std::make_shared<BrokeredFunction>();
    function->finalAnswer = QJsonObject { { u"status"_s, u"ready"_s }, { u"payload"_s, payload } };
    m_brokered.insert(name, function);
    // Captures the name and not the script, so each request looks up the current entry.
    m_server.on("*", u"/functions/v1/"_s + name).reply([this, name](const RecordedRequest &r) {
        return brokered(name, r);
    });
    return *function;
}

// Plays a flow in two steps: a POST starts it and returns the state and the address to open, and
// any other method polls for the result. The counters let a test check how often the client did
// each.
FakeHttpResponse FakeAccountBackend::brokered(const QString &name, const RecordedRequest &request)
{
    BrokeredFunction &function = *m_brokered.value(name);
    if (!keyAccepted(request) || !bearerUser(request))
        return authError(401, { { u"error"_s, u"unauthorized"_s } });
    if (request.method == "POST") {
        ++function.starts;
        return FakeHttpResponse::json(
            QJsonObject { { u"state"_s, function.state }, { u"authorize_url"_s, function.authorizeURL } });
    }
    ++function.polls;
    if (request.query.queryItemValue(u"poll"_s, QUrl::FullyDecoded) != function.state)
        return authError(400, { { u"error"_s, u"unknown_flow"_s } });
    // The poll was already counted above, so with `pendingPolls` at 2 the first and second polls
    // answer "pending" and the third gets the final answer. A poll with a wrong state counts as
    // well.
    if (function.polls <= function.pendingPolls)
        return FakeHttpResponse::json(QJsonObject { { u"status"_s, u"pending"_s } });
    return FakeHttpResponse::json(function.finalAnswer);
}

bool FakeAccountBackend::keyAccepted(const RecordedRequest &request) const
{
    return request.header("apikey") == publishableKey().toUtf8();
}

// Empty when the token is missing, was never issued or was logged out. Time plays no part:
// `expires_in` is only told to the client, and no token lapses here by itself.
std::optional<QString> FakeAccountBackend::bearerUser(const RecordedRequest &request) const
{
    const auto found = m_accessTokens.constFind(bearerToken(request));
    if (found == m_accessTokens.constEnd())
        return std::nullopt;
    return *found;
}

// Counts the recorded requests for a path. An empty `grantType` counts them all; "refresh_token"
// with the token path counts just the refreshes.
int FakeAccountBackend::count(const QString &path, const QString &grantType) const
{
    int n = 0;
    for (const RecordedRequest &request : m_server.requests())
        if (request.path == path && (grantType.isEmpty() || request.query.queryItemValue(u"grant_type"_s) == grantType))
            ++n;
    return n;
}

// Checks run in a fixed order: key, existing email, password length. A known email with a short
// password is therefore reported as already registered.
FakeHttpResponse FakeAccountBackend::signup(const RecordedRequest &request)
{
    if (!keyAccepted(request))
        return authError(401, { { u"message"_s, u"Invalid API key"_s } });
    const QJsonObject body = request.json().object();
    const QString email = body.value(u"email"_s).toString();
    const QString password = body.value(u"password"_s).toString();
    if (user(email))
        return authError(422,
            { { u"code"_s, 422 }, { u"error_code"_s, u"user_already_exists"_s },
                { u"msg"_s, u"User already registered"_s } });
    // Five characters are refused, six are accepted.
    if (password.size() < 6)
        return authError(422,
            { { u"code"_s, 422 }, { u"error_code"_s, u"weak_password"_s },
                { u"msg"_s, u"Password should be at least 6 characters."_s } });
    const QString name = body.value(u"data"_s).toObject().value(u"full_name"_s).toString();
    const QString id = addUser(email, password, name, !requireConfirmation);
    // No tokens yet: the client gets only the user object and has to confirm through verify() to
    // obtain a session.
    if (requireConfirmation)
        return FakeHttpResponse::json(userObject(*user(email)));
    return FakeHttpResponse::json(issueSession(id));
}

// The grant type comes from the query and the credentials from the JSON body. Each grant that
// succeeds ends in a new session; a grant type not handled here gets a 400.
FakeHttpResponse FakeAccountBackend::token(const RecordedRequest &request)
{
    if (!keyAccepted(request))
        return authError(401, { { u"message"_s, u"Invalid API key"_s } });
    const QJsonObject body = request.json().object();
    const QString grant = request.query.queryItemValue(u"grant_type"_s);
    if (grant == u"password"_s) {
        const std::optional<User> found = user(body.value(u"email"_s).toString());
        // An unknown email and a wrong password give the same answer.
        if (!found || found->password != body.value(u"password"_s).toString())
            return authError(400,
                { { u"error"_s, u"invalid_grant"_s }, { u"error_description"_s, u"Invalid login credentials"_s } });
        // Comes after the password check, so an unconfirmed user with a wrong password sees
        // "Invalid login credentials" and not the request to confirm.
        if (!found->confirmed)
            return authError(400,
                { { u"code"_s, 400 }, { u"error_code"_s, u"email_not_confirmed"_s },
                    { u"msg"_s, u"Email not confirmed"_s } });
        return FakeHttpResponse::json(issueSession(found->id));
    }
    if (grant == u"refresh_token"_s) {
        const QString refresh = body.value(u"refresh_token"_s).toString();
        const auto found = m_refreshTokens.constFind(refresh);
        if (found == m_refreshTokens.constEnd())
            return authError(400,
                { { u"error"_s, u"invalid_grant"_s },
                    { u"error_description"_s, u"Invalid Refresh Token: Refresh Token Not Found"_s } });
        // Copied before the removal, which makes the iterator unusable.
        const QString userId = *found;
        m_refreshTokens.remove(refresh); // refresh tokens are used once
        return FakeHttpResponse::json(issueSession(userId));
    }
    if (grant == u"pkce"_s) {
        const auto found = m_authCodes.constFind(body.value(u"auth_code"_s).toString());
        // A wrong verifier leaves the code in place, so a later request with the right one still
        // works. Only a successful exchange uses the code up.
        if (found == m_authCodes.constEnd() || found->first != body.value(u"code_verifier"_s).toString())
            return authError(400,
                { { u"error"_s, u"invalid_grant"_s },
                    { u"error_description"_s, u"invalid flow state, no valid flow state found"_s } });
        const QString userId = found->second;
        m_authCodes.erase(found);
        return FakeHttpResponse::json(issueSession(userId));
    }
    return authError(400, { { u"error"_s, u"unsupported_grant_type"_s } });
}

// Confirms a sign-up with the mailed code and signs the user in. Email, code and type must all
// match; whichever is wrong, the answer is the same 403.
FakeHttpResponse FakeAccountBackend::verify(const RecordedRequest &request)
{
    if (!keyAccepted(request))
        return authError(401, { { u"message"_s, u"Invalid API key"_s } });
    const QJsonObject body = request.json().object();
    const QString email = body.value(u"email"_s).toString();
    // Iterates by reference, not over copies, so that the confirmation is stored and a later
    // password sign-in passes.
    for (User &user : m_users) {
        if (user.email == email && body.value(u"token"_s).toString() == mailedCode
            && body.value(u"type"_s).toString() == u"signup"_s) {
            user.confirmed = true;
            return FakeHttpResponse::json(issueSession(user.id));
        }
    }
    return authError(403,
        { { u"code"_s, 403 }, { u"error_code"_s, u"otp_expired"_s },
            { u"msg"_s, u"Token has expired or is invalid"_s } });
}

// A POST stores rows; any other method reads one row by id. Both need the key and a known bearer
// token.
FakeHttpResponse FakeAccountBackend::profilesRoute(const RecordedRequest &request)
{
    const std::optional<QString> caller = bearerUser(request);
    if (!keyAccepted(request) || !caller)
        return authError(401, { { u"message"_s, u"JWT expired"_s } });
    if (request.method == "POST") {
        // The body has to be a JSON array. A single object reads as an empty array, so nothing is
        // stored and the answer is still 201.
        const QJsonArray rows = request.json().array();
        for (const QJsonValue &value : rows) {
            // Starts from the stored row and lays the incoming columns over it, so columns the
            // client leaves out keep their values: a stored name survives a later write that sends
            // only the id and another column.
            QJsonObject row = profiles.value(value.toObject().value(u"id"_s).toString());
            const QJsonObject incoming = value.toObject();
            for (auto it = incoming.begin(); it != incoming.end(); ++it)
                row.insert(it.key(), it.value());
            profiles.insert(incoming.value(u"id"_s).toString(), row);
        }
        return FakeHttpResponse::empty(201);
    }
    // Drops the three characters "eq.", so "eq.42" looks up "42".
    const QString id = request.query.queryItemValue(u"id"_s).mid(3); // "eq.<id>"
    QJsonArray rows;
    // An unknown id is no error: the answer is an empty array with the normal status.
    if (profiles.contains(id)) {
        const QJsonObject row = profiles.value(id);
        QJsonObject selected;
        // A requested column that the row lacks is returned as null, so the answer has an entry
        // for each selected column.
        for (const QString &column : request.query.queryItemValue(u"select"_s).split(u','))
            selected.insert(column, row.contains(column) ? row.value(column) : QJsonValue());
        rows.append(selected);
    }
    return FakeHttpResponse::json(rows);
}

FakeHttpResponse FakeAccountBackend::feedbackRoute(const RecordedRequest &request)
{
    if (!keyAccepted(request) || !bearerUser(request))
        return authError(401, { { u"message"_s, u"JWT expired"_s } });
    // Each row is kept in order of arrival for the test to read back. A body that is not an array
    // adds nothing.
    for (const QJsonValue &value : request.json().array())
        feedback.append(value.toObject());
    return FakeHttpResponse::empty(201);
}

FakeHttpResponse FakeAccountBackend::deleteAccount(const RecordedRequest &request)
{
    const std::optional<QString> caller = bearerUser(request);
    if (!keyAccepted(request) || !caller)
        return authError(401, { { u"code"_s, 401 }, { u"message"_s, u"Invalid JWT"_s } });
    // Noted before the user is removed, so a test can still see who was deleted.
    deletedUsers.append(*caller);
    // From here on a password sign-in with this email fails, and the email can be signed up again.
    m_users.removeIf([&](const User &user) { return user.id == *caller; });
    return FakeHttpResponse::json(QJsonObject { { u"ok"_s, true } });
}
