/*
 * Reads and writes Notion pages over HTTP and converts between Notion's JSON blocks and Markdown.
 * Each remote operation goes through request(), which adds the stored token, sends, waits out rate
 * limits and turns HTTP failures into NotionError. Reading collects a page's blocks cursor by
 * cursor and renders them as Markdown. Writing parses Markdown into blocks and cuts it at three
 * levels, each with its own limit: text into rich text items, items into blocks, and blocks into
 * request bodies. Write spacing and rate-limit waits share one replaceable clock.
 */
#include "integrations/notion/NotionClient.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/text/ForeignText.h"
#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"
#include "context/screen/ServiceMentions.h"
#include "integrations/RateLimitWait.h"
#include "models/RequestErrorText.h"
#include "models/Transport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace NotionClient {

namespace {

// Shared by both directions: markdownFromBlocks writes it around code, and blocksFromMarkdown
// looks for it at the start of a trimmed line.
const QString fence = u"```"_s;

// Null means the system clock. The pointer is borrowed, so an installed clock must outlive its use
// here.
Clock *installedClock = nullptr;

// Looked up afresh at each use, so a clock installed between two calls takes effect at the next
// one.
Clock &clock()
{
    return installedClock ? *installedClock : systemClock();
}

// Counts the bytes of the compact UTF-8 form, the same form request() sends, so escapes and
// multi-byte characters are measured at their real cost rather than as UTF-16 units.
qsizetype jsonSize(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).size();
}

/// Waits until `spacing` has passed since `last` (the start of the previous request of a write),
/// then marks the start of the next one.
QCoro::Task<void> paced(std::optional<std::chrono::nanoseconds> &last, std::stop_token stop)
{
    // An empty `last` means no earlier request, so the first one goes out without waiting. The
    // wait is only what remains of the spacing: time already spent on the previous request counts
    // towards it.
    if (last) {
        const std::chrono::nanoseconds due = *last + std::chrono::nanoseconds(writeRequestSpacing);
        if (const std::chrono::nanoseconds now = clock().now(); due > now)
            co_await clock().sleep(due - now, stop);
    }
    // Read again after the sleep rather than set to `due`, so a sleep that overruns pushes the
    // next slot back too and the spacing holds between real starts.
    last = clock().now();
}

/// Where the first piece of `rest` (longer than the limit) ends: just before the last space among
/// its first units; else at the last boundary between user-perceived characters; else (one
/// character longer than the limit) at the limit, stepped back off a surrogate pair.
qsizetype pieceEnd(QStringView rest)
{
    // The caller must pass more than `limit` units, since the last line reads rest[limit].
    const qsizetype limit = maxRichTextUnits;
    const qsizetype space = rest.left(limit).lastIndexOf(u' ');
    // A space at index 0 does not count, because cutting there would make an empty piece.
    if (space > 0)
        return space;
    // Two units past the limit let the boundary at the limit see the whole character after it.
    qsizetype boundary = 0;
    Graphemes::forEachCluster(rest.left(limit + 2), [&boundary, limit](qsizetype, qsizetype end) {
        if (end <= limit)
            boundary = end;
    });
    if (boundary > 0)
        return boundary;
    // Reached when the first character alone is longer than the limit. Cutting between the two
    // halves of a surrogate pair would leave invalid UTF-16 in both pieces, so the cut moves back
    // one unit.
    return rest[limit - 1].isHighSurrogate() && rest[limit].isLowSurrogate() ? limit - 1 : limit;
}

/// The rich text of `text` in arrays that each keep to one block's bounds: at most
/// `maxRichTextItems` items and `maxBlockTextBytes` bytes; always one array at least.
QList<QJsonArray> richTextGroups(const QString &text)
{
    const QJsonArray items = richText(text);
    // Starting with one empty array is what guarantees a group even for empty text;
    // titleRichText's first() and the single block of an empty paragraph depend on it.
    QList<QJsonArray> groups { QJsonArray() };
    qsizetype groupBytes = 0;
    for (const QJsonValue &item : items) {
        // The extra byte stands for the comma between array elements.
        const qsizetype bytes = jsonSize(item.toObject()) + 1;
        // The bounds are tested only against a group that already holds something. An item over
        // the byte bound by itself therefore gets its own group instead of leaving an empty one
        // before it.
        if (!groups.last().isEmpty() && (groups.last().size() >= maxRichTextItems || groupBytes + bytes > maxBlockTextBytes)) {
            groups.append(QJsonArray());
            groupBytes = 0;
        }
        groups.last().append(item);
        groupBytes += bytes;
    }
    return groups;
}

/// A page title's rich text: one array, which cannot go on elsewhere, so a title past one
/// block's bounds keeps its beginning.
QJsonArray titleRichText(const QString &title)
{
    return richTextGroups(title).first();
}

