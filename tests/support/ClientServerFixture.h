// The fixture of the network client tests: one private keyring for the whole test program and, for
// each test, a fresh local server that one service's address points at.
#pragma once

#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"

#include <QtCore/QString>

#include <memory>

namespace ClientTesting {

/// @code
///   ClientServerFixture m_net { &Endpoints::deepseek };
///   void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }
///   void init() { QVERIFY(m_net.startServer()); }
///   void cleanup() { m_net.stopServer(); }
///   ... m_net.server->on("POST", u"/chat/completions"_s).reply(...);
/// @endcode
class ClientServerFixture {
public:
    explicit ClientServerFixture(QUrl Endpoints::*entry)
        : m_entry(entry)
    {
    }

    /// Starts the private keyring and points this process at it; false (with failure()) when it
    /// cannot start.
    [[nodiscard]] bool startKeyring()
    {
        m_failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        if (!m_failure.isEmpty())
            return false;
        m_keyring.useForThisProcess();
        return true;
    }
    [[nodiscard]] const QString &failure() const { return m_failure; }
    [[nodiscard]] KeyringTesting::PrivateKeyring &keyring() { return m_keyring; }

    /// A fresh server, listening, with the service's address pointed at it.
    [[nodiscard]] bool startServer()
    {
        server = std::make_unique<FakeHttpServer>();
        if (!server->start())
            return false;
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(m_entry, server->baseUrl());
        return true;
    }
    /// Restores the address, ends the server and empties the keyring.
    void stopServer(bool wipeSecrets = true)
    {
        m_endpoint.reset();
        server.reset();
        if (wipeSecrets)
            KeychainStore::deleteAll();
    }

    std::unique_ptr<FakeHttpServer> server;

private:
    QUrl Endpoints::*m_entry;
    KeyringTesting::PrivateKeyring m_keyring;
    QString m_failure;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
};

} // namespace ClientTesting
