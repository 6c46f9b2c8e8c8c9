/*
 * Unlocks the default keyring collection through a chain of asynchronous D-Bus calls. The alias is
 * resolved to a path, that path is sent to Unlock, and a prompt is shown only if the reply does
 * not already list the collection as unlocked. Each step starts the next from its reply, and every
 * outcome goes through finish, which settles the state and emits the result.
 */
#include "platform/secrets/KeyringUnlock.h"

#include "platform/secrets/SecretsLogging.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>

using namespace Qt::StringLiterals;

namespace {

const QString serviceName = u"org.freedesktop.secrets"_s;
const QString servicePath = u"/org/freedesktop/secrets"_s;
const QString serviceInterface = u"org.freedesktop.Secret.Service"_s;
const QString promptInterface = u"org.freedesktop.Secret.Prompt"_s;

QDBusMessage serviceCall(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, servicePath, serviceInterface, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

KeyringUnlock::KeyringUnlock(QObject *parent)
    : QObject(parent)
{
}

KeyringUnlock::~KeyringUnlock()
{
    if (m_state == State::asking && !m_prompt.isEmpty()) {
        // Leaves no prompt on the screen for a request nobody waits for.
        QDBusConnection::sessionBus().send(
            QDBusMessage::createMethodCall(serviceName, m_prompt, promptInterface, u"Dismiss"_s));
    }
}

void KeyringUnlock::request()
{
    // Nothing sets the state back to idle, so another attempt needs a new object.
    if (m_state != State::idle)
        return;
    m_state = State::asking;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Emits `ended` before request returns, so connect to the signal first.
        finish(false, "no session bus");
        return;
    }
    // The watcher is a child of this object and goes with it, so no reply reaches a destroyed
    // request.
    auto *call = new QDBusPendingCallWatcher(bus.asyncCall(serviceCall(u"ReadAlias"_s, { u"default"_s })), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &KeyringUnlock::aliasRead);
}

void KeyringUnlock::aliasRead(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    // The service answers "/" when the alias has no collection, hence the test for a length of 1
    // or less.
    if (reply.isError() || reply.value().path().size() <= 1) {
        finish(false, "the Secret Service has no default collection");
        return;
    }
    m_collection = reply.value().path();
    QDBusMessage unlock
        = serviceCall(u"Unlock"_s, { QVariant::fromValue(QList<QDBusObjectPath> { QDBusObjectPath(m_collection) }) });
    auto *next = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(unlock), this);
    connect(next, &QDBusPendingCallWatcher::finished, this, &KeyringUnlock::unlockAnswered);
}

void KeyringUnlock::unlockAnswered(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const QDBusPendingReply<QList<QDBusObjectPath>, QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        finish(false, "the Secret Service refused to unlock");
        return;
    }
    // Collections that need no prompt are listed here, including one that was already open.
    for (const QDBusObjectPath &path : reply.argumentAt<0>()) {
        if (path.path() == m_collection) {
            finish(true, nullptr);
            return;
        }
    }
    const QString prompt = reply.argumentAt<1>().path();
    if (prompt.size() <= 1) {
        finish(false, "the Secret Service gave no prompt");
        return;
    }
    m_prompt = prompt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Subscribed before Prompt is called, otherwise a quick answer could be missed. The slot is
    // found by its text signature, so renaming it or changing its parameters must be repeated here
    // and in finish.
    if (!bus.connect(serviceName, m_prompt, promptInterface, u"Completed"_s, this,
            SLOT(promptCompleted(bool, QDBusVariant)))) {
        finish(false, "the prompt could not be followed");
        return;
    }
    // No parent window: the service places its prompt itself.
    auto *shown = new QDBusPendingCallWatcher(
        bus.asyncCall(QDBusMessage::createMethodCall(serviceName, m_prompt, promptInterface, u"Prompt"_s) << QString()),
        this);
    // Success only means the prompt call was accepted; the user's answer arrives through
    // promptCompleted.
    connect(shown, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *shownCall) {
        shownCall->deleteLater();
        if (shownCall->isError())
            finish(false, "the prompt could not be shown");
    });
    qCInfo(lcSecrets, "Asked the Secret Service to unlock the keyring.");
}

void KeyringUnlock::promptCompleted(bool dismissed, const QDBusVariant &)
{
    finish(!dismissed, dismissed ? "the prompt was dismissed" : nullptr);
}

void KeyringUnlock::finish(bool unlocked, const char *why)
{
    // The first outcome wins. A late error or signal after it is dropped, so `ended` is emitted at
    // most once.
    if (m_state != State::asking)
        return;
    m_state = unlocked ? State::unlocked : State::stayedLocked;
    // Empty when the request ended before a prompt was given, and then there is no subscription to
    // remove.
    if (!m_prompt.isEmpty()) {
        QDBusConnection::sessionBus().disconnect(serviceName, m_prompt, promptInterface, u"Completed"_s, this,
            SLOT(promptCompleted(bool, QDBusVariant)));
    }
    if (unlocked)
        qCInfo(lcSecrets, "The keyring is unlocked.");
    else
        qCInfo(lcSecrets, "The keyring stays locked: %s.", why);
    // Comes last, so receivers already see the final state().
    Q_EMIT ended(unlocked);
}
