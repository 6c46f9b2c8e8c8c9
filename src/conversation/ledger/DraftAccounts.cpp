/*
 * Decides whether a draft may be sent by comparing the account fingerprint stored in its ledger
 * record with one computed at that moment. The identity behind the current fingerprint comes from
 * the keychain for e-mail and from a registered callback for Slack and Linear, so those callbacks
 * must be set before their drafts are checked. canSendDraft applies its tests in order and turns
 * to the alerts object only when the user has to be told or asked something.
 */
#include "conversation/ledger/DraftAccounts.h"

#include "conversation/ledger/ActionLedger.h"
#include "conversation/ledger/OutwardWriteError.h"

#include "account/KeychainStore.h"
#include "account/KeychainStoreRecords.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace {

// Created on first use, so a source can be registered whatever the order of static initialisation.
// The map has no lock: registering and looking up must not overlap on different threads.
QHash<int, DraftAccounts::IdentitySource> &draftIdentitySources()
{
    static QHash<int, DraftAccounts::IdentitySource> sources;
    return sources;
}

/// The address of the connected Google account, when the account may send mail.
std::optional<QString> googleSendingIdentity()
{
    const auto data = KeychainStore::readData(QString(KeychainStore::googleAccountItem));
    if (!data)
        return std::nullopt;
    const auto account = KeychainStore::GoogleAccount::fromJson(*data);
    if (!account)
        return std::nullopt;
    // Scopes are checked only when the account has a stored list of them. The list is split at
    // spaces and compared by ending, so an entry ending in /auth/gmail.send qualifies and
    // /auth/gmail.readonly does not.
    if (account->grantedScopes) {
        const QStringList scopes = account->grantedScopes->split(u' ', Qt::SkipEmptyParts);
        const bool maySend = std::any_of(scopes.cbegin(), scopes.cend(),
            [](const QString &scope) { return scope.endsWith(u"/auth/gmail.send"_s); });
        if (!maySend)
            return std::nullopt;
    }
    return account->email;
}

} // namespace

DraftSendAlerts::~DraftSendAlerts() = default;

QCoro::Task<void> DraftSendAlerts::showReconnectAccount()
{
    co_return;
}

// Answering false makes canSendDraft refuse the retry, so an action that may already have landed
// is not repeated without a user's word.
QCoro::Task<bool> DraftSendAlerts::confirmRetryAfterUncertainOutcome(QString)
{
    co_return false;
}

DraftSendAlerts &noDraftSendAlerts()
{
    static DraftSendAlerts alerts;
    return alerts;
}

namespace DraftAccounts {

QString uncertainText(const QString &serviceName)
{
    return u"The previous request may have succeeded. Check "_s + serviceName
        + u" for this exact action first to avoid creating a duplicate."_s;
}

// The exact text is hashed, with no trimming or case folding, so two spellings of one address give
// different fingerprints and count as different accounts.
QString fingerprintOf(const QString &identity)
{
    return QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A second call for the same service replaces the first source. Only those of Slack and Linear are
// ever consulted by `fingerprint`.
void setIdentitySource(ActionRecord::Service service, IdentitySource source)
{
    draftIdentitySources().insert(int(service), std::move(source));
}

std::optional<QString> fingerprint(ActionRecord::Service service)
{
    std::optional<QString> identity;
    switch (service) {
    case ActionRecord::Service::email:
        identity = googleSendingIdentity();
        break;
    case ActionRecord::Service::slack:
    case ActionRecord::Service::linear: {
        // Each service answers for its own account only.
        const IdentitySource source = draftIdentitySources().value(int(service));
        // An unregistered service yields an empty function, and calling that would throw; it is
        // treated as disconnected instead.
        if (source)
            identity = source();
        break;
    }
    case ActionRecord::Service::github:
    case ActionRecord::Service::notes:
    case ActionRecord::Service::tasks:
        break;
    }
    if (!identity)
        return std::nullopt;
    return fingerprintOf(*identity);
}

// `ledger` and `alerts` are held by reference while the coroutine is suspended, so both must
// outlive the returned task.
QCoro::Task<bool> canSendDraft(
    ActionLedger &ledger, std::optional<QUuid> id, ActionRecord::Service service, DraftSendAlerts &alerts)
{
    if (!id)
        co_return false;
    const auto record = ledger.record(*id);
    if (!record)
        co_return false;
    if (record->state == ActionRecord::State::completed || record->state == ActionRecord::State::cancelled
        || record->state == ActionRecord::State::submitting)
        co_return false;
    const auto now = fingerprint(service);
    // A record never bound to an account is handled like a mismatch, because nothing shows which
    // account made the draft.
    if (!now || !record->connectionID || *record->connectionID != *now) {
        auto showing = alerts.showReconnectAccount();
        co_await showing;
        co_return false;
    }
    // Reached only once the account matches, so nobody is asked about a retry that would be
    // refused anyway. Drafted, awaiting and failed records pass without a question.
    if (record->state != ActionRecord::State::uncertain)
        co_return true;
    auto asking = alerts.confirmRetryAfterUncertainOutcome(OutwardWrites::serviceCheckName(service));
    co_return co_await asking;
}

} // namespace DraftAccounts
