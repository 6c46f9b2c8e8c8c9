// The text a user saw for a stored user message.
#pragma once

#include <QtCore/QString>

/// The stored user text with the blocks added for the model (explain action, attached document,
/// pasted clipboard content, visible screen) replaced by short labels, then trimmed.
[[nodiscard]] QString userVisibleText(const QString &stored);
