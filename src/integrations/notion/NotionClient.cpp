#include "integrations/notion/NotionClient.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/text/ForeignText.h"
#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"
#include "context/screen/ServiceMentions.h"
#include "models/Transport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace NotionClient {

namespace {

constexpr int blocksPerRequest = 100;
constexpr qsizetype richTextLimit = 2000;

const QString fence = u"```"_s;

QString notAPageText(const QString &reference)
{
    return u"'"_s + reference + u"' isn't a Notion page id or URL."_s;
}

std::optional<QString> stringOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

QString token()
{
    const std::optional<QString> stored = KeychainStore::readString(QString(KeychainStore::notionTokenItem));
    if (!stored || stored->trimmed().isEmpty())
        throw NotionError::of(NotionError::Kind::missingToken);
    return stored->trimmed();
}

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
    }
    return message;
}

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

QString lastPiece(const QString &text, QChar separator)
{
    const QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? text : pieces.last();
}

QJsonObject block(const QString &type, const QJsonObject &content)
{
    return QJsonObject { { u"object"_s, u"block"_s }, { u"type"_s, type }, { type, content } };
}

QString wrap(const QString &core, const QString &marker)
{
    return marker + core + marker;
}

} // namespace

NotionError::NotionError(Kind kind, int status, const QString &description)
    : std::runtime_error(description.toStdString())
    , m_kind(kind)
    , m_status(status)
{
}

PartialCreation::PartialCreation(Created created, NotionError failure)
    : std::runtime_error(failure.what())
    , m_created(std::move(created))
    , m_failure(std::move(failure))
{
}

NotionError NotionError::validation(QString message)
{
    return NotionError(Kind::validation, 0, describe(Kind::validation, 0, message));
}

NotionError NotionError::http(int status, QString message)
{
    return NotionError(Kind::http, status, describe(Kind::http, status, message));
}

NotionError NotionError::of(Kind kind)
{
    return NotionError(kind, 0, describe(kind, 0, {}));
}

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
    if (status < 500)
        return NotionError::http(status, message.value_or(u"Notion returned an unexpected response."_s));
    return NotionError::http(status, u"Notion is having trouble. Try again shortly."_s);
}

