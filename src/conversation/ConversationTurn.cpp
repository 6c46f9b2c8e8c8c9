/*
 * Converts conversation turns to and from the form in which answers are stored. storedDisplay()
 * copies out what an answer shows and fromStoredDisplay() reads it back. fromStoredMessage() picks
 * the source for a stored message: the display text of a user message, the saved display of an
 * answer, or the bare content as a fallback. For messages not from the user, the interrupted mark
 * then settles whether an error is shown.
 */
#include "conversation/ConversationTurn.h"

#include "conversation/ChatSession.h"
#include "conversation/StoredMessageText.h"

#include "models/AIModel.h"
#include "models/RequestErrorText.h"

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
    // An unset count stays unset, so it can be told from a count of 0.
    if (vaultSkippedCount)
        display.vaultSkippedCount = *vaultSkippedCount;
    if (vaultWithheldCount)
        display.vaultWithheldCount = *vaultWithheldCount;
    display.thinkingSeconds = thinkingSeconds;
    display.answerSeconds = answerSeconds;
    display.error = error;
    // The flag only has meaning beside an error, so it is stored as false without one;
    // fromStoredDisplay() applies the same rule.
    display.errorAsksForKey = error && errorAsksForKey;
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
    turn.error = display.error;
    turn.errorAsksForKey = display.error && display.errorAsksForKey;
    return turn;
}

ConversationTurn ConversationTurn::fromStoredMessage(const StoredMessage &message, const QString &modelID)
{
    ConversationTurn turn;
    if (message.role == u"user"_s) {
        turn.role = Role::user;
        turn.content = displayTextForStoredUserMessage(message.content);
        // Returns before the interrupted check, so a user turn gets no error from it.
        return turn;
    }
    if (message.role == u"assistant"_s && message.display) {
        turn = fromStoredDisplay(*message.display);
    } else {
        turn.role = Role::assistant;
        turn.content = stripAssistantMarkers(message.content);
        if (message.role == u"assistant"_s) {
            const std::optional<AIModel> model = AIModel::fromRawValue(modelID);
            // An id that AIModel does not know is shown as it is. A role other than assistant gets
            // no model name.
            turn.modelName = model ? model->displayName() : modelID;
        }
    }
    // The mark decides: only a failed turn's answer shows an error (one stored without its sentence
    // reads as cut off), and a finished answer never does.
    if (!message.interrupted) {
        turn.error.reset();
        turn.errorAsksForKey = false;
    } else if (!turn.error) {
        // An error read from the display is kept; this text only fills the gap, and depends on
        // whether any answer text arrived.
        turn.error = cutErrorText(!turn.content.isEmpty());
    }
    return turn;
}
