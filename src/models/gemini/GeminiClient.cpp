/*
 * Talks to the Gemini API for whole answers and for streams. Requests go through makeRequest,
 * which checks the prompt size and the key before it fills in the URL, header and body. Replies of
 * both kinds are decoded by GenerateContentResponse; a stream does so line by line in
 * readStreamLine and gathers tool calls, seen URLs and the end flag in StreamState. The gathered
 * calls leave only through finishStream, so a streamed reply must be finished for its tools to
 * run.
 */
#include "models/GeminiClient.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/json/JsonCoding.h"
#include "base/json/OrderedJson.h"
#include "models/AnthropicClient.h"
#include "models/anthropic/ClientSupport.h"
#include "models/anthropic/StreamReader.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

QString GeminiErrorTag::missingKeyText()
{
    return u"Missing Google Gemini API key. Add it in Settings."_s;
}

namespace GeminiClient {

namespace {

const ProviderClient::Profile &profile()
{
    // Built once and shared; the function in it wraps an HTTP status and message as a GeminiError
    // that can be thrown later.
    static const ProviderClient::Profile gemini { u"Google Gemini"_s,
        [](int status, QString message) { return std::make_exception_ptr(GeminiError::httpError(status, message)); } };
    return gemini;
}

/// Each line stands alone; the announced calls are handed out whole at the end.
class GeminiLineReader final : public ProviderClient::LineReader {
public:
    void readLine(QByteArrayView line, QList<AssistantStreamChunk> &out) override
    {
        readStreamLine(line, m_state, out);
    }
    void finish(QList<AssistantStreamChunk> &out) override { finishStream(m_state, out); }
    // Reflects the flag that readStreamLine sets when a chunk carries a finish or block reason.
    [[nodiscard]] bool sawClosingEvent() const override { return m_state.finished; }

private:
    StreamState m_state;
};

/// The array member as a list of objects; throws JsonDecodeError when an element is not one.
QList<QJsonObject> objectList(const QJsonObject &object, const QString &key)
{
    QList<QJsonObject> out;
    const std::optional<QJsonArray> array = JsonCoding::optionalArray(object, key);
    // A missing member gives an empty list, so callers need no check of their own before looping.
    if (!array)
        return out;
    for (const QJsonValue &value : *array) {
        if (!value.isObject())
            throw JsonDecodeError(key);
        out.append(value.toObject());
    }
    return out;
}

/// The members of a reply chunk this client reads, decoded strictly (a member of the wrong type
/// fails the whole chunk, a missing one is fine).
struct GenerateContentResponse {
    struct WebSource {
        std::optional<QString> uri;
        std::optional<QString> title;
    };
    /// The first candidate's text parts, in order.
    QStringList texts;
    /// The first candidate's grounding chunks' web entries (absent entries kept as empty).
    QList<WebSource> grounding;
    /// Whether a candidate gave its finish reason (the reply's last chunk does), or the prompt was
    /// blocked (a reply of no candidates at all).
    bool finished = false;

    // Walks through every candidate but keeps the content of the first. The others still matter: a
    // finish reason in one of them marks the reply finished, and a member of the wrong type in one
    // of them fails the decoding.
    static GenerateContentResponse decode(const QJsonObject &reply)
    {
        GenerateContentResponse out;
        // Feedback without a block reason leaves the flag false; the loop below can only turn it
        // on.
        if (const auto feedback = JsonCoding::optionalObject(reply, u"promptFeedback"_s))
            out.finished = JsonCoding::optionalString(*feedback, u"blockReason"_s).has_value();
        const QList<QJsonObject> candidates = objectList(reply, u"candidates"_s);
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            const QJsonObject &candidate = candidates[i];
            if (JsonCoding::optionalString(candidate, u"finishReason"_s))
                out.finished = true;
            QStringList texts;
            if (const auto content = JsonCoding::optionalObject(candidate, u"content"_s)) {
                for (const QJsonObject &part : objectList(*content, u"parts"_s)) {
                    // Parts without text, such as function calls, are passed over here;
                    // readStreamLine collects the calls from the raw chunk.
                    if (auto text = JsonCoding::optionalString(part, u"text"_s))
                        texts.append(*text);
                }
            }
            QList<WebSource> grounding;
            if (const auto metadata = JsonCoding::optionalObject(candidate, u"groundingMetadata"_s)) {
                for (const QJsonObject &chunk : objectList(*metadata, u"groundingChunks"_s)) {
                    WebSource source;
                    if (const auto web = JsonCoding::optionalObject(chunk, u"web"_s)) {
                        source.uri = JsonCoding::optionalString(*web, u"uri"_s);
                        source.title = JsonCoding::optionalString(*web, u"title"_s);
                    }
                    // Appended even without a web entry, so consumers must check uri before using
                    // it.
                    grounding.append(std::move(source));
                }
            }
            if (i == 0) {
                out.texts = std::move(texts);
                out.grounding = std::move(grounding);
            }
        }
        return out;
    }
};

} // namespace

