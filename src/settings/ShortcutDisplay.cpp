/*
 * Turns key codes and modifier masks into readable chords. A stored shortcut goes through
 * shortcutText, which puts the modifier words before the key's name; that name comes from a fixed
 * table first and from the key's keysym second. Panel command letters take a separate path,
 * commandLetterText, which asks ComposerKeyLogic whether Shift must be added.
 */
#include "settings/ShortcutDisplay.h"

#include "panel/composer/ComposerKeyLogic.h"
#include "platform/keys/KeyCodeTable.h"

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<std::pair<quint32, const char16_t *>, 26> shortcutFixedKeyNames { {
    { 36, u"\u21A9" },
    { 48, u"\u21E5" },
    { 49, u"Space" },
    { 51, u"\u232B" },
    { 53, u"\u238B" },
    { 122, u"F1" },
    { 120, u"F2" },
    { 99, u"F3" },
    { 118, u"F4" },
    { 96, u"F5" },
    { 97, u"F6" },
    { 98, u"F7" },
    { 100, u"F8" },
    { 101, u"F9" },
    { 109, u"F10" },
    { 103, u"F11" },
    { 111, u"F12" },
    { 115, u"\u2196" },
    { 119, u"\u2198" },
    { 116, u"\u21DE" },
    { 121, u"\u21DF" },
    { 117, u"\u2326" },
    { 123, u"\u2190" },
    { 124, u"\u2192" },
    { 125, u"\u2193" },
    { 126, u"\u2191" },
} };

} // namespace

QString ShortcutDisplay::modifierGlyphs(quint32 modifiers)
{
    QString text;
    if (modifiers & KeyCodeTable::controlMask)
        text += u"Ctrl+"_s;
    if (modifiers & KeyCodeTable::optionMask)
        text += u"Alt+"_s;
    if (modifiers & KeyCodeTable::shiftMask)
        text += u"Shift+"_s;
    if (modifiers & KeyCodeTable::commandMask)
        text += u"Super+"_s;
    return text;
}

QString ShortcutDisplay::keyDisplayName(quint32 keyCode)
{
    // The table goes first because a key such as Space types a character that cannot be seen in a
    // label.
    for (const auto &[code, name] : shortcutFixedKeyNames) {
        if (code == keyCode)
            return QString::fromUtf16(name);
    }
    return layoutKeyName(keyCode);
}

QString ShortcutDisplay::layoutKeyName(quint32 keyCode)
{
    const std::optional<quint32> keysym = KeyCodeTable::keysymForKeyCode(keyCode);
    if (!keysym)
        return u"?"_s;
    std::array<char, 16> buffer {};
    const int written = xkb_keysym_to_utf8(*keysym, buffer.data(), buffer.size());
    // The count includes the terminating zero; 0 or 1 means the keysym types no character.
    if (written <= 1)
        return u"?"_s;
    // Leaves out the terminating zero: "a" reports 2 and one byte is decoded, "é" reports 3 and
    // two are.
    const QString text = QString::fromUtf8(buffer.data(), written - 1);
    // Keysyms such as Escape convert to a control character, which passes the length check but
    // cannot be shown.
    if (text.isEmpty() || !text.at(0).isPrint())
        return u"?"_s;
    return text.toUpper();
}

QString ShortcutDisplay::shortcutText(quint32 keyCode, quint32 modifiers)
{
    return modifierGlyphs(modifiers) + keyDisplayName(keyCode);
}

QString ShortcutDisplay::commandLetterText(const QString &letter)
{
    const QString lower = letter.left(1).toLower();
    if (lower.isEmpty())
        return u"Ctrl+"_s;
    const QChar c = lower.at(0);
    // Only a to z map onto Qt's consecutive letter keys: "v" is offset 21, giving Key_V. Other
    // characters skip the field check and get plain Ctrl.
    if (c >= u'a' && c <= u'z') {
        const int key = Qt::Key_A + (c.unicode() - u'a');
        if (ComposerKeyLogic::leavesKeyToField(key, Qt::ControlModifier))
            return u"Ctrl+Shift+"_s + lower.toUpper();
    }
    return u"Ctrl+"_s + lower.toUpper();
}
