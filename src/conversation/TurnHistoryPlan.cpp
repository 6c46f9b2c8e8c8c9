/*
 * Builds the list of earlier messages for a request, replacing the older ones with a summary when
 * the plan supplies one. Interrupted turns are filtered out first, and the planning works on what
 * remains.
 */
#include "conversation/TurnHistoryPlan.h"

#include "conversation/ConversationSummaryLogic.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/InterruptedTurns.h"

#include "base/text/TokenEstimate.h"

using namespace Qt::StringLiterals;
using Message = AnthropicClient::Message;

namespace TurnHistoryPlan {

QList<Message> planned(const QList<Message> &conversation, const QString &sessionID, ConversationSummaryStore *store)
{
    // A failed turn's question and cut answer never go to the model as part of the conversation.
    const QList<Message> history = InterruptedTurns::withoutInterrupted(conversation);
    if (!store || history.isEmpty())
        return history;
    QList<ConversationSummaryLogic::Turn> turns;
    turns.reserve(history.size());
    // One turn per message in the same order, so that `verbatimStart` can be used as an index into
    // `history`.
    for (const Message &message : history)
        turns.append({ message.role, message.content });
    const auto counter = [](const QString &text) -> qint64 { return estimatedTokenCount(text); };
    const ConversationSummaryLogic::Plan plan = ConversationSummaryLogic::plan(turns, store->checkpoint(sessionID),
        ConversationSummaryLogic::historyBudget, store->canStartJob(sessionID), counter);
    // Scheduled before the summary check, so a job can start even on a turn that still sends its
    // full history.
    if (plan.job)
        store->schedule(*plan.job, sessionID);
    if (!plan.summaryText)
        return history;
    QList<Message> messages { Message::plain(u"user"_s, *plan.summaryText) };
    // Keeps the index within the list: with 10 messages a start of 12 becomes 10, and the tail is
    // empty.
    const qsizetype start = std::clamp<qsizetype>(qsizetype(plan.verbatimStart), 0, history.size());
    messages.append(history.mid(start));
    return messages;
}

} // namespace TurnHistoryPlan
