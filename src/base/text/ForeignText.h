// Text a third party wrote (an error message, an error code) made fit to show or hand to the model.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace ForeignText {

/// The most user-perceived characters of a service's error text that are kept.
inline constexpr qsizetype maxErrorCharacters = 300;

/// `text` with its control characters and bidirectional formatting characters (embeddings,
/// overrides, isolates and marks) taken out, line breaks and tabs made spaces, runs of spaces made
/// one, trimmed, and cut to `maxCharacters` user-perceived characters (never inside one). Lone
/// surrogates are taken out too.
[[nodiscard]] QString bounded(QStringView text, qsizetype maxCharacters = maxErrorCharacters);

} // namespace ForeignText
