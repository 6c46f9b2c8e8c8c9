/*
 * Chooses which notice the slot under the composer draws and builds the texts of the notices and
 * the intent card. Everything is computed from the arguments and nothing is stored, so a caller
 * asks again when an input changes. The hairline follows the slot's own decision, which keeps the
 * line and the row in step.
 */
#include "panel/composer/BelowBarNoticeLogic.h"

using namespace Qt::StringLiterals;

namespace BelowBarNoticeLogic {

namespace {

bool isKnown(const std::optional<QString> &text)
{
    // Trimming serves only this test; callers print the original text with its spaces.
    return text && !text->trimmed().isEmpty();
}

} // namespace

QString dismissTooltip()
{
    return u"Dismiss"_s;
}

bool showsNoticeHairline(std::optional<BelowBarAffordance> affordance, bool hasSecretWarning)
{
    // Asking noticeSlot() instead of repeating its cases means a hairline cannot appear without a
    // row below it.
    return noticeSlot(affordance, hasSecretWarning).has_value();
}

std::optional<BelowBarAffordance> noticeSlot(std::optional<BelowBarAffordance> affordance, bool hasSecretWarning)
{
    using A = BelowBarAffordance;
    if (!affordance)
        return std::nullopt;
    switch (*affordance) {
    // This is the one affordance that can be current and still draw nothing, namely when its text
    // is missing.
    case A::secretWarning:
        return hasSecretWarning ? affordance : std::nullopt;
    case A::recapture:
    case A::freshnessWarning:
        return affordance;
    case A::intentSuggestion:
    case A::capturedContext:
        return std::nullopt;
    }
    return std::nullopt;
}

bool canEnableWebSearch(bool autoModelEnabled, AIModel selectedModel)
{
    return autoModelEnabled || selectedModel.searchesWebOnRequest();
}

QString modelLabel(bool autoModelEnabled, AIModel selectedModel)
{
    return autoModelEnabled ? u"Auto"_s : selectedModel.shortName();
}

FreshnessTexts freshnessTexts(const QString &modelLabel, bool canEnableWebSearch)
{
    // The values fill FreshnessTexts by position: text, button title, tooltip. The parameters hide
    // the functions of the same names, so callers pass in their results. "Auto" with true reads
    // "Auto may not have up-to-date info".
    return {
        modelLabel
            + (canEnableWebSearch ? u" may not have up-to-date info"_s
                                  : u" can't browse the web \u2014 answers may be out of date"_s),
        u"Enable web search"_s,
        canEnableWebSearch ? u"Ground answers in live web results"_s
                           : u"Switch to a web-capable model and search the web"_s,
    };
}

RecaptureTexts recaptureTexts(const std::optional<QString> &screenContextAppName, bool isCapturing)
{
    RecaptureTexts t;
    // A name of only spaces counts as unknown, which avoids a sentence ending in "from" and
    // nothing.
    t.text = isKnown(screenContextAppName) ? u"Capture context from "_s + *screenContextAppName
                                           : u"Capture what's on screen for context"_s;
    t.buttonTitle = isCapturing ? u"Capturing\u2026"_s : u"Capture"_s;
    t.buttonTooltip = u"Screenshot the open app and read its text for context"_s;
    // The symbol is emptied exactly when the spinner is on, so the two are never shown together.
    t.buttonSymbol = isCapturing ? QString() : u"camera.viewfinder"_s;
    t.showsSpinner = isCapturing;
    t.buttonEnabled = !isCapturing;
    return t;
}

QString intentSourceLine(const std::optional<QString> &sourceApp, const std::optional<QString> &detail)
{
    const QString separator = u" \u00B7 "_s;
    // Both parts are tested first, because each single test below would also succeed and drop the
    // other part.
    if (isKnown(sourceApp) && isKnown(detail))
        return u"Suggested from "_s + *sourceApp + separator + *detail;
    if (isKnown(sourceApp))
        return u"Suggested from "_s + *sourceApp;
    if (isKnown(detail))
        return u"Suggested"_s + separator + *detail;
    return u"Suggested from app context"_s;
}

QString intentActionTooltip(DetectedIntent::Consequence consequence, const QString &actionTitle)
{
    if (consequence == DetectedIntent::Consequence::reviewFirst)
        return u"Preview what Quorvel would do before anything happens"_s;
    return actionTitle;
}

bool showsIntentSuggestionCard(bool isInChatMode, std::optional<BelowBarAffordance> affordance, bool hasDetectedIntent)
{
    // Comparing an empty optional with a value gives false, so no separate check for a missing
    // affordance is needed.
    return !isInChatMode && affordance == BelowBarAffordance::intentSuggestion && hasDetectedIntent;
}

} // namespace BelowBarNoticeLogic
