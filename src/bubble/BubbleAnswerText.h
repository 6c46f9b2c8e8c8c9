// The card's answer as the text view shows it: plain while it streams, inline Markdown (emphasis,
// strong, code, links) once it has ended, with block syntax, line breaks and spaces kept literal.
#pragma once

#include <QtCore/QString>

namespace BubbleAnswerText {

/// Rich text for the card's text view. Links that may not be opened stay plain text.
[[nodiscard]] QString html(const QString &text, bool isStreaming);
/// The card's answer area height for a laid-out text height: at least 18, at most `maxHeight`.
[[nodiscard]] double areaHeight(double contentHeight, double maxHeight = 340);

} // namespace BubbleAnswerText
