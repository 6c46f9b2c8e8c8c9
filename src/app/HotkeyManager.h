// The application's global hot keys: the four fixed keys and the transient ones.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class GlobalKeyGrabber;
class Settings;

/// @brief Registers the system-wide shortcuts and turns each press into a call on the main thread.
///
/// Key codes and modifier masks keep the stored numbering (Command 256, Shift 512, Option 2048,
/// Control 4096). Ids: 1 primary, 2 resume, 3 link capture, 4 screen text, 100 upward transient.
/// A press runs its callback one main-loop turn later, and only when the modifiers its key event
/// carried are exactly the registered ones (what is held by the time it is handled does not count).
class HotkeyManager : public QObject {
    Q_OBJECT

public:
    using KeyPair = std::pair<quint32, quint32>;
    enum class Slot { primary, resume, zuzCapture, screenText };

    static constexpr quint32 primaryId = 1;
    static constexpr quint32 resumeId = 2;
    static constexpr quint32 zuzCaptureId = 3;
    static constexpr quint32 screenTextId = 4;
    static constexpr quint32 firstTransientId = 100;

    /// The process's manager over the X display (created on first use, lives for the process).
    static HotkeyManager &shared();

    HotkeyManager(GlobalKeyGrabber *grabber, Settings &settings, QObject *parent = nullptr);
    ~HotkeyManager() override;

    std::function<void()> onHotkey;
    std::function<void()> onResumeHotkey;
    std::function<void()> onZuzCaptureHotkey;
    std::function<void()> onScreenTextHotkey;
    std::function<void(int)> onTransientHotkey;

    /// Starts listening for presses (once; a failure is logged and a later call tries again).
    void installEventHandler();
    /// Registers id 1 from the saved custom key or else the preset.
    void registerPrimaryHotkey();
    /// Registers the key into the slot; true on success. Callers unregister the slot first.
    bool registerHotkey(quint32 keyCode, quint32 modifiers, quint32 id, Slot slot);
    /// Removes the slot's key and forgets the id's mask.
    void unregisterHotkey(Slot slot, quint32 id);
    /// Registers ids 1 to 4 from the saved keys, as start-up does.
    void registerSavedHotkeys();

    /// Store and grab a new key for a slot; true on success. A key that can't be grabbed is not
    /// kept: the slot's previous key is stored and grabbed again.
    bool setCustomHotkey(quint32 keyCode, quint32 modifiers);
    bool setResumeHotkey(quint32 keyCode, quint32 modifiers);
    bool setZuzHotkey(quint32 keyCode, quint32 modifiers);
    bool setScreenTextHotkey(quint32 keyCode, quint32 modifiers);

    [[nodiscard]] static KeyPair savedCustomHotkey(const Settings &settings);
    [[nodiscard]] static KeyPair savedResumeHotkey(const Settings &settings);
    [[nodiscard]] static KeyPair savedZuzHotkey(const Settings &settings);
    [[nodiscard]] static KeyPair savedScreenTextHotkey(const Settings &settings);

    /// Replaces the transient keys by one key per code (ids 100 + position), all with `modifiers`.
    void registerTransientHotkeys(const std::vector<quint32> &keyCodes, quint32 modifiers);
    void unregisterTransientHotkeys();

    /// A press of `id` whose key event carried `modifiers` (stored bits) arrived: dispatches it
    /// later when they match. Returns whether the press was taken (always, once the handler is
    /// installed).
    bool handleHotkeyEvent(quint32 id, quint32 modifiers);
    [[nodiscard]] bool modifiersMatch(quint32 id, quint32 modifiers) const;
    void dispatchHotkey(quint32 id);
    void unregisterAll();

    /// From a callback: the keys typed after the press keep waiting (the grabber holds them from
    /// the press) until releaseKeyboard() or the grabber's bound. Otherwise they go on once the
    /// callback returns.
    void keepKeyboardHeld() { m_keepsKeyboard = true; }
    /// Lets the keys held since a press go to the window that has the keyboard now.
    void releaseKeyboard();

    /// Whether the slot holds a live key, and the mask recorded for an id (tests, settings card).
    [[nodiscard]] bool slotHoldsKey(Slot slot) const;
    [[nodiscard]] std::optional<quint32> registeredModifiers(quint32 id) const;

private:
    bool replaceSlotKey(
        Slot slot, quint32 id, const QString &codeKey, const QString &modifiersKey, quint32 keyCode, quint32 modifiers);

    QPointer<GlobalKeyGrabber> m_grabber;
    Settings &m_settings;
    std::array<std::optional<quint32>, 4> m_slots; // the id grabbed in each slot
    std::array<std::optional<KeyPair>, 4> m_grabbedKeys; // the key and mask grabbed in each slot
    std::vector<quint32> m_transientIds;
    std::map<quint32, quint32> m_registeredModifiers;
    QMetaObject::Connection m_eventHandler;
    bool m_keepsKeyboard = false;
};
