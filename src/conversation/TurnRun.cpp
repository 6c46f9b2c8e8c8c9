#include "conversation/TurnRun.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

QList<AnthropicClient::Message> flattenToolExchanges(const QList<AnthropicClient::Message> &messages)
{
    QList<AnthropicClient::Message> flat;
    flat.reserve(messages.size());
    for (const AnthropicClient::Message &message : messages) {
        if (message.toolUses.isEmpty() && message.toolResults.isEmpty()) {
            flat.append(message);
            continue;
        }
        QStringList lines;
        if (!message.content.isEmpty())
            lines.append(message.content);
        for (const auto &use : message.toolUses)
            lines.append(u"[Called the tool "_s + use.name + u" with " + use.inputJSON + u"]"_s);
        for (const auto &result : message.toolResults)
            lines.append((result.isError ? u"[Tool error: "_s : u"[Tool result: "_s) + result.content + u"]"_s);
        AnthropicClient::Message plain = AnthropicClient::Message::plain(message.role, lines.join(u"\n\n"_s));
        plain.images = message.images;
        flat.append(plain);
    }
    return flat;
}
