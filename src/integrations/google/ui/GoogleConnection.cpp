/*
 * Runs the Google sign-in as a cancellable task and reports it to QML through phase, failure text
 * and account e-mail. connectGoogle starts runSignIn, which waits for the browser flow, stores the
 * account in the keyring and then publishes the address; setPhase ends each outcome that still has
 * an object to report to. The keyring item is the lasting record: the constructor restores the
 * address from it, canSendMail reads it afresh, and disconnectGoogle deletes it. The local mail
 * status is separate and depends on the home directory and the stored folder setting.
 */
#include "GoogleConnection.h"

#include "account/KeychainStore.h"
#include "base/async/Cancellation.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/google/GoogleClient.h"
#include "integrations/google/GoogleDataDisclosure.h"
#include "integrations/google/GoogleOAuth.h"
#include "platform/mail/LocalMailStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString googleItem = QString(KeychainStore::googleAccountItem);

} // namespace

GoogleConnection::GoogleConnection(QObject *parent)
    : QObject(parent)
{
    if (const auto account = GoogleClient::storedAccount())
        m_accountEmail = account->email;
    refreshLocalMailStatus();
}

GoogleConnection::~GoogleConnection()
{
    m_signIn.cancel();
}

QVariantList GoogleConnection::noticeItems() const
{
    return GoogleDataDisclosure::noticeItems();
}

QStringList GoogleConnection::noticeCommitments() const
{
    return GoogleDataDisclosure::commitments();
}

QString GoogleConnection::noticePolicy() const
{
    return GoogleDataDisclosure::policyMarkdown();
}

bool GoogleConnection::configured() const
{
    return GoogleOAuth::isConfigured();
}

bool GoogleConnection::canSendMail() const
{
    // An empty optional compares unequal to false, so an undetermined scope counts as not able to
    // send.
    return GoogleOAuth::lacksMailSendScope(GoogleClient::storedAccount()) == std::optional<bool>(false);
}

// `failure` defaults to empty, so a phase set without a message also clears the one left by an
// earlier failed attempt.
void GoogleConnection::setPhase(const QString &phase, const QString &failure)
{
    m_phase = phase;
    m_failure = failure;
    Q_EMIT changed();
}

void GoogleConnection::connectGoogle()
{
    m_signIn.cancel();
    setPhase(u"awaitingBrowser"_s);
    QPointer<GoogleConnection> self(this);
    // The task holds a QPointer instead of `this`. If the object is gone when the task starts, an
    // empty coroutine satisfies the return type.
    m_signIn = TaskHandle::start([self](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->runSignIn(std::move(stop));
    });
}

QCoro::Task<void> GoogleConnection::runSignIn(std::stop_token stop)
{
    QPointer<GoogleConnection> self(this);
    std::optional<KeychainStore::GoogleAccount> account;
    QString failure;
    bool cancelled = false;
    try {
        account = co_await GoogleOAuth::signIn(stop);
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The object may have been destroyed during the wait, so this check must precede any use of a
    // member.
    if (!self)
        co_return;
    // A stop that arrives as the sign-in succeeds also counts as a cancel: the account is dropped
    // here, before anything is saved.
    if (cancelled || stop.stop_requested()) {
        setPhase(u"idle"_s);
        co_return;
    }
    if (!account) {
        setPhase(u"failed"_s, failure);
        co_return;
    }
    // Connected means stored: a keyring that refuses the record leaves nothing connected.
    if (!KeychainStore::save(account->toJson(), googleItem)) {
        setPhase(u"failed"_s,
            u"Your Google sign-in couldn't be saved to the keyring, so nothing was connected. Unlock the keyring and try connecting again."_s);
        co_return;
    }
    m_accountEmail = account->email;
    setPhase(u"idle"_s);
    refreshLocalMailStatus();
}

void GoogleConnection::cancelConnect()
{
    m_signIn.cancel();
    m_signIn = {};
    setPhase(u"idle"_s);
}

void GoogleConnection::disconnectGoogle()
{
    m_signIn.cancel();
    // The account is read before the item is deleted, since its refresh token is needed for the
    // revocation below.
    const auto account = GoogleClient::storedAccount();
    KeychainStore::deleteItem(googleItem);
    m_accountEmail.clear();
    setPhase(u"idle"_s);
    if (account) {
        const QString token = account->refreshToken;
        // Not waited for and never reported: the keyring item is gone either way.
        QCoro::connect(GoogleOAuth::revoke(token), QCoreApplication::instance(), [] {});
    }
}

void GoogleConnection::refreshLocalMailStatus()
{
    // A missing or unconvertible setting becomes an empty root, and availability decides what that
    // means.
    const QString root = Settings::convert<QString>(Settings::shared().storedValue(SettingsKeys::localMailRoot))
                             .value_or(QString());
    switch (LocalMailStore::availability(QDir::homePath(), root).kind) {
    case LocalMailStore::Availability::Kind::ready:
        m_localMailStatus = u"ready"_s;
        break;
    case LocalMailStore::Availability::Kind::accessDenied:
        m_localMailStatus = u"accessDenied"_s;
        break;
    case LocalMailStore::Availability::Kind::notConfigured:
        m_localMailStatus = u"notConfigured"_s;
        break;
    }
    Q_EMIT changed();
}

void GoogleConnection::chooseMailFolder(const QUrl &folder)
{
    // A URL that is not a local file is ignored; the stored folder and the status stay as they
    // were.
    if (!folder.isLocalFile())
        return;
    Settings::shared().setStoredValue(SettingsKeys::localMailRoot, QVariant(folder.toLocalFile()));
    refreshLocalMailStatus();
}