/// The blocks of one text: the first of `type` with `extra` in its content, and as many more as
/// the rich text needs past `maxRichTextItems` items or `maxBlockTextBytes` bytes. A paragraph,
/// quote or code block continues as its own kind; a heading, list item or to-do as paragraphs, so
/// no item, checkbox or number is added.
QList<QJsonObject> textBlocks(const QString &type, const QString &text, const QJsonObject &extra = {})
{
    // There is one block per group. A to-do whose text fills three groups becomes one to_do
    // followed by two paragraphs, while a code block of that length becomes three code blocks.
    const QList<QJsonArray> groups = richTextGroups(text);
    const bool keepsKind = type == u"paragraph" || type == u"quote" || type == u"code";
    QList<QJsonObject> blocks;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString kind = i == 0 || keepsKind ? type : u"paragraph"_s;
        QJsonObject content { { u"rich_text"_s, groups[i] } };
        // `extra` goes on each block that keeps the kind, so continued code repeats its language,
        // while the paragraphs after a to-do carry no `checked`.
        if (kind == type) {
            for (auto it = extra.begin(); it != extra.end(); ++it)
                content.insert(it.key(), it.value());
        }
        blocks.append(QJsonObject { { u"object"_s, u"block"_s }, { u"type"_s, kind }, { kind, content } });
    }
    return blocks;
}

// The message for references pageID() cannot read; page, createPage and append throw it as a
// validation error before sending anything.
QString notAPageText(const QString &reference)
{
    return u"'"_s + reference + u"' isn't a Notion page id or URL."_s;
}

// A missing key, a JSON null and a value of another type all give nullopt. An empty string is
// still a value, so callers that care must test for it themselves.
std::optional<QString> stringOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Read from the keychain at the start of each request() rather than cached, so a reconnected
// account is picked up by the next call. A blank entry counts as no token, and the throw comes
// before any network traffic.
QString token()
{
    const std::optional<QString> stored = KeychainStore::readString(QString(KeychainStore::notionTokenItem));
    if (!stored || stored->trimmed().isEmpty())
        throw NotionError::of(NotionError::Kind::missingToken);
    return stored->trimmed();
}

// Only validation and http use `message`, and only http uses `status`; the other kinds have fixed
// wording and ignore both.
QString describe(NotionError::Kind kind, int status, const QString &message)
{
    switch (kind) {
    case NotionError::Kind::validation:
        return message;
    case NotionError::Kind::http:
        return u"Notion request failed ("_s + QString::number(status) + u"): "_s + message;
    case NotionError::Kind::missingToken:
        return u"Connect Notion in Settings \u203A Integrations to read or write pages."_s;
    case NotionError::Kind::badToken:
        return u"Notion rejected the token. Reconnect Notion in Settings \u203A Integrations."_s;
    case NotionError::Kind::notShared:
        return u"Notion can't see that page. In Notion, open it and use \u2018Connections\u2019 to add Quorvel \u2014 an integration only reaches pages you've shared with it."_s;
    case NotionError::Kind::restricted:
        return u"The Notion integration doesn't have permission for that. Check its capabilities in Notion's integration settings."_s;
    case NotionError::Kind::rateLimited:
        return u"Notion is rate-limiting this token. Try again in a moment."_s;
    case NotionError::Kind::malformedResponse:
        return u"Notion returned an unexpected response."_s;
    case NotionError::Kind::noAnswer:
        return noAnswerText(u"Notion"_s);
    }
    return message;
}

// Entries must be lower case, because codeLanguage lowers its input before the lookup.
const QSet<QString> &codeLanguages()
{
    static const QSet<QString> languages { u"bash"_s, u"c"_s, u"c++"_s, u"c#"_s, u"css"_s, u"diff"_s, u"docker"_s,
        u"elixir"_s, u"go"_s, u"graphql"_s, u"html"_s, u"java"_s, u"javascript"_s, u"json"_s, u"kotlin"_s, u"less"_s,
        u"lua"_s, u"makefile"_s, u"markdown"_s, u"matlab"_s, u"nix"_s, u"objective-c"_s, u"ocaml"_s, u"perl"_s,
        u"php"_s, u"plain text"_s, u"powershell"_s, u"python"_s, u"r"_s, u"ruby"_s, u"rust"_s, u"sass"_s,
        u"scala"_s, u"scss"_s, u"shell"_s, u"sql"_s, u"swift"_s, u"toml"_s, u"typescript"_s, u"vb.net"_s,
        u"xml"_s, u"yaml"_s };
    return languages;
}

// Matches without regard to case and falls back to plain text: "Python" gives "python", while
// "py", an empty name or anything else outside the set gives "plain text".
QString codeLanguage(const QString &language)
{
    const QString lowered = language.toLower();
    return codeLanguages().contains(lowered) ? lowered : u"plain text"_s;
}

// Strips only spaces and tabs at both ends, unlike QString::trimmed, which removes all whitespace.
// Other characters stay part of the line.
QString trimmedHorizontal(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.mid(start, end - start);
}

// Empty parts are skipped, so a trailing separator does no harm: "a/b/" split at '/' gives "b".
// Text made only of separators comes back unchanged.
QString lastPiece(const QString &text, QChar separator)
{
    const QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? text : pieces.last();
}

