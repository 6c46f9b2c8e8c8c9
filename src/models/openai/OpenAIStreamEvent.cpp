#include "models/openai/OpenAIStreamEvent.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace OpenAIClient {

namespace {

using StreamJson::JsonText;
using StreamJson::Reader;
using StreamJson::same;
using StreamJson::skipLiteral;

// ---- chat completions

/// The "delta" of one choice (nested `depth` deep); a repeated "delta" replaces the earlier one.
bool readChoiceDelta(Reader &reader, int depth, ChatChunk::Choice &choice)
{
    choice.content.reset();
    choice.refusal.reset();
    choice.toolCalls.clear();
    return reader.object(depth, [&](QByteArrayView key) {
        if (same(key, "content"))
            return reader.optionalString(choice.content);
        if (same(key, "refusal"))
            return reader.optionalString(choice.refusal);
        if (same(key, "tool_calls")) {
            choice.toolCalls.clear();
            if (reader.takeNull())
                return true;
            return reader.array(depth + 1, [&] {
                OpenAIToolCallDelta call;
                if (!OpenAIToolCallDelta::read(reader, depth + 2, call))
                    return false;
                choice.toolCalls.append(std::move(call));
                return true;
            });
        }
        return reader.skipValue(depth + 1);
    });
}

bool readChoices(Reader &reader, ChatChunk &chunk)
{
    chunk.choices.clear();
    return reader.array(1, [&] {
        ChatChunk::Choice &choice = chunk.choices.emplace_back();
        bool hasDelta = false;
        const bool ok = reader.object(2, [&](QByteArrayView key) {
            if (same(key, "delta")) {
                hasDelta = true;
                return readChoiceDelta(reader, 3, choice);
            }
            // Kept when it is a text; a value of another type is passed over as before.
            if (same(key, "finish_reason") && (reader.peek() == '"' || reader.peek() == 'n'))
                return reader.optionalString(choice.finishReason);
            return reader.skipValue(3);
        });
        return ok && hasDelta;
    });
}

// ---- Responses

bool readAnnotation(Reader &reader, std::optional<ResponsesStreamEvent::Annotation> &out)
{
    return reader.optionalObject(1, out, [&reader](QByteArrayView key, ResponsesStreamEvent::Annotation &annotation) {
        if (same(key, "type"))
            return reader.optionalString(annotation.type);
        if (same(key, "url"))
            return reader.optionalString(annotation.url);
        if (same(key, "title"))
            return reader.optionalString(annotation.title);
        return reader.skipValue(2);
    });
}

bool readItem(Reader &reader, std::optional<ResponsesStreamEvent::Item> &out)
{
    return reader.optionalObject(1, out, [&reader](QByteArrayView key, ResponsesStreamEvent::Item &item) {
        if (same(key, "type"))
            return reader.optionalString(item.type);
        if (same(key, "call_id"))
            return reader.optionalString(item.call_id);
        if (same(key, "name"))
            return reader.optionalString(item.name);
        if (same(key, "arguments"))
            return reader.optionalString(item.arguments);
        return reader.skipValue(2);
    });
}

bool readResponse(Reader &reader, std::optional<ResponsesStreamEvent::ResponseBody> &out)
{
    using Event = ResponsesStreamEvent;
    return reader.optionalObject(1, out, [&reader](QByteArrayView key, Event::ResponseBody &body) {
        if (same(key, "error")) {
            return reader.optionalObject(2, body.error, [&reader](QByteArrayView member, Event::ErrorBody &error) {
                if (same(member, "code"))
                    return reader.optionalString(error.code);
                if (same(member, "message"))
                    return reader.optionalString(error.message);
                return reader.skipValue(3);
            });
        }
        if (same(key, "incomplete_details")) {
            return reader.optionalObject(
                2, body.incomplete_details, [&reader](QByteArrayView member, Event::IncompleteDetails &details) {
                    if (same(member, "reason"))
                        return reader.optionalString(details.reason);
                    return reader.skipValue(3);
                });
        }
        return reader.skipValue(2);
    });
}

// ---- shortcuts for the usual events, written exactly as the service writes them

/// Passes over the rest of a text without escapes or bytes outside ASCII and its closing quote;
/// `p` stands after the opening quote.
bool skipPlainText(const char *begin, const char *&p, const char *end)
{
    const char *stop = StreamJson::detail::skipPlain(begin, p, end);
    if (stop == end || *stop != '"')
        return false;
    p = stop + 1;
    return true;
}

bool isDigit(const char *p, const char *end)
{
    return p < end && *p >= '0' && *p <= '9';
}

/// Passes over a non-negative integer as JSON spells it (a sign, a fraction or an exponent then
/// fails the literal that follows).
bool skipDigits(const char *&p, const char *end)
{
    if (p < end && *p == '0')
        return !isDigit(++p, end);
    const char *digits = p;
    // Eight at a time while every byte of the word lies within '0'..'9' (no byte carries then).
    constexpr std::uint64_t highNibbles = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t zeros = 0x3030303030303030;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if ((word & highNibbles) != zeros || ((word + 0x0606060606060606) & highNibbles) != zeros)
            break;
        p += 8;
    }
    while (isDigit(p, end))
        ++p;
    return p != digits;
}