QCoro::Task<QJsonObject> request(QByteArray method, QString path, Query query, std::optional<QJsonObject> body, std::stop_token stop)
{
    const QString bearer = token();
    QUrl url = Endpoints::appending(Endpoints::shared().notion, path);
    if (!query.isEmpty()) {
        std::stable_sort(query.begin(), query.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList parts;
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
    HttpReply reply;
    try {
        reply = co_await sendRetryingIdempotent(std::move(http), stop);
    } catch (const TransportError &failure) {
        throwIfCancelled(stop);
        throw NotionError::http(0, QString::fromUtf8(failure.what()));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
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
        if (code)
            code = ForeignText::bounded(*code);
        if (message)
            message = ForeignText::bounded(*message);
    }
    throw mapError(status, code, message);
}

QCoro::Task<Identity> me(std::stop_token stop)
{
    const QJsonObject reply = co_await request(QByteArray("GET"), u"users/me"_s, {}, std::nullopt, std::move(stop));
    Identity identity { stringOf(reply, u"name"_s).value_or(u"Quorvel"_s), std::nullopt };
    const QJsonValue bot = reply.value(u"bot"_s);
    if (bot.isObject())
        identity.workspaceName = stringOf(bot.toObject(), u"workspace_name"_s);
    co_return identity;
}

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
    QJsonObject body { { u"page_size"_s, std::clamp(limit, 1, 100) },
        { u"sort"_s, QJsonObject { { u"direction"_s, u"descending"_s }, { u"timestamp"_s, u"last_edited_time"_s } } } };
    const QString trimmed = query.trimmed();
    if (!trimmed.isEmpty())
        body.insert(u"query"_s, trimmed);
    const QJsonObject reply = co_await request(QByteArray("POST"), u"search"_s, {}, body, std::move(stop));
    const QJsonValue results = reply.value(u"results"_s);
    if (!results.isArray())
        throw NotionError::of(NotionError::Kind::malformedResponse);
    QList<SearchResult> found;
    for (const QJsonValue &item : results.toArray()) {
        if (!item.isObject())
            throw NotionError::of(NotionError::Kind::malformedResponse);
        if (std::optional<SearchResult> result = SearchResult::fromJSON(item.toObject()))
            found.append(std::move(*result));
    }
    co_return found;
}

QCoro::Task<Page> page(QString reference, std::stop_token stop)
{
    const std::optional<QString> id = pageID(reference);
    if (!id)
        throw NotionError::validation(notAPageText(reference));
    const QJsonObject object = co_await request(QByteArray("GET"), u"pages/"_s + *id, {}, std::nullopt, stop);
    Query query;
    query.append({ u"page_size"_s, u"100"_s });
    const QJsonObject children = co_await request(
        QByteArray("GET"), u"blocks/"_s + *id + u"/children"_s, std::move(query), std::nullopt, stop);
    const QJsonValue results = children.value(u"results"_s);
    co_return Page { *id, title(object), stringOf(object, u"url"_s),
        markdownFromBlocks(results.isArray() ? results.toArray() : QJsonArray()) };
}

QCoro::Task<Created> createPage(QString parent, QString title, QString markdown, std::stop_token stop)
{
    const std::optional<QString> parentID = pageID(parent);
    if (!parentID)
        throw NotionError::validation(notAPageText(parent));
    const QList<QJsonObject> blocks = blocksFromMarkdown(markdown);
    QJsonArray first;
    for (qsizetype i = 0; i < std::min<qsizetype>(blocks.size(), blocksPerRequest); ++i)
        first.append(blocks[i]);
    const QJsonObject body {
        { u"parent"_s, QJsonObject { { u"type"_s, u"page_id"_s }, { u"page_id"_s, *parentID } } },
        { u"properties"_s, QJsonObject { { u"title"_s, QJsonObject { { u"title"_s, richText(title) } } } } },
        { u"children"_s, first },
    };
    const QJsonObject reply = co_await request(QByteArray("POST"), u"pages"_s, {}, body, stop);
    const std::optional<QString> id = stringOf(reply, u"id"_s);
    if (!id)
        throw NotionError::of(NotionError::Kind::malformedResponse);
    const Created created { *id, stringOf(reply, u"url"_s) };
    if (blocks.size() > blocksPerRequest) {
        std::optional<NotionError> failure;
        try {
            co_await appendBlocks(blocks.mid(blocksPerRequest), *id, stop);
        } catch (const NotionError &error) {
            failure = error;
        }
        // The page exists: the caller must append to it rather than create it again.
        if (failure)
            throw PartialCreation(created, *failure);
    }
    co_return created;
}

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

QCoro::Task<void> appendBlocks(QList<QJsonObject> blocks, QString pageID, std::stop_token stop)
{
    for (qsizetype start = 0; start < blocks.size(); start += blocksPerRequest) {
        QJsonArray run;
        for (qsizetype i = start; i < std::min<qsizetype>(blocks.size(), start + blocksPerRequest); ++i)
            run.append(blocks[i]);
        QJsonObject body;
        body.insert(u"children"_s, run);
        co_await request(QByteArray("PATCH"), u"blocks/"_s + pageID + u"/children"_s, Query(), std::move(body), stop);
    }
}

std::optional<QString> pageID(const QString &reference)
{
    QString text = reference.trimmed();
    if (text.contains(NotionToolLogic::webHost) || text.contains(NotionToolLogic::siteHost)) {
        const QStringList beforeQuery = text.split(u'?', Qt::SkipEmptyParts);
        if (!beforeQuery.isEmpty())
            text = beforeQuery.first();
        text = lastPiece(text, u'/');
        text = lastPiece(text, u'-');
    }
    text.remove(u'-');
    if (text.size() != 32)
        return std::nullopt;
    for (const QChar c : std::as_const(text))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    text = text.toLower();
    return text.mid(0, 8) + u'-' + text.mid(8, 4) + u'-' + text.mid(12, 4) + u'-' + text.mid(16, 4) + u'-' + text.mid(20);
}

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
            for (++i; i < lines.size(); ++i) {
                if (trimmedHorizontal(lines[i]).startsWith(fence))
                    break;
                code.append(lines[i]);
            }
            blocks.append(codeBlock(code.join(u'\n'), language));
            continue;
        }
        if (line.isEmpty())
            continue;
        if (line == u"---" || line == u"***")
            blocks.append(block(u"divider"_s, QJsonObject()));
        else if (line.startsWith(u"### "))
            blocks.append(textBlock(u"heading_3"_s, line.mid(4)));
        else if (line.startsWith(u"## "))
            blocks.append(textBlock(u"heading_2"_s, line.mid(3)));
        else if (line.startsWith(u"# "))
            blocks.append(textBlock(u"heading_1"_s, line.mid(2)));
        else if (line.startsWith(u"- [ ] ") || line.startsWith(u"* [ ] "))
            blocks.append(toDoBlock(line.mid(6), false));
        else if (line.startsWith(u"- [x] ") || line.startsWith(u"- [X] "))
            blocks.append(toDoBlock(line.mid(6), true));
        else if (line.startsWith(u"> "))
            blocks.append(textBlock(u"quote"_s, line.mid(2)));
        else if (line.startsWith(u"- ") || line.startsWith(u"* "))
            blocks.append(textBlock(u"bulleted_list_item"_s, line.mid(2)));
        else if (const QRegularExpressionMatch match = numbered.match(line); match.hasMatch())
            blocks.append(textBlock(u"numbered_list_item"_s, line.mid(match.capturedLength())));
        else
            blocks.append(textBlock(u"paragraph"_s, line));
    }
    return blocks;
}

QJsonArray richText(const QString &text)
{
    QJsonArray items;
    const auto piece = [&](const QString &content) {
        items.append(QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, QJsonObject { { u"content"_s, content } } } });
    };
    if (text.isEmpty())
        return items;
    QStringView rest(text);
    while (Graphemes::count(rest) > richTextLimit) {
        const qsizetype limitOffset = Graphemes::offsetAfter(rest, richTextLimit);
        qsizetype cut = rest.left(limitOffset).lastIndexOf(u' ');
        if (cut <= 0)
            cut = limitOffset;
        piece(rest.left(cut).toString());
        rest = rest.mid(cut);
        while (!rest.isEmpty() && rest.front() == u' ')
            rest = rest.mid(1);
    }
    if (!rest.isEmpty())
        piece(rest.toString());
    return items;
}

QJsonObject textBlock(const QString &type, const QString &text)
{
    return block(type, QJsonObject { { u"rich_text"_s, richText(text) } });
}

QJsonObject toDoBlock(const QString &text, bool checked)
{
    return block(u"to_do"_s, QJsonObject { { u"rich_text"_s, richText(text) }, { u"checked"_s, checked } });
}

QJsonObject codeBlock(const QString &code, const QString &language)
{
    const QString lowered = language.toLower();
    return block(u"code"_s, QJsonObject { { u"rich_text"_s, richText(code) },
        { u"language"_s, codeLanguages().contains(lowered) ? lowered : u"plain text"_s } });
}

QString noteMarkdown(const QString &body, const QStringList &tags)
{
    QStringList kept;
    for (const QString &tag : tags) {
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
