// Pasting a remembered copy from the panel: into the field the user was typing in, or onto the
// clipboard with the focus given back to the application the user came from.
#pragma once

#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QString>

#include <optional>

class FieldInserter;
class InsertPlatform;
class Pasteboard;

/// @brief The paste-and-return step after the panel has been asked to hide.
namespace ClipboardPaste {

/// What the paste acts on; empty fields use the desktop's.
struct Services {
    Pasteboard *pasteboard = nullptr;
    InsertPlatform *platform = nullptr;
};

/// With a remembered field, inserts `text` there and leaves it on the clipboard. Otherwise puts
/// it on the clipboard and activates `lastOtherApp` when that application still runs.
void pasteAndReturn(const QString &text, FieldInserter *inserter, const std::optional<RunningApplication> &lastOtherApp,
    const Services &services);

} // namespace ClipboardPaste
