// The settings window's side of the stored shortcuts: the four global hot keys as the window shows
// them, the panel's command letters with the swap that keeps them unique, and what the recorders
// accept.
#pragma once

#include "panel/composer/ComposerKeyLogic.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class Settings;

namespace SettingsHotkeys {

/// @brief A stored key code with its modifier mask (Control 4096, Option 2048, Shift 512, Super 256).
struct KeyPair {
    quint32 code = 0;
    quint32 modifiers = 0;
    friend bool operator==(const KeyPair &, const KeyPair &) = default;
};

/// @brief The four global hot keys the Hotkeys card shows.
struct Hotkeys {
    KeyPair open { 49, 4096 };
    KeyPair resume { 49, 6144 };
    KeyPair zuz { 6, 6144 };
    KeyPair screenText { 19, 768 };
    friend bool operator==(const Hotkeys &, const Hotkeys &) = default;
};

/// Control, Option or Super: the bits of which a hot key must hold one (Shift does not count).
inline constexpr quint32 requiredModifiers = 4096 | 2048 | 256;

/// The open-panel key from "customHotkeyCode" (a stored code counts when it is above 0, or 0 with
/// Control, Option or Super in its mask) else the preset; the other three by the same rule with
/// their own defaults.
[[nodiscard]] Hotkeys loadHotkeys(const Settings &settings);

/// The five commands in the order history, pin, settings, attachment, clipboard.
[[nodiscard]] const QList<CommandShortcut> &commandOrder();

/// Raw name of each command to its letter: the first character of the stored text lower-cased, or
/// the default h, p, s, a, v.
[[nodiscard]] QMap<QString, QString> loadCommandShortcuts(const Settings &settings);

/// @brief Stores one command's letter. The composer's shortcut table sets it through this port;
/// unset, the letter is written to "commandShortcut_<raw name>".
using CommandLetterWriter = std::function<void(CommandShortcut, const QString &letter)>;

/// Gives `command` the lower-cased `letter`; a command that holds that letter now takes the letter
/// `command` had, so no two commands share one.
void saveCommandShortcut(const QString &letter, CommandShortcut command, Settings &settings,
    const CommandLetterWriter &writer = {});

/// @brief What a recorder makes of one key press.
struct RecorderOutcome {
    enum class Kind { cancel, commit, invalid };
    Kind kind = Kind::invalid;
    KeyPair pair;
    friend bool operator==(const RecorderOutcome &, const RecorderOutcome &) = default;
};

/// The stored mask of Qt's modifier flags (Control, Alt, Shift, Meta as Super); others ignored.
[[nodiscard]] quint32 storedModifiers(Qt::KeyboardModifiers modifiers);

/// The stored key code of a key event: its keysym through the key table, else its Qt key for
/// letters and digits; none for a key the table does not know.
[[nodiscard]] std::optional<quint32> storedKeyCode(quint32 keysym, int qtKey);

/// A hot-key recorder's press: Escape cancels; a known key with Control, Option or Super commits;
/// anything else (no such modifier, or a key without a stored code) is refused.
[[nodiscard]] RecorderOutcome hotkeyPress(std::optional<quint32> keyCode, bool isEscape, quint32 modifiers);

/// A letter recorder's press: Escape cancels; an ASCII letter (modifiers do not matter) commits
/// its lower case; anything else is refused.
[[nodiscard]] std::optional<QString> letterPress(const QString &text, int qtKey);

} // namespace SettingsHotkeys
