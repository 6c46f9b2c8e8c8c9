// One server-sent event of the Anthropic Messages stream, as read.
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <optional>

namespace AnthropicClient {

/// @brief The members of a stream event the clients act on; every other key is ignored.
///
/// Read with a small strict reader of its own rather than a full JSON tree: the stream carries one
/// event per text fragment, and this is the hot path of every streamed answer. A member that is
/// null counts as absent; one of another type makes the whole text unreadable, as does invalid
/// JSON or UTF-8.
struct StreamEvent {
    struct Citation {
        std::optional<QString> url;
        std::optional<QString> title;
    };
    struct Delta {
        std::optional<QString> type;
        std::optional<QString> text;
        std::optional<QString> stop_reason;
        std::optional<QString> partial_json;
        std::optional<Citation> citation;
    };
    struct ContentBlock {
        std::optional<QString> type;
        std::optional<QString> id;
        std::optional<QString> name;
    };

    QString type;
    std::optional<int> index;
    std::optional<Delta> delta;
    std::optional<ContentBlock> content_block;

    /// The event in a UTF-8 JSON text; nothing when the text is not a JSON object with a text "type".
    [[nodiscard]] static std::optional<StreamEvent> parse(QByteArrayView json);
};

} // namespace AnthropicClient
