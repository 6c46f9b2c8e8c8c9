#include "models/AnthropicClient.h"

#include "base/json/JsonCoding.h"
#include "models/anthropic/ClientSupport.h"
#include "models/anthropic/StreamReader.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

namespace AnthropicClient {

namespace {

const ProviderClient::Profile &profile()
{
    static const ProviderClient::Profile anthropic { u"Anthropic"_s,
        [](int status, QString message) { return std::make_exception_ptr(AnthropicError::httpError(status, message)); } };
    return anthropic;
}

/// The HTTP status the service uses for the kind of error it reports inside a stream.
int statusForStreamError(const QByteArray &data)
{
    const QString type
        = QJsonDocument::fromJson(data).object().value(u"error"_s).toObject().value(u"type"_s).toString();
    static const QHash<QString, int> statuses {
        { u"invalid_request_error"_s, 400 },
        { u"authentication_error"_s, 401 },
        { u"billing_error"_s, 402 },
        { u"permission_error"_s, 403 },
        { u"not_found_error"_s, 404 },
        { u"request_too_large"_s, 413 },
        { u"rate_limit_error"_s, 429 },
        { u"api_error"_s, 500 },
        { u"overloaded_error"_s, 529 },
    };
    return statuses.value(type, 500);
}

/// An error event means the answer was cut off by the service: what came before it stays delivered,
/// and the reply ends with that error rather than passing for a finished answer.
void throwIfTheServiceFailed(const StreamState &state)
{
    if (!state.errorEvent)
        return;
    const int status = statusForStreamError(*state.errorEvent);
    throw AnthropicError::httpError(status, profile().errorText(status, *state.errorEvent));
}

/// The Messages events, ending with the service's error where it sent one; a whole reply ends
/// with "message_stop".
class AnthropicLineReader final : public ProviderClient::LineReader {
public:
    void readLine(QByteArrayView line, QList<AssistantStreamChunk> &out) override { m_reader.readLine(line, out); }
    void finish(QList<AssistantStreamChunk> &out) override { m_reader.finish(out); }
    void afterChunks() override { throwIfTheServiceFailed(m_reader.state()); }
    [[nodiscard]] bool sawClosingEvent() const override { return m_reader.state().sawMessageStop; }

private:
    StreamLineReader m_reader { EventDialect::anthropic };
};

} // namespace

QString completionText(const QByteArray &body)
{
    const QJsonObject reply = JsonCoding::parseObject(body);
    const QJsonArray content = JsonCoding::requireArray(reply, u"content"_s);
    for (const QJsonValue &value : content) {
        if (!value.isObject())
            throw JsonDecodeError(u"content"_s);
        const QJsonObject block = value.toObject();
        if (JsonCoding::requireString(block, u"type"_s) == u"text")
            return JsonCoding::optionalString(block, u"text"_s).value_or(QString());
    }
    return {};
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    HttpRequest request = makeRequest(
        { Message::plain(u"user"_s, std::move(prompt)) }, model, false, std::nullopt, false, std::nullopt);
    const QByteArray body = co_await ProviderClient::sendForBody(profile(), std::move(request), std::move(stop));
    co_return completionText(body);
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(QList<Message> messages, AIModel model,
    std::optional<QString> context, bool webSearch, std::optional<QList<QJsonObject>> tools, std::stop_token stop,
    std::shared_ptr<ProviderKeyReadAhead> keyReadAhead)
{
    auto request = [messages = std::move(messages), model, context = std::move(context), webSearch,
                       tools = std::move(tools), keyReadAhead = std::move(keyReadAhead)] {
        return makeRequest(messages, model, true, context, webSearch, tools, keyReadAhead.get());
    };
    return ProviderClient::stream(profile(), std::move(request), std::make_unique<AnthropicLineReader>(), std::move(stop));
}

} // namespace AnthropicClient

QCoro::AsyncGenerator<AssistantStreamChunk> AnthropicChatClient::stream(ChatRequest request, std::stop_token stop)
{
    return AnthropicClient::stream(std::move(request.messages), request.model, std::move(request.system),
        request.webSearch, std::move(request.tools), std::move(stop), std::move(request.keyReadAhead));
}

QCoro::Task<QString> AnthropicChatClient::complete(QString prompt, AIModel model, std::stop_token stop)
{
    return AnthropicClient::complete(std::move(prompt), model, std::move(stop));
}

AnthropicChatClient &AnthropicChatClient::shared()
{
    static AnthropicChatClient client;
    return client;
}
