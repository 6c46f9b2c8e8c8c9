// How AuthManager reads the answers of the authentication service.
#include "account/AccountTexts.h"
#include "account/AuthError.h"
#include "account/AuthManager.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

void AuthManager::checkAuthResponse(const QByteArray &body, const AccountReply &reply)
{
    if (!reply.isHTTP)
        throw AuthError::message(AccountTexts::unexpectedResponse);
    if (reply.isSuccess())
        return;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AuthError::message(AccountTexts::somethingWentWrongWithStatus(reply.status));
    const QJsonObject object = document.object();

    QString message = AccountTexts::somethingWentWrong;
    for (const QString &key : { u"error_description"_s, u"msg"_s, u"message"_s, u"error"_s }) {
        const QJsonValue value = object.value(key);
        if (value.isString()) {
            message = value.toString();
            break;
        }
    }
    const QJsonValue code = object.value(u"error_code"_s);
    if (code.isString() && code.toString() == u"email_not_confirmed"_s)
        throw AuthError::emailNotConfirmed();
    if (message.toLower().contains(u"email not confirmed"_s))
        throw AuthError::emailNotConfirmed();
    throw AuthError::message(friendlyAuthMessage(message));
}

QString AuthManager::friendlyAuthMessage(const QString &message)
{
    const QString lower = message.toLower();
    if (lower.contains(u"invalid login credentials"_s))
        return AccountTexts::wrongCredentials;
    if (lower.contains(u"already registered"_s) || lower.contains(u"already been registered"_s))
        return AccountTexts::alreadyRegistered;
    if (lower.contains(u"password"_s) && lower.contains(u"should be"_s))
        return AccountTexts::passwordTooShort;
    if (message.isEmpty())
        return message;
    // The first character, which may be a surrogate pair.
    const qsizetype firstLength = message.at(0).isHighSurrogate() && message.size() > 1 ? 2 : 1;
    return message.left(firstLength).toUpper() + message.mid(firstLength);
}

std::optional<QString> AuthManager::userIdFromAccessToken(const QString &accessToken)
{
    const QStringList pieces = accessToken.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    QByteArray payload = pieces.at(1).toLatin1();
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded
        = QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue sub = document.object().value(u"sub"_s);
    if (!sub.isString())
        return std::nullopt;
    return sub.toString();
}

QString AuthManager::rawValue(FeedbackKind kind)
{
    return kind == FeedbackKind::issue ? u"issue"_s : u"feature"_s;
}

std::optional<AuthManager::FeedbackKind> AuthManager::feedbackKindFromRawValue(const QString &raw)
{
    if (raw == u"issue"_s)
        return FeedbackKind::issue;
    if (raw == u"feature"_s)
        return FeedbackKind::feature;
    return std::nullopt;
}
