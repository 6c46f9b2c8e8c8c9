/*
 * Builds the rich text the card displays and the height of the area holding it. While an answer
 * streams it is only escaped; once ended it is parsed into spans, and text the parser returns
 * nothing for takes the escaped form again. Each route uses the same outer span, which keeps runs
 * of spaces.
 */
#include "bubble/BubbleAnswerText.h"

#include "base/text/InlineMarkdown.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString bubbleEscaped(const QString &text)
{
    // Escaping comes first, or the inserted line-break tags would be escaped and shown as text.
    QString out = text.toHtmlEscaped();
    out.replace(u"\n"_s, u"<br>"_s);
    return out;
}

} // namespace

namespace BubbleAnswerText {

QString html(const QString &text, bool isStreaming)
{
    const QString open = u"<span style=\"white-space: pre-wrap;\">"_s;
    if (isStreaming)
        return open + bubbleEscaped(text) + u"</span>"_s;
    const auto spans = parseInlineMarkdown(text);
    if (!spans)
        return open + bubbleEscaped(text) + u"</span>"_s;
    QString out = open;
    for (const InlineSpan &span : *spans) {
        QString piece = bubbleEscaped(span.text);
        // Wraps from the inside out: code ends up innermost and the link outermost.
        if (span.code)
            piece = u"<code>"_s + piece + u"</code>"_s;
        if (span.strikethrough)
            piece = u"<s>"_s + piece + u"</s>"_s;
        if (span.emphasis)
            piece = u"<i>"_s + piece + u"</i>"_s;
        if (span.strong)
            piece = u"<b>"_s + piece + u"</b>"_s;
        if (!span.link.isEmpty() && isOpenableLink(span.link))
            piece = u"<a href=\""_s + span.link.toHtmlEscaped() + u"\" style=\"color: #7daaff;\">"_s + piece
                + u"</a>"_s;
        out += piece;
    }
    return out + u"</span>"_s;
}

double areaHeight(double contentHeight, double maxHeight)
{
    // The cap is applied last: 5 gives 18, 500 gives 340 by default, and a maximum of 10 gives 10.
    return std::min(std::max(contentHeight, 18.0), maxHeight);
}

} // namespace BubbleAnswerText
