/*
 * Reads from and writes to GitHub's REST API. A call builds its path and query, fetches the token
 * and passes an authorised request to `send`, which adds a cached entity tag, maps the status to a
 * Response or a thrown GitHubError, and stores the tagged bodies of keyed reads in the shared
 * ETagCache. Lists either stop after one page or follow the reply's next link through `getURL`, up
 * to `maxPages`. The JSON objects then go to parsers in GitHubRepoLogic and GitHubToolLogic, and
 * list entries those decline are left out. Coroutine parameters are taken by value because the
 * work can outlast the caller's arguments.
 */
#include "integrations/github/GitHubClient.h"

#include "account/KeychainStore.h"
#include "account/PrivacyRedactor.h"
#include "base/Endpoints.h"
#include "base/text/ForeignText.h"
#include "integrations/git/LocalRepoLogic.h"
#include "integrations/github/ETagCache.h"
#include "integrations/github/GitHubClientLogic.h"
#include "models/Transport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QUtf8StringView>

#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace GitHubClient {

namespace {

// Header names are compared without regard to case, as HTTP requires, and the first match wins.
// Latin-1 maps each byte to one character, so the conversion cannot fail. An absent header gives
// nullopt, while a present but empty one gives an empty text.
std::optional<QString> githubHeaderText(const HttpResponse &response, QByteArrayView name)
{
    for (const auto &[headerName, value] : response.headers) {
        if (QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(value);
    }
    return std::nullopt;
}

// Asks the keychain on each call instead of holding the token here, and throws missingToken before
// a request is built when there is none.
QString githubTokenOrThrow()
{
    const auto token = KeychainStore::readString(KeychainStore::githubTokenItem);
    if (!token)
        throw GitHubError::missingToken();
    return *token;
}

int githubPortOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
}

/// The elements of an array that holds only objects; malformedResponse for anything else.
QList<QJsonObject> githubObjectsOfArray(const QJsonArray &array)
{
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const QJsonValue &value : array) {
        // One element of another type fails the whole list. This is stricter than the parsers'
        // treatment of objects they decline, which are merely skipped.
        if (!value.isObject())
            throw GitHubError::malformedResponse();
        objects.append(value.toObject());
    }
    return objects;
}

/// The body as a JSON array of objects; malformedResponse for anything else.
QList<QJsonObject> githubObjectsOf(const QByteArray &data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        throw GitHubError::malformedResponse();
    return githubObjectsOfArray(document.array());
}

// The counterpart of githubObjectsOf for replies whose top level is an object: a single item, or a
// search answer that wraps its list in "items".
QJsonObject githubObjectOf(const QByteArray &data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw GitHubError::malformedResponse();
    return document.object();
}

// Accepts only an absolute http or https address with a host, parsed strictly. A "file:" address,
// a relative path or a value that is not a string gives nullopt, and the caller decides whether
// that is an error.
std::optional<QUrl> githubWebAddress(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return std::nullopt;
    return url;
}

// With `rest` left empty the result is the path of the repository itself, which is what
// `defaultBranch` reads.
QString githubRepoPath(const QString &owner, const QString &repo, const QString &rest = {})
{
    return repoPath(owner, repo, rest);
}

} // namespace

// Builds "/repos/<owner>/<name>" followed by `rest`, so "a", "b" and "/pulls" give
// "/repos/a/b/pulls". `rest` is appended unchecked and has to bring its own leading slash. A
// rejected name throws notFound before a request exists, just as if GitHub had not known the
// repository.
QString repoPath(const QString &owner, const QString &repo, const QString &rest)
{
    // Owner and name come from a repository's configuration or a model: outside input. A dot
    // segment or a slash would move the request (and its token) off the repository's path.
    if (!LocalRepoLogic::isRepoNamePart(owner) || !LocalRepoLogic::isRepoNamePart(repo))
        throw GitHubError::notFound();
    return u"/repos/"_s + owner + u'/' + repo + rest;
}

QUrl apiBaseURL()
{
    return Endpoints::shared().githubAPI;
}

