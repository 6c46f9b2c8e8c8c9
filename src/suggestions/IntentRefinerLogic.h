// The pure rules of the on-device second opinion on the keyword suggestion: which screens are
// asked about, what the model sees, the key answers are remembered under, and what an answer makes.
#pragma once

#include "conversation/TurnIntentSource.h"
#include "suggestions/IntentRefinementParser.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace IntentRefinerLogic {

using Outcome = TurnIntentSource::Refinement;

/// The token limit and temperature of the model call.
inline constexpr int maxTokens = 96;
inline constexpr float temperature = 0.0f;
/// The most screens whose answers are kept.
inline constexpr int cacheCapacity = 16;

/// A keyword suggestion other than a form, or with none, a text of 25 words or more.
[[nodiscard]] bool shouldRefine(const QString &screenText, const std::optional<DetectedIntent> &detected);
/// The non-empty lines, trimmed of blanks; beyond 1000 characters its first 700, "\n…\n" and its last 300.
[[nodiscard]] QString promptScreenText(const QString &screenText);
/// Application name, U+0001, the keyword kind (or "-"), U+0001, the prepared screen text.
[[nodiscard]] QString cacheKey(
    const QString &appName, const QString &screenText, const std::optional<DetectedIntent::Kind> &kind);
/// The whole request to the model.
[[nodiscard]] QString refinementPrompt(const QString &appName, const std::optional<QString> &sourceDomain,
    const QString &screenText, const QStringList &fieldLabels, const QStringList &buttonTitles,
    const std::optional<DetectedIntent::Kind> &kind);
/// The suggestion a parsed answer makes of the keyword one, or the decline.
[[nodiscard]] Outcome makeOutcome(
    const IntentRefinement &refinement, const std::optional<DetectedIntent> &detected, const QString &appName);

} // namespace IntentRefinerLogic
