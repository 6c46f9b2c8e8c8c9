// The main search bar's states and labels: which content the bar shows (its field, the
// generating overlay or the dictation overlay), the texts of the two overlays, the leading glyph,
// the clear button, and the follow-up composer's send or stop button.
#pragma once

#include "dictation/DictateButton.h"
#include "panel/composer/SpotlightViewLogic.h"

#include <QString>

namespace SearchBarLogic {

enum class Content { input, generating, dictation };
/// Dictation first, then a request waiting for its first text, else the field.
[[nodiscard]] Content content(const SpotlightViewInputs &in);
/// The row fades out (opacity 0, scale 0.985) and takes no input while an overlay shows.
[[nodiscard]] bool isBusy(const SpotlightViewInputs &in);

/// The hold key's name in the dictation hint, from the stored "dictationHotkey".
[[nodiscard]] QString hotkeyGlyph(const QString &storedHotkey);

/// @brief The texts of the dictation overlay.
struct DictationTexts {
    QString title;
    QString hint;
    QString accessibilityLabel;
    bool showsStopButton = false;
    QString stopTooltip; ///< empty without a button
    friend bool operator==(const DictationTexts &, const DictationTexts &) = default;
};
[[nodiscard]] DictationTexts dictationTexts(bool isRecording, bool isAskSession, const QString &hotkeyGlyph);
/// The vertical scale of a level-meter bar: a silent bar keeps 16 % of its 18 points.
[[nodiscard]] double meterBarScale(double level);

/// @brief How the generating overlay shows an activity.
struct GeneratingLook {
    bool showsActivityLabel = false; ///< a running tool or a web search: the activity chip
    bool showsOrbit = false;
    QString shimmerText; ///< "Generating" or "Creating image" when no chip shows
    friend bool operator==(const GeneratingLook &, const GeneratingLook &) = default;
};
[[nodiscard]] GeneratingLook generatingLook(const AssistantActivity &activity);

/// "magnifyingglass" before the conversation has content, then the "QuorvelLogo" asset.
[[nodiscard]] QString leadingGlyph(bool hasConversationContent);
/// The clear button shows while there is content or a request runs.
[[nodiscard]] bool showsClearButton(const SpotlightViewInputs &in);
/// "stop.circle.fill" while streaming, else "xmark.circle.fill".
[[nodiscard]] QString clearButtonIcon(bool isStreaming);

// The Dictate button's look belongs to the dictation (src/dictation/DictateButton.h).
using DictationButton::DictateButton;
using DictationButton::dictateButton;

/// @brief The follow-up composer's round button.
struct SendButton {
    enum class Action { send, stop };
    Action action = Action::send;
    QString symbol;
    double opacity = 0;
    bool enabled = true;
    friend bool operator==(const SendButton &, const SendButton &) = default;
};
[[nodiscard]] SendButton sendButton(bool isStreaming, bool canSend);

} // namespace SearchBarLogic
