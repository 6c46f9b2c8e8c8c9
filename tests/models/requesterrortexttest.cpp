// The sentences of failed model requests.
#include "models/RequestErrorText.h"
#include "models/StreamStalledError.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;


namespace {

const QString generic400 = u"Anthropic rejected the request. Try rephrasing, or start a new conversation if this keeps happening."_s;

} // namespace

class RequestErrorTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("relay");
        QTest::addColumn<QString>("text");

        QTest::newRow("400") << 400 << false << generic400;
        QTest::newRow("401") << 401 << false
                             << u"Anthropic rejected your API key. Check it in Settings ▸ AI — it may have been revoked or rotated."_s;
        QTest::newRow("403 relay") << 403 << true
                                   << u"Quorvel couldn't verify your account's access. Open Settings ▸ Account to refresh it, then try again."_s;
        QTest::newRow("402") << 402 << false << u"Your Anthropic account is out of credit. Add funds there, then try again."_s;
        QTest::newRow("402 relay") << 402 << true
                                   << u"The request to Quorvel failed (402). Wait a moment and try again."_s;
        QTest::newRow("404 relay") << 404 << true
                                   << u"Quorvel doesn't recognise that model. Pick a different one from the model menu."_s;
        QTest::newRow("408") << 408 << false
                             << u"The request to Anthropic timed out. Try again — a shorter prompt is more likely to get through."_s;
        QTest::newRow("413") << 413 << false
                             << u"That request is too large for Anthropic. Start a new conversation or detach a file, then try again."_s;
        QTest::newRow("429") << 429 << false << u"Anthropic is rate limiting your API key. Wait a few seconds and try again."_s;
        QTest::newRow("429 relay") << 429 << true
                                   << u"Managed requests are being rate limited right now. Wait a moment and try again."_s;
        QTest::newRow("503") << 503 << false
                             << u"Anthropic is having trouble right now (503). This isn't something you did — wait a moment and try again."_s;
        QTest::newRow("501 is not a trouble status") << 501 << false
                                                     << u"The request to Anthropic failed (501). Wait a moment and try again."_s;
        QTest::newRow("418 relay") << 418 << true << u"The request to Quorvel failed (418). Wait a moment and try again."_s;
    }

    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(bool, relay);
        QFETCH(QString, text);
        QCOMPARE(statusErrorText(status, relay ? ErrorService::relay() : ErrorService::provider(u"Anthropic"_s)), text);
    }

    void providerTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");

        const QString generic503 = statusErrorText(503, ErrorService::provider(u"Anthropic"_s));
        const QString generic429 = statusErrorText(429, ErrorService::provider(u"Anthropic"_s));
        QTest::newRow("server error hides the message")
            << 503 << uR"({"error":{"message":"Overloaded, please try again later"}})"_s << generic503;
        QTest::newRow("readable message in parentheses, full stop dropped")
            << 400 << uR"({"error":{"type":"invalid_request_error","message":"max_tokens is too large."}})"_s
            << generic400 + u" (max_tokens is too large)"_s;
        QTest::newRow("actionable top-level error alone")
            << 429 << uR"({"error":"Daily limit reached, try again tomorrow"})"_s
            << u"Daily limit reached, try again tomorrow"_s;
        QTest::newRow("error detail when no message")
            << 400 << uR"({"error":{"detail":"Unknown field foo"}})"_s << generic400 + u" (Unknown field foo)"_s;
        QTest::newRow("unreadable top-level error, then message")
            << 400 << uR"({"error":"bad_request","message":"Bad model name"})"_s << generic400 + u" (Bad model name)"_s;
        QTest::newRow("unreadable top-level error alone") << 400 << uR"({"error":"bad_request"})"_s << generic400;
        QTest::newRow("single word plain text") << 400 << u"Forbidden"_s << generic400;
        QTest::newRow("short plain text") << 400 << u"Model not available here."_s
                                          << generic400 + u" (Model not available here)"_s;
        QTest::newRow("long plain text") << 400 << QString(u"word "_s.repeated(30)) << generic400;
        QTest::newRow("HTML body") << 400 << u"<html><body>Bad Gateway</body></html>"_s << generic400;
        QTest::newRow("empty body") << 429 << QString() << generic429;
        QTest::newRow("JSON array read as plain text")
            << 400 << uR"(["no message"])"_s << generic400 + uR"( (["no message"]))"_s;
        QTest::newRow("message over 120 characters")
            << 400 << u"{\"message\":\""_s + u"too long "_s.repeated(15) + u"\"}"_s << generic400;
        QTest::newRow("actionable message wins over 400")
            << 400 << uR"({"message":"Open Settings to choose another plan"})"_s
            << u"Open Settings to choose another plan"_s;
    }

    void providerTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, text);
        QCOMPARE(providerErrorText(status, body, ErrorService::provider(u"Anthropic"_s)), text);
    }

    // A 429 that names its wait says it, also over a message of the provider's own.
    void rateLimitNamesItsWait_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        const QString few = u"Anthropic is rate limiting your API key. Wait a few seconds and try again."_s;
        QTest::newRow("seconds") << QByteArray(" 30 ") << QString()
                                 << u"Anthropic is rate limiting your API key. Wait 30 seconds and try again."_s;
        QTest::newRow("one second") << QByteArray("1") << QString()
                                    << u"Anthropic is rate limiting your API key. Wait 1 second and try again."_s;
        QTest::newRow("minutes, rounded up") << QByteArray("130") << QString()
                                             << u"Anthropic is rate limiting your API key. Wait about 3 minutes and try again."_s;
        QTest::newRow("HTTP date ahead") << QByteArray("Mon, 02 Mar 2026 10:00:45 GMT") << QString()
                                         << u"Anthropic is rate limiting your API key. Wait 45 seconds and try again."_s;
        QTest::newRow("over the provider's own advice")
            << QByteArray("20") << u"{\"error\":{\"message\":\"Rate limit reached, try again later\"}}"_s
            << u"Anthropic is rate limiting your API key. Wait 20 seconds and try again. (Rate limit reached, try again later)"_s;
        QTest::newRow("date passed") << QByteArray("Mon, 02 Mar 2026 09:59:00 GMT") << QString() << few;
        QTest::newRow("negative") << QByteArray("-5") << QString() << few;
        QTest::newRow("word") << QByteArray("soon") << QString() << few;
        QTest::newRow("absent") << QByteArray() << QString() << few;
        QTest::newRow("a day at most") << QByteArray("999999999") << QString()
                                       << u"Anthropic is rate limiting your API key. Wait about 1440 minutes and try again."_s;
    }

    void rateLimitNamesItsWait()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, body);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());
        QCOMPARE(providerErrorText(429, body, ErrorService::provider(u"Anthropic"_s), retryAfterSeconds(header, now)),
            text);
    }

    void echoedKeyIsMasked()
    {
        const QString key = u"sk-ant-api03-"_s + u"a"_s.repeated(40);
        const QString text = providerErrorText(
            401, uR"({"error":{"message":"Invalid key )"_s + key + uR"("}})"_s, ErrorService::provider(u"Anthropic"_s));
        QVERIFY2(!text.contains(key), qPrintable(text));
        QVERIFY(text.startsWith(statusErrorText(401, ErrorService::provider(u"Anthropic"_s))));
    }

    void readableAndActionable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("actionable");

        QTest::newRow("empty") << QString() << 400 << false << false;
        QTest::newRow("one word") << u"Unauthorized"_s << 401 << false << false;
        QTest::newRow("two words around many spaces") << u"  bad   key "_s << 401 << true << false;
        QTest::newRow("brace") << u"bad {key}"_s << 400 << false << false;
        QTest::newRow("tab") << u"bad\tkey"_s << 400 << false << false;
        QTest::newRow("sign in, any case") << u"Please Sign In again"_s << 401 << true << true;
        QTest::newRow("upgrade on a server error") << u"Please upgrade your plan"_s << 503 << true << false;
        QTest::newRow("over 220 characters") << u"wait a "_s.repeated(40) << 429 << true << false;
    }

    void readableAndActionable()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(bool, readable);
        QFETCH(bool, actionable);
        QCOMPARE(isReadableMessage(text), readable);
        QCOMPARE(isActionableProviderMessage(text, status), actionable);
    }

    void transportTexts_data()
    {
        QTest::addColumn<TransportError::Code>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("offline") << TransportError::Code::notConnected << u"You're offline. Reconnect and send it again."_s;
        QTest::newRow("lost") << TransportError::Code::connectionLost
                              << u"The connection dropped twice while sending that. Check your network, then send it again."_s;
        QTest::newRow("time-out") << TransportError::Code::timedOut
                                  << u"That request timed out. The service may be slow right now — send it again, or switch models in the picker."_s;
        QTest::newRow("host") << TransportError::Code::cannotFindHost
                              << u"Couldn't reach the service. Check your network or VPN, then send it again."_s;
        QTest::newRow("refused") << TransportError::Code::cannotConnectToHost
                                 << u"Couldn't reach the service. Check your network or VPN, then send it again."_s;
        QTest::newRow("no answer to a write") << TransportError::Code::lostAfterSending
                                              << u"No answer came back from the service, so that may have gone through. Check the service before trying again."_s;
        QTest::newRow("other") << TransportError::Code::other
                               << u"Couldn't complete that request over the network. Send it again."_s;
    }

    void transportTexts()
    {
        QFETCH(TransportError::Code, code);
        QFETCH(QString, text);
        QCOMPARE(transportErrorText(std::make_exception_ptr(TransportError(code))), text);
        QCOMPARE(QString::fromUtf8(TransportError(code).what()), text);
    }

    void noTransportTextForCancellationsAndOtherErrors()
    {
        QCOMPARE(transportErrorText(std::make_exception_ptr(TransportError(TransportError::Code::cancelled))),
            std::nullopt);
        QCOMPARE(transportErrorText(std::make_exception_ptr(StreamStalledError(60, true))), std::nullopt);
    }

    void embeddedJsonMessage_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::newRow("embedded") << uR"(HTTP 401: {"error":{"message":"Incorrect API key provided"}})"_s
                                  << u"Incorrect API key provided"_s;
        QTest::newRow("no brace") << u"Plain failure."_s << u"Plain failure."_s;
        QTest::newRow("not JSON after brace") << u"Failed {oops"_s << u"Failed {oops"_s;
        QTest::newRow("empty message") << uR"(x {"error":{"message":""}})"_s << uR"(x {"error":{"message":""}})"_s;
    }

    void embeddedJsonMessage()
    {
        QFETCH(QString, description);
        QFETCH(QString, message);
        QCOMPARE(errorMessageFromDescription(description), message);
    }

    void stallTexts()
    {
        QCOMPARE(QString::fromUtf8(StreamStalledError(61, true).what()),
            u"The response stopped partway through — nothing more arrived for 61 seconds. Send it again to get the rest."_s);
        QCOMPARE(QString::fromUtf8(StreamStalledError(120, false).what()),
            u"No response came back after 120 seconds. Check your connection and try again, or pick a different model."_s);
    }
};

QTEST_GUILESS_MAIN(RequestErrorTextTest)
#include "requesterrortexttest.moc"
