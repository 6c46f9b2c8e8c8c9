// Reading the account backend's answers: the failure rule, its rewording, token answers, profile
// rows and the user id inside an access token.
#include "account/AccountBackendRecords.h"
#include "account/AuthError.h"
#include "account/AuthManager.h"
#include "base/json/JsonCoding.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

class AccountBackendRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failureRule_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("notConfirmed");
        QTest::addColumn<QString>("description");

        QTest::newRow("204 without a body passes") << 204 << QByteArray() << false << false << QString();
        QTest::newRow("invalid login, any capitalisation")
            << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"INVALID Login Credentials"})")
            << true << false << u"That email or password isn't right."_s;
        QTest::newRow("already registered in msg")
            << 422 << QByteArray(R"({"msg":"User already registered"})") << true << false
            << u"That email already has an account. Try signing in."_s;
        QTest::newRow("already been registered")
            << 422 << QByteArray(R"({"message":"A user with this email address has already been registered"})")
            << true << false << u"That email already has an account. Try signing in."_s;
        QTest::newRow("password should be")
            << 422 << QByteArray(R"({"message":"Password should be at least 6 characters."})") << true << false
            << u"Password must be at least 6 characters."_s;
        QTest::newRow("error code not confirmed wins over the message")
            << 400 << QByteArray(R"({"error_code":"email_not_confirmed","msg":"Invalid login credentials"})")
            << true << true << u"Verify your email to continue."_s;
        QTest::newRow("message says not confirmed")
            << 400 << QByteArray(R"({"msg":"EMAIL NOT CONFIRMED"})") << true << true
            << u"Verify your email to continue."_s;
        QTest::newRow("unmatched sentence is capitalised")
            << 429 << QByteArray(R"({"message":"email rate limit exceeded"})") << true << false
            << u"Email rate limit exceeded"_s;
        QTest::newRow("a number under a message key is passed over")
            << 400 << QByteArray(R"({"error_description":42,"msg":"token has expired"})") << true << false
            << u"Token has expired"_s;
        QTest::newRow("error is the last key tried")
            << 400 << QByteArray(R"({"error":"unsupported_grant_type"})") << true << false
            << u"Unsupported_grant_type"_s;
        QTest::newRow("HTML body") << 502 << QByteArray("<html>Bad gateway</html>") << true << false
                                   << u"Something went wrong (502). Try again."_s;
        QTest::newRow("JSON array body")
            << 400 << QByteArray(R"(["nope"])") << true << false << u"Something went wrong (400). Try again."_s;
        QTest::newRow("object without message keys")
            << 500 << QByteArray(R"({"code":500})") << true << false << u"Something went wrong. Try again."_s;
        QTest::newRow("empty message stays empty") << 400 << QByteArray(R"({"msg":""})") << true << false << QString();
    }

    void failureRule()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, throws);
        QFETCH(bool, notConfirmed);
        QFETCH(QString, description);
        try {
            AuthManager::checkAuthResponse(body, AccountReply { true, status, body });
            QVERIFY(!throws);
        } catch (const AuthError &error) {
            QVERIFY(throws);
            QCOMPARE(error.kind() == AuthError::Kind::emailNotConfirmed, notConfirmed);
            QCOMPARE(error.description(), description);
            QCOMPARE(QString::fromUtf8(error.what()), description);
        }
    }

    void answerWithoutStatusIsUnexpected()
    {
        try {
            AuthManager::checkAuthResponse({}, AccountReply { false, 0, {} });
            QFAIL("no error");
        } catch (const AuthError &error) {
            QCOMPARE(error.description(), u"Unexpected response from server."_s);
        }
    }

    void tokenResponse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<qint64>("expiresIn"); // -1: none
        QTest::addColumn<QString>("displayName"); // "<none>": none

        QTest::newRow("no refresh token") << QByteArray(R"({"access_token":"a","expires_in":3600})") << true
                                          << QString() << qint64(3600) << u"<none>"_s;
        QTest::newRow("expires_in as text") << QByteArray(R"({"access_token":"a","expires_in":"3600"})") << false
                                            << QString() << qint64(-1) << u"<none>"_s;
        QTest::newRow("nulls take the defaults")
            << QByteArray(R"({"access_token":null,"refresh_token":null,"expires_in":null,"user":null})") << true
            << QString() << qint64(-1) << u"<none>"_s;
        QTest::newRow("empty full_name wins over display_name")
            << QByteArray(R"({"refresh_token":"r","user":{"user_metadata":{"full_name":"","display_name":"Ada"}}})")
            << true << u"r"_s << qint64(-1) << QString();
        QTest::newRow("display_name alone")
            << QByteArray(R"({"user":{"user_metadata":{"display_name":"Ada"}}})") << true << QString() << qint64(-1)
            << u"Ada"_s;
        QTest::newRow("null metadata") << QByteArray(R"({"user":{"id":"u","user_metadata":null}})") << true
                                       << QString() << qint64(-1) << u"<none>"_s;
        QTest::newRow("id as a number fails") << QByteArray(R"({"user":{"id":7}})") << false << QString()
                                              << qint64(-1) << u"<none>"_s;
        QTest::newRow("not an object") << QByteArray("[]") << false << QString() << qint64(-1) << u"<none>"_s;
    }

    void tokenResponse()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QString, refreshToken);
        QFETCH(qint64, expiresIn);
        QFETCH(QString, displayName);
        try {
            const TokenResponse answer = TokenResponse::decode(json);
            QVERIFY(decodes);
            QCOMPARE(answer.refresh_token, refreshToken);
            QCOMPARE(answer.expires_in.value_or(-1), expiresIn);
            const std::optional<QString> name = answer.user ? answer.user->displayName : std::nullopt;
            QCOMPARE(name.value_or(u"<none>"_s), displayName);
        } catch (const JsonDecodeError &) {
            QVERIFY(!decodes);
        }
    }

    void profileRows()
    {
        const QList<ProfileRow> rows
            = decodeProfileRows(R"([{"full_name":"Ada","access_revoked":null},{"access_revoked":true}])");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].full_name, std::optional<QString>(u"Ada"_s));
        QVERIFY(!rows[0].access_revoked);
        QCOMPARE(rows[1].access_revoked, std::optional<bool>(true));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, decodeProfileRows(R"({"full_name":"Ada"})"));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, decodeProfileRows(R"([{"access_revoked":"yes"}])"));

        const FunctionErrorResponse error = FunctionErrorResponse::decode(R"({"error":"busy","detail":null})");
        QCOMPARE(error.error, std::optional<QString>(u"busy"_s));
        QVERIFY(!error.detail);
    }

    void userIdFromAccessToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("userId"); // empty: none

        const QString header = base64Url(R"({"alg":"HS256"})");
        QTest::newRow("plain") << header + u'.' + base64Url(R"({"sub":"user-1"})") + u".sig" << u"user-1"_s;
        QTest::newRow("url-safe alphabet")
            // ">>>" and "???" encode to "Pj4-" and "Pz8_" in base64url.
            << header + u'.' + base64Url(R"({"sub":">>>???"})") + u".sig" << u">>>???"_s;
        QTest::newRow("no signature piece") << header + u'.' + base64Url(R"({"sub":"u"})") << u"u"_s;
        QTest::newRow("one non-empty piece") << header + u".."_s << QString();
        QTest::newRow("sub not text") << header + u'.' + base64Url(R"({"sub":12})") + u".s" << QString();
        QTest::newRow("payload not JSON") << header + u'.' + base64Url("hello") + u".s" << QString();
        QTest::newRow("payload not base64") << header + u".***.s"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void userIdFromAccessToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, userId);
        QCOMPARE(AuthManager::userIdFromAccessToken(token).value_or(QString()), userId);
        QCOMPARE(AuthManager::userIdFromAccessToken(token).has_value(), !userId.isEmpty());
    }

    void feedbackKinds()
    {
        QCOMPARE(AuthManager::rawValue(AuthManager::FeedbackKind::issue), u"issue"_s);
        QCOMPARE(AuthManager::feedbackKindFromRawValue(u"feature"_s), AuthManager::FeedbackKind::feature);
        QVERIFY(!AuthManager::feedbackKindFromRawValue(u"Feature"_s));
        QVERIFY(!AccountBackend::isConfigured(u"placeholder-publishable-key"_s));
        QVERIFY(!AccountBackend::isConfigured(QString()));
        QVERIFY(AccountBackend::isConfigured(u"sb_publishable_abc"_s));
    }
};

QTEST_GUILESS_MAIN(AccountBackendRecordsTest)
#include "accountbackendrecordstest.moc"
