// The end of a turn: the answer or the error line becomes an assistant turn, and the model-facing
// history gains the request and the answer.
#include "conversation/SpotlightViewModel.h"

#include "conversation/TurnContextMerge.h"

#include "account/PrivacyRedactor.h"
#include "models/RequestErrorText.h"

#include "base/async/Clock.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using Message = AnthropicClient::Message;

void SpotlightViewModel::finishTurn(FinishedTurnParts parts)
{
    if (parts.failure) {
        m_reveal.reset();
        QString text = transportErrorText(parts.failure).value_or(QString());
        if (text.isEmpty()) {
            try {
                std::rethrow_exception(parts.failure);
            } catch (const std::exception &error) {
                text = QString::fromUtf8(error.what());
            } catch (...) {
            }
        }
        m_reveal.setStreamingText(u"**Error:** "_s + text);
    }
    m_reveal.flush();
    setSearchingWeb(false);
    setActiveToolStatus(std::nullopt);
    if (m_reveal.buffer()->text().isEmpty() && parts.actionNotes.isEmpty())
        m_reveal.setStreamingText(
            u"The model returned an empty response. Send that again — or switch models if it keeps happening."_s);
    const auto now = m_env.clock->now();
    // Only credentials are masked here: numbers in code, ids and dates stay as written.
    const QString content = PrivacyRedactor::redactCredentials(m_reveal.buffer()->text());
    if (!content.isEmpty() || !parts.actionNotes.isEmpty()) {
        ConversationTurn answer;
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
        Message historyUser = Message::plain(u"user"_s, parts.historyText);
        historyUser.images = parts.historyImages;
        QList<Message> history = parts.historyCopy;
        history.append(historyUser);
        history.append(answerMessage);
        appendTurn(std::move(answer));
        setApiMessages(std::move(history));
    }
    m_reveal.setStreamingText(QString());
    setCurrentSources({});
    setLiveContexts({});
    setStreaming(false);
    m_activeRequestID.reset();
}
