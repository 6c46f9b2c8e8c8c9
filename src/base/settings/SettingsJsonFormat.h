// The QSettings file format of the user defaults: one JSON object of name → value.
#pragma once

#include <QSettings>

namespace SettingsJsonFormat {

/// The registered format (registered once, thread-safe).
[[nodiscard]] QSettings::Format format();

/// Encodes and decodes a settings key so that "/" and "\" in a name never make QSettings groups.
[[nodiscard]] QString encodedKey(const QString &name);
[[nodiscard]] QString decodedKey(const QString &key);

} // namespace SettingsJsonFormat
