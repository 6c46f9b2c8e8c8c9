// A short text answer as the Anthropic API streams it, for the local servers of the road tests.
#pragma once

#include <QtCore/QByteArray>

/// One server-sent event of the stream.
inline QByteArray anthropicEvent(const char *type, const QByteArray &data)
{
    return QByteArray("event: ") + type + "\ndata: " + data + "\n\n";
}

/// The whole stream of an answer made of `text` (already JSON-escaped).
inline QByteArray anthropicAnswer(const QByteArray &text)
{
    return anthropicEvent("message_start", R"({"type":"message_start","message":{"id":"m"}})")
        + anthropicEvent("content_block_start",
            R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})")
        + anthropicEvent("content_block_delta",
            R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")" + text + "\"}}")
        + anthropicEvent("message_delta", R"({"type":"message_delta","delta":{"stop_reason":"end_turn"}})")
        + anthropicEvent("message_stop", R"({"type":"message_stop"})");
}
