// The GitHub client against a local fake API, with the token in a keyring of its own.
#include "integrations/github/GitHubClient.h"
#include "integrations/github/GitHubClientLink.h"
#include "account/KeychainStore.h"
#include "conversation/ledger/OutwardWriteError.h"
#include "base/Endpoints.h"
#include "base/async/Outcome.h"
#include "integrations/github/ETagCache.h"
#include "integrations/github/GitHubClientLogic.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"
#include "support/TestSessionGuard.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

template <typename T> Outcome<T> runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

/// The sentence of the error an operation threw; empty when it did not throw a GitHubError.
template <typename T>
QString githubFailure(const Outcome<T> &outcome, const QDateTime &now = QDateTime::currentDateTimeUtc())
{
    if (!outcome.hasError())
        return {};
    try {
        std::rethrow_exception(outcome.error());
    } catch (const GitHubError &error) {
        return error.description(now);
    } catch (...) {
        return u"(not a GitHub error)"_s;
    }
}

QByteArray objectsPage(int first, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(QJsonObject { { u"id"_s, first + i } });
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

const QString malformed = u"GitHub returned an unexpected response."_s;

} // namespace

class GitHubClientTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;

private:
    FakeHttpServer m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_api;

    QString nextLink(int page) const
    {
        return u"<%1>; rel=\"next\""_s.arg(m_server.url(u"/list?page=%1"_s.arg(page)).toString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A keyring of this program's own: tests beside it empty the shared test keyring.
        const QString keyringFailure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(keyringFailure.isEmpty(), qPrintable(keyringFailure));
        m_keyring.useForThisProcess();
        QVERIFY(m_server.start());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubAPI, m_server.baseUrl());
    }
    void init()
    {
        KeychainStore::saveString(u"ghp_test-token"_s, KeychainStore::githubTokenItem);
        m_server.clearRoutes();
        m_server.clearRequests();
    }
    void cleanupTestCase()
    {
        if (TestSessionGuard::secretsArePrivate())
            KeychainStore::deleteItem(KeychainStore::githubTokenItem);
    }

    void requestsCarryTheStandardHeadersAndQuery()
    {
        m_server.on("GET", u"/repos/o/r/commits"_s).reply(FakeHttpResponse::json("[]"));
        const auto answer = runTask(GitHubClient::get(
            u"repos/o/r/commits"_s, { { u"q"_s, u"a+b c&d=e"_s }, { u"per_page"_s, u"100"_s } }, std::nullopt));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->data, "[]"_ba);
        const RecordedRequest sent = m_server.lastRequest();
        QCOMPARE(sent.method, "GET"_ba);
        QCOMPARE(sent.header("authorization"), "Bearer ghp_test-token"_ba);
        QCOMPARE(sent.header("accept"), "application/vnd.github+json"_ba);
        QCOMPARE(sent.header("x-github-api-version"), "2022-11-28"_ba);
        QCOMPARE(sent.header("user-agent"), "Quorvel"_ba);
        QVERIFY(!sent.hasHeader("if-none-match"));
        QVERIFY(!sent.hasHeader("content-type"));
        QCOMPARE(sent.target, "/repos/o/r/commits?q=a%2Bb%20c%26d%3De&per_page=100"_ba);

        // An empty path asks for "/", and no query items give no "?".
        m_server.on("GET", u"/"_s).reply(FakeHttpResponse::json("{}"));
        QVERIFY(runTask(GitHubClient::get(QString())).has_value());
        QCOMPARE(m_server.lastRequest().target, "/"_ba);
        QCOMPARE(GitHubClient::makeRequest(m_server.url(u"/x"_s), u"t"_s).request.transferTimeout(), 60000);
    }

    void withoutATokenNothingIsSent()
    {
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        m_server.on("*", u"/x"_s).reply(FakeHttpResponse::json("{}"));
        const QString missing = u"Connect GitHub in Settings \u203A Integrations to open pull requests."_s;
        QCOMPARE(githubFailure(runTask(GitHubClient::get(u"/x"_s))), missing);
        QCOMPARE(githubFailure(runTask(GitHubClient::post(u"/x"_s, "{}"))), missing);
        QCOMPARE(githubFailure(runTask(GitHubClient::patch(u"/x"_s, "{}"))), missing);
        QCOMPARE(githubFailure(runTask(GitHubClient::getURL(m_server.url(u"/x"_s)))), missing);
        // The host test comes first: an address elsewhere fails as malformed even without a token.
        QCOMPARE(githubFailure(runTask(GitHubClient::getURL(QUrl(u"https://elsewhere.test/x"_s)))), malformed);
        QCOMPARE(m_server.requests().size(), 0);

        // A refusal by GitHub means the write did not happen.
        const GitHubError refused = GitHubError::validation(u"A pull request already exists."_s);
        QCOMPARE(OutwardWrites::certaintyOf(refused), OutwardWriteError::Certainty::definite);
        QCOMPARE(QString::fromUtf8(refused.what()), u"A pull request already exists."_s);
        QCOMPARE(QString::fromUtf8(GitHubError::missingToken().what()), missing);
    }

    void repliesFollowTheOutcomeRules_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<QByteArray>>("headers"); // name, value, name, value…
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("primeCache");
        QTest::addColumn<QString>("expected"); // the body returned, or "error: " + the sentence

        const QByteArray exhausted = "x-ratelimit-remaining";
        const QByteArray later = QByteArray::number(QDateTime::currentSecsSinceEpoch() + 7200);
        QTest::newRow("200") << 200 << QList<QByteArray>() << "[1]"_ba << false << u"[1]"_s;
        QTest::newRow("304 served from the cache")
            << 304 << QList<QByteArray>() << QByteArray() << true << u"[\"cached\"]"_s;
        QTest::newRow("304 with no entry")
            << 304 << QList<QByteArray>() << QByteArray() << false << u"error: "_s + malformed;
        QTest::newRow("401 even when the limit is spent")
            << 401 << QList<QByteArray> { exhausted, "0" } << "{}"_ba << false
            << u"error: GitHub rejected the token. Reconnect GitHub in Settings \u203A Integrations."_s;
        QTest::newRow("403 rate limit, reset 90 s ahead")
            << 403 << QList<QByteArray> { "retry-after", " 90 " } << "{}"_ba << false
            << u"error: GitHub is rate-limiting this token. Try again in about 2 minutes."_s;
        QTest::newRow("403 rate limit, reset capped at an hour")
            << 403 << QList<QByteArray> { exhausted, "0", "x-ratelimit-reset", later } << "{}"_ba << false
            << u"error: GitHub is rate-limiting this token. Try again in about 60 minutes."_s;
        QTest::newRow("403 rate limit, reset 20 s ahead")
            << 403 << QList<QByteArray> { "retry-after", "20" } << "{}"_ba << false
            << u"error: GitHub is rate-limiting this token. Try again in about 1 minute."_s;
        QTest::newRow("429 rate limit without a reset")
            << 429 << QList<QByteArray> { exhausted, "-0" } << "{}"_ba << false
            << u"error: GitHub is rate-limiting this token. Try again in a few minutes."_s;
        QTest::newRow("403 plain") << 403 << QList<QByteArray> { exhausted, "5" } << "{}"_ba << false
                                   << u"error: GitHub denied the request \u2014 the token may lack Contents/Pull "
                                      u"requests/Issues access, or need SSO authorization for this org."_s;
        QTest::newRow("404") << 404 << QList<QByteArray>() << "{}"_ba << false
                             << u"error: GitHub couldn't find that repository, or the token can't see it."_s;
        QTest::newRow("422 with messages")
            << 422 << QList<QByteArray>()
            << "{\"message\":\"Validation Failed\",\"errors\":[{\"message\":\"A pull request already exists\"},{\"code\":\"x\"},7,{\"message\":\"Head is bad\"}]}"_ba
            << false << u"error: Validation Failed \u2014 A pull request already exists; Head is bad"_s;
        QTest::newRow("422 without messages") << 422 << QList<QByteArray>() << "{\"errors\":[{\"code\":\"x\"}]}"_ba
                                              << false << u"error: Validation failed."_s;
        QTest::newRow("422 not JSON") << 422 << QList<QByteArray>() << "<html>"_ba << false
                                      << u"error: GitHub rejected the request (422)."_s;
        QTest::newRow("429 without signs")
            << 429 << QList<QByteArray>() << "slow"_ba << false << u"error: GitHub request failed (429): slow"_s;
        QTest::newRow("500 not UTF-8") << 500 << QList<QByteArray>() << "\xff\xfe\x80"_ba << false
                                       << u"error: GitHub request failed (500): unknown error"_s;
        QTest::newRow("500 empty") << 500 << QList<QByteArray>() << QByteArray() << false
                                   << u"error: GitHub request failed (500): "_s;
        QTest::newRow("300 is no success")
            << 300 << QList<QByteArray>() << "moved"_ba << false << u"error: GitHub request failed (300): moved"_s;
    }
    void repliesFollowTheOutcomeRules()
    {
        QFETCH(int, status);
        QFETCH(QList<QByteArray>, headers);
        QFETCH(QByteArray, body);
        QFETCH(bool, primeCache);
        QFETCH(QString, expected);

        const QString key = u"outcome:"_s + QString::fromLatin1(QTest::currentDataTag());
        if (primeCache)
            ETagCache::shared().store(u"W/\"abc\""_s, "[\"cached\"]", key);
        FakeHttpResponse response = FakeHttpResponse::bytes(body, "application/json", status);
        for (qsizetype i = 0; i + 1 < headers.size(); i += 2)
            response = response.withHeader(headers.at(i), headers.at(i + 1));
        m_server.on("GET", u"/thing"_s).reply(response);

        const auto answer = runTask(GitHubClient::get(u"/thing"_s, {}, key));
        const QString got = answer.has_value() ? QString::fromUtf8(answer->data) : u"error: "_s + githubFailure(answer);
        QCOMPARE(got, expected);
        if (primeCache)
            QCOMPARE(m_server.lastRequest().header("if-none-match"), "W/\"abc\""_ba);
    }

    void errorBodiesAreMaskedBeforeUse()
    {
        m_server.on("GET", u"/thing"_s)
            .reply(FakeHttpResponse::text("echo: sk-ant-api03-ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij0123456789", 500));
        const QString failure = githubFailure(runTask(GitHubClient::get(u"/thing"_s)));
        QVERIFY2(failure.startsWith(u"GitHub request failed (500): echo: "_s), qPrintable(failure));
        QVERIFY2(!failure.contains(u"ABCDEFGHIJKLMNOP"_s), qPrintable(failure));
    }

    void entityTagsAreStoredAndSentBack()
    {
        const QString key = u"etag:reuse"_s;
        m_server.on("GET", u"/r"_s).once().reply(FakeHttpResponse::json("[1]").withHeader("ETag", "W/\"v1\""));
        QVERIFY(runTask(GitHubClient::get(u"/r"_s, {}, key)).has_value());
        // A success without an entity tag keeps the earlier entry.
        m_server.on("GET", u"/r"_s).once().reply(FakeHttpResponse::json("[2]"));
        QCOMPARE(runTask(GitHubClient::get(u"/r"_s, {}, key))->data, "[2]"_ba);
        QCOMPARE(m_server.lastRequest().header("if-none-match"), "W/\"v1\""_ba);
        m_server.on("GET", u"/r"_s).once().reply(FakeHttpResponse::empty(304));
        QCOMPARE(runTask(GitHubClient::get(u"/r"_s, {}, key))->data, "[1]"_ba);
        // A 304 to a request without a key cannot be served.
        m_server.on("GET", u"/r"_s).once().reply(FakeHttpResponse::empty(304));
        QCOMPARE(githubFailure(runTask(GitHubClient::get(u"/r"_s))), malformed);
        QVERIFY(!m_server.lastRequest().hasHeader("if-none-match"));
        // A POST's reply is never stored.
        m_server.on("POST", u"/r"_s).reply(FakeHttpResponse::json("{}").withHeader("ETag", "\"p\""));
        const QStringList before = ETagCache::shared().keyOrder();
        QVERIFY(runTask(GitHubClient::post(u"/r"_s, "{}")).has_value());
        QCOMPARE(ETagCache::shared().keyOrder(), before);
        QCOMPARE(m_server.lastRequest().body, "{}"_ba);
    }

    void theCacheEvictsTheKeyStoredFirst()
    {
        ETagCache cache;
        for (int i = 0; i < 32; ++i)
            cache.store(u"e%1"_s.arg(i), "d", u"k%1"_s.arg(i));
        QVERIFY(cache.entry(u"k0"_s)); // a lookup does not move the key
        cache.store(u"again"_s, "d2", u"k0"_s); // neither does a store of the same key
        QCOMPARE(cache.keyOrder().size(), 32);
        QCOMPARE(cache.entry(u"k0"_s)->etag, u"again"_s);
        cache.store(u"e32"_s, "d", u"k32"_s);
        QCOMPARE(cache.keyOrder().size(), 32);
        QVERIFY(!cache.entry(u"k0"_s));
        QCOMPARE(cache.keyOrder().front(), u"k1"_s);
        QCOMPARE(cache.keyOrder().back(), u"k32"_s);
    }

    void pagesAreFollowedOnTheAPIBaseOnly_data()
    {
        QTest::addColumn<int>("pages"); // pages the server would serve
        QTest::addColumn<QString>("lastNext"); // "", or the next link of page 1 instead of the usual one
        QTest::addColumn<QString>("firstBody"); // "", or the body of page 1
        QTest::addColumn<int>("objects"); // -1: malformed
        QTest::addColumn<int>("requests");

        QTest::newRow("1 page") << 1 << QString() << QString() << 2 << 1;
        QTest::newRow("5 pages") << 5 << QString() << QString() << 10 << 5;
        QTest::newRow("6 pages, the sixth not read") << 6 << QString() << QString() << 10 << 5;
        QTest::newRow("next on another host")
            << 3 << u"<http://localhost:%1/list?page=2>; rel=\"next\""_s << QString() << -1 << 1;
        QTest::newRow("next over https on the same host")
            << 3 << u"<https://127.0.0.1:%1/list?page=2>; rel=next"_s << QString() << -1 << 1;
        QTest::newRow("next on another port")
            << 3 << u"<http://127.0.0.1:1/list?page=2>; rel=next"_s << QString() << -1 << 1;
        QTest::newRow("page not an array") << 2 << QString() << u"{\"items\":[]}"_s << -1 << 1;
        QTest::newRow("element not an object") << 2 << QString() << u"[{},3]"_s << -1 << 1;
    }
    void pagesAreFollowedOnTheAPIBaseOnly()
    {
        QFETCH(int, pages);
        QFETCH(QString, lastNext);
        QFETCH(QString, firstBody);
        QFETCH(int, objects);
        QFETCH(int, requests);

        const QString label = u"pages:"_s + QString::fromLatin1(QTest::currentDataTag());
        m_server.on("GET", u"/list"_s).reply([this, pages, lastNext, firstBody](const RecordedRequest &request) {
            const int page = request.query.queryItemValue(u"page"_s).isEmpty()
                ? 1
                : request.query.queryItemValue(u"page"_s).toInt();
            FakeHttpResponse response = FakeHttpResponse::json(
                page == 1 && !firstBody.isEmpty() ? firstBody.toUtf8() : objectsPage(page * 10, 2));
            if (page < pages) {
                const QString link = page != 1 || lastNext.isEmpty() ? nextLink(page + 1)
                    : lastNext.contains(u"%1"_s)                     ? lastNext.arg(m_server.port())
                                                                     : lastNext;
                response = response.withHeader("Link", link.toUtf8());
            }
            return response.withHeader("ETag", "\"p" + QByteArray::number(page) + '"');
        });
        const auto answer = runTask(GitHubClient::getAllPages(u"/list"_s, { { u"per_page"_s, u"100"_s } }, label));
        if (objects < 0)
            QCOMPARE(githubFailure(answer), malformed);
        else {
            QVERIFY(answer.has_value());
            QCOMPARE(answer->size(), objects);
            QCOMPARE(answer->front().value(u"id"_s).toInt(), 10);
        }
        QCOMPARE(m_server.requests().size(), requests);
        for (const RecordedRequest &sent : m_server.requests())
            QCOMPARE(sent.header("authorization"), "Bearer ghp_test-token"_ba);
        if (requests > 1)
            QVERIFY(ETagCache::shared().entry(label + u":1"_s));
    }

    void repositoriesAndBranches()
    {
        const QByteArray repo
            = "{\"name\":\"widget\",\"owner\":{\"login\":\"acme\"},\"html_url\":\"https://g/acme/widget\"}";
        m_server.on("GET", u"/user/repos"_s)
            .reply(FakeHttpResponse::json("[" + repo + ",{\"name\":\"nameless-owner\"}]"));
        const auto repos = runTask(GitHubClient::listRepositories());
        QVERIFY(repos.has_value());
        QCOMPARE(repos->size(), 1);
        QCOMPARE(repos->front().slug(), u"acme/widget"_s);
        QCOMPARE(m_server.lastRequest().target,
            "/user/repos?affiliation=owner%2Ccollaborator%2Corganization_member&sort=pushed&direction=desc&per_page=100"_ba);

        m_server.on("GET", u"/search/repositories"_s)
            .once()
            .reply(FakeHttpResponse::json("{\"items\":[" + repo + "]}"));
        QCOMPARE(runTask(GitHubClient::searchRepositories(u"wid get"_s))->size(), 1);
        QCOMPARE(m_server.lastRequest().target, "/search/repositories?q=wid%20get&sort=updated&per_page=30"_ba);
        m_server.on("GET", u"/search/repositories"_s).once().reply(FakeHttpResponse::json("{\"items\":[1]}"));
        QCOMPARE(githubFailure(runTask(GitHubClient::searchRepositories(u"x"_s))), malformed);

        m_server.on("GET", u"/repos/acme/widget/branches"_s)
            .reply(FakeHttpResponse::json(
                "[{\"name\":\"feature-10\"},{\"name\":\"  \"},{\"name\":\"feature-2\"},{\"name\":\"trunk\"}]"));
        const auto branches = runTask(GitHubClient::listBranches(u"acme"_s, u"widget"_s, u"trunk"_s));
        QVERIFY(branches.has_value());
        QStringList names;
        for (const auto &branch : *branches)
            names.append(branch.name);
        QCOMPARE(names, (QStringList { u"trunk"_s, u"feature-2"_s, u"feature-10"_s }));
        QVERIFY(branches->front().isDefault);
    }

    void pullRequestLookupsAndWrites()
    {
        m_server.on("GET", u"/repos/o/r/pulls"_s)
            .reply(FakeHttpResponse::json(
                "[{\"number\":42,\"html_url\":\"https://github.example/o/r/pull/"
                "42\"},{\"number\":43,\"html_url\":\"https://github.example/o/r/pull/43\",\"title\":\"x\"}]"));
        const auto found = runTask(GitHubClient::openPullRequestForBranch(u"o"_s, u"r"_s, u"feature/x"_s));
        QVERIFY(found.has_value());
        QCOMPARE(*found,
            std::optional(ExistingPR { 42, QUrl(u"https://github.example/o/r/pull/42"_s), QString(), u"feature/x"_s }));
        QCOMPARE(m_server.lastRequest().query.queryItemValue(u"head"_s, QUrl::FullyDecoded), u"o:feature/x"_s);
        QCOMPARE(m_server.lastRequest().query.queryItemValue(u"state"_s), u"open"_s);

        m_server.on("GET", u"/repos/o/r/pulls"_s)
            .reply(
                FakeHttpResponse::json("[{\"html_url\":\"https://g/1\"},{\"number\":2,\"html_url\":\"https://g/2\"}]"));
        QCOMPARE(*runTask(GitHubClient::openPullRequestForBranch(u"o"_s, u"r"_s, u"b"_s)), std::optional<ExistingPR>());

        m_server.on("GET", u"/repos/o/r"_s).reply(FakeHttpResponse::json("{\"default_branch\":\"trunk\"}"));
        QCOMPARE(*runTask(GitHubClient::defaultBranch(u"o"_s, u"r"_s)), std::optional(u"trunk"_s));
        m_server.on("GET", u"/repos/o/r"_s).reply(FakeHttpResponse::json("{}", 500));
        QCOMPARE(*runTask(GitHubClient::defaultBranch(u"o"_s, u"r"_s)), std::optional<QString>());

        m_server.on("POST", u"/repos/o/r/issues"_s)
            .once()
            .reply(FakeHttpResponse::json("{\"html_url\":\"https://g/o/r/issues/9\"}", 201));
        QCOMPARE(*runTask(GitHubClient::createItem(u"/repos/o/r/issues"_s, QJsonObject { { u"title"_s, u"T"_s } })),
            QUrl(u"https://g/o/r/issues/9"_s));
        QCOMPARE(m_server.lastRequest().json().object().value(u"title"_s).toString(), u"T"_s);
        m_server.on("POST", u"/repos/o/r/issues"_s).once().reply(FakeHttpResponse::json("{\"id\":1}", 201));
        QCOMPARE(githubFailure(runTask(GitHubClient::createItem(u"/repos/o/r/issues"_s, QJsonObject {}))), malformed);

        m_server.on("PATCH", u"/repos/o/r/issues/7"_s).reply(FakeHttpResponse::json("{}"));
        QVERIFY(runTask(GitHubClient::setIssueState(u"o"_s, u"r"_s, 7, u"closed"_s)).has_value());
        QCOMPARE(m_server.lastRequest().json().object().value(u"state"_s).toString(), u"closed"_s);
    }
    void hostileOwnersAndNamesSendNothing_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("name");
        QTest::newRow("owner ..") << u".."_s << u"user"_s;
        QTest::newRow("name ..") << u"acme"_s << u".."_s;
        QTest::newRow("owner .") << u"."_s << u"r"_s;
        QTest::newRow("slash in the name") << u"acme"_s << u"a/b"_s;
        QTest::newRow("encoded slash") << u"acme"_s << u"a%2Fb"_s;
        QTest::newRow("query in the name") << u"acme"_s << u"r?x=1"_s;
        QTest::newRow("empty owner") << QString() << u"r"_s;
    }

    void hostileOwnersAndNamesSendNothing()
    {
        QFETCH(QString, owner);
        QFETCH(QString, name);
        m_server.onPrefix("*", u"/"_s).reply(FakeHttpResponse::json("{\"default_branch\":\"leak\"}"));
        QCOMPARE(*runTask(GitHubClient::defaultBranch(owner, name)), std::optional<QString>());
        QVERIFY(runTask(GitHubClient::listBranches(owner, name, u"main"_s)).hasError());
        QVERIFY(runTask(GitHubClient::setIssueState(owner, name, 7, u"closed"_s)).hasError());
        QCOMPARE(m_server.requests().size(), 0);
    }

    void dotSegmentsNeverReachTheAPI_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("up to the user") << u"/repos/../user"_s;
        QTest::newRow("up to the repository list") << u"/repos/acme/.."_s;
        QTest::newRow("a dot") << u"/repos/./r/issues"_s;
        QTest::newRow("up from the end") << u"/repos/o/r/issues/../../.."_s;
    }

    void dotSegmentsNeverReachTheAPI()
    {
        QFETCH(QString, path);
        m_server.onPrefix("*", u"/"_s).reply(FakeHttpResponse::json("{\"html_url\":\"https://g/1\"}", 201));
        QVERIFY(runTask(GitHubClient::createItem(path, QJsonObject {})).hasError());
        QVERIFY(runTask(GitHubClient::get(path)).hasError());
        QCOMPARE(m_server.requests().size(), 0);
    }

    void theBrowserLinkReadsTheConnectionAndRanks()
    {
        GitHubClientLink link;
        QCOMPARE(link.token(), std::optional(u"ghp_test-token"_s));
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        QVERIFY(!link.token());
        KeychainStore::saveString(u"ghp_test-token"_s, KeychainStore::githubTokenItem);

        m_server.on("GET", u"/user/repos"_s)
            .reply(FakeHttpResponse::json("[{\"name\":\"toolbox\",\"owner\":{\"login\":\"acme\"},"
                                          "\"html_url\":\"https://g/acme/toolbox\",\"description\":\"d\"},"
                                          "{\"name\":\"tool\",\"owner\":{\"login\":\"acme\"},"
                                          "\"html_url\":\"https://g/acme/tool\",\"default_branch\":\"trunk\"}]"));
        const auto repos = runTask(link.listRepositories());
        QVERIFY(repos.has_value());
        QCOMPARE(repos->size(), 2);
        QCOMPARE(repos->front().description, u"d"_s);
        QCOMPARE(repos->back().defaultBranch, u"trunk"_s);
        QCOMPARE(repos->back().webURL, u"https://g/acme/tool"_s);
        // The exact name comes before the name that only starts with the query.
        const QList<RepoSummary> ranked = link.rank(*repos, u"tool"_s);
        QCOMPARE(ranked.size(), 2);
        QCOMPARE(ranked.front().name, u"tool"_s);
        QCOMPARE(ranked.front(), repos->back());
    }

    void searchReadsFivePagesOfItemsAtMost()
    {
        // Every page links to the next one; the search stops after five.
        m_server.on("GET", u"/search/issues"_s).reply([this](const RecordedRequest &request) {
            const int page = qMax(1, request.query.queryItemValue(u"page"_s).toInt());
            const QByteArray item = "{\"number\":" + QByteArray::number(page)
                + ",\"title\":\"t\",\"html_url\":\"https://github.com/o/r/pull/1\"}";
            return FakeHttpResponse::json("{\"items\":[" + item + ",{\"title\":\"no number\"}]}")
                .withHeader("Link",
                    u"<%1>; rel=\"next\""_s.arg(m_server.url(u"/search/issues?page=%1"_s.arg(page + 1)).toString())
                        .toUtf8());
        });
        const auto found = runTask(GitHubClient::searchPullRequests(u"is:pr author:@me"_s));
        QVERIFY(found.has_value());
        QCOMPARE(found->size(), 5);
        QCOMPARE(found->back().number, 5);
        QCOMPARE(found->front().repoSlug, u"o/r"_s);
        QCOMPARE(m_server.requests().size(), 5);
        QCOMPARE(m_server.requests().front().target, "/search/issues?q=is%3Apr%20author%3A%40me&per_page=100"_ba);

        m_server.clearRequests();
        m_server.on("GET", u"/search/issues"_s)
            .reply(FakeHttpResponse::json("{\"items\":[]}").withHeader("Link", "<https://elsewhere.test/x>; rel=next"));
        QCOMPARE(githubFailure(runTask(GitHubClient::searchPullRequests(u"q"_s))), malformed);
        QCOMPARE(m_server.requests().size(), 1);
        m_server.on("GET", u"/search/issues"_s).reply(FakeHttpResponse::json("[]"));
        QCOMPARE(githubFailure(runTask(GitHubClient::searchPullRequests(u"q"_s))), malformed);
    }

    void pullRequestDetailSurvivesFailingChecksAndReviews()
    {
        m_server.on("GET", u"/repos/o/r/pulls/4"_s)
            .reply(FakeHttpResponse::json("{\"number\":4,\"title\":\"T\",\"html_url\":\"u\",\"head\":{\"ref\":\"b\"}}"));
        m_server.on("GET", u"/repos/o/r/pulls/4/reviews"_s)
            .reply(FakeHttpResponse::json("[{\"user\":{\"login\":\"a\"},\"state\":\"APPROVED\"}]"));
        const auto noSha = runTask(GitHubClient::pullRequestDetail(u"o"_s, u"r"_s, 4));
        QVERIFY(noSha.has_value());
        QCOMPARE(noSha->checks, GitHubToolLogic::CheckSummary {});
        QCOMPARE(noSha->reviews.approved, 1);
        for (const RecordedRequest &sent : m_server.requests())
            QVERIFY(!sent.target.contains("check-runs"));

        m_server.on("GET", u"/repos/o/r/pulls/4"_s)
            .reply(FakeHttpResponse::json("{\"number\":4,\"title\":\"T\",\"html_url\":\"u\",\"head\":{\"sha\":\"abc\"}}"));
        m_server.on("GET", u"/repos/o/r/commits/abc/check-runs"_s).reply(FakeHttpResponse::json("{}", 500));
        m_server.on("GET", u"/repos/o/r/pulls/4/reviews"_s).reply(FakeHttpResponse::json("{}", 404));
        const auto failing = runTask(GitHubClient::pullRequestDetail(u"o"_s, u"r"_s, 4));
        QVERIFY(failing.has_value());
        QCOMPARE(failing->checks, GitHubToolLogic::CheckSummary {});
        QCOMPARE(failing->reviews, GitHubToolLogic::ReviewSummary {});

        m_server.on("GET", u"/repos/o/r/pulls/4"_s).reply(FakeHttpResponse::json("{\"title\":\"no number\"}"));
        QCOMPARE(githubFailure(runTask(GitHubClient::pullRequestDetail(u"o"_s, u"r"_s, 4))), malformed);
    }

    void commentsOfBothKindsAreMergedOldestFirst()
    {
        m_server.on("GET", u"/repos/o/r/issues/4/comments"_s)
            .reply(FakeHttpResponse::json("[{\"body\":\"issue\",\"created_at\":\"2025-05-01T10:00:00Z\"},"
                                          "{\"body\":\"late\",\"created_at\":\"2025-05-02T10:00:00Z\"}]"));
        m_server.on("GET", u"/repos/o/r/pulls/4/comments"_s)
            .reply(FakeHttpResponse::json("[{\"body\":\"review\",\"created_at\":\"2025-05-01T10:00:00Z\"},"
                                          "{\"body\":\"undated\"}]"));
        const auto comments = runTask(GitHubClient::pullRequestComments(u"o"_s, u"r"_s, 4));
        QVERIFY(comments.has_value());
        QStringList order;
        for (const auto &comment : *comments)
            order.append(comment.body);
        QCOMPARE(order, (QStringList { u"undated"_s, u"issue"_s, u"review"_s, u"late"_s }));

        // The discussion read's error wins, even when the inline read fails too.
        m_server.on("GET", u"/repos/o/r/issues/4/comments"_s).reply(FakeHttpResponse::json("{}", 404));
        m_server.on("GET", u"/repos/o/r/pulls/4/comments"_s).reply(FakeHttpResponse::json("{}", 401));
        QCOMPARE(githubFailure(runTask(GitHubClient::pullRequestComments(u"o"_s, u"r"_s, 4))),
            GitHubError::notFound().description(QDateTime::currentDateTimeUtc()));
    }

    void issueAndCommitListsSendTheirQuery()
    {
        m_server.on("GET", u"/repos/o/r/issues"_s)
            .reply(FakeHttpResponse::json("[{\"number\":1,\"title\":\"t\",\"html_url\":\"u\"},"
                                          "{\"number\":2,\"title\":\"pr\",\"html_url\":\"u\",\"pull_request\":{}}]"));
        const auto issues
            = runTask(GitHubClient::listIssues(u"o"_s, u"r"_s, QString(), GitHubToolLogic::StateFilter::closed));
        QVERIFY(issues.has_value());
        QCOMPARE(issues->size(), 1);
        QCOMPARE(m_server.lastRequest().target, "/repos/o/r/issues?state=closed&sort=updated&direction=desc&per_page=100"_ba);
        QVERIFY(runTask(GitHubClient::listIssues(u"o"_s, u"r"_s, u"dev"_s, GitHubToolLogic::StateFilter::open))
                    .has_value());
        QVERIFY(m_server.lastRequest().target.endsWith("&assignee=dev"));

        m_server.on("GET", u"/repos/o/r/commits"_s)
            .reply(FakeHttpResponse::json("[{\"sha\":\"abc\",\"commit\":{\"message\":\"Ship\"}},{\"sha\":\"def\"}]"));
        const QDateTime since(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
        const auto commits = runTask(GitHubClient::listCommits(u"o"_s, u"r"_s, u"main"_s, since, 20));
        QVERIFY(commits.has_value());
        QCOMPARE(commits->size(), 1);
        QCOMPARE(commits->front().repoSlug, u"o/r"_s);
        QCOMPARE(m_server.lastRequest().target, "/repos/o/r/commits?since=2024-05-01T09%3A30%3A00Z&per_page=20&sha=main"_ba);
    }
};

QTEST_GUILESS_MAIN(GitHubClientTest)
#include "githubclienttest.moc"
