/*
 * Reads the JSON text of one stream event into a reusable StreamEvent. parse first tries
 * parseHotDelta, which matches the two common delta shapes byte for byte, and falls back to
 * parseGeneral, which takes keys in whatever order they come. The general path descends through
 * readDelta, readCitation and readContentBlock, which share one Reader and so must each consume
 * exactly the value they were called for. The number passed along grows by one per nesting level:
 * 0 for the event, 1 for its delta or content block, 2 for a citation.
 */
#include "models/anthropic/StreamEvent.h"

namespace AnthropicClient {

namespace {

using StreamJson::JsonText;
using StreamJson::Reader;
using StreamJson::same;
using StreamJson::skipLiteral;

bool readCitation(Reader &reader, std::optional<StreamEvent::Citation> &out)
{
    return reader.optionalObject(2, out, [&reader](QByteArrayView key, StreamEvent::Citation &citation) {
        if (same(key, "url"))
            return reader.optionalString(citation.url);
        if (same(key, "title"))
            return reader.optionalString(citation.title);
        // An unwanted value must still be stepped over, or the reader would not stand at the next
        // key.
        return reader.skipValue(3);
    });
}

bool readDelta(Reader &reader, std::optional<StreamEvent::Delta> &out)
{
    return reader.optionalObject(1, out, [&reader](QByteArrayView key, StreamEvent::Delta &delta) {
        if (same(key, "type"))
            return reader.optionalString(delta.type);
        if (same(key, "text"))
            return reader.optionalString(delta.text);
        if (same(key, "partial_json"))
            return reader.optionalString(delta.partial_json);
        if (same(key, "stop_reason"))
            return reader.optionalString(delta.stop_reason);
        if (same(key, "citation"))
            return readCitation(reader, delta.citation);
        return reader.skipValue(2);
    });
}

bool readContentBlock(Reader &reader, std::optional<StreamEvent::ContentBlock> &out)
{
    return reader.optionalObject(1, out, [&reader](QByteArrayView key, StreamEvent::ContentBlock &block) {
        if (same(key, "type"))
            return reader.optionalString(block.type);
        if (same(key, "id"))
            return reader.optionalString(block.id);
        if (same(key, "name"))
            return reader.optionalString(block.name);
        return reader.skipValue(2);
    });
}

/// @brief The two events of nearly every streamed answer, read in one pass when written exactly as
/// the service writes them: a text delta and a tool-input delta, keys in this order, no spaces.
///
/// Gives the event the general reader would give; anything else (other order, spaces, extra keys, an
/// index that is not a plain small number) is left to the general reader by returning false.
bool parseHotDelta(QByteArrayView json, StreamEvent &event)
{
    static constexpr QByteArrayView eventType("content_block_delta");
    static constexpr QByteArrayView textType("text_delta");
    static constexpr QByteArrayView inputType("input_json_delta");
    const char *p = json.data();
    const char *end = p + json.size();
    // Nothing is written to the event until the whole text has matched, so a false return leaves
    // it as it was for the general reader.
    if (!skipLiteral(p, end, R"({"type":"content_block_delta","index":)"))
        return false;
    // The general reader takes every other spelling of the index.
    int index = 0;
    if (!StreamJson::readSmallInteger(p, end, index))
        return false;
    if (!skipLiteral(p, end, R"(,"delta":{"type":")"))
        return false;
    bool text = false;
    // The second literal is tried from the same place, which relies on a failed match not moving
    // p.
    if (skipLiteral(p, end, R"(text_delta","text":)"))
        text = true;
    else if (!skipLiteral(p, end, R"(input_json_delta","partial_json":)"))
        return false;
    // The literals end at the colon, so the reader starts at the value itself; for "text":"Hi"}}
    // it reads "Hi" and stops before the braces.
    Reader reader(json);
    reader.seek(p);
    JsonText value;
    if (!reader.string(&value))
        return false;
    p = reader.position();
    // The two braces close the delta and the event. An extra key or a trailing space makes the
    // rest differ from them, and the general reader takes over.
    if (end - p != 2 || p[0] != '}' || p[1] != '}')
        return false;
    // The type names point at static literals instead of the event text; only the value read above
    // is a view into json.
    event.type = JsonText { eventType, false };
    event.index = index;
    StreamEvent::Delta &delta = event.delta.emplace();
    if (text) {
        delta.type = JsonText { textType, false };
        delta.text = value;
    } else {
        delta.type = JsonText { inputType, false };
        delta.partial_json = value;
    }
    return true;
}

} // namespace

bool StreamEvent::parse(QByteArrayView json, StreamEvent &event)
{
    // The event is reused and the short path never touches content_block, so one left from an
    // earlier block start would otherwise survive.
    event.content_block.reset();
    if (parseHotDelta(json, event))
        return true;
    return parseGeneral(json, event);
}

bool StreamEvent::parseGeneral(QByteArrayView json, StreamEvent &event)
{
    // Members missing from this text must not keep the values of the previous event.
    event.index.reset();
    event.delta.reset();
    event.content_block.reset();
    Reader reader(json);
    std::optional<JsonText> type;
    const bool ok = reader.object(0, [&](QByteArrayView key) {
        if (same(key, "type"))
            return reader.optionalString(type);
        if (same(key, "index"))
            return reader.optionalInteger(event.index);
        if (same(key, "delta"))
            return readDelta(reader, event.delta);
        if (same(key, "content_block"))
            return readContentBlock(reader, event.content_block);
        return reader.skipValue(1);
    });
    // A failed read can leave index, delta or content_block partly filled, while type keeps its
    // old value, so callers must not use the event after false.
    if (!ok || !reader.finished() || !type)
        return false;
    event.type = *type;
    return true;
}

} // namespace AnthropicClient
