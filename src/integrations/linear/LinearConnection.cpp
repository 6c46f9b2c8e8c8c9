/*
 * Drives the Linear settings section. Two coroutine tasks, a browser sign-in and a pasted-key
 * check, write a credential to the same keyring item, ask Linear who the viewer is and hand the
 * identity to the workspace. When that request fails, the earlier keyring content is put back
 * unless a disconnect came in between. The connection itself lives in the workspace, while this
 * object holds the phase, the key status and the entry form, and reports them through one
 * `changed` signal.
 */
#include "integrations/linear/LinearConnection.h"

#include "account/AccountTexts.h"
#include "account/KeychainStore.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearOAuth.h"
#include "integrations/linear/LinearTokenStore.h"
#include "integrations/linear/LinearWorkspace.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

// Sign-in and pasted key share this one item, so saving either kind of credential replaces the
// other.
const QString connectionTokenItem = QString(KeychainStore::linearTokenItem);

/// The credential as it was before a connect wrote it, so a failed connect can put it back.
struct SavedCredential {
    SecretRead before;

    // A value that was read is written back, and an item that did not exist is deleted again. With
    // any other read status the earlier content is unknown, so the keyring is left alone.
    void restore() const
    {
        if (before.status == SecretStatus::ok)
            KeychainStore::save(before.value, connectionTokenItem);
        else if (before.status == SecretStatus::notFound)
            KeychainStore::deleteItem(connectionTokenItem);
    }
};

} // namespace

LinearConnection::LinearConnection(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // isConnected and organizationName read straight from the workspace, so its changes have to be
    // passed on for their bindings to refresh.
    connect(&workspace(), &LinearWorkspace::changed, this, &LinearConnection::changed);
}

LinearConnection::~LinearConnection() = default;

LinearWorkspace &LinearConnection::workspace() const
{
    return m_deps.workspace ? *m_deps.workspace : LinearWorkspace::shared();
}

bool LinearConnection::isConnected() const
{
    return workspace().isConnected();
}

QString LinearConnection::organizationName() const
{
    return workspace().organizationNameText();
}

QString LinearConnection::signInPhaseText() const
{
    switch (m_phase) {
    case Phase::idle:
        return u"idle"_s;
    case Phase::waiting:
        return u"waiting"_s;
    case Phase::failed:
        return u"failed"_s;
    }
    return {};
}

QString LinearConnection::keyStatusText() const
{
    switch (m_keyStatus) {
    case KeyStatus::idle:
        return u"idle"_s;
    case KeyStatus::validating:
        return u"validating"_s;
    case KeyStatus::valid:
        return u"valid"_s;
    case KeyStatus::invalid:
        return u"invalid"_s;
    }
    return {};
}

bool LinearConnection::offersSignIn() const
{
    return m_deps.signInConfigured ? m_deps.signInConfigured() : LinearOAuth::isConfigured();
}

// Compares with the stored flag, not with showKeyEntry(), which is also true whenever sign-in is
// not offered.
void LinearConnection::setShowKeyEntry(bool show)
{
    if (show == m_showKeyEntry)
        return;
    m_showKeyEntry = show;
    Q_EMIT changed();
}

void LinearConnection::setKeyDraft(const QString &draft)
{
    if (draft == m_keyDraft)
        return;
    m_keyDraft = draft;
    Q_EMIT changed();
}

void LinearConnection::setKeyVisible(bool visible)
{
    if (visible == m_keyVisible)
        return;
    m_keyVisible = visible;
    Q_EMIT changed();
}

// The draft is emptied first because setKeyStatus emits `changed`, so one signal covers both.
void LinearConnection::clearLinearKeyDraft()
{
    m_keyDraft.clear();
    setKeyStatus(KeyStatus::idle);
}

void LinearConnection::useLinearSignIn()
{
    m_showKeyEntry = false;
    setKeyStatus(KeyStatus::idle);
}

QString LinearConnection::keyPlaceholder() const
{
    return QString(LinearClient::personalKeyPrefix) + u"…"_s;
}

