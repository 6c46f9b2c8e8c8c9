// The role of an AT-SPI element, and what it allows to be read.
#pragma once

#include <QtCore/QString>

#include <atspi/atspi.h>

#include <optional>

namespace Atspi {

/// The element's role; empty when the role cannot be read (the call failed or timed out). Caller
/// holds the lock.
[[nodiscard]] std::optional<AtspiRole> roleOf(AtspiAccessible *accessible);

/// Whether an element's text (its value) may be read: never a password field's, and never when
/// the role is unknown, since the element may then be a password field.
[[nodiscard]] bool mayReadText(std::optional<AtspiRole> role);

/// A string libatspi handed over (freed here); empty for null.
[[nodiscard]] QString takeString(gchar *text);

} // namespace Atspi
