// Writing a generated picture to the file the user chose.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ImageResultSave {

inline constexpr char16_t defaultFileName[] = u"Quorvel Image.png";

/// Writes `png` byte for byte to `path`, whole or not at all; the sentence to show when it failed.
[[nodiscard]] std::optional<QString> write(const QString &path, const QByteArray &png);

} // namespace ImageResultSave
