// Clean-up of dictated text: the fixed rule pass every transcript goes through, and the prompt and
// limits of the optional model rewrite.
#pragma once

#include <QString>

namespace DictationCleanup {

/// Removes hesitation sounds, doubled short words and hedge phrases set off by commas, repairs the
/// punctuation that leaves and capitalises sentence starts; trimmed. Pure; the patterns are
/// compiled once per process.
[[nodiscard]] QString cleanTranscript(const QString &text);

/// The instruction of the model rewrite, without the text.
[[nodiscard]] QString rewriteInstruction();
/// The rewrite prompt: the instruction, two line feeds, the text.
[[nodiscard]] QString rewritePrompt(const QString &text);

/// New tokens the on-device model may write for a rewrite of `text`: twice its words (pieces
/// between whitespace), at least 64 and at most 512.
[[nodiscard]] int localTokenLimit(const QString &text);
/// Sampling temperature of the on-device rewrite.
inline constexpr float localTemperature = 0.2F;

/// The model's answer as the rewrite: trimmed, or `text` itself when nothing is left.
[[nodiscard]] QString acceptedRewrite(const QString &text, const QString &answer);

} // namespace DictationCleanup