// Compares scheme, host and effective port with the configured base; the path plays no part.
// `getURL` relies on this before it attaches the token to an address taken from a reply.
bool isOnAPIBase(const QUrl &url)
{
    const QUrl base = apiBaseURL();
    return url.isValid() && url.scheme().toLower() == base.scheme().toLower()
        && url.host().toLower() == base.host().toLower() && githubPortOf(url) == githubPortOf(base);
}

// `path` is plain, unencoded text and must not carry a query: in decoded mode a "?" or "%" in it
// is a literal character of the path. Parameters belong in `query`.
QUrl apiURL(const QString &path, const QueryItems &query)
{
    // A dot segment would be resolved on the way out, to another endpoint than the one named.
    const QStringList segments = path.split(u'/');
    if (segments.contains(u"."_s) || segments.contains(u".."_s))
        throw GitHubError::notFound();
    QUrl url = apiBaseURL();
    url.setPath(path.startsWith(u'/') ? path : u'/' + path, QUrl::DecodedMode);
    if (!query.isEmpty()) {
        // Encoded by hand so that "+", "&" and "=" inside a value stay literal.
        QByteArray text;
        // Pairs keep their order. For example, "q" with the value "a+b" followed by "per_page"
        // with "30" becomes "q=a%2Bb&per_page=30".
        for (const auto &[name, value] : query) {
            if (!text.isEmpty())
                text.append('&');
            text.append(QUrl::toPercentEncoding(name));
            text.append('=');
            text.append(QUrl::toPercentEncoding(value));
        }
        url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    }
    return url;
}

// Attaches the token to whatever `url` it is given, without checking the host. Callers must
// therefore pass an address made by `apiURL` or one that `isOnAPIBase` has accepted.
HttpRequest makeRequest(const QUrl &url, const QString &token)
{
    HttpRequest request = HttpRequest::make(url);
    request.request.setTransferTimeout(int(HttpRequest::defaultTimeout.count()));
    // A redirect is followed only within the same origin, so the token never leaves the API host.
    request.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader("Accept", "application/vnd.github+json");
    request.setHeader("X-GitHub-Api-Version", "2022-11-28");
    request.setHeader("User-Agent", "Quorvel");
    return request;
}

QString validationMessage(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return u"GitHub rejected the request (422)."_s;
    const QJsonObject object = document.object();
    const QJsonValue message = object.value(u"message"_s);
    const QString text = message.isString() ? ForeignText::bounded(message.toString()) : u"Validation failed."_s;
    QStringList collected;
    const QJsonValue errors = object.value(u"errors"_s);
    if (errors.isArray()) {
        for (const QJsonValue &error : errors.toArray()) {
            const QJsonValue detail = error.toObject().value(u"message"_s);
            // toObject() gives an empty object for an element that is not one, so such elements,
            // and errors without a message text, are passed over rather than failing the whole
            // description.
            if (error.isObject() && detail.isString())
                collected.append(ForeignText::bounded(detail.toString()));
        }
    }
    if (collected.isEmpty())
        return text;
    return ForeignText::bounded(QString(text + u" \u2014 "_s + collected.join(u"; "_s)));
}

