// Push-to-talk dictation: holding the chosen modifier key records, releasing it transcribes. Also
// the test that turns the paste shortcut in the panel's field into an attachment.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Settings;

/// Modifier flags of key events in the stored numbering.
namespace KeyEventFlags {
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
inline constexpr quint64 function = 0x800000;
} // namespace KeyEventFlags

/// Whether a key-down is the paste shortcut: Command held, neither Control nor Option (Shift does
/// not matter), and its characters ignoring modifiers are "v" in either case.
[[nodiscard]] bool isPasteShortcut(quint64 modifierFlags, const QString &charactersIgnoringModifiers);

/// @brief The push-to-talk state machine, fed with flags-changed events of any source.
///
/// Key codes are stored virtual key codes: right Command 54, right Option 61, right Control 62
/// ("dictationHotkey": "rightCommand", "rightOption", "rightControl"; anything else, "fn" among
/// it, is right Control, since fn is never reported here).
/// Start and stop calls run one main-loop turn after the event.
class PushToTalk : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<bool()> panelVisible;
        std::function<bool()> isAuthenticated;
        /// Opens the panel fresh (resume off); `fromDictation` is set when push-to-talk opened it.
        std::function<void(bool fromDictation)> togglePanel;
        std::function<void(bool askSession)> startRecording;
        std::function<void()> stopRecording;
    };
    struct HoldKey {
        quint32 keyCode;
        quint64 flag;
    };

    PushToTalk(Settings &settings, Hooks hooks, QObject *parent = nullptr);

    [[nodiscard]] static HoldKey holdKey(const QString &dictationHotkey);

    void handleDictationKey(quint32 keyCode, quint64 modifierFlags);
    [[nodiscard]] bool isActive() const { return m_activeKeyCode.has_value(); }

private:
    Settings &m_settings;
    Hooks m_hooks;
    std::optional<quint32> m_activeKeyCode;
};
