/*
 * Talks to the Slack Web API and turns its replies into the plain values callers use. A call takes
 * the token from the keychain, builds a request in get() or post() and goes through send(), which
 * maps failures to SlackError and waits out short rate limits; paginate() strings several gets
 * together for listings. User names live in one process-wide cache that userNames() fills and
 * resolveUserNames() extends. plainText() takes such a name map to make Slack markup readable, in
 * a single scan or, where brackets nest, by one rule after another.
 */
#include "integrations/slack/SlackClient.h"

#include "integrations/slack/SlackToolLogic.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/text/ForeignText.h"
#include "models/Transport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace SlackClient {

namespace {

// Not owned: an installed clock must stay alive until setClock() replaces it, because clock()
// hands out a reference to it. Null means the system clock.
Clock *installedClock = nullptr;

Clock &clock()
{
    return installedClock ? *installedClock : systemClock();
}

// The names map goes from user ID to the name shown; the directory is a flat list of the name
// forms of the members, read by vocabulary(). The fill time belongs to the last successful
// "users.list" run and stays unset before it; names added one by one do not move it.
struct UserCache {
    QHash<QString, QString> names;
    QStringList directory;
    std::optional<QDateTime> filledAt;
};

UserCache &userCache()
{
    static UserCache cache;
    return cache;
}

// Counts sends, not resends: three attempts leave room for two waits between them.
constexpr int maxAttempts = 3;
// Seconds, used when a rate-limited reply names no readable wait.
constexpr double defaultRateWait = 2;
// Seconds. A longer wait is not slept at all: send() throws at once, and the error carries the
// wait for the caller.
constexpr double longestRateWait = 15;
// Bounds a listing whose cursors keep coming. With pages of 200 it allows 15 * 200 = 3000 items,
// the count resolveChannelID() asks for.
constexpr int maxPageRequests = 15;

// Reads the keychain on each call, so a changed token applies from the next request. A stored
// value of nothing but whitespace counts as missing, and the trimming keeps a stray line break out
// of the Authorization header.
QString token()
{
    const std::optional<QString> stored = KeychainStore::readString(QString(KeychainStore::slackTokenItem));
    if (!stored || stored->trimmed().isEmpty())
        throw SlackError::of(SlackError::Kind::missingToken);
    return stored->trimmed();
}

QUrl methodURL(const QString &method)
{
    return Endpoints::appending(Endpoints::shared().slack, method);
}

// None covers both a body that does not parse and valid JSON whose top level is not an object,
// such as an array.
std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Strict on purpose of shape: a missing key arrives as an undefined value, which is not an array
// and throws, while an empty array gives an empty list. One element that is not an object fails
// the whole reply.
QList<QJsonObject> objectsOf(const QJsonValue &value)
{
    if (!value.isArray())
        throw SlackError::of(SlackError::Kind::malformedResponse);
    QList<QJsonObject> objects;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject())
            throw SlackError::of(SlackError::Kind::malformedResponse);
        objects.append(item.toObject());
    }
    return objects;
}

// The fallback stands in for a missing or non-string value; an empty string is a string and comes
// back as it is.
QString textOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// A pair is left out when its name is empty, whatever its value; the first pair is added
// unconditionally.
Query pairs(const QString &n1, const QString &v1, const QString &n2 = {}, const QString &v2 = {},
    const QString &n3 = {}, const QString &v3 = {})
{
    Query query;
    query.append({ n1, v1 });
    if (!n2.isEmpty())
        query.append({ n2, v2 });
    if (!n3.isEmpty())
        query.append({ n3, v3 });
    return query;
}

// The text is escaped here, so callers pass it raw; escaping it beforehand would show the entities
// to readers. An empty thread timestamp is treated like none, which makes the message a top-level
// post.
QJsonObject postBody(const QString &channel, const QString &text, const std::optional<QString> &threadTS)
{
    QJsonObject body;
    body.insert(u"channel"_s, channel);
    body.insert(u"text"_s, escapedForPosting(text));
    if (threadTS && !threadTS->isEmpty())
        body.insert(u"thread_ts"_s, *threadTS);
    return body;
}

Query channelListQuery()
{
    return pairs(u"types"_s, u"public_channel,private_channel"_s, u"exclude_archived"_s, u"true"_s);
}

