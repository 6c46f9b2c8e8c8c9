/*
 * Turns state flags into what the search bar draws, through free functions that keep no state of
 * their own. content() picks the one thing the bar shows, and isBusy() follows from that choice;
 * the others map their arguments to texts, glyph names, scales and opacities.
 */
#include "panel/composer/SearchBarLogic.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace SearchBarLogic {

Content content(const SpotlightViewInputs &in)
{
    if (in.isRecording || in.isTranscribing)
        return Content::dictation;
    if (SpotlightViewLogic::isWaiting(in))
        return Content::generating;
    return Content::input;
}

bool isBusy(const SpotlightViewInputs &in)
{
    // Derived from content(), so the row is blocked exactly when an overlay replaces the field.
    return content(in) != Content::input;
}

QString hotkeyGlyph(const QString &storedHotkey)
{
    if (storedHotkey == u"rightCommand")
        return u"right Super"_s;
    if (storedHotkey == u"rightOption")
        return u"right Alt"_s;
    return u"right Ctrl"_s; // "rightControl", and "fn" or anything else, which mean it here
}

DictationTexts dictationTexts(bool isRecording, bool isAskSession, const QString &hotkeyGlyph)
{
    DictationTexts t;
    t.title = isRecording ? u"Listening"_s : u"Transcribing"_s;
    // The key name appears only while an ask session records, as in "Release right Ctrl to ask";
    // the other hints ignore it.
    if (isRecording)
        t.hint = isAskSession ? u"Release "_s + hotkeyGlyph + u" to ask"_s : u"Release the key or press stop"_s;
    else
        t.hint = isAskSession ? u"Preparing your question"_s : u"Cleaning up your words"_s;
    t.accessibilityLabel = isRecording ? u"Listening for dictation"_s : u"Transcribing dictation"_s;
    t.showsStopButton = isRecording;
    if (isRecording)
        t.stopTooltip = isAskSession ? u"Stop and ask"_s : u"Stop dictation"_s;
    return t;
}

double meterBarScale(double level)
{
    // Only a lower bound: 0.05 becomes 0.16, 0.5 stays 0.5, and a level above 1 passes unchanged.
    return std::max(level, 0.16);
}

GeneratingLook generatingLook(const AssistantActivity &activity)
{
    using C = AssistantActivity::Case;
    switch (activity.kind) {
    case C::usingTool:
    case C::searchingWeb:
        return { true, false, {} };
    case C::thinking:
        return { false, true, u"Generating"_s };
    case C::creatingImage:
        return { false, false, u"Creating image"_s };
    }
    // Reached only by a value outside the listed cases. With no default label, compilers can warn
    // when a new case is not handled above.
    return { false, true, u"Generating"_s };
}

QString leadingGlyph(bool hasConversationContent)
{
    return hasConversationContent ? u"QuorvelLogo"_s : u"magnifyingglass"_s;
}

bool showsClearButton(const SpotlightViewInputs &in)
{
    return in.hasConversationContent || in.isStreaming;
}

QString clearButtonIcon(bool isStreaming)
{
    return isStreaming ? u"stop.circle.fill"_s : u"xmark.circle.fill"_s;
}

SendButton sendButton(bool isStreaming, bool canSend)
{
    // Streaming is tested first, so the stop button stays enabled even when canSend is false.
    if (isStreaming)
        return { SendButton::Action::stop, u"stop.circle.fill"_s, 0.5, true };
    return { SendButton::Action::send, u"arrow.up.circle.fill"_s, canSend ? 0.72 : 0.18, canSend };
}

} // namespace SearchBarLogic
