/*
 * Translates in both directions between stored key codes and X keysyms, and between stored
 * modifier bits and X core modifier bits. Two constant tables hold the pairs and the functions
 * scan them one way or the other, so a pair added to a table takes effect in both directions.
 * Nothing here changes at run time, and the functions can be called in any order.
 */
#include "platform/keys/KeyCodeTable.h"

#include <X11/keysym.h>

#include <array>
#include <utility>

namespace KeyCodeTable {

namespace {

// One key pairing. Each code and each keysym occurs once in the table, so the first match is the
// only one and a key translated there and back is unchanged; a new entry has to keep it so.
struct Entry {
    quint32 keyCode;
    quint32 keysym;
};

// Stored codes follow the physical US layout: letters and digits by position, then the named keys.
constexpr std::array table {
    Entry { 0, XK_a },
    Entry { 1, XK_s },
    Entry { 2, XK_d },
    Entry { 3, XK_f },
    Entry { 4, XK_h },
    Entry { 5, XK_g },
    Entry { 6, XK_z },
    Entry { 7, XK_x },
    Entry { 8, XK_c },
    Entry { 9, XK_v },
    Entry { 11, XK_b },
    Entry { 12, XK_q },
    Entry { 13, XK_w },
    Entry { 14, XK_e },
    Entry { 15, XK_r },
    Entry { 16, XK_y },
    Entry { 17, XK_t },
    Entry { 18, XK_1 },
    Entry { 19, XK_2 },
    Entry { 20, XK_3 },
    Entry { 21, XK_4 },
    Entry { 22, XK_6 },
    Entry { 23, XK_5 },
    Entry { 24, XK_equal },
    Entry { 25, XK_9 },
    Entry { 26, XK_7 },
    Entry { 27, XK_minus },
    Entry { 28, XK_8 },
    Entry { 29, XK_0 },
    Entry { 30, XK_bracketright },
    Entry { 31, XK_o },
    Entry { 32, XK_u },
    Entry { 33, XK_bracketleft },
    Entry { 34, XK_i },
    Entry { 35, XK_p },
    Entry { 36, XK_Return },
    Entry { 37, XK_l },
    Entry { 38, XK_j },
    Entry { 39, XK_apostrophe },
    Entry { 40, XK_k },
    Entry { 41, XK_semicolon },
    Entry { 42, XK_backslash },
    Entry { 43, XK_comma },
    Entry { 44, XK_slash },
    Entry { 45, XK_n },
    Entry { 46, XK_m },
    Entry { 47, XK_period },
    Entry { 48, XK_Tab },
    Entry { 49, XK_space },
    Entry { 50, XK_grave },
    Entry { 51, XK_BackSpace },
    Entry { 53, XK_Escape },
    Entry { 65, XK_KP_Decimal },
    Entry { 67, XK_KP_Multiply },
    Entry { 69, XK_KP_Add },
    Entry { 71, XK_Clear },
    Entry { 75, XK_KP_Divide },
    Entry { 76, XK_KP_Enter },
    Entry { 78, XK_KP_Subtract },
    Entry { 81, XK_KP_Equal },
    Entry { 82, XK_KP_0 },
    Entry { 83, XK_KP_1 },
    Entry { 84, XK_KP_2 },
    Entry { 85, XK_KP_3 },
    Entry { 86, XK_KP_4 },
    Entry { 87, XK_KP_5 },
    Entry { 88, XK_KP_6 },
    Entry { 89, XK_KP_7 },
    Entry { 91, XK_KP_8 },
    Entry { 92, XK_KP_9 },
    Entry { 96, XK_F5 },
    Entry { 97, XK_F6 },
    Entry { 98, XK_F7 },
    Entry { 99, XK_F3 },
    Entry { 100, XK_F8 },
    Entry { 101, XK_F9 },
    Entry { 103, XK_F11 },
    Entry { 105, XK_F13 },
    Entry { 107, XK_F14 },
    Entry { 109, XK_F10 },
    Entry { 111, XK_F12 },
    Entry { 113, XK_F15 },
    Entry { 114, XK_Help },
    Entry { 115, XK_Home },
    Entry { 116, XK_Prior },
    Entry { 117, XK_Delete },
    Entry { 118, XK_F4 },
    Entry { 119, XK_End },
    Entry { 120, XK_F2 },
    Entry { 121, XK_Next },
    Entry { 122, XK_F1 },
    Entry { 123, XK_Left },
    Entry { 124, XK_Right },
    Entry { 125, XK_Down },
    Entry { 126, XK_Up },
};

// Stored bit, X core modifier bit.
constexpr std::array<std::pair<quint32, quint16>, 4> modifiers { {
    { shiftMask, 1 << 0 }, // ShiftMask
    { controlMask, 1 << 2 }, // ControlMask
    { optionMask, 1 << 3 }, // Mod1Mask (Alt)
    { commandMask, 1 << 6 }, // Mod4Mask (Super)
} };

} // namespace

std::optional<quint32> keysymForKeyCode(quint32 keyCode)
{
    // The codes have gaps (10 and 52 have no entry, for instance), so a code can't serve as an
    // index into the table and is searched for.
    for (const Entry &entry : table) {
        if (entry.keyCode == keyCode)
            return entry.keysym;
    }
    return std::nullopt;
}

std::optional<quint32> keyCodeForKeysym(quint32 keysym)
{
    // Upper-case Latin letters (XK_A..XK_Z) name the same keys as the lower-case ones.
    const quint32 wanted = (keysym >= 0x41 && keysym <= 0x5A) ? keysym + 0x20 : keysym;
    // XK_V, 0x56, has become 0x76 by now, which is XK_v and yields code 9. Shifted symbols are not
    // folded in this way: XK_exclam finds nothing, although XK_1 does.
    for (const Entry &entry : table) {
        if (entry.keysym == wanted)
            return entry.keyCode;
    }
    return std::nullopt;
}

quint16 xModifiersForMask(quint32 mask)
{
    // Stored bits without a pair drop out. Command with Shift, 256 + 512 = 768, becomes 64 + 1 =
    // 65.
    quint16 result = 0;
    for (const auto &[stored, x] : modifiers) {
        if ((mask & stored) != 0)
            result |= x;
    }
    return result;
}

quint32 maskForXModifiers(quint16 state)
{
    // Building the mask up from zero leaves the lock states behind: Control with Caps Lock on, 4 +
    // 2 = 6, gives 4096, the same as Control alone.
    quint32 result = 0;
    for (const auto &[stored, x] : modifiers) {
        if ((state & x) != 0)
            result |= stored;
    }
    return result;
}

} // namespace KeyCodeTable
