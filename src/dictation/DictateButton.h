// The Dictate button beside a text field: its title, state and colour while recording and transcribing.
#pragma once

#include <QtCore/QString>

namespace DictationButton {

/// @brief The Dictate button at the bar's trailing end.
struct DictateButton {
    QString title; ///< "Transcribing", "Stop" or "Dictate"
    bool enabled = true; ///< not while transcribing
    bool showsSpinner = false; ///< the small spinner (scale 0.65) instead of the microphone
    QString symbol; ///< "mic.fill" while recording, else "mic"
    bool pulses = false; ///< while recording
    /// The microphone's colour: red (1, 0.32, 0.32) while recording, else white at 0.28 with a
    /// route and 0.14 without one.
    double red = 1, green = 1, blue = 1, opacity = 0;
    friend bool operator==(const DictateButton &, const DictateButton &) = default;
};
[[nodiscard]] DictateButton dictateButton(bool isRecording, bool isTranscribing, bool hasRoute);

} // namespace DictationButton
