// OpenAI stream events read in place: chat-completions chunks and Responses events on tricky
// spellings, and the texts that must not read at all.
#include "models/OpenAIClient.h"
#include "models/openai/OpenAIStreamEvent.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using OpenAIClient::ChatChunk;
using OpenAIClient::ResponsesStreamEvent;
using Text = std::optional<StreamJson::JsonText>;

namespace {

/// The JSON text with every single quote made a double quote, so the tables stay readable.
QByteArray json(const char *quoted)
{
    // Every apostrophe is replaced, so the input cannot contain a literal one. An escaped quote
    // inside a JSON string is written \\' in the source: '{\\'q\\':' becomes "{\"q\":", which
    // decodes to {"q":.
    QByteArray text(quoted);
    text.replace('\'', '"');
    return text;
}

// The angle brackets keep an empty text, "<>", apart from a missing one, "-". Many rows depend on
// that difference.
QString described(const Text &value)
{
    return value ? u'<' + value->toString() + u'>' : u"-"_s;
}

// Numbers get no brackets, so an index followed by an id reads as 1<call_A>, and a missing index
// as a dash.
QString described(const std::optional<int> &value)
{
    return value ? QString::number(*value) : u"-"_s;
}

// Writes index, id, then name and arguments. A call without a function has no " fn " part at all,
// while a function whose two members are missing gives " fn --"; the expected texts tell these
// cases apart.
QString described(const OpenAIToolCallDelta &call)
{
    QString out = u" call "_s + described(call.index) + described(call.id);
    if (call.function)
        out += u" fn "_s + described(call.function->name) + described(call.function->arguments);
    return out;
}

/// Every member of a chunk as read, decoded, or "unreadable".
template <typename Parse> QString describedChunk(QByteArrayView data, Parse parse)
{
    ChatChunk chunk;
    // After a refused parse the chunk's members are not looked at, so whatever a reader had filled
    // in before it gave up does not matter.
    if (!parse(data, chunk))
        return u"unreadable"_s;
    // Each choice gives one entry, so an empty list reads "[]" while a single choice with nothing
    // in its delta reads "[-]".
    QStringList choices;
    for (const ChatChunk::Choice &choice : std::as_const(chunk.choices)) {
        QString out = described(choice.content);
        for (const OpenAIToolCallDelta &call : choice.toolCalls)
            out += described(call);
        choices.append(out);
    }
    return u'[' + choices.join(u" | "_s) + u']';
}

/// A framed chunk's one delta, described as describedChunk describes that chunk.
QString describedFramed(const ChatChunk::FramedDelta &delta)
{
    // A framed delta carries either a text or a tool call, never both, and stands for a single
    // choice. The strings must match describedChunk character for character, which is why a tool
    // call gets the leading dash of its missing content.
    switch (delta.kind) {
    case ChatChunk::FramedDelta::Kind::text:
        return u"[<"_s + delta.text + u">]"_s;
    case ChatChunk::FramedDelta::Kind::toolCall:
        return u"[-"_s + described(delta.toolCall) + u']';
    case ChatChunk::FramedDelta::Kind::nothing:
        // Shares the final return, which is what describedChunk gives for one choice with an empty
        // delta.
        break;
    }
    return u"[-]"_s;
}

/// Every member of a Responses event as read, decoded, or "unreadable".
QString describedEvent(QByteArrayView data, bool (*parse)(QByteArrayView, ResponsesStreamEvent &))
{
    ResponsesStreamEvent event;
    if (!parse(data, event))
        return u"unreadable"_s;
    // Type, delta and index are written for every event, with a dash when missing. The parts below
    // are added only when present, so a null member and an absent one look the same.
    QString out = u'<' + event.type.toString() + u"> delta "_s + described(event.delta) + u" index "_s
        + described(event.output_index);
    if (event.annotation) {
        const auto &annotation = *event.annotation;
        out += u" annotation "_s + described(annotation.type) + described(annotation.url) + described(annotation.title);
    }
    if (event.item) {
        const auto &item = *event.item;
        // Missing members keep their place as dashes: a reasoning item, which has no call id, name
        // or arguments, ends in "---".
        out += u" item "_s + described(item.type) + described(item.call_id) + described(item.name)
            + described(item.arguments);
    }
    if (event.message)
        out += u" message "_s + described(event.message);
    // The word is written even if neither error nor details follow, so a bare response object
    // still differs from none.
    if (event.response) {
        out += u" response"_s;
        if (event.response->error)
            out += u" error "_s + described(event.response->error->code) + described(event.response->error->message);
        if (event.response->incomplete_details)
            out += u" details "_s + described(event.response->incomplete_details->reason);
    }
    return out;
}

} // namespace

