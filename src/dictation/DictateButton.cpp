/*
 * Maps the recording, transcribing and route flags to the button's look, with no state kept
 * between calls.
 */
#include "dictation/DictateButton.h"

using namespace Qt::StringLiterals;

namespace DictationButton {

DictateButton dictateButton(bool isRecording, bool isTranscribing, bool hasRoute)
{
    DictateButton b;
    b.title = isTranscribing ? u"Transcribing"_s : isRecording ? u"Stop"_s : u"Dictate"_s;
    b.enabled = !isTranscribing;
    b.showsSpinner = isTranscribing;
    b.symbol = isRecording ? u"mic.fill"_s : u"mic"_s;
    b.pulses = isRecording && !isTranscribing;
    // Transcribing wins over recording: with both set, the colour stays white and nothing pulses,
    // though the symbol is still mic.fill.
    if (isRecording && !isTranscribing) {
        b.green = 0.32;
        b.blue = 0.32;
        b.opacity = 1;
    } else {
        b.opacity = hasRoute ? 0.28 : 0.14;
    }
    return b;
}

} // namespace DictationButton