// The one place where requests are sent and statuses are judged. With a `cacheKey` the request
// becomes conditional and a successful tagged body is stored under that key. Without one the cache
// is neither read nor written, which is how writes are sent. The same key must stand for the same
// URL, since the stored tag and body are reused for it.
QCoro::Task<Response> send(HttpRequest request, std::optional<QString> cacheKey, std::stop_token stop)
{
    if (cacheKey) {
        if (const auto cached = ETagCache::shared().entry(*cacheKey))
            request.setHeader("If-None-Match", cached->etag.toUtf8());
    }
    // A read is sent once more after a lost connection; a write exactly once.
    HttpReply reply;
    try {
        // The request is moved away here, so the conditional header has to be set before this
        // point.
        reply = co_await sendRetryingIdempotent(std::move(request), std::move(stop));
    } catch (const TransportError &failure) {
        // Only a connection lost after sending becomes noAnswer: the request may have reached
        // GitHub, so its effect is unknown. Other transport errors go on to the caller unchanged.
        if (failure.code() == TransportError::Code::lostAfterSending)
            throw GitHubError::noAnswer();
        throw;
    }
    const HttpResponse &head = reply.response;
    // Without a real HTTP status there is nothing for the mapping below to judge.
    if (head.status <= 0)
        throw GitHubError::malformedResponse();

    using K = GitHubClientLogic::Outcome::Kind;
    // The status alone does not settle the kind of outcome, so the rate-limit and retry headers
    // are passed along with it. The current time is supplied in UTC.
    const auto outcome = GitHubClientLogic::outcome(head.status, githubHeaderText(head, "x-ratelimit-remaining"),
        githubHeaderText(head, "retry-after"), githubHeaderText(head, "x-ratelimit-reset"),
        QDateTime::currentDateTimeUtc());
    // Taken from this reply's own headers even when the body later comes from the cache, because a
    // cache entry holds only the tag and the body. Paging after a 304 thus depends on the link
    // header of the 304.
    const std::optional<QUrl> nextPage = GitHubClientLogic::nextPageURL(githubHeaderText(head, "link"));

    switch (outcome.kind) {
    case K::success:
        if (cacheKey) {
            // A success without an entity tag leaves an earlier entry for the key as it was.
            if (const auto etag = githubHeaderText(head, "etag"))
                ETagCache::shared().store(*etag, reply.body, *cacheKey);
        }
        co_return Response { reply.body, nextPage };
    case K::notModified: {
        // A 304 makes sense only as the answer to a conditional request, and those are made only
        // for keyed reads.
        if (!cacheKey)
            throw GitHubError::malformedResponse();
        // Looked up again because the entry may have been evicted by other reads while this one
        // was waiting. In that case there is no body to return, and the call fails instead of
        // passing on an empty one.
        const auto cached = ETagCache::shared().entry(*cacheKey);
        if (!cached)
            throw GitHubError::malformedResponse();
        co_return Response { cached->data, nextPage };
    }
    case K::rateLimited:
        throw GitHubError::rateLimited(outcome.resetAt);
    case K::badToken:
        throw GitHubError::badToken();
    case K::forbidden:
        throw GitHubError::forbidden();
    case K::notFound:
        throw GitHubError::notFound();
    case K::validation:
        throw GitHubError::validation(validationMessage(reply.body));
    case K::other:
        break;
    }
    // The body becomes part of an error text, so bytes that are not valid UTF-8 are replaced by a
    // fixed phrase, and the rest passes through the redactor first.
    const QString text = QUtf8StringView(reply.body).isValidUtf8() ? QString::fromUtf8(reply.body) : u"unknown error"_s;
    throw GitHubError::http(head.status, PrivacyRedactor::redact(text));
}

// Reads a path under the API base. The token is fetched before the URL is built, so a missing
// token is reported ahead of a path that `apiURL` rejects.
QCoro::Task<Response> get(QString path, QueryItems query, std::optional<QString> cacheKey, std::stop_token stop)
{
    const QString token = githubTokenOrThrow();
    HttpRequest request = makeRequest(apiURL(path, query), token);
    co_return co_await send(std::move(request), std::move(cacheKey), std::move(stop));
}

// Reads a complete address, as found in a reply's next link. An address off the API base throws
// malformedResponse.
QCoro::Task<Response> getURL(QUrl url, std::optional<QString> cacheKey, std::stop_token stop)
{
    // Checked before the token is read, so that it never goes anywhere but the API base.
    if (!isOnAPIBase(url))
        throw GitHubError::malformedResponse();
    const QString token = githubTokenOrThrow();
    HttpRequest request = makeRequest(url, token);
    co_return co_await send(std::move(request), std::move(cacheKey), std::move(stop));
}

// Joins the pages of a list whose body is a bare JSON array. Each page has its own cache key:
// "label:0" for the first, "label:1" for the next. A failure on a later page throws and drops the
// pages already read, so a caller never gets a partial list because of an error.
QCoro::Task<QList<QJsonObject>> getAllPages(QString path, QueryItems query, QString label, std::stop_token stop)
{
    QList<QJsonObject> result;
    std::optional<QString> firstKey = label + u":0"_s;
    Response page = co_await get(path, query, std::move(firstKey), stop);
    for (int index = 0;; ++index) {
        result.append(githubObjectsOf(page.data));
        // `index` counts from 0, so `index + 1` is the number of pages read so far. When the limit
        // is reached the list ends there without an error, even if GitHub offers more.
        if (!page.nextPage || index + 1 >= maxPages)
            co_return result;
        std::optional<QString> key = label + u':' + QString::number(index + 1);
        // Copied out first, because `page` is overwritten by the result of the very call that uses
        // the address.
        QUrl next = *page.nextPage;
        page = co_await getURL(std::move(next), std::move(key), stop);
    }
}

