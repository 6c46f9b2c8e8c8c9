/*
 * Grabs global keys, stores the user's choices and turns presses into callbacks. Four fixed slots
 * hold the lasting shortcuts, while transient keys take ids counted up from firstTransientId. Each
 * successful grab records its modifiers by id; a press is compared with that record and then
 * dispatched from the event loop. Since a press may leave the keyboard held, each path through the
 * handler ends in a release, unless the callback asked to keep it. The connection to the grabber
 * is made on the first registration that finds it available.
 */
#include "app/HotkeyManager.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/keys/KeyCodeTable.h"
#include "platform/keys/KeysLogging.h"
#include "platform/keys/X11KeyGrabber.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A stored integer as an unsigned 32-bit value; hand-edited values outside the range read as absent.
std::optional<quint32> storedUnsigned(const Settings &settings, const QString &name)
{
    const QVariant stored = settings.storedValue(name);
    if (!stored.isValid())
        return std::nullopt;
    const std::optional<qint64> value = Settings::convert<qint64>(stored);
    if (!value || *value < 0 || *value > qint64(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(*value);
}

// Code 0 is a real key (A); it counts as saved when its mask holds Control, Option or Command,
// so that a recorded Ctrl+A survives a restart while an unset 0 still means "none".
bool savedCodeCounts(quint32 code, quint32 modifiers)
{
    // Shift is not in this mask: code 0 with Shift alone reads as unset, while code 0 with Control
    // counts.
    constexpr quint32 required = KeyCodeTable::controlMask | KeyCodeTable::optionMask | KeyCodeTable::commandMask;
    return code >= 1 || (modifiers & required) != 0;
}

// Missing or out-of-range modifiers read as 0, so a stored code 49 without modifiers gives { 49, 0
// }. A missing code, or code 0 without a required modifier, gives the whole fallback pair; the two
// are not mixed.
HotkeyManager::KeyPair savedPair(
    const Settings &settings, const QString &codeKey, const QString &modifiersKey, HotkeyManager::KeyPair fallback)
{
    const std::optional<quint32> code = storedUnsigned(settings, codeKey);
    const quint32 modifiers = storedUnsigned(settings, modifiersKey).value_or(0);
    if (!code || !savedCodeCounts(*code, modifiers))
        return fallback;
    return { *code, modifiers };
}

quint32 presetMask(const QString &preset)
{
    if (preset == "opt-space"_L1)
        return KeyCodeTable::optionMask;
    if (preset == "ctrl-opt-space"_L1)
        return KeyCodeTable::controlMask | KeyCodeTable::optionMask;
    // Any other preset, an empty or unknown one included, means Control alone.
    return KeyCodeTable::controlMask;
}

constexpr quint32 spaceKeyCode = 49;

} // namespace

HotkeyManager &HotkeyManager::shared()
{
    // Both objects take the application as parent, so the first call has to come after it is
    // constructed. The grabber is created first because the manager's constructor needs it.
    static auto *grabber = new X11KeyGrabber({}, QCoreApplication::instance());
    static auto *manager = new HotkeyManager(grabber, Settings::shared(), QCoreApplication::instance());
    return *manager;
}

HotkeyManager::HotkeyManager(GlobalKeyGrabber *grabber, Settings &settings, QObject *parent)
    : QObject(parent)
    , m_grabber(grabber)
    , m_settings(settings)
{
}

HotkeyManager::~HotkeyManager()
{
    unregisterAll();
}

void HotkeyManager::installEventHandler()
{
    // Guards against a second connection, which would handle each press twice. When the grabber is
    // unavailable nothing is remembered, so the next registration tries again.
    if (m_eventHandler)
        return;
    if (m_grabber == nullptr || !m_grabber->isAvailable()) {
        qCWarning(lcHotkeys) << "Could not reach the X display; global hotkeys will not fire";
        return;
    }
    m_eventHandler = connect(m_grabber, &GlobalKeyGrabber::pressed, this, &HotkeyManager::handleHotkeyEvent);
}

// Success fills three records: the id held by the slot, the exact key for grabbing it again, and
// the modifiers cut to relevantMask for comparing with a press. Failure clears just the modifiers,
// so a slot that already holds a key must go through unregisterHotkey first.
bool HotkeyManager::registerHotkey(quint32 keyCode, quint32 modifiers, quint32 id, Slot slot)
{
    // This text is what the warning shows when there is no grabber to fill in a reason.
    QString error = u"no key grabber"_s;
    if (m_grabber != nullptr && m_grabber->grab(id, keyCode, modifiers, &error)) {
        m_slots[std::size_t(slot)] = id;
        m_grabbedKeys[std::size_t(slot)] = KeyPair { keyCode, modifiers };
        m_registeredModifiers[id] = modifiers & KeyCodeTable::relevantMask;
        return true;
    }
    m_registeredModifiers.erase(id);
    qCWarning(lcHotkeys).nospace() << "Key grab failed for id " << id << " (" << qUtf8Printable(error)
                                   << "); shortcut is inactive";
    return false;
}

// Ungrabs the id the slot actually holds; the `id` argument serves only to drop the modifiers
// record. An empty slot is fine, which lets unregisterAll call this for all four.
void HotkeyManager::unregisterHotkey(Slot slot, quint32 id)
{
    std::optional<quint32> &held = m_slots[std::size_t(slot)];
    if (held) {
        if (m_grabber != nullptr)
            m_grabber->ungrab(*held);
        held.reset();
    }
    m_grabbedKeys[std::size_t(slot)].reset();
    m_registeredModifiers.erase(id);
}

void HotkeyManager::registerPrimaryHotkey()
{
    const std::optional<quint32> code = storedUnsigned(m_settings, SettingsKeys::customHotkeyCode);
    const std::optional<quint32> modifiers = storedUnsigned(m_settings, SettingsKeys::customHotkeyModifiers);
    // Here both values must be stored, unlike in savedPair: a code without modifiers is passed
    // over and the preset with Space is used.
    if (code && modifiers && savedCodeCounts(*code, *modifiers)) {
        registerHotkey(*code, *modifiers, primaryId, Slot::primary);
        return;
    }
    registerHotkey(spaceKeyCode, presetMask(m_settings.value(SettingsKeys::hotkeyPreset)), primaryId, Slot::primary);
}

void HotkeyManager::registerSavedHotkeys()
{
    // Connected before any grab, so that a press cannot arrive unheard. The results of the grabs
    // below are ignored: one refused shortcut does not stop the others.
    installEventHandler();
    registerPrimaryHotkey();
    const KeyPair resume = savedResumeHotkey(m_settings);
    registerHotkey(resume.first, resume.second, resumeId, Slot::resume);
    const KeyPair zuz = savedZuzHotkey(m_settings);
    registerHotkey(zuz.first, zuz.second, zuzCaptureId, Slot::zuzCapture);
    const KeyPair screenText = savedScreenTextHotkey(m_settings);
    registerHotkey(screenText.first, screenText.second, screenTextId, Slot::screenText);
}

// Swaps a slot's key with a way back. The old stored values and the old grab are copied first,
// then the new key is stored and tried; if the grab is refused, both are put back and the result
// is false.
bool HotkeyManager::replaceSlotKey(
    Slot slot, quint32 id, const QString &codeKey, const QString &modifiersKey, quint32 keyCode, quint32 modifiers)
{
    const QVariant previousCode = m_settings.storedValue(codeKey);
    const QVariant previousModifiers = m_settings.storedValue(modifiersKey);
    // Copied by value because unregisterHotkey clears this entry before the new grab is tried.
    const std::optional<KeyPair> previousKey = m_grabbedKeys[std::size_t(slot)];
    m_settings.setStoredValue(codeKey, qint64(keyCode));
    m_settings.setStoredValue(modifiersKey, qint64(modifiers));
    // The old key is let go first, since the new one is grabbed under the same id.
    unregisterHotkey(slot, id);
    if (registerHotkey(keyCode, modifiers, id, slot))
        return true;
    // Refused (reserved, or held by another application): the working key stays, stored and grabbed.
    const auto restore = [this](const QString &name, const QVariant &value) {
        // An invalid value means nothing was stored before. Removing the name brings back the
        // default, where storing an empty value would leave an entry behind.
        if (value.isValid())
            m_settings.setStoredValue(name, value);
        else
            m_settings.remove(name);
    };
    restore(codeKey, previousCode);
    restore(modifiersKey, previousModifiers);
    // A slot that held nothing before stays empty; there is no key to return to.
    if (previousKey)
        registerHotkey(previousKey->first, previousKey->second, id, slot);
    return false;
}

bool HotkeyManager::setCustomHotkey(quint32 keyCode, quint32 modifiers)
{
    return replaceSlotKey(Slot::primary, primaryId, SettingsKeys::customHotkeyCode, SettingsKeys::customHotkeyModifiers,
        keyCode, modifiers);
}

bool HotkeyManager::setResumeHotkey(quint32 keyCode, quint32 modifiers)
{
    return replaceSlotKey(Slot::resume, resumeId, SettingsKeys::resumeHotkeyCode.name,
        SettingsKeys::resumeHotkeyModifiers.name, keyCode, modifiers);
}

bool HotkeyManager::setZuzHotkey(quint32 keyCode, quint32 modifiers)
{
    return replaceSlotKey(Slot::zuzCapture, zuzCaptureId, SettingsKeys::zuzHotkeyCode.name,
        SettingsKeys::zuzHotkeyModifiers.name, keyCode, modifiers);
}

bool HotkeyManager::setScreenTextHotkey(quint32 keyCode, quint32 modifiers)
{
    return replaceSlotKey(Slot::screenText, screenTextId, SettingsKeys::screenTextHotkeyCode.name,
        SettingsKeys::screenTextHotkeyModifiers.name, keyCode, modifiers);
}

HotkeyManager::KeyPair HotkeyManager::savedCustomHotkey(const Settings &settings)
{
    return savedPair(settings, SettingsKeys::customHotkeyCode, SettingsKeys::customHotkeyModifiers,
        { spaceKeyCode, KeyCodeTable::controlMask });
}

HotkeyManager::KeyPair HotkeyManager::savedResumeHotkey(const Settings &settings)
{
    return savedPair(settings, SettingsKeys::resumeHotkeyCode.name, SettingsKeys::resumeHotkeyModifiers.name,
        { spaceKeyCode, KeyCodeTable::controlMask | KeyCodeTable::optionMask });
}

HotkeyManager::KeyPair HotkeyManager::savedZuzHotkey(const Settings &settings)
{
    return savedPair(settings, SettingsKeys::zuzHotkeyCode.name, SettingsKeys::zuzHotkeyModifiers.name,
        { 6, KeyCodeTable::controlMask | KeyCodeTable::optionMask });
}

HotkeyManager::KeyPair HotkeyManager::savedScreenTextHotkey(const Settings &settings)
{
    return savedPair(settings, SettingsKeys::screenTextHotkeyCode.name, SettingsKeys::screenTextHotkeyModifiers.name,
        { 19, KeyCodeTable::commandMask | KeyCodeTable::shiftMask });
}

// Replaces the whole transient set. Each id comes from the key's position in the list, not from
// the number of successful grabs: with three keys and the second refused, the callbacks still
// receive 0 and 2, so an index keeps pointing at the caller's own entry.
void HotkeyManager::registerTransientHotkeys(const std::vector<quint32> &keyCodes, quint32 modifiers)
{
    installEventHandler();
    unregisterTransientHotkeys();
    for (std::size_t n = 0; n < keyCodes.size(); ++n) {
        const quint32 id = firstTransientId + quint32(n);
        QString error = u"no key grabber"_s;
        if (m_grabber != nullptr && m_grabber->grab(id, keyCodes[n], modifiers, &error)) {
            m_registeredModifiers[id] = modifiers & KeyCodeTable::relevantMask;
            // Only granted ids are listed, so the later ungrab touches nothing that was refused.
            m_transientIds.push_back(id);
        } else {
            m_registeredModifiers.erase(id);
            qCWarning(lcHotkeys).nospace()
                << "Key grab failed for id " << id << " (" << qUtf8Printable(error) << "); shortcut is inactive";
        }
    }
}

void HotkeyManager::unregisterTransientHotkeys()
{
    if (m_grabber != nullptr) {
        for (quint32 id : m_transientIds)
            m_grabber->ungrab(id);
    }
    m_transientIds.clear();
    // Erases by range, which relies on the fixed ids staying below firstTransientId.
    std::erase_if(m_registeredModifiers, [](const auto &entry) { return entry.first >= firstTransientId; });
}

// Reports the event as handled in both cases. A match is queued rather than run here, so the
// callback starts after the grabber's signal has returned; with `this` as context, it is dropped
// if the manager is destroyed first.
bool HotkeyManager::handleHotkeyEvent(quint32 id, quint32 modifiers)
{
    if (modifiersMatch(id, modifiers)) {
        QTimer::singleShot(0, this, [this, id] { dispatchHotkey(id); });
        return true;
    }
    qCDebug(lcHotkeys) << "Ignoring hotkey id" << id << ": extra modifier held";
    // No dispatch follows an ignored press, so the keyboard has to be released here.
    releaseKeyboard();
    return true;
}

// Demands equality, not inclusion: a further relevant modifier fails just as a missing one does.
// Bits outside relevantMask are ignored, and an id without a record never matches.
bool HotkeyManager::modifiersMatch(quint32 id, quint32 modifiers) const
{
    const auto it = m_registeredModifiers.find(id);
    return it != m_registeredModifiers.end() && (modifiers & KeyCodeTable::relevantMask) == it->second;
}

void HotkeyManager::releaseKeyboard()
{
    if (m_grabber != nullptr)
        m_grabber->releaseKeyboard();
}

void HotkeyManager::dispatchHotkey(quint32 id)
{
    // Cleared at the start so that a request made outside a dispatch cannot keep the keyboard held
    // for this one.
    m_keepsKeyboard = false;
    // Whatever the callback opens, the keys held from the press go on unless it asked to keep
    // them for a window still on its way.
    const auto done = qScopeGuard([this] {
        // Runs after the callback has returned, whichever branch was taken and even if no callback
        // is set. Reading and clearing the flag together limits the request to this one press.
        if (!std::exchange(m_keepsKeyboard, false))
            releaseKeyboard();
    });
    // Copies, so a callback may replace itself or the keys while it runs.
    if (id == resumeId) {
        if (auto callback = onResumeHotkey)
            callback();
    } else if (id == zuzCaptureId) {
        if (auto callback = onZuzCaptureHotkey)
            callback();
    } else if (id == screenTextId) {
        if (auto callback = onScreenTextHotkey)
            callback();
    } else if (id >= firstTransientId) {
        // Turns the id back into the position in the list given to registerTransientHotkeys.
        if (auto callback = onTransientHotkey)
            callback(int(id - firstTransientId));
    } else if (auto callback = onHotkey) {
        // Reached by ids below firstTransientId that are none of the three above, which among the
        // registered ones leaves primaryId.
        callback();
    }
}

// Lets go of the keys but leaves the stored settings alone, so registerSavedHotkeys can bring the
// same shortcuts back and reconnect the handler.
void HotkeyManager::unregisterAll()
{
    unregisterHotkey(Slot::primary, primaryId);
    unregisterHotkey(Slot::resume, resumeId);
    unregisterHotkey(Slot::zuzCapture, zuzCaptureId);
    unregisterHotkey(Slot::screenText, screenTextId);
    unregisterTransientHotkeys();
    m_registeredModifiers.clear();
    if (m_eventHandler) {
        disconnect(m_eventHandler);
        m_eventHandler = {};
    }
}

// Tells whether the grab succeeded, not whether a key is saved: a shortcut refused at start is
// stored yet gives false.
bool HotkeyManager::slotHoldsKey(Slot slot) const
{
    return m_slots[std::size_t(slot)].has_value();
}

// Gives the modifiers as cut to relevantMask, which may be fewer than were asked for; empty when
// the id has no granted grab.
std::optional<quint32> HotkeyManager::registeredModifiers(quint32 id) const
{
    return m_registeredModifiers.contains(id) ? std::optional(m_registeredModifiers.at(id)) : std::nullopt;
}
