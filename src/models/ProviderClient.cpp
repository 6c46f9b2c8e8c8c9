#include "models/ProviderClient.h"

#include "base/json/JsonCoding.h"
#include "base/text/TokenEstimate.h"
#include "models/RequestErrorText.h"
#include "models/Transport.h"
#include "models/anthropic/ClientSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

ProviderError::ProviderError(Case kind, const QString &message, int status, qsizetype estimated, qsizetype limit)
    : m_case(kind)
    , m_status(status)
    , m_estimated(estimated)
    , m_limit(limit)
    , m_message(message.toStdString())
{
}

QString promptTooLargeText(qsizetype estimated, qsizetype limit)
{
    return u"Prompt is too large: estimated %1 tokens, limit %2."_s.arg(estimated).arg(limit);
}

namespace ProviderClient {

QString Profile::errorText(int status, const QByteArray &body) const
{
    return providerErrorText(status, AnthropicClient::utf8OrEmpty(body), ErrorService::provider(serviceName));
}

void Profile::fail(const HttpResponse &response, const QByteArray &body) const
{
    const int status = AnthropicClient::reportedStatus(response);
    const std::optional<int> retryAfter = status == 429
        ? retryAfterSeconds(response.header("retry-after"), QDateTime::currentDateTimeUtc())
        : std::nullopt;
    std::rethrow_exception(httpError(status,
        providerErrorText(status, AnthropicClient::utf8OrEmpty(body), ErrorService::provider(serviceName), retryAfter)));
}

qsizetype estimatedTokens(const QList<AnthropicClient::Message> &messages)
{
    QStringList texts;
    texts.reserve(messages.size());
    for (const AnthropicClient::Message &message : messages)
        texts.append(message.content);
    return estimatedTokenCount(texts.join(u"\n\n"_s));
}

HttpRequest jsonPost(QUrl url)
{
    HttpRequest request = HttpRequest::make(std::move(url), "POST");
    request.setHeader("Content-Type", "application/json");
    return request;
}

void setBearer(HttpRequest &request, const QString &key)
{
    request.setHeader("Authorization", QByteArray("Bearer " + key.toUtf8()));
}

QCoro::Task<QByteArray> sendForBody(const Profile &profile, HttpRequest request, std::stop_token stop)
{
    HttpReply reply = co_await sendWithOneRetry(std::move(request), std::move(stop));
    if (reply.response.status != 200)
        profile.fail(reply.response, reply.body);
    co_return std::move(reply.body);
}

QString chatCompletionText(const QByteArray &body)
{
    const QJsonObject reply = JsonCoding::parseObject(body);
    const QJsonArray choices = JsonCoding::requireArray(reply, u"choices"_s);
    if (choices.isEmpty())
        return {};
    if (!choices.first().isObject())
        throw JsonDecodeError(u"choices"_s);
    const auto message = JsonCoding::optionalObject(choices.first().toObject(), u"message"_s);
    if (!message)
        return {};
    return JsonCoding::optionalString(*message, u"content"_s).value_or(QString());
}

LineReader::~LineReader() = default;

void LineReader::begin(QList<AssistantStreamChunk> &) { }

void LineReader::finish(QList<AssistantStreamChunk> &) { }

void LineReader::afterChunks() { }

QCoro::Task<ByteStream> openStream(Profile profile, HttpRequest request, std::stop_token stop)
{
    ByteStream response = co_await streamWithOneRetry(std::move(request), std::move(stop));
    if (AnthropicClient::isHTTP(response.response) && response.response.status != 200) {
        const QByteArray body = co_await AnthropicClient::readWholeBody(response.lines);
        profile.fail(response.response, body);
    }
    co_return response;
}

QCoro::AsyncGenerator<AssistantStreamChunk> readStream(StreamOpener open, std::unique_ptr<LineReader> reader)
{
    ByteStream response = co_await open();
    // Lines and chunks are handed on in batches: every so many, the event loop runs once, so the
    // stack stays as deep as one batch however much arrives at once.
    int handedOn = 0;
    QList<AssistantStreamChunk> chunks;
    reader->begin(chunks);
    for (AssistantStreamChunk &chunk : chunks)
        co_yield std::move(chunk);
    chunks.clear();
    auto line = co_await response.lines.begin();
    for (bool ended = false; !ended;) {
        if (line == response.lines.end()) {
            reader->finish(chunks);
            ended = true;
        } else {
            reader->readLine(*line, chunks);
        }
        // Most lines give nothing; an empty list is left untouched (iterating it would allocate).
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            co_yield std::move(chunks[i]);
            if (++handedOn >= Transport::itemsPerTurn) {
                handedOn = 0;
                co_await Transport::nextEventLoopTurn();
            }
        }
        if (!chunks.isEmpty())
            chunks.clear();
        reader->afterChunks();
        if (!ended)
            co_await ++line;
    }
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(
    Profile profile, std::function<HttpRequest()> makeRequest, std::unique_ptr<LineReader> reader, std::stop_token stop)
{
    auto open = [profile = std::move(profile), makeRequest = std::move(makeRequest), stop = std::move(stop)] {
        return openStream(profile, makeRequest(), stop);
    };
    return readStream(std::move(open), std::move(reader));
}

} // namespace ProviderClient
