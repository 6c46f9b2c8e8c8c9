// Shared pieces of the release readiness tests: a GitHub API on a local fake server with the token
// in a private keyring, pull-request answers, and Linear and Slack ports filled in the test (answers,
// failures, answers held until released).
#pragma once

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/ManualClock.h"
#include "base/async/Sleep.h"
#include "base/settings/Settings.h"
#include "platform/PrivateKeyring.h"
#include "readiness/ReleaseReadinessModel.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

#include <memory>
#include <stdexcept>

namespace ReadinessFixture {

using namespace Qt::StringLiterals;

/// @brief Answers of an in-test port held until the test lets each go (by its call's index).
class Held {
public:
    /// A new held call; returns its index.
    int add()
    {
        m_open.append(std::make_shared<bool>(false));
        return int(m_open.size()) - 1;
    }
    void open(int index) { *m_open.at(index) = true; }
    [[nodiscard]] int count() const { return int(m_open.size()); }
    /// Resumes once call `index` is let go; the stop token is not consulted (a late answer).
    [[nodiscard]] QCoro::Task<void> wait(int index) const
    {
        const std::shared_ptr<bool> open = m_open.at(index);
        while (!*open)
            co_await sleep(std::chrono::milliseconds(5));
    }

private:
    QList<std::shared_ptr<bool>> m_open;
};

/// The fields of a pull request's answer that the check reads.
struct PullShape {
    QString title = u"Ship the exporter"_s;
    QString body = u"Adds the exporter."_s;
    QString state = u"open"_s;
    bool draft = false;
    bool merged = false;
    QString branch = u"feature/export"_s;
    QString mergeable = u"clean"_s;
};

inline QJsonObject pullObject(int number, const PullShape &shape)
{
    QJsonObject pull { { u"number"_s, number }, { u"title"_s, shape.title }, { u"state"_s, shape.state },
        { u"draft"_s, shape.draft }, { u"merged"_s, shape.merged }, { u"mergeable_state"_s, shape.mergeable },
        { u"html_url"_s, QString(u"https://github.com/acme/api/pull/"_s + QString::number(number)) },
        { u"user"_s, QJsonObject { { u"login"_s, u"dev"_s } } },
        { u"head"_s, QJsonObject { { u"ref"_s, shape.branch }, { u"sha"_s, u"abc123"_s } } },
        { u"base"_s, QJsonObject { { u"ref"_s, u"main"_s } } }, { u"updated_at"_s, u"2026-12-18T10:00:00Z"_s } };
    if (!shape.body.isEmpty())
        pull.insert(u"body"_s, shape.body);
    return pull;
}

/// A check run: status "completed" with a conclusion, or another status.
inline QJsonObject checkRun(const QString &name, const QString &status, const QString &conclusion = {})
{
    QJsonObject run { { u"name"_s, name }, { u"status"_s, status } };
    if (!conclusion.isEmpty())
        run.insert(u"conclusion"_s, conclusion);
    return run;
}

inline QJsonObject review(const QString &login, const QString &state)
{
    return { { u"user"_s, QJsonObject { { u"login"_s, login } } }, { u"state"_s, state } };
}

inline QJsonArray comments(const QStringList &bodies)
{
    QJsonArray array;
    for (int i = 0; i < bodies.size(); ++i) {
        array.append(QJsonObject { { u"body"_s, bodies.at(i) }, { u"user"_s, QJsonObject { { u"login"_s, u"rev"_s } } },
            { u"created_at"_s, QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(i * 60).toString(Qt::ISODate) } });
    }
    return array;
}

/// A Linear issue as the port gives it.
inline ReleaseReadinessPorts::LinearIssue issue(const QString &key, const QString &title, std::optional<QString> state,
    std::optional<QString> type, std::optional<QString> url = std::nullopt)
{
    return { key + u": "_s + title, title, std::move(state), std::move(type), std::move(url) };
}

/// @brief The GitHub side of a test: a fake API, the token in a keyring of the test's own, isolated settings.
class GitHubSide {
public:
    KeyringTesting::PrivateKeyring keyring;
    QTemporaryDir dir;
    FakeHttpServer server;
    std::unique_ptr<Endpoints::ScopedOverride> api;

    /// Empty on success, else why it could not start.
    QString start()
    {
        const QString failure = keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        if (!failure.isEmpty())
            return failure;
        keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
        if (!server.start())
            return u"the fake GitHub API did not start"_s;
        api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubAPI, server.baseUrl());
        return {};
    }
    void reset()
    {
        server.releaseStalled();
        server.clearRoutes();
        server.clearRequests();
        KeychainStore::saveString(u"ghp_readiness"_s, KeychainStore::githubTokenItem);
    }

    /// Answers pull request 42 of acme/api with `shape`, its check runs, reviews and discussion.
    void servePull(const PullShape &shape, const QJsonArray &runs = { checkRun(u"build"_s, u"completed"_s, u"success"_s) },
        const QJsonArray &reviews = { review(u"lead"_s, u"APPROVED"_s) }, const QJsonArray &discussion = {})
    {
        server.on("GET", u"/repos/acme/api/pulls/42"_s).reply(FakeHttpResponse::json(pullObject(42, shape)));
        server.on("GET", u"/repos/acme/api/commits/abc123/check-runs"_s)
            .reply(FakeHttpResponse::json(QJsonObject { { u"total_count"_s, runs.size() }, { u"check_runs"_s, runs } }));
        server.on("GET", u"/repos/acme/api/pulls/42/reviews"_s).reply(FakeHttpResponse::json(reviews));
        server.on("GET", u"/repos/acme/api/issues/42/comments"_s).reply(FakeHttpResponse::json(discussion));
        server.on("GET", u"/repos/acme/api/pulls/42/comments"_s).reply(FakeHttpResponse::json(QJsonArray()));
    }

    /// The number of requests whose path starts with `path`.
    [[nodiscard]] qsizetype sent(const QByteArray &path) const
    {
        qsizetype n = 0;
        for (const RecordedRequest &request : server.requests())
            n += request.target.startsWith(path) ? 1 : 0;
        return n;
    }
};

[[nodiscard]] inline ReleaseReadinessLogic::PullRequest pull42()
{
    return *ReleaseReadinessLogic::makePullRequest(u"acme/api"_s, 42);
}

/// Runs the event loop until the model leaves `checking` (false after 10 s).
[[nodiscard]] inline bool waitForCheck(const ReleaseReadinessModel &model)
{
    return QTest::qWaitFor([&model] { return model.phase() != ReleaseReadinessModel::Phase::checking; }, 10000);
}

} // namespace ReadinessFixture

Q_DECLARE_METATYPE(ReadinessFixture::PullShape)
