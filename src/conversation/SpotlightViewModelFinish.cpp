// The end of a turn: the answer or the error line becomes an assistant turn, and the model-facing
// history gains the request and the answer (a failed turn's are kept beside it, for the stored copy).
#include "conversation/SpotlightViewModel.h"

#include "conversation/TurnContextMerge.h"

#include "account/PrivacyRedactor.h"
#include "models/ProviderClient.h"
#include "models/RequestErrorText.h"

#include "base/async/Clock.h"

#include <algorithm>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;
using Message = AnthropicClient::Message;

namespace {

// The failure of a turn as the user reads it, and whether it is about the provider's key.
std::pair<QString, bool> failureText(const std::exception_ptr &failure)
{
    QString text = transportErrorText(failure).value_or(QString());
    bool key = false;
    try {
        std::rethrow_exception(failure);
    } catch (const ProviderError &error) {
        key = error.kind() == ProviderError::Case::missingAPIKey
            || (error.kind() == ProviderError::Case::httpError && (error.status() == 401 || error.status() == 403));
        if (text.isEmpty())
            text = error.message();
    } catch (const std::exception &error) {
        if (text.isEmpty())
            text = QString::fromUtf8(error.what());
    } catch (...) {
    }
    return { text, key };
}

} // namespace

void SpotlightViewModel::finishTurn(FinishedTurnParts parts)
{
    // A failure keeps the text that arrived before it; the error shows under that text and is never
    // part of what the model is sent later.
    std::optional<QString> error;
    bool errorAsksForKey = false;
    if (parts.failure)
        std::tie(error, errorAsksForKey) = failureText(parts.failure);
    m_reveal.flush();
    setSearchingWeb(false);
    setActiveToolStatus(std::nullopt);
    if (!error && m_reveal.buffer()->text().isEmpty() && parts.actionNotes.isEmpty())
        error = u"The model returned an empty response. Send that again — or switch models if it keeps happening."_s;
    const auto now = m_env.clock->now();
    // Only credentials are masked here: numbers in code, ids and dates stay as written.
    const QString content = PrivacyRedactor::redactCredentials(m_reveal.buffer()->text());
    if (!content.isEmpty() || !parts.actionNotes.isEmpty() || error) {
        ConversationTurn answer;
        answer.error = error;
        answer.errorAsksForKey = error && errorAsksForKey;
        answer.role = ConversationTurn::Role::assistant;
        answer.content = content;
        answer.modelName = m_selectedModel.displayName();
        answer.sources = m_currentSources;
        answer.toolActivities = parts.activityLabels;
        answer.contexts = m_liveContexts;
        const MemoryTurnRead &recall = parts.memory;
        const bool injected = recall.vaultBlock.has_value();
        if (injected)
            answer.contexts
                = TurnContextLogic::merge(TurnContext::Source::notes, {}, {}, recall.vaultCorrections, answer.contexts);
        answer.toolAttribution = m_pendingToolAttribution;
        if (injected)
            answer.vaultNotes = recall.vaultCitations;
        if (!injected && recall.vaultSkippedNoteCount)
            answer.vaultSkippedCount = std::max(*recall.vaultSkippedNoteCount, 0);
        if (recall.withheldNoteCount >= 1)
            answer.vaultWithheldCount = recall.withheldNoteCount;
        if (m_timing.turnStartedAt)
            answer.thinkingSeconds = m_timing.secondsToFirstToken(*m_timing.turnStartedAt, now);
        if (m_timing.firstTokenAt)
            answer.answerSeconds = TurnTiming::seconds(*m_timing.firstTokenAt, now);
        QString answerText = content;
        if (!parts.actionNotes.isEmpty()) {
            const QString tag = u"[Google actions taken this turn: "_s + parts.actionNotes.join(u"; "_s) + u"]"_s;
            answerText = content.isEmpty() ? tag : content + u"\n\n"_s + tag;
        }
        Message answerMessage = Message::plain(u"assistant"_s, answerText);
        answerMessage.display = std::make_shared<const StoredTurnDisplay>(answer.storedDisplay());
        const QUuid answerID = answer.id;
        appendTurn(std::move(answer));
        if (!error) {
            Message historyUser = Message::plain(u"user"_s, parts.historyText);
            historyUser.images = parts.historyImages;
            QList<Message> history = parts.historyCopy;
            history.append(historyUser);
            history.append(answerMessage);
            setApiMessages(std::move(history));
        } else {
            // A failed turn leaves the model's history as it was: Try Again sends the request anew.
            // Its question and what it showed are kept beside that history, marked, for the stored
            // conversation.
            Message question = Message::plain(u"user"_s, parts.historyText);
            question.interrupted = true;
            answerMessage.interrupted = true;
            m_interruptedTurns = InterruptedTurns::shown(m_interruptedTurns, m_turns);
            m_interruptedTurns.append({ parts.historyCopy.size(), { question, answerMessage }, answerID });
        }
    }
    m_reveal.setStreamingText(QString());
    setCurrentSources({});
    setLiveContexts({});
    setStreaming(false);
    m_activeRequestID.reset();
}
