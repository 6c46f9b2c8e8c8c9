// The team rows the account backend's team functions answer with. Decoded only.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

// Common rules: keys are the backend's column names; unknown columns are ignored; a required key
// missing or not text makes the whole answer fail (JsonDecodeError); an optional one may be absent
// or null. A JSON null instead of the list is "no rows" (none).

/// @brief The signed-in user's row in a team.
struct OrganizationMembership {
    Q_GADGET
    Q_PROPERTY(QString org_id MEMBER org_id)
    Q_PROPERTY(QString org_name MEMBER org_name)
    /// "owner", "admin" or "member"; another text decodes and counts as a plain member.
    Q_PROPERTY(QString org_role MEMBER org_role)

public:
    QString org_id;
    QString org_name;
    QString org_role;

    friend bool operator==(const OrganizationMembership &, const OrganizationMembership &) = default;
};

/// @brief One member of the team.
struct OrganizationMember {
    Q_GADGET
    Q_PROPERTY(QString user_id MEMBER user_id)
    /// Empty when the backend gave none.
    Q_PROPERTY(QString email READ emailText)
    Q_PROPERTY(QString role MEMBER role)
    /// As the backend formats it; empty when none.
    Q_PROPERTY(QString joined_at READ joinedAtText)

public:
    QString user_id;
    std::optional<QString> email;
    QString role;
    std::optional<QString> joined_at;

    [[nodiscard]] QString emailText() const { return email.value_or(QString()); }
    [[nodiscard]] QString joinedAtText() const { return joined_at.value_or(QString()); }

    friend bool operator==(const OrganizationMember &, const OrganizationMember &) = default;
};

/// @brief An open invite; `token` is the code the invited person pastes.
struct OrganizationInvite {
    Q_GADGET
    Q_PROPERTY(QString token MEMBER token)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QString created_at READ createdAtText)
    Q_PROPERTY(QString expires_at READ expiresAtText)

public:
    QString token;
    QString email;
    QString role;
    std::optional<QString> created_at;
    std::optional<QString> expires_at;

    [[nodiscard]] QString createdAtText() const { return created_at.value_or(QString()); }
    [[nodiscard]] QString expiresAtText() const { return expires_at.value_or(QString()); }

    friend bool operator==(const OrganizationInvite &, const OrganizationInvite &) = default;
};

/// @brief One team-shared provider key; never leaves the store but as the keyring's input.
struct OrganizationKeyRow {
    QString provider; ///< any letter case
    QString api_key;
};

namespace OrganizationRecords {

/// Any JSON text, a bare string, number or null included; none when it does not parse.
[[nodiscard]] std::optional<QJsonValue> parseBareValue(const QByteArray &json);

/// Each decoder reads a JSON array of row objects; none for a JSON null. Throws JsonDecodeError
/// for anything else.
[[nodiscard]] std::optional<QList<OrganizationMembership>> decodeMemberships(const QByteArray &json);
[[nodiscard]] std::optional<QList<OrganizationMember>> decodeMembers(const QByteArray &json);
[[nodiscard]] std::optional<QList<OrganizationInvite>> decodeInvites(const QByteArray &json);
[[nodiscard]] std::optional<QList<OrganizationKeyRow>> decodeKeyRows(const QByteArray &json);

} // namespace OrganizationRecords

Q_DECLARE_METATYPE(OrganizationMembership)
Q_DECLARE_METATYPE(OrganizationMember)
Q_DECLARE_METATYPE(OrganizationInvite)
