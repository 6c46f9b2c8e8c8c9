/*
 * Turns the model's raw JSON input into checked values and Notion's results into the sentences the
 * model reads, without any network call. One list of names ties the tool enum, the specifications
 * and the name lookup together by position. The input readers throw ToolInputError with a sentence
 * that tells the model what to correct, and the text builders write the page ids that later calls
 * can pass back in.
 */
#include "integrations/notion/NotionToolLogic.h"

#include "context/screen/ServiceMentions.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace NotionToolLogic {

namespace {

// The order must match NotionToolName, since rawValue() and toolName() cast between enum value and
// index, and toolSpecs() picks its names by number. Moving or inserting a name in only one place
// would pair a tool with another tool's name.
const QStringList &rawNames()
{
    static const QStringList names { u"notion_search"_s, u"notion_read_page"_s, u"notion_create_page"_s,
        u"notion_append_to_page"_s };
    return names;
}

QJsonObject property(const QString &type, const QString &description)
{
    return QJsonObject { { u"type"_s, type }, { u"description"_s, description } };
}

QJsonObject spec(const QString &name, const QString &description, const QJsonObject &properties, const QStringList &required)
{
    return QJsonObject { { u"name"_s, name }, { u"description"_s, description },
        { u"input_schema"_s,
            QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, properties },
                { u"required"_s, QJsonArray::fromStringList(required) } } } };
}

// None means absent or not a string; text of nothing but spaces comes back as an empty string.
// Callers rely on that difference: requiredString() refuses both cases, query() only the first.
std::optional<QString> trimmedString(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    return value.isString() ? std::optional(value.toString().trimmed()) : std::nullopt;
}

QString missing(const QString &key)
{
    return u"Missing required field '"_s + key + u"'."_s;
}

} // namespace

QString rawValue(NotionToolName name)
{
    return rawNames().at(int(name));
}

// The match is exact and case-sensitive. "notion_create_page" is at index 2 and so becomes
// createPage; an unlisted name gives index -1 and no tool.
std::optional<NotionToolName> toolName(const QString &raw)
{
    const qsizetype index = rawNames().indexOf(raw);
    if (index < 0)
        return std::nullopt;
    return NotionToolName(index);
}

// The UTF-8 copy is made from m_message, not from the parameter, which has been moved from by
// then. This needs m_message to stay declared before m_utf8. Keeping the copy as a member lets
// what() return a pointer that stays valid as long as the error does.
ToolInputError::ToolInputError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toStdString())
{
}

// The property keys here ("query", "limit", "page", "parent", "title", "content") are the ones the
// input readers and the tool runner look up, so a key renamed here must be renamed there too.
// "limit" is the one property left out of its tool's required list, and its stated default of 20
// is applied by the runner.
QList<QJsonObject> toolSpecs()
{
    return {
        spec(rawNames().at(0),
            u"Search the user's Notion workspace for pages and databases. Note that Notion search matches page TITLES only \u2014 it does not search page contents. If a search comes back empty, the page may still exist under a different title, or may not be shared with Quorvel yet."_s,
            { { u"query"_s,
                  property(u"string"_s,
                      u"Words to match against page and database titles. Pass an empty string to list recently edited pages."_s) },
                { u"limit"_s, property(u"integer"_s, u"Maximum results. Defaults to 20."_s) } },
            { u"query"_s }),
        spec(rawNames().at(1),
            u"Read a Notion page's title and body as markdown. Get the page id from notion_search, or pass a Notion URL the user gave you. Only the page's own top-level content is returned \u2014 content nested inside toggles, and sub-pages, are listed but not expanded."_s,
            { { u"page"_s,
                property(u"string"_s, u"Notion page id (dashed or undashed) or a full "_s + webHost + u" URL."_s) } },
            { u"page"_s }),
        spec(rawNames().at(2),
            u"Create a new Notion page nested under an existing parent page. Use notion_search first to find the parent the user means \u2014 never guess a parent id. The body is markdown: headings, bullets, numbered lists, checkboxes, quotes, and fenced code blocks all convert to native Notion blocks."_s,
            { { u"parent"_s, property(u"string"_s, u"Page id or URL of the parent page the new page goes under."_s) },
                { u"title"_s, property(u"string"_s, u"Title of the new page."_s) },
                { u"content"_s,
                    property(u"string"_s,
                        u"Page body as markdown. Omit the title \u2014 it's set separately and repeating it makes a duplicate heading."_s) } },
            { u"parent"_s, u"title"_s, u"content"_s }),
        spec(rawNames().at(3),
            u"Append markdown to the end of an existing Notion page. This only ever ADDS to the page \u2014 it cannot edit or remove anything already there, so it's safe to use on pages the user has written in. Read the page first if what you append needs to follow on from what's there."_s,
            { { u"page"_s, property(u"string"_s, u"Page id or URL to append to."_s) },
                { u"content"_s, property(u"string"_s, u"Markdown to add at the end of the page."_s) } },
            { u"page"_s, u"content"_s }),
    };
}