// Sends JSON bytes without a cache key, so a write is never conditional and its reply is never
// stored. `patch` differs only in the method.
QCoro::Task<Response> post(QString path, QByteArray body, std::stop_token stop)
{
    const QString token = githubTokenOrThrow();
    HttpRequest request = makeRequest(apiURL(path, {}), token);
    request.method = "POST";
    request.body = std::move(body);
    co_return co_await send(std::move(request), std::nullopt, std::move(stop));
}

QCoro::Task<Response> patch(QString path, QByteArray body, std::stop_token stop)
{
    const QString token = githubTokenOrThrow();
    HttpRequest request = makeRequest(apiURL(path, {}), token);
    request.method = "PATCH";
    request.body = std::move(body);
    co_return co_await send(std::move(request), std::nullopt, std::move(stop));
}

// Lists the repositories the token's user owns or can reach as collaborator or organisation
// member, latest push first. The order is GitHub's and is kept through the paging.
QCoro::Task<QList<GitHubRepoLogic::RepoSummary>> listRepositories(std::stop_token stop)
{
    QueryItems query;
    query.append({ u"affiliation"_s, u"owner,collaborator,organization_member"_s });
    query.append({ u"sort"_s, u"pushed"_s });
    query.append({ u"direction"_s, u"desc"_s });
    query.append({ u"per_page"_s, u"100"_s });
    QString path = u"/user/repos"_s;
    QString label = u"repos:self"_s;
    const QList<QJsonObject> objects = co_await getAllPages(std::move(path), std::move(query), std::move(label), stop);
    QList<GitHubRepoLogic::RepoSummary> repos;
    for (const QJsonObject &object : objects) {
        if (auto repo = GitHubRepoLogic::RepoSummary::fromJson(object))
            repos.append(std::move(*repo));
    }
    co_return repos;
}

// Reads a single page of at most 30 hits and does not follow the next link. The query text is part
// of the cache key, so each distinct search takes its own cache slot.
QCoro::Task<QList<GitHubRepoLogic::RepoSummary>> searchRepositories(QString query, std::stop_token stop)
{
    QueryItems items;
    items.append({ u"q"_s, query });
    items.append({ u"sort"_s, u"updated"_s });
    items.append({ u"per_page"_s, u"30"_s });
    QString path = u"/search/repositories"_s;
    std::optional<QString> key = u"reposearch:"_s + query;
    const Response answer = co_await get(std::move(path), std::move(items), std::move(key), std::move(stop));
    const QJsonValue found = githubObjectOf(answer.data).value(u"items"_s);
    // A missing "items" is an undefined value, not an array, and so counts as malformed rather
    // than as no hits.
    if (!found.isArray())
        throw GitHubError::malformedResponse();
    const QList<QJsonObject> objects = githubObjectsOfArray(found.toArray());
    QList<GitHubRepoLogic::RepoSummary> repos;
    for (const QJsonObject &object : objects) {
        if (auto repo = GitHubRepoLogic::RepoSummary::fromJson(object))
            repos.append(std::move(*repo));
    }
    co_return repos;
}

// `defaultBranchName` takes no part in the request; it only guides the final ordering. An owner or
// name that is not a valid part throws notFound before anything is sent.
QCoro::Task<QList<GitHubRepoLogic::BranchSummary>> listBranches(
    QString owner, QString repo, QString defaultBranchName, std::stop_token stop)
{
    QueryItems query;
    query.append({ u"per_page"_s, u"100"_s });
    QString path = githubRepoPath(owner, repo, u"/branches"_s);
    QString label = u"branches:"_s + owner + u'/' + repo;
    const QList<QJsonObject> objects = co_await getAllPages(std::move(path), std::move(query), std::move(label), stop);
    QList<GitHubRepoLogic::BranchSummary> branches;
    for (const QJsonObject &object : objects) {
        if (auto branch = GitHubRepoLogic::BranchSummary::fromJson(object))
            branches.append(std::move(*branch));
    }
    co_return GitHubRepoLogic::orderBranches(std::move(branches), defaultBranchName);
}

