#include "conversation/ConversationTurn.h"

#include "conversation/ChatSession.h"
#include "conversation/StoredMessageText.h"

#include "models/AIModel.h"

using namespace Qt::StringLiterals;

StoredTurnDisplay ConversationTurn::storedDisplay() const
{
    StoredTurnDisplay display;
    display.content = content;
    display.modelName = modelName;
    display.sources = StoredTurnDisplay::sourcesFrom(sources);
    display.toolActivities = toolActivities;
    display.contexts = contexts;
    display.toolAttribution = toolAttribution;
    display.vaultNotes = vaultNotes;
    if (vaultSkippedCount)
        display.vaultSkippedCount = *vaultSkippedCount;
    if (vaultWithheldCount)
        display.vaultWithheldCount = *vaultWithheldCount;
    display.thinkingSeconds = thinkingSeconds;
    display.answerSeconds = answerSeconds;
    return display;
}

ConversationTurn ConversationTurn::fromStoredDisplay(const StoredTurnDisplay &display)
{
    ConversationTurn turn;
    turn.role = Role::assistant;
    turn.content = display.content;
    turn.modelName = display.modelName;
    turn.sources = display.webSources();
    turn.toolActivities = display.toolActivities;
    turn.contexts = display.contexts;
    turn.toolAttribution = display.toolAttribution;
    turn.vaultNotes = display.vaultNotes;
    if (display.vaultSkippedCount)
        turn.vaultSkippedCount = int(*display.vaultSkippedCount);
    if (display.vaultWithheldCount)
        turn.vaultWithheldCount = int(*display.vaultWithheldCount);
    turn.thinkingSeconds = display.thinkingSeconds;
    turn.answerSeconds = display.answerSeconds;
    return turn;
}

ConversationTurn ConversationTurn::fromStoredMessage(const StoredMessage &message, const QString &modelID)
{
    if (message.role == u"assistant"_s && message.display)
        return fromStoredDisplay(*message.display);
    ConversationTurn turn;
    if (message.role == u"user"_s) {
        turn.role = Role::user;
        turn.content = displayTextForStoredUserMessage(message.content);
        return turn;
    }
    turn.role = Role::assistant;
    turn.content = stripAssistantMarkers(message.content);
    if (message.role == u"assistant"_s) {
        const std::optional<AIModel> model = AIModel::fromRawValue(modelID);
        turn.modelName = model ? model->displayName() : modelID;
    }
    return turn;
}
