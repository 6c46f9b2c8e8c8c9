#include "models/ConversationMessage.h"

#include "base/json/JsonCoding.h"

using namespace Qt::StringLiterals;

namespace AnthropicClient {

Message Message::plain(QString role, QString content)
{
    Message message;
    message.role = std::move(role);
    message.content = std::move(content);
    return message;
}

OpenAIToolTranslation::Turn Message::openAITurn() const
{
    OpenAIToolTranslation::Turn turn;
    turn.role = role;
    turn.text = content;
    turn.images.reserve(images.size());
    for (const InlineImage &image : images)
        turn.images.append({ image.mediaType, image.base64 });
    turn.calls.reserve(toolUses.size());
    for (const ToolUseBlock &use : toolUses)
        turn.calls.append({ use.id, use.name, use.inputJSON });
    turn.results.reserve(toolResults.size());
    for (const ToolResultBlock &result : toolResults)
        turn.results.append({ result.toolUseID, result.content, result.isError });
    turn.replayItems = replayItems;
    return turn;
}

QJsonObject Message::toJson() const
{
    return QJsonObject { { u"role"_s, role }, { u"content"_s, content } };
}

Message Message::fromJson(const QJsonObject &object)
{
    return plain(JsonCoding::requireString(object, u"role"_s), JsonCoding::requireString(object, u"content"_s));
}

} // namespace AnthropicClient