// Without a workspace name the text speaks of "their Notion workspace". The rules repeat limits
// from the tool specifications, such as title-only search and append-only writing, so a change to
// either should be carried to the other.
QString promptSection(const std::optional<QString> &workspaceName)
{
    const QString label = workspaceName ? QString(u"the "_s + *workspaceName + u" workspace"_s) : u"their Notion workspace"_s;
    return QStringList {
        u"Notion: the user has connected "_s + label
            + u". You can search, read pages, create pages, and append to existing pages using the provided tools."_s,
        u"Rules:"_s,
        u"- Quorvel only reaches pages the user has explicitly shared with the integration. If a page isn't found, say it may not be shared yet and tell them to add Quorvel under that page's \u25B8 Connections menu \u2014 don't tell them the page doesn't exist."_s,
        u"- notion_search matches titles only, never page contents."_s,
        u"- Find a parent page with notion_search before calling notion_create_page. Never invent a page id."_s,
        u"- notion_append_to_page only adds to the end of a page; it can't edit or delete existing content. Don't promise the user an edit you can't perform."_s,
        u"- If a tool reports Notion is not connected, tell the user to connect Notion in Settings \u25B8 Integrations."_s,
    }.join(u'\n');
}

// Absent, non-text and blank values all give the "Missing required field" sentence, while text
// that yields no id is quoted back with advice to search. The returned id is in canonical form
// whether the model passed a bare id or a URL.
QString pageReference(const QJsonObject &input, const QString &key)
{
    const std::optional<QString> value = trimmedString(input, key);
    if (!value || value->isEmpty())
        throw ToolInputError(missing(key));
    const std::optional<QString> id = NotionClient::pageID(*value);
    if (!id)
        throw ToolInputError(u"'"_s + *value
            + u"' isn't a Notion page id or URL. Use notion_search to find the page and use the id it returns."_s);
    return *id;
}

// Page content is read through here as well as titles, so blank content is refused before any
// request, and whitespace at both ends of the Markdown is cut.
QString requiredString(const QJsonObject &input, const QString &key)
{
    const std::optional<QString> value = trimmedString(input, key);
    if (!value || value->isEmpty())
        throw ToolInputError(missing(key));
    return *value;
}

QString title(const QJsonObject &input)
{
    return requiredString(input, u"title"_s);
}

// An empty query is a valid request for recently edited pages, so only an absent or non-text value
// is refused: "  " passes as an empty string.
QString query(const QJsonObject &input)
{
    const std::optional<QString> value = trimmedString(input, u"query"_s);
    if (!value)
        throw ToolInputError(missing(u"query"_s));
    return *value;
}

// Gives one line per hit, for example "Roadmap (database) [id abc] · edited 2024-05-02". The id is
// included so that the model can pass it to the read, create and append tools.
QString searchResultText(const QList<NotionClient::SearchResult> &results, const QTimeZone &zone)
{
    if (results.isEmpty())
        return u"No Notion pages matched. Remember that Notion search matches titles only, and Quorvel only sees pages shared with it \u2014 the page may exist but not be connected."_s;
    QStringList lines;
    for (const NotionClient::SearchResult &result : results) {
        QString line = result.title;
        if (result.kind == u"database")
            line += u" (database)"_s;
        line += u" [id "_s + result.id + u"]"_s;
        // The day is taken in the given zone: an edit at 23:30 UTC on 1 May reads as 2 May in a
        // zone two hours ahead. The C locale keeps the digits the same whatever the user's locale
        // is.
        if (result.lastEdited)
            line += u" \u00B7 edited "_s + QLocale::c().toString(result.lastEdited->toTimeZone(zone), u"yyyy-MM-dd"_s);
        lines.append(line);
    }
    return lines.join(u'\n');
}

// A blank body is replaced by a note in words, so the model does not see a bare title and wonder
// whether the read failed. With ten full lists of 100 blocks read and more left, the closing line
// names the first 1000 blocks.
QString pageText(const NotionClient::Page &page)
{
    const QString body = page.markdown.trimmed();
    QString text = u"# "_s + page.title + u"\n\n"_s + (body.isEmpty() ? u"(This page has no top-level content.)"_s : body);
    // A read that stopped at its bound says so, so the model does not take the page as whole.
    if (page.moreBlocks)
        text += u"\n\n(Showing the first %1 blocks of this page; more exist.)"_s.arg(page.blocksRead);
    return text;
}

// The id stands in when there is no URL, so the answer still names something the other tools
// accept.
QString createdText(const QString &id, const std::optional<QString> &url, const QString &title)
{
    if (url)
        return u"Created the Notion page \u201C"_s + title + u"\u201D: "_s + *url;
    return u"Created the Notion page \u201C"_s + title + u"\u201D (id "_s + id + u")."_s;
}

} // namespace NotionToolLogic
