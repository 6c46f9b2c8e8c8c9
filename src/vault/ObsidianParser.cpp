/*
 * Turns the text of one Markdown note into a title, tags, links and chunks of limited length.
 * parse() takes off the front matter, cuts the rest into sections at headings, and uses each
 * section twice: a copy with code blanked out gives tags and links, while the untouched text is
 * cut into chunks. Length limits are counted in graphemes, so a cut doesn't split a character made
 * of several code units. Compiled regular expressions are all that is kept between calls, so one
 * note's result doesn't depend on another's.
 */
#include "vault/ObsidianParser.h"

#include "base/text/Graphemes.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace ObsidianParser {

namespace {

bool isSpaceOrTab(QChar c)
{
    // Tab is a control character in Unicode and needs its own test; the category covers the other
    // spaces, such as the no-break space. Line breaks don't match, so trimming with this stays
    // within a line.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isLineBreakChar(char16_t u)
{
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Unique in first-seen order.
QStringList uniqueInOrder(const QStringList &items)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &item : items) {
        // Compares the composed form, so an "é" stored as one code point equals one stored as "e"
        // plus an accent. The first spelling seen is the one returned.
        const QString key = item.normalized(QString::NormalizationForm_C);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(item);
    }
    return result;
}

QString lastComponentWithoutExtension(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 is part of the name, so ".draft" stays whole while "a/plan.v2.md" gives
    // "plan.v2".
    if (dot > 0)
        name.truncate(dot);
    return name;
}

bool startsFence(const QString &trimmed)
{
    return trimmed.startsWith(u"```"_s) || trimmed.startsWith(u"~~~"_s);
}

// Needs at least one character that isn't a digit, so "2024" is refused and "2024/plan" passes.
bool hasTagCharacter(const QString &capture)
{
    for (QChar c : capture) {
        if (c.isLetter() || c == u'_' || c == u'/' || c == u'-')
            return true;
    }
    return false;
}

} // namespace

// The result is never empty: an empty text gives one empty line, and a break at the very end gives
// an empty last line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreakChar(text[i].unicode())) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

QString trimmedSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString prefix(const QString &text, qsizetype n)
{
    // n counts graphemes, while left() needs an offset in UTF-16 units, hence the conversion.
    return text.left(Graphemes::offsetAfter(text, n));
}

// Gives paths and link targets one comparable form: "Notes/Plan.md" and "plan" both become "plan".
QString linkKey(const QString &pathOrTarget)
{
    return trimmedSpaces(lastComponentWithoutExtension(pathOrTarget)).toLower();
}

std::pair<QString, QString> frontMatter(const QString &text)
{
    const QStringList lines = splitLines(text);
    // Front matter counts only if the very first line is the marker. Without a closing marker the
    // whole text is returned as body, so nothing is lost.
    if (lines.isEmpty() || trimmedSpaces(lines.first()) != u"---"_s)
        return { QString(), text };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (trimmedSpaces(lines[i]) == u"---"_s)
            return { lines.mid(1, i - 1).join(u'\n'), lines.mid(i + 1).join(u'\n') };
    }
    return { QString(), text };
}

QString unquoted(const QString &text)
{
    QString s = text;
    // The size test keeps a lone quote character from being taken as both the opening and the
    // closing one.
    if (s.size() > 1 && s.startsWith(u'"') && s.endsWith(u'"'))
        s = s.mid(1, s.size() - 2);
    if (s.size() > 1 && s.startsWith(u'\'') && s.endsWith(u'\''))
        s = s.mid(1, s.size() - 2);
    return trimmedSpaces(s);
}

