// Field insertion's accessibility elements over AT-SPI2.
#pragma once

#include "platform/insert/InsertPlatform.h"

#include <optional>
#include <utility>

namespace AtspiField {

/// The application element of a process, its calls bounded by `timeoutMs`; null when the process
/// exposes no accessible application.
[[nodiscard]] FieldElementPtr application(qint32 pid, int timeoutMs);

/// A menu item's key binding ("<Control>v", "Ctrl+Shift+V", or a "mnemonic;path;accelerator"
/// triple) as its key in lower case and its modifiers in the stored numbering: 0 for Control
/// alone (the shortcut key), plus 1 Shift, 2 Alt, 4 Super, 8 when Control is absent. Absent when
/// there is no accelerator.
[[nodiscard]] std::optional<std::pair<QString, qint64>> parseKeyBinding(const QString &binding);

} // namespace AtspiField
