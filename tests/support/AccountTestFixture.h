#pragma once

#include "support/FakeAccountBackend.h"
#include "support/TestSessionGuard.h"

#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"

#include <QtCore/QJsonDocument>

#include <chrono>
#include <memory>

/// @brief The account under test: a real AuthManager on a manual clock, talking to a
/// FakeAccountBackend that the shared endpoint table points at. The keyring is the caller's: it
/// stores sessions there and wipes it when stopped, so it refuses to start, and wipes nothing,
/// outside a private test session (TestSessionGuard).
struct AccountTestFixture {
    std::unique_ptr<FakeAccountBackend> backend;
    std::unique_ptr<Endpoints::ScopedOverride> endpoint;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<AuthManager> auth;

    /// The request time limit in tests (driven by the manual clock).
    static constexpr std::chrono::seconds requestTimeout { 10 };

    [[nodiscard]] bool start()
    {
        if (!TestSessionGuard::allowSecrets())
            return false;
        backend = std::make_unique<FakeAccountBackend>();
        if (!backend->start())
            return false;
        endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::backend, backend->baseUrl());
        clock = std::make_unique<ManualClock>();
        AuthManager::Services services;
        services.clock = clock.get();
        services.publishableKey = FakeAccountBackend::publishableKey();
        services.requestTimeout = requestTimeout;
        services.appVersion = QStringLiteral("2.3.4");
        auth = std::make_unique<AuthManager>(std::move(services));
        return true;
    }

    void stop()
    {
        auth.reset();
        clock.reset();
        endpoint.reset();
        backend.reset();
        if (TestSessionGuard::secretsArePrivate())
            KeychainStore::deleteAll();
    }

    /// Signs a new backend user in directly (no profile steps): the stored session expires
    /// `secondsAhead` after the manual clock's now. The user's id.
    QString signIn(qint64 secondsAhead, const QString &email = QStringLiteral("ada@example.com"),
        const QString &name = QStringLiteral("Ada"))
    {
        const QString id = backend->addUser(email, QStringLiteral("secret1"), name);
        QJsonObject answer = backend->issueSession(id);
        answer.insert(QStringLiteral("expires_in"), secondsAhead);
        auth->storeSession(TokenResponse::decode(QJsonDocument(answer).toJson()), email, std::nullopt);
        return id;
    }

    [[nodiscard]] static std::optional<KeychainStore::AuthSession> stored() { return KeychainStore::loadAuthSession(); }
};