/// Reads the string value at `p` (checked in full) into `out` and moves `p` past it.
bool hotString(Reader &reader, const char *&p, JsonText &out)
{
    reader.seek(p);
    if (!reader.string(&out))
        return false;
    p = reader.position();
    return true;
}

/// The optional member `"key":"plain text",` where the service writes it; false only when the key
/// is there but the rest is not written that way.
template <size_t N> bool skipPlainMember(const char *begin, const char *&p, const char *end, const char (&key)[N])
{
    return !skipLiteral(p, end, key) || (skipPlainText(begin, p, end) && skipLiteral(p, end, ","));
}

/// The optional member `"key":digits,`; false only when the key is there but the rest is not.
template <size_t N> bool skipIntegerMember(const char *&p, const char *end, const char (&key)[N])
{
    return !skipLiteral(p, end, key) || (skipDigits(p, end) && skipLiteral(p, end, ","));
}

/// The one tool-call fragment of a usual chunk, after `"tool_calls":[{"index":`, up to and with the
/// closing `}}]`: an index, perhaps an id and the type, and the function with perhaps a name and
/// then the arguments.
bool parseHotToolCall(Reader &reader, const char *&p, const char *end, OpenAIToolCallDelta &call)
{
    if (!StreamJson::readSmallInteger(p, end, call.index.emplace()))
        return false;
    if (skipLiteral(p, end, R"(,"id":)") && !hotString(reader, p, call.id.emplace()))
        return false;
    skipLiteral(p, end, R"(,"type":"function")");
    if (!skipLiteral(p, end, R"(,"function":{)"))
        return false;
    OpenAIToolCallDelta::Function &function = call.function.emplace();
    if (skipLiteral(p, end, R"("name":)")
        && !(hotString(reader, p, function.name.emplace()) && skipLiteral(p, end, ",")))
        return false;
    return skipLiteral(p, end, R"("arguments":)") && hotString(reader, p, function.arguments.emplace())
        && skipLiteral(p, end, "}}]");
}

/// The members of a usual chunk before its delta, up to and with `"delta":{`.
bool parseHotHead(const char *begin, const char *&p, const char *end)
{
    return skipLiteral(p, end, "{") && skipPlainMember(begin, p, end, R"("id":")")
        && skipIntegerMember(p, end, R"("object":"chat.completion.chunk","created":)")
        && skipPlainMember(begin, p, end, R"("model":")")
        && skipPlainMember(begin, p, end, R"("system_fingerprint":")")
        && skipLiteral(p, end, R"("choices":[{"index":)") && skipDigits(p, end)
        && skipLiteral(p, end, R"(,"delta":{)");
}