/// The new name map and directory of a "users.list" fill.
std::pair<QHash<QString, QString>, QStringList> directoryOf(const QList<QJsonObject> &members)
{
    // Members without a string ID are skipped entirely. The others get one entry in the map, the
    // name displayName() picks, but up to three in the directory, so that a person can be matched
    // by handle, display name or real name.
    QHash<QString, QString> names;
    QStringList directory;
    for (const QJsonObject &member : members) {
        const QJsonValue id = member.value(u"id"_s);
        if (!id.isString())
            continue;
        names.insert(id.toString(), displayName(member));
        const QJsonObject profile = member.value(u"profile"_s).toObject();
        const QJsonValue fields[]
            = { member.value(u"name"_s), profile.value(u"display_name"_s), profile.value(u"real_name"_s) };
        for (const QJsonValue &value : fields)
            if (value.isString())
                directory.append(value.toString());
    }
    return { names, directory };
}

} // namespace

// Null brings the system clock back. The clock drives both the rate-limit waits and the age of the
// user cache.
void setClock(Clock *clock)
{
    installedClock = clock;
}

std::optional<double> retryAfterSeconds(const QByteArray &header)
{
    bool ok = false;
    const double seconds = QString::fromLatin1(header).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

// Maps Slack's error codes to kinds the callers can tell apart; the object is read just for the
// scope named in "needed". A code without a case of its own is quoted in the message, so the
// caller has to bound it first, as the overload below does.
SlackError error(const QString &code, const QJsonObject &json)
{
    static const QSet<QString> badTokenCodes { u"not_authed"_s, u"invalid_auth"_s, u"token_revoked"_s,
        u"token_expired"_s, u"account_inactive"_s };
    if (badTokenCodes.contains(code))
        return SlackError::of(SlackError::Kind::badToken);
    if (code == u"missing_scope") {
        const QJsonValue needed = json.value(u"needed"_s);
        return SlackError::missingScope(
            needed.isString() ? std::optional(ForeignText::bounded(needed.toString())) : std::nullopt);
    }
    if (code == u"channel_not_found")
        return SlackError::of(SlackError::Kind::channelNotFound);
    if (code == u"not_in_channel")
        return SlackError::of(SlackError::Kind::notInChannel);
    if (code == u"is_archived")
        return SlackError::api(u"That channel is archived, so it can't take new messages."_s);
    if (code == u"msg_too_long")
        return SlackError::api(u"That message is too long for Slack \u2014 trim it and try again."_s);
    // The wait is not known from the code alone; the overload below adds it when the reply's
    // header gave one.
    if (code == u"ratelimited" || code == u"rate_limited")
        return SlackError::rateLimited(std::nullopt);
    return SlackError::api(u"Slack rejected the request ("_s + code + u")."_s);
}

// None means success. The status is judged before the body because a 429 or a 5xx may come with a
// body that is not JSON, which would otherwise be reported as a malformed response.
std::optional<SlackError> error(int status, const std::optional<QJsonObject> &json, std::optional<double> retryAfter)
{
    if (status == 429)
        return SlackError::rateLimited(retryAfter);
    if (status >= 500)
        return SlackError::http(status, u"Slack is having trouble. Try again shortly."_s);
    if (!json)
        return SlackError::of(SlackError::Kind::malformedResponse);
    // Slack reports most failures with status 200 and "ok": false, so the status proves nothing.
    // Anything but a true boolean, a missing field included, is a failure; without an error text
    // it becomes "unknown_error".
    if (json->value(u"ok"_s) == QJsonValue(true))
        return std::nullopt;
    SlackError failure = error(ForeignText::bounded(textOr(*json, u"error"_s, u"unknown_error"_s)), *json);
    // A "ratelimited" answer names its wait in Retry-After, as a 429 does.
    if (failure.kind() == SlackError::Kind::rateLimited && retryAfter)
        return SlackError::rateLimited(retryAfter);
    return failure;
}

// Loops until a reply succeeds, fails for good or has used up its attempts. Just a rate-limited
// reply leads to another round: Slack has then refused the request, so sending it again does not
// repeat an action, not even for a post.
QCoro::Task<QJsonObject> send(HttpRequest request, std::stop_token stop)
{
    for (int attempt = 1;; ++attempt) {
        HttpReply reply;
        try {
            // GETs are resent once after a lost connection (and logged); a post is sent exactly
            // once, its lost answer an uncertain outcome.
            reply = co_await sendRetryingIdempotent(request, stop);
        } catch (const TransportError &failure) {
            // A stop can surface as a transport failure; this check reports it as a cancellation
            // and not as a network error.
            throwIfCancelled(stop);
            throw SlackError::transport(failure);
        }
        const std::optional<QJsonObject> json = jsonObject(reply.body);
        const std::optional<double> retryAfter = retryAfterSeconds(reply.response.header("Retry-After"));
        const std::optional<SlackError> failure = error(reply.response.status, json, retryAfter);
        if (!failure) {
            // error() has already turned an unreadable body into a failure, so this just guards
            // the dereference below.
            if (!json)
                throw SlackError::of(SlackError::Kind::malformedResponse);
            co_return *json;
        }
        // On the third rate-limited reply the error is thrown without a further wait, since no
        // send would follow it.
        if (failure->kind() != SlackError::Kind::rateLimited || attempt >= maxAttempts)
            throw *failure;
        const double wait = failure->retryAfter().value_or(defaultRateWait);
        if (wait > longestRateWait)
            throw *failure;
        // The wait is at most 15 seconds here and not negative, so the conversion cannot overflow:
        // 2 seconds become 2000000000 nanoseconds. The sleep takes the stop token so that a
        // cancelled call need not sit out the wait.
        co_await clock().sleep(std::chrono::nanoseconds(qint64(std::llround(wait * 1e9))), stop);
    }
}

QCoro::Task<QJsonObject> get(QString method, Query query, std::stop_token stop)
{
    // Read first, so a missing token throws before a request is built.
    const QString bearer = token();
    QUrl url = methodURL(method);
    if (!query.isEmpty()) {
        // Gives the same parameters the same URL in whatever order callers added them; being
        // stable, the sort keeps repeated names in their given order.
        std::stable_sort(query.begin(), query.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList parts;
        for (const auto &[name, value] : std::as_const(query))
            parts.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
                + QString::fromLatin1(QUrl::toPercentEncoding(value)));
        // The parts are already encoded, and strict mode takes them as such instead of repairing
        // them.
        url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    }
    if (!url.isValid())
        throw SlackError::of(SlackError::Kind::malformedResponse);
    HttpRequest request = HttpRequest::make(url);
    request.setHeader("Authorization", "Bearer " + bearer.toUtf8());
    request.setHeader("User-Agent", "Quorvel");
    const QJsonObject reply = co_await send(std::move(request), std::move(stop));
    co_return reply;
}

QCoro::Task<QJsonObject> post(QString method, QJsonObject body, std::stop_token stop)
{
    const QString bearer = token();
    HttpRequest request
        = HttpRequest::make(methodURL(method), "POST", QJsonDocument(body).toJson(QJsonDocument::Compact));
    request.setHeader("Authorization", "Bearer " + bearer.toUtf8());
    request.setHeader("Content-Type", "application/json; charset=utf-8");
    request.setHeader("User-Agent", "Quorvel");
    const QJsonObject reply = co_await send(std::move(request), std::move(stop));
    co_return reply;
}

// Follows "next_cursor" from page to page and returns at most maxItems items in the order
// received. An error on a later page throws and drops the pages already collected.
QCoro::Task<QList<QJsonObject>> paginate(
    QString method, Query query, QString itemsKey, int pageSize, int maxItems, std::stop_token stop)
{
    QList<QJsonObject> collected;
    QString cursor;
    QSet<QString> seenCursors;
    for (int requests = 1;; ++requests) {
        Query page = query;
        // Asks for no more than is still needed: for 250 items in pages of 200 the limits are 200,
        // then 50. The inner max keeps the limit at 1 or more.
        const int wanted = std::min(pageSize, std::max(1, maxItems - int(collected.size())));
        page.append({ u"limit"_s, QString::number(wanted) });
        // The first request has no cursor yet and leaves the parameter out.
        if (requests > 1)
            page.append({ u"cursor"_s, cursor });
        const QJsonObject reply = co_await get(method, page, stop);
        collected.append(objectsOf(reply.value(itemsKey)));
        // A missing "response_metadata" or cursor reads as an empty string, which ends the loop as
        // the last page does.
        cursor = reply.value(u"response_metadata"_s).toObject().value(u"next_cursor"_s).toString();
        // A cursor given before would only fetch a page already read.
        if (collected.size() >= maxItems || cursor.isEmpty() || requests >= maxPageRequests
            || seenCursors.contains(cursor))
            break;
        seenCursors.insert(cursor);
    }
    // A page may hold more items than its limit asked for, so the promised maximum is enforced
    // here.
    if (collected.size() > maxItems)
        collected.resize(maxItems);
    co_return collected;
}

// None without a string ID and name, as the lookups below rely on both. The default for membership
// applies when the reply has no boolean "is_member".
std::optional<Channel> channel(const QJsonObject &json, bool isMemberDefault)
{
    const QJsonValue id = json.value(u"id"_s);
    const QJsonValue name = json.value(u"name"_s);
    if (!id.isString() || !name.isString())
        return std::nullopt;
    Channel channel;
    channel.id = id.toString();
    channel.name = name.toString();
    const QJsonValue topic = json.value(u"topic"_s).toObject().value(u"value"_s);
    // An empty topic is stored as no topic.
    if (topic.isString() && !topic.toString().isEmpty())
        channel.topic = topic.toString();
    const QJsonValue isPrivate = json.value(u"is_private"_s);
    channel.isPrivate = isPrivate.isBool() && isPrivate.toBool();
    const QJsonValue isMember = json.value(u"is_member"_s);
    channel.isMember = isMember.isBool() ? isMember.toBool() : isMemberDefault;
    return channel;
}

// Reduces the forms a user may give to a bare name or ID: "#general" becomes "general", and a
// message link ending in "/archives/C0123ABC/p17" becomes "C0123ABC". None for a blank reference
// or a lone "#".
std::optional<QString> normalizedChannelReference(const QString &reference)
{
    QString text = reference.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype archives = text.indexOf(u"/archives/"_s);
    if (archives >= 0) {
        // The offset 10 is the length of "/archives/". Empty parts are skipped, so with nothing
        // after it the text stays whole.
        const QStringList pieces = text.mid(archives + 10).split(u'/', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            text = pieces.first();
    }
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The first match in list order wins; case is ignored, so "General" finds "general".
std::optional<Channel> channel(const QString &name, const QList<Channel> &channels)
{
    for (const Channel &candidate : channels)
        if (candidate.name.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    return std::nullopt;
}

QCoro::Task<QList<Channel>> listChannels(int limit, bool membersOnly, std::stop_token stop)
{
    // The first method lists just the channels the user has joined, which is why membersOnly also
    // serves as the membership default when items lack the field.
    const QString method = membersOnly ? u"users.conversations"_s : u"conversations.list"_s;
    const QList<QJsonObject> items
        = co_await paginate(method, channelListQuery(), u"channels"_s, 200, std::max(1, limit), stop);
    QList<Channel> channels;
    // Items that cannot be read as a channel are dropped, so the result can be shorter than the
    // limit.
    for (const QJsonObject &item : items)
        if (auto read = channel(item, membersOnly))
            channels.append(*read);
    std::stable_sort(
        channels.begin(), channels.end(), [](const Channel &a, const Channel &b) { return a.name < b.name; });
    co_return channels;
}

QCoro::Task<QString> resolveChannelID(QString reference, std::stop_token stop)
{
    const std::optional<QString> normalized = normalizedChannelReference(reference);
    if (!normalized)
        throw SlackError::of(SlackError::Kind::channelNotFound);
    // Something shaped like an ID is returned unchecked and without a request; a wrong one shows
    // up as an error in the call that uses it.
    if (SlackToolLogic::looksLikeSlackID(*normalized))
        co_return *normalized;
    try {
        // The user's own channels come first: the list is usually shorter, and a match there saves
        // the full listing.
        const QList<Channel> mine = co_await listChannels(1000, true, stop);
        if (const auto found = channel(*normalized, mine))
            co_return found->id;
    } catch (const SlackError &) {
        // The full listing below decides.
    }
    // The handler above also swallows a SlackError that came with a stop; without this check a
    // cancelled call would begin the larger listing.
    throwIfCancelled(stop);
    const QList<Channel> all = co_await listChannels(3000, false, stop);
    if (const auto found = channel(*normalized, all))
        co_return found->id;
    throw SlackError::of(SlackError::Kind::channelNotFound);
}

QCoro::Task<Identity> authTest(std::stop_token stop)
{
    const QJsonObject reply = co_await get(u"auth.test"_s, {}, std::move(stop));
    const QJsonValue userID = reply.value(u"user_id"_s);
    // The user ID is the one field without a fallback; the two names are for display and get
    // neutral words.
    if (!userID.isString())
        throw SlackError::of(SlackError::Kind::malformedResponse);
    co_return Identity { userID.toString(), textOr(reply, u"user"_s, u"you"_s),
        textOr(reply, u"team"_s, u"your workspace"_s) };
}

// One request without paging: the limit is held to 1 through 200, so asking for 500 gives at most
// 200 messages.
QCoro::Task<QList<QJsonObject>> history(QString channel, int limit, std::stop_token stop)
{
    Query query = pairs(u"channel"_s, channel, u"limit"_s, QString::number(std::clamp(limit, 1, 200)));
    const QJsonObject reply = co_await get(u"conversations.history"_s, std::move(query), std::move(stop));
    co_return objectsOf(reply.value(u"messages"_s));
}

// The timestamp names the message whose thread is read; the limit is held to the same range as in
// history().
QCoro::Task<QList<QJsonObject>> replies(QString channel, QString ts, int limit, std::stop_token stop)
{
    Query query = pairs(u"channel"_s, channel, u"ts"_s, ts, u"limit"_s, QString::number(std::clamp(limit, 1, 200)));
    const QJsonObject reply = co_await get(u"conversations.replies"_s, std::move(query), std::move(stop));
    co_return objectsOf(reply.value(u"messages"_s));
}

std::optional<SearchHit> searchHit(const QJsonObject &json)
{
    // The timestamp identifies the message, so a match without one is dropped. The other fields
    // fall back to placeholder words, or to an empty string for the channel ID and text.
    const QJsonValue ts = json.value(u"ts"_s);
    if (!ts.isString())
        return std::nullopt;
    SearchHit hit;
    hit.timestamp = ts.toString();
    const QJsonObject channel = json.value(u"channel"_s).toObject();
    hit.channelName = textOr(channel, u"name"_s, u"unknown"_s);
    hit.channelID = textOr(channel, u"id"_s, QString());
    hit.author = textOr(json, u"username"_s, u"someone"_s);
    hit.text = textOr(json, u"text"_s, QString());
    if (const QJsonValue link = json.value(u"permalink"_s); link.isString())
        hit.permalink = link.toString();
    return hit;
}

QCoro::Task<QList<SearchHit>> searchMessages(QString query, int count, std::stop_token stop)
{
    Query parameters
        = pairs(u"query"_s, query, u"count"_s, QString::number(std::clamp(count, 1, 100)), u"sort"_s, u"score"_s);
    const QJsonObject reply = co_await get(u"search.messages"_s, std::move(parameters), std::move(stop));
    const QJsonValue messages = reply.value(u"messages"_s);
    // The matches sit one level down, in "messages.matches"; both levels are checked, so a reply
    // of another shape throws instead of passing for no results.
    if (!messages.isObject())
        throw SlackError::of(SlackError::Kind::malformedResponse);
    QList<SearchHit> hits;
    for (const QJsonObject &match : objectsOf(messages.toObject().value(u"matches"_s)))
        if (auto hit = searchHit(match))
            hits.append(*hit);
    co_return hits;
}

QCoro::Task<std::optional<QString>> permalink(QString channel, QString ts, std::stop_token stop)
{
    Query query = pairs(u"channel"_s, channel, u"message_ts"_s, ts);
    const QJsonObject reply = co_await get(u"chat.getPermalink"_s, std::move(query), std::move(stop));
    const QJsonValue link = reply.value(u"permalink"_s);
    // A successful reply without a link is no error here and gives none.
    co_return link.isString() ? std::optional(link.toString()) : std::nullopt;
}

QString escapedForPosting(const QString &text)
{
    QString escaped = text;
    // The ampersand goes first: done last, it would also hit the entities just written and turn
    // "&lt;" into "&amp;lt;". In this order "a < b & c" becomes "a &lt; b &amp; c".
    escaped.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
    return escaped;
}

QCoro::Task<Receipt> postMessage(QString channel, QString text, std::optional<QString> threadTS, std::stop_token stop)
{
    const QJsonObject reply = co_await post(u"chat.postMessage"_s, postBody(channel, text, threadTS), stop);
    const QJsonValue ts = reply.value(u"ts"_s);
    if (!ts.isString())
        throw SlackError::of(SlackError::Kind::malformedResponse);
    // The channel Slack answers with is preferred over the one passed in, and the permalink
    // request below uses it.
    Receipt receipt { textOr(reply, u"channel"_s, channel), ts.toString(), std::nullopt };
    // A failed link lookup must not look like a failed post, or a caller might post the message a
    // second time.
    try {
        receipt.permalink = co_await permalink(receipt.channel, receipt.ts, stop);
    } catch (const std::exception &) {
        // The post landed; the link is a courtesy.
    }
    co_return receipt;
}

QString displayName(const QJsonObject &user)
{
    const QJsonValue profileValue = user.value(u"profile"_s);
    if (profileValue.isObject()) {
        const QJsonObject profile = profileValue.toObject();
        // The name a person chose for display comes before the real name; empty ones are passed
        // over. The account's "name" is next, and "someone" is the last resort.
        for (const QString &key : { u"display_name"_s, u"real_name"_s }) {
            const QJsonValue value = profile.value(key);
            if (value.isString() && !value.toString().isEmpty())
                return value.toString();
        }
    }
    const QJsonValue name = user.value(u"name"_s);
    return name.isString() ? name.toString() : u"someone"_s;
}

// Returns cached names while they are less than 21600 seconds (six hours) old and not empty;
// otherwise it reads up to 2000 members and replaces the map and directory together. Names that
// resolveUserNames() added are dropped by such a refill unless the listing holds them.
QCoro::Task<QHash<QString, QString>> userNames(std::stop_token stop)
{
    UserCache &cache = userCache();
    const QDateTime now = clock().wallNow();
    if (cache.filledAt && cache.filledAt->secsTo(now) < 21600 && !cache.names.isEmpty())
        co_return cache.names;
    QList<QJsonObject> members;
    try {
        members = co_await paginate(u"users.list"_s, {}, u"members"_s, 200, 2000, stop);
    } catch (const std::exception &) {
        // A failed listing falls back to whatever is cached, perhaps old or empty. The fill time
        // is untouched, so the next call tries the listing again.
        co_return userCache().names;
    }
    auto [names, directory] = directoryOf(members);
    UserCache &filled = userCache();
    filled.names = names;
    filled.directory = directory;
    // Taken after the listing, which may have waited on rate limits, so the age counts from when
    // the names arrived.
    filled.filledAt = clock().wallNow();
    co_return names;
}

// Starts from the cached names and asks for the IDs they lack one at a time. The result is the
// whole map, not just the requested IDs, and some of those may still be absent.
QCoro::Task<QHash<QString, QString>> resolveUserNames(QSet<QString> ids, std::stop_token stop)
{
    QHash<QString, QString> names = co_await userNames(stop);
    QStringList missing;
    for (const QString &id : std::as_const(ids))
        if (!names.contains(id))
            missing.append(id);
    if (missing.isEmpty())
        co_return names;
    // At most 25 lookups per call: with 30 missing IDs, five stay unresolved this time. The set
    // has no fixed order, so which five is not defined.
    for (const QString &id : missing.mid(0, 25)) {
        // A stop ends the lookups but does not throw; the names found so far are still cached and
        // returned.
        if (stop.stop_requested())
            break;
        try {
            Query query = pairs(u"user"_s, id);
            const QJsonObject reply = co_await get(u"users.info"_s, std::move(query), stop);
            const QJsonValue user = reply.value(u"user"_s);
            if (user.isObject())
                names.insert(id, displayName(user.toObject()));
        } catch (const std::exception &) {
            // The next id is tried; this one renders as its username or "@someone".
        }
    }
    // Saved without touching the fill time, so a few single lookups do not lengthen the life of
    // the full listing.
    userCache().names = names;
    co_return names;
}

QCoro::Task<QStringList> vocabulary(std::stop_token stop)
{
    // Called for its effect on the cache: the result is dropped, and the directory it fills is
    // read on the next line.
    co_await userNames(stop);
    QStringList words = userCache().directory;
    try {
        const QList<Channel> channels = co_await listChannels(1000, true, stop);
        for (const Channel &channel : channels)
            words.append(channel.name);
    } catch (const std::exception &) {
        // People only.
    }
    // The list is a plain collection of words and may hold duplicates, for instance where a
    // display name equals a real name.
    co_return words;
}

namespace {

const QRegularExpression &mentionPattern()
{
    // The first capture is the user ID. A label after "|" is matched but not captured, so the name
    // comes from the map and not from the message.
    static const QRegularExpression pattern(u"<@([A-Z0-9]+)(?:\\|[^>]*)?>"_s);
    return pattern;
}

/// Replaces every match through `replacement(match)`.
QString replaceAll(const QString &text, const QRegularExpression &pattern,
    const std::function<QString(const QRegularExpressionMatch &)> &replacement)
{
    // Copies the stretch before each match, then its replacement, then the tail. Replacements are
    // not scanned again by the same pattern, though a later rule may read them.
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    if (!matches.hasNext())
        return text;
    result.reserve(text.size());
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result.append(QStringView(text).mid(last, match.capturedStart() - last));
        result.append(replacement(match));
        last = match.capturedEnd();
    }
    result.append(QStringView(text).mid(last));
    return result;
}

/// The markup rules one after the other, each over the text the one before left (entities aside).
/// Only for text where one bracket opens inside another, or a name brings brackets of its own:
/// there a later rule can see what an earlier one made.
QString markupByRules(QString text, const QHash<QString, QString> &names)
{
    // The rules run in the order links, channels, mentions, broadcasts, and the result depends on
    // it. With U1 named "ana", "<#C1|<@U1>>" first becomes "#<@U1>" by the channel rule and then
    // "#@ana" by the mention rule.
    static const QRegularExpression labelledLink(u"<(https?://[^>|]+)\\|([^>]+)>"_s);
    static const QRegularExpression bareLink(u"<(https?://[^>|]+)>"_s);
    static const QRegularExpression namedChannel(u"<#[A-Z0-9]+\\|([^>]+)>"_s);
    static const QRegularExpression unnamedChannel(u"<#([A-Z0-9]+)>"_s);
    static const QRegularExpression broadcast(u"<!(here|channel|everyone)>"_s);
    if (text.contains(u"<http"_s)) {
        text
            = replaceAll(text, labelledLink, [](const QRegularExpressionMatch &m) -> QString { return m.captured(2); });
        // The cheap search is repeated because the labelled rule may have used up all the links,
        // which spares the second pattern.
        if (text.contains(u"<http"_s))
            text
                = replaceAll(text, bareLink, [](const QRegularExpressionMatch &m) -> QString { return m.captured(1); });
    }
    if (text.contains(u"<#"_s)) {
        text = replaceAll(
            text, namedChannel, [](const QRegularExpressionMatch &m) -> QString { return u'#' + m.captured(1); });
        if (text.contains(u"<#"_s))
            text = replaceAll(
                text, unnamedChannel, [](const QRegularExpressionMatch &) -> QString { return u"#channel"_s; });
    }
    if (text.contains(u"<@"_s)) {
        text = replaceAll(text, mentionPattern(), [&names](const QRegularExpressionMatch &m) -> QString {
            const auto found = names.constFind(m.captured(1));
            return u'@' + (found == names.constEnd() ? u"someone"_s : *found);
        });
    }
    if (text.contains(u"<!"_s))
        text = replaceAll(
            text, broadcast, [](const QRegularExpressionMatch &m) -> QString { return u'@' + m.captured(1); });
    return text;
}

// The same set as [A-Z0-9] in the patterns above; a general upper-case test would accept letters
// outside ASCII and let the scan and the rules disagree.
bool isSlackIDChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

/// Where the run of id characters from `from` ends.
qsizetype idEnd(QStringView text, qsizetype from)
{
    // Returns the start position itself when no ID character stands there, which callers use to
    // detect an empty ID.
    while (from < text.size() && isSlackIDChar(text[from]))
        ++from;
    return from;
}

// What the caller must do after appendConstruct(): go on, copy the source with its brackets, or
// give up the single pass. The last two mean nothing was appended.
enum class Construct { replaced, literal, needsRules };

/// Appends what one bracketed construct (`inner`, without its brackets, holding no bracket) reads as.
Construct appendConstruct(QString &out, QStringView inner, const QHash<QString, QString> &names)
{
    if (inner.isEmpty())
        return Construct::literal;
    const QChar first = inner.front();
    if (first == u'h') {
        // Holds the length of the scheme, 8 or 7, and 0 for any other text starting with "h".
        const qsizetype scheme = inner.startsWith(u"https://"_s) ? 8 : inner.startsWith(u"http://"_s) ? 7 : 0;
        if (scheme == 0)
            return Construct::literal;
        const qsizetype bar = inner.indexOf(u'|', scheme);
        if (bar < 0) {
            if (inner.size() == scheme)
                return Construct::literal;
            out.append(inner);
            return Construct::replaced;
        }
        // An empty address or an empty label matches neither link pattern, so the construct stays
        // as written.
        if (bar == scheme || bar + 1 == inner.size())
            return Construct::literal;
        // Just the first bar separates; further bars belong to the label.
        out.append(inner.sliced(bar + 1));
        return Construct::replaced;
    }
    if (first == u'#') {
        // Starts behind the "#". For "#C1|general" the end is 3, where the bar stands, and the
        // output is "#general"; "#C1" ends at its own size and reads "#channel"; "#C1|" has an
        // empty label and stays literal.
        const qsizetype end = idEnd(inner, 1);
        if (end == 1)
            return Construct::literal;
        if (end == inner.size()) {
            out.append(u"#channel"_s);
            return Construct::replaced;
        }
        if (inner[end] != u'|' || end + 1 == inner.size())
            return Construct::literal;
        out.append(u'#');
        out.append(inner.sliced(end + 1));
        return Construct::replaced;
    }
    if (first == u'@') {
        const qsizetype end = idEnd(inner, 1);
        // Unlike a channel, a mention may have an empty label: "@U1|" still counts, because the
        // pattern allows nothing after the bar.
        if (end == 1 || (end < inner.size() && inner[end] != u'|'))
            return Construct::literal;
        const auto found = names.constFind(inner.sliced(1, end - 1).toString());
        if (found == names.constEnd()) {
            out.append(u"@someone"_s);
            return Construct::replaced;
        }
        // A bracket in a name would meet the rule for broadcasts, which comes after names.
        if (found->contains(u'<'))
            return Construct::needsRules;
        out.append(u'@');
        out.append(*found);
        return Construct::replaced;
    }
    if (first == u'!') {
        const QStringView word = inner.sliced(1);
        // The whole word has to match, so a broadcast with a label stays literal, as under the
        // rule's pattern.
        if (word != u"here"_s && word != u"channel"_s && word != u"everyone"_s)
            return Construct::literal;
        out.append(u'@');
        out.append(word);
        return Construct::replaced;
    }
    return Construct::literal;
}

/// The markup read in one pass, when no bracket opens inside another: then every construct is a
/// "<" and the next ">", each rule's matches are exactly the constructs of its form, and what one
/// rule writes holds no bracket a later rule could read. None where that does not hold.
std::optional<QString> markupInOnePass(const QString &text, const QHash<QString, QString> &names)
{
    const QStringView all(text);
    qsizetype open = all.indexOf(u'<');
    if (open < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    while (open >= 0) {
        const qsizetype close = all.indexOf(u'>', open + 1);
        // Without a closing bracket no further construct can match; the rest is copied as plain
        // text after the loop.
        if (close < 0)
            break;
        const qsizetype next = all.indexOf(u'<', open + 1);
        // Another bracket opens before this one closes, so the result would depend on rule order.
        // The output built so far is discarded and the caller starts over from the source.
        if (next >= 0 && next < close)
            return std::nullopt;
        out.append(all.sliced(copied, open - copied));
        switch (appendConstruct(out, all.sliced(open + 1, close - open - 1), names)) {
        case Construct::replaced:
            break;
        case Construct::literal:
            out.append(all.sliced(open, close + 1 - open));
            break;
        case Construct::needsRules:
            return std::nullopt;
        }
        // Everything before this position has been written. In "hi <@U1> & <b>" it becomes 8 after
        // the mention, the next bracket is at 11, and " & " is copied on the next round.
        copied = close + 1;
        open = next;
    }
    out.append(all.sliced(copied));
    return out;
}

} // namespace

// Collects authors and mentioned users in one set, the form resolveUserNames() takes, so that a
// single call can fetch the names a list of messages needs.
QSet<QString> referencedUserIDs(const QList<QJsonObject> &messages)
{
    QSet<QString> ids;
    for (const QJsonObject &message : messages) {
        const QString user = message.value(u"user"_s).toString();
        if (!user.isEmpty())
            ids.insert(user);
        const QString text = message.value(u"text"_s).toString();
        // The mentions "<@ID>" and "<@ID|label>", found left to right as the markup rule finds them.
        const QStringView all(text);
        qsizetype at = all.indexOf(u"<@"_s);
        while (at >= 0) {
            const qsizetype end = idEnd(all, at + 2);
            qsizetype matchEnd = -1;
            // In "<@U1|a>" the ID ends at 4, on the bar, the closing bracket is at 6 and the match
            // ends at 7. An empty ID, or one running to the end of the text, is no mention.
            if (end > at + 2 && end < all.size()) {
                if (all[end] == u'>')
                    matchEnd = end + 1;
                else if (all[end] == u'|') {
                    const qsizetype close = all.indexOf(u'>', end + 1);
                    if (close >= 0)
                        matchEnd = close + 1;
                }
            }
            if (matchEnd < 0) {
                // Resumes just behind the failed "<@", so a mention that starts inside the broken
                // one is still found.
                at = all.indexOf(u"<@"_s, at + 2);
                continue;
            }
            ids.insert(all.sliced(at + 2, end - at - 2).toString());
            at = all.indexOf(u"<@"_s, matchEnd);
        }
    }
    return ids;
}

QString plainText(const QString &mrkdwn, const QHash<QString, QString> &names)
{
    // Text without brackets or entities has nothing to convert and is returned as it is.
    if (!mrkdwn.contains(u'<') && !mrkdwn.contains(u'&'))
        return mrkdwn;
    std::optional<QString> scanned = markupInOnePass(mrkdwn, names);
    QString text = scanned ? *std::move(scanned) : markupByRules(mrkdwn, names);
    if (!text.contains(u'&'))
        return text;
    // Entities are decoded after the markup, so a typed "&lt;@U1&gt;" stays text and is not read
    // as a mention. The ampersand goes last: "&amp;lt;" must become "&lt;", not "<".
    text.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
    return text;
}

void clearUserCaches()
{
    // Resets names, directory and fill time together, so the next userNames() call lists the
    // members again.
    userCache() = UserCache {};
}

// Gives what is cached without a request or an age check; empty before the first fill.
QHash<QString, QString> cachedUserNames()
{
    return userCache().names;
}

} // namespace SlackClient
