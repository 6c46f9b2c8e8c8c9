#include "account/KeychainStoreRecords.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceEpochMs = 978'307'200'000LL;
// Far enough for any token expiry, well inside what QDateTime holds.
constexpr double maxReferenceSeconds = 1.0e11;

double referenceSeconds(const QDateTime &date)
{
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    seconds = std::clamp(seconds, -maxReferenceSeconds, maxReferenceSeconds);
    const auto ms = static_cast<qint64>(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(referenceEpochMs + ms, Qt::UTC);
}

// Reads the fields of one record; the first missing or mistyped field spoils the whole record.
class FieldReader {
public:
    explicit FieldReader(const QByteArray &json)
    {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        m_ok = error.error == QJsonParseError::NoError && document.isObject();
        m_object = document.object();
    }

    QString text(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (!value.isString())
            m_ok = false;
        return value.toString();
    }

    std::optional<QString> optionalText(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            m_ok = false;
            return std::nullopt;
        }
        return value.toString();
    }

    QDateTime date(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (!value.isDouble()) {
            m_ok = false;
            return {};
        }
        return dateFromReferenceSeconds(value.toDouble());
    }

    std::optional<QDateTime> optionalDate(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isDouble()) {
            m_ok = false;
            return std::nullopt;
        }
        return dateFromReferenceSeconds(value.toDouble());
    }

    [[nodiscard]] bool ok() const { return m_ok; }

private:
    QJsonObject m_object;
    bool m_ok = false;
};

void putOptional(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

void putOptional(QJsonObject &object, const QString &key, const std::optional<QDateTime> &value)
{
    if (value)
        object.insert(key, referenceSeconds(*value));
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

namespace KeychainStore {

QByteArray AuthSession::toJson() const
{
    QJsonObject object {
        { u"accessToken"_s, accessToken },
        { u"refreshToken"_s, refreshToken },
        { u"expiresAt"_s, referenceSeconds(expiresAt) },
        { u"email"_s, email },
        { u"userId"_s, userId },
    };
    putOptional(object, u"displayName"_s, displayName);
    return compact(object);
}

std::optional<AuthSession> AuthSession::fromJson(const QByteArray &json)
{
    FieldReader reader(json);
    if (!reader.ok())
        return std::nullopt;
    AuthSession session;
    session.accessToken = reader.text(u"accessToken"_s);
    session.refreshToken = reader.text(u"refreshToken"_s);
    session.expiresAt = reader.date(u"expiresAt"_s);
    session.email = reader.text(u"email"_s);
    session.userId = reader.text(u"userId"_s);
    session.displayName = reader.optionalText(u"displayName"_s);
    if (!reader.ok())
        return std::nullopt;
    return session;
}

QByteArray GoogleAccount::toJson() const
{
    QJsonObject object {
        { u"accessToken"_s, accessToken },
        { u"refreshToken"_s, refreshToken },
        { u"expiresAt"_s, referenceSeconds(expiresAt) },
        { u"email"_s, email },
    };
    putOptional(object, u"grantedScopes"_s, grantedScopes);
    return compact(object);
}

std::optional<GoogleAccount> GoogleAccount::fromJson(const QByteArray &json)
{
    FieldReader reader(json);
    if (!reader.ok())
        return std::nullopt;
    GoogleAccount account;
    account.accessToken = reader.text(u"accessToken"_s);
    account.refreshToken = reader.text(u"refreshToken"_s);
    account.expiresAt = reader.date(u"expiresAt"_s);
    account.email = reader.text(u"email"_s);
    account.grantedScopes = reader.optionalText(u"grantedScopes"_s);
    if (!reader.ok())
        return std::nullopt;
    return account;
}

QByteArray LinearAccount::toJson() const
{
    QJsonObject object { { u"accessToken"_s, accessToken } };
    putOptional(object, u"refreshToken"_s, refreshToken);
    putOptional(object, u"expiresAt"_s, expiresAt);
    return compact(object);
}

std::optional<LinearAccount> LinearAccount::fromJson(const QByteArray &json)
{
    FieldReader reader(json);
    if (!reader.ok())
        return std::nullopt;
    LinearAccount account;
    account.accessToken = reader.text(u"accessToken"_s);
    account.refreshToken = reader.optionalText(u"refreshToken"_s);
    account.expiresAt = reader.optionalDate(u"expiresAt"_s);
    if (!reader.ok())
        return std::nullopt;
    return account;
}

QByteArray GranolaAccount::toJson() const
{
    QJsonObject object {
        { u"accessToken"_s, accessToken },
        { u"clientID"_s, clientID },
        { u"tokenEndpoint"_s, tokenEndpoint },
        { u"resource"_s, resource },
    };
    putOptional(object, u"refreshToken"_s, refreshToken);
    putOptional(object, u"expiresAt"_s, expiresAt);
    putOptional(object, u"clientSecret"_s, clientSecret);
    putOptional(object, u"scope"_s, scope);
    return compact(object);
}

std::optional<GranolaAccount> GranolaAccount::fromJson(const QByteArray &json)
{
    FieldReader reader(json);
    if (!reader.ok())
        return std::nullopt;
    GranolaAccount account;
    account.accessToken = reader.text(u"accessToken"_s);
    account.refreshToken = reader.optionalText(u"refreshToken"_s);
    account.expiresAt = reader.optionalDate(u"expiresAt"_s);
    account.clientID = reader.text(u"clientID"_s);
    account.clientSecret = reader.optionalText(u"clientSecret"_s);
    account.tokenEndpoint = reader.text(u"tokenEndpoint"_s);
    account.resource = reader.text(u"resource"_s);
    account.scope = reader.optionalText(u"scope"_s);
    if (!reader.ok())
        return std::nullopt;
    return account;
}

} // namespace KeychainStore
