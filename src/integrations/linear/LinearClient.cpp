/*
 * Sends GraphQL documents to Linear and sorts the answers into data or a LinearError. perform()
 * fetches the token, calls send(), renews the token once if it was refused, and throws the error
 * that remains. send() builds the request and waits out rate limits, while dataWithOneRetry()
 * beneath it deals with passing connection failures. parseEnvelope() and graphQLError() interpret
 * the answer without any network access. send() returns its failures as values, apart from
 * cancellation, which is thrown through to the caller.
 */
#include "integrations/linear/LinearClient.h"

#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/text/Graphemes.h"
#include "base/text/ForeignText.h"
#include "base/text/TextHelpers.h"
#include "integrations/RateLimitWait.h"
#include "integrations/linear/LinearTokenStore.h"
#include "models/Transport.h"

#include <QtCore/QJsonDocument>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace LinearClient {

namespace {

// Null means the system clock. The pointer is not owned, so a clock set here must stay alive until
// it is replaced, including during waits in progress.
Clock *g_clock = nullptr;

bool isTransient(const TransportError &error)
{
    // These failures may be gone on a second try. Other codes, lostAfterSending among them, take
    // the default and are reported at once.
    switch (error.code()) {
    case TransportError::Code::connectionLost:
    case TransportError::Code::timedOut:
    case TransportError::Code::cannotConnectToHost:
    case TransportError::Code::secureConnectionFailed:
        return true;
    default:
        return false;
    }
}

/// Sends a read once, and once more 0.4 seconds after a transient failure. A write is sent exactly
/// once (Transport::dataOnce), and once more only when the first reached no server.
QCoro::Task<HttpReply> dataWithOneRetry(HttpRequest request, bool writes, std::stop_token stop)
{
    // Capturing by reference is enough: the parameters live in this coroutine's frame, which
    // outlasts both sends.
    const auto sendOnce = [&request, writes, &stop] {
        return writes ? Transport::dataOnce(request, stop) : Transport::data(request, stop);
    };
    try {
        co_return co_await sendOnce();
    } catch (const TransportError &error) {
        // For a read the transient test alone decides. A write must pass both tests, because a
        // timeout after Linear received the request could otherwise carry out the same change
        // twice.
        if (!isTransient(error) || (writes && !TransportError::reachedNoServer(error.code())))
            throw;
    }
    // Stands after the catch block because C++ does not allow co_await inside a handler. An error
    // from the second send goes to the caller.
    co_await clock().sleep(400ms, stop);
    co_return co_await sendOnce();
}

/// Whether the document changes something in Linear (a mutation), rather than only reading.
bool isMutation(const QString &query)
{
    // Looks at the leading word alone, so a document that changes something has to begin with
    // "mutation", in lower case, to get the write rules.
    return query.trimmed().startsWith(u"mutation"_s);
}

/// The error of a transport failure: a lost answer is uncertain; a request that reached no
/// server did nothing.
LinearError transportFailure(const TransportError &error)
{
    // Kept apart from the other failures because the request had gone out: the caller must not
    // assume that nothing happened.
    if (error.code() == TransportError::Code::lostAfterSending)
        return LinearError::noAnswer();
    const QString sentence = u"Couldn't reach Linear: "_s + QString::fromUtf8(error.what());
    return TransportError::reachedNoServer(error.code()) ? LinearError::unreachable(sentence) : LinearError::api(sentence);
}

/// The wait a rate-limited answer names: Retry-After, else the reset instant of whichever of
/// Linear's request and complexity budgets is spent (epoch milliseconds), the later of them.
std::optional<double> rateLimitWait(const HttpResponse &response, const QDateTime &now)
{
    if (const std::optional<double> seconds = RateLimitWait::retryAfterSeconds(response.header("Retry-After"), now))
        return seconds;
    std::optional<double> wait;
    for (const auto &[remaining, reset] :
        { std::pair { "X-RateLimit-Requests-Remaining", "X-RateLimit-Requests-Reset" },
            std::pair { "X-RateLimit-Complexity-Remaining", "X-RateLimit-Complexity-Reset" } }) {
        const QByteArray left = response.header(remaining).trimmed();
        // A budget with something left is skipped; a missing or non-numeric count is not, and its
        // reset time is considered. With 12 requests left and complexity at 0, the complexity
        // reset decides. With both spent and resets 30 and 90 seconds away, the wait is 90, since
        // after 30 the other budget would still be empty.
        if (!left.isEmpty() && left.toLongLong() > 0)
            continue;
        if (const std::optional<double> until = RateLimitWait::secondsUntilEpochMillis(response.header(reset), now))
            wait = std::max(wait.value_or(0.0), *until);
    }
    return wait;
}

} // namespace

