// One server-sent event of the Anthropic Messages stream, as read.
#pragma once

#include "models/StreamJson.h"

#include <QtCore/QByteArrayView>

#include <optional>

namespace AnthropicClient {

/// @brief The members of a stream event the clients act on; every other key is ignored.
///
/// Read with the shared in-place reader (StreamJson) rather than a full JSON tree: the stream carries
/// one event per text fragment, and this is the hot path of every streamed answer. The texts point
/// into the event text, which must outlive the event. A member that is null counts as absent; one of
/// another type makes the whole text unreadable, as does invalid JSON or UTF-8.
struct StreamEvent {
    // The parts have constructors of their own so that making one does not zero it whole first
    // (every member is an optional that starts absent anyway); this runs once per event.
    struct Citation {
        Citation() { }
        std::optional<StreamJson::JsonText> url;
        std::optional<StreamJson::JsonText> title;
    };
    struct Delta {
        Delta() { }
        std::optional<StreamJson::JsonText> type;
        std::optional<StreamJson::JsonText> text;
        std::optional<StreamJson::JsonText> stop_reason;
        std::optional<StreamJson::JsonText> partial_json;
        std::optional<Citation> citation;
    };
    struct ContentBlock {
        ContentBlock() { }
        std::optional<StreamJson::JsonText> type;
        std::optional<StreamJson::JsonText> id;
        std::optional<StreamJson::JsonText> name;
    };

    StreamJson::JsonText type;
    std::optional<int> index;
    std::optional<Delta> delta;
    std::optional<ContentBlock> content_block;

    /// Reads the event of a UTF-8 JSON text into `event` (reused, so nothing is copied out); false
    /// when the text is not a JSON object with a text "type".
    [[nodiscard]] static bool parse(QByteArrayView json, StreamEvent &event);
    /// The same without the shortcut for the usual text and tool-input deltas (which `parse` reads in
    /// one pass); kept callable so the two can be checked against each other.
    [[nodiscard]] static bool parseGeneral(QByteArrayView json, StreamEvent &event);
};

} // namespace AnthropicClient