// Answers nullopt whenever the branch cannot be learned, so callers need a fallback but no error
// handling for GitHub or transport failures.
QCoro::Task<std::optional<QString>> defaultBranch(QString owner, QString repo, std::stop_token stop)
{
    std::optional<Response> answer;
    try {
        // Built inside the try block so that a rejected owner or name also ends as nullopt.
        QString path = githubRepoPath(owner, repo);
        QueryItems none;
        answer = co_await get(std::move(path), std::move(none), std::nullopt, stop);
    } catch (const GitHubError &) {
        co_return std::nullopt;
    } catch (const TransportError &) {
        co_return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer->data);
    // Reading before the check below does no harm: a document that is not an object yields an
    // empty one, and the value is then undefined.
    const QJsonValue branch = document.object().value(u"default_branch"_s);
    if (!document.isObject() || !branch.isString())
        co_return std::nullopt;
    co_return branch.toString();
}

// GitHub's head filter wants "owner:branch", so owner "a" and branch "b" are sent as "a:b". The
// head branch is therefore looked for under the same owner as the repository. One uncached page is
// read, and the raw objects are returned.
QCoro::Task<QList<QJsonObject>> findOpenPulls(QString owner, QString repo, QString branch, std::stop_token stop)
{
    QueryItems query;
    query.append({ u"head"_s, owner + u':' + branch });
    query.append({ u"state"_s, u"open"_s });
    QString path = githubRepoPath(owner, repo, u"/pulls"_s);
    const Response answer = co_await get(std::move(path), std::move(query), std::nullopt, std::move(stop));
    co_return githubObjectsOf(answer.data);
}

QCoro::Task<std::optional<ExistingPR>> openPullRequestForBranch(
    QString owner, QString repo, QString branch, std::stop_token stop)
{
    const QList<QJsonObject> pulls = co_await findOpenPulls(owner, repo, branch, std::move(stop));
    if (pulls.isEmpty())
        co_return std::nullopt;
    // Only the first pull request is considered. If it is unusable the answer is nullopt, even
    // when others follow.
    const QJsonObject &first = pulls.front();
    const QJsonValue number = first.value(u"number"_s);
    const auto url = githubWebAddress(first.value(u"html_url"_s));
    // A number must be a whole number that a 64-bit integer holds exactly.
    const double value = number.toDouble();
    if (!number.isDouble() || !url || value != std::floor(value) || value < -9.007199254740992e15
        || value > 9.007199254740992e15)
        co_return std::nullopt;
    const QJsonValue title = first.value(u"title"_s);
    // A missing title becomes an empty text and is no reason to drop the pull request. The branch
    // is the caller's argument, not a value from the reply.
    co_return ExistingPR { qint64(value), *url, title.isString() ? title.toString() : QString(), branch };
}

// Reads one page of up to 100 issues, the most recently updated first. A null and an empty
// `assignee` both leave the filter out.
QCoro::Task<QList<GitHubToolLogic::IssueSummary>> listIssues(QString owner, QString repo,
    std::optional<QString> assignee, GitHubToolLogic::StateFilter state, std::stop_token stop)
{
    const QString stateText = GitHubToolLogic::stateRaw(state);
    QueryItems query;
    query.append({ u"state"_s, stateText });
    query.append({ u"sort"_s, u"updated"_s });
    query.append({ u"direction"_s, u"desc"_s });
    query.append({ u"per_page"_s, u"100"_s });
    if (assignee && !assignee->isEmpty())
        query.append({ u"assignee"_s, *assignee });
    const QString slug = owner + u'/' + repo;
    // State and assignee are part of the key because they change the answer; without them one
    // filter's body could be returned for another. The multi-argument arg() replaces all places in
    // one pass, so a "%1" inside a value is not expanded again.
    std::optional<QString> key = u"issues:%1:%2:%3"_s.arg(slug, stateText, assignee.value_or(u"*"_s));
    QString path = githubRepoPath(owner, repo, u"/issues"_s);
    const Response answer = co_await get(std::move(path), std::move(query), std::move(key), std::move(stop));
    QList<GitHubToolLogic::IssueSummary> issues;
    for (const QJsonObject &object : githubObjectsOf(answer.data)) {
        if (auto issue = GitHubToolLogic::parseIssue(object, slug))
            issues.append(std::move(*issue));
    }
    co_return issues;
}

