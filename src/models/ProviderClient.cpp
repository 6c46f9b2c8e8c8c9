#include "models/ProviderClient.h"

#include "base/Logging.h"
#include "base/json/JsonCoding.h"
#include "base/text/TokenEstimate.h"
#include "models/RequestErrorText.h"
#include "models/StreamCutError.h"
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

bool LineReader::sawClosingEvent() const
{
    return true;
}

QCoro::Task<ByteStream> openStream(Profile profile, HttpRequest request, std::stop_token stop)
{
    ByteStream response = co_await streamWithOneRetry(std::move(request), std::move(stop));
    if (AnthropicClient::isHTTP(response.response) && response.response.status != 200) {
        const QByteArray body = co_await AnthropicClient::readWholeBody(response.lines);
        profile.fail(response.response, body);
    }
    co_return response;
}

namespace {

/// What a reply handed on, counted for the log of a cut (never its text).
struct HandedOn {
    qsizetype textPieces = 0;
    qsizetype textLength = 0;

    void count(const AssistantStreamChunk &chunk)
    {
        if (const auto *text = chunk.get<AssistantStreamChunk::Text>()) {
            ++textPieces;
            textLength += text->text.size();
        }
    }
};

StreamCutError cutOff(const QString &serviceName, const HandedOn &handed, const char *how)
{
    qCWarning(lcTransport, "The %s stream ended early (%s): %lld text pieces, %lld characters arrived.",
        qUtf8Printable(serviceName), how, qlonglong(handed.textPieces), qlonglong(handed.textLength));
    return StreamCutError(handed.textPieces > 0);
}

} // namespace

QCoro::AsyncGenerator<AssistantStreamChunk> readStream(
    StreamOpener open, std::unique_ptr<LineReader> reader, QString serviceName)
{
    ByteStream response = co_await open();
    // Lines and chunks are handed on in batches: every so many, the event loop runs once, so the
    // stack stays as deep as one batch however much arrives at once.
    int handedOn = 0;
    HandedOn handed;
    QList<AssistantStreamChunk> chunks;
    reader->begin(chunks);
    for (AssistantStreamChunk &chunk : chunks)
        co_yield std::move(chunk);
    chunks.clear();
    // A connection lost once the stream is open cuts the answer as an early end does; the retry
    // covers only the opening.
    bool lost = false;
    QCoro::AsyncGenerator<QByteArray>::iterator line = response.lines.end();
    try {
        line = co_await response.lines.begin();
    } catch (const TransportError &error) {
        if (error.code() != TransportError::Code::connectionLost)
            throw;
        lost = true;
    }
    for (bool ended = lost; !ended;) {
        if (line == response.lines.end()) {
            reader->finish(chunks);
            ended = true;
        } else {
            reader->readLine(*line, chunks);
        }
        // Most lines give nothing; an empty list is left untouched (iterating it would allocate).
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            handed.count(chunks[i]);
            co_yield std::move(chunks[i]);
            if (++handedOn >= Transport::itemsPerTurn) {
                handedOn = 0;
                co_await Transport::nextEventLoopTurn();
            }
        }
        if (!chunks.isEmpty())
            chunks.clear();
        reader->afterChunks();
        if (ended)
            break;
        try {
            co_await ++line;
        } catch (const TransportError &error) {
            if (error.code() != TransportError::Code::connectionLost)
                throw;
            lost = true;
            ended = true;
        }
    }
    if (lost)
        throw cutOff(serviceName, handed, "connection lost");
    if (!reader->sawClosingEvent())
        throw cutOff(serviceName, handed, "no closing event");
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(
    Profile profile, std::function<HttpRequest()> makeRequest, std::unique_ptr<LineReader> reader, std::stop_token stop)
{
    QString serviceName = profile.serviceName;
    auto open = [profile = std::move(profile), makeRequest = std::move(makeRequest), stop = std::move(stop)] {
        return openStream(profile, makeRequest(), stop);
    };
    return readStream(std::move(open), std::move(reader), std::move(serviceName));
}

} // namespace ProviderClient
