/*
 * Uploads a recorded clip for transcription and returns the trimmed text, either from OpenAI with
 * a stored API key or from the app's own backend with the account's access token. Both routes read
 * the whole clip into memory, send it with the shared retry helper, and then check in order for a
 * missing HTTP status, a status other than 200 and an unusable body. Most failures are thrown as a
 * TranscriptionError that carries its sentence for the user; an unreadable clip and a backend
 * reply without text have exception types of their own.
 */
#include "dictation/TranscriptionClient.h"

#include "BuildConfig.h"
#include "account/DeviceIdentity.h"
#include "account/KeychainStore.h"
#include "account/PrivacyRedactor.h"
#include "base/Endpoints.h"
#include "base/json/JsonCoding.h"
#include "base/text/ForeignText.h"
#include "models/AccountTokenProvider.h"
#include "models/Transport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Bytes that are not valid UTF-8 give an empty string instead of replacement characters, so an
// error message leaves such a body out.
QString transcriptionBodyText(const QByteArray &body)
{
    return QByteArrayView(body).isValidUtf8() ? QString::fromUtf8(body) : QString();
}

QByteArray readClipBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ClipReadError(u"Couldn't read the recording: %1"_s.arg(file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
    // readAll() cannot report a failure itself and may return part of the file, so the error state
    // is checked before the bytes are used.
    if (file.error() != QFileDevice::NoError)
        throw ClipReadError(u"Couldn't read the recording: %1"_s.arg(file.errorString()).toStdString());
    return bytes;
}

// Without braces only hex digits and hyphens remain, so the value fits both a header and a
// multipart boundary without quoting.
QByteArray freshUpperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
}

// Name and value go in unescaped, which suits the fixed literals passed here. The empty line after
// the header separates it from the value.
void appendFormField(QByteArray &body, const QByteArray &boundary, const QByteArray &name, const QByteArray &value)
{
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    body += value + "\r\n";
}

// Turns a blank or whitespace-only transcript into the "No speech detected" error, so both routes
// return non-empty text or throw.
QString transcriptOrEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw TranscriptionError::of(TranscriptionError::Kind::empty);
    return trimmed;
}

// Builds a complete request for one token. The idempotency key is passed in and not made here, so
// that a second request with a new token can carry the same key. The body is the bare audio,
// unlike the multipart form sent to OpenAI.
HttpRequest managedTranscribeRequest(const QString &token, const QByteArray &idempotencyKey, const QByteArray &audio)
{
    HttpRequest request = HttpRequest::make(
        Endpoints::appending(Endpoints::shared().backend, u"functions/v1/transcribe"), "POST", audio);
    request.setHeader("Content-Type", "audio/m4a");
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader("apikey", QByteArray(BuildConfig::backendKey));
    request.setHeader("Idempotency-Key", idempotencyKey);
    KeychainStore::addDeviceHeaders(request.request);
    return request;
}

} // namespace

// `number` depends on the kind: seconds to wait for rateLimited, the status for http, and 0 for
// the kinds built directly in of().
TranscriptionError::TranscriptionError(Kind kind, int number, const QString &message)
    : m_kind(kind)
    , m_number(number)
    , m_message(message.toStdString())
{
}

TranscriptionError TranscriptionError::rateLimited(int seconds)
{
    return { Kind::rateLimited, seconds, u"Too many dictations at once \u2014 try again in %1s"_s.arg(seconds) };
}

// An empty or undecodable body leaves just the status, as in "Transcription failed (HTTP 500)".
// Otherwise the redacted body is appended with a bound of 200.
TranscriptionError TranscriptionError::http(int status, const QByteArray &body)
{
    QString message = u"Transcription failed (HTTP %1)"_s.arg(status);
    const QString text = transcriptionBodyText(body);
    if (!text.isEmpty()) {
        // Masked before it is cut, so a credential cannot slip through split in half.
        message += u" \u2014 "_s + ForeignText::bounded(PrivacyRedactor::redact(text), 200);
    }
    return { Kind::http, status, message };
}

TranscriptionError TranscriptionError::of(Kind kind)
{
    switch (kind) {
    case Kind::missingAPIKey:
        return { kind, 0, u"Add an OpenAI API key in Settings to use dictation"_s };
    case Kind::notSignedIn:
        return { kind, 0, u"Sign in to use dictation"_s };
    case Kind::clipTooLong:
        return { kind, 0, u"That recording is too long to transcribe \u2014 try a shorter one"_s };
    case Kind::temporarilyUnavailable:
        return { kind, 0, u"Dictation is temporarily unavailable. Try again shortly."_s };
    case Kind::badResponse:
        return { kind, 0, u"Transcription failed: unexpected response"_s };
    case Kind::empty:
        return { kind, 0, u"No speech detected"_s };
    case Kind::rateLimited:
        return rateLimited(60);
    case Kind::http:
        return http(0, {});
    }
    // Reached only by a value that no case handles. Leaving out `default` lets the compiler warn
    // when a new kind is missing from the switch.
    return { Kind::badResponse, 0, u"Transcription failed: unexpected response"_s };
}

