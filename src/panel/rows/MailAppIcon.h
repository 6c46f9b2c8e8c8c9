// The icon of the desktop's mail application (the handler of mailto links), for the mail source's mark.
#pragma once

#include <QImage>

#include <optional>

namespace MailAppIcon {

/// Looked up once per process and kept, absence too; main thread.
[[nodiscard]] const std::optional<QImage> &icon();
/// The lookup itself: the icon of the default mailto handler's desktop entry at `size` pixels.
[[nodiscard]] std::optional<QImage> lookUp(int size);

} // namespace MailAppIcon
