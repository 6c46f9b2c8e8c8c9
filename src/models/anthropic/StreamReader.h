// Reads the Anthropic Messages event stream (also spoken by the backend relay) into reply chunks.
#pragma once

#include "models/StreamJson.h"

#include "models/AssistantStreamChunk.h"
#include "models/ToolCallAssembly.h"
#include "models/anthropic/StreamEvent.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace AnthropicClient {

/// What one reply remembers while its events are read.
struct StreamState {
    /// URLs already yielded as sources in this reply.
    QSet<QString> seenURLs;
    /// A webSearchStarted chunk was already yielded.
    bool searchStartedYielded = false;
    AnthropicToolStreamAssembler toolAssembler;
    /// Reused for the decoded tool-input pieces, which the assembler copies.
    QString decodeBuffer;
    /// Reused for every event read, so nothing is set up per event; its texts point into the last
    /// event's data and are not looked at after that event.
    StreamEvent event;
    /// The data of the first "error" event, kept so the reader's owner can end the reply with it.
    std::optional<QByteArray> errorEvent;
    /// The event that closes a whole message ("message_stop", or "[DONE]" in the Messages dialect)
    /// arrived; a body that ends without it was cut off.
    bool sawMessageStop = false;
    /// Ended client tool calls whose input does not read as a JSON object, handed out with the stop
    /// reason: the length limit may have cut the last one, and a cut call is not made.
    QList<ToolCallRequest> heldCalls;
};

/// Hands out the tool calls `state` holds.
void releaseHeldCalls(StreamState &state, QList<AssistantStreamChunk> &out);

/// The two speakers of the event vocabulary; they differ in a few details.
enum class EventDialect {
    /// The Messages API: "[DONE]" is taken as an event, an empty text delta is yielded.
    anthropic,
    /// The backend relay: empty text deltas are dropped, and "quorvel_replay_item" carries replay items.
    relay,
};

/// Handles the data texts of one event (joined with "\n"), appending what it yields to `out`.
/// False when they do not read as an event (the caller may keep them for the closing blank line).
bool handleEvent(QByteArrayView data, StreamState &state, QList<AssistantStreamChunk> &out, EventDialect dialect);

/// @brief The line framing of server-sent events over one reply body.
///
/// A "data:" payload is handled on its own line at once; one that does not read alone waits for the
/// blank line that closes the event and is then read joined with the other waiting payloads.
class StreamLineReader {
public:
    explicit StreamLineReader(EventDialect dialect);

    /// One line of the body without its line break.
    void readLine(QByteArrayView line, QList<AssistantStreamChunk> &out);
    /// The body ended: handles what is still waiting.
    void finish(QList<AssistantStreamChunk> &out);

    [[nodiscard]] StreamState &state() { return m_state; }
    [[nodiscard]] const StreamState &state() const { return m_state; }

private:
    void flushPending(QList<AssistantStreamChunk> &out);

    EventDialect m_dialect;
    StreamState m_state;
    StreamJson::PendingEventData m_pending;
};

/// The line trimmed of spaces and tabs at both ends.
[[nodiscard]] QByteArrayView trimmedLine(QByteArrayView line);

} // namespace AnthropicClient
