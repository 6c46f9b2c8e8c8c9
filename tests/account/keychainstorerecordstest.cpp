// JSON coding of the account records kept in keyring items.
#include "account/KeychainStoreRecords.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace KeychainStore;

namespace {
QDateTime utc(qint64 msecsSince2001)
{
    return QDateTime::fromMSecsSinceEpoch(978'307'200'000LL + msecsSince2001, Qt::UTC);
}
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class KeychainStoreRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sessionDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("expiresMs"); // since 2001-01-01
        QTest::addColumn<QString>("displayName"); // "-" for absent

        const QByteArray base = R"("accessToken":"a","refreshToken":"r","email":"e@x","userId":"u")";
        QTest::newRow("without displayName") << "{" + base + R"(,"expiresAt":0})" << true << qint64(0) << u"-"_s;
        QTest::newRow("displayName null")
            << "{" + base + R"(,"expiresAt":1.5,"displayName":null})" << true << qint64(1500) << u"-"_s;
        QTest::newRow("with displayName")
            << "{" + base + R"(,"expiresAt":-10,"displayName":"Jane"})" << true << qint64(-10'000) << u"Jane"_s;
        QTest::newRow("unknown members ignored")
            << "{" + base + R"(,"expiresAt":2,"extra":[1]})" << true << qint64(2000) << u"-"_s;
        QTest::newRow("ISO-8601 date") << "{" + base + R"(,"expiresAt":"2031-05-06T07:08:09Z"})" << false << qint64(0)
                                       << QString();
        QTest::newRow("date missing") << "{" + base + "}" << false << qint64(0) << QString();
        QTest::newRow("userId missing") << QByteArray(
            R"({"accessToken":"a","refreshToken":"r","email":"e","expiresAt":0})")
                                        << false << qint64(0) << QString();
        QTest::newRow("email a number") << QByteArray(
            R"({"accessToken":"a","refreshToken":"r","email":5,"userId":"u","expiresAt":0})")
                                        << false << qint64(0) << QString();
        QTest::newRow("displayName a number")
            << "{" + base + R"(,"expiresAt":0,"displayName":7})" << false << qint64(0) << QString();
        QTest::newRow("not an object") << QByteArray(R"(["a"])") << false << qint64(0) << QString();
        QTest::newRow("not JSON") << QByteArray("access-token") << false << qint64(0) << QString();
        QTest::newRow("huge date is clamped, not undefined")
            << "{" + base + R"(,"expiresAt":1e300})" << true << qint64(100'000'000'000'000LL) << u"-"_s;
    }

    void sessionDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(qint64, expiresMs);
        QFETCH(QString, displayName);
        const std::optional<AuthSession> session = AuthSession::fromJson(json);
        QCOMPARE(session.has_value(), readable);
        if (!readable)
            return;
        QCOMPARE(session->accessToken, u"a"_s);
        QCOMPARE(session->userId, u"u"_s);
        QCOMPARE(session->expiresAt, utc(expiresMs));
        QCOMPARE(session->displayName.value_or(u"-"_s), displayName);
    }

    void sessionEncoding()
    {
        AuthSession session { u"a"_s, u"r"_s, utc(700'000'000'250LL), u"e@x"_s, u"u"_s, std::nullopt };
        const QJsonObject json = objectOf(session.toJson());
        QCOMPARE(json.value(u"expiresAt"_s).toDouble(), 700'000'000.25);
        QVERIFY(!json.contains(u"displayName"_s));
        QCOMPARE(AuthSession::fromJson(session.toJson()), std::optional(session));

        session.displayName = u"Jane Doe"_s;
        QCOMPARE(objectOf(session.toJson()).value(u"displayName"_s).toString(), u"Jane Doe"_s);
        QCOMPARE(AuthSession::fromJson(session.toJson()), std::optional(session));
    }

    void connectorRecordsRoundTrip()
    {
        const GoogleAccount google { u"ga"_s, u"gr"_s, utc(5'000), u"jane@example.com"_s, u"openid email"_s };
        QCOMPARE(GoogleAccount::fromJson(google.toJson()), std::optional(google));
        const GoogleAccount googleBare { u"ga"_s, u"gr"_s, utc(5'000), u"jane@example.com"_s, std::nullopt };
        QVERIFY(!objectOf(googleBare.toJson()).contains(u"grantedScopes"_s));
        QCOMPARE(GoogleAccount::fromJson(googleBare.toJson()), std::optional(googleBare));

        const LinearAccount linear { u"la"_s, u"lr"_s, utc(-1) };
        QCOMPARE(LinearAccount::fromJson(linear.toJson()), std::optional(linear));
        const LinearAccount pasted { u"lin_api"_s, std::nullopt, std::nullopt };
        QCOMPARE(objectOf(pasted.toJson()), QJsonObject({ { u"accessToken"_s, u"lin_api"_s } }));

        const GranolaAccount granola { u"ta"_s, u"tr"_s, utc(9'999), u"client"_s, u"secret"_s,
            u"https://granola.example/token"_s, u"https://granola.example/mcp"_s, u"read"_s };
        QCOMPARE(GranolaAccount::fromJson(granola.toJson()), std::optional(granola));
        const GranolaAccount granolaBare { u"ta"_s, std::nullopt, std::nullopt, u"client"_s, std::nullopt,
            u"https://granola.example/token"_s, u"https://granola.example/mcp"_s, std::nullopt };
        QCOMPARE(objectOf(granolaBare.toJson()).size(), 4);
        QCOMPARE(GranolaAccount::fromJson(granolaBare.toJson()), std::optional(granolaBare));
        QVERIFY(!GranolaAccount::fromJson(R"({"accessToken":"ta","clientID":"c","tokenEndpoint":"t"})"));
    }
};

QTEST_GUILESS_MAIN(KeychainStoreRecordsTest)
#include "keychainstorerecordstest.moc"