namespace TranscriptionClient {

// `boundary` comes without its leading dashes and must equal the one in the Content-Type header.
// It must not occur inside the audio, which the caller ensures in practice with a random UUID.
// Asking for "text" makes the reply a plain transcript, which is why the caller parses no JSON.
QByteArray multipartBody(const QByteArray &boundary, const QByteArray &audio)
{
    QByteArray body;
    // The extra 512 bytes leave room for the form fields around the audio, so the large buffer
    // need not be regrown.
    body.reserve(audio.size() + 512);
    appendFormField(body, boundary, "model", "gpt-4o-mini-transcribe");
    appendFormField(body, boundary, "response_format", "text");
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"audio.m4a\"\r\n";
    body += "Content-Type: audio/m4a\r\n\r\n";
    body += audio;
    body += "\r\n";
    // The two dashes after the boundary mark the end of the form.
    body += "--" + boundary + "--\r\n";
    return body;
}

// Reads Retry-After as whole seconds: "30" gives 30. A missing value, an HTTP date or " 30" with a
// space fails the pattern and gives 60, and so does "99999999999", which matches the pattern but
// does not fit an int.
int retryAfterSeconds(const QByteArray &header)
{
    static const QRegularExpression whole(u"^[+-]?[0-9]+$"_s);
    const QString text = QString::fromLatin1(header);
    if (!whole.match(text).hasMatch())
        return 60;
    bool ok = false;
    const int seconds = text.toInt(&ok);
    return ok ? seconds : 60;
}

// Translates the backend's status into an error. A body that is not a JSON object leaves `code`
// empty, so a 503 is reported as temporarily unavailable only when the backend names that reason;
// other 503s fall through to the general HTTP error.
TranscriptionError managedFailure(const HttpResponse &response, const QByteArray &body)
{
    QString code;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        code = document.object().value(u"error"_s).toString();
    switch (response.status) {
    case 413:
        return TranscriptionError::of(TranscriptionError::Kind::clipTooLong);
    case 429:
        return TranscriptionError::rateLimited(retryAfterSeconds(response.header("Retry-After")));
    case 503:
        if (code == u"transcription_disabled"_s)
            return TranscriptionError::of(TranscriptionError::Kind::temporarilyUnavailable);
        break;
    default:
        break;
    }
    return TranscriptionError::http(response.status, body);
}

// The path is taken by value because a coroutine can outlive the caller's argument.
QCoro::Task<QString> transcribeWithOpenAI(QString path)
{
    // The organization key item wins; the plain item is read only when the first lookup finds
    // nothing. A missing key is reported before the clip is opened.
    std::optional<QString> key = KeychainStore::readString(KeychainStore::organizationKeyItem(u"openai"_s));
    if (!key)
        key = KeychainStore::readString(u"openai-api-key"_s);
    if (!key)
        throw TranscriptionError::of(TranscriptionError::Kind::missingAPIKey);
    const QByteArray audio = readClipBytes(path);
    // Kept in a variable because the body and the Content-Type header must name the same boundary.
    const QByteArray boundary = "quorvel-" + freshUpperUuid();

    HttpRequest request = HttpRequest::make(
        Endpoints::appending(Endpoints::shared().openAI, u"v1/audio/transcriptions"), "POST",
        multipartBody(boundary, audio));
    request.setHeader("Authorization", "Bearer " + key->toUtf8());
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);

    const HttpReply reply = co_await sendWithOneRetry(std::move(request));
    // Tested before the comparison with 200, which would otherwise report a reply without a status
    // as "HTTP 0".
    if (reply.response.status <= 0)
        throw TranscriptionError::of(TranscriptionError::Kind::badResponse);
    if (reply.response.status != 200)
        throw TranscriptionError::http(reply.response.status, reply.body);
    co_return transcriptOrEmpty(transcriptionBodyText(reply.body));
}

QCoro::Task<QString> transcribeManaged(QString path)
{
    // Read before the first co_await, so the file is not needed once this coroutine has suspended.
    const QByteArray audio = readClipBytes(path);
    const std::optional<QString> token = co_await AccountTokenProvider::shared().validAccessToken();
    if (!token)
        throw TranscriptionError::of(TranscriptionError::Kind::notSignedIn);
    // One key per call, shared by the first request and the one after a token refresh, so the
    // backend can recognise them as the same dictation.
    const QByteArray idempotencyKey = freshUpperUuid();

    HttpReply reply = co_await sendWithOneRetry(managedTranscribeRequest(*token, idempotencyKey, audio));
    // An expired token gets one refresh and one more request. If no new token comes, or the second
    // reply is a 401 too, that reply goes on to the checks below and ends as an HTTP error.
    if (reply.response.status == 401) {
        const std::optional<QString> refreshed = co_await AccountTokenProvider::shared().refreshedAccessToken();
        if (refreshed)
            reply = co_await sendWithOneRetry(managedTranscribeRequest(*refreshed, idempotencyKey, audio));
    }
    if (reply.response.status <= 0)
        throw TranscriptionError::of(TranscriptionError::Kind::badResponse);
    if (reply.response.status != 200)
        throw managedFailure(reply.response, reply.body);

    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    // The type is checked explicitly because toString() returns an empty string for a missing or
    // non-string field, which would then be reported as silence.
    if (!document.isObject() || !document.object().value(u"text"_s).isString())
        throw JsonDecodeError(u"text"_s);
    co_return transcriptOrEmpty(document.object().value(u"text"_s).toString());
}

} // namespace TranscriptionClient
