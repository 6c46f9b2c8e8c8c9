/*
 * Converts the user's records to and from JSON and turns typed destinations into addresses.
 * Reading goes through recordFields() for all three record types, so a malformed entry gives no
 * record instead of a half-filled one. Links and windows keep the typed text and parse it again
 * through ComposerDestinations::url() whenever a subtitle or the web check needs the address.
 */
#include "composer/ComposerVocabularyRecords.h"

using namespace Qt::StringLiterals;

namespace {

// QUuid writes lower-case digits, so the stored form is upper-cased here; recordFields() reads
// either case.
QString recordIdText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

/// The three text fields of a stored record; none when one is missing or not a text, or the id
/// is no UUID.
std::optional<std::tuple<QUuid, QString, QString>> recordFields(const QJsonObject &object, const QString &third)
{
    // A missing key gives an undefined value, which fails isString() just as a wrong type does.
    const QJsonValue id = object.value(u"id"_s);
    const QJsonValue name = object.value(u"name"_s);
    const QJsonValue rest = object.value(third);
    if (!id.isString() || !name.isString() || !rest.isString())
        return std::nullopt;
    // fromString() reports text it cannot parse as the null UUID.
    const QUuid uuid = QUuid::fromString(id.toString());
    if (uuid.isNull())
        return std::nullopt;
    return std::tuple { uuid, name.toString(), rest.toString() };
}

std::optional<QUrl> strictURL(const QString &text)
{
    // Strict mode refuses malformed text that QUrl's default tolerant mode would try to repair.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

QJsonObject AISkill::toJson() const
{
    return { { u"id"_s, recordIdText(id) }, { u"name"_s, name }, { u"instructions"_s, instructions } };
}

std::optional<AISkill> AISkill::fromJson(const QJsonObject &object)
{
    const auto fields = recordFields(object, u"instructions"_s);
    if (!fields)
        return std::nullopt;
    // The values are matched by position. Swapping the two text members of the struct would still
    // compile but exchange name and instructions.
    return AISkill { std::get<0>(*fields), std::get<1>(*fields), std::get<2>(*fields) };
}

namespace ComposerDestinations {

QString trimmedText(const QString &text)
{
    return text.trimmed();
}

std::optional<QUrl> url(const QString &typed)
{
    const QString text = trimmedText(typed);
    if (text.isEmpty())
        return std::nullopt;
    std::optional<QUrl> result = strictURL(text);
    if (!result || result->scheme().isEmpty())
        result = strictURL(u"https://"_s + text);
    if (!result)
        return std::nullopt;
    // Links run with the user's rights: local files, inline data and script are never destinations.
    const QString scheme = result->scheme().toLower();
    if (scheme == u"file" || scheme == u"data" || scheme == u"javascript")
        return std::nullopt;
    return result;
}

bool isWebURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace ComposerDestinations

QString UserZuzLink::subtitle() const
{
    const std::optional<QUrl> address = url();
    // An app link such as "notes:today" has an address but no host, and shows as "Open
    // notes:today".
    if (address && !address->host().isEmpty())
        return u"Open "_s + address->host();
    return u"Open "_s + urlString;
}

QJsonObject UserZuzLink::toJson() const
{
    return { { u"id"_s, recordIdText(id) }, { u"name"_s, name }, { u"urlString"_s, urlString } };
}

std::optional<UserZuzLink> UserZuzLink::fromJson(const QJsonObject &object)
{
    const auto fields = recordFields(object, u"urlString"_s);
    if (!fields)
        return std::nullopt;
    return UserZuzLink { std::get<0>(*fields), std::get<1>(*fields), std::get<2>(*fields) };
}

QString CopilotWindow::subtitle() const
{
    const std::optional<QUrl> address = url();
    if (address && !address->host().isEmpty())
        return u"Float "_s + address->host() + u" over your work"_s;
    return u"Float "_s + urlString;
}

bool CopilotWindow::isAllowedURL() const
{
    const std::optional<QUrl> address = url();
    // The check sees the completed address, so "example.com" passes as https, while "notes:today"
    // does not.
    return address && ComposerDestinations::isWebURL(*address);
}

QJsonObject CopilotWindow::toJson() const
{
    return { { u"id"_s, recordIdText(id) }, { u"name"_s, name }, { u"urlString"_s, urlString } };
}

std::optional<CopilotWindow> CopilotWindow::fromJson(const QJsonObject &object)
{
    const auto fields = recordFields(object, u"urlString"_s);
    if (!fields)
        return std::nullopt;
    return CopilotWindow { std::get<0>(*fields), std::get<1>(*fields), std::get<2>(*fields) };
}
