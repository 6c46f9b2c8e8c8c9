/*
 * Describes three vault tools to a language model, reads the JSON input of their calls and words
 * the replies as plain text. The keys named in toolSpecs are the ones that query, path and
 * saveNoteInput read, so both sides have to change together. Those readers tidy the input and
 * return nothing when the part they cannot do without is missing. searchResultText and
 * readNoteText work the other way, from chunks already found to text for the model. No function
 * here searches or writes the vault itself, and none keeps state between calls.
 */
#include "vault/VaultToolLogic.h"

#include "base/text/Graphemes.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace NoteDrafter {

// "#Project Ideas" becomes "project-ideas". Input of nothing but "#" signs or spaces gives an
// empty string, which the caller has to drop, as saveNoteInput does.
QString cleanTag(const QString &tag)
{
    static const QRegularExpression spaces(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString key = tag.trimmed();
    while (key.startsWith(u'#'))
        key.remove(0, 1);
    key.replace(spaces, u"-"_s);
    return key.toLower();
}

} // namespace NoteDrafter

namespace VaultToolLogic {

namespace {

QJsonObject property(const QString &type, const QString &description)
{
    return { { u"type"_s, type }, { u"description"_s, description } };
}

// The names in `required` must be keys of `properties`. They only tell the model what to send; the
// input is still checked when it is read.
QJsonObject spec(const QString &name, const QString &description, const QJsonObject &properties,
    const QStringList &required)
{
    return { { u"name"_s, name }, { u"description"_s, description },
        { u"input_schema"_s,
            QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, properties },
                { u"required"_s, QJsonArray::fromStringList(required) } } } };
}

