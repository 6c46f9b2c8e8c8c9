// What the user sees of internal message text: stored user rows and the screen-secret warning.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

/// The text the user saw of a stored user message: attachment wrappers become short lines.
[[nodiscard]] QString displayTextForStoredUserMessage(const QString &content);

/// The warning shown under the composer when the screen read held what looks like credentials;
/// `labels` is not empty.
[[nodiscard]] QString screenSecretWarningText(const QStringList &labels);