// Two tables drive two tests, and every row goes through both the general reader and the quick
// one, which must agree with the same expected text. Between them, a third test plays one ordered
// stream through readers that carry state from chunk to chunk, with the general reader as the
// measure. Results are compared as strings from the describing helpers, so a mismatch prints in
// readable form.
class OpenAIStreamEventTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chatChunk_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        // The envelope of a typical chunk, open inside the content string; the tail closes that
        // string. Rows built from it vary in the text alone.
        const char *const head = "{\"id\":\"chatcmpl-1\",\"object\":\"chat.completion.chunk\",\"created\":1766000000,"
                                 "\"model\":\"gpt-6-luna\",\"choices\":[{\"index\":0,\"delta\":{\"content\":\"";
        const char *const tail = "\"},\"finish_reason\":null}]}";
        // The text goes in unescaped, so each row has to write its own JSON escapes, and a raw
        // byte in the argument reaches the reader as it is.
        const auto content = [&](const char *text) -> QByteArray { return QByteArray(head) + text + tail; };
        QTest::newRow("usual text chunk") << content("Hello") << u"[<Hello>]"_s;
        QTest::newRow("empty text") << content("") << u"[<>]"_s;
        QTest::newRow("escapes") << content("a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u00e9\\u20AC")
                                 << u"[<a\"b\\c/d\b\f\n\r\t\u00e9\u20AC>]"_s;
        QTest::newRow("surrogate pair") << content("\\ud83d\\ude00!") << u"[<😀!>]"_s;
        // Each surrogate without its partner becomes one U+FFFD, and the x between them survives.
        // The chunk stays readable, unlike one with a malformed escape.
        QTest::newRow("lone surrogates") << content("\\ud800x\\udc00") << u"[<\uFFFDx\uFFFD>]"_s;
        QTest::newRow("non-ASCII over sixteen bytes")
            << content("été → 😀 over sixteen bytes, é") << u"[<été → 😀 over sixteen bytes, é>]"_s;
        // The text holds an escaped quote followed by the very brackets that close a chunk. A
        // reader that looked for the ending without minding the backslash would stop too early.
        QTest::newRow("closing brackets inside the text") << content("x\\\"}]}") << u"[<x\"}]}>]"_s;
        QTest::newRow("other member order")
            << json("{'choices':[{'delta':{'role':'assistant','content':'x'},'index':0}],'id':'c'}") << u"[<x>]"_s;
        QTest::newRow("spaces and line breaks")
            << json("{ 'choices' : [ {'index':0,\n'delta': { 'content' : 'joined' } } ] }\n") << u"[<joined>]"_s;
        QTest::newRow("escaped key") << json("{'ch\\u006fices':[{'d\\u0065lta':{'content':'k'}}]}") << u"[<k>]"_s;
        // The last of two equal keys wins.
        QTest::newRow("repeated content")
            << json("{'choices':[{'delta':{'content':'a','content':'b'}}]}") << u"[<b>]"_s;
        QTest::newRow("null content") << json("{'choices':[{'delta':{'content':null}}]}") << u"[-]"_s;
        QTest::newRow("empty delta") << json("{'choices':[{'index':0,'delta':{},'finish_reason':'stop'}]}") << u"[-]"_s;
        // An empty list is still a chunk, here one with usage only. A missing or null list is not,
        // as the unreadable rows show.
        QTest::newRow("no choices in the list") << json("{'choices':[],'usage':{'prompt_tokens':12}}") << u"[]"_s;
        QTest::newRow("two choices") << json(
            "{'choices':[{'delta':{'content':'a'}},{'index':1,'delta':{'content':'b'}}]}")
                                     << u"[<a> | <b>]"_s;
        // Unknown members are stepped over at any depth, before and after the ones that count.
        QTest::newRow("nested unknown members")
            << json("{'usage':{'a':[1,2.5e-3,{'b':[true,false,null,'\\u00e9']}]},'choices':[{'logprobs':{'x':[[]]},"
                    "'delta':{'content':'ok','extra':{'deep':[{}]}}}]}")
            << u"[<ok>]"_s;
        QTest::newRow("tool call, first fragment")
            << json("{'choices':[{'index':0,'delta':{'tool_calls':[{'index':1,'id':'call_A','type':'function',"
                    "'function':{'name':'search_notes','arguments':'{\\'q\\':'}}]}}]}")
            << u"[- call 1<call_A> fn <search_notes><{\"q\":>]"_s;
        QTest::newRow("tool call with text")
            << json("{'choices':[{'delta':{'content':'t','tool_calls':[{'function':{'arguments':'x'},'index':0}]}}]}")
            << u"[<t> call 0- fn -<x>]"_s;
        // A null function counts as none, so the second call shows its index and a dash for the id
        // but no " fn " part.
        QTest::newRow("two tool calls") << json(
            "{'choices':[{'delta':{'tool_calls':[{'index':0},{'index':2,'function':null}]}}]}")
                                        << u"[- call 0- call 2-]"_s;
        // Here the function object exists and only its members are null, hence " fn --" instead of
        // nothing.
        QTest::newRow("tool call members null") << json(
            "{'choices':[{'delta':{'tool_calls':[{'index':null,'id':null,'function':{'name':null,"
            "'arguments':null}}]}}]}") << u"[- call -- fn --]"_s;
        // A number with a zero fraction or an exponent is accepted as long as it is whole: 2.0
        // gives 2 and 3e0 gives 3. Values beyond int are clamped, so 1e10 becomes 2147483647 and
        // -1e10 becomes -2147483648, and -0 reads as 0.
        QTest::newRow("tool call index spellings")
            << json("{'choices':[{'delta':{'tool_calls':[{'index':2.0},{'index':3e0},{'index':-1},{'index':1e10},"
                    "{'index':-1e10},{'index':-0}]}}]}")
            << u"[- call 2- call 3- call -1- call 2147483647- call -2147483648- call 0-]"_s;
        QTest::newRow("usual first tool fragment") << json(
            "{'choices':[{'index':0,'delta':{'tool_calls':[{'index':1,'type':'function','function':{'name':"
            "'list_events','arguments':''}}]}}]}") << u"[- call 1- fn <list_events><>]"_s;
        QTest::newRow("usual arguments fragment with every member around it")
            << json("{'id':'chatcmpl-1','object':'chat.completion.chunk','created':1766000000,'model':'m',"
                    "'system_fingerprint':'fp_1','choices':[{'index':0,'delta':{'tool_calls':[{'index':0,'function':{"
                    "'arguments':'{\\'a\\''}}]},'logprobs':null,'finish_reason':null}]}")
            << u"[- call 0- fn -<{\"a\">]"_s;
        // Ten digits still fit below 2147483647, so the value must come through unclamped.
        // Counting digits would not be enough to tell whether an index fits.
        QTest::newRow("ten-digit tool call index") << json(
            "{'choices':[{'index':0,'delta':{'tool_calls':[{'index':1234567890,'function':{'arguments':'x'}}]}}]}")
                                                   << u"[- call 1234567890- fn -<x>]"_s;
        QTest::newRow("name without arguments")
            << json("{'choices':[{'index':0,'delta':{'tool_calls':[{'index':0,'function':{'name':'n'}}]}}]}")
            << u"[- call 0- fn <n>-]"_s;
        QTest::newRow("another tool type") << json(
            "{'choices':[{'index':0,'delta':{'tool_calls':[{'index':0,'type':'custom','function':{"
            "'arguments':'x'}}]}}]}") << u"[- call 0- fn -<x>]"_s;
        QTest::newRow("escaped id") << json("{'id':'c\\u0031','choices':[{'index':0,'delta':{'content':'a'}}]}")
                                    << u"[<a>]"_s;
        QTest::newRow("negative creation time") << json(
            "{'id':'c','object':'chat.completion.chunk','created':-1,'model':'m','choices':[{'index':0,"
            "'delta':{'content':'a'}}]}") << u"[<a>]"_s;
        // The index of a choice does not affect the reading, so a fraction is tolerated here,
        // while the same fraction in a tool call's index makes the chunk unreadable.
        QTest::newRow("fractional choice index")
            << json("{'choices':[{'index':0.5,'delta':{'content':'a'}}]}") << u"[<a>]"_s;
        QTest::newRow("null content where text usually is")
            << json("{'choices':[{'index':0,'delta':{'content':null}}]}") << u"[-]"_s;
        QTest::newRow("finish reason given")
            << json("{'choices':[{'index':0,'delta':{'content':'a'},'finish_reason':'stop'}]}") << u"[<a>]"_s;
        QTest::newRow("usual last chunk")
            << json("{'id':'c','object':'chat.completion.chunk','created':1,'model':'m','choices':[{'index':0,"
                    "'delta':{},'logprobs':null,'finish_reason':'tool_calls'}]}")
            << u"[-]"_s;
        // The finish reason has no influence on the result, whatever its type, as long as it is
        // well-formed JSON.
        QTest::newRow("finish reason a number")
            << json("{'choices':[{'index':0,'delta':{'content':'a'},'finish_reason':5}]}") << u"[<a>]"_s;
        QTest::newRow("escaped finish reason")
            << json("{'choices':[{'index':0,'delta':{'content':'a'},'finish_reason':'st\\u006fp'}]}") << u"[<a>]"_s;
        // White space after the closing brace is allowed; anything else there is refused further
        // down.
        QTest::newRow("space at the end") << content("a") + " \n" << u"[<a>]"_s;
        QTest::newRow("null tool calls") << json("{'choices':[{'delta':{'content':'a','tool_calls':null}}]}")
                                         << u"[<a>]"_s;
        QTest::newRow("empty tool calls") << json("{'choices':[{'delta':{'tool_calls':[]}}]}") << u"[-]"_s;

        // From here on each text must be refused as a whole. Some rows are broken JSON, others are
        // valid JSON of the wrong shape.
        const QString unreadable = u"unreadable"_s;
        QTest::newRow("done marker") << QByteArray("[DONE]") << unreadable;
        QTest::newRow("empty text is no chunk") << QByteArray() << unreadable;
        QTest::newRow("no choices member") << json("{'object':'chat.completion.chunk'}") << unreadable;
        QTest::newRow("null choices") << json("{'choices':null}") << unreadable;
        QTest::newRow("choices not a list") << json("{'choices':{'delta':{}}}") << unreadable;
        QTest::newRow("choice not an object") << json("{'choices':[1]}") << unreadable;
        QTest::newRow("null choice") << json("{'choices':[null]}") << unreadable;
        // The delta is the one member a choice must have, so missing, null and wrongly typed
        // deltas are all refused.
        QTest::newRow("choice without delta") << json("{'choices':[{'index':0}]}") << unreadable;
        QTest::newRow("null delta") << json("{'choices':[{'delta':null}]}") << unreadable;
        QTest::newRow("delta not an object") << json("{'choices':[{'delta':'x'}]}") << unreadable;
        // One bad choice spoils the whole chunk; the good first choice must not be handed out
        // alone.
        QTest::newRow("second choice unreadable")
            << json("{'choices':[{'delta':{'content':'a'}},{'delta':{'content':1}}]}") << unreadable;
        QTest::newRow("content a number") << json("{'choices':[{'delta':{'content':5}}]}") << unreadable;
        QTest::newRow("tool calls an object") << json("{'choices':[{'delta':{'tool_calls':{}}}]}") << unreadable;
        QTest::newRow("null tool call") << json("{'choices':[{'delta':{'tool_calls':[null]}}]}") << unreadable;
        // 1.5 has no whole value, unlike the 2.0 accepted above, so it is refused and not rounded.
        QTest::newRow("fractional tool call index")
            << json("{'choices':[{'delta':{'tool_calls':[{'index':1.5}]}}]}") << unreadable;
        QTest::newRow("tool call index a text")
            << json("{'choices':[{'delta':{'tool_calls':[{'index':'1'}]}}]}") << unreadable;
        // 1e400 is beyond the range of a double and is refused, whereas a finite number that is
        // merely too large for int, such as 1e10, is clamped.
        QTest::newRow("infinite tool call index")
            << json("{'choices':[{'delta':{'tool_calls':[{'index':1e400}]}}]}") << unreadable;
        QTest::newRow("tool call id a number")
            << json("{'choices':[{'delta':{'tool_calls':[{'id':7}]}}]}") << unreadable;
        QTest::newRow("function a text") << json("{'choices':[{'delta':{'tool_calls':[{'function':'f'}]}}]}")
                                         << unreadable;
        QTest::newRow("function name a list")
            << json("{'choices':[{'delta':{'tool_calls':[{'function':{'name':[]}}]}}]}") << unreadable;
        // JSON forbids leading zeros. The rest of the chunk has the usual layout, so a quick
        // reader that simply gathers digits would wrongly accept it.
        QTest::newRow("leading zero tool call index")
            << json("{'choices':[{'index':0,'delta':{'tool_calls':[{'index':01,'function':{'arguments':'x'}}]}}]}")
            << unreadable;
        QTest::newRow("leading zero creation time") << json(
            "{'id':'c','object':'chat.completion.chunk','created':01,'model':'m','choices':[{'index':0,"
            "'delta':{'content':'a'}}]}") << unreadable;
        // The opening quote has no partner, so the string runs to the end of the data.
        QTest::newRow("unfinished finish reason")
            << json("{'choices':[{'index':0,'delta':{},'finish_reason':'stop}]}") << unreadable;
        QTest::newRow("bad escape") << content("\\x") << unreadable;
        // Only two hex digits stand before the closing quote, where four are required.
        QTest::newRow("short unicode escape") << content("\\u12") << unreadable;
        // The C++ escape puts a real tab byte into the string. JSON wants control characters
        // escaped, as in the escapes row above.
        QTest::newRow("raw control character") << content("a\tb") << unreadable;
        // The byte c3 opens a two-byte sequence, but the closing quote follows it. Sixteen plain
        // bytes come first, so the check must also hold beyond a first block of that size.
        QTest::newRow("invalid UTF-8") << content("0123456789abcdef\xc3") << unreadable;
        // Skipping a member does not excuse its content: bytes and numbers in members nobody reads
        // are still validated.
        QTest::newRow("invalid UTF-8 in a skipped member")
            << json("{'id':'\xff','choices':[{'delta':{'content':'a'}}]}") << unreadable;
        QTest::newRow("leading zero in a skipped number")
            << json("{'created':01,'choices':[{'delta':{'content':'a'}}]}") << unreadable;
        QTest::newRow("trailing comma") << json("{'choices':[{'delta':{'content':'a'}},]}") << unreadable;
        QTest::newRow("trailing data") << content("a") + " x" << unreadable;
        // Dropping two characters removes the last "]}", leaving the choice complete but the list
        // and the object open.
        QTest::newRow("cut short") << content("a").chopped(2) << unreadable;
        // An incomplete payload has to be refused, not half read, because a payload may continue
        // on a further data line.
        QTest::newRow("first line of a split payload") << json("{'choices':[{'index':0,") << unreadable;
    }

    void chatChunk()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        // The general reader is checked first, so a failure here points to the table or to that
        // reader, not to the quick path.
        QCOMPARE(describedChunk(data, &ChatChunk::parseGeneral), expected);
        // The one-pass reading of the usual chunk must give exactly what the general reader gives.
        QCOMPARE(describedChunk(data, static_cast<bool (*)(QByteArrayView, ChatChunk &)>(&ChatChunk::parse)), expected);
    }

    void framedChunksReadAsGeneral()
    {
        // One stream's chunks in order: the frame of a usual chunk is kept, and later chunks are
        // read against it; each must read exactly as the general reader reads it alone.
        const QByteArray head = "{\"id\":\"chatcmpl-1\",\"object\":\"chat.completion.chunk\",\"created\":1766000000,"
                                "\"model\":\"gpt-6-luna\",\"choices\":[{\"index\":0,\"delta\":{";
        // Each text chunk is head, members of the delta, then this tail. Keeping both identical is
        // what lets later chunks match a kept frame.
        const QByteArray tail = "},\"finish_reason\":null}]}";
        // A second, shorter envelope for tool calls, so the stream switches from one frame to
        // another and later back to text.
        const QByteArray toolHead = "{\"choices\":[{\"index\":0,\"delta\":{";
        // The order matters, since each chunk meets the frames left by those before it. Several
        // entries imitate a frame's ending: an escaped quote with a brace inside the text, a
        // backslash that swallows the closing quote, and a complete chunk followed by a second
        // tail. Others have the right head but a number, an extra space, two members or a
        // different finish reason. Refused chunks stand between good ones, so a failed reading
        // must leave the frames usable for the next.
        const QList<QByteArray> stream {
            head + json("'role':'assistant','content':''") + tail,
            head + json("'content':'Hello'") + tail,
            head + json("'content':' w\\u00f6rld \\uD83D\\uDE80 \\ud800x'") + tail,
            head + "\"content\":\"\xc3\xa9t\xc3\xa9 over sixteen bytes \xf0\x9f\x9a\x80\"" + tail,
            head + json("'content':'x\\'},\\'y'") + tail,
            head + json("'content':''") + tail,
            head + json("'content':'a\\'") + tail,
            head + json("'content':'a'},'finish_reason':null}]}") + tail,
            head + json("'content':5") + tail,
            head + json("'content': 'spaced'") + tail,
            head + json("'content':'a','role':'assistant'") + tail,
            head + json("'content':'a','content':'b'") + tail,
            head + tail,
            head + json("'content':'no frame'") + "},\"finish_reason\":\"stop\"}]}",
            toolHead + json("'tool_calls':[{'index':1,'id':'call_A','type':'function','function':{'name':'n',"
                            "'arguments':''}}]}}]}"),
            toolHead + json("'tool_calls':[{'index':1,'function':{'arguments':'{\\'q\\''}}]}}]}"),
            toolHead + json("'tool_calls':[{'index':0,'function':{'arguments':'x'}}]}}]}"),
            toolHead + json("'tool_calls':[{'index':2,'id':'call_B','function':{'name':'m','arguments':'{}'}}]}}]}"),
            toolHead + json("'content':'text with the tool frame'}}]}"),
            toolHead + json("'tool_calls':[{'index':0,'function':{'arguments':'x'}}],'content':'z'}}]}"),
            head + json("'content':'back to text'") + tail,
            head + "\"content\":\"bad \xc3\"" + tail,
            head + json("'content':'\\ud83d\\u12'") + tail,
            head + json("'content':'last'") + tail + " ",
            "[DONE]",
        };
        // Two sets of frames, because each reader keeps its own state. With a shared set, the
        // handler would meet frames already changed by the direct parse of the same chunk.
        OpenAIClient::ChatChunkFrames frames;
        OpenAIClient::ChatChunkFrames handlerFrames;
        // Tool call fragments build up in the assemblers over the whole stream, so both live
        // outside the loop and are flushed only after it.
        OpenAIToolStreamAssembler plain;
        OpenAIToolStreamAssembler framed;
        for (const QByteArray &data : stream) {
            // The general reader knows nothing of earlier chunks, which makes its answer the
            // reference for either branch below.
            const QString general = describedChunk(data, &ChatChunk::parseGeneral);
            ChatChunk::FramedDelta delta;
            // A false result does not mean that the chunk is unreadable, only that it was not read
            // against a frame; the full parse then decides. A chunk with both a call and a text
            // has to take that way, since a framed delta could show just one of them and would not
            // match the reference.
            if (ChatChunk::parseFramed(data, frames, delta))
                QCOMPARE(describedFramed(delta), general);
            else
                QCOMPARE(describedChunk(data, [&frames](QByteArrayView json, ChatChunk &chunk) {
                    // This overload takes the same frames as the attempt above. The lambda is
                    // needed because describedChunk passes a reader just two arguments.
                    return ChatChunk::parse(json, chunk, frames);
                }),
                    general);

            // The stream's handler answers and yields the same with the frames as without.
            QList<AssistantStreamChunk> plainOut;
            // Both lists start empty for each chunk, so a difference shows up at the chunk that
            // causes it.
            QList<AssistantStreamChunk> framedOut;
            QCOMPARE(OpenAIClient::handleChatChunk(data, framedOut, framed, handlerFrames),
                OpenAIClient::handleChatChunk(data, plainOut, plain));
            QCOMPARE(framedOut, plainOut);
        }
        // Calls come out at the flush. Index 1 got the name n and index 2 the name m, while index
        // 0 got arguments but never a name. It therefore adds no call, and two calls plus the stop
        // reason make three.
        QList<AssistantStreamChunk> plainCalls;
        QList<AssistantStreamChunk> framedCalls;
        plain.flush(plainCalls);
        framed.flush(framedCalls);
        // The two named calls and the stop reason.
        QCOMPARE(framedCalls.size(), 3);
        QCOMPARE(framedCalls, plainCalls);
    }

    // As in the chat table, readable events come first and refused ones after them. The expected
    // text is what describedEvent writes.
    void responsesEvent_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        // The output index is fixed at 3, and the expected text below relies on it. Members the
        // reader has no use for stand before and between the ones it needs.
        const auto textDelta = [](const char *text) -> QByteArray {
            return QByteArray("{\"type\":\"response.output_text.delta\",\"sequence_number\":12,\"item_id\":\"msg_1\","
                              "\"output_index\":3,\"content_index\":0,\"delta\":\"")
                + text + "\"}";
        };
        // Uses index 4 and another type, so an arguments delta cannot be mistaken for a text delta
        // unnoticed.
        const auto argumentsDelta = [](const char *text) -> QByteArray {
            return QByteArray("{\"type\":\"response.function_call_arguments.delta\",\"output_index\":4,\"delta\":\"")
                + text + "\"}";
        };
        // The placeholder takes the decoded text. A row can use this only if its event has the
        // plain text delta type and an index that reads as 3.
        const QString textRead = u"<response.output_text.delta> delta <%1> index 3"_s;
        QTest::newRow("usual text delta") << textDelta("Hello") << textRead.arg(u"Hello");
        QTest::newRow("empty text delta") << textDelta("") << textRead.arg(u"");
        QTest::newRow("escapes and surrogates")
            << textDelta("\\\"q\\\"\\n\\u00e9\\ud83d\\ude00") << textRead.arg(u"\"q\"\né😀"_s);
        QTest::newRow("non-ASCII") << textDelta("été → 😀 over sixteen bytes")
                                   << textRead.arg(u"été → 😀 over sixteen bytes"_s);
        QTest::newRow("lone surrogates in a text delta")
            << textDelta("\\ud800x\\udc00") << textRead.arg(u"\uFFFDx\uFFFD"_s);
        QTest::newRow("quote and brace at the end of a text delta") << textDelta("x\\\"}") << textRead.arg(u"x\"}"_s);
        QTest::newRow("space after a text delta") << textDelta("a") + " " << textRead.arg(u"a"_s);
        // The fragment is itself cut-off JSON, {"query": ", which is fine because it is only the
        // content of a string; no reader may try to parse it here.
        QTest::newRow("usual arguments delta") << argumentsDelta(
            "{\\\"query\\\": \\\"") << u"<response.function_call_arguments.delta> delta <{\"query\": \"> index 4"_s;
        QTest::newRow("other member order")
            << json("{'delta':'x','output_index':3,'type':'response.output_text.delta'}") << textRead.arg(u"x");
        // The delta is not the last member here, so its closing quote does not end the event.
        QTest::newRow("usual text delta with the newer members")
            << json("{'type':'response.output_text.delta','sequence_number':4,'item_id':'msg_1','output_index':0,"
                    "'content_index':0,'delta':'Hi','logprobs':[],'obfuscation':'aB3'}")
            << u"<response.output_text.delta> delta <Hi> index 0"_s;
        QTest::newRow("ten-digit output index")
            << json("{'type':'response.output_text.delta','output_index':1234567890,'delta':'x'}")
            << u"<response.output_text.delta> delta <x> index 1234567890"_s;
        // 3.0 is whole and reads as 3, the same rule as for tool call indexes.
        QTest::newRow("output index with a fraction of zero")
            << json("{'type':'response.output_text.delta','output_index':3.0,'delta':'x'}") << textRead.arg(u"x");
        QTest::newRow("negative output index")
            << json("{'type':'response.output_text.delta','output_index':-1,'delta':'x'}")
            << u"<response.output_text.delta> delta <x> index -1"_s;
        // The type promises a text, but a null delta counts as missing, not as an empty text: a
        // dash, not "<>".
        QTest::newRow("null delta where text usually is")
            << json("{'type':'response.output_text.delta','output_index':3,'delta':null}")
            << u"<response.output_text.delta> delta - index 3"_s;
        QTest::newRow("escaped item id") << json(
            "{'type':'response.output_text.delta','item_id':'m\\u0031','output_index':3,'delta':'x'}")
                                         << textRead.arg(u"x");

        QTest::newRow("spaces and line breaks")
            << json("{ 'type' : 'response.output_text.delta',\n 'output_index' : 3 , 'delta' : 'x' }")
            << textRead.arg(u"x");
        // The type is matched after decoding, and the missing index becomes a dash instead of 0.
        QTest::newRow("escaped type") << json("{'type':'response.output_text.d\\u0065lta','delta':'x'}")
                                      << u"<response.output_text.delta> delta <x> index -"_s;
        QTest::newRow("index spellings") << json("{'type':'t','output_index':2.0e0}") << u"<t> delta - index 2"_s;
        // The number exceeds even 64 bits and must still end at 2147483647, without wrapping
        // around on the way.
        QTest::newRow("large index clamped")
            << json("{'type':'t','output_index':99999999999999999999}") << u"<t> delta - index 2147483647"_s;
        // Only the type has to be present; null in any of the other members reads as if it were
        // not there.
        QTest::newRow("null members") << json(
            "{'type':'t','delta':null,'output_index':null,'annotation':null,'item':null,'message':null,"
            "'response':null}") << u"<t> delta - index -"_s;
        QTest::newRow("annotation")
            << json("{'type':'response.output_text.annotation.added','annotation':{'type':'url_citation',"
                    "'url':'https://example.org/a?b=1\\u0026c','title':'Forecast','start_index':0,'end_index':5}}")
            << u"<response.output_text.annotation.added> delta - index - annotation <url_citation>"
               "<https://example.org/a?b=1&c><Forecast>"_s;
        QTest::newRow("annotation without title")
            << json("{'type':'a','annotation':{'title':null,'url':'u'}}") << u"<a> delta - index - annotation -<u>-"_s;
        // The arguments are JSON inside a JSON string. One level of escaping is removed, leaving
        // {"day":1} as text, not as an object.
        QTest::newRow("finished call item")
            << json("{'type':'response.output_item.done','output_index':4,'item':{'id':'fc_1','type':'function_call',"
                    "'status':'completed','call_id':'call_X','name':'list_events','arguments':'{\\'day\\':1}'}}")
            << u"<response.output_item.done> delta - index 4 item <function_call><call_X><list_events><{\"day\":1}>"_s;
        // The summary and the encrypted content leave no trace in the described event, so whoever
        // keeps a reasoning item for replay cannot take it from these members.
        QTest::newRow("reasoning item with nested members") << json(
            "{'type':'response.output_item.done','item':{'type':'reasoning','summary':[{'type':'s','text':'x'}],"
            "'encrypted_content':'gAAAA'}}") << u"<response.output_item.done> delta - index - item <reasoning>---"_s;
        // The null details count as absent, and status and output are skipped, so just the error
        // is left.
        QTest::newRow("failure") << json(
            "{'type':'response.failed','response':{'status':'failed','error':{'code':'server_error',"
            "'message':'Upstream'},'incomplete_details':null,'output':[{'x':{}}]}}")
                                 << u"<response.failed> delta - index - response error <server_error><Upstream>"_s;
        QTest::newRow("incomplete") << json(
            "{'type':'response.incomplete','response':{'incomplete_details':{'reason':'max_output_tokens'},"
            "'error':null}}") << u"<response.incomplete> delta - index - response details <max_output_tokens>"_s;
        // An error event carries its message at the top level, while a failed response nests it
        // under response and error. The two are described differently and must not be mixed up.
        QTest::newRow("error message") << json("{'type':'error','code':'rate_limit','message':'Slow down.'}")
                                       << u"<error> delta - index - message <Slow down.>"_s;

        // Everything below must be refused, whichever reader sees it.
        const QString unreadable = u"unreadable"_s;
        QTest::newRow("done marker") << QByteArray("[DONE]") << unreadable;
        QTest::newRow("no type") << json("{'delta':'x'}") << unreadable;
        QTest::newRow("null type") << json("{'type':null,'delta':'x'}") << unreadable;
        QTest::newRow("type a number") << json("{'type':5}") << unreadable;
        QTest::newRow("not an object") << json("['type']") << unreadable;
        QTest::newRow("delta a number") << json("{'type':'response.output_text.delta','delta':7}") << unreadable;
        QTest::newRow("leading zero sequence number")
            << json("{'type':'response.output_text.delta','sequence_number':01,'output_index':3,'delta':'x'}")
            << unreadable;
        // A lone surrogate would be replaced, but the escape after it has only two hex digits, and
        // that makes the whole event unreadable.
        QTest::newRow("unreadable delta where text usually is") << textDelta("\\ud83d\\u12") << unreadable;
        QTest::newRow("fractional index") << json("{'type':'t','output_index':1.5}") << unreadable;
        QTest::newRow("index a text") << json("{'type':'t','output_index':'1'}") << unreadable;
        QTest::newRow("annotation a text") << json("{'type':'t','annotation':'a'}") << unreadable;
        QTest::newRow("annotation url a number") << json("{'type':'t','annotation':{'url':1}}") << unreadable;
        QTest::newRow("item a list") << json("{'type':'t','item':[]}") << unreadable;
        QTest::newRow("item name true") << json("{'type':'t','item':{'name':true}}") << unreadable;
        QTest::newRow("message an object") << json("{'type':'error','message':{}}") << unreadable;
        // The shape is checked at every level that is read: a text where the nested error object
        // belongs refuses the event.
        QTest::newRow("response error a text") << json("{'type':'t','response':{'error':'e'}}") << unreadable;
        QTest::newRow("reason a number") << json("{'type':'t','response':{'incomplete_details':{'reason':1}}}")
                                         << unreadable;
        QTest::newRow("bad escape") << textDelta("\\q") << unreadable;
        // e2 82 are the first two bytes of a three-byte character, with the closing quote in place
        // of the third.
        QTest::newRow("invalid UTF-8") << textDelta("\xe2\x82") << unreadable;
        // c0 af is an overlong spelling of a slash, which UTF-8 forbids. It sits inside an array
        // of a skipped member, so skipping has to validate at depth.
        QTest::newRow("invalid UTF-8 deep in a skipped member")
            << json("{'type':'t','response':{'output':[{'content':['\xc0\xaf']}]}}") << unreadable;
        QTest::newRow("non-ASCII outside a string") << json("{'type':'t','n':\xc3\xa9}") << unreadable;
        QTest::newRow("trailing data") << textDelta("a") + "}" << unreadable;
        // Only the final brace is missing; the delta itself is complete, yet it must not be given
        // out.
        QTest::newRow("cut short") << textDelta("a").chopped(1) << unreadable;
    }

    void responsesEvent()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        QCOMPARE(describedEvent(data, &ResponsesStreamEvent::parseGeneral), expected);
        // The quick entry point has to agree with the general reader on refused rows as well as on
        // readable ones.
        QCOMPARE(describedEvent(data, &ResponsesStreamEvent::parse), expected);
        // The one-pass text delta reads only what the general reader reads as such a delta.
        QString text;
        // The check goes one way: this reader may decline a delta that the others accept, but once
        // it says yes, the row must describe a text delta with exactly that text. An unreadable
        // row, an arguments delta or a null delta does not start with this prefix, so accepting
        // one of them fails the test.
        if (ResponsesStreamEvent::parseTextDelta(data, text))
            QVERIFY2(expected.startsWith(u"<response.output_text.delta> delta <"_s + text + u"> index "_s),
                qPrintable(expected));
    }
};

// Nothing here opens a window or a connection, so the application without a GUI is sufficient.
QTEST_GUILESS_MAIN(OpenAIStreamEventTest)
#include "openaistreameventtest.moc"