QHash<QString, QString> frontMatterFields(const QString &frontMatterText)
{
    QHash<QString, QString> fields;
    if (frontMatterText.trimmed().isEmpty())
        return fields;
    std::optional<QString> pendingKey;
    QStringList pendingItems;
    // Stores the items gathered under a key that had no value on its own line. A key with neither
    // value nor items is left out, so contains() is false for it.
    auto closePending = [&] {
        if (pendingKey && !pendingItems.isEmpty())
            fields.insert(*pendingKey, pendingItems.join(u", "_s));
        pendingItems.clear();
        pendingKey.reset();
    };
    for (const QString &raw : splitLines(frontMatterText)) {
        const QString line = trimmedSpaces(raw);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // List items belong to the last key without a value: "tags:", "- a", "- b" end up as tags
        // = "a, b", the same comma form that listValues() splits again.
        if (line.startsWith(u"- "_s) && pendingKey) {
            pendingItems.append(unquoted(line.mid(2)));
            continue;
        }
        // The first colon splits the line, so "title: Plan: part two" keeps "Plan: part two" as
        // its value.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        closePending();
        const QString key = trimmedSpaces(line.left(colon)).toLower();
        const QString value = trimmedSpaces(line.mid(colon + 1));
        if (key.isEmpty())
            continue;
        if (!value.isEmpty())
            fields.insert(key, unquoted(value));
        else
            pendingKey = key;
    }
    closePending();
    return fields;
}

// Accepts both "[a, b]" and "a, b" and drops empty pieces, so "a,,b" gives two items. A missing
// field gives an empty list.
QStringList listValues(const std::optional<QString> &value)
{
    if (!value)
        return {};
    QString s = trimmedSpaces(*value);
    if (s.isEmpty())
        return {};
    if (s.startsWith(u'[') && s.endsWith(u']'))
        s = s.mid(1, s.size() - 2);
    QStringList items;
    for (const QString &piece : s.split(u',')) {
        const QString item = unquoted(trimmedSpaces(piece));
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

std::optional<std::pair<int, QString>> heading(const QString &line)
{
    int level = 0;
    while (level < line.size() && line[level] == u'#')
        ++level;
    // Seven or more hashes are ordinary text, and so is a line like "#tag", where no space or tab
    // follows the hashes.
    if (level < 1 || level > 6)
        return std::nullopt;
    const QString rest = line.mid(level);
    if (rest.isEmpty() || (rest[0] != u' ' && rest[0] != u'\t'))
        return std::nullopt;
    // Takes off a closing run of hashes with the space before it: "## Plan ##" becomes level 2
    // with the text "Plan".
    static const QRegularExpression closingHashes(u"\\s*#+$"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString text = trimmedSpaces(rest);
    text.remove(closingHashes);
    if (text.isEmpty())
        return std::nullopt;
    return std::pair { level, text };
}

QList<Section> sections(const QString &body)
{
    QList<Section> result;
    QStringList stack;
    QStringList currentPath;
    QStringList lines;
    bool inFence = false;
    // Ends the current section under the path in force so far, so it must run before a heading
    // changes currentPath. A heading with no text below it yields no section.
    auto close = [&] {
        const QString text = lines.join(u'\n').trimmed();
        if (!text.isEmpty())
            result.append({ currentPath, text });
        lines.clear();
    };
    for (const QString &line : splitLines(body)) {
        const QString trimmed = trimmedSpaces(line);
        // Fence lines stay in the section's text. While inside a fence, a line such as "# note" is
        // content and not a heading.
        if (startsFence(trimmed)) {
            inFence = !inFence;
            lines.append(line);
            continue;
        }
        if (!inFence) {
            if (const auto found = heading(trimmed)) {
                close();
                const int level = found->first;
                // Leaves exactly level - 1 entries, with empty ones for skipped levels. "# A" then
                // "### B" gives [A, "", B] and the path A, B; a following "## C" cuts back to [A]
                // and gives A, C.
                while (stack.size() > level - 1)
                    stack.removeLast();
                while (stack.size() < level - 1)
                    stack.append(QString());
                stack.append(found->second);
                currentPath.clear();
                for (const QString &entry : stack) {
                    if (!entry.isEmpty())
                        currentPath.append(entry);
                }
                continue;
            }
        }
        lines.append(line);
    }
    close();
    return mergingShortSections(result);
}

// Joins sections that are too short with the ones after them until the minimum is reached. The
// joined section keeps the heading path of its first part, and the headings of the others aren't
// added to the text.
QList<Section> mergingShortSections(const QList<Section> &input)
{
    QList<Section> result;
    qsizetype i = 0;
    while (i < input.size()) {
        if (Graphemes::count(input[i].text) >= minSectionCharacters) {
            result.append(input[i]);
            ++i;
            continue;
        }
        Section merged = input[i];
        ++i;
        while (Graphemes::count(merged.text) < minSectionCharacters && i < input.size()) {
            merged.text += u"\n\n"_s + input[i].text;
            ++i;
        }
        // Still too short here means the input has run out, so the remainder joins the previous
        // section. It stands alone only if there is none.
        if (Graphemes::count(merged.text) < minSectionCharacters && !result.isEmpty())
            result.last().text += u"\n\n"_s + merged.text;
        else
            result.append(merged);
    }
    return result;
}

namespace {

// "- ", "* ", "+ ", "1. " or "1) " (or the marker alone) at the start of a trimmed line.
bool startsListItem(QStringView t)
{
    qsizetype n = 0;
    if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'*' || t[0] == u'+')) {
        n = 1;
    } else {
        // At most nine digits are read, so a ten-digit number before a dot isn't a list marker.
        while (n < t.size() && n < 9 && t[n].isDigit())
            ++n;
        if (n == 0 || n >= t.size() || (t[n] != u'.' && t[n] != u')'))
            return false;
        ++n;
    }
    return n == t.size() || t[n] == u' ' || t[n] == u'\t';
}

} // namespace

QString textOutsideCode(const QString &sectionText)
{
    static const QRegularExpression inlineCode(u"`[^`]*`"_s);
    QStringList out;
    bool inFence = false;
    // Inside a list, an indented line is the items' continuation or nesting (outlines indent bullets
    // with tabs), not code; the list ends at a line at the margin after a blank one.
    bool inList = false;
    bool lastBlank = true;
    for (const QString &line : splitLines(sectionText)) {
        const QString trimmed = trimmedSpaces(line);
        const bool indented = line.startsWith(u"    "_s) || line.startsWith(u'\t');
        if (!inFence && !trimmed.isEmpty()) {
            // An indented marker can't open a list by itself: "    - x" outside a list is treated
            // as indented code, but within a list it is a nested item.
            if (startsListItem(trimmed) && (!indented || inList))
                inList = true;
            else if (!indented && lastBlank)
                inList = false;
        }
        lastBlank = trimmed.isEmpty();
        if (startsFence(trimmed)) {
            inFence = !inFence;
            // Code lines become empty lines instead of being dropped, so the line count stays the
            // same and the text before and after doesn't become adjacent.
            out.append(QString());
        } else if (inFence || (indented && !inList)) {
            out.append(QString());
        } else {
            QString kept = line;
            // A space replaces the code, so the words on both sides of it don't run together.
            kept.replace(inlineCode, u" "_s);
            out.append(kept);
        }
    }
    return out.join(u'\n');
}

QStringList captures(const QString &pattern, const QString &text, int group)
{
    // Compiled once per pattern and thread: the crawl runs this twice per section of every note.
    thread_local QHash<QString, QRegularExpression> compiled;
    auto found = compiled.find(pattern);
    if (found == compiled.end())
        found = compiled.insert(pattern, QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption));
    // The reference points into the hash and stays valid because nothing is inserted after this
    // line.
    const QRegularExpression &expression = *found;
    if (!expression.isValid())
        return {};
    QStringList result;
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // A group that took no part in the match has start -1; it is left out instead of being
        // added as an empty string.
        if (match.capturedStart(group) < 0)
            continue;
        result.append(match.captured(group));
    }
    return result;
}

