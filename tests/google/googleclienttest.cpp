// The Google API client against a local fake Calendar, Gmail and token host, with the account in a
// private keyring: token refresh, recovery from 401 and 412, error texts, listing and sending.
// test-timeout: 240
#include "integrations/google/GoogleClient.h"

#include "account/KeychainStore.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "integrations/google/EmailAttachments.h"
#include "integrations/google/GoogleEventInputs.h"
#include "integrations/google/GoogleMessageLogic.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using GoogleClient::GoogleAPIError;
using Kind = GoogleAPIError::Kind;
using KeychainStore::GoogleAccount;

Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(std::optional<GoogleClient::GoogleAPIError::Kind>)

namespace {

const QString accountItem = QString(KeychainStore::googleAccountItem);
const QString eventsPath = u"/calendar/v3/calendars/primary/events"_s;

void storeAccount(qint64 expiresInSeconds, const QString &token = u"stored-token"_s)
{
    const GoogleAccount account { token, u"refresh-1"_s, QDateTime::currentDateTimeUtc().addSecs(expiresInSeconds),
        u"ada@example.com"_s, u"openid email"_s };
    QVERIFY(KeychainStore::save(account.toJson(), accountItem));
}

QString failureOf(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

std::optional<Kind> kindOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GoogleAPIError &e) {
        return e.kind();
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray eventJson(const QString &id)
{
    return u"{\"id\":\"%1\",\"summary\":\"Standup\",\"start\":{\"dateTime\":\"2026-07-17T09:00:00Z\"},"
           "\"end\":{\"dateTime\":\"2026-07-17T09:15:00Z\"}}"_s.arg(id).toUtf8();
}

} // namespace

class GoogleClientTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::googleCalendar };
    std::unique_ptr<Endpoints::ScopedOverride> m_gmail;
    std::unique_ptr<Endpoints::ScopedOverride> m_oauth;
    QTemporaryDir m_dir;
    ManualClock m_clock;

    FakeHttpServer &server() { return *m_net.server; }

    void answerRefresh(const QByteArray &reply = R"({"access_token":"fresh-token","expires_in":3600})")
    {
        server().on("POST", u"/token"_s).reply(FakeHttpResponse::json(reply));
    }

    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_net.server->requests()) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }

    EmailAttachment fileOf(const QString &name, qint64 size)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QByteArray(size, 'x'));
        file.close();
        return EmailAttachments::make(QUrl::fromLocalFile(file.fileName()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QVERIFY(m_dir.isValid());
        GoogleClient::setClock(&m_clock);
    }
    void cleanupTestCase() { GoogleClient::setClock(nullptr); }
    void init()
    {
        QVERIFY(m_net.startServer());
        m_gmail = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::gmail, server().baseUrl());
        m_oauth = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::googleOAuth, server().baseUrl());
    }
    void cleanup()
    {
        m_oauth.reset();
        m_gmail.reset();
        m_net.stopServer();
    }

    void tokensNearExpiryAreRefreshed_data()
    {
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<bool>("refreshes");
        // Well over a minute, so a slow keyring round trip cannot bring it under the margin.
        QTest::newRow("90 s left") << qint64(90) << false;
        QTest::newRow("60 s left") << qint64(60) << true;
        QTest::newRow("expired") << qint64(-600) << true;
    }
    void tokensNearExpiryAreRefreshed()
    {
        QFETCH(qint64, expiresIn);
        QFETCH(bool, refreshes);
        storeAccount(expiresIn);
        answerRefresh();
        server().on("GET", eventsPath + u"/e1"_s).reply(FakeHttpResponse::json(eventJson(u"e1"_s)));
        const auto event = QCoro::waitFor(settle(GoogleClient::getEvent(u"e1"_s, QTimeZone::utc())));
        QVERIFY2(event, qPrintable(failureOf(event.error())));
        QCOMPARE(event->title, u"Standup"_s);
        const QByteArray token = refreshes ? "fresh-token" : "stored-token";
        QCOMPARE(requestsTo(eventsPath + u"/e1"_s).front().header("authorization"), "Bearer " + token);
        QCOMPARE(requestsTo(u"/token"_s).size(), refreshes ? 1 : 0);
        QCOMPARE(GoogleClient::storedAccount()->accessToken, QString::fromLatin1(token));
    }

    void statusesAreRecovered_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<std::optional<Kind>>("failure"); // none: success
        QTest::addColumn<bool>("itemKept");

        using K = std::optional<Kind>;
        QTest::newRow("401 then 200") << "GET"_ba << QList<int> { 401, 200 } << 2 << 1 << K() << true;
        QTest::newRow("401 twice") << "GET"_ba << QList<int> { 401, 401 } << 2 << 1 << K(Kind::reconnectRequired)
                                   << false;
        QTest::newRow("412 then 200 on GET") << "GET"_ba << QList<int> { 412, 200 } << 2 << 0 << K() << true;
        QTest::newRow("412 twice on GET") << "GET"_ba << QList<int> { 412, 412 } << 2 << 0
                                          << K(Kind::preconditionFailed) << true;
        QTest::newRow("412 then 401 on GET") << "GET"_ba << QList<int> { 412, 401 } << 2 << 0
                                             << K(Kind::reconnectRequired) << false;
        QTest::newRow("401, 412, 200 on DELETE")
            << "DELETE"_ba << QList<int> { 401, 412, 204 } << 3 << 1 << K() << true;
        QTest::newRow("412 on PATCH at once") << "PATCH"_ba << QList<int> { 412 } << 1 << 0
                                              << K(Kind::preconditionFailed) << true;
        QTest::newRow("403") << "GET"_ba << QList<int> { 403 } << 1 << 0 << K(Kind::forbidden) << true;
        QTest::newRow("410 as 404") << "GET"_ba << QList<int> { 410 } << 1 << 0 << K(Kind::notFound) << true;
        QTest::newRow("500") << "GET"_ba << QList<int> { 500 } << 1 << 0 << K(Kind::http) << true;
    }
    void statusesAreRecovered()
    {
        QFETCH(QByteArray, method);
        QFETCH(QList<int>, statuses);
        QFETCH(int, attempts);
        QFETCH(int, refreshes);
        QFETCH(std::optional<Kind>, failure);
        QFETCH(bool, itemKept);
        storeAccount(3600);
        answerRefresh();
        FakeHttpRoute &route = server().on(method, eventsPath + u"/e1"_s);
        for (int status : statuses)
            route.reply(status < 300 && status != 204 ? FakeHttpResponse::json(eventJson(u"e1"_s), status)
                                                      : FakeHttpResponse::json("{}", status));
        const auto body = QCoro::waitFor(settle(GoogleClient::perform(method, GoogleClient::eventURL(u"e1"_s),
            method == "PATCH" ? GoogleClient::RequestBody(GoogleClient::JsonBody { QJsonObject { { u"summary"_s, u"x"_s } } })
                              : GoogleClient::RequestBody())));
        QCOMPARE(requestsTo(eventsPath + u"/e1"_s).size(), attempts);
        QCOMPARE(requestsTo(u"/token"_s).size(), refreshes);
        if (failure)
            QCOMPARE(kindOf(body.error()), failure);
        else
            QVERIFY2(body, qPrintable(failureOf(body.error())));
        QCOMPARE(GoogleClient::storedAccount().has_value(), itemKept);
    }

    void revokedRefreshDeletesTheAccount()
    {
        storeAccount(10);
        answerRefresh(R"({"error":"invalid_grant"})");
        const auto events = QCoro::waitFor(
            settle(GoogleClient::listEvents(QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc().addDays(1), QTimeZone::utc())));
        QCOMPARE(kindOf(events.error()), std::optional<Kind>(Kind::reconnectRequired));
        QVERIFY(!KeychainStore::readData(accountItem));
        QVERIFY(requestsTo(eventsPath).isEmpty());

        // Gone: every call is notConnected and nothing is sent.
        server().clearRequests();
        const auto again = QCoro::waitFor(settle(GoogleClient::deleteEvent(u"e1"_s)));
        QCOMPARE(kindOf(again.error()), std::optional<Kind>(Kind::notConnected));
        QCOMPARE(failureOf(again.error()), u"Google isn't connected. Connect Google in Settings → Integrations first."_s);
        QVERIFY(server().requests().isEmpty());
    }

    void refreshFailureKeepsTheAccount()
    {
        storeAccount(10);
        answerRefresh(R"({"error":"temporarily_unavailable"})");
        const auto event = QCoro::waitFor(settle(GoogleClient::getEvent(u"e1"_s, QTimeZone::utc())));
        QCOMPARE(failureOf(event.error()), u"temporarily_unavailable"_s);
        QVERIFY(GoogleClient::storedAccount());
    }

    void errorTexts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("message with reasons b, a, b")
            << R"({"error":{"message":"Bad","errors":[{"reason":"b"},{"reason":"a"},{"reason":"b"},{"x":1}]}})"_ba
            << u"Bad [a, b]"_s;
        QTest::newRow("message without reasons") << R"({"error":{"message":"Bad","errors":"none"}})"_ba << u"Bad"_s;
        QTest::newRow("not Google's error cut to 300") << QByteArray(400, 'z') << QString(300, u'z');
        const QString emoji = u"\U0001F525"_s;
        QTest::newRow("emoji cut to 300 whole characters") << emoji.repeated(400).toUtf8() << emoji.repeated(300);
        QTest::newRow("error as a text") << R"({"error":"invalid"})"_ba << u"{\"error\":\"invalid\"}"_s;
        QTest::newRow("not UTF-8") << "\xff\xfe\xfd"_ba << QString();
    }
    void errorTexts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(GoogleClient::errorMessage(body), text);
    }

    void errorTextsAreMasked()
    {
        storeAccount(3600);
        server().on("GET", eventsPath + u"/e1"_s)
            .reply(FakeHttpResponse::json(
                R"({"error":{"message":"Invalid key AIzaSyA1234567890abcdefghijklmnopqrstuv and Bearer ya29.a0AfH6SMBxyzxyzxyzxyz"}})",
                400));
        const auto event = QCoro::waitFor(settle(GoogleClient::getEvent(u"e1"_s, QTimeZone::utc())));
        const QString text = failureOf(event.error());
        QVERIFY2(text.startsWith(u"Google returned an error (HTTP 400). Invalid key "_s), qPrintable(text));
        QVERIFY2(!text.contains(u"AIzaSyA1234567890"_s) && !text.contains(u"ya29.a0AfH6"_s), qPrintable(text));

        // A body that is not UTF-8 leaves the description ending after "). ".
        server().on("GET", eventsPath + u"/e2"_s).reply(FakeHttpResponse::bytes("\xff\xfe", "text/plain", 502));
        const auto other = QCoro::waitFor(settle(GoogleClient::getEvent(u"e2"_s, QTimeZone::utc())));
        QCOMPARE(failureOf(other.error()), u"Google returned an error (HTTP 502). "_s);
    }

    void goneEventsCountAsDeleted_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("410") << 410;
        QTest::newRow("204") << 204;
    }
    void goneEventsCountAsDeleted()
    {
        QFETCH(int, status);
        storeAccount(3600);
        server().on("DELETE", eventsPath + u"/a/b"_s).reply(FakeHttpResponse::empty(status));
        const auto deleted = QCoro::waitFor(settle(GoogleClient::deleteEvent(u"a/b"_s)));
        QVERIFY2(deleted, qPrintable(failureOf(deleted.error())));
        QCOMPARE(server().lastRequest().target, (eventsPath + u"/a/b"_s).toLatin1());
    }

    void listingReadsTheWindow()
    {
        storeAccount(3600);
        QJsonArray items;
        items.append(QJsonDocument::fromJson(eventJson(u"e1"_s)).object());
        items.append(QJsonObject { { u"id"_s, u"gone"_s }, { u"status"_s, u"cancelled"_s },
            { u"start"_s, QJsonObject { { u"date"_s, u"2026-07-17"_s } } },
            { u"end"_s, QJsonObject { { u"date"_s, u"2026-07-18"_s } } } });
        items.append(QJsonObject { { u"summary"_s, u"no id"_s } });
        items.append(u"not an object"_s);
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(QJsonObject { { u"items"_s, items } }));
        const QTimeZone zone("America/Los_Angeles");
        const QDateTime start(QDate(2026, 7, 17), QTime(0, 0), zone);
        const auto events = QCoro::waitFor(settle(GoogleClient::listEvents(start, start.addDays(7), zone)));
        QVERIFY2(events, qPrintable(failureOf(events.error())));
        QCOMPARE(events->size(), 1);
        QCOMPARE(events->front().id, u"e1"_s);
        const RecordedRequest request = server().lastRequest();
        QStringList names;
        for (const auto &item : request.query.queryItems())
            names.append(item.first);
        QCOMPARE(names, QStringList({ u"timeMin"_s, u"timeMax"_s, u"singleEvents"_s, u"orderBy"_s, u"maxResults"_s }));
        QCOMPARE(request.query.queryItemValue(u"timeMin"_s, QUrl::FullyDecoded), u"2026-07-17T00:00:00-07:00"_s);
        QCOMPARE(request.query.queryItemValue(u"maxResults"_s), u"100"_s);
    }

    // Calendar pages a listing with "nextPageToken"; the bounds stop it and the tool text says so.
    void listingFollowsItsPages_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages"); // 0: endless
        QTest::addColumn<bool>("sameToken");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("more");
        QTest::newRow("two pages") << 100 << 2 << false << 2 << 200 << false;
        QTest::newRow("the event bound") << 100 << 4 << false << 3 << 250 << true;
        QTest::newRow("the request bound") << 10 << 0 << false << 5 << 50 << true;
        QTest::newRow("a token given before") << 10 << 0 << true << 2 << 20 << true;
    }
    void listingFollowsItsPages()
    {
        QFETCH(int, perPage);
        QFETCH(int, pages);
        QFETCH(bool, sameToken);
        QFETCH(int, requests);
        QFETCH(int, events);
        QFETCH(bool, more);
        storeAccount(3600);
        server().on("GET", eventsPath).reply([=](const RecordedRequest &request) {
            const int page = request.query.hasQueryItem(u"pageToken"_s)
                ? (sameToken ? 1 : request.query.queryItemValue(u"pageToken"_s).mid(1).toInt())
                : 0;
            QJsonArray items;
            for (int i = 0; i < perPage; ++i)
                items.append(QJsonDocument::fromJson(eventJson(u"e%1-%2"_s.arg(page).arg(i))).object());
            QJsonObject body { { u"items"_s, items } };
            if (pages == 0 || page + 1 < pages)
                body.insert(u"nextPageToken"_s, sameToken ? u"p+1"_s : u"p%1"_s.arg(page + 1));
            return FakeHttpResponse::json(body);
        });
        const QDateTime start(QDate(2026, 7, 17), QTime(0, 0), QTimeZone::utc());
        const auto listing
            = QCoro::waitFor(settle(GoogleClient::listEventPages(start, start.addDays(7), QTimeZone::utc())));
        QVERIFY2(listing, qPrintable(failureOf(listing.error())));
        QCOMPARE(requestsTo(eventsPath).size(), requests);
        QCOMPARE(listing->events.size(), events);
        QCOMPARE(listing->more, more);
        if (requests > 1)
            QCOMPARE(requestsTo(eventsPath).at(1).query.queryItemValue(u"pageToken"_s, QUrl::FullyDecoded),
                sameToken ? u"p+1"_s : u"p1"_s);
        const QString text = GoogleToolLogic::eventListing(listing->events, QTimeZone::utc(), listing->more);
        QCOMPARE(
            text.endsWith(
                u"Showing the first %1 events; more exist. Ask for a shorter period to see the rest."_s.arg(events)),
            more);
    }

    // Google's rate limits are waited out as told, at most twice, then said plainly.
    void rateLimitsAreWaitedOut_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("limited"); // answers refused before one succeeds
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<QString>("failure"); // empty: success
        QTest::newRow("429 with Retry-After, then 200") << "GET"_ba << 429 << ""_ba
                                                        << "1"_ba << 1 << QList<int> { 1 } << QString();
        QTest::newRow("403 rateLimitExceeded without a time") << "GET"_ba << 403 << "rateLimitExceeded"_ba
                                                              << ""_ba << 1 << QList<int> { 2 } << QString();
        QTest::newRow("a POST is sent again") << "POST"_ba << 403 << "userRateLimitExceeded"_ba
                                              << "3"_ba << 2 << QList<int> { 3, 3 } << QString();
        QTest::newRow("three limits in a row")
            << "GET"_ba << 429 << ""_ba
            << "1"_ba << 3 << QList<int> { 1, 1 }
            << u"Google is rate-limiting this account. Try again in about 1 second."_s;
        QTest::newRow("a wait too long") << "GET"_ba << 429 << ""_ba
                                         << "120"_ba << 1 << QList<int> {}
                                         << u"Google is rate-limiting this account. Try again in about 120 seconds."_s;
        QTest::newRow("403 for a permission is no rate limit")
            << "GET"_ba << 403 << "insufficientPermissions"_ba
            << ""_ba << 1 << QList<int> {}
            << u"Google denied the request — the connected account may be missing Gmail or Calendar permission. Reconnect Google in Settings → Integrations."_s;
    }
    void rateLimitsAreWaitedOut()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, limited);
        QFETCH(QList<int>, waits);
        QFETCH(QString, failure);
        storeAccount(3600);
        const QByteArray body = reason.isEmpty()
            ? R"({"error":{"code":429,"message":"Too many requests"}})"_ba
            : QJsonDocument(
                QJsonObject { { u"error"_s,
                    QJsonObject { { u"code"_s, 403 }, { u"message"_s, u"Limited"_s },
                        { u"errors"_s,
                            QJsonArray { QJsonObject { { u"reason"_s, QString::fromLatin1(reason) } } } } } } })
                  .toJson(QJsonDocument::Compact);
        int answered = 0;
        const auto answer = [&answered, limited, status, body, retryAfter](const RecordedRequest &) {
            if (answered++ < limited) {
                FakeHttpResponse refused = FakeHttpResponse::json(body, status);
                return retryAfter.isEmpty() ? refused : refused.withHeader("Retry-After", retryAfter);
            }
            return FakeHttpResponse::json(eventJson(u"e1"_s));
        };
        server().on(method, eventsPath + u"/e1"_s).reply(answer);
        server().on(method, eventsPath).reply(answer);
        auto task = method == "GET" ? settle(GoogleClient::getEvent(u"e1"_s, QTimeZone::utc()))
                                    : settle(GoogleClient::createEvent(
                                        QJsonObject { { u"summary"_s, u"x"_s } }, std::nullopt, QTimeZone::utc()));
        for (const int wait : std::as_const(waits)) {
            QTRY_COMPARE(m_clock.pendingSleepers(), 1);
            QCOMPARE(*m_clock.nextDeadline() - m_clock.now(), std::chrono::nanoseconds(std::chrono::seconds(wait)));
            m_clock.advance(std::chrono::seconds(wait));
        }
        const auto outcome = QCoro::waitFor(std::move(task));
        QCOMPARE(failureOf(outcome.error()), failure);
        QCOMPARE(answered, waits.size() + 1);
    }

    void eventRequestAddresses_data()
    {
        QTest::addColumn<std::optional<QString>>("sendUpdates");
        QTest::addColumn<bool>("conference");
        QTest::addColumn<QString>("query");
        QTest::newRow("neither") << std::optional<QString>() << false << u"a=1"_s;
        QTest::newRow("both, sendUpdates first") << std::optional<QString>(u"all"_s) << true
                                                 << u"a=1&sendUpdates=all&conferenceDataVersion=1"_s;
        QTest::newRow("conference only") << std::optional<QString>() << true << u"a=1&conferenceDataVersion=1"_s;
    }
    void eventRequestAddresses()
    {
        QFETCH(std::optional<QString>, sendUpdates);
        QFETCH(bool, conference);
        QFETCH(QString, query);
        QJsonObject request { { u"summary"_s, u"x"_s } };
        if (conference)
            request.insert(u"conferenceData"_s, QJsonObject());
        const QUrl url = GoogleClient::eventRequestURL(QUrl(u"https://api.example/events?a=1"_s), sendUpdates, request);
        QCOMPARE(url.query(), query);
    }

    void mailWithoutAttachmentsGoesAsRawJson()
    {
        storeAccount(3600);
        server().on("POST", u"/gmail/v1/users/me/messages/send"_s).reply(FakeHttpResponse::json(R"({"id":"m-1"})"));
        const auto id = QCoro::waitFor(settle(GoogleClient::sendEmail(
            { u"bob@example.com"_s }, {}, u"Hello"_s, u"Hi Bob,\n\nLunch?"_s, {})));
        QVERIFY2(id, qPrintable(failureOf(id.error())));
        QCOMPARE(*id, u"m-1"_s);
        const RecordedRequest request = server().lastRequest();
        QCOMPARE(request.header("content-type"), "application/json"_ba);
        const QString raw = request.json().object().value(u"raw"_s).toString();
        QVERIFY(!raw.contains(u'=') && !raw.contains(u'+') && !raw.contains(u'/'));
        const QByteArray message = QByteArray::fromBase64(raw.toLatin1(), QByteArray::Base64UrlEncoding);
        QCOMPARE(message,
            GoogleToolLogic::mimeMessage(u"ada@example.com"_s, { u"bob@example.com"_s }, {}, u"Hello"_s,
                u"Hi Bob,\n\nLunch?"_s, {}));
    }

    void attachmentLimits_data()
    {
        QTest::addColumn<qint64>("second");
        QTest::addColumn<QString>("failure");
        QTest::newRow("exactly the limit") << qint64(EmailAttachments::maxTotalBytes - 1000) << QString();
        QTest::newRow("one byte over") << qint64(EmailAttachments::maxTotalBytes - 999)
                                       << u"The attachments total 26.2 MB, over Gmail's 26.2 MB limit. Remove one and try again."_s;
    }
    void attachmentLimits()
    {
        QFETCH(qint64, second);
        QFETCH(QString, failure);
        storeAccount(3600);
        server().on("POST", u"/upload/gmail/v1/users/me/messages/send"_s).reply(FakeHttpResponse::json(R"({"id":"m-2"})"));
        const QList<EmailAttachment> files { fileOf(u"a.txt"_s, 1000), fileOf(u"b.bin"_s, second) };
        const auto id = QCoro::waitFor(settle(GoogleClient::sendEmail({ u"bob@example.com"_s }, { u"cy@example.com"_s },
            u"Files"_s, u"Attached."_s, files)));
        if (!failure.isEmpty()) {
            QCOMPARE(failureOf(id.error()), failure);
            QVERIFY(server().requests().isEmpty());
            return;
        }
        QVERIFY2(id, qPrintable(failureOf(id.error())));
        const RecordedRequest request = server().lastRequest();
        QCOMPARE(request.query.queryItemValue(u"uploadType"_s), u"media"_s);
        QCOMPARE(request.header("content-type"), "message/rfc822"_ba);
        QVERIFY(request.body.startsWith("From: ada@example.com\r\nTo: bob@example.com\r\nCc: cy@example.com\r\n"));
    }

    void sendingChecksBeforeReading()
    {
        const EmailAttachment gone = fileOf(u"gone.pdf"_s, 10);
        QVERIFY(QFile::remove(gone.url.toLocalFile()));
        // No account: notConnected, whatever the files.
        const auto unconnected = QCoro::waitFor(settle(GoogleClient::sendEmail({ u"b@example.com"_s }, {}, u"s"_s, u"b"_s, { gone })));
        QCOMPARE(kindOf(unconnected.error()), std::optional<Kind>(Kind::notConnected));

        storeAccount(3600);
        const auto missing = QCoro::waitFor(settle(GoogleClient::sendEmail({ u"b@example.com"_s }, {}, u"s"_s, u"b"_s, { gone })));
        QCOMPARE(failureOf(missing.error()),
            u"gone.pdf couldn't be read. It may have been moved or renamed since it was attached."_s);
        QVERIFY(server().requests().isEmpty());

        server().on("POST", u"/gmail/v1/users/me/messages/send"_s).reply(FakeHttpResponse::json(R"({"threadId":"t"})"));
        const auto noID = QCoro::waitFor(settle(GoogleClient::sendEmail({ u"b@example.com"_s }, {}, u"s"_s, u"b"_s, {})));
        QCOMPARE(kindOf(noID.error()), std::optional<Kind>(Kind::malformedResponse));
    }
};

QTEST_GUILESS_MAIN(GoogleClientTest)
#include "googleclienttest.moc"
