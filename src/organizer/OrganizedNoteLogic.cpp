/*
 * Builds the Markdown text of one organized note from a NoteContent, along with the smaller pieces
 * that text is made of. noteMarkdown works from the top down: front matter, title heading,
 * summary, context, related links, the record or plain evidence, and a history line. Each part
 * becomes a block and the blocks are joined by a blank line, so an empty summary, context or link
 * list leaves no gap. Titles, evidence quotes and aliases are folded to one line before they are
 * quoted or escaped. The functions keep no state between calls, and the creation time is passed in
 * by the caller.
 */
#include "organizer/OrganizedNoteLogic.h"

#include "knowledge/memory/MemoryGraphLogic.h"
#include "vault/notes/NoteText.h"
#include "vault/notes/TakeawayNote.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

using namespace Qt::StringLiterals;

namespace OrganizedNoteLogic {

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85)
        || c == QChar(0x2028) || c == QChar(0x2029);
}

bool isHorizontalSpace(QChar c)
{
    // QChar::isSpace also accepts the line breaks listed above, so they have to be excluded again
    // here.
    return c.isSpace() && !isLineBreak(c);
}

QString stamp(const QDateTime &date, const QString &format)
{
    // The C locale keeps digits and separators the same on every machine, and the UTC conversion
    // makes one instant give one text whatever zone the date carries.
    return QLocale::c().toString(date.toTimeZone(QTimeZone::utc()), format);
}

/// A front-matter value: folded onto one line first, so a value can never open a second key.
QString yamlLine(const QString &text)
{
    return yamlValue(singleLine(text));
}

} // namespace

