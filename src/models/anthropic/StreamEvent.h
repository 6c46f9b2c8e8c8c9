// One server-sent event of the Anthropic Messages stream, as read.
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>
#include <cstring>
#include <optional>

namespace AnthropicClient {

/// Whether the bytes at `p` (at least as many as the literal holds) are the literal. Sized at compile
/// time and compared eight bytes at a time, so it costs a few instructions rather than a call.
template <size_t N> [[nodiscard]] inline bool sameBytes(const char *p, const char (&literal)[N])
{
    constexpr size_t size = N - 1;
    if constexpr (size < 8) {
        return std::memcmp(p, literal, size) == 0;
    } else {
        const auto word = [](const char *at) {
            std::uint64_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        };
        std::uint64_t difference = 0;
        for (size_t i = 0; i + 8 <= size; i += 8)
            difference |= word(p + i) ^ word(literal + i);
        if constexpr (size % 8 != 0)
            difference |= word(p + size - 8) ^ word(literal + size - 8);
        return difference == 0;
    }
}

/// @brief A JSON string member as read: its bytes between the quotes, left in the event text.
///
/// Escapes were checked while reading; they are decoded only when the text is asked for, so names
/// that are only compared never become a QString.
struct JsonText {
    /// The bytes between the quotes, escapes still in place.
    QByteArrayView raw;
    /// Whether `raw` holds a backslash escape.
    bool escaped = false;
    /// Whether `raw` holds a byte outside ASCII.
    bool nonASCII = false;

    [[nodiscard]] bool isEmpty() const { return raw.isEmpty(); }
    [[nodiscard]] QString toString() const;
    /// Replaces the contents of `out` with the text, reusing its storage.
    void decodeInto(QString &out) const;
    /// Whether the text is exactly `ascii` (compared in place when there is no escape).
    template <size_t N> [[nodiscard]] bool is(const char (&ascii)[N]) const
    {
        if (escaped)
            return isEscaped(QLatin1StringView(ascii, qsizetype(N - 1)));
        return raw.size() == qsizetype(N - 1) && sameBytes(raw.data(), ascii);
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
    // The parts have constructors of their own so that making one does not zero it whole first
    // (every member is an optional that starts absent anyway); this runs once per event.
    struct Citation {
        Citation() { }
        std::optional<JsonText> url;
        std::optional<JsonText> title;
    };
    struct Delta {
        Delta() { }
        std::optional<JsonText> type;
        std::optional<JsonText> text;
        std::optional<JsonText> stop_reason;
        std::optional<JsonText> partial_json;
        std::optional<Citation> citation;
    };
    struct ContentBlock {
        ContentBlock() { }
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
    /// The same without the shortcut for the usual text and tool-input deltas (which `parse` reads in
    /// one pass); kept callable so the two can be checked against each other.
    [[nodiscard]] static bool parseGeneral(QByteArrayView json, StreamEvent &event);
};

} // namespace AnthropicClient