// The keys are a contract with the shared connection section, so renaming one loses its text
// there. The property is declared CONSTANT, so no value here may depend on state that changes.
QVariantMap LinearConnection::texts() const
{
    QVariantMap map;
    map.insert(u"service"_s, u"Linear"_s);
    map.insert(u"connectedNote"_s,
        u"Issues, comments, and state changes are always shown to you on a card before anything reaches Linear."_s);
    map.insert(u"disconnectHelp"_s, u"Remove the Linear credentials from your keyring"_s);
    map.insert(u"waiting"_s, u"Waiting for you to approve Quorvel in the browser…"_s);
    map.insert(u"signInExplanation"_s,
        u"Opens your browser to approve Quorvel on your Linear workspace. It reads issues and, once you approve each one on a card, files issues and comments as you."_s);
    map.insert(u"connectLabel"_s, u"Connect Linear"_s);
    map.insert(u"pasteToken"_s, u"Paste an API key instead"_s);
    map.insert(u"useSignIn"_s, u"Use Linear sign-in instead"_s);
    map.insert(u"tokenTitle"_s, u"Personal API key"_s);
    map.insert(u"tokenPlaceholder"_s, keyPlaceholder());
    map.insert(u"tokenHelp"_s,
        u"Create a key at linear.app under Settings ▸ Security & access ▸ Personal API keys. A key reaches everything your own Linear account can, so prefer Linear sign-in if it's offered"_s);
    return map;
}

// Every phase change replaces the failure text. Callers that pass none clear it, so an old message
// does not outlive the failed phase.
void LinearConnection::setPhase(Phase phase, QString failure)
{
    m_phase = phase;
    m_signInFailure = std::move(failure);
    Q_EMIT changed();
}

void LinearConnection::setKeyStatus(KeyStatus status, QString failure)
{
    m_keyStatus = status;
    m_keyFailure = std::move(failure);
    Q_EMIT changed();
}

// The previous task is dropped before the phase turns to waiting, so two sign-ins do not compete
// for the keyring item. The lambda is no coroutine itself: it checks the QPointer and returns
// either runSignIn's task or an empty one.
void LinearConnection::connectLinear()
{
    m_signIn = TaskHandle();
    setPhase(Phase::waiting);
    QPointer<LinearConnection> self(this);
    m_signIn = TaskHandle::start([self](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->runSignIn(stop);
    });
}

