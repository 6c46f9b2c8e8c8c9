// The role of an AT-SPI element, and what it allows to be read.
#pragma once

#include <QtCore/QString>

#include <atspi/atspi.h>

#include <optional>
#include <vector>

namespace Atspi {

/// The element's role; empty when the role cannot be read (the call failed or timed out). Caller
/// holds the lock.
[[nodiscard]] std::optional<AtspiRole> roleOf(AtspiAccessible *accessible);

/// Whether an element's text (its value) may be read: never a password field's, and never when
/// the role is unknown, since the element may then be a password field.
[[nodiscard]] bool mayReadText(std::optional<AtspiRole> role);

/// Whether the element's state set holds `state`. Caller holds the lock.
[[nodiscard]] bool hasState(AtspiAccessible *accessible, AtspiStateType state);

/// The element's children, each a reference the caller gives back. Caller holds the lock.
[[nodiscard]] std::vector<AtspiAccessible *> childrenOf(AtspiAccessible *accessible);

/// Gives each application's own connection a name, so that a call on it that times out is released
/// (see AtspiElement.cpp). A call to an application that answered over the bus until now can open
/// that connection as it ends: a read calls this between its calls. Caller holds the lock.
void nameApplicationConnections();

/// A string libatspi handed over (freed here); empty for null.
[[nodiscard]] QString takeString(gchar *text);

} // namespace Atspi
