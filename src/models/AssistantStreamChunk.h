// One item of a model's reply stream, the same for every provider.
#pragma once

#include "models/WebSource.h"

#include <QtCore/QString>

#include <variant>

/// @brief A tool call requested by a model, with its whole input.
struct ToolCallRequest {
    /// The provider's id of the call; the tool result answers it.
    QString id;
    QString name;
    /// The input as a JSON object text; "{}" when the model sent no input.
    QString inputJSON;

    friend bool operator==(const ToolCallRequest &, const ToolCallRequest &) = default;
};

/// @brief One item of a reply stream: a tagged union over the kinds below.
///
/// Make one with the factory named after its kind (`AssistantStreamChunk::text(u"Hi"_s)`), read it
/// with kind() and get<Payload>():
/// @code
///   if (const auto *piece = chunk.get<AssistantStreamChunk::Text>())
///       answer += piece->text;
/// @endcode
class AssistantStreamChunk {
public:
    enum class Kind {
        text, ///< a piece of answer text, appended to what came before
        source, ///< a web citation; each address at most once per reply
        toolUseStarted, ///< the model began a client tool call; its input is still arriving
        toolCall, ///< a client tool call whose input is complete
        stopReason, ///< the provider's reason for ending the reply, unchanged ("tool_use", "pause_turn")
        replayItem, ///< an opaque provider item (JSON text) for the assistant message's replayItems
        webSearchStarted, ///< the provider began a web search; at most once per reply
        searchPaused, ///< a long server-side search turn paused; comes right before stopReason "pause_turn"
        toolCallCut, ///< the length limit cut a client tool call's input: no call is made for it
    };

    struct Text {
        QString text;
        friend bool operator==(const Text &, const Text &) = default;
    };
    struct Source {
        WebSource source;
        friend bool operator==(const Source &, const Source &) = default;
    };
    struct ToolUseStarted {
        QString name;
        friend bool operator==(const ToolUseStarted &, const ToolUseStarted &) = default;
    };
    struct ToolCall {
        ToolCallRequest request;
        friend bool operator==(const ToolCall &, const ToolCall &) = default;
    };
    struct StopReason {
        QString reason;
        friend bool operator==(const StopReason &, const StopReason &) = default;
    };
    struct ReplayItem {
        QString json;
        friend bool operator==(const ReplayItem &, const ReplayItem &) = default;
    };
    struct WebSearchStarted {
        friend bool operator==(const WebSearchStarted &, const WebSearchStarted &) = default;
    };
    struct SearchPaused {
        friend bool operator==(const SearchPaused &, const SearchPaused &) = default;
    };
    struct ToolCallCut {
        QString name;
        friend bool operator==(const ToolCallCut &, const ToolCallCut &) = default;
    };

    /// The payloads, in the order of Kind.
    using Payload
        = std::variant<Text, Source, ToolUseStarted, ToolCall, StopReason, ReplayItem, WebSearchStarted, SearchPaused,
            ToolCallCut>;

    /// Builds the payload where the chunk lives, e.g. `out.emplaceBack(std::in_place_type<Text>, piece)`,
    /// so a list's new chunk is neither built elsewhere nor moved in.
    template <typename T, typename... Members>
    explicit AssistantStreamChunk(std::in_place_type_t<T> kind, Members &&...members)
        : m_payload(kind, T { std::forward<Members>(members)... })
    {
    }

    [[nodiscard]] static AssistantStreamChunk text(QString piece) { return { Text { std::move(piece) } }; }
    [[nodiscard]] static AssistantStreamChunk source(WebSource source) { return { Source { std::move(source) } }; }
    [[nodiscard]] static AssistantStreamChunk toolUseStarted(QString name)
    {
        return { ToolUseStarted { std::move(name) } };
    }
    [[nodiscard]] static AssistantStreamChunk toolCall(ToolCallRequest request)
    {
        return { ToolCall { std::move(request) } };
    }
    [[nodiscard]] static AssistantStreamChunk stopReason(QString reason)
    {
        return { StopReason { std::move(reason) } };
    }
    [[nodiscard]] static AssistantStreamChunk replayItem(QString json) { return { ReplayItem { std::move(json) } }; }
    [[nodiscard]] static AssistantStreamChunk webSearchStarted() { return { WebSearchStarted {} }; }
    [[nodiscard]] static AssistantStreamChunk searchPaused() { return { SearchPaused {} }; }
    [[nodiscard]] static AssistantStreamChunk toolCallCut(QString name) { return { ToolCallCut { std::move(name) } }; }

    /// The notice put under an answer the length limit cut.
    static inline const QString lengthLimitNotice = QStringLiteral("\n\n_Response cut off at the length limit._");

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(m_payload.index()); }
    [[nodiscard]] const Payload &payload() const { return m_payload; }
    /// The payload when the chunk is of that kind, else null.
    template <typename T> [[nodiscard]] const T *get() const { return std::get_if<T>(&m_payload); }

    friend bool operator==(const AssistantStreamChunk &, const AssistantStreamChunk &) = default;

private:
    AssistantStreamChunk(Payload payload)
        : m_payload(std::move(payload))
    {
    }

    Payload m_payload;
};