// A missing key, a JSON null and a value of another type all give nothing. An empty string is
// still a value, so callers test for that themselves.
std::optional<QString> stringField(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// `characters` is a set, not a sequence: with "/[]", "[[Auth]]" becomes "Auth", while the slash
// inside "Projects/Auth.md" stays.
QString strippedEnds(QString text, const QString &characters)
{
    while (!text.isEmpty() && characters.contains(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && characters.contains(text.back()))
        text.chop(1);
    return text;
}

QString noteLabel(const ObsidianChunk &chunk)
{
    return (QStringList { chunk.title } + chunk.headingPath).join(u" > "_s);
}

QString bracketed(const QString &link)
{
    return u"[["_s + link + u"]]"_s;
}

} // namespace

QList<QJsonObject> toolSpecs()
{
    const QJsonObject searchProperties {
        { u"query"_s,
            property(u"string"_s,
                u"Content words to search for. Prefer the specific nouns a note would use over the phrasing of the "
                u"question."_s) },
        { u"tag"_s,
            property(u"string"_s,
                u"Optional tag to require, without the '#'. Nested tags match by prefix, so \"project\" matches "
                u"project/quorvel."_s) },
    };
    const QJsonObject readProperties {
        { u"path"_s,
            property(u"string"_s,
                u"Vault-relative path (\"Projects/Auth.md\") or just the note title (\"Auth\"), which resolves the way "
                u"an Obsidian wikilink does."_s) },
    };
    // Built apart from the other properties because an array also needs `items` to give the type
    // of its entries. The limit in the text comes from the same constant that saveNoteInput
    // applies, so the two cannot drift apart.
    QJsonObject tags = property(u"array"_s,
        u"Optional topic tags without the '#'. Prefer tags the vault already uses — search_vault results show them. "
        u"At most "_s
            + QString::number(tagLimit) + u"."_s);
    tags.insert(u"items"_s, QJsonObject { { u"type"_s, u"string"_s } });
    const QJsonObject saveProperties {
        { u"title"_s,
            property(u"string"_s,
                u"Short title, a few words. Becomes the filename, so make it specific — \"Why we picked SQLite over "
                u"Core Data\", not \"Notes\"."_s) },
        { u"body"_s,
            property(u"string"_s,
                u"The note itself, in Markdown. Lead with the conclusion, then the reasoning. Keep it under "_s
                    + QString::number(bodyLimit) + u" characters."_s) },
        { u"tags"_s, tags },
        { u"folder"_s,
            property(u"string"_s,
                u"Optional vault-relative folder (\"Projects/Quorvel\"). Omit this unless the user named a place — "
                u"when omitted, Quorvel files the note beside the notes it most resembles, which is usually better "
                u"than a guess."_s) },
    };
    // Each list entry is one paragraph; the join puts a blank line between them.
    const QString saveDescription = QStringList {
        u"Save a note to the user's Obsidian vault (their second brain). The user reviews and edits every note before "
        u"it is written, and can discard it."_s,
        u"Call this when the conversation produced something worth keeping: a decision and its reasoning, a "
        u"conclusion reached after working through a problem, a fact about their projects they will want later, or "
        u"something they explicitly asked you to remember or write down."_s,
        u"Do not call it for small talk, for answers they can trivially re-derive, for content already in their "
        u"vault (check with search_vault first when unsure), or more than once per response. If nothing durable came "
        u"out of the exchange, don't call it — an unwanted review card costs the user more than a missing note."_s,
        u"Write the note in the user's voice as a standalone thought. It should make sense in six months to someone "
        u"who has forgotten this conversation."_s,
    }.join(u"\n\n"_s);
    return {
        spec(u"search_vault"_s,
            u"Search the user's Obsidian notes (their second brain) for what they have written about a topic. Use "
            u"your own well-formed keywords, not the user's pronouns. Returns excerpts with note paths and the notes "
            u"each one links to."_s,
            searchProperties, { u"query"_s }),
        spec(u"read_note"_s,
            u"Read one note in full, by the path or title returned from search_vault or shown in a citation. Use it "
            u"to follow a [[wikilink]] or to read a note whose excerpt looked relevant but was cut short."_s,
            readProperties, { u"path"_s }),
        spec(u"save_note"_s, saveDescription, saveProperties, { u"title"_s, u"body"_s }),
    };
}

// A missing or blank query gives nothing, while a bad tag only means no tag filter. "#Project"
// becomes "project", and a lone "#" leaves the tag unset instead of asking for an empty one.
std::optional<SearchInput> query(const QJsonObject &input)
{
    const auto text = stringField(input, u"query"_s);
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    SearchInput result { text->trimmed(), std::nullopt };
    if (const auto tag = stringField(input, u"tag"_s)) {
        const QString cleaned = strippedEnds(ObsidianParser::trimmedSpaces(*tag), u"#"_s).toLower();
        if (!cleaned.isEmpty())
            result.tag = cleaned;
    }
    return result;
}

std::optional<QString> path(const QJsonObject &input)
{
    const auto text = stringField(input, u"path"_s);
    if (!text)
        return std::nullopt;
    // Models may pass a link as they saw it, so brackets and outer slashes are taken off:
    // "[[Auth]]" gives "Auth" and "/Projects/Auth.md" gives "Projects/Auth.md". Input made only of
    // these characters counts as missing.
    const QString cleaned = strippedEnds(ObsidianParser::trimmedSpaces(*text), u"/[]"_s);
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

// Only an empty body makes the input unusable. The title may come back empty although the tool
// description requires it, so the caller has to be ready for that.
std::optional<SaveNoteInput> saveNoteInput(const QJsonObject &input)
{
    SaveNoteInput result;
    result.title = stringField(input, u"title"_s).value_or(QString()).trimmed();
    result.body = stringField(input, u"body"_s).value_or(QString()).trimmed();
    if (result.body.isEmpty())
        return std::nullopt;
    const QJsonValue tags = input.value(u"tags"_s);
    // Tags are optional, so a value that is not an array is ignored, and entries that are not
    // strings are skipped without losing the rest.
    if (tags.isArray()) {
        for (const QJsonValue &tag : tags.toArray()) {
            if (!tag.isString())
                continue;
            const QString key = NoteDrafter::cleanTag(tag.toString());
            // Comparing after cleaning makes "#SQLite" and "sqlite" one tag. The limit counts the
            // tags kept, so duplicates and empty ones do not use it up.
            if (!key.isEmpty() && !result.tags.contains(key) && result.tags.size() < tagLimit)
                result.tags.append(key);
        }
    }
    if (const auto folder = stringField(input, u"folder"_s)) {
        const QString cleaned = strippedEnds(ObsidianParser::trimmedSpaces(*folder), u"/"_s);
        if (!cleaned.isEmpty())
            result.folder = cleaned;
    }
    // The lengths are cut after trimming, so surrounding white space does not count towards the
    // limits.
    result.title = ObsidianParser::prefix(result.title, titleLimit);
    result.body = ObsidianParser::prefix(result.body, bodyLimit);
    return result;
}

// Length is measured with Graphemes::count, not in UTF-16 units. Longer text is cut at the limit
// and then back to the last space, so that no half word is shown; a cut without any space stays at
// the full limit. The ellipsis comes on top of the limit.
QString excerpt(const QString &chunkText)
{
    const QString text = chunkText.trimmed();
    if (Graphemes::count(text) <= excerptLimit)
        return text;
    QString cut = ObsidianParser::prefix(text, excerptLimit);
    const qsizetype space = cut.lastIndexOf(u' ');
    if (space >= 0)
        cut.truncate(space);
    return cut + u"…"_s;
}

// Lines for tags, the way the note was found and links appear only when there is something to say.
// The line of dashes separates these fields from the excerpt.
QString hitBlock(const VaultHit &hit)
{
    QStringList lines { u"path: "_s + hit.chunk.path, u"note: "_s + noteLabel(hit.chunk) };
    if (!hit.chunk.tags.isEmpty()) {
        QStringList tags;
        for (const QString &tag : hit.chunk.tags)
            tags.append(u'#' + tag);
        lines.append(u"tags: "_s + tags.join(u' '));
    }
    if (hit.reason.kind == VaultHit::Reason::Kind::linkedFrom)
        lines.append(u"found via: linked from "_s + hit.reason.title);
    if (hit.reason.kind == VaultHit::Reason::Kind::backlinkFrom)
        lines.append(u"found via: this note links to "_s + hit.reason.title);
    if (!hit.chunk.links.isEmpty()) {
        QStringList links;
        // At most the first eight links are listed, which keeps a note full of links from crowding
        // out its own excerpt.
        for (const QString &link : hit.chunk.links.mid(0, 8))
            links.append(bracketed(link));
        lines.append(u"links to: "_s + links.join(u", "_s));
    }
    lines.append(u"---"_s);
    lines.append(excerpt(hit.chunk.text));
    return lines.join(u'\n');
}

QString searchResultText(const QList<VaultHit> &hits, const QString &query, const std::optional<QString> &tag)
{
    // The reply for no hits is worded as an instruction, so that the model reports the gap instead
    // of making up a note. The tag is held without its "#", which is added here.
    if (hits.isEmpty()) {
        QString text = u"No notes in the vault match \""_s + query + u'"';
        if (tag)
            text += u" with the tag #"_s + *tag;
        return text
            + u". The vault has nothing written on this — say so rather than guessing, and answer from general "
              u"knowledge only if that is still useful."_s;
    }
    QStringList blocks;
    for (const VaultHit &hit : hits.mid(0, shownHits))
        blocks.append(hitBlock(hit));
    // The number counts all hits passed in, while at most `shownHits` of them are written out as
    // blocks.
    return QString::number(hits.size()) + (hits.size() == 1 ? u" result"_s : u" results"_s)
        + u" from the user's vault. The notes you open are listed under your answer for the user, so don't cite them "
          u"inline or write [[wikilink]] brackets in your reply. Call read_note on a path below to read it in full, "
          u"or on a [[link]] to follow the trail.\n\n"_s
        + blocks.join(u"\n\n"_s);
}

// Chunks are joined in the order given, so the caller must pass them in note order. `path` is only
// repeated in the text, not looked up.
QString readNoteText(const QString &path, const QList<ObsidianChunk> &chunks)
{
    if (chunks.isEmpty())
        return u"No note at \""_s + path
            + u"\". It may have been renamed or deleted. Use search_vault to find the right one rather than guessing a "
              u"path."_s;
    QString body;
    QStringList tags;
    QStringList links;
    for (const ObsidianChunk &chunk : chunks) {
        // Only the innermost heading is written, at level two whatever its depth in the note. A
        // chunk without one is set off by a blank line, except at the very start.
        if (!chunk.headingPath.isEmpty() && !chunk.headingPath.last().isEmpty())
            body += u"\n\n## "_s + chunk.headingPath.last() + u"\n\n"_s;
        else if (!body.isEmpty())
            body += u"\n\n"_s;
        body += chunk.text;
        for (const QString &tag : chunk.tags) {
            if (!tags.contains(tag))
                tags.append(tag);
        }
        for (const QString &link : chunk.links) {
            if (!links.contains(link))
                links.append(link);
        }
    }
    // Trimming removes the blank lines that a heading on the first chunk would leave at the top,
    // and has to come before the length is measured.
    body = body.trimmed();
    // Remembered before the cut, because afterwards the body no longer shows whether anything was
    // lost.
    const bool truncated = Graphemes::count(body) > readLimit;
    if (truncated)
        body = ObsidianParser::prefix(body, readLimit);
    QStringList header { u"path: "_s + path, u"title: "_s + chunks.first().title };
    if (!tags.isEmpty()) {
        // Tags are sorted, while links below keep the order in which they first appear in the
        // note. Both were gathered from all chunks, so the header is complete even when the body
        // is cut.
        std::sort(tags.begin(), tags.end());
        for (QString &tag : tags)
            tag.prepend(u'#');
        header.append(u"tags: "_s + tags.join(u' '));
    }
    if (!links.isEmpty()) {
        for (QString &link : links)
            link = bracketed(link);
        header.append(u"links to: "_s + links.join(u", "_s));
    }
    QString text = header.join(u'\n') + u"\n---\n"_s + body;
    // Placed after the cut body and not counted in the limit, so the notice itself is never cut
    // off.
    if (truncated)
        text += u"\n\n[Note truncated — this is the first "_s + QString::number(readLimit) + u" characters.]"_s;
    return text;
}

} // namespace VaultToolLogic
