/*
 * Delivers a remembered text either through the inserter, when it has a target, or through the
 * clipboard followed by a return to the previous application.
 */
#include "composer/clipboard/ClipboardPaste.h"

#include "context/insert/FieldInserter.h"
#include "platform/clipboard/QtPasteboard.h"
#include "platform/x11/X11InsertPlatform.h"

namespace ClipboardPaste {

void pasteAndReturn(const QString &text, FieldInserter *inserter, const std::optional<RunningApplication> &lastOtherApp,
    const Services &services)
{
    if (inserter && inserter->hasTarget()) {
        inserter->insert(text, true);
        return;
    }
    Pasteboard &pasteboard = services.pasteboard ? *services.pasteboard : desktopPasteboard();
    pasteboard.writeText(text, false);
    if (!lastOtherApp)
        return;
    InsertPlatform &platform = services.platform ? *services.platform : desktopInsertPlatform();
    // The application may have quit since it was remembered, so its pid is looked up again before
    // activation.
    if (platform.runningApplication(lastOtherApp->pid))
        platform.activate(lastOtherApp->pid);
}

} // namespace ClipboardPaste