QStringList inlineTags(const QString &text)
{
    QStringList tags;
    // The character before the hash may not be a word character or another hash, so "page#part"
    // and "##x" give no tag.
    for (const QString &capture : captures(u"(?<![\\w#])#([\\p{L}\\p{N}_/-]+)"_s, text, 1)) {
        if (!hasTagCharacter(capture))
            continue;
        QString tag = capture;
        if (tag.startsWith(u'#'))
            tag.remove(0, 1);
        tags.append(tag.toLower());
    }
    return tags;
}

QStringList wikilinkTargets(const QString &text)
{
    QStringList targets;
    for (QString capture : captures(u"!?\\[\\[([^\\]]+)\\]\\]"_s, text, 1)) {
        // The display text is cut before the heading part, so a hash inside the display text has
        // no effect. "[[Plan#Goals|our goals]]" gives "Plan", and "[[#Goals]]" becomes empty and
        // is dropped.
        const qsizetype bar = capture.indexOf(u'|');
        if (bar >= 0)
            capture.truncate(bar);
        const qsizetype hash = capture.indexOf(u'#');
        if (hash >= 0)
            capture.truncate(hash);
        capture = trimmedSpaces(capture);
        if (!capture.isEmpty())
            targets.append(capture);
    }
    return targets;
}

