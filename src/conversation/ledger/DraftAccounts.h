// Which connected account a draft belongs to, and the check made just before a draft is sent.
#pragma once

#include "conversation/ledger/ActionRecord.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <QCoroTask>

#include <functional>
#include <optional>

class ActionLedger;

/// @brief The two questions the pre-send check may ask the user. Asynchronous dialogs: the
/// answer arrives later, the event loop runs meanwhile (no nested modal loop).
class DraftSendAlerts {
public:
    virtual ~DraftSendAlerts();
    /// "Reconnect the original account" with its text and one OK button; resolves once dismissed.
    virtual QCoro::Task<void> showReconnectAccount();
    /// "Check the destination before retrying": true only for "I Checked — It Did Not Complete".
    virtual QCoro::Task<bool> confirmRetryAfterUncertainOutcome(QString serviceName);
};

/// The least implementation: shows nothing, and a retry after an uncertain outcome is not made.
[[nodiscard]] DraftSendAlerts &noDraftSendAlerts();

namespace DraftAccounts {

inline const QString reconnectTitle = QStringLiteral("Reconnect the original account");
inline const QString reconnectText = QStringLiteral(
    "This draft belongs to a different or disconnected account. Reconnect the account that created it before sending.");
inline const QString uncertainTitle = QStringLiteral("Check the destination before retrying");
/// "The previous request may have succeeded. Check <service> for this exact action first to avoid
/// creating a duplicate."
[[nodiscard]] QString uncertainText(const QString &serviceName);
inline const QString goBackButton = QStringLiteral("Go Back");
inline const QString checkedButton = QStringLiteral("I Checked — It Did Not Complete");

/// The lower-case hexadecimal SHA-256 of the identity's UTF-8 bytes.
[[nodiscard]] QString fingerprintOf(const QString &identity);

/// The identity of the account connected now for a service; none when it is not connected.
using IdentitySource = std::function<std::optional<QString>()>;
/// Slack and Linear register theirs when their connections are built; Google's (the e-mail
/// address of the "google-account" item, when it may send mail) is built in.
void setIdentitySource(ActionRecord::Service service, IdentitySource source);

/// The fingerprint of the account connected now for `service`, read afresh; none for services
/// without accounts and for a disconnected one.
[[nodiscard]] std::optional<QString> fingerprint(ActionRecord::Service service);

/// Whether the draft of ledger record `id` may be sent now: not when the record is missing,
/// finished or being sent (silently); not when it was made under another or a disconnected account
/// (after the reconnect alert); after an uncertain outcome only when the user says it did not
/// complete.
[[nodiscard]] QCoro::Task<bool> canSendDraft(
    ActionLedger &ledger, std::optional<QUuid> id, ActionRecord::Service service, DraftSendAlerts &alerts);

} // namespace DraftAccounts
