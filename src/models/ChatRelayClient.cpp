#include "models/ChatRelayClient.h"

#include "BuildConfig.h"
#include "account/DeviceIdentity.h"
#include "account/PrivacyRedactor.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/AccountTokenProvider.h"
#include "base/text/TokenEstimate.h"
#include "models/AnthropicClient.h"
#include "models/ClientToolBudget.h"
#include "models/RequestErrorText.h"
#include "models/ProviderClient.h"
#include "models/Transport.h"
#include "models/anthropic/ClientSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

using namespace Qt::StringLiterals;

namespace ManagedClient {

namespace {

OrderedJson toolInput(const QString &inputJSON)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(inputJSON.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return OrderedJson::object();
    return OrderedJson::fromJsonValue(document.object());
}

std::optional<QJsonValue> replayItem(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isObject())
        return QJsonValue(document.object());
    if (document.isArray())
        return QJsonValue(document.array());
    return std::nullopt;
}

OrderedJson textBlock(const QString &text)
{
    OrderedJson block = OrderedJson::object();
    block.insert(u"type"_s, u"text"_s).insert(u"text"_s, text);
    return block;
}

} // namespace

bool isAccepted(AIModel model) { return model.isRelayModel(); }

bool supportsWebSearch(AIModel model) { return model.acceptsImages(); }

bool replaysToolReasoning(AIModel model)
{
    switch (model) {
    case AIModel::gpt6Luna:
    case AIModel::gpt61Sol:
    case AIModel::gpt56Sol:
    case AIModel::gpt56Terra:
    case AIModel::gpt56Luna:
        return true;
    default:
        return false;
    }
}

OrderedJson messageContent(const AnthropicClient::Message &message)
{
    if (!message.toolUses.isEmpty() || !message.toolResults.isEmpty()) {
        OrderedJson blocks = OrderedJson::array();
        for (const AnthropicClient::ToolResultBlock &result : message.toolResults) {
            OrderedJson block = OrderedJson::object();
            block.insert(u"type"_s, u"tool_result"_s)
                .insert(u"tool_use_id"_s, result.toolUseID)
                .insert(u"content"_s, result.content);
            if (result.isError)
                block.insert(u"is_error"_s, true);
            blocks.append(std::move(block));
        }
        for (const QString &item : message.replayItems) {
            if (const auto value = replayItem(item)) {
                OrderedJson block = OrderedJson::object();
                block.insert(u"type"_s, u"replay_item"_s).insert(u"item"_s, OrderedJson::fromJsonValue(*value));
                blocks.append(std::move(block));
            }
        }
        if (!message.content.isEmpty())
            blocks.append(textBlock(message.content));
        for (const AnthropicClient::ToolUseBlock &use : message.toolUses) {
            OrderedJson block = OrderedJson::object();
            block.insert(u"type"_s, u"tool_use"_s)
                .insert(u"id"_s, use.id)
                .insert(u"name"_s, use.name)
                .insert(u"input"_s, toolInput(use.inputJSON));
            blocks.append(std::move(block));
        }
        return blocks;
    }
    if (!message.images.isEmpty()) {
        OrderedJson blocks = OrderedJson::array();
        blocks.append(textBlock(message.content));
        for (const AnthropicClient::InlineImage &image : message.images) {
            OrderedJson source = OrderedJson::object();
            source.insert(u"type"_s, u"base64"_s)
                .insert(u"media_type"_s, image.mediaType)
                .insert(u"data"_s, image.base64);
            OrderedJson block = OrderedJson::object();
            block.insert(u"type"_s, u"image"_s).insert(u"source"_s, std::move(source));
            blocks.append(std::move(block));
        }
        return blocks;
    }
    return OrderedJson(message.content);
}

qsizetype estimatedPromptTokens(const ChatRequest &request)
{
    const QList<QJsonObject> tools = request.tools.value_or(QList<QJsonObject>());
    QStringList texts;
    texts.reserve(request.messages.size() + 1);
    texts.append(tools.isEmpty() ? QString() : toolSpecsJSONText(tools).value_or(QString()));
    qsizetype images = 0;
    for (const AnthropicClient::Message &message : request.messages) {
        QString text = message.content;
        for (const AnthropicClient::ToolUseBlock &use : message.toolUses)
            text += use.inputJSON;
        for (const AnthropicClient::ToolResultBlock &result : message.toolResults)
            text += result.content;
        texts.append(std::move(text));
        images += message.images.size();
    }
    return estimatedTokenCount(texts.join(u"\n\n"_s)) + images * tokensPerImage;
}

QByteArray requestBody(const ChatRequest &request)
{
    const bool hasTools = request.tools && !request.tools->isEmpty();
    const bool replay = hasTools && replaysToolReasoning(request.model)
        && Settings::shared().value(SettingsKeys::openAIToolReasoning);

    OrderedJson messages = OrderedJson::array();
    for (const AnthropicClient::Message &message : request.messages) {
        OrderedJson entry = OrderedJson::object();
        entry.insert(u"role"_s, message.role).insert(u"content"_s, messageContent(message));
        messages.append(std::move(entry));
    }

    OrderedJson body = OrderedJson::object();
    body.insert(u"model"_s, request.model.rawValue())
        .insert(u"max_tokens"_s, AnthropicClient::maxTokens)
        .insert(u"system"_s, AnthropicClient::systemText(request.system))
        .insert(u"web_search"_s, request.webSearch && supportsWebSearch(request.model))
        .insert(u"messages"_s, std::move(messages));
    if (hasTools) {
        OrderedJson tools = OrderedJson::array();
        for (const QJsonObject &tool : *request.tools)
            tools.append(OrderedJson::fromJsonValue(tool));
        body.insert(u"tools"_s, std::move(tools));
    }
    if (replay)
        body.insert(u"reasoning_replay"_s, true);
    if (request.reasoning && (!hasTools || replay))
        body.insert(u"reasoning_effort"_s, rawValue(*request.reasoning));
    if (request.turnMeta)
        body.insert(u"turn_meta"_s, OrderedJson::fromJsonValue(*request.turnMeta));
    return body.toJson();
}