// Packs whole paragraphs into pieces up to the limit and cuts inside a paragraph only when it is
// longer than the limit by itself.
QStringList chunkTexts(const QString &sectionText)
{
    if (Graphemes::count(sectionText) <= maxChunkCharacters)
        return { sectionText };
    QStringList pieces;
    QString buffer;
    qsizetype bufferLength = 0;
    for (const QString &paragraph : sectionText.split(u"\n\n"_s)) {
        const qsizetype length = Graphemes::count(paragraph);
        if (buffer.isEmpty()) {
            buffer = paragraph;
            // The length is carried along so that the growing buffer isn't counted again for each
            // paragraph; the 2 stands for the two line breaks put back between paragraphs.
            bufferLength = length;
        } else if (bufferLength + length + 2 > maxChunkCharacters) {
            pieces.append(buffer);
            buffer = paragraph;
            bufferLength = length;
        } else {
            buffer += u"\n\n"_s + paragraph;
            bufferLength += length + 2;
        }
        // Cuts full-length pieces off an overlong paragraph. What is left stays in the buffer, and
        // the next paragraph may still join it.
        while (bufferLength > maxChunkCharacters) {
            const qsizetype cut = Graphemes::offsetAfter(buffer, maxChunkCharacters);
            pieces.append(buffer.left(cut));
            buffer = buffer.mid(cut);
            bufferLength -= maxChunkCharacters;
        }
    }
    if (!buffer.isEmpty())
        pieces.append(buffer);
    return pieces;
}

ObsidianNote parse(const QString &text, const QString &path)
{
    const auto [front, body] = frontMatter(text);
    ObsidianNote note;
    note.path = path;
    note.frontmatter = frontMatterFields(front);
    const QString titleField = note.frontmatter.value(u"title"_s).trimmed();
    // A missing or blank title field falls back to the file name without its extension.
    note.title = titleField.isEmpty() ? lastComponentWithoutExtension(path) : titleField;

    QStringList frontTags;
    const auto tagField = note.frontmatter.contains(u"tags"_s) ? std::optional(note.frontmatter.value(u"tags"_s))
                                                               : std::nullopt;
    for (QString tag : listValues(tagField)) {
        if (tag.startsWith(u'#'))
            tag.remove(0, 1);
        frontTags.append(tag.toLower());
    }

    for (const Section &section : sections(body)) {
        // Only tags and links are read from this copy; the chunks below are cut from section.text
        // and keep their code.
        const QString codeFree = textOutsideCode(section.text);
        const QStringList sectionTags = inlineTags(codeFree);
        const QStringList sectionLinks = wikilinkTargets(codeFree);
        const QStringList chunkTags = uniqueInOrder(frontTags + sectionTags);
        // Each piece carries the tags and links of its whole section, even if they occur in
        // another piece, plus the tags from the front matter.
        for (const QString &piece : chunkTexts(section.text))
            note.chunks.append({ path, note.title, section.headingPath, piece, chunkTags, sectionLinks });
    }

    const auto aliasField = note.frontmatter.contains(u"aliases"_s)
        ? std::optional(note.frontmatter.value(u"aliases"_s))
        : std::nullopt;
    const QStringList aliases = uniqueInOrder(listValues(aliasField));
    // Aliases get a chunk of their own with no heading path or links, so their text can be found
    // in the index like the note's own text.
    if (!aliases.isEmpty()) {
        const QString aliasText = u"Alternative names for "_s + note.title + u": "_s + aliases.join(u", "_s);
        note.chunks.append({ path, note.title, {}, prefix(aliasText, maxChunkCharacters), uniqueInOrder(frontTags), {} });
    }

    // Starts from the front matter's tags, so a note that yields no chunks still keeps them. The
    // chunks repeat tags and links, which is why both lists are made unique afterwards.
    QStringList allTags = frontTags;
    QStringList allLinks;
    for (const ObsidianChunk &chunk : std::as_const(note.chunks)) {
        allTags += chunk.tags;
        allLinks += chunk.links;
    }
    note.tags = uniqueInOrder(allTags);
    note.links = uniqueInOrder(allLinks);
    return note;
}

} // namespace ObsidianParser
