#include "models/RequestErrorText.h"

#include "account/PrivacyRedactor.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

ErrorService ErrorService::relay()
{
    return { Kind::relay, u"Quorvel"_s };
}

ErrorService ErrorService::provider(QString displayName)
{
    return { Kind::provider, std::move(displayName) };
}

std::optional<QString> transportErrorText(TransportError::Code code)
{
    using Code = TransportError::Code;
    switch (code) {
    case Code::notConnected:
        return u"You're offline. Reconnect and send it again."_s;
    case Code::connectionLost:
        return u"The connection dropped twice while sending that. Check your network, then send it again."_s;
    case Code::timedOut:
        return u"That request timed out. The service may be slow right now — send it again, or switch models in the picker."_s;
    case Code::cannotFindHost:
    case Code::cannotConnectToHost:
        return u"Couldn't reach the service. Check your network or VPN, then send it again."_s;
    case Code::secureConnectionFailed:
        return u"The secure connection failed. This is usually a VPN, proxy, or clock problem on this computer."_s;
    case Code::cancelled:
        return std::nullopt;
    case Code::tooLarge:
        return u"The response was too large to read."_s;
    case Code::redirectedElsewhere:
        return u"The service tried to send that request on to another address, so it was stopped there and your sign-in stayed with the service."_s;
    case Code::lostAfterSending:
        return noAnswerText(u"the service"_s);
    case Code::other:
        break;
    }
    return u"Couldn't complete that request over the network. Send it again."_s;
}

QString noAnswerText(const QString &service)
{
    return u"No answer came back from "_s % service % u", so that may have gone through. Check "_s % service
        % u" before trying again."_s;
}

std::optional<QString> transportErrorText(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const TransportError &transport) {
        return transportErrorText(transport.code());
    } catch (...) {
        return std::nullopt;
    }
}

QString statusErrorText(int status, const ErrorService &service)
{
    const QString &p = service.name;
    const bool relay = service.kind == ErrorService::Kind::relay;
    switch (status) {
    case 400:
        return p % u" rejected the request. Try rephrasing, or start a new conversation if this keeps happening."_s;
    case 401:
    case 403:
        if (relay)
            return u"Quorvel couldn't verify your account's access. Open Settings ▸ Account to refresh it, then try again."_s;
        return p % u" rejected your API key. Check it in Settings ▸ AI — it may have been revoked or rotated."_s;
    case 402:
        if (!relay)
            return u"Your "_s % p % u" account is out of credit. Add funds there, then try again."_s;
        break;
    case 404:
        return p % u" doesn't recognise that model. Pick a different one from the model menu."_s;
    case 408:
        return u"The request to "_s % p % u" timed out. Try again — a shorter prompt is more likely to get through."_s;
    case 413:
        return u"That request is too large for "_s % p
            % u". Start a new conversation or detach a file, then try again."_s;
    case 429:
        if (relay)
            return u"Managed requests are being rate limited right now. Wait a moment and try again."_s;
        return p % u" is rate limiting your API key. Wait a few seconds and try again."_s;
    case 500:
    case 502:
    case 503:
    case 504:
        return p % u" is having trouble right now ("_s % QString::number(status)
            % u"). This isn't something you did — wait a moment and try again."_s;
    default:
        break;
    }
    return u"The request to "_s % p % u" failed ("_s % QString::number(status) % u"). Wait a moment and try again."_s;
}

namespace {

// A JSON string member, trimmed, when it is not empty afterwards.
std::optional<QString> trimmedText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> providerMessage(const QString &body)
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (trimmed.size() <= 120 && isReadableMessage(trimmed))
            return trimmed;
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue error = object.value(u"error"_s);
    if (error.isObject()) {
        const QJsonObject inner = error.toObject();
        if (auto message = trimmedText(inner, u"message"_s))
            return message;
        if (auto detail = trimmedText(inner, u"detail"_s))
            return detail;
    }
    const std::optional<QString> topError = trimmedText(object, u"error"_s);
    if (topError && isReadableMessage(*topError))
        return topError;
    if (auto message = trimmedText(object, u"message"_s))
        return message;
    if (auto detail = trimmedText(object, u"detail"_s))
        return detail;
    return topError;
}

bool isReadableMessage(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c == u'{' || c == u'}' || c == u'<' || c == u'>' || c == u'\n' || c == u'\r' || c == u'\t')
            return false;
    }
    return text.split(u' ', Qt::SkipEmptyParts).size() > 1;
}

