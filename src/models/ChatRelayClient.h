// The chat relay of the account backend: a conversation streamed through the backend's edge
// function with the signed-in session instead of a provider key.
#pragma once

#include "base/json/OrderedJson.h"
#include "models/AssistantStreamChunk.h"
#include "models/ConversationMessage.h"
#include "models/HttpTypes.h"
#include "models/anthropic/StreamReader.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <string>

/// @brief A failed relayed request; `what()` is the sentence for the user.
class ManagedClientError : public std::exception {
public:
    enum class Case { httpError, locked, promptTooLarge, modelNotManaged, notSignedIn };

    [[nodiscard]] static ManagedClientError httpError(int status, QString message);
    [[nodiscard]] static ManagedClientError locked(QString message);
    [[nodiscard]] static ManagedClientError promptTooLarge(qsizetype estimated, qsizetype limit);
    [[nodiscard]] static ManagedClientError modelNotManaged();
    [[nodiscard]] static ManagedClientError notSignedIn();

    [[nodiscard]] Case kind() const noexcept { return m_case; }
    [[nodiscard]] int status() const noexcept { return m_status; }
    [[nodiscard]] const char *what() const noexcept override { return m_message.c_str(); }

private:
    ManagedClientError(Case kind, QString message);

    Case m_case;
    int m_status = 0;
    std::string m_message;
};

/// @brief The signed-in session as the relay needs it: an access token now, and a fresh one after
/// the backend refused the current one. Both answer nothing when there is no session.
class RelaySession {
public:
    virtual ~RelaySession();
    [[nodiscard]] virtual bool isSignedIn() const = 0;
    virtual QCoro::Task<std::optional<QString>> validAccessToken() = 0;
    virtual QCoro::Task<std::optional<QString>> refreshedAccessToken() = 0;
};

namespace ManagedClient {

inline constexpr qsizetype promptTokenLimit = 24000;
/// What every image adds to the size estimate.
inline constexpr qsizetype tokensPerImage = 1600;

/// The session the relay asks for tokens; set once the account layer is up. Without one every
/// request fails with notSignedIn.
void setSession(std::shared_ptr<RelaySession> session);
[[nodiscard]] std::shared_ptr<RelaySession> session();

/// What the relay needs to know of the chosen model.
struct ModelTraits {
    /// The model's identifier as the catalogue writes it.
    QString id;
    /// Whether the relay serves it at all.
    bool managed = true;
    /// Whether the provider's web search may be asked for.
    bool supportsWebSearch = true;
    /// Whether it is one of the models that can replay their reasoning around tool calls.
    bool replaysToolReasoning = false;
};

/// The inputs of one relayed request.
struct Request {
    QList<AnthropicClient::Message> messages;
    ModelTraits model;
    std::optional<QString> system;
    bool webSearch = false;
    std::optional<QList<QJsonObject>> tools;
    /// "low", "medium" or "high".
    std::optional<QString> reasoning;
    std::optional<QJsonObject> turnMeta;
};

/// The value sent as one message's "content".
[[nodiscard]] OrderedJson messageContent(const AnthropicClient::Message &message);

/// The size estimate of a request: tools first, then every message's texts, plus every image.
[[nodiscard]] qsizetype estimatedPromptTokens(const Request &request);

/// The body of a request.
[[nodiscard]] QByteArray requestBody(const Request &request);

/// The whole HTTP request for one attempt. Throws ManagedClientError (modelNotManaged, then
/// promptTooLarge, then notSignedIn, all before anything is sent).
QCoro::Task<HttpRequest> makeRequest(Request request, QString idempotencyKey);

/// Handles the data texts of one event; false when they do not read as an event.
bool parseEvent(QByteArrayView data, QList<AssistantStreamChunk> &out, AnthropicClient::StreamState &state);

/// The sentence for a failed answer. Tool rejections tighten the tool ceiling.
[[nodiscard]] QString errorMessage(int status, const QByteArray &body);

/// The relayed answer. Throws (from the stream) ManagedClientError, TransportError, CancelledError.
QCoro::AsyncGenerator<AssistantStreamChunk> stream(Request request);

} // namespace ManagedClient
