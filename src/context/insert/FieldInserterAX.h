// The accessibility work field insertion does on another application: whether a focused element
// takes text, its label, the Paste menu item, and the paste with focus restore and arrival check.
#pragma once

#include "platform/insert/InsertPlatform.h"

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <vector>

class Clock;

namespace FieldInserterAX {

/// How a paste ended.
enum class PasteResult {
    /// The field's value changed after the paste, or could no longer be read.
    confirmed,
    /// The paste was sent, but the value could not be read before it, so nothing was checked.
    unreadable,
    /// The paste was sent and the value stayed the same through every check.
    unchanged,
    /// The application did not come to the front, the field did not get the focus back, or the
    /// keyboard focus had moved elsewhere when the keystroke was due; nothing was pasted.
    couldNotFocus,
};

/// The case name, for logs.
[[nodiscard]] const char *name(PasteResult result);

/// Each wait between two checks.
inline constexpr std::chrono::milliseconds checkInterval { 30 };
/// Checks of the front application and of the focused field, each.
inline constexpr int focusChecks = 20;
/// Reads of the field's value after the paste.
inline constexpr int valueReads = 30;
/// The time-out of every accessibility call on the other application.
inline constexpr int messagingTimeoutMs = 500;

/// Whether the element is a field that can take text (never a password field).
[[nodiscard]] bool isInsertable(FieldElement &element);

/// A short label of the field: its description, title or placeholder, cut to 48 characters.
[[nodiscard]] std::optional<QString> label(FieldElement &element);

/// The cut itself: trimmed; fewer than 49 characters whole, else 47 characters and "…"; none when
/// empty.
[[nodiscard]] std::optional<QString> cutLabel(const QString &text);

/// The element's children.
[[nodiscard]] std::vector<FieldElementPtr> children(FieldElement &element);

/// Presses the first menu item bound to the paste shortcut alone; true when it was pressed.
bool pressPasteMenuItem(FieldElement &application);

/// Brings the focus back to `field` in the application `pid` (whose activation was already asked
/// for), pastes what is on the clipboard, and watches the value. Blocking calls run on worker
/// threads; waits are taken from `clock` on the calling thread.
QCoro::Task<PasteResult> paste(InsertPlatform *platform, FieldElementPtr field, qint32 pid, Clock *clock);

} // namespace FieldInserterAX