bool isActionableProviderMessage(const QString &message, int status)
{
    if ((status >= 500 && status <= 599) || message.size() > 220 || !isReadableMessage(message))
        return false;
    static const std::array<QLatin1String, 13> phrases { "settings"_L1, "sign in"_L1, "sign out"_L1, "log in"_L1,
        "try again"_L1, "resets"_L1, "reset tomorrow"_L1, "resets tomorrow"_L1, "upgrade"_L1, "add your own"_L1,
        "add funds"_L1, "wait a"_L1, "contact support"_L1 };
    const QString lower = message.toLower();
    for (const QLatin1String phrase : phrases) {
        if (lower.contains(phrase))
            return true;
    }
    return false;
}

namespace {

// "Wait 30 seconds", "Wait 1 second", "Wait about 3 minutes".
QString waitPhrase(int seconds)
{
    if (seconds < 120)
        return u"Wait "_s % QString::number(seconds) % (seconds == 1 ? u" second"_s : u" seconds"_s);
    return u"Wait about "_s % QString::number((seconds + 59) / 60) % u" minutes"_s;
}

} // namespace

std::optional<int> retryAfterSeconds(QByteArrayView header, const QDateTime &now)
{
    constexpr qint64 day = 24 * 3600;
    const QByteArray text = header.trimmed().toByteArray();
    if (text.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qint64 seconds = text.toLongLong(&isNumber);
    if (isNumber)
        return seconds < 0 ? std::nullopt : std::optional<int>(int(std::min(seconds, day)));
    // An HTTP date ends in "GMT", which the RFC 2822 reader wants as an offset.
    QString dateText = QString::fromLatin1(text);
    if (dateText.endsWith(u" GMT"_s))
        dateText = dateText.chopped(4) + u" +0000"_s;
    const QDateTime date = QDateTime::fromString(dateText, Qt::RFC2822Date);
    if (!date.isValid())
        return std::nullopt;
    const qint64 ahead = now.secsTo(date);
    return ahead > 0 ? std::optional<int>(int(std::min(ahead, day))) : std::nullopt;
}

QString providerErrorText(int status, const QString &body, const ErrorService &service, std::optional<int> retryAfter)
{
    const QString masked = PrivacyRedactor::redact(body);
    const std::optional<QString> message = providerMessage(masked);
    const bool namesItsWait = status == 429 && retryAfter && service.kind == ErrorService::Kind::provider;
    const QString generic = namesItsWait
        ? service.name % u" is rate limiting your API key. "_s % waitPhrase(*retryAfter) % u" and try again."_s
        : statusErrorText(status, service);
    if (!message)
        return generic;
    if (isActionableProviderMessage(*message, status) && !namesItsWait)
        return *message;
    if ((status >= 500 && status <= 599) || *message == generic || message->size() > 120)
        return generic;
    if (isReadableMessage(*message)) {
        QString shown = *message;
        while (shown.endsWith(u'.'))
            shown.chop(1);
        return generic % u" ("_s % shown % u')';
    }
    return generic;
}

QString errorMessageFromDescription(const QString &description)
{
    const qsizetype brace = description.indexOf(u'{');
    if (brace < 0)
        return description;
    const QJsonDocument document = QJsonDocument::fromJson(description.mid(brace).toUtf8());
    const QJsonValue error = document.object().value(u"error"_s);
    if (error.isObject()) {
        const QJsonValue message = error.toObject().value(u"message"_s);
        if (message.isString() && !message.toString().isEmpty())
            return message.toString();
    }
    return description;
}

QString errorMessageFromDescription(const std::exception &error)
{
    return errorMessageFromDescription(QString::fromUtf8(error.what()));
}

QString stallErrorText(int seconds, bool receivedAnything)
{
    if (receivedAnything)
        return u"The response stopped partway through — nothing more arrived for "_s % QString::number(seconds)
            % u" seconds. Send it again to get the rest."_s;
    return u"No response came back after "_s % QString::number(seconds)
        % u" seconds. Check your connection and try again, or pick a different model."_s;
}

QString cutErrorText(bool receivedAnything)
{
    if (receivedAnything)
        return u"The response stopped partway through — the connection closed before it was finished. Send it again to get the rest."_s;
    return u"The connection closed before a response came back. Check your connection and try again, or pick a different model."_s;
}
