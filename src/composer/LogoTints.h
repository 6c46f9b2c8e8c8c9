#pragma once
// Brand tints of the service logos, shared by the mention list, the context rows and the activity display.

#include <QColor>
#include <QString>

#include <optional>

namespace LogoTints {

/// The brand tint of a logo asset ("GmailLogo"); none for names without an entry (exact case).
[[nodiscard]] std::optional<QColor> logoTint(const QString &assetName);

} // namespace LogoTints
