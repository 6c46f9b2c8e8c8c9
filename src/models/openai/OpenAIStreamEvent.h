// The two event forms of the OpenAI stream, as read: chat-completions chunks and Responses events.
#pragma once

#include "models/OpenAIToolStreamAssembler.h"
#include "models/StreamJson.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>

#include <array>
#include <optional>

namespace OpenAIClient {

/// @brief The bytes around the delta of the last usual chunks of one stream, already read.
///
/// The service repeats the members around a chunk's delta (id, creation time, model, choice index,
/// finish reason) in every chunk; a later chunk with the very same bytes around its delta has only
/// its delta read. Three are kept, the last used first, as text chunks, tool-call chunks and the
/// chunk that ends a turn of calls are framed differently.
class ChatChunkFrames {
private:
    friend struct ChatChunk;
    struct Frame {
        QByteArray head;
        QByteArray tail;
    };
    /// Moves the frame at `index` to the front, the others keeping their order.
    void touch(size_t index)
    {
        if (index != 0)
            moveToFront(index);
    }
    void moveToFront(size_t index);
    /// The last frame used longest ago, made the front one with the head and tail given.
    void keep(QByteArrayView head, QByteArrayView tail);

    std::array<Frame, 3> m_frames;
};

/// @brief The members of a chat-completions chunk the client acts on; every other key is ignored.
///
/// Read in place with StreamJson, like every event of a streamed answer. "choices" must be an array
/// of objects, each with a "delta" object. Within those, a member that is null counts as absent; one
/// of another type makes the whole chunk unreadable, as does invalid JSON or UTF-8. The texts point
/// into the chunk text, which must outlive the chunk.
struct ChatChunk {
    struct Choice {
        Choice() { }
        std::optional<StreamJson::JsonText> content;
        /// A refusal's text, streamed in place of the content.
        std::optional<StreamJson::JsonText> refusal;
        /// The choice's "finish_reason" ("length": the reply reached the length limit).
        std::optional<StreamJson::JsonText> finishReason;
        /// Nearly always at most one fragment, kept without an allocation.
        QVarLengthArray<OpenAIToolCallDelta, 1> toolCalls;
    };

    /// Nearly every chunk has one choice; two fit without an allocation.
    QVarLengthArray<Choice, 2> choices;

    /// Reads the chunk of a UTF-8 JSON text into `chunk`; false when it does not read (what `chunk`
    /// then holds means nothing).
    [[nodiscard]] static bool parse(QByteArrayView json, ChatChunk &chunk);
    /// The same, remembering the frame of a usual chunk in `frames` and reading a chunk framed like
    /// one before faster; what is read is the same.
    [[nodiscard]] static bool parse(QByteArrayView json, ChatChunk &chunk, ChatChunkFrames &frames);
    /// @brief The one delta of a chunk framed like a usual chunk read before (see `frames`).
    struct FramedDelta {
        FramedDelta() { }
        enum class Kind { nothing, text, toolCall };
        Kind kind = Kind::nothing;
        /// The content, checked and decoded in one pass (Kind::text).
        QString text;
        /// The one tool-call fragment (Kind::toolCall); its texts point into the chunk text.
        OpenAIToolCallDelta toolCall;
    };
    /// A chunk framed like a usual chunk read before, whose delta holds only a text, only one
    /// tool-call fragment or nothing, read into `delta`: what `parse` would read as that one choice.
    /// False for any other chunk, and then nothing is decided.
    [[nodiscard]] static bool parseFramed(QByteArrayView json, ChatChunkFrames &frames, FramedDelta &delta);
    /// The same without the shortcut for the usual chunks (text, one tool-call fragment, the last one),
    /// which `parse` reads in one pass; kept callable so the two can be checked against each other.
    [[nodiscard]] static bool parseGeneral(QByteArrayView json, ChatChunk &chunk);
};

/// @brief The members of a Responses stream event the client acts on; every other key is ignored.
///
/// The same reading rules as ChatChunk; "type" must be a text.
struct ResponsesStreamEvent {
    // The event and its parts have constructors of their own so that making one does not zero it
    // whole first (this runs once per event).
    struct Annotation {
        Annotation() { }
        std::optional<StreamJson::JsonText> type, url, title;
    };
    struct Item {
        Item() { }
        std::optional<StreamJson::JsonText> type, call_id, name, arguments;
    };
    struct ErrorBody {
        ErrorBody() { }
        std::optional<StreamJson::JsonText> code, message;
    };
    struct IncompleteDetails {
        IncompleteDetails() { }
        std::optional<StreamJson::JsonText> reason;
    };
    struct ResponseBody {
        ResponseBody() { }
        std::optional<ErrorBody> error;
        std::optional<IncompleteDetails> incomplete_details;
    };

    ResponsesStreamEvent() { }

    StreamJson::JsonText type;
    std::optional<StreamJson::JsonText> delta;
    std::optional<Annotation> annotation;
    /// A number without a fraction, clamped to the int range.
    std::optional<int> output_index;
    std::optional<Item> item;
    std::optional<StreamJson::JsonText> message;
    std::optional<ResponseBody> response;

    /// Reads the event of a UTF-8 JSON text into `event`; false when it does not read (what `event`
    /// then holds means nothing).
    [[nodiscard]] static bool parse(QByteArrayView json, ResponsesStreamEvent &event);
    /// The same without the shortcut for the usual text and argument deltas; kept callable so the two
    /// can be checked against each other.
    [[nodiscard]] static bool parseGeneral(QByteArrayView json, ResponsesStreamEvent &event);
    /// A usual "response.output_text.delta" event whose delta is its last member, the delta checked
    /// and decoded into `text` in one pass: what `parse` would read as its delta. False for any
    /// other event, and then nothing is decided.
    [[nodiscard]] static bool parseTextDelta(QByteArrayView json, QString &text);
};

} // namespace OpenAIClient
