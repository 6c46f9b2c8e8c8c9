// The line shown under the composer while the model starts a tool.
#pragma once

#include <QtCore/QString>

/// The progress label of a tool (exact, case-sensitive names); "Working…" for any other name.
[[nodiscard]] QString toolProgressLabel(const QString &toolName);