QString webHost()
{
    return u"linear.app"_s;
}

QUrl endpoint()
{
    return Endpoints::appending(Endpoints::shared().linear, u"graphql");
}

void setClock(Clock *c)
{
    g_clock = c;
}

Clock &clock()
{
    return g_clock ? *g_clock : systemClock();
}

bool hasControlCharacter(const QString &token)
{
    // Tests for Unicode's control category, which includes the line breaks that would end a header
    // line early.
    return std::any_of(token.begin(), token.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QByteArray authorization(const QString &token)
{
    // A personal key goes into the header bare; other tokens need the "Bearer " scheme in front.
    if (token.startsWith(personalKeyPrefix))
        return token.toUtf8();
    return "Bearer " + token.toUtf8();
}

// Collects the codes of all errors but only the first text message, then tests the kinds in a
// fixed order where the earlier match wins. A FORBIDDEN code with status 200 gives missingScope;
// with status 403 it gives badToken, which makes perform() renew the token.
LinearError graphQLError(const QJsonArray &errors, int status)
{
    QStringList codes;
    std::optional<QString> message;
    for (const QJsonValue &item : errors) {
        const QJsonObject error = item.toObject();
        const QJsonValue extensions = error.value("extensions"_L1);
        if (extensions.isObject()) {
            const QJsonValue code = extensions.toObject().value("code"_L1);
            if (code.isString())
                codes.append(code.toString().toUpper());
        }
        const QJsonValue text = error.value("message"_L1);
        if (!message && text.isString())
            message = ForeignText::bounded(text.toString());
    }
    const QString said = message.value_or(u"Linear rejected the request."_s);
    // Matches parts of the upper-cased codes, so "ratelimited" is found by "RATELIMIT".
    const auto any = [&codes](std::initializer_list<QLatin1StringView> words) {
        for (const QString &code : codes)
            for (const QLatin1StringView word : words)
                if (code.contains(word))
                    return true;
        return false;
    };
    if (any({ "AUTHENTICATION"_L1, "UNAUTHENTICATED"_L1 }) || status == 401 || status == 403)
        return LinearError::badToken();
    if (any({ "RATELIMIT"_L1 }) || status == 429)
        return LinearError::rateLimited();
    if (any({ "FORBIDDEN"_L1, "PERMISSION"_L1 }))
        return LinearError::missingScope(said);
    if (any({ "NOT_FOUND"_L1, "ENTITY_NOT_FOUND"_L1 }))
        return LinearError::notFound();
    return LinearError::api(said);
}

// Looks at errors in the body before the status, because GraphQL can report a failure with status
// 200 and its codes say more than a bare 400. An answer with both errors and data counts as a
// failure, and the data is dropped.
Envelope parseEnvelope(int status, const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.isObject() ? document.object() : QJsonObject();
    if (!object.isEmpty()) {
        const QJsonValue errors = object.value("errors"_L1);
        if (errors.isArray()) {
            const QJsonArray list = errors.toArray();
            // An errors array that is empty or holds something other than objects is ignored,
            // leaving the status and the data to decide.
            const bool objects = !list.isEmpty()
                && std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isObject(); });
            if (objects)
                return graphQLError(list, status);
        }
    }
    if (status < 200 || status > 299) {
        if (status == 401 || status == 403)
            return LinearError::badToken();
        if (status == 429)
            return LinearError::rateLimited();
        const QString text = decodeUtf8(body).value_or(QString());
        return LinearError::http(status, ForeignText::bounded(text));
    }
    const QJsonValue data = object.value("data"_L1);
    // A body that is not JSON, or whose data is missing or null, ends as malformedResponse even
    // with status 200, so success always carries an object.
    if (!object.isEmpty() && data.isObject())
        return data.toObject();
    return LinearError::malformedResponse();
}