/// The members of a usual delta: a text, one tool-call fragment or nothing, up to its closing brace.
bool parseHotChoiceDelta(Reader &reader, const char *&p, const char *end, ChatChunk::Choice &choice)
{
    if (skipLiteral(p, end, R"("content":)"))
        return hotString(reader, p, choice.content.emplace());
    if (skipLiteral(p, end, R"("tool_calls":[{"index":)"))
        return parseHotToolCall(reader, p, end, choice.toolCalls.emplace_back());
    return true;
}

/// The members of a usual chunk after its delta, from the delta's closing brace to the end.
bool parseHotTail(const char *&p, const char *end)
{
    // An empty delta comes with the reason of the last chunk. The usual reasons need no reading; any
    // other ("length") is left to the general reader, which keeps it.
    if (!skipLiteral(p, end, "}"))
        return false;
    skipLiteral(p, end, R"(,"logprobs":null)");
    if (skipLiteral(p, end, R"(,"finish_reason":)") && !skipLiteral(p, end, "null")
        && !skipLiteral(p, end, R"("stop")") && !skipLiteral(p, end, R"("tool_calls")"))
        return false;
    return skipLiteral(p, end, "}]}") && p == end;
}

/// Where a usual chunk's delta begins and ends (at its closing brace) in the text.
struct HotFrame {
    const char *deltaBegin = nullptr;
    const char *deltaEnd = nullptr;
};

/// @brief A chunk of one choice whose delta holds only a text, only one tool-call fragment or
/// nothing, with the members the service writes around them in its order and without spaces, read
/// in one pass.
///
/// Gives the chunk the general reader would give; anything else is left to the general reader by
/// returning false. Each part reads only its own bytes, so another chunk with the same bytes around
/// its delta reads the same but for the delta.
bool parseHotChunk(QByteArrayView json, ChatChunk &chunk, HotFrame &frame)
{
    const char *begin = json.data();
    const char *p = begin;
    const char *end = begin + json.size();
    if (!parseHotHead(begin, p, end))
        return false;
    frame.deltaBegin = p;
    Reader reader(json);
    // Made in place; when the shortcut gives up, the general reader starts the list afresh.
    if (!parseHotChoiceDelta(reader, p, end, chunk.choices.emplace_back()))
        return false;
    frame.deltaEnd = p;
    return parseHotTail(p, end);
}

/// The bytes between a remembered head and tail when `json` begins with the head and ends with the
/// tail of `frame` (a usual chunk read before), or none.
template <typename Frame> std::optional<QByteArrayView> framedDelta(QByteArrayView json, const Frame &frame)
{
    const qsizetype head = frame.head.size();
    const qsizetype tail = frame.tail.size();
    if (head == 0 || json.size() < head + tail || !StreamJson::sameRun(json.data(), frame.head.constData(), head)
        || !StreamJson::sameRun(json.data() + json.size() - tail, frame.tail.constData(), tail))
        return std::nullopt;
    return json.sliced(head, json.size() - head - tail);
}

/// A chunk whose bytes around the delta are those of a usual chunk read before: only its delta is
/// read, and it must end where the remembered tail begins.
template <typename Frame> bool parseFramedChunk(QByteArrayView json, ChatChunk &chunk, const Frame &frame)
{
    const std::optional<QByteArrayView> delta = framedDelta(json, frame);
    if (!delta)
        return false;
    const char *p = delta->data();
    const char *end = json.data() + json.size();
    Reader reader(json);
    if (!parseHotChoiceDelta(reader, p, end, chunk.choices.emplace_back()) || p != delta->data() + delta->size()) {
        chunk.choices.clear();
        return false;
    }
    return true;
}

