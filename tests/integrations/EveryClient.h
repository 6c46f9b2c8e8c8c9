// Every client that sends a credential, pointed at one local server: each one's credential in the
// keyring, each one's address on the server, and one call of each, for tables over all of them.
#pragma once

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/Outcome.h"
#include "integrations/SignInKit.h"
#include "integrations/github/GitHubClient.h"
#include "integrations/google/GoogleClient.h"
#include "integrations/granola/GranolaMCPClient.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/notion/NotionClient.h"
#include "integrations/slack/SlackClient.h"
#include "models/Transport.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <vector>

namespace EveryClient {

using namespace Qt::StringLiterals;

/// The sentence of an exception; empty when there was none.
inline QString sentenceOf(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task))).error();
}

/// One call of a client; `base` is the server's address.
using Send = std::function<std::exception_ptr(const QUrl &base)>;

inline QUrl at(const QUrl &base, const QString &path)
{
    QUrl url = base;
    url.setPath(path);
    return url;
}

/// Every service's address on `base` while it lives.
class Addresses {
public:
    explicit Addresses(const QUrl &base)
    {
        add(&Endpoints::linear, base);
        add(&Endpoints::slack, at(base, u"/api/"_s));
        add(&Endpoints::notion, at(base, u"/v1/"_s));
        add(&Endpoints::granola, at(base, u"/mcp"_s));
        add(&Endpoints::githubAPI, base);
        add(&Endpoints::googleCalendar, at(base, u"/calendar/v3"_s));
    }

private:
    void add(QUrl Endpoints::*entry, const QUrl &url)
    {
        m_overrides.push_back(std::make_unique<Endpoints::ScopedOverride>(entry, url));
    }
    std::vector<std::unique_ptr<Endpoints::ScopedOverride>> m_overrides;
};

/// Stores a credential for every client (a private keyring must be in use).
inline void storeCredentials(const QUrl &base)
{
    QVERIFY(KeychainStore::save(KeychainStore::LinearAccount { u"lin_api_key"_s, std::nullopt, std::nullopt }.toJson(),
        QString(KeychainStore::linearTokenItem)));
    KeychainStore::saveString(u"xoxp-test"_s, QString(KeychainStore::slackTokenItem));
    KeychainStore::saveString(u"ntn_test"_s, QString(KeychainStore::notionTokenItem));
    KeychainStore::saveString(u"ghp_test-token"_s, KeychainStore::githubTokenItem);
    KeychainStore::GranolaAccount granola;
    granola.accessToken = u"granola-access"_s;
    granola.refreshToken = u"refresh-1"_s;
    granola.clientID = u"client-1"_s;
    granola.tokenEndpoint = at(base, u"/token"_s).toString();
    granola.resource = u"https://mcp.example/mcp"_s;
    QVERIFY(KeychainStore::save(granola.toJson(), QString(KeychainStore::granolaAccountItem)));
    const KeychainStore::GoogleAccount google { u"stored-token"_s, u"refresh-1"_s,
        QDateTime::currentDateTimeUtc().addDays(1), u"ada@example.com"_s, u"openid email"_s };
    QVERIFY(KeychainStore::save(google.toJson(), QString(KeychainStore::googleAccountItem)));
}

struct Call {
    const char *name;
    QByteArray method; ///< the method of the first request
    Send send;
    /// It changes something at the service: sent once, its lost or late answer an uncertain outcome.
    bool writes = false;
};

/// One read and, where the client writes, one write of every client, and a token post.
inline QList<Call> calls()
{
    return {
        { "linear: issue search", "POST",
            [](const QUrl &) { return failureOf(LinearClient::searchIssues(u"crash"_s, 5)); } },
        { "linear: issueCreate", "POST",
            [](const QUrl &) {
                return failureOf(
                    LinearClient::createIssue(QJsonObject { { u"title"_s, u"Crash"_s }, { u"teamId"_s, u"t1"_s } }));
            },
            true },
        { "slack: channel list", "GET", [](const QUrl &) { return failureOf(SlackClient::listChannels(10, false)); } },
        { "slack: chat.postMessage", "POST",
            [](const QUrl &) {
                return failureOf(SlackClient::post(
                    u"chat.postMessage"_s, QJsonObject { { u"channel"_s, u"C1"_s }, { u"text"_s, u"hi"_s } }));
            },
            true },
        { "notion: search", "POST", [](const QUrl &) { return failureOf(NotionClient::search(u"plan"_s, 5)); } },
        { "granola: initialize and tools/list", "POST",
            [](const QUrl &) { return failureOf(GranolaMCPClient::validate()); } },
        { "github: GET /user", "GET", [](const QUrl &) { return failureOf(GitHubClient::get(u"/user"_s)); } },
        { "google: calendar event", "GET",
            [](const QUrl &) { return failureOf(GoogleClient::getEvent(u"e1"_s, QTimeZone::utc())); } },
        { "sign-in kit: token post", "POST",
            [](const QUrl &base) {
                return failureOf(SignInKit::postForm(at(base, u"/oauth/token"_s),
                    "client_secret=s3cret&code=c0de&grant_type=authorization_code", u"unexpected"_s));
            } },
    };
}

} // namespace EveryClient

Q_DECLARE_METATYPE(EveryClient::Send)
