/*
 * Builds the strings that a vault note is made of, without touching the disk. Titles, tags and
 * links are each reduced to a single line, or to an empty string that the assembling functions
 * leave out. noteText joins the pieces into a whole new file; section makes a block without a
 * final newline, which appendedText places after a note's existing text. File names come from the
 * cleaned title or, failing that, the time, and uniqueNotePath asks its caller's isTaken for a
 * free one.
 */
#include "vault/notes/NoteText.h"

#include "base/text/Graphemes.h"
#include "vault/notes/NoteDestinationLogic.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace NoteText {

namespace {

// Besides line feed and carriage return this covers vertical tab, form feed, next line and the
// Unicode line and paragraph separators, so a title holding one of them can't break out of its
// heading line.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85)
        || c == QChar(0x2028) || c == QChar(0x2029);
}

bool isHorizontalSpace(QChar c)
{
    return (c.isSpace() && !isLineBreak(c));
}

// Breaks at each single character, so "a\r\nb" gives "a", an empty piece and "b". Callers drop the
// empty piece or collapse the extra space. Empty text gives one empty piece.
QStringList splitLines(const QString &text)
{
    QStringList pieces;
    QString current;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            pieces.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    pieces.append(current);
    return pieces;
}

QString trimSlugEnds(const QString &text)
{
    return NoteDestinationLogic::trimmedWith(text, [](QChar c) { return c == u' ' || c == u'-' || c == u'.'; });
}

} // namespace

QString singleLine(const QString &text)
{
    QStringList kept;
    for (const QString &piece : splitLines(text)) {
        const QString trimmed = NoteDestinationLogic::trimmedWith(piece, isHorizontalSpace);
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept.join(u' ');
}

// For example " #To Do!" is trimmed, loses its "#", becomes "To-Do!", then "To-Do" and finally
// "to-do". Blanks must turn into hyphens before the disallowed characters are removed, or the
// words would run together.
QString hashtagForm(const QString &tag)
{
    static const QRegularExpression spaces(u"[\\s]+"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression disallowed(u"[^\\p{L}\\p{N}_/-]"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression meaningful(u"[\\p{L}_/-]"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString form = NoteDestinationLogic::trimmedWith(tag, isHorizontalSpace);
    while (form.startsWith(u'#'))
        form.remove(0, 1);
    form.replace(spaces, u"-"_s);
    form.remove(disallowed);
    form = form.toLower();
    // One character other than a digit is enough to keep the tag: "2024" gives an empty string,
    // while "2024-plan" stays.
    return form.contains(meaningful) ? form : QString();
}

QString hashtagLine(const QStringList &tags)
{
    QStringList forms;
    for (const QString &tag : tags) {
        const QString form = hashtagForm(tag);
        if (!form.isEmpty())
            forms.append(u'#' + form);
    }
    return forms.join(u' ');
}

QString relatedSection(const QStringList &links)
{
    QStringList kept;
    for (const QString &link : links) {
        const QString trimmed = NoteDestinationLogic::trimmedWith(link, isHorizontalSpace);
        if (!trimmed.isEmpty())
            kept.append(u"[["_s + trimmed + u"]]"_s);
    }
    return kept.isEmpty() ? QString() : u"Related: "_s + kept.join(u", "_s);
}

QString noteText(const QString &body, const std::optional<QString> &title, const QStringList &tags,
    const QStringList &links)
{
    QStringList parts;
    if (const QString line = singleLine(title.value_or(QString())); !line.isEmpty())
        parts.append(u"# "_s + line);
    if (const QString line = hashtagLine(tags); !line.isEmpty())
        parts.append(line);
    // The body is added even when empty; the other parts leave no blank lines behind when they
    // have nothing.
    parts.append(body.trimmed());
    if (const QString line = relatedSection(links); !line.isEmpty())
        parts.append(line);
    return parts.join(u"\n\n"_s) + u'\n';
}

QString appendedText(const QString &newSection, const std::optional<QString> &current)
{
    // Trimming the existing text fixes the gap at one blank line however many newlines the note
    // ended with. A note of blanks only is treated as empty, so the section starts the file.
    const QString trimmed = current.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return newSection + u'\n';
    return trimmed + u"\n\n"_s + newSection + u'\n';
}

QString section(const QString &body, const std::optional<QString> &title, const QStringList &tags,
    const QStringList &links, const QDateTime &moment, const QTimeZone &zone)
{
    const QString time = NoteDestinationLogic::formatDate(moment, u"HH:mm"_s, zone);
    const QString line = singleLine(title.value_or(QString()));
    QString text = u"## "_s + (line.isEmpty() ? u"From Quorvel"_s : line) + u" — "_s + time;
    // Empty parts are skipped, so the section never ends in blank lines. The final newline is left
    // to appendedText.
    for (const QString &part : { hashtagLine(tags), body.trimmed(), relatedSection(links) }) {
        if (!part.isEmpty())
            text += u"\n\n"_s + part;
    }
    return text;
}

// Replaces characters that file systems or wiki links give a meaning: "Plan: Q3/Q4" becomes "Plan-
// Q3-Q4", and "a::b" becomes "a-b" once the double hyphen collapses. The result is empty when
// nothing usable remains, and fileName then uses the time.
QString slug(const std::optional<QString> &title)
{
    static const QString disallowedCharacters = u"/\\:*?\"<>|#^[]"_s;
    static const QRegularExpression spaces(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression hyphens(u"-{2,}"_s);
    QString stem = splitLines(title.value_or(QString())).join(u' ');
    for (QChar &c : stem) {
        if (disallowedCharacters.contains(c))
            c = u'-';
    }
    stem.replace(spaces, u" "_s);
    stem.replace(hyphens, u"-"_s);
    stem = trimSlugEnds(stem);
    // The offset comes from the grapheme helper, so the limit isn't counted in UTF-16 units. The
    // cut can leave a space, hyphen or dot at the new end, hence the second trim.
    stem = stem.left(Graphemes::offsetAfter(stem, stemLimit));
    return trimSlugEnds(stem);
}

QString fileTimestamp(const QDateTime &moment, const QTimeZone &zone)
{
    return NoteDestinationLogic::formatDate(moment, u"yyyy-MM-dd HH-mm-ss"_s, zone);
}

QString fileName(const std::optional<QString> &title, const QDateTime &moment, const QTimeZone &zone)
{
    const QString stem = slug(title);
    if (!stem.isEmpty())
        return stem + u".md"_s;
    return u"Quorvel "_s + fileTimestamp(moment, zone) + u".md"_s;
}

QString uniqueNotePath(const QString &folder, const QString &name, const QDateTime &moment, const QTimeZone &zone,
    const std::function<bool(const QString &)> &isTaken)
{
    // A dot at the very start doesn't begin an extension: ".env" keeps its whole name as the stem
    // and gets ".md".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : u".md"_s;
    const auto candidate = [&folder](const QString &file) { return folder.isEmpty() ? file : folder + u'/' + file; };
    if (const QString plain = candidate(stem + extension); !isTaken(plain))
        return plain;
    // With "Ideas.md" taken this tries "Ideas 1.md" up to "Ideas 50.md" before falling back to the
    // timestamp. The result is free only at the moment of asking, so the writer must still refuse
    // to replace a file.
    for (int n = 1; n <= numberedAttempts; ++n) {
        const QString numbered = candidate(stem + u' ' + QString::number(n) + extension);
        if (!isTaken(numbered))
            return numbered;
    }
    return candidate(stem + u' ' + fileTimestamp(moment, zone) + extension);
}

} // namespace NoteText
