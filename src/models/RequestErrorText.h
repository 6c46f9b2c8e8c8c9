// The sentences shown when a model request fails, and the rules for showing a provider's own words.
#pragma once

#include "models/TransportError.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <exception>
#include <optional>

/// @brief Who answered a failed request: the account backend's chat relay, or a provider by its
/// display name ("Anthropic", "OpenAI", "Google Gemini", "Perplexity", "DeepSeek").
struct ErrorService {
    enum class Kind { relay, provider };
    Kind kind = Kind::provider;
    /// The name the sentences use; "Quorvel" for the relay.
    QString name;

    [[nodiscard]] static ErrorService relay();
    [[nodiscard]] static ErrorService provider(QString displayName);
};

/// The sentence of a request sent once that got no answer (TransportError::Code::lostAfterSending):
/// it may have gone through, so the user checks `service` ("Slack", "Google Calendar") before
/// trying again.
[[nodiscard]] QString noAnswerText(const QString &service);
/// The sentence for a transport failure by its code; none for a cancellation.
[[nodiscard]] std::optional<QString> transportErrorText(TransportError::Code code);
/// The sentence for a failed request's error; none when it is no TransportError or a cancellation
/// (the caller then shows the error's own description, or nothing for a cancellation).
[[nodiscard]] std::optional<QString> transportErrorText(const std::exception_ptr &error);

/// The generic sentence for an HTTP error status from the service.
[[nodiscard]] QString statusErrorText(int status, const ErrorService &service);

/// The sentence for a failed answer: the body is masked first, then the provider's own message is
/// shown alone (when it tells the user what to do), beside the generic sentence, or not at all.
/// `body` is empty when the answer was not UTF-8. A 429 that names its wait (`retryAfter`, seconds)
/// says that wait instead of "a few seconds", and no message of the provider replaces it.
[[nodiscard]] QString providerErrorText(
    int status, const QString &body, const ErrorService &service, std::optional<int> retryAfter = std::nullopt);

/// The wait a reply's "retry-after" header asks for, in seconds: a whole number of seconds, or an
/// HTTP date later than `now`; none when the header is absent, empty, negative or unreadable.
/// At most a day.
[[nodiscard]] std::optional<int> retryAfterSeconds(QByteArrayView header, const QDateTime &now);

/// The provider's own error message in a body ("error.message", "error.detail", "error",
/// "message", "detail"), or none.
[[nodiscard]] std::optional<QString> providerMessage(const QString &body);
/// Whether a text reads as a sentence for people: more than one word, no braces, angle brackets,
/// tabs or line breaks.
[[nodiscard]] bool isReadableMessage(const QString &text);
/// Whether a provider's message is shown unchanged on its own: readable, short, not a server
/// failure, and pointing the user at something to do.
[[nodiscard]] bool isActionableProviderMessage(const QString &message, int status);

/// The message of a JSON error object ({"error": {"message": ...}}) inside an error's description,
/// else the description itself.
[[nodiscard]] QString errorMessageFromDescription(const std::exception &error);
[[nodiscard]] QString errorMessageFromDescription(const QString &description);

/// The sentence of a stalled reply stream.
[[nodiscard]] QString stallErrorText(int seconds, bool receivedAnything);
/// The sentence of a reply stream that ended before its closing event.
[[nodiscard]] QString cutErrorText(bool receivedAnything);
