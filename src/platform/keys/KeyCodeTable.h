// The one table between the stored key numbering (virtual key codes and modifier masks as the
// hot-key settings have always saved them) and X keysyms and modifier masks.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace KeyCodeTable {

/// Stored modifier bits.
inline constexpr quint32 commandMask = 256;
inline constexpr quint32 shiftMask = 512;
inline constexpr quint32 optionMask = 2048;
inline constexpr quint32 controlMask = 4096;
/// The four bits that take part in matching; other stored bits are carried but ignored.
inline constexpr quint32 relevantMask = commandMask | shiftMask | optionMask | controlMask;

/// The X keysym of a stored key code; nothing for a code the table does not know.
[[nodiscard]] std::optional<quint32> keysymForKeyCode(quint32 keyCode);

/// The stored key code of an X keysym (letters in either case); nothing for a keysym the table
/// does not know.
[[nodiscard]] std::optional<quint32> keyCodeForKeysym(quint32 keysym);

/// The X core modifier mask (Shift, Control, Mod1 for Option, Mod4 for Command) of a stored mask.
[[nodiscard]] quint16 xModifiersForMask(quint32 mask);

/// The stored mask of an X modifier state; Lock, Num Lock (Mod2), Mod3, Mod5 and buttons are ignored.
[[nodiscard]] quint32 maskForXModifiers(quint16 state);

} // namespace KeyCodeTable
