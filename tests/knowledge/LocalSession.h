// The private world of a knowledge test that talks to local servers: its own keyring, settings
// kept in a temporary folder, and one local server standing in for the chosen endpoints.
#pragma once

#include "support/FakeHttpServer.h"

#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "platform/PrivateKeyring.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <vector>

/// Starts `keyring` for this process, isolates the settings in `dir`, and starts `server` with each
/// of `entries` pointed at it. Empty when all went well, else what failed.
inline QString startLocalSession(KeyringTesting::PrivateKeyring &keyring, const QTemporaryDir &dir,
    std::unique_ptr<FakeHttpServer> &server, std::vector<std::unique_ptr<Endpoints::ScopedOverride>> &endpoints,
    std::initializer_list<QUrl Endpoints::*> entries)
{
    const QString failure = keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
    if (!failure.isEmpty())
        return failure;
    keyring.useForThisProcess();
    QStandardPaths::setTestModeEnabled(true);
    Settings::useIsolatedStorageForTests(dir.filePath(QStringLiteral("settings.json")));
    server = std::make_unique<FakeHttpServer>();
    if (!server->start())
        return QStringLiteral("The local server did not start.");
    for (QUrl Endpoints::*entry : entries)
        endpoints.push_back(std::make_unique<Endpoints::ScopedOverride>(entry, server->baseUrl()));
    return {};
}
