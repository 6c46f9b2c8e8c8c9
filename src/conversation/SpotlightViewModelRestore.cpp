// A stored conversation brought back into the panel, the stop of everything a turn runs, and the
// edited last prompt sent again.
#include "conversation/SpotlightViewModel.h"

#include "conversation/ChatSession.h"

#include "base/EventBus.h"
#include "base/json/JsonCoding.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using Message = AnthropicClient::Message;

namespace {

/// The last message with exactly this role, searched from the end.
std::optional<Message> lastWithRole(const QList<Message> &messages, const QString &role)
{
    const auto found
        = std::find_if(messages.crbegin(), messages.crend(), [&role](const Message &m) { return m.role == role; });
    if (found == messages.crend())
        return std::nullopt;
    return *found;
}

/// The model-facing form of a stored message: its role, its text as saved (masked, with what the
/// model saw), its display and its mark; nothing else survives a save.
Message apiMessage(const StoredMessage &stored)
{
    Message message = Message::plain(stored.role, stored.content);
    if (stored.display)
        message.display = std::make_shared<const StoredTurnDisplay>(*stored.display);
    message.interrupted = stored.interrupted;
    return message;
}

} // namespace

void SpotlightViewModel::loadSession(const ChatSession &session)
{
    // The conversation being left is saved (or not) where conversations end; this only replaces it.
    resetConversation();

    QList<ConversationTurn> turns;
    QList<Message> messages;
    QList<QUuid> turnIDs;
    turns.reserve(session.messages.size());
    messages.reserve(session.messages.size());
    turnIDs.reserve(session.messages.size());
    for (const StoredMessage &stored : session.messages) {
        turns.append(ConversationTurn::fromStoredMessage(stored, session.modelID));
        turnIDs.append(turns.constLast().id);
        messages.append(apiMessage(stored));
    }
    // A failed turn is drawn again as it was left, and stays out of the model-facing history.
    InterruptedTurns::Split split = InterruptedTurns::split(messages, turnIDs);
    m_interruptedTurns = std::move(split.exchanges);
    m_loadedInterruptedTurns = InterruptedTurns::turnIDs(m_interruptedTurns);
    const bool hadContent = hasConversationContent();
    m_turns = std::move(turns);
    Q_EMIT turnsChanged();
    if (hadContent != hasConversationContent())
        Q_EMIT hasConversationContentChanged();
    setApiMessages(std::move(split.history));

    const auto lastUserTurn = std::find_if(m_turns.crbegin(), m_turns.crend(),
        [](const ConversationTurn &turn) { return turn.role == ConversationTurn::Role::user; });
    setRecentPromptTitle(lastUserTurn != m_turns.crend() ? lastUserTurn->content : QString());

    m_loadedBaseMessageCount = int(m_apiMessages.size());
    m_loadedSessionID = session.id;

    // A failed turn's question counts too: Try Again asks it about the same documents.
    QStringList userTexts;
    for (const StoredMessage &message : session.messages) {
        if (message.role == u"user"_s)
            userTexts.append(message.content);
    }
    m_conversationDocumentIDs = DocumentSearchLogic::indexedDocumentIDs(userTexts);
    m_conversationProjectID = session.projectID ? JsonCoding::uuidFromText(*session.projectID) : std::nullopt;
    if (m_conversationProjectID)
        m_env.projects->conversationResumed(*m_conversationProjectID);

    setShowingHistory(false);
    if (m_turns.size() >= 2) {
        setInChatMode(true);
        // Posted from the event loop, once the restored values are published.
        QMetaObject::invokeMethod(
            &EventBus::shared(), [] { EventBus::shared().post(EventNames::chatModeActivated); }, Qt::QueuedConnection);
    }
}

void SpotlightViewModel::stopActiveWork()
{
    stopCurrentTurn();
    m_env.screen->cancelCapture();
}

void SpotlightViewModel::resendEditedPrompt(const QString &text)
{
    const QString edited = text.trimmed();
    if (edited.isEmpty())
        return;

    stopActiveWork();
    m_reveal.setStreamingText(QString());
    setStreaming(false);

    const bool hadContent = hasConversationContent();
    const auto lastUserTurn = std::find_if(m_turns.crbegin(), m_turns.crend(),
        [](const ConversationTurn &turn) { return turn.role == ConversationTurn::Role::user; });
    // The model-facing history gains a prompt only with its answer: a prompt still unanswered
    // (stopped, or cut off just now) or answered with a failure (the error, and any text under it)
    // has no message there, and the last user message is an older, answered prompt that stays.
    const bool promptWasAnswered = lastUserTurn != m_turns.crbegin() && !m_turns.constLast().error;
    if (lastUserTurn != m_turns.crend()) {
        m_turns.erase(std::prev(lastUserTurn.base()), m_turns.cend());
        Q_EMIT turnsChanged();
    }
    if (hadContent != hasConversationContent())
        Q_EMIT hasConversationContentChanged();

    const auto lastUserMessage = std::find_if(m_apiMessages.crbegin(), m_apiMessages.crend(),
        [](const Message &message) { return message.role == u"user"_s; });
    if (promptWasAnswered && lastUserMessage != m_apiMessages.crend()) {
        QList<Message> kept = m_apiMessages;
        kept.resize(std::distance(m_apiMessages.cbegin(), std::prev(lastUserMessage.base())));
        // A cut into the messages loaded from the store is a change the end of the conversation saves.
        m_loadedBaseMessageCount = std::min(m_loadedBaseMessageCount, int(kept.size()));
        setApiMessages(std::move(kept));
    }

    setQuery(edited);
    send();
}

void SpotlightViewModel::retryFailedTurn()
{
    if (isStreaming() || m_turns.size() < 2 || !m_turns.constLast().error
        || m_turns.at(m_turns.size() - 2).role != ConversationTurn::Role::user)
        return;
    const QString request = m_turns.at(m_turns.size() - 2).content;
    const bool hadContent = hasConversationContent();
    m_turns.resize(m_turns.size() - 2);
    Q_EMIT turnsChanged();
    if (hadContent != hasConversationContent())
        Q_EMIT hasConversationContentChanged();
    setQuery(request);
    send();
}

std::optional<Message> SpotlightViewModel::lastAssistantMessage() const
{
    return lastWithRole(m_apiMessages, u"assistant"_s);
}

std::optional<Message> SpotlightViewModel::lastUserMessage() const
{
    return lastWithRole(m_apiMessages, u"user"_s);
}

void SpotlightViewModel::setShowingHistory(bool showing)
{
    if (showing == m_showingHistory)
        return;
    m_showingHistory = showing;
    Q_EMIT showingHistoryChanged();
}