// Notion keeps a block's content under a key named after its type, so `type` is written twice:
// once as a value and once as the key.
QJsonObject block(const QString &type, const QJsonObject &content)
{
    return QJsonObject { { u"object"_s, u"block"_s }, { u"type"_s, type }, { type, content } };
}

QString wrap(const QString &core, const QString &marker)
{
    return marker + core + marker;
}

} // namespace

// Passing null goes back to the system clock. Ownership stays with the caller.
void setClock(Clock *clock)
{
    installedClock = clock;
}

// The description becomes what() in UTF-8, while kind and status stay available for callers that
// branch on them.
NotionError::NotionError(Kind kind, int status, const QString &description)
    : std::runtime_error(description.toStdString())
    , m_kind(kind)
    , m_status(status)
{
}

// The base class is initialised before the members, so failure.what() is read before `failure` is
// moved from. The created page travels with the error so the caller can go on with that page.
PartialCreation::PartialCreation(Created created, NotionError failure)
    : std::runtime_error(failure.what())
    , m_created(std::move(created))
    , m_failure(std::move(failure))
{
}

// The status is 0 even when mapError builds this from an HTTP 400, since the same kind also covers
// input refused before any request.
NotionError NotionError::validation(QString message)
{
    return NotionError(Kind::validation, 0, describe(Kind::validation, 0, message));
}

// Without a number the text only says to try in a moment. With one, values below 1 are raised to
// 1, so 0 reads "about 1 second." and 2 reads "about 2 seconds."
NotionError NotionError::rateLimited(std::optional<int> seconds)
{
    if (!seconds)
        return of(Kind::rateLimited);
    const int n = std::max(1, *seconds);
    return NotionError(Kind::rateLimited, 0,
        u"Notion is rate-limiting this token. Try again in about "_s + QString::number(n)
            + (n < 2 ? u" second."_s : u" seconds."_s));
}

// A status of 0 marks a transport failure for which request() had no HTTP answer to report.
NotionError NotionError::http(int status, QString message)
{
    return NotionError(Kind::http, status, describe(Kind::http, status, message));
}

// Meant for the kinds with fixed wording; validation and http would come out with an empty
// message.
NotionError NotionError::of(Kind kind)
{
    return NotionError(kind, 0, describe(kind, 0, {}));
}

// Status 401 wins over any code. After that, with a code present, either the status or the code
// can decide, in the order tested: a 404 is notShared whatever its code says. Without a code the
// status decides alone.
NotionError mapError(int status, const std::optional<QString> &code, const std::optional<QString> &message)
{
    const auto invalid = [&] { return NotionError::validation(message.value_or(u"Notion rejected the request as invalid."_s)); };
    if (status == 401)
        return NotionError::of(NotionError::Kind::badToken);
    if (code) {
        if (*code == u"unauthorized")
            return NotionError::of(NotionError::Kind::badToken);
        if (status == 404 || *code == u"object_not_found")
            return NotionError::of(NotionError::Kind::notShared);
        if (*code == u"restricted_resource")
            return NotionError::of(NotionError::Kind::restricted);
        if (status == 429 || *code == u"rate_limited")
            return NotionError::of(NotionError::Kind::rateLimited);
        if (status == 400 || *code == u"validation_error")
            return invalid();
    } else {
        if (status == 400)
            return invalid();
        if (status == 404)
            return NotionError::of(NotionError::Kind::notShared);
        if (status == 429)
            return NotionError::of(NotionError::Kind::rateLimited);
    }
    // Below 500 Notion's own message is passed on. From 500 up it is dropped for a fixed text.
    if (status < 500)
        return NotionError::http(status, message.value_or(u"Notion returned an unexpected response."_s));
    return NotionError::http(status, u"Notion is having trouble. Try again shortly."_s);
}

