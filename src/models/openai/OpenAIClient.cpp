// The OpenAI one-shot completion and the streaming exchange over both request forms.
#include "models/OpenAIClient.h"

#include "models/anthropic/ClientSupport.h"
#include "models/openai/OpenAIStreamEvent.h"

using namespace Qt::StringLiterals;

namespace OpenAIClient {

namespace {

// Held in a function-local static, so the reference stays valid for the whole run of the program,
// even while a suspended exchange still uses it.
const ProviderClient::Profile &profile()
{
    // The callback hands back an exception_ptr instead of throwing, which leaves the moment of the
    // throw to the code that holds the profile.
    static const ProviderClient::Profile openAI { u"OpenAI"_s,
        [](int status, QString message) { return std::make_exception_ptr(OpenAIError::httpError(status, message)); } };
    return openAI;
}

/// Both reply forms are server-sent events; the assembled calls come after the body has ended.
class OpenAILineReader final : public ProviderClient::LineReader {
public:
    // captureReasoning reaches only m_state, which the chat form never passes on, so in this
    // reader it matters for Responses events alone.
    OpenAILineReader(bool useResponses, bool captureReasoning)
        : m_useResponses(useResponses)
        , m_state(captureReasoning)
    {
    }

    /// Offers one event text to the form's reader.
    bool offer(QByteArrayView text, QList<AssistantStreamChunk> &out)
    {
        // The marker only sets the flag that sawClosingEvent reports; the text still goes on to
        // handleChatChunk like any other.
        if (!m_useResponses && StreamJson::isDoneMarker(text))
            m_chatDone = true;
        return m_useResponses ? handleResponsesEvent(text, out, m_state, m_assembler)
                              : handleChatChunk(text, out, m_assembler, m_frames);
    }

    void readLine(QByteArrayView line, QList<AssistantStreamChunk> &out) override
    {
        m_reader.readLine(line, [this, &out](QByteArrayView text) { return offer(text, out); });
    }
    void finish(QList<AssistantStreamChunk> &out) override
    {
        // The line reader finishes first because it may still offer a last event, and that event
        // can add to a tool call. Flushing the assembler before it would leave that piece out of
        // the calls handed to the caller.
        m_reader.finish([this, &out](QByteArrayView text) { return offer(text, out); });
        m_assembler.flush(out);
    }
    /// A chat-completions reply ends with "[DONE]", a Responses reply with its closing event.
    [[nodiscard]] bool sawClosingEvent() const override { return m_useResponses ? m_state.ended : m_chatDone; }

private:
    bool m_useResponses;
    bool m_chatDone = false;
    ResponsesStreamState m_state;
    OpenAIToolStreamAssembler m_assembler;
    // Carries what was learnt from earlier chunks over to later ones, so it has to live as long as
    // the reply does.
    ChatChunkFrames m_frames;
    ServerSentLines m_reader;
};

} // namespace

void validateResponse(const HttpResponse &response, const QByteArray &body)
{
    // Only 200 passes; another success status such as 204 is treated as a failure too.
    if (AnthropicClient::reportedStatus(response) != 200)
        profile().fail(response, body);
}

QString completionText(const QByteArray &body)
{
    return ProviderClient::chatCompletionText(body);
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    // No context, tools or effort are given, so the body carries neither "tools" nor
    // "reasoning_effort". A prompt over the limit or a missing key throws here, before anything is
    // sent, and reaches the caller when it awaits the task.
    HttpRequest request = makeChatRequest({ AnthropicClient::Message::plain(u"user"_s, std::move(prompt)) }, model,
        false, std::nullopt, {}, std::nullopt);
    const QByteArray body = co_await ProviderClient::sendForBody(profile(), std::move(request), std::move(stop));
    co_return completionText(body);
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(StreamOptions options, std::stop_token stop)
{
    // Takes its two flags before the next statement moves the options away.
    auto reader = std::make_unique<OpenAILineReader>(options.useResponses, options.captureReasoning);
    // A callable rather than a finished request: the key lookup and the prompt-size guard run when
    // it is invoked, and their exceptions come from there. It owns the options, since this
    // function returns before the exchange is over.
    auto request = [options = std::move(options)] {
        return options.useResponses
            ? makeResponsesRequest(options.messages, options.model, true, options.context, options.tools,
                options.effort, options.webSearch, options.captureReasoning)
            : makeChatRequest(options.messages, options.model, true, options.context, options.tools, options.effort);
    };
    return ProviderClient::stream(profile(), std::move(request), std::move(reader), std::move(stop));
}

} // namespace OpenAIClient

QCoro::AsyncGenerator<AssistantStreamChunk> OpenAIChatClient::stream(ChatRequest request, std::stop_token stop)
{
    OpenAIClient::StreamOptions options;
    options.captureReasoning = request.reasoningWithTools;
    options.useResponses = request.responsesFlag;
    options.messages = std::move(request.messages);
    options.model = request.model;
    options.context = std::move(request.system);
    // Absent tools and an empty list mean the same from here on.
    options.tools = request.tools.value_or(QList<QJsonObject>());
    options.effort = request.reasoning;
    options.webSearch = request.webSearch;
    return OpenAIClient::stream(std::move(options), std::move(stop));
}

QCoro::Task<QString> OpenAIChatClient::complete(QString prompt, AIModel model, std::stop_token stop)
{
    return OpenAIClient::complete(std::move(prompt), model, std::move(stop));
}

OpenAIChatClient &OpenAIChatClient::shared()
{
    static OpenAIChatClient client;
    return client;
}
