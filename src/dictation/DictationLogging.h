#pragma once

#include <QLoggingCategory>

/// "tamsorvell.pravel.Dictation": push-to-talk, capture and cloud transcription. Lengths and
/// routes only; never the words.
Q_DECLARE_LOGGING_CATEGORY(lcDictation)
/// "tamsorvell.pravel.LocalASR": the on-device speech model's downloads, loads and unloads.
Q_DECLARE_LOGGING_CATEGORY(lcLocalASR)
