// Linear's GraphQL endpoint: one authenticated request per operation (a refused credential is
// refreshed once and the request sent again), the envelope rules, the read operations and the
// writes. Every operation runs on the main thread and reads the credential afresh.
#pragma once

#include "integrations/linear/LinearClientLogic.h"
#include "integrations/linear/LinearError.h"
#include "integrations/linear/LinearRecords.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <QCoroTask>

#include <stop_token>
#include <variant>

class Clock;

namespace LinearClient {

/// Linear's web host (issue links), kept as configuration.
[[nodiscard]] QString webHost();
/// The prefix of a personal API key: such a key is sent without "Bearer ".
inline constexpr QLatin1StringView personalKeyPrefix { "lin_api_" };
/// The GraphQL endpoint: Endpoints::linear + "/graphql".
[[nodiscard]] QUrl endpoint();
/// The clock the transport's back-off waits on (the system clock unless a test sets one).
void setClock(Clock *clock);
[[nodiscard]] Clock &clock();

/// The "data" object of an answer, or the error it stands for.
using Envelope = std::variant<QJsonObject, LinearError>;

/// The envelope rules: GraphQL errors first, then the HTTP status, then a "data" object.
[[nodiscard]] Envelope parseEnvelope(int status, const QByteArray &body);
/// One error for a non-empty "errors" list.
[[nodiscard]] LinearError graphQLError(const QJsonArray &errors, int status);
/// The header value for a credential: a personal key unchanged, else "Bearer " + token.
[[nodiscard]] QByteArray authorization(const QString &token);
/// True when the token holds a character that may not go into a header.
[[nodiscard]] bool hasControlCharacter(const QString &token);

/// Sends one document with the stored credential; throws LinearError, CancelledError.
QCoro::Task<QJsonObject> perform(QString query, QJsonObject variables = {}, std::stop_token stop = {});
/// One exchange with `token`; the error is a value. Throws only CancelledError.
QCoro::Task<Envelope> send(QString query, QJsonObject variables, QString token, std::stop_token stop = {});

// Reads (Linear's order; list operations never fail on the answer's shape).
QCoro::Task<Identity> viewer(std::stop_token stop = {});
QCoro::Task<Issue> issue(QString id, std::stop_token stop = {});
QCoro::Task<QList<IssueSummary>> searchIssues(QString term, int first, std::stop_token stop = {});
QCoro::Task<QList<IssueSummary>> assignedIssues(int first, std::stop_token stop = {});
QCoro::Task<QList<IssueSummary>> projectIssues(QString projectID, int first, std::stop_token stop = {});
QCoro::Task<QList<IssueSummary>> teamIssues(QString teamID, int first, std::stop_token stop = {});
QCoro::Task<QList<IssueSummary>> recentIssues(int first, std::stop_token stop = {});

// Paged reads: each list follows Linear's cursor until its last page, `maxPages` requests or its
// item bound, and says when a bound left more in Linear.
inline constexpr int maxPages = 10;
inline constexpr int teamPageSize = 50; ///< each team brings up to 50 of its states
inline constexpr int projectPageSize = 50;
inline constexpr int userPageSize = 100;
inline constexpr int statePageSize = 50;
inline constexpr int memberPageSize = 100;
inline constexpr int labelPageSize = 250;
inline constexpr int teamBound = 250;
inline constexpr int projectBound = 250;
inline constexpr int userBound = 500;
inline constexpr int stateBound = 250;
inline constexpr int memberBound = 500;
inline constexpr int labelBound = 1000;

/// The nodes of the connection at `path` under "data" of `query`, which takes `$first` and
/// `$after` besides `variables`; `firstPage`, when given, is the first page already read.
QCoro::Task<Listed<QJsonObject>> pagedNodes(QString query, QJsonObject variables, QStringList path, int pageSize,
    int maxItems, std::optional<LinearClientLogic::Page> firstPage, std::stop_token stop = {});
/// At most `limit` teams, each with every state (to its bound, `Team::moreStates` past it).
QCoro::Task<Listed<Team>> teams(int limit, std::stop_token stop = {});
QCoro::Task<Listed<Project>> projects(int limit, std::stop_token stop = {});
/// The composer's options; each of its lists is read to its bound.
QCoro::Task<IssueOptions> issueOptions(QString teamID, std::stop_token stop = {});
/// At most `limit` active users.
QCoro::Task<Listed<User>> users(int limit, std::stop_token stop = {});
/// The accepted issue rows of `value`'s `key` member's "nodes"; empty for any other shape.
[[nodiscard]] QList<IssueSummary> issueNodes(const QJsonValue &value, QLatin1StringView key);

// Writes.
/// The receipt in a mutation's payload; throws malformedResponse or writeRejected(noun).
[[nodiscard]] WriteResult writeResult(const QJsonValue &payload, QLatin1StringView key, const QString &noun);
QCoro::Task<WriteResult> createIssue(QJsonObject input, std::stop_token stop = {});
/// The issue created under `id`, when it landed; none otherwise.
QCoro::Task<std::optional<WriteResult>> landedIssue(QString id, QString fallbackTitle, std::stop_token stop = {});
/// Posts the comment; after a failure other than a cancellation, a comment found under `writeID`
/// counts as the success.
QCoro::Task<WriteResult> createComment(
    QString issueID, QString body, std::optional<QString> writeID, std::stop_token stop = {});
QCoro::Task<WriteResult> commentCreate(QJsonObject input, std::stop_token stop = {});
QCoro::Task<std::optional<WriteResult>> landedComment(QString id, std::stop_token stop = {});
/// Sends the issue update and reads its receipt.
QCoro::Task<WriteResult> updateIssue(QString issueID, QJsonObject input, std::stop_token stop = {});

} // namespace LinearClient
