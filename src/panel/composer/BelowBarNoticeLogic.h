// The notices under the composer bar: which row the notice slot draws and whether a hairline sits
// above it, the freshness warning's inputs, and every text, tooltip and enabled state of the rows.
#pragma once

#include "models/AIModel.h"
#include "panel/composer/SpotlightViewLogic.h"
#include "suggestions/DetectedIntent.h"

#include <QString>

#include <optional>

namespace BelowBarNoticeLogic {

/// The tooltip of every notice's dismiss button.
[[nodiscard]] QString dismissTooltip();

/// The hairline above the notice slot: for the recapture prompt and the freshness warning, and
/// for the secret warning while it has a text.
[[nodiscard]] bool showsNoticeHairline(std::optional<BelowBarAffordance> affordance, bool hasSecretWarning);
/// The row the notice slot draws: the secret warning (only with a text), the recapture prompt or
/// the freshness warning; none for the intent suggestion (its own card), the captured context
/// (its own slot) and no notice.
[[nodiscard]] std::optional<BelowBarAffordance> noticeSlot(
    std::optional<BelowBarAffordance> affordance, bool hasSecretWarning);

/// Whether the current model choice can search the web once it is switched on: Auto, or one of
/// the Anthropic, OpenAI and Gemini models.
[[nodiscard]] bool canEnableWebSearch(bool autoModelEnabled, AIModel selectedModel);
/// "Auto", else the selected model's short name.
[[nodiscard]] QString modelLabel(bool autoModelEnabled, AIModel selectedModel);

/// @brief The freshness warning's texts.
struct FreshnessTexts {
    QString text;
    QString buttonTitle;
    QString buttonTooltip;
    friend bool operator==(const FreshnessTexts &, const FreshnessTexts &) = default;
};
[[nodiscard]] FreshnessTexts freshnessTexts(const QString &modelLabel, bool canEnableWebSearch);

/// @brief The recapture prompt's text and its Capture button.
struct RecaptureTexts {
    QString text;
    QString buttonTitle;
    QString buttonTooltip;
    /// The button's symbol; empty while the spinner shows instead.
    QString buttonSymbol;
    bool showsSpinner = false;
    bool buttonEnabled = true;
    friend bool operator==(const RecaptureTexts &, const RecaptureTexts &) = default;
};
[[nodiscard]] RecaptureTexts recaptureTexts(const std::optional<QString> &screenContextAppName, bool isCapturing);

/// "Suggested from <app> · <detail>", "Suggested from <app>", "Suggested · <detail>" or
/// "Suggested from app context"; a blank application or detail counts as unknown.
[[nodiscard]] QString intentSourceLine(const std::optional<QString> &sourceApp, const std::optional<QString> &detail);
/// The action button's tooltip: the preview sentence for a review-first intent, else the title.
[[nodiscard]] QString intentActionTooltip(DetectedIntent::Consequence consequence, const QString &actionTitle);
/// The intent card shows outside chat mode while the intent suggestion is the notice.
[[nodiscard]] bool showsIntentSuggestionCard(
    bool isInChatMode, std::optional<BelowBarAffordance> affordance, bool hasDetectedIntent);

} // namespace BelowBarNoticeLogic
