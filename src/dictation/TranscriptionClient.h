// Cloud transcription of a recorded clip: OpenAI's transcription endpoint with the team's or the
// user's key, or the account backend's "transcribe" function for the signed-in user.
#pragma once

#include "models/HttpTypes.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <stdexcept>
#include <string>

/// @brief A cloud transcription that gave no text; `what()` is the sentence for the user.
class TranscriptionError : public std::exception {
public:
    enum class Kind { rateLimited, http, missingAPIKey, notSignedIn, clipTooLong, temporarilyUnavailable, badResponse, empty };

    [[nodiscard]] static TranscriptionError rateLimited(int seconds);
    /// The body's excerpt is masked before it is kept.
    [[nodiscard]] static TranscriptionError http(int status, const QByteArray &body);
    [[nodiscard]] static TranscriptionError of(Kind kind);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_number; }
    [[nodiscard]] int retryAfterSeconds() const { return m_number; }
    [[nodiscard]] QString description() const { return QString::fromStdString(m_message); }
    [[nodiscard]] const char *what() const noexcept override { return m_message.c_str(); }

private:
    TranscriptionError(Kind kind, int number, const QString &message);

    Kind m_kind;
    int m_number = 0;
    std::string m_message;
};

/// @brief A clip that could not be read; `what()` says which and why.
class ClipReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace TranscriptionClient {

/// The OpenAI upload body: model "gpt-4o-mini-transcribe", response_format "text", then the
/// clip as "audio.m4a".
[[nodiscard]] QByteArray multipartBody(const QByteArray &boundary, const QByteArray &audio);
/// The backend's error reply mapped to its error (413, 429 with Retry-After, 503
/// transcription_disabled, else http).
[[nodiscard]] TranscriptionError managedFailure(const HttpResponse &response, const QByteArray &body);
/// A whole decimal number of seconds in "Retry-After" (optional sign, digits only), else 60.
[[nodiscard]] int retryAfterSeconds(const QByteArray &header);

/// The transcript of the m4a clip at `path` through OpenAI, trimmed. Throws TranscriptionError,
/// ClipReadError or TransportError.
QCoro::Task<QString> transcribeWithOpenAI(QString path);
/// The transcript through the account backend, trimmed; one refresh and one repeat with the same
/// idempotency key after a 401. Throws TranscriptionError, ClipReadError, JsonDecodeError or
/// TransportError. Main thread.
QCoro::Task<QString> transcribeManaged(QString path);

} // namespace TranscriptionClient
