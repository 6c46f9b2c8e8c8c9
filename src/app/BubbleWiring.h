// The selection bubble in the running application: its controller, windows and result model over
// this desktop's pointer, accessibility, clipboard, Escape and the transient hot keys.
#pragma once

#include "bubble/QuorvelBubbleController.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

class AppDelegate;
class HotkeyManager;
class QQmlEngine;

namespace AtspiTextSelection {
class FocusedTextReader;
}

namespace BubbleWiring {

/// @brief Where the bubble reads a selection from: one reader that keeps the focused element
/// between reads, and whether PRIMARY is worth reading when that finds no text.
struct SelectionSource {
    std::shared_ptr<AtspiTextSelection::FocusedTextReader> reader;
    /// PRIMARY got a new owner, not this process, since the last button press.
    bool primaryIsFresh = false;
    /// How many reads PRIMARY answered.
    int primaryReads = 0;
    /// Button presses seen: a read waiting for PRIMARY gives up at the next one.
    int presses = 0;
};

/// A button went down: PRIMARY is stale until someone takes it again.
void notePress(SelectionSource &source);
/// PRIMARY's new owner (0: none).
void notePrimaryOwner(SelectionSource &source, quint32 owner);
/// The selection: the focused element's, read on a worker; when that finds none (no focused element,
/// no text reading, an empty selection: a read that came before the application updated it),
/// PRIMARY when it is fresh. When PRIMARY is not fresh yet, waits a moment for a new owner (a busy
/// application makes the selection late) and reads again. A refused field gives nothing. Once
/// `stop` is stopped nothing further is read or waited for: the read gives nothing.
QCoro::Task<std::optional<QuorvelSelectionRead>> readSelection(
    std::shared_ptr<SelectionSource> source, qint32 pid, std::stop_token stop = {});

/// Starts the bubble (once; X11 only: a Wayland session leaves it off and logs it).
void install(AppDelegate &app, QQmlEngine &engine, HotkeyManager *hotkeys);
/// The settings toggle was switched off: the read, the bubble, the answer and the card stop.
void switchOff();
/// Whether the bubble runs in this process.
[[nodiscard]] bool isInstalled();

} // namespace BubbleWiring
