/*
 * Moves failed turns between two forms: exchanges kept beside the history, and marked messages
 * inside one stored list. stored() weaves the exchanges in and split() takes them out again, both
 * counting positions in unmarked messages only. shown() first drops the exchanges whose panel turn
 * is gone.
 */
#include "conversation/InterruptedTurns.h"

#include "conversation/ConversationTurn.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using Message = AnthropicClient::Message;

namespace InterruptedTurns {

QList<InterruptedExchange> shown(const QList<InterruptedExchange> &exchanges, const QList<ConversationTurn> &turns)
{
    QList<InterruptedExchange> kept;
    for (const InterruptedExchange &exchange : exchanges) {
        if (std::any_of(turns.cbegin(), turns.cend(),
                [&exchange](const ConversationTurn &turn) { return turn.id == exchange.turnID; }))
            kept.append(exchange);
    }
    return kept;
}

QList<QUuid> turnIDs(const QList<InterruptedExchange> &exchanges)
{
    QList<QUuid> ids;
    ids.reserve(exchanges.size());
    for (const InterruptedExchange &exchange : exchanges)
        ids.append(exchange.turnID);
    return ids;
}

QList<Message> stored(const QList<Message> &history, const QList<InterruptedExchange> &exchanges)
{
    // The walk below needs ascending positions. The stable sort keeps exchanges that share a
    // position in the order they were given.
    QList<InterruptedExchange> ordered = exchanges;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const InterruptedExchange &a, const InterruptedExchange &b) { return a.position < b.position; });
    QList<Message> messages;
    qsizetype taken = 0;
    for (const InterruptedExchange &exchange : std::as_const(ordered)) {
        // With four history messages and exchanges at 2 and 6, the first follows two messages and
        // the second is pulled back to 4, the end.
        const qsizetype position = std::clamp<qsizetype>(exchange.position, taken, history.size());
        messages.append(history.mid(taken, position - taken));
        taken = position;
        messages.append(exchange.messages);
    }
    messages.append(history.mid(taken));
    return messages;
}

Split split(const QList<Message> &messages, const QList<QUuid> &turnIDs)
{
    Split result;
    InterruptedExchange open;
    // Resetting the open exchange on closing gives the next run a fresh position and turn id.
    const auto close = [&] {
        if (!open.messages.isEmpty())
            result.exchanges.append(std::exchange(open, InterruptedExchange {}));
    };
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const Message &message = messages.at(i);
        if (!message.interrupted) {
            close();
            result.history.append(message);
            continue;
        }
        if (open.messages.isEmpty())
            open.position = result.history.size();
        open.messages.append(message);
        // Each message overwrites the id, so the last one, normally the answer, decides it. A
        // missing id gives a null one.
        open.turnID = turnIDs.value(i);
        if (message.role == u"assistant"_s)
            close();
    }
    close();
    return result;
}

QList<Message> withoutInterrupted(const QList<Message> &messages)
{
    QList<Message> kept;
    kept.reserve(messages.size());
    for (const Message &message : messages) {
        if (!message.interrupted)
            kept.append(message);
    }
    return kept;
}

} // namespace InterruptedTurns