/// The members of a usual delta event between its type and its delta, up to and with the comma
/// before the delta; the output index is kept in `outputIndex` when there is one.
bool parseHotDeltaPlace(const char *begin, const char *&p, const char *end, std::optional<int> &outputIndex)
{
    if (!skipIntegerMember(p, end, R"("sequence_number":)") || !skipPlainMember(begin, p, end, R"("item_id":")"))
        return false;
    if (skipLiteral(p, end, R"("output_index":)")
        && !(StreamJson::readSmallInteger(p, end, outputIndex.emplace()) && skipLiteral(p, end, ",")))
        return false;
    return skipIntegerMember(p, end, R"("content_index":)");
}

/// @brief A text or argument delta (or any event of the same flat shape) with the members the
/// service writes around it in its order and without spaces, read in one pass.
///
/// Gives the event the general reader would give; anything else is left to the general reader by
/// returning false.
bool parseHotEvent(QByteArrayView json, ResponsesStreamEvent &event)
{
    // The members are filled in place as they are read (copying them out of temporaries costs more
    // than the reading); when the shortcut gives up, the general reader starts afresh.
    const char *begin = json.data();
    const char *p = begin;
    const char *end = begin + json.size();
    if (!skipLiteral(p, end, R"({"type":")"))
        return false;
    const char *type = p;
    if (!skipPlainText(begin, p, end))
        return false;
    event.type = JsonText { QByteArrayView(type, p - 1) };
    if (!skipLiteral(p, end, ",") || !parseHotDeltaPlace(begin, p, end, event.output_index)
        || !skipLiteral(p, end, R"("delta":)"))
        return false;
    Reader reader(json);
    if (!hotString(reader, p, event.delta.emplace()))
        return false;
    skipLiteral(p, end, R"(,"logprobs":[])");
    if (skipLiteral(p, end, R"(,"obfuscation":")") && !skipPlainText(begin, p, end))
        return false;
    return skipLiteral(p, end, "}") && p == end;
}

} // namespace

bool ChatChunk::parse(QByteArrayView json, ChatChunk &chunk)
{
    if (!chunk.choices.isEmpty())
        chunk.choices.clear();
    HotFrame frame;
    if (parseHotChunk(json, chunk, frame))
        return true;
    return parseGeneral(json, chunk);
}

void ChatChunkFrames::moveToFront(size_t index)
{
    const auto moved = m_frames.begin() + std::ptrdiff_t(index);
    std::rotate(m_frames.begin(), moved, moved + 1);
}

namespace {

/// Replaces the bytes of `out` with `bytes`, in its own storage when it has room.
void copyInto(QByteArray &out, QByteArrayView bytes)
{
    out.resize(bytes.size());
    std::memcpy(out.data(), bytes.data(), size_t(bytes.size()));
}

} // namespace

void ChatChunkFrames::keep(QByteArrayView head, QByteArrayView tail)
{
    Frame &oldest = m_frames.back();
    copyInto(oldest.head, head);
    copyInto(oldest.tail, tail);
    touch(m_frames.size() - 1);
}

bool ChatChunk::parse(QByteArrayView json, ChatChunk &chunk, ChatChunkFrames &frames)
{
    if (!chunk.choices.isEmpty())
        chunk.choices.clear();
    for (size_t i = 0; i < frames.m_frames.size(); ++i) {
        if (parseFramedChunk(json, chunk, frames.m_frames[i])) {
            frames.touch(i);
            return true;
        }
    }
    HotFrame frame;
    if (parseHotChunk(json, chunk, frame)) {
        frames.keep(
            QByteArrayView(json.data(), frame.deltaBegin), QByteArrayView(frame.deltaEnd, json.data() + json.size()));
        return true;
    }
    return parseGeneral(json, chunk);
}

bool ChatChunk::parseGeneral(QByteArrayView json, ChatChunk &chunk)
{
    if (!chunk.choices.isEmpty())
        chunk.choices.clear();
    Reader reader(json);
    bool hasChoices = false;
    const bool ok = reader.object(0, [&](QByteArrayView key) {
        if (same(key, "choices")) {
            hasChoices = true;
            return readChoices(reader, chunk);
        }
        return reader.skipValue(1);
    });
    return ok && hasChoices && reader.finished();
}

namespace {

/// The one tool-call fragment of a framed delta, after `"tool_calls":[{"index":`, which must end
/// where the delta does. Kept out of the text's way: most framed chunks are text.
[[gnu::noinline]] bool parseFramedToolCall(
    QByteArrayView json, const char *p, const char *deltaEnd, OpenAIToolCallDelta &call)
{
    Reader reader(json);
    call = OpenAIToolCallDelta();
    return parseHotToolCall(reader, p, json.data() + json.size(), call) && p == deltaEnd;
}

} // namespace

bool ChatChunk::parseFramed(QByteArrayView json, ChatChunkFrames &frames, FramedDelta &delta)
{
    constexpr char contentKey[] = R"("content":")";
    constexpr qsizetype keySize = sizeof contentKey - 1;
    // The frame used last first: a run of chunks of one kind shares it. At most one frame matches a
    // chunk (heads and tails read in one pass cannot be a longer one's start or end), so the order
    // decides nothing but how soon the match is found.
    for (size_t i = 0; i < frames.m_frames.size(); ++i) {
        const std::optional<QByteArrayView> framed = framedDelta(json, frames.m_frames[i]);
        if (!framed)
            continue;
        const char *p = framed->data();
        const char *deltaEnd = p + framed->size();
        const char *end = json.data() + json.size();
        if (framed->isEmpty()) {
            delta.kind = FramedDelta::Kind::nothing;
        } else if (framed->size() > keySize && StreamJson::sameBytes(p, contentKey)) {
            // The content member and nothing else: its closing quote is the delta's last byte.
            if (deltaEnd[-1] != '"'
                || !StreamJson::decodeStringBody(QByteArrayView(p + keySize, deltaEnd - 1), delta.text, end))
                continue;
            delta.kind = FramedDelta::Kind::text;
        } else if (skipLiteral(p, deltaEnd, R"("tool_calls":[{"index":)")) {
            if (!parseFramedToolCall(json, p, deltaEnd, delta.toolCall))
                continue;
            delta.kind = FramedDelta::Kind::toolCall;
        } else {
            continue;
        }
        frames.touch(i);
        return true;
    }
    return false;
}

namespace {

void resetMembers(ResponsesStreamEvent &event)
{
    event.delta.reset();
    event.annotation.reset();
    event.output_index.reset();
    event.item.reset();
    event.message.reset();
    event.response.reset();
}

} // namespace

bool ResponsesStreamEvent::parse(QByteArrayView json, ResponsesStreamEvent &event)
{
    resetMembers(event);
    if (parseHotEvent(json, event))
        return true;
    return parseGeneral(json, event);
}

bool ResponsesStreamEvent::parseTextDelta(QByteArrayView json, QString &text)
{
    // The members parseHotEvent reads, with the type written out and the delta last.
    const char *begin = json.data();
    const char *p = begin;
    const char *end = begin + json.size();
    std::optional<int> outputIndex;
    if (!skipLiteral(p, end, R"({"type":"response.output_text.delta",)")
        || !parseHotDeltaPlace(begin, p, end, outputIndex) || !skipLiteral(p, end, R"("delta":")"))
        return false;
    if (end - p < 2 || end[-1] != '}' || end[-2] != '"')
        return false;
    return StreamJson::decodeStringBody(QByteArrayView(p, end - 2), text, end);
}

bool ResponsesStreamEvent::parseGeneral(QByteArrayView json, ResponsesStreamEvent &event)
{
    resetMembers(event);
    Reader reader(json);
    std::optional<JsonText> type;
    const bool ok = reader.object(0, [&](QByteArrayView key) {
        if (same(key, "type"))
            return reader.optionalString(type);
        if (same(key, "delta"))
            return reader.optionalString(event.delta);
        if (same(key, "annotation"))
            return readAnnotation(reader, event.annotation);
        if (same(key, "output_index"))
            return reader.optionalWholeNumber(event.output_index);
        if (same(key, "item"))
            return readItem(reader, event.item);
        if (same(key, "message"))
            return reader.optionalString(event.message);
        if (same(key, "response"))
            return readResponse(reader, event.response);
        return reader.skipValue(1);
    });
    if (!ok || !type || !reader.finished())
        return false;
    event.type = *type;
    return true;
}

} // namespace OpenAIClient