// Streaming and whole answers use different method names on the same model path, joined to the
// model with a colon, as in v1beta/models/NAME:generateContent.
QUrl endpointURL(AIModel model, bool stream)
{
    const QString path
        = u"v1beta/models/"_s + model.rawValue() + (stream ? u":streamGenerateContent"_s : u":generateContent"_s);
    QUrl url = Endpoints::appending(Endpoints::shared().gemini, path);
    // Asks for server-sent events, which readStreamLine depends on because it accepts only lines
    // that start with "data:".
    if (stream)
        url.setQuery(u"alt=sse"_s);
    return url;
}

QByteArray requestBody(const QList<AnthropicClient::Message> &messages, const std::optional<QString> &context,
    bool webSearch, const QList<QJsonObject> &tools)
{
    QJsonObject body {
        { u"system_instruction"_s,
            QJsonObject {
                { u"parts"_s, QJsonArray { QJsonObject { { u"text"_s, AnthropicClient::systemText(context) } } } } } },
        { u"contents"_s, contents(messages) },
        { u"generationConfig"_s, QJsonObject { { u"maxOutputTokens"_s, maxOutputTokens } } },
    };
    // Declared tools take precedence: when there are some, the webSearch flag has no effect, and
    // Google search is offered only when the translation gives no declarations.
    if (const std::optional<QJsonArray> declarations = GeminiToolTranslation::tools(tools))
        body.insert(u"tools"_s, *declarations);
    else if (webSearch)
        body.insert(u"tools"_s, QJsonArray { QJsonObject { { u"google_search"_s, QJsonObject() } } });
    return OrderedJson::write(body);
}

HttpRequest makeRequest(const QList<AnthropicClient::Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, bool webSearch, const std::optional<QList<QJsonObject>> &tools)
{
    const qsizetype estimated = ProviderClient::estimatedTokens(messages);
    // Only the messages are estimated, not the context or the tools. An estimate equal to the
    // limit is accepted.
    if (estimated > promptTokenLimit)
        throw GeminiError::promptTooLarge(estimated, promptTokenLimit);

    const std::optional<QString> key = KeychainStore::providerKey(AIProvider::gemini);
    if (!key)
        throw GeminiError::missingAPIKey();
    HttpRequest request = ProviderClient::jsonPost(endpointURL(model, stream));
    // The key travels in a header, so it does not become part of the URL.
    request.setHeader("x-goog-api-key", key->toUtf8());
    request.body = GeminiClient::requestBody(messages, context, webSearch, tools.value_or(QList<QJsonObject>()));
    return request;
}

void validateResponse(const HttpReply &reply)
{
    if (reply.response.status != 200)
        profile().fail(reply.response, reply.body);
}

// Joins the first candidate's text parts with nothing between them; a reply without candidates
// gives an empty string. A member of the wrong type throws here, whereas readStreamLine catches
// that error and skips the chunk.
QString completionText(const QByteArray &body)
{
    return GenerateContentResponse::decode(JsonCoding::parseObject(body)).texts.join(QString());
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    // Sends one user message without context, web search or tools, and asks for the whole answer
    // at once.
    HttpRequest request = GeminiClient::makeRequest({ AnthropicClient::Message::plain(u"user"_s, std::move(prompt)) },
        model, false, std::nullopt, false, std::nullopt);
    const QByteArray body = co_await ProviderClient::sendForBody(profile(), std::move(request), std::move(stop));
    co_return completionText(body);
}

