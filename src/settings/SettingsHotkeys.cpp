/*
 * Turns stored shortcut settings into values to show, and key presses into values to store.
 * Loading checks each stored hot-key number and replaces an unusable pair with a default. For a
 * recorded hot key, storedModifiers() and storedKeyCode() translate the event into the two numbers
 * hotkeyPress() then judges. The press functions keep no state and store nothing; only
 * saveCommandShortcut() writes.
 */
#include "settings/SettingsHotkeys.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/keys/KeyCodeTable.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

std::optional<quint32> settingsHotkeyStoredUnsigned(const Settings &settings, const QString &name)
{
    // Read as signed 64-bit so the range check precedes the narrowing: a stored -1 would otherwise
    // become 4294967295, and 4294967296 would wrap to 0, a valid key code.
    const std::optional<qint64> value = Settings::convert<qint64>(settings.storedValue(name));
    if (!value || *value < 0 || *value > qint64(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(*value);
}

// A stored pair: a code above 0, or 0 (the A key) with Control, Option or Super, with its mask;
// otherwise the fallback. The hot-key layer reads the same rule when it registers the keys.
SettingsHotkeys::KeyPair settingsHotkeySavedPair(
    const Settings &settings, const QString &codeKey, const QString &modifiersKey, SettingsHotkeys::KeyPair fallback)
{
    const std::optional<quint32> code = settingsHotkeyStoredUnsigned(settings, codeKey);
    // A missing or out-of-range mask counts as 0, which is enough for a code above 0 but not for
    // code 0.
    const quint32 mods = settingsHotkeyStoredUnsigned(settings, modifiersKey).value_or(0);
    if (!code || (*code == 0 && (mods & SettingsHotkeys::requiredModifiers) == 0))
        return fallback;
    return { *code, mods };
}

QString defaultCommandLetter(CommandShortcut command)
{
    switch (command) {
    case CommandShortcut::history:
        return u"h"_s;
    case CommandShortcut::pin:
        return u"p"_s;
    case CommandShortcut::settings:
        return u"s"_s;
    case CommandShortcut::attachment:
        return u"a"_s;
    case CommandShortcut::clipboard:
        return u"v"_s;
    }
    return {};
}

} // namespace

SettingsHotkeys::Hotkeys SettingsHotkeys::loadHotkeys(const Settings &settings)
{
    Hotkeys keys;
    // Safe as the "nothing stored" marker, because a saved pair with code 0 is accepted only with
    // a modifier and so never equals it.
    const KeyPair none { 0, 0 };
    const KeyPair custom
        = settingsHotkeySavedPair(settings, SettingsKeys::customHotkeyCode, SettingsKeys::customHotkeyModifiers, none);
    if (custom != none) {
        keys.open = custom;
    } else {
        const QString preset = settings.value(SettingsKeys::hotkeyPreset);
        // Control is the starting value, so an unset or unknown preset still gives a usable key;
        // the preset changes only the mask, never the code 49.
        quint32 presetMods = KeyCodeTable::controlMask;
        if (preset == "opt-space"_L1)
            presetMods = KeyCodeTable::optionMask;
        else if (preset == "ctrl-opt-space"_L1)
            presetMods = KeyCodeTable::controlMask | KeyCodeTable::optionMask;
        keys.open = { 49, presetMods };
    }
    // The current member value, set by the struct's initialiser, is passed as the fallback, so an
    // unusable pair leaves the default in place.
    keys.resume = settingsHotkeySavedPair(
        settings, SettingsKeys::resumeHotkeyCode.name, SettingsKeys::resumeHotkeyModifiers.name, keys.resume);
    keys.zuz = settingsHotkeySavedPair(
        settings, SettingsKeys::zuzHotkeyCode.name, SettingsKeys::zuzHotkeyModifiers.name, keys.zuz);
    keys.screenText = settingsHotkeySavedPair(settings, SettingsKeys::screenTextHotkeyCode.name,
        SettingsKeys::screenTextHotkeyModifiers.name, keys.screenText);
    return keys;
}

const QList<CommandShortcut> &SettingsHotkeys::commandOrder()
{
    static const QList<CommandShortcut> order { CommandShortcut::history, CommandShortcut::pin,
        CommandShortcut::settings, CommandShortcut::attachment, CommandShortcut::clipboard };
    return order;
}

QMap<QString, QString> SettingsHotkeys::loadCommandShortcuts(const Settings &settings)
{
    QMap<QString, QString> letters;
    for (CommandShortcut command : commandOrder()) {
        const QString raw = CommandShortcuts::rawValue(command);
        const QString stored
            = Settings::convert<QString>(settings.storedValue(SettingsKeys::commandShortcutPrefix + raw))
                  .value_or(QString())
                  .toLower();
        // Absent or unconvertible text arrives here empty and takes the default; a stored "Kx"
        // gives "k". The map sorts by raw name, not by commandOrder().
        letters.insert(raw, stored.isEmpty() ? defaultCommandLetter(command) : stored.left(1));
    }
    return letters;
}

void SettingsHotkeys::saveCommandShortcut(
    const QString &letter, CommandShortcut command, Settings &settings, const CommandLetterWriter &writer)
{
    const QString lower = letter.toLower();
    // The writer replaces the settings write, yet the lookups below still read `settings`.
    const auto write = [&](CommandShortcut target, const QString &value) {
        if (writer)
            writer(target, value);
        else
            settings.setStoredValue(SettingsKeys::commandShortcutPrefix + CommandShortcuts::rawValue(target), value);
    };
    // Both lookups must precede the write of the new letter. With history on h and pin on p,
    // saving "P" for history finds pin as holder, gives it h, then stores p for history.
    const std::optional<CommandShortcut> holder = CommandShortcuts::command(lower, settings);
    if (holder && *holder != command)
        write(*holder, CommandShortcuts::boundKey(command, settings).toLower());
    write(command, lower);
}

quint32 SettingsHotkeys::storedModifiers(Qt::KeyboardModifiers modifiers)
{
    // Control with Alt gives 4096 | 2048 = 6144.
    quint32 mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= KeyCodeTable::controlMask;
    if (modifiers & Qt::AltModifier)
        mask |= KeyCodeTable::optionMask;
    if (modifiers & Qt::ShiftModifier)
        mask |= KeyCodeTable::shiftMask;
    if (modifiers & Qt::MetaModifier)
        mask |= KeyCodeTable::commandMask;
    return mask;
}

std::optional<quint32> SettingsHotkeys::storedKeyCode(quint32 keysym, int qtKey)
{
    if (keysym != 0) {
        if (const std::optional<quint32> code = KeyCodeTable::keyCodeForKeysym(keysym))
            return code;
    }
    // Shifted digits and letters arrive with another keysym; their Qt key names the physical key.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return KeyCodeTable::keyCodeForKeysym(quint32(qtKey));
    return std::nullopt;
}

SettingsHotkeys::RecorderOutcome SettingsHotkeys::hotkeyPress(
    std::optional<quint32> keyCode, bool isEscape, quint32 modifiers)
{
    // Tested first, so Escape cancels even with modifiers held.
    if (isEscape)
        return { RecorderOutcome::Kind::cancel, {} };
    // Tests whether a code is present, not its value, since 0 is a real key. Shift alone (512) is
    // refused, but Shift with Super (768) commits with both bits kept.
    if (keyCode && (modifiers & requiredModifiers) != 0)
        return { RecorderOutcome::Kind::commit, { *keyCode, modifiers } };
    return { RecorderOutcome::Kind::invalid, {} };
}

std::optional<QString> SettingsHotkeys::letterPress(const QString &text, int qtKey)
{
    // With Control held the event's text is a control character; the Qt key still names the letter.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return QString(QChar(u'a' + (qtKey - Qt::Key_A)));
    // Reached when the Qt key is not A to Z; the range test admits ASCII only, so "é" is refused.
    const QString lower = text.toLower();
    if (!lower.isEmpty() && lower.at(0) >= u'a' && lower.at(0) <= u'z')
        return lower.left(1);
    return std::nullopt;
}