// Arguments are taken by value because a coroutine outlives the call expression: references to a
// caller's temporaries could dangle after the first suspension. Retries reuse the same token, URL
// and body. The result is always a JSON object; every other outcome is thrown.
QCoro::Task<QJsonObject> request(QByteArray method, QString path, Query query, std::optional<QJsonObject> body, std::stop_token stop)
{
    const QString bearer = token();
    QUrl url = Endpoints::appending(Endpoints::shared().notion, path);
    if (!query.isEmpty()) {
        // Sorting by name gives the same URL whatever order the caller added the parameters in;
        // the stable sort keeps repeated names in their given order.
        std::stable_sort(query.begin(), query.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList parts;
        // Names and values are percent-encoded before joining, so an '&' or '=' inside a cursor
        // cannot be taken for a separator.
        for (const auto &[name, value] : std::as_const(query))
            parts.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
                + QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    }
    if (!url.isValid())
        throw NotionError::of(NotionError::Kind::malformedResponse);
    HttpRequest http = HttpRequest::make(url, method);
    http.setHeader("Authorization", "Bearer " + bearer.toUtf8());
    http.setHeader("Notion-Version", "2022-06-28");
    http.setHeader("User-Agent", "Quorvel");
    if (body) {
        http.setHeader("Content-Type", "application/json");
        http.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    // A search only reads, though it is a POST: Qt may send it again after a lost connection.
    const bool searches = method == "POST" && path == u"search";
    // The loop has no condition: it ends by returning a 2xx object or by throwing, and goes round
    // again only after a rate-limit wait.
    for (int attempt = 1;; ++attempt) {
        HttpReply reply;
        try {
            // Apart, not in one conditional expression: g++ 12 may run both awaits of one.
            if (searches)
                reply = co_await Transport::data(http, stop);
            else
                reply = co_await sendRetryingIdempotent(http, stop);
        } catch (const TransportError &failure) {
            // Cancellation is checked first, so that a stop the caller asked for is not reported
            // as a failed Notion request.
            throwIfCancelled(stop);
            // The connection went after the request was sent, so a write may or may not have been
            // carried out. Its own kind lets callers tell this from a request that plainly failed.
            if (failure.code() == TransportError::Code::lostAfterSending)
                throw NotionError::of(NotionError::Kind::noAnswer);
            throw NotionError::http(0, QString::fromUtf8(failure.what()));
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
        // Parsed before the status is looked at, since error answers carry JSON as well. A 2xx
        // answer that is not an object is malformed; an error answer that is not one simply leaves
        // code and message empty, and mapError works from the status.
        const bool isObject = parseError.error == QJsonParseError::NoError && document.isObject();
        const int status = reply.response.status;
        if (status >= 200 && status < 300) {
            if (!isObject)
                throw NotionError::of(NotionError::Kind::malformedResponse);
            co_return document.object();
        }
        std::optional<QString> code;
        std::optional<QString> message;
        if (isObject) {
            code = stringOf(document.object(), u"code"_s);
            message = stringOf(document.object(), u"message"_s);
            // Notion's own words reach the model and the screen bounded and without control marks.
            if (code)
                code = ForeignText::bounded(*code);
            if (message)
                message = ForeignText::bounded(*message);
        }
        const NotionError failure = mapError(status, code, message);
        if (failure.kind() != NotionError::Kind::rateLimited)
            throw failure;
        // A rate-limited request was not carried out, so it is sent again (a write too) once
        // Notion's wait has passed, in whole seconds rounded up (an HTTP date is counted from now
        // to the millisecond); a wait past the bound, or a third refusal, ends the call with the
        // wait named.
        const std::optional<double> named
            = RateLimitWait::retryAfterSeconds(reply.response.header("Retry-After"), clock().wallNow());
        // The cap of 86400 is applied before the cast, so a huge value cannot overflow int.
        // Rounding up avoids sending early: 1.2 becomes 2 seconds.
        const std::optional<int> told
            = named ? std::optional<int>(int(std::ceil(std::min(*named, 86400.0)))) : std::nullopt;
        // With no usable header the default wait is used, but `told` stays empty, so an error
        // thrown below names no number that Notion did not give.
        const std::chrono::seconds wait = told ? std::chrono::seconds(*told) : defaultRateLimitWait;
        if (attempt >= maxRateLimitedAttempts || wait > longestRateLimitWait)
            throw NotionError::rateLimited(told);
        co_await clock().sleep(wait, stop);
    }
}

// Both names are optional in the reply: a missing `name` gets a default, and a missing `bot`
// object leaves the workspace name unset rather than failing the call.
QCoro::Task<Identity> me(std::stop_token stop)
{
    const QJsonObject reply = co_await request(QByteArray("GET"), u"users/me"_s, {}, std::nullopt, std::move(stop));
    Identity identity { stringOf(reply, u"name"_s).value_or(u"Quorvel"_s), std::nullopt };
    const QJsonValue bot = reply.value(u"bot"_s);
    if (bot.isObject())
        identity.workspaceName = stringOf(bot.toObject(), u"workspace_name"_s);
    co_return identity;
}

// Only `id` is required, as a result without one could not be opened. The other fields fall back:
// the kind to "page", the title to "Untitled", the URL and edit time to none.
std::optional<SearchResult> SearchResult::fromJSON(const QJsonObject &json)
{
    const std::optional<QString> id = stringOf(json, u"id"_s);
    if (!id)
        return std::nullopt;
    SearchResult result { *id, NotionClient::title(json), stringOf(json, u"object"_s).value_or(u"page"_s),
        stringOf(json, u"url"_s), std::nullopt };
    if (const std::optional<QString> edited = stringOf(json, u"last_edited_time"_s))
        result.lastEdited = parseISO8601Date(*edited);
    return result;
}

QCoro::Task<QList<SearchResult>> search(QString query, int limit, std::stop_token stop)
{
    // The page size is forced into 1 to 100, so 0 asks for 1 and 500 asks for 100. Results are
    // requested with the latest edit first.
    QJsonObject body { { u"page_size"_s, std::clamp(limit, 1, 100) },
        { u"sort"_s, QJsonObject { { u"direction"_s, u"descending"_s }, { u"timestamp"_s, u"last_edited_time"_s } } } };
    const QString trimmed = query.trimmed();
    // A blank query is left out of the body instead of being sent as an empty string, so the
    // request carries only the sort and the page size.
    if (!trimmed.isEmpty())
        body.insert(u"query"_s, trimmed);
    const QJsonObject reply = co_await request(QByteArray("POST"), u"search"_s, {}, body, std::move(stop));
    const QJsonValue results = reply.value(u"results"_s);
    if (!results.isArray())
        throw NotionError::of(NotionError::Kind::malformedResponse);
    QList<SearchResult> found;
    for (const QJsonValue &item : results.toArray()) {
        // An element that is not an object fails the whole search, whereas an object without an id
        // is only skipped by fromJSON.
        if (!item.isObject())
            throw NotionError::of(NotionError::Kind::malformedResponse);
        if (std::optional<SearchResult> result = SearchResult::fromJSON(item.toObject()))
            found.append(std::move(*result));
    }
    co_return found;
}

// Reads the page object first for its title and URL, then its block listing. `moreBlocks` tells
// the caller that the Markdown stops short of the page's end.
QCoro::Task<Page> page(QString reference, std::stop_token stop)
{
    const std::optional<QString> id = pageID(reference);
    if (!id)
        throw NotionError::validation(notAPageText(reference));
    const QJsonObject object = co_await request(QByteArray("GET"), u"pages/"_s + *id, {}, std::nullopt, stop);
    // The top-level blocks page by page, up to the bound; a cursor seen before ends the read.
    QJsonArray blocks;
    bool more = false;
    QString cursor;
    QSet<QString> cursors;
    for (int pageIndex = 0; pageIndex < maxBlockPages; ++pageIndex) {
        Query query;
        query.append({ u"page_size"_s, u"100"_s });
        if (!cursor.isEmpty())
            query.append({ u"start_cursor"_s, cursor });
        const QJsonObject children = co_await request(
            QByteArray("GET"), u"blocks/"_s + *id + u"/children"_s, std::move(query), std::nullopt, stop);
        const QJsonValue results = children.value(u"results"_s);
        // A reply without a `results` array adds nothing but does not end the read; its cursor is
        // still followed.
        if (results.isArray()) {
            for (const QJsonValue &block : results.toArray())
                blocks.append(block);
        }
        cursor = stringOf(children, u"next_cursor"_s).value_or(QString());
        // Another page is read only if Notion says so and also gives a cursor; without one the
        // next request would fetch the first page again.
        more = children.value(u"has_more"_s) == QJsonValue(true) && !cursor.isEmpty();
        // `more` is set before this test, so it stays true when a repeated cursor stops the read.
        // With cursors a, b, a the loop ends after the third reply with `more` true, as it also is
        // when the page bound is reached.
        if (!more || cursors.contains(cursor))
            break;
        cursors.insert(cursor);
    }
    Page page { *id, title(object), stringOf(object, u"url"_s), markdownFromBlocks(blocks) };
    page.moreBlocks = more;
    // Counts the blocks received, including those that markdownFromBlocks leaves out.
    page.blocksRead = int(blocks.size());
    co_return page;
}

// Creates the page with as many blocks as fit in one body, then appends the rest. A NotionError
// before the page exists is thrown as it is; one during the appending arrives as PartialCreation
// with the new page's id.
QCoro::Task<Created> createPage(QString parent, QString title, QString markdown, std::stop_token stop)
{
    const std::optional<QString> parentID = pageID(parent);
    if (!parentID)
        throw NotionError::validation(notAPageText(parent));
    const QList<QJsonObject> blocks = blocksFromMarkdown(markdown);
    // `children` is present but empty here so that jsonSize(body) already counts its key and
    // brackets when the room for blocks is worked out.
    QJsonObject body {
        { u"parent"_s, QJsonObject { { u"type"_s, u"page_id"_s }, { u"page_id"_s, *parentID } } },
        { u"properties"_s, QJsonObject { { u"title"_s, QJsonObject { { u"title"_s, titleRichText(title) } } } } },
        { u"children"_s, QJsonArray() },
    };
    // The first run goes with the page, within what the rest of the body leaves of the limit.
    const QList<QJsonArray> runs = requestRuns(blocks, jsonSize(body));
    // value(0) gives an empty array when the Markdown held no blocks, so a page with only a title
    // is still created.
    const QJsonArray first = runs.value(0);
    body.insert(u"children"_s, first);
    // Taken before the creation request, because appendBlocks does not wait ahead of its first
    // run; the paced() call below keeps the spacing between creation and that run.
    std::optional<std::chrono::nanoseconds> last = clock().now();
    const QJsonObject reply = co_await request(QByteArray("POST"), u"pages"_s, {}, body, stop);
    const std::optional<QString> id = stringOf(reply, u"id"_s);
    if (!id)
        throw NotionError::of(NotionError::Kind::malformedResponse);
    const Created created { *id, stringOf(reply, u"url"_s) };
    if (blocks.size() > first.size()) {
        std::optional<NotionError> failure;
        try {
            co_await paced(last, stop);
            // The first run holds the leading blocks in order, so skipping its size leaves exactly
            // those not yet sent. appendBlocks groups them anew, since its body has a smaller
            // envelope.
            co_await appendBlocks(blocks.mid(first.size()), *id, stop);
        } catch (const NotionError &error) {
            failure = error;
        }
        // The page exists: the caller must append to it rather than create it again.
        if (failure)
            throw PartialCreation(created, *failure);
    }
    co_return created;
}

// Markdown without blocks, such as blank lines only, returns without a request, so the token is
// not checked either.
QCoro::Task<void> append(QString reference, QString markdown, std::stop_token stop)
{
    const std::optional<QString> id = pageID(reference);
    if (!id)
        throw NotionError::validation(notAPageText(reference));
    const QList<QJsonObject> blocks = blocksFromMarkdown(markdown);
    if (blocks.isEmpty())
        co_return;
    co_await appendBlocks(blocks, *id, std::move(stop));
}

// Fills runs greedily and in order: a new one starts when the current run is full by count or when
// the next block would push envelope plus blocks over the byte limit. `reservedBytes` is the size
// of the body around the blocks. No blocks give no runs.
QList<QJsonArray> requestRuns(const QList<QJsonObject> &blocks, qsizetype reservedBytes)
{
    QList<QJsonArray> runs;
    qsizetype runBytes = 0;
    for (const QJsonObject &block : blocks) {
        const qsizetype bytes = jsonSize(block) + 1; // with its comma
        // A block too large for the limit by itself is still placed, alone in its run; it is
        // neither split nor dropped here.
        if (runs.isEmpty() || runs.last().size() >= maxBlocksPerRequest
            || (!runs.last().isEmpty() && reservedBytes + runBytes + bytes > maxPayloadBytes)) {
            runs.append(QJsonArray());
            runBytes = 0;
        }
        runs.last().append(block);
        runBytes += bytes;
    }
    return runs;
}

// Sends the runs one after another, never at once, so the blocks land in order. An exception stops
// the loop, and runs already sent are not undone.
QCoro::Task<void> appendBlocks(QList<QJsonObject> blocks, QString pageID, std::stop_token stop)
{
    // The bare {"children":[]} around the blocks, 15 bytes in compact form.
    const qsizetype envelope = jsonSize(QJsonObject { { u"children"_s, QJsonArray() } });
    std::optional<std::chrono::nanoseconds> last;
    for (const QJsonArray &run : requestRuns(blocks, envelope)) {
        co_await paced(last, stop);
        QJsonObject body;
        body.insert(u"children"_s, run);
        co_await request(QByteArray("PATCH"), u"blocks/"_s + pageID + u"/children"_s, Query(), std::move(body), stop);
    }
}

// Accepts a bare id, with or without dashes, or a Notion URL, and gives the lower-case 8-4-4-4-12
// form. Since only hex digits pass, the result can go into a request path without escaping.
std::optional<QString> pageID(const QString &reference)
{
    QString text = reference.trimmed();
    if (text.contains(NotionToolLogic::webHost) || text.contains(NotionToolLogic::siteHost)) {
        // For a URL ending in "/Team-Notes-<32 hex digits>?v=1" the query goes first, then
        // everything up to the last '/', then the words up to the last '-', leaving the digits.
        // Cutting the query first keeps a '/' or '-' inside it from being picked.
        const QStringList beforeQuery = text.split(u'?', Qt::SkipEmptyParts);
        if (!beforeQuery.isEmpty())
            text = beforeQuery.first();
        text = lastPiece(text, u'/');
        text = lastPiece(text, u'-');
    }
    text.remove(u'-');
    if (text.size() != 32)
        return std::nullopt;
    // Tests the ASCII ranges directly, so digits and letters of other scripts are refused.
    for (const QChar c : std::as_const(text))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    text = text.toLower();
    return text.mid(0, 8) + u'-' + text.mid(8, 4) + u'-' + text.mid(12, 4) + u'-' + text.mid(16, 4) + u'-' + text.mid(20);
}

// Looks for the property whose type is `title`, because its name can differ from page to page,
// then for a `title` array on the object itself. Blank titles are passed over, so the result is
// never empty.
QString title(const QJsonObject &object)
{
    const QJsonValue properties = object.value(u"properties"_s);
    if (properties.isObject()) {
        const QJsonObject map = properties.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!it.value().isObject())
                continue;
            const QJsonObject property = it.value().toObject();
            if (property.value(u"type"_s) != QJsonValue(u"title"_s))
                continue;
            const QString text = markdownFromRichText(property.value(u"title"_s).toArray()).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    const QJsonValue own = object.value(u"title"_s);
    if (own.isArray()) {
        const QString text = markdownFromRichText(own.toArray()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return u"Untitled"_s;
}

// Spaces at the ends are kept outside the markers, because Markdown does not read "** hi **" as
// bold: a bold " hi " becomes " **hi** ".
QString markdownFromRichTextItem(const QJsonObject &item)
{
    const QString text = stringOf(item, u"plain_text"_s).value_or(QString());
    if (text.isEmpty())
        return {};
    qsizetype lead = 0;
    while (lead < text.size() && text[lead] == u' ')
        ++lead;
    qsizetype end = text.size();
    while (end > lead && text[end - 1] == u' ')
        --end;
    QString core = text.mid(lead, end - lead);
    if (!core.isEmpty()) {
        const QJsonObject annotations = item.value(u"annotations"_s).toObject();
        const auto on = [&](const char *key) { return annotations.value(QLatin1StringView(key)) == QJsonValue(true); };
        // Code is wrapped first and so ends up innermost; markers placed inside backticks would
        // show as plain characters. Bold and italic together give "***hi***".
        if (on("code"))
            core = wrap(core, u"`"_s);
        if (on("strikethrough"))
            core = wrap(core, u"~~"_s);
        if (on("italic"))
            core = wrap(core, u"*"_s);
        if (on("bold"))
            core = wrap(core, u"**"_s);
    }
    const std::optional<QString> href = stringOf(item, u"href"_s);
    // The link goes around the finished markers, so bold linked text reads "[**hi**](target)".
    if (href && !href->isEmpty())
        core = u"["_s + core + u"]("_s + *href + u")"_s;
    return text.left(lead) + core + text.mid(end);
}

QString markdownFromRichText(const QJsonArray &items)
{
    QString out;
    for (const QJsonValue &item : items)
        if (item.isObject())
            out += markdownFromRichTextItem(item.toObject());
    return out;
}

// Writes one entry per block joined by single newlines, which suits blocksFromMarkdown, where each
// line outside a fence is its own block. Nested blocks are not followed.
QString markdownFromBlocks(const QJsonArray &blocks)
{
    QStringList lines;
    int counter = 0;
    for (const QJsonValue &value : blocks) {
        const QJsonObject object = value.toObject();
        const std::optional<QString> type = stringOf(object, u"type"_s);
        if (object.isEmpty() || !type)
            continue;
        const QJsonObject content = object.value(*type).toObject();
        const QString text = markdownFromRichText(content.value(u"rich_text"_s).toArray());
        // Numbering restarts after any other typed block: two numbered items, a paragraph and
        // another item give 1, 2, text, 1. Entries without a type are skipped above and do not
        // break a run.
        if (*type != u"numbered_list_item")
            counter = 0;
        const QString &t = *type;
        if (t == u"paragraph")
            lines.append(text);
        else if (t == u"heading_1")
            lines.append(u"# "_s + text);
        else if (t == u"heading_2")
            lines.append(u"## "_s + text);
        else if (t == u"heading_3")
            lines.append(u"### "_s + text);
        else if (t == u"bulleted_list_item" || t == u"toggle")
            lines.append(u"- "_s + text);
        else if (t == u"numbered_list_item")
            lines.append(QString::number(++counter) + u". "_s + text);
        else if (t == u"to_do")
            lines.append((content.value(u"checked"_s) == QJsonValue(true) ? u"- [x] "_s : u"- [ ] "_s) + text);
        else if (t == u"quote")
            lines.append(u"> "_s + text);
        else if (t == u"callout") {
            const std::optional<QString> emoji = stringOf(content.value(u"icon"_s).toObject(), u"emoji"_s);
            lines.append(u"> "_s + (emoji ? *emoji + u' ' : QString()) + text);
        } else if (t == u"code")
            lines.append(fence + stringOf(content, u"language"_s).value_or(QString()) + u'\n' + text + u'\n' + fence);
        else if (t == u"divider")
            lines.append(u"---"_s);
        else if (t == u"child_page")
            lines.append(u"\u2192 Sub-page: "_s + stringOf(content, u"title"_s).value_or(u"untitled"_s));
        else if (t == u"child_database")
            lines.append(u"\u2192 Database: "_s + stringOf(content, u"title"_s).value_or(u"untitled"_s));
        else if (t == u"image" || t == u"video" || t == u"file" || t == u"pdf") {
            const QString caption = markdownFromRichText(content.value(u"caption"_s).toArray());
            lines.append(u"("_s + t + (caption.isEmpty() ? QString() : QString(u": "_s + caption)) + u")"_s);
        } else if (t == u"table_of_contents" || t == u"breadcrumb" || t == u"unsupported")
            continue;
        else if (!text.isEmpty())
            lines.append(text);
    }
    return lines.join(u'\n');
}

// Works line by line and keeps no nesting: indentation is trimmed, so an indented list item
// becomes a top-level one. Blank lines outside a fence make no block.
QList<QJsonObject> blocksFromMarkdown(const QString &markdown)
{
    static const QRegularExpression lineBreaks(u"[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"_s);
    static const QRegularExpression numbered(u"^\\d{1,3}[.)]\\s+"_s);
    const QStringList lines = markdown.split(lineBreaks);
    QList<QJsonObject> blocks;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = trimmedHorizontal(lines[i]);
        if (line.startsWith(fence)) {
            const QString language = trimmedHorizontal(line.mid(fence.size()));
            QStringList code;
            // The inner loop advances the outer index and stops on the closing fence, which the
            // outer ++i then steps over. Without a closing fence, the rest of the text becomes
            // code.
            for (++i; i < lines.size(); ++i) {
                if (trimmedHorizontal(lines[i]).startsWith(fence))
                    break;
                // The untrimmed line is kept, since indentation matters in code.
                code.append(lines[i]);
            }
            blocks.append(textBlocks(u"code"_s, code.join(u'\n'), QJsonObject { { u"language"_s, codeLanguage(language) } }));
            continue;
        }
        if (line.isEmpty())
            continue;
        if (line == u"---" || line == u"***")
            blocks.append(block(u"divider"_s, QJsonObject()));
        else if (line.startsWith(u"### "))
            blocks.append(textBlocks(u"heading_3"_s, line.mid(4)));
        else if (line.startsWith(u"## "))
            blocks.append(textBlocks(u"heading_2"_s, line.mid(3)));
        else if (line.startsWith(u"# "))
            blocks.append(textBlocks(u"heading_1"_s, line.mid(2)));
        else if (line.startsWith(u"- [ ] ") || line.startsWith(u"* [ ] "))
            blocks.append(textBlocks(u"to_do"_s, line.mid(6), QJsonObject { { u"checked"_s, false } }));
        else if (line.startsWith(u"- [x] ") || line.startsWith(u"- [X] "))
            blocks.append(textBlocks(u"to_do"_s, line.mid(6), QJsonObject { { u"checked"_s, true } }));
        else if (line.startsWith(u"> "))
            blocks.append(textBlocks(u"quote"_s, line.mid(2)));
        else if (line.startsWith(u"- ") || line.startsWith(u"* "))
            blocks.append(textBlocks(u"bulleted_list_item"_s, line.mid(2)));
        else if (const QRegularExpressionMatch match = numbered.match(line); match.hasMatch())
            blocks.append(textBlocks(u"numbered_list_item"_s, line.mid(match.capturedLength())));
        else
            blocks.append(textBlocks(u"paragraph"_s, line));
    }
    return blocks;
}

// Cuts text into plain items of at most `maxRichTextUnits` UTF-16 units; empty text gives an empty
// array. Inline Markdown is not interpreted, so "**a**" is sent as those five characters.
QJsonArray richText(const QString &text)
{
    QJsonArray items;
    const auto piece = [&](QStringView content) {
        items.append(QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, QJsonObject { { u"content"_s, content.toString() } } } });
    };
    QStringView rest(text);
    while (rest.size() > maxRichTextUnits) {
        const qsizetype cut = pieceEnd(rest);
        piece(rest.left(cut));
        rest = rest.mid(cut);
        // pieceEnd stops before the space it chose, so that space and any directly after it are
        // dropped here instead of opening the next item.
        while (!rest.isEmpty() && rest.front() == u' ')
            rest = rest.mid(1);
    }
    if (!rest.isEmpty())
        piece(rest);
    return items;
}

// Puts all the text into a single block. Unlike textBlocks, this and the two builders below do not
// spread long text over further blocks.
QJsonObject textBlock(const QString &type, const QString &text)
{
    return block(type, QJsonObject { { u"rich_text"_s, richText(text) } });
}

QJsonObject toDoBlock(const QString &text, bool checked)
{
    return block(u"to_do"_s, QJsonObject { { u"rich_text"_s, richText(text) }, { u"checked"_s, checked } });
}

// The language goes through codeLanguage, so an unknown name becomes "plain text".
QJsonObject codeBlock(const QString &code, const QString &language)
{
    return block(u"code"_s, QJsonObject { { u"rich_text"_s, richText(code) }, { u"language"_s, codeLanguage(language) } });
}

// Puts the tags on one line, then a blank line, then the trimmed body: tags "work" and "#home"
// with body "Hi" start with "#work #home". Whichever part is empty is left out together with the
// blank line.
QString noteMarkdown(const QString &body, const QStringList &tags)
{
    QStringList kept;
    for (const QString &tag : tags) {
        // Strips '#' and spaces from both ends, so "work", "#work" and "## work #" all become
        // "#work", and a tag with nothing else is dropped. With no space after the '#',
        // blocksFromMarkdown reads the line as a paragraph, not a heading.
        qsizetype start = 0;
        qsizetype end = tag.size();
        while (start < end && (tag[start] == u'#' || tag[start] == u' '))
            ++start;
        while (end > start && (tag[end - 1] == u'#' || tag[end - 1] == u' '))
            --end;
        if (end > start)
            kept.append(u'#' + tag.mid(start, end - start));
    }
    QStringList parts;
    if (!kept.isEmpty())
        parts.append(kept.join(u' '));
    const QString trimmed = body.trimmed();
    if (!trimmed.isEmpty())
        parts.append(trimmed);
    return parts.join(u"\n\n"_s);
}

} // namespace NotionClient
