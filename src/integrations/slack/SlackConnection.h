// The Slack section's controller: the shared connection controller with Slack's sign-in, token
// check, record and texts.
#pragma once

#include "integrations/ServiceConnection.h"

namespace SlackConnection {

/// The section's texts, for the shared section screen.
[[nodiscard]] QVariantMap texts();
/// The service description; `environment` reaches the account (tests pass theirs).
[[nodiscard]] ServiceConnection::Service service();
/// A controller that follows SlackWorkspace::shared().
[[nodiscard]] ServiceConnection *make(QObject *parent);

} // namespace SlackConnection