QCoro::Task<void> LinearConnection::runSignIn(std::stop_token stop)
{
    QPointer<LinearConnection> self(this);
    // Compared again after a failure, to tell whether disconnectLinear ran while this task was
    // suspended.
    const quint64 disconnects = m_disconnects;
    // Stays empty until just before the keyring is written, so a failure in the browser step has
    // nothing to restore.
    std::optional<SavedCredential> saved;
    QString failure;
    bool cancelled = false;
    try {
        // Thrown inside the try block so that it ends in the failed phase like other errors.
        if (!offersSignIn())
            throw LinearOAuth::error(LinearOAuth::OAuthError::Kind::notConfigured);
        // The kit's brokered sign-in: the function's address, the account session, the start,
        // the browser and the poll.
        BrokeredSignIn::Environment kit = LinearOAuth::environment();
        kit.openBrowser = m_deps.openURL;
        const LinearOAuth::Grant grant = co_await BrokeredSignIn::signIn(LinearOAuth::row(), kit, stop);
        // The object may have been destroyed during the await, so no member may be touched before
        // this check.
        if (!self)
            co_return;
        KeychainStore::LinearAccount account;
        account.accessToken = grant.accessToken;
        account.refreshToken = grant.refreshToken;
        // Turns a lifetime in seconds into a point in time: 3600 becomes 3,600,000 ms from now.
        // The upper bound keeps the product at 1e15, which fits a qint64. Without a lifetime, no
        // expiry is stored.
        if (grant.expiresIn)
            account.expiresAt = LinearClient::clock().wallNow().addMSecs(qint64(std::clamp(*grant.expiresIn, 0.0, 1e12) * 1000));
        // Has to be read before the save below overwrites the item.
        saved = SavedCredential { KeychainStore::readItem(connectionTokenItem) };
        LinearTokenStore::shared().invalidate();
        KeychainStore::save(account.toJson(), connectionTokenItem);
        const LinearClient::Identity identity = co_await LinearClient::viewer(stop);
        if (!self)
            co_return;
        workspace().update(identity);
        setPhase(Phase::idle);
        co_return;
    } catch (const CancelledError &) {
        // Kept apart from other errors because a cancelled sign-in still restores the credential
        // but shows no failure.
        cancelled = true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // After a disconnect the credential stays deleted.
    if (saved && self && m_disconnects == disconnects)
        saved->restore();
    // Whoever cancelled has already set the phase: idle, or waiting for a newer sign-in. Setting
    // it to failed here would overwrite that.
    if (!self || cancelled)
        co_return;
    setPhase(Phase::failed, failure);
}

void LinearConnection::cancelLinearConnect()
{
    m_signIn = TaskHandle();
    setPhase(Phase::idle);
}

// The draft itself is left in place until Linear accepts the key, so a rejected key can be
// corrected in the field.
void LinearConnection::saveLinearKey()
{
    const QString key = m_keyDraft.trimmed();
    if (key.isEmpty())
        return;
    setKeyStatus(KeyStatus::validating);
    QPointer<LinearConnection> self(this);
    m_keyCheck = TaskHandle::start([self, key](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->runKeyCheck(key, stop);
    });
}

// The key is taken by value because the coroutine needs its own copy across the await. On success
// the draft is cleared and the status is valid; on failure the earlier credential returns and the
// status carries the error text.
QCoro::Task<void> LinearConnection::runKeyCheck(QString key, std::stop_token stop)
{
    QPointer<LinearConnection> self(this);
    const quint64 disconnects = m_disconnects;
    // A key that cannot be a header value is never stored or sent.
    if (LinearClient::hasControlCharacter(key)) {
        setKeyStatus(KeyStatus::invalid, LinearClient::LinearError::badToken().message());
        co_return;
    }
    const SavedCredential saved { KeychainStore::readItem(connectionTokenItem) };
    LinearTokenStore::shared().invalidate();
    // A personal key is stored in the same record as a sign-in, but without refresh token or
    // expiry. If the keyring refuses it, the check ends before any request to Linear.
    if (!KeychainStore::save(KeychainStore::LinearAccount { key, std::nullopt, std::nullopt }.toJson(), connectionTokenItem)) {
        setKeyStatus(KeyStatus::invalid, AccountTexts::keyNotStored);
        co_return;
    }
    QString failure;
    try {
        const LinearClient::Identity identity = co_await LinearClient::viewer(stop);
        if (!self)
            co_return;
        workspace().update(identity);
        m_keyDraft.clear();
        setKeyStatus(KeyStatus::valid);
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // A disconnect has already deleted the credential and set the status to idle, so neither may
    // be changed here.
    if (!self || m_disconnects != disconnects)
        co_return;
    saved.restore();
    setKeyStatus(KeyStatus::invalid, failure);
}

// The counter goes up before the tasks are dropped, so a task that unwinds afterwards sees the new
// count and does not restore its saved credential. The closing setPhase also clears the sign-in
// failure and emits `changed` once the other fields are reset.
void LinearConnection::disconnectLinear()
{
    ++m_disconnects;
    m_signIn = TaskHandle();
    m_keyCheck = TaskHandle();
    workspace().disconnect();
    m_keyDraft.clear();
    m_showKeyEntry = false;
    m_keyStatus = KeyStatus::idle;
    m_keyFailure.clear();
    setPhase(Phase::idle);
}

// The key check's handle is read only after the sign-in has ended, so a check started in the
// meantime is awaited too.
QCoro::Task<void> LinearConnection::idle() const
{
    co_await m_signIn.join();
    co_await m_keyCheck.join();
}