QCoro::Task<Envelope> send(QString query, QJsonObject variables, QString token, std::stop_token stop)
{
    // A credential that cannot be a header value is never sent.
    if (hasControlCharacter(token))
        co_return LinearError::badToken();
    HttpRequest request = HttpRequest::make(endpoint(), "POST");
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", authorization(token));
    request.setHeader("User-Agent", "Quorvel");
    QJsonObject body { { u"query"_s, query } };
    if (!variables.isEmpty())
        body.insert(u"variables"_s, variables);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // A read is sent once more after a transient failure; a mutation only after one that reached
    // no server, since Linear may have carried it out while its answer was lost. A rate limit is waited out as
    // Linear tells, at most twice and never longer than the bound; a refused request did nothing,
    // so writes are sent again as well.
    const bool writes = isMutation(query);
    // With the limit of two, rounds 0 and 1 sleep and send again, and a third rate-limited answer
    // is returned as the error. Each round has its own retry for transient failures.
    for (int waits = 0;; ++waits) {
        HttpReply reply;
        try {
            reply = co_await dataWithOneRetry(request, writes, stop);
        } catch (const CancelledError &) {
            throw;
        } catch (const TransportError &error) {
            co_return transportFailure(error);
        } catch (const std::exception &error) {
            co_return LinearError::api(u"Couldn't reach Linear: "_s + QString::fromUtf8(error.what()));
        }
        Envelope envelope = parseEnvelope(reply.response.status, reply.body);
        const auto *error = std::get_if<LinearError>(&envelope);
        if (!error || error->kind() != LinearError::Kind::rateLimited)
            co_return envelope;
        // Taken from the headers here because parseEnvelope() sees just the status and the body,
        // so its own error carries no wait.
        const std::optional<double> wait = rateLimitWait(reply.response, clock().wallNow());
        if (waits >= RateLimitWait::maxWaits || !RateLimitWait::isWaited(wait))
            co_return LinearError::rateLimited(wait);
        co_await clock().sleep(RateLimitWait::duration(wait), stop);
    }
}

QCoro::Task<QJsonObject> perform(QString query, QJsonObject variables, std::stop_token stop)
{
    LinearTokenStore &tokens = LinearTokenStore::shared();
    const QString token = co_await tokens.accessToken();
    // accessToken() is given no stop token, so a cancellation during that await is noticed here,
    // before anything is sent.
    throwIfCancelled(stop);
    Envelope first = co_await send(query, variables, token, stop);
    // Renews once: if the second send is refused too, its badToken error is thrown below instead
    // of starting another round. Sending a write again is fine here, since a request refused for
    // its token changed nothing.
    if (auto *error = std::get_if<LinearError>(&first); error && error->kind() == LinearError::Kind::badToken) {
        const QString renewed = co_await tokens.accessToken(token);
        throwIfCancelled(stop);
        first = co_await send(query, variables, renewed, stop);
    }
    if (auto *error = std::get_if<LinearError>(&first))
        throw *error;
    // The envelope holds the data object at this point, as the error case has just been thrown.
    co_return std::get<QJsonObject>(std::move(first));
}

} // namespace LinearClient
