#include "integrations/ServiceConnection.h"

#include "account/KeychainStore.h"
#include "base/async/Cancellation.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

ServiceConnection::ServiceConnection(Service service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

ServiceConnection::~ServiceConnection() = default;

QString ServiceConnection::connectedName() const
{
    return m_service.connectedName ? m_service.connectedName().value_or(QString()) : QString();
}

bool ServiceConnection::offersSignIn() const
{
    return m_service.signInAvailable && m_service.signInAvailable();
}

void ServiceConnection::setShowTokenEntry(bool show)
{
    if (show == m_showTokenEntry)
        return;
    m_showTokenEntry = show;
    Q_EMIT changed();
}

void ServiceConnection::setTokenDraft(const QString &draft)
{
    if (draft == m_tokenDraft)
        return;
    m_tokenDraft = draft;
    Q_EMIT changed();
}

void ServiceConnection::store(const QString &token)
{
    if (m_service.saveToken)
        m_service.saveToken(token, m_service.tokenItem);
    else
        KeychainStore::saveString(token, m_service.tokenItem);
}

void ServiceConnection::forget()
{
    if (m_service.deleteToken)
        m_service.deleteToken(m_service.tokenItem);
    else
        KeychainStore::deleteItem(m_service.tokenItem);
}

void ServiceConnection::connectService()
{
    m_connectTask = TaskHandle();
    m_phase = u"awaitingBrowser"_s;
    m_failure.clear();
    Q_EMIT changed();
    QPointer<ServiceConnection> self(this);
    m_connectTask = TaskHandle::start([self](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->runConnect(std::move(stop));
    });
}

QCoro::Task<void> ServiceConnection::runConnect(std::stop_token stop)
{
    QPointer<ServiceConnection> self(this);
    bool stored = false;
    try {
        if (!m_service.signIn)
            throw std::runtime_error("This sign-in is not available in this build.");
        const QString token = co_await m_service.signIn(stop);
        throwIfCancelled(stop);
        if (!self)
            co_return;
        store(token);
        stored = true;
        if (m_service.confirm)
            co_await m_service.confirm(stop);
        throwIfCancelled(stop);
        if (!self)
            co_return;
        m_phase = u"idle"_s;
        Q_EMIT changed();
    } catch (const CancelledError &) {
        // A cancelled connect takes back the token it stored.
        if (self && stored)
            forget();
        if (self) {
            m_phase = u"idle"_s;
            Q_EMIT changed();
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        forget();
        m_phase = u"failed"_s;
        m_failure = QString::fromUtf8(error.what());
        Q_EMIT changed();
    }
}

void ServiceConnection::cancelConnect()
{
    m_connectTask = TaskHandle();
    m_phase = u"idle"_s;
    Q_EMIT changed();
}

void ServiceConnection::saveToken()
{
    const QString token = m_tokenDraft.trimmed();
    if (token.isEmpty())
        return;
    m_tokenStatus = u"validating"_s;
    m_tokenMessage.clear();
    Q_EMIT changed();
    QPointer<ServiceConnection> self(this);
    m_tokenTask = TaskHandle::start([self, token](std::stop_token) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->runTokenCheck(token);
    });
}

QCoro::Task<void> ServiceConnection::runTokenCheck(QString token)
{
    QPointer<ServiceConnection> self(this);
    try {
        store(token);
        if (m_service.confirm)
            co_await m_service.confirm({});
        if (!self)
            co_return;
        m_tokenDraft.clear();
        m_tokenStatus = u"valid"_s;
        Q_EMIT changed();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        forget();
        m_tokenStatus = u"invalid"_s;
        m_tokenMessage = QString::fromUtf8(error.what());
        Q_EMIT changed();
    }
}

void ServiceConnection::clearTokenDraft()
{
    m_tokenDraft.clear();
    m_tokenStatus = u"idle"_s;
    m_tokenMessage.clear();
    Q_EMIT changed();
}

void ServiceConnection::useSignIn()
{
    m_showTokenEntry = false;
    m_tokenStatus = u"idle"_s;
    m_tokenMessage.clear();
    Q_EMIT changed();
}

void ServiceConnection::disconnectService()
{
    m_connectTask = TaskHandle();
    if (m_service.disconnect)
        m_service.disconnect();
    m_tokenDraft.clear();
    m_showTokenEntry = false;
    m_tokenStatus = u"idle"_s;
    m_tokenMessage.clear();
    m_phase = u"idle"_s;
    m_failure.clear();
    Q_EMIT changed();
}
