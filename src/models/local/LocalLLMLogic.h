// Pure steps around one generation of the on-device model.
#pragma once

#include <QByteArray>
#include <QString>

namespace LocalLLMLogic {

/// Removes every "<think>" … "</think>" block, first opening first; an opening tag that is never
/// closed drops everything from it on. A closing tag without an opening one stays. Exact,
/// case-sensitive matching.
[[nodiscard]] QString removeReasoningBlocks(QString text);
/// The answer callers get: reasoning blocks removed, then whitespace and newlines trimmed.
[[nodiscard]] QString cleanedAnswer(const QString &generated);

/// The model's prompt after its chat template was applied, told to skip the reasoning phase: a
/// template that knows the "enable_thinking" switch gets the empty reasoning block it emits when
/// the switch is off; any other template is left as it is.
[[nodiscard]] QByteArray withThinkingDisabled(QByteArray templatedPrompt, const QByteArray &chatTemplate);

} // namespace LocalLLMLogic
