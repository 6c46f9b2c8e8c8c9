/*
 * Closes the reasoning phase in the templated prompt before a generation and strips reasoning from
 * the answer after it.
 */
#include "models/local/LocalLLMLogic.h"

using namespace Qt::StringLiterals;

namespace LocalLLMLogic {

QString removeReasoningBlocks(QString text)
{
    const QString open = u"<think>"_s;
    const QString close = u"</think>"_s;
    for (;;) {
        const qsizetype start = text.indexOf(open);
        if (start < 0)
            return text;
        // The search starts past the opening tag and takes the first closing one, so
        // "<think>a<think>b</think>c" becomes "c". Each pass removes at least both tags, so the
        // loop ends.
        const qsizetype end = text.indexOf(close, start + open.size());
        if (end < 0)
            return text.left(start);
        text.remove(start, end + close.size() - start);
    }
}

QString cleanedAnswer(const QString &generated)
{
    return removeReasoningBlocks(generated).trimmed();
}

QByteArray withThinkingDisabled(QByteArray templatedPrompt, const QByteArray &chatTemplate)
{
    // What such templates add after the assistant's header when "enable_thinking" is false.
    if (chatTemplate.contains("enable_thinking"))
        templatedPrompt += "<think>\n\n</think>\n\n";
    return templatedPrompt;
}

} // namespace LocalLLMLogic