// Shared by the discussion and review reads. The comments come back in the order GitHub sent them,
// and sorting is left to the caller.
QCoro::Task<QList<GitHubToolLogic::CommentEntry>> fetchComments(QString path, QString label, std::stop_token stop)
{
    QueryItems query;
    query.append({ u"per_page"_s, u"100"_s });
    const QList<QJsonObject> objects = co_await getAllPages(std::move(path), std::move(query), std::move(label), stop);
    QList<GitHubToolLogic::CommentEntry> comments;
    for (const QJsonObject &object : objects) {
        if (auto comment = GitHubToolLogic::parseComment(object))
            comments.append(std::move(*comment));
    }
    co_return comments;
}

// The label is the same one `pullRequestComments` uses for its discussion part. Both read the same
// path with the same query, so they can share cache entries.
QCoro::Task<QList<GitHubToolLogic::CommentEntry>> issueComments(
    QString owner, QString repo, qint64 number, std::stop_token stop)
{
    const QString slug = owner + u'/' + repo + u'#' + QString::number(number);
    QString path = githubRepoPath(owner, repo, u"/issues/%1/comments"_s.arg(number));
    QList<GitHubToolLogic::CommentEntry> comments
        = co_await fetchComments(std::move(path), u"issuecomments:"_s + slug, std::move(stop));
    GitHubToolLogic::sortComments(comments);
    co_return comments;
}

