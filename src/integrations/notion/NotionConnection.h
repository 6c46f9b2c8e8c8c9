// The Notion section's controller: the shared connection controller with Notion's sign-in, token
// check, record and texts.
#pragma once

#include "integrations/ServiceConnection.h"

#include <functional>

namespace NotionConnection {

[[nodiscard]] QVariantMap texts();
/// `connected` runs after a confirmed connection (the settings reload the shared pages).
[[nodiscard]] ServiceConnection::Service service(std::function<void()> connected = {});
/// A controller that follows NotionWorkspace::shared().
[[nodiscard]] ServiceConnection *make(QObject *parent, std::function<void()> connected = {});

} // namespace NotionConnection
