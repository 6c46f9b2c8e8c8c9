// The words in which a stored shortcut (key code and modifier mask) is shown to the user.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ShortcutDisplay {

/// "Ctrl+", "Alt+", "Shift+", "Super+" for the bits set, always in that order; empty for none.
[[nodiscard]] QString modifierGlyphs(quint32 modifiers);

/// A fixed name for Return, Tab, Space, Backspace, Escape, F1-F12, Home, End, the page keys,
/// Delete and the arrows; otherwise layoutKeyName.
[[nodiscard]] QString keyDisplayName(quint32 keyCode);

/// The character of the key's keysym, upper-cased; "?" when the key has none.
[[nodiscard]] QString layoutKeyName(quint32 keyCode);

/// modifierGlyphs followed directly by keyDisplayName ("Ctrl+Space").
[[nodiscard]] QString shortcutText(quint32 keyCode, quint32 modifiers);

/// The chord of a panel command letter: "Ctrl+H", or "Ctrl+Shift+V" for a letter the text field
/// keeps for its own editing keys.
[[nodiscard]] QString commandLetterText(const QString &letter);

} // namespace ShortcutDisplay
