// The seven Google tools as the model is offered them, which of them a turn gets, the prompt
// section that goes with them and the notes for a turn that cannot use them.
#pragma once

#include "context/screen/ServiceMentions.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <optional>
#include <set>

namespace GoogleToolLogic {

enum class GoogleToolName {
    listCalendarEvents,
    createCalendarEvent,
    updateCalendarEvent,
    deleteCalendarEvent,
    sendEmail,
    searchEmail,
    readEmail,
};

/// The seven names in enumeration order.
[[nodiscard]] const QStringList &toolNames();
[[nodiscard]] std::optional<GoogleToolName> toolNameFromRaw(const QString &name);
[[nodiscard]] QString rawToolName(GoogleToolName name);
[[nodiscard]] GoogleToolArea toolArea(GoogleToolName name);

/// The web host the prompt forbids links to.
inline constexpr QLatin1String gmailWebHost { "mail.google.com" };
/// The sender domain of the search examples.
inline constexpr QLatin1String exampleSenderDomain { "example.com" };
/// The account label when no Google account is stored.
inline constexpr QLatin1String noSenderLabel { "No Gmail sender connected; reading local mail" };

/// A Google account is stored and reads.
[[nodiscard]] bool hasGoogleAccount();
[[nodiscard]] std::optional<QString> connectedAccountEmail();
/// The local mail store is ready.
[[nodiscard]] bool canReadLocalMail();
/// An account is stored and its scopes do not lack Gmail send.
[[nodiscard]] bool canSendMail();
/// Calendar with an account; mail when mail can be read or sent.
[[nodiscard]] std::set<GoogleToolArea> availableAreas();

/// The specifications of the areas' tools, in enumeration order, without send_email unless
/// `canSend` and without the reading tools unless `canRead`.
[[nodiscard]] QList<QJsonObject> toolSpecs(const std::set<GoogleToolArea> &areas, bool canRead, bool canSend);
/// "", "a", "a and b", "a, b, and c".
[[nodiscard]] QString joinedList(const QStringList &items);
/// The system-context section: who is connected, what the tools can do, the local time and the rules.
[[nodiscard]] QString promptSection(const QString &accountLabel, const std::set<GoogleToolArea> &areas,
    const QDateTime &now, const QTimeZone &zone, bool canRead, bool canSend);
/// For a model that may not receive account data; none for no areas.
[[nodiscard]] std::optional<QString> modelNotAllowedNote(const std::set<GoogleToolArea> &areas);
/// For a turn that asks about Google with nothing connected; none for no areas.
[[nodiscard]] std::optional<QString> notConnectedNote(const std::set<GoogleToolArea> &areas);

} // namespace GoogleToolLogic
