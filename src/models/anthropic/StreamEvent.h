// One server-sent event of the Anthropic Messages stream, as read.
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstring>
#include <optional>

namespace AnthropicClient {

/// @brief A JSON string member as read: its bytes between the quotes, left in the event text.
///
/// Escapes were checked while reading; they are decoded only when the text is asked for, so names
/// that are only compared never become a QString.
struct JsonText {
    /// The bytes between the quotes, escapes still in place.
    QByteArrayView raw;
    /// Whether `raw` holds a backslash escape.
    bool escaped = false;

    [[nodiscard]] bool isEmpty() const { return raw.isEmpty(); }
    [[nodiscard]] QString toString() const;
    /// Replaces the contents of `out` with the text, reusing its storage.
    void decodeInto(QString &out) const;
    /// Whether the text is exactly `ascii` (compared in place when there is no escape).
    [[nodiscard]] bool is(QLatin1StringView ascii) const
    {
        if (escaped)
            return isEscaped(ascii);
        return raw.size() == ascii.size() && std::memcmp(raw.data(), ascii.data(), size_t(raw.size())) == 0;
    }

private:
    [[nodiscard]] bool isEscaped(QLatin1StringView ascii) const;
};

/// @brief The members of a stream event the clients act on; every other key is ignored.
///
/// Read with a small strict reader of its own rather than a full JSON tree: the stream carries one
/// event per text fragment, and this is the hot path of every streamed answer. The texts point into
/// the event text, which must outlive the event. A member that is null counts as absent; one of
/// another type makes the whole text unreadable, as does invalid JSON or UTF-8.
struct StreamEvent {
    struct Citation {
        std::optional<JsonText> url;
        std::optional<JsonText> title;
    };
    struct Delta {
        std::optional<JsonText> type;
        std::optional<JsonText> text;
        std::optional<JsonText> stop_reason;
        std::optional<JsonText> partial_json;
        std::optional<Citation> citation;
    };
    struct ContentBlock {
        std::optional<JsonText> type;
        std::optional<JsonText> id;
        std::optional<JsonText> name;
    };

    JsonText type;
    std::optional<int> index;
    std::optional<Delta> delta;
    std::optional<ContentBlock> content_block;

    /// Reads the event of a UTF-8 JSON text into `event` (reused, so nothing is copied out); false
    /// when the text is not a JSON object with a text "type".
    [[nodiscard]] static bool parse(QByteArrayView json, StreamEvent &event);
};

} // namespace AnthropicClient
