/*
 * Turns message bodies into plain text of limited length; each function takes a text and returns a
 * new one. htmlToText() strips markup in a fixed order and ends in decodeEntities(),
 * cleanBodyText() tidies the lines, and truncateBody() cuts by user-perceived characters.
 */
#include "platform/mail/MailText.h"

#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"

#include <QtCore/QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;

namespace MailText {

namespace {

// The same seven characters are shut out by the block patterns in htmlToText(); change both
// together.
bool isMailLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isMailHorizontalSpace(QChar c)
{
    // isSpace() is true for line breaks too, so they are taken out here; otherwise trimming could
    // run across lines.
    return c == u'\t' || (c.isSpace() && !isMailLineBreak(c));
}

QStringView trimmedHorizontally(QStringView piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && isMailHorizontalSpace(piece.at(start)))
        ++start;
    while (end > start && isMailHorizontalSpace(piece.at(end - 1)))
        --end;
    return piece.sliced(start, end - start);
}

} // namespace

QString htmlToText(const QString &html)
{
    // "." of the rule matches no line break: only blocks opened and closed on one line go whole.
    // One set per thread: the body scan converts HTML on the thread pool.
    static thread_local const QRegularExpression blocks[] = {
        QRegularExpression(u"<script[^>]*>[^\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]*?</script>"_s,
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"<style[^>]*>[^\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]*?</style>"_s,
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"<head[^>]*>[^\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]*?</head>"_s,
            QRegularExpression::CaseInsensitiveOption),
    };
    static thread_local const QRegularExpression lineEnds(
        u"<(br|/p|/div|/tr|/h[1-6]|/li)[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    static thread_local const QRegularExpression tags(u"<[^>]+>"_s);
    QString text = html;
    // Blocks go first, while their own tags still mark them; once the tags are removed, script and
    // style text would look like body text.
    for (const QRegularExpression &block : blocks)
        text.replace(block, u" "_s);
    text.replace(lineEnds, u"\n"_s);
    text.remove(tags);
    // Decoding comes last so that "&lt;b&gt;" ends up as the visible text "<b>" and is not removed
    // as a tag.
    return decodeEntities(text);
}

QString decodeEntities(const QString &text)
{
    // The order matters: with &amp; last, "&amp;lt;" becomes "&lt;". Were it first, the same text
    // would be decoded twice, to "<".
    static const std::pair<QString, QString> entities[] = {
        { u"&nbsp;"_s, u" "_s },
        { u"&quot;"_s, u"\""_s },
        { u"&#39;"_s, u"'"_s },
        { u"&apos;"_s, u"'"_s },
        { u"&lt;"_s, u"<"_s },
        { u"&gt;"_s, u">"_s },
        { u"&amp;"_s, u"&"_s },
    };
    QString result = text;
    for (const auto &[entity, character] : entities)
        result.replace(entity, character, Qt::CaseInsensitive);
    return result;
}

QString cleanBodyText(const QString &text)
{
    QStringList kept;
    bool lastWasBlank = false;
    qsizetype start = 0;
    // The loop runs one step past the end so that a last line without a line break is kept too. "a
    // \r\n\r\n b" splits into "a", three empty pieces and "b", and comes out as "a\n\nb".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isMailLineBreak(text.at(i)))
            continue;
        const QStringView piece = trimmedHorizontally(QStringView(text).sliced(start, i - start));
        start = i + 1;
        if (!piece.isEmpty()) {
            kept.append(piece.toString());
            lastWasBlank = false;
        } else if (!lastWasBlank) {
            kept.append(QString());
            lastWasBlank = true;
        }
    }
    return nonEmptyTrimmed(kept.join(u'\n')).value_or(QString());
}

QString truncateBody(const QString &text)
{
    // The cut is an offset in UTF-16 units found by counting whole characters; a plain left(6000)
    // could split an emoji or a letter from its accent.
    const qsizetype cut = Graphemes::offsetAfter(text, maxBodyCharacters);
    // A text that fits comes back as it is, without the note.
    if (cut >= text.size())
        return text;
    return text.left(cut) + u"\n\n[Message truncated — "_s + QString::number(Graphemes::count(text))
        + u" characters total. Ask to read a specific part if you need more.]"_s;
}

} // namespace MailText
