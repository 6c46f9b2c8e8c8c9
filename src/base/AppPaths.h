// The application's data folders under the generic data location (~/.local/share, or the
// test-mode location while QStandardPaths::setTestModeEnabled(true) holds).
#pragma once

#include <QString>

namespace AppPaths {

/// "<data location>/pravel": the stores' files. Created with mode 0700 when missing.
/// Empty when it does not exist and cannot be created (logged once per call).
[[nodiscard]] QString dataDirectory();

/// "<data location>/Quorvel": the local beta-event log and its exports. Created like dataDirectory.
[[nodiscard]] QString betaDirectory();

/// The path of a file directly inside dataDirectory(), or empty when that folder is unavailable.
/// `fileName` is one path component (no "/", not "." or ".."); anything else gives empty.
[[nodiscard]] QString dataFile(const QString &fileName);

} // namespace AppPaths