// Handles one line by itself: a line that is not data, not valid UTF-8 or not a JSON object is
// dropped without touching the state. From a readable chunk the text goes out first, then the tool
// announcements, then the sources.
void readStreamLine(QByteArrayView line, StreamState &state, QList<AssistantStreamChunk> &out)
{
    const QByteArrayView trimmed = AnthropicClient::trimmedLine(line);
    if (!trimmed.startsWith("data:"))
        return;
    // Five is the length of "data:". Trimming again makes "data: {}" and "data:{}" give the same
    // payload.
    const QByteArrayView payload = AnthropicClient::trimmedLine(trimmed.sliced(5));
    if (!payload.isValidUtf8())
        return;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject chunk = document.object();
    GenerateContentResponse reply;
    // Decoding finishes before the state is changed, so a chunk with one mistyped member is
    // skipped whole, its tool calls included.
    try {
        reply = GenerateContentResponse::decode(chunk);
    } catch (const JsonDecodeError &) {
        return;
    }

    if (reply.finished)
        state.finished = true;
    // Parts "Hel" and "lo" become one chunk "Hello"; a chunk with no text yields no text chunk.
    const QString text = reply.texts.join(QString());
    if (!text.isEmpty())
        out.append(AssistantStreamChunk::text(text));

    // The number of calls already pending is taken once, before the loop adds to the list: with
    // two waiting, 2 is passed however many this chunk brings.
    for (GeminiToolTranslation::StreamedCall &call :
        GeminiToolTranslation::streamedCalls(chunk, state.pendingCalls.size())) {
        // The name must be read before the call is moved into the pending list.
        out.append(AssistantStreamChunk::toolUseStarted(call.name));
        state.pendingCalls.append(std::move(call));
    }

    for (const GenerateContentResponse::WebSource &web : std::as_const(reply.grounding)) {
        // Entries with no address are skipped, as are pages already reported earlier in the reply.
        if (!web.uri || state.seenURLs.contains(*web.uri))
            continue;
        state.seenURLs.insert(*web.uri);
        // The search is announced just before its first new source. Sources A, B, A therefore
        // yield one search chunk, then A, then B.
        if (!state.searchStartedYielded) {
            state.searchStartedYielded = true;
            out.append(AssistantStreamChunk::webSearchStarted());
        }
        out.append(AssistantStreamChunk::source(WebSource::make(*web.uri, web.title)));
    }
}

// Hands out the calls in the order they arrived, followed by a tool_use stop reason. With no calls
// waiting it adds nothing, not even a stop reason.
void finishStream(StreamState &state, QList<AssistantStreamChunk> &out)
{
    if (state.pendingCalls.isEmpty())
        return;
    for (GeminiToolTranslation::StreamedCall &call : state.pendingCalls)
        out.append(AssistantStreamChunk::toolCall(
            ToolCallRequest { std::move(call.id), std::move(call.name), std::move(call.argumentsJSON) }));
    // The entries have been moved from, and an empty list makes a second call do nothing.
    state.pendingCalls.clear();
    out.append(AssistantStreamChunk::stopReason(u"tool_use"_s));
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(QList<AnthropicClient::Message> messages, AIModel model,
    std::optional<QString> context, bool webSearch, std::optional<QList<QJsonObject>> tools, std::stop_token stop)
{
    // The callable owns its captures because this function returns before the stream is read.
    // Errors from makeRequest are thrown when it is run.
    auto request = [messages = std::move(messages), model, context = std::move(context), webSearch,
                       tools = std::move(tools)] {
        return GeminiClient::makeRequest(messages, model, true, context, webSearch, tools);
    };
    return ProviderClient::stream(profile(), std::move(request), std::make_unique<GeminiLineReader>(), std::move(stop));
}

} // namespace GeminiClient

QCoro::AsyncGenerator<AssistantStreamChunk> GeminiChatClient::stream(ChatRequest request, std::stop_token stop)
{
    return GeminiClient::stream(std::move(request.messages), request.model, std::move(request.system),
        request.webSearch, std::move(request.tools), std::move(stop));
}

QCoro::Task<QString> GeminiChatClient::complete(QString prompt, AIModel model, std::stop_token stop)
{
    return GeminiClient::complete(std::move(prompt), model, std::move(stop));
}

// One instance for the whole process, created on first use.
GeminiChatClient &GeminiChatClient::shared()
{
    static GeminiChatClient client;
    return client;
}