// Moves two indexes inward and stops at the first character that is not a horizontal space. A line
// break stops it too: "  \n a " becomes "\n a". Text made only of such spaces gives an empty
// string.
QString trimmedHorizontal(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString singleLine(const QString &text)
{
    return NoteText::singleLine(text);
}

// Quotes a value only when its content calls for it, so plain words stay readable in the note. For
// example, say "hi" is written as "say \"hi\"", while weekly plan stays bare. Line breaks are not
// folded here; callers pass text that is already one line or go through yamlLine.
QString yamlValue(const QString &text)
{
    const QString value = trimmedHorizontal(text);
    // An empty value is written as an explicit pair of quotes, and returning here also keeps
    // value.at(0) below within range.
    if (value.isEmpty())
        return u"\"\""_s;
    static const QString openers = u"[-*&!"_s;
    const bool quoted = value.contains(u':') || value.contains(u'#') || value.contains(u'"') || openers.contains(value.at(0));
    if (!quoted)
        return value;
    QString escaped = value;
    escaped.replace(u"\""_s, u"\\\""_s);
    return u'"' + escaped + u'"';
}

QString escapeMarkdown(const QString &text)
{
    return TakeawayNote::markdownEscaped(text);
}

// Duplicates are looked for after normalizing, so "#Road Map" and "road map" both become
// "road-map" and only the first is kept. The order of first appearance is preserved.
QStringList normalizedTags(const QStringList &tags)
{
    static const QRegularExpression spaces(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QStringList result;
    for (const QString &tag : tags) {
        QString t = trimmedHorizontal(tag);
        while (t.startsWith(u'#'))
            t.remove(0, 1);
        t.replace(spaces, u"-"_s);
        t = t.toLower();
        if (!t.isEmpty() && !result.contains(t))
            result.append(t);
    }
    return result;
}

// Turns each link into the title to show. An exact match in targets wins; otherwise text with an
// underscore and no space is treated as a memory key and made readable through its slug; anything
// else is used as it stands. The key test must come after the look-up, or a known key would lose
// its real title.
QStringList resolvedLinks(const QStringList &links, const QMap<QString, QString> &targets)
{
    QStringList result;
    for (const QString &link : links) {
        const QString trimmed = trimmedHorizontal(link);
        if (trimmed.isEmpty())
            continue;
        QString resolved;
        if (targets.contains(trimmed))
            resolved = targets.value(trimmed);
        else if (trimmed.contains(u'_') && !trimmed.contains(u' '))
            resolved = memoryKeySlug(trimmed).replace(u'_', u' ');
        else
            resolved = trimmed;
        resolved = trimmedHorizontal(resolved);
        // Compared after resolving, so two keys that lead to the same title produce one link.
        if (!resolved.isEmpty() && !result.contains(resolved))
            result.append(resolved);
    }
    return result;
}

// The day is the UTC day: 00:30 at two hours ahead of UTC gives the previous date.
QString dayStamp(const QDateTime &date)
{
    return stamp(date, u"yyyy-MM-dd"_s);
}

QString timestamp(const QDateTime &date)
{
    // The quoted Z is literal text, and is correct only because stamp has already converted the
    // time to UTC.
    return stamp(date, u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

QString relatedLine(const QStringList &links)
{
    QStringList kept;
    for (const QString &link : links) {
        const QString t = trimmedHorizontal(link);
        if (!t.isEmpty())
            kept.append(u"[["_s + t + u"]]"_s);
    }
    // An empty string means no usable link was left; noteMarkdown relies on that to drop the whole
    // "Related" heading.
    return kept.isEmpty() ? QString() : u"Related: "_s + kept.join(u", "_s);
}

QStringList contextLines(const NoteContent &content)
{
    QStringList lines;
    if (content.sourceApp && !content.sourceApp->isEmpty())
        lines.append(u"Captured from "_s + singleLine(*content.sourceApp));
    if (content.occurredAt)
        lines.append(u"Dated "_s + dayStamp(*content.occurredAt) + u" in the source"_s);
    return lines;
}

// The heading is written even for an empty list, so callers that want no section must check before
// calling.
QString evidenceSection(const QList<MemoryRecordLogic::Evidence> &evidence)
{
    QStringList lines { u"## Evidence"_s };
    for (const MemoryRecordLogic::Evidence &e : evidence) {
        lines.append(u"- "_s + escapeMarkdown(singleLine(e.quote)));
        // Message positions are stored from zero and shown from one, so index 0 reads "message 1".
        // The two leading spaces nest this bullet under its quote.
        lines.append(u"  - Conversation `"_s + e.conversationID + u"`, message "_s + QString::number(e.message + 1));
    }
    return lines.join(u'\n');
}

// Gives no line when the target has no known title, or when the title holds a bracket or line
// break that would break the [[...]] link.
std::optional<QString> relationshipLine(
    const MemoryRecordLogic::Relationship &relationship, const QMap<QString, QString> &targets)
{
    if (targets.isEmpty() || !targets.contains(relationship.target))
        return std::nullopt;
    const QString title = targets.value(relationship.target);
    if (title.isEmpty() || title.contains(u'[') || title.contains(u']') || title.contains(u'\n'))
        return std::nullopt;
    // Makes a readable label from the kind's name: a name such as depends_on would become "Depends
    // on".
    QString label = MemoryRecordLogic::linkKindName(relationship.kind).replace(u'_', u' ');
    if (!label.isEmpty())
        label[0] = label.at(0).toUpper();
    return u"- "_s + label + u": [["_s + title + u"]]\n  - Evidence: "_s
        + escapeMarkdown(singleLine(relationship.evidence.quote));
}

QString recordSection(const MemoryRecordLogic::Record &record, const QMap<QString, QString> &targets)
{
    QStringList blocks { MemoryRecordLogic::organizedRecordBlock(record) };
    if (!record.aliases.isEmpty()) {
        QStringList aliases;
        for (const QString &alias : record.aliases)
            aliases.append(escapeMarkdown(singleLine(alias)));
        blocks.append(u"Search terms: "_s + aliases.join(u", "_s));
    }
    QStringList bullets;
    // Relationships without a linkable target are skipped, and if none is left the heading is
    // skipped as well.
    for (const MemoryRecordLogic::Relationship &relationship : record.relationships) {
        if (const std::optional<QString> line = relationshipLine(relationship, targets))
            bullets.append(*line);
    }
    if (!bullets.isEmpty())
        blocks.append(u"## Relationships\n"_s + bullets.join(u'\n'));
    blocks.append(evidenceSection(record.evidence));
    blocks.append(u"Record `"_s + record.key + u"` \u00B7 Extracted "_s + dayStamp(record.updatedAt.toDateTime())
        + u" \u00B7 "_s + escapeMarkdown(singleLine(record.extractor)));
    return blocks.join(u"\n\n"_s);
}

QString noteMarkdown(const NoteContent &content, const QDateTime &created)
{
    const QString title = singleLine(content.title);
    QStringList front { u"title: "_s + yamlValue(title),
        u"category: "_s + MemoryCategories::rawName(content.category), u"workspace: "_s + yamlLine(content.workspaceName),
        u"created: "_s + timestamp(created) };
    if (content.occurredAt)
        front.append(u"occurred: "_s + timestamp(*content.occurredAt));
    if (content.sourceApp && !content.sourceApp->isEmpty())
        front.append(u"source-app: "_s + yamlLine(*content.sourceApp));
    if (!content.memoryKey.isEmpty())
        front.append(u"quorvel-key: "_s + yamlLine(content.memoryKey));
    // The category joins the tags last, so a tag that already names it keeps its earlier place and
    // is not repeated.
    const QStringList tags = normalizedTags(content.tags + QStringList { MemoryCategories::rawName(content.category) });
    if (!tags.isEmpty())
        front.append(u"tags: ["_s + tags.join(u", "_s) + u"]"_s);
    front.append(u"source: quorvel"_s);
    if (content.record) {
        const MemoryRecordLogic::Record &r = *content.record;
        front.append(u"record-version: "_s + QString::number(r.version));
        front.append(u"subject: "_s + yamlLine(r.subject));
        front.append(u"predicate: "_s + MemoryRecordLogic::predicateName(r.predicate));
        front.append(u"object: "_s + yamlLine(r.object));
        if (!r.aliases.isEmpty()) {
            QStringList aliases;
            for (const QString &alias : r.aliases)
                aliases.append(yamlLine(alias));
            front.append(u"aliases: ["_s + aliases.join(u", "_s) + u"]"_s);
        }
    }
    QStringList blocks { u"---\n"_s + front.join(u'\n') + u"\n---"_s };
    if (!title.isEmpty())
        blocks.append(u"# "_s + title);
    // Unlike trimmedHorizontal, trimmed() removes line breaks at the ends too, so a summary of
    // blank lines adds no block. Breaks inside the summary are kept.
    const QString summary = content.summary.trimmed();
    if (!summary.isEmpty())
        blocks.append(summary);
    const QStringList context = contextLines(content);
    if (!context.isEmpty()) {
        QStringList lines { u"## Context"_s };
        for (const QString &line : context)
            lines.append(u"- "_s + line);
        blocks.append(lines.join(u'\n'));
    }
    const QString related = relatedLine(content.links);
    if (!related.isEmpty())
        blocks.append(u"## Related\n"_s + related);
    // recordSection writes the record's own evidence, so sourceEvidence is used only when there is
    // no record; otherwise the note would have two evidence sections.
    if (content.record)
        blocks.append(recordSection(*content.record, content.relationshipTargets));
    else if (content.sourceEvidence && !content.sourceEvidence->isEmpty())
        blocks.append(evidenceSection(*content.sourceEvidence));
    // The default wording applies only when filingReason is unset; a reason that is set but empty
    // is used as it is.
    blocks.append(u"## History\n- "_s + dayStamp(created) + u" — "_s
        + content.filingReason.value_or(u"Filed by Quorvel into "_s + content.workspaceName));
    return blocks.join(u"\n\n"_s) + u'\n';
}

} // namespace OrganizedNoteLogic