QCoro::Task<HttpRequest> makeRequest(ChatRequest request, QString idempotencyKey)
{
    if (!isAccepted(request.model))
        throw ManagedClientError::modelNotManaged();
    const qsizetype estimated = estimatedPromptTokens(request);
    if (estimated > promptTokenLimit)
        throw ManagedClientError::promptTooLarge(int(estimated), int(promptTokenLimit));

    const std::optional<QString> token = co_await AccountTokenProvider::shared().validAccessToken();
    if (!token)
        throw ManagedClientError::notSignedIn();

    HttpRequest http = HttpRequest::make(
        Endpoints::appending(Endpoints::shared().backend, u"functions/v1/premium-chat"), "POST", requestBody(request));
    http.setHeader("Content-Type", "application/json");
    http.setHeader("Authorization", QByteArray("Bearer " + token->toUtf8()));
    http.setHeader("apikey", QByteArray(BuildConfig::backendKey));
    http.setHeader("Idempotency-Key", idempotencyKey.toUtf8());
    KeychainStore::addDeviceHeaders(http.request);
    co_return http;
}

bool parseEvent(QByteArrayView data, QList<AssistantStreamChunk> &out, AnthropicClient::StreamState &state)
{
    if (data.isEmpty())
        return true;
    return AnthropicClient::handleEvent(data, state, out, AnthropicClient::EventDialect::relay);
}

QString errorMessage(int status, const QByteArray &body)
{
    if (!QByteArrayView(body).isValidUtf8())
        return statusErrorText(status, ErrorService::relay());
    const QString masked = PrivacyRedactor::redact(QString::fromUtf8(body));
    if (masked.contains(u"too_many_in_flight"))
        return u"Quorvel is already running several requests for you. Wait for one to finish, then try again."_s;
    if (masked.contains(u"rate_limited"))
        return u"You're sending requests faster than managed models allow. Wait about a minute and try again."_s;
    if (masked.contains(u"duplicate_request"))
        return u"That request already finished. Send it again as a new message."_s;
    if (masked.contains(u"too_many_tools") || masked.contains(u"tools_too_large")) {
        if (ClientToolBudget::recordCeiling())
            return u"Quorvel attached more integration tools than this account's server accepts. It has adjusted — "
                   u"send that again and it should go through."_s;
        return u"Quorvel attached too many integration tools to this request. Disconnecting an integration you're "
               u"not using in Settings ▸ Integrations works around it — but this is a bug on our side, not something "
               u"you did."_s;
    }
    return providerErrorText(status, masked, ErrorService::relay());
}

namespace {

/// Opens the relay's stream; a 401 is answered once with a refreshed token, under the same
/// idempotency key.
QCoro::Task<ByteStream> openRelayStream(ChatRequest request, std::stop_token stop)
{
    const QString idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    ByteStream response = co_await streamWithOneRetry(co_await makeRequest(request, idempotencyKey), stop);
    if (AnthropicClient::isHTTP(response.response) && response.response.status == 401) {
        const std::optional<QString> refreshed = co_await AccountTokenProvider::shared().refreshedAccessToken();
        if (refreshed) {
            (void)co_await AnthropicClient::readWholeBody(response.lines);
            response = co_await streamWithOneRetry(co_await makeRequest(request, idempotencyKey), stop);
        }
    }
    if (AnthropicClient::isHTTP(response.response) && response.response.status != 200) {
        const QByteArray body = co_await AnthropicClient::readWholeBody(response.lines);
        throw ManagedClientError::httpError(response.response.status, errorMessage(response.response.status, body));
    }
    co_return response;
}

class RelayLineReader final : public ProviderClient::LineReader {
public:
    void readLine(QByteArrayView line, QList<AssistantStreamChunk> &out) override { m_reader.readLine(line, out); }
    void finish(QList<AssistantStreamChunk> &out) override { m_reader.finish(out); }

private:
    AnthropicClient::StreamLineReader m_reader { AnthropicClient::EventDialect::relay };
};

} // namespace

QCoro::AsyncGenerator<AssistantStreamChunk> stream(ChatRequest request, std::stop_token stop)
{
    auto open = [request = std::move(request), stop = std::move(stop)] { return openRelayStream(request, stop); };
    return ProviderClient::readStream(std::move(open), std::make_unique<RelayLineReader>(), u"relay"_s);
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    ChatRequest request;
    request.messages = { AnthropicClient::Message::plain(u"user"_s, std::move(prompt)) };
    request.model = model;
    QString answer;
    auto replies = stream(std::move(request), std::move(stop));
    auto chunk = co_await replies.begin();
    while (chunk != replies.end()) {
        if (const auto *piece = (*chunk).get<AssistantStreamChunk::Text>())
            answer += piece->text;
        co_await ++chunk;
    }
    co_return answer;
}

} // namespace ManagedClient

QCoro::AsyncGenerator<AssistantStreamChunk> ManagedChatClient::stream(ChatRequest request, std::stop_token stop)
{
    return ManagedClient::stream(std::move(request), std::move(stop));
}

QCoro::Task<QString> ManagedChatClient::complete(QString prompt, AIModel model, std::stop_token stop)
{
    return ManagedClient::complete(std::move(prompt), model, std::move(stop));
}

ManagedChatClient &ManagedChatClient::shared()
{
    static ManagedChatClient client;
    return client;
}
