// The shape every cloud chat client shares: its error, the request set-up, the one-shot send with
// the one retry and the loop that turns a streamed reply's lines into chunks. Each provider
// configures it with its name, its error type and its line reader.
#pragma once

#include "models/AssistantStreamChunk.h"
#include "models/ConversationMessage.h"
#include "models/HttpTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

/// @brief What a cloud provider's request failed with; `what()` is the sentence for the user.
class ProviderError : public std::exception {
public:
    enum class Case { httpError, promptTooLarge, streamFailed, missingAPIKey };

    [[nodiscard]] Case kind() const noexcept { return m_case; }
    /// The HTTP status of httpError; -1 when the answer was not HTTP.
    [[nodiscard]] int status() const noexcept { return m_status; }
    [[nodiscard]] qsizetype estimated() const noexcept { return m_estimated; }
    [[nodiscard]] qsizetype limit() const noexcept { return m_limit; }
    [[nodiscard]] QString message() const { return QString::fromStdString(m_message); }
    [[nodiscard]] const char *what() const noexcept override { return m_message.c_str(); }

protected:
    ProviderError(Case kind, const QString &message, int status = 0, qsizetype estimated = 0, qsizetype limit = 0);

private:
    Case m_case;
    int m_status = 0;
    qsizetype m_estimated = 0;
    qsizetype m_limit = 0;
    std::string m_message;
};

/// "Prompt is too large: estimated N tokens, limit M.", shared by every client with a size guard.
[[nodiscard]] QString promptTooLargeText(qsizetype estimated, qsizetype limit);

/// @brief One provider's error type. `Tag` names the provider: `Tag::missingKeyText()` is the
/// sentence for a missing key.
template <typename Tag> class ProviderErrorOf : public ProviderError {
public:
    [[nodiscard]] static ProviderErrorOf httpError(int status, QString message)
    {
        return ProviderErrorOf(Case::httpError, message, status);
    }
    [[nodiscard]] static ProviderErrorOf promptTooLarge(qsizetype estimated, qsizetype limit)
    {
        return ProviderErrorOf(Case::promptTooLarge, promptTooLargeText(estimated, limit), 0, estimated, limit);
    }
    [[nodiscard]] static ProviderErrorOf streamFailed(QString message)
    {
        return ProviderErrorOf(Case::streamFailed, message);
    }
    [[nodiscard]] static ProviderErrorOf missingAPIKey()
    {
        return ProviderErrorOf(Case::missingAPIKey, Tag::missingKeyText());
    }

private:
    using ProviderError::ProviderError;
};

namespace ProviderClient {

/// @brief How one provider's client configures the shared exchange.
struct Profile {
    /// The provider's name in error sentences ("OpenAI", "Google Gemini").
    QString serviceName;
    /// The provider's error for an HTTP failure with this status and sentence.
    std::exception_ptr (*httpError)(int status, QString message) = nullptr;

    /// The sentence for a failed answer: the provider's masked words for this status.
    [[nodiscard]] QString errorText(int status, const QByteArray &body) const;
    /// Throws the provider's error for the answer: status -1 when it was not HTTP.
    [[noreturn]] void fail(const HttpResponse &response, const QByteArray &body) const;
};

/// The estimated tokens of the messages' texts, as the size guards count them.
[[nodiscard]] qsizetype estimatedTokens(const QList<AnthropicClient::Message> &messages);

/// A JSON POST to `url` with the default time-out.
[[nodiscard]] HttpRequest jsonPost(QUrl url);
/// Sets "Authorization: Bearer <key>".
void setBearer(HttpRequest &request, const QString &key);

/// Sends with the one retry; answers the body of an HTTP 200 answer and throws the provider's
/// error for any other (and TransportError or CancelledError as sending does).
QCoro::Task<QByteArray> sendForBody(const Profile &profile, HttpRequest request, std::stop_token stop = {});

/// The first choice's message content of a chat-completions reply; empty without one. Throws
/// JsonDecodeError when the body is not a reply.
[[nodiscard]] QString chatCompletionText(const QByteArray &body);

/// @brief The part of a streamed reply that a provider reads: each line of the body in turn, then
/// the end. Whatever it throws ends the stream with that error.
class LineReader {
public:
    LineReader() = default;
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;
    virtual ~LineReader();

    /// The stream is open with a 200 answer, before its first line.
    virtual void begin(QList<AssistantStreamChunk> &out);
    /// One line of the body, without its line break.
    virtual void readLine(QByteArrayView line, QList<AssistantStreamChunk> &out) = 0;
    /// The body ended.
    virtual void finish(QList<AssistantStreamChunk> &out);
    /// The chunks of a line (or of the end) were handed on; what this throws ends the stream
    /// after them.
    virtual void afterChunks();
    /// Whether the body so far carried the event that closes a whole reply. A body that ends
    /// without it was cut off, however the transport saw its end. A reader of a service that
    /// sends no such event keeps the default: true.
    [[nodiscard]] virtual bool sawClosingEvent() const;
};

/// Opens the stream with the one retry; throws the provider's error (with the whole body read)
/// unless the answer is HTTP 200 or not HTTP at all.
QCoro::Task<ByteStream> openStream(Profile profile, HttpRequest request, std::stop_token stop = {});

using StreamOpener = std::function<QCoro::Task<ByteStream>()>;

/// The one loop of every streamed reply: at the first iteration opens the stream (what opening
/// throws ends it), then feeds every line to the reader and yields the chunks it gives, in order,
/// then what it gives at the end. Throws what reading and the reader throw. A body that ends
/// before the reader saw its closing event, or whose connection is lost once open, ends the
/// stream with StreamCutError after the chunks that arrived, logged as a warning that names
/// `serviceName`.
QCoro::AsyncGenerator<AssistantStreamChunk> readStream(
    StreamOpener open, std::unique_ptr<LineReader> reader, QString serviceName);

/// A provider's whole streamed exchange: the request is made at the first iteration, then opened
/// with openStream and read with readStream.
QCoro::AsyncGenerator<AssistantStreamChunk> stream(Profile profile, std::function<HttpRequest()> makeRequest,
    std::unique_ptr<LineReader> reader, std::stop_token stop = {});

} // namespace ProviderClient
