// The browser sign-in attempt and the enabled sign-in providers.
#include "account/AccountTexts.h"
#include "account/AuthManager.h"
#include "base/async/Cancellation.h"
#include "base/json/JsonCoding.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtGui/QDesktopServices>

using namespace Qt::StringLiterals;

QCoro::Task<void> AuthManager::loadOAuthProviders()
{
    if (!isBackendConfigured())
        co_return;
    QSet<SupabaseOAuth::Provider> providers;
    if (m_services.fetchEnabledProviders) {
        QPointer<AuthManager> self(this);
        const auto fetch = m_services.fetchEnabledProviders;
        auto task = fetch(AccountBackend::authBase(), m_services.publishableKey);
        providers = co_await task;
        if (!self)
            co_return;
    }
    setEnabledOAuthProviders(providers);
}

void AuthManager::signInWithGoogle()
{
    if (m_oauthAttempt)
        return;
    setErrorMessage(std::nullopt);
    setInfoMessage(std::nullopt);
    setOAuthProvider(SupabaseOAuth::Provider::google);
    const QUuid attempt = QUuid::createUuid();
    m_oauthAttempt = attempt;
    const QUrl authBase = AccountBackend::authBase();
    const QString key = m_services.publishableKey;
    m_oauthTask = TaskHandle::start([this, attempt, authBase, key](std::stop_token token) {
        return completeGoogleSignIn(attempt, authBase, key, std::move(token));
    });
}

void AuthManager::cancelGoogleSignIn()
{
    m_oauthTask.cancel();
    m_oauthTask = TaskHandle();
    setOAuthProvider(std::nullopt);
    m_oauthAttempt.reset();
}

void AuthManager::openInBrowser(const QUrl &url)
{
    const auto open = m_services.openURL;
    QMetaObject::invokeMethod(
        this,
        [open, url] {
            if (open)
                open(url);
            else
                QDesktopServices::openUrl(url);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> AuthManager::completeGoogleSignIn(QUuid attempt, QUrl authBase, QString key, std::stop_token token)
{
    QPointer<AuthManager> self(this);
    const auto isCurrent = [&] { return self && m_oauthAttempt == attempt; };
    try {
        if (!m_services.signInWithGoogle)
            throw AccountTransportError(AccountTransportError::Kind::other);
        const auto signIn = m_services.signInWithGoogle;
        auto task = signIn(authBase, key, token);
        const QByteArray bytes = co_await task;
        if (!self)
            co_return;
        const TokenResponse answer = TokenResponse::decode(bytes);
        if (!answer.access_token.isEmpty()) {
            const QString email = answer.user && answer.user->email ? *answer.user->email : QString();
            if (storeSession(answer, email, std::nullopt))
                co_await runProfileSteps();
            else if (isCurrent())
                setErrorMessage(AccountTexts::sessionNotStored);
        } else if (isCurrent()) {
            setErrorMessage(AccountTexts::googleNoSession);
        }
    } catch (const CancelledError &) {
    } catch (const AccountTransportError &) {
        if (isCurrent())
            setErrorMessage(AccountTexts::couldNotReachServer);
    } catch (const JsonDecodeError &) {
        if (isCurrent())
            setErrorMessage(AccountTexts::couldNotReachServer);
    } catch (const std::exception &error) {
        // The sign-in's own errors carry the sentence the user sees.
        if (isCurrent()) {
            const QString description = QString::fromUtf8(error.what());
            setErrorMessage(description.isEmpty() ? std::nullopt : std::optional<QString>(description));
        }
    } catch (...) {
        if (isCurrent())
            setErrorMessage(AccountTexts::couldNotReachServer);
    }
    if (!self)
        co_return;
    finishGoogleAttempt(attempt);
}

void AuthManager::finishGoogleAttempt(const QUuid &attempt)
{
    if (m_oauthAttempt != attempt)
        return;
    setOAuthProvider(std::nullopt);
    m_oauthAttempt.reset();
    m_oauthTask = TaskHandle();
}