QCoro::Task<QList<GitHubToolLogic::CommentEntry>> pullRequestComments(
    QString owner, QString repo, qint64 number, std::stop_token stop)
{
    const QString slug = owner + u'/' + repo + u'#' + QString::number(number);
    // Both reads start before either is awaited; the review read is stopped when the first fails.
    std::stop_source reviewStop;
    // Passes the caller's stop on to the review read, which has its own source so that it can also
    // be stopped alone. The callback is declared after `reviewStop` and so is destroyed first,
    // which means it cannot run on a source that is gone.
    std::stop_callback linked(stop, [&reviewStop] { reviewStop.request_stop(); });
    auto discussion = fetchComments(
        githubRepoPath(owner, repo, u"/issues/%1/comments"_s.arg(number)), u"issuecomments:"_s + slug, stop);
    auto inline_ = fetchComments(githubRepoPath(owner, repo, u"/pulls/%1/comments"_s.arg(number)),
        u"reviewcomments:"_s + slug, reviewStop.get_token());
    QList<GitHubToolLogic::CommentEntry> comments;
    // The error is kept in a variable because C++ does not allow co_await inside a catch handler,
    // and the review read still has to be awaited.
    std::exception_ptr failure;
    try {
        comments = co_await discussion;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reviewStop.request_stop();
        try {
            // Waits for the stopped read to end before leaving. Its own error is dropped so that
            // the caller sees the failure that came first in this sequence.
            co_await inline_;
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    // Reached only when the discussion was read. A failure of the review read is thrown from here,
    // so the result is both parts or an error, never one part alone.
    const QList<GitHubToolLogic::CommentEntry> review = co_await inline_;
    comments.append(review);
    // The two lists were merely placed one after the other; sorting merges them into one
    // conversation.
    GitHubToolLogic::sortComments(comments);
    co_return comments;
}

// `state` goes into both the query and the label, so lists for different states are cached apart.
QCoro::Task<QList<GitHubToolLogic::PullRequestSummary>> listPullRequests(
    QString owner, QString repo, GitHubToolLogic::StateFilter state, std::stop_token stop)
{
    const QString stateText = GitHubToolLogic::stateRaw(state);
    QueryItems query;
    query.append({ u"state"_s, stateText });
    query.append({ u"sort"_s, u"updated"_s });
    query.append({ u"direction"_s, u"desc"_s });
    query.append({ u"per_page"_s, u"100"_s });
    const QString slug = owner + u'/' + repo;
    QString path = githubRepoPath(owner, repo, u"/pulls"_s);
    QString label = u"pulls:%1:%2"_s.arg(slug, stateText);
    const QList<QJsonObject> objects = co_await getAllPages(std::move(path), std::move(query), std::move(label), stop);
    QList<GitHubToolLogic::PullRequestSummary> pulls;
    for (const QJsonObject &object : objects) {
        if (auto pull = GitHubToolLogic::parsePullRequest(object, slug))
            pulls.append(std::move(*pull));
    }
    co_return pulls;
}

// Pages by hand because a search answer is an object with an "items" array, while `getAllPages`
// expects a bare array. The page limit and the numbering of cache keys follow the same scheme: the
// first page ends in ":0", the next in ":1".
QCoro::Task<QList<GitHubToolLogic::PullRequestSummary>> searchPullRequests(QString query, std::stop_token stop)
{
    QList<GitHubToolLogic::PullRequestSummary> found;
    QueryItems items;
    items.append({ u"q"_s, query });
    items.append({ u"per_page"_s, u"100"_s });
    std::optional<QString> firstKey = u"search:%1:0"_s.arg(query);
    Response page = co_await get(u"/search/issues"_s, std::move(items), std::move(firstKey), stop);
    for (int index = 0;; ++index) {
        const QJsonValue itemsValue = githubObjectOf(page.data).value(u"items"_s);
        if (!itemsValue.isArray())
            throw GitHubError::malformedResponse();
        for (const QJsonObject &object : githubObjectsOfArray(itemsValue.toArray())) {
            if (auto pull = GitHubToolLogic::parseSearchPullRequest(object))
                found.append(std::move(*pull));
        }
        if (!page.nextPage || index + 1 >= maxPages)
            co_return found;
        std::optional<QString> key = u"search:%1:%2"_s.arg(query).arg(index + 1);
        QUrl next = *page.nextPage;
        page = co_await getURL(std::move(next), std::move(key), stop);
    }
}

// Gives an empty summary when there is no commit to ask about, and also when the read fails, so a
// caller cannot tell "no checks" from "checks unavailable". One page of up to 100 runs is
// summarised.
QCoro::Task<GitHubToolLogic::CheckSummary> checkSummary(
    QString owner, QString repo, std::optional<QString> sha, std::stop_token stop)
{
    if (!sha || sha->isEmpty())
        co_return GitHubToolLogic::CheckSummary {};
    std::optional<Response> answer;
    try {
        QueryItems query;
        query.append({ u"per_page"_s, u"100"_s });
        std::optional<QString> key = u"checks:%1/%2:%3"_s.arg(owner, repo, *sha);
        QString path = githubRepoPath(owner, repo, u"/commits/%1/check-runs"_s.arg(*sha));
        answer = co_await get(std::move(path), std::move(query), std::move(key), std::move(stop));
    } catch (const GitHubError &) {
        co_return GitHubToolLogic::CheckSummary {};
    } catch (const TransportError &) {
        co_return GitHubToolLogic::CheckSummary {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer->data);
    // The body is parsed outside the try block, so a reply that is not an object is turned into
    // the empty summary here.
    if (!document.isObject())
        co_return GitHubToolLogic::CheckSummary {};
    co_return GitHubToolLogic::summarizeCheckRuns(document.object());
}

// Follows the same rule as `checkSummary`: GitHub and transport errors end as an empty summary.
// Since `getAllPages` also parses the pages, a malformed body or a failure on a later page is
// covered by the same handlers.
QCoro::Task<GitHubToolLogic::ReviewSummary> reviewSummary(
    QString owner, QString repo, qint64 number, std::stop_token stop)
{
    std::optional<QList<QJsonObject>> reviews;
    try {
        QueryItems query;
        query.append({ u"per_page"_s, u"100"_s });
        QString path = githubRepoPath(owner, repo, u"/pulls/%1/reviews"_s.arg(number));
        QString label = u"reviews:%1/%2#%3"_s.arg(owner, repo).arg(number);
        reviews = co_await getAllPages(std::move(path), std::move(query), std::move(label), std::move(stop));
    } catch (const GitHubError &) {
        co_return GitHubToolLogic::ReviewSummary {};
    } catch (const TransportError &) {
        co_return GitHubToolLogic::ReviewSummary {};
    }
    co_return GitHubToolLogic::summarizeReviews(*reviews);
}

// The pull request itself must be readable, or the call throws. Checks and reviews are extras
// whose GitHub and transport failures merely leave their part empty.
QCoro::Task<GitHubToolLogic::PullRequestDetail> pullRequestDetail(
    QString owner, QString repo, qint64 number, std::stop_token stop)
{
    const QString slug = owner + u'/' + repo;
    std::optional<QString> key = u"pr:%1#%2"_s.arg(slug).arg(number);
    QString path = githubRepoPath(owner, repo, u"/pulls/%1"_s.arg(number));
    const Response answer = co_await get(std::move(path), QueryItems {}, std::move(key), stop);
    const QJsonObject pull = githubObjectOf(answer.data);
    std::optional<QString> sha;
    // A missing "head" gives an empty object and thus no text, so `sha` stays unset and
    // `checkSummary` returns at once without a request.
    if (const QJsonValue head = pull.value(u"head"_s).toObject().value(u"sha"_s); head.isString())
        sha = head.toString();
    // QCoro tasks start when they are called, so both reads are under way before the first is
    // awaited. The pull request had to come first because the checks need its head commit.
    auto checksTask = checkSummary(owner, repo, sha, stop);
    auto reviewsTask = reviewSummary(owner, repo, number, stop);
    const GitHubToolLogic::CheckSummary checks = co_await checksTask;
    const GitHubToolLogic::ReviewSummary reviews = co_await reviewsTask;
    auto detail = GitHubToolLogic::parsePullRequestDetail(pull, slug, checks, reviews);
    if (!detail)
        throw GitHubError::malformedResponse();
    co_return std::move(*detail);
}

// Reads one page of up to `pageSize` commits made since the given time. Without `branch` the
// parameter is omitted, and GitHub uses the repository's default branch.
QCoro::Task<QList<GitHubToolLogic::CommitSummary>> listCommits(QString owner, QString repo,
    std::optional<QString> branch, QDateTime since, int pageSize, std::stop_token stop)
{
    // Converted to UTC so that the text carries its zone: 10:00 at +02:00 is sent as 08:00 with a
    // trailing "Z". The format stops at whole seconds, and the text is also part of the cache key.
    const QString sinceText = since.toUTC().toString(Qt::ISODate);
    QueryItems query;
    query.append({ u"since"_s, sinceText });
    query.append({ u"per_page"_s, QString::number(pageSize) });
    if (branch)
        query.append({ u"sha"_s, *branch });
    const QString slug = owner + u'/' + repo;
    std::optional<QString> key
        = u"commits:%1:%2:%3:%4"_s.arg(slug, branch.value_or(u"default"_s), sinceText, QString::number(pageSize));
    QString path = githubRepoPath(owner, repo, u"/commits"_s);
    const Response answer = co_await get(std::move(path), std::move(query), std::move(key), std::move(stop));
    QList<GitHubToolLogic::CommitSummary> commits;
    for (const QJsonObject &object : githubObjectsOf(answer.data)) {
        if (auto commit = GitHubToolLogic::parseCommit(object, slug))
            commits.append(std::move(*commit));
    }
    co_return commits;
}

// Posts `object` to a path the caller has built and returns the web address of what was created.
// The malformedResponse for a missing address comes after GitHub accepted the request, so at that
// point the item may already exist.
QCoro::Task<QUrl> createItem(QString path, QJsonObject object, std::stop_token stop)
{
    QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const Response answer = co_await post(std::move(path), std::move(body), std::move(stop));
    const auto url = githubWebAddress(githubObjectOf(answer.data).value(u"html_url"_s));
    if (!url)
        throw GitHubError::malformedResponse();
    co_return *url;
}

// Sends only the "state" field, so the other fields of the issue stay as they are. The text is
// passed on unchecked, and the reply body is ignored: returning without an exception is the sign
// of success.
QCoro::Task<void> setIssueState(QString owner, QString repo, qint64 number, QString state, std::stop_token stop)
{
    const QJsonObject body { { u"state"_s, state } };
    QString path = githubRepoPath(owner, repo, u"/issues/"_s + QString::number(number));
    QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    co_await patch(std::move(path), std::move(bytes), std::move(stop));
}

} // namespace GitHubClient
