// Global key grabs on the X root window over a connection of their own.
#pragma once

#include "platform/keys/GlobalKeyGrabber.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols;
class QSocketNotifier;

/// @brief GlobalKeyGrabber over XCB.
///
/// Each combination is grabbed on the root window four times, plain and with Caps Lock, Num Lock
/// and both, so the lock keys never stop a hot key. Another client's grab of the same combination
/// makes the grab fail. A press reports the modifiers of its own key event.
class X11KeyGrabber : public GlobalKeyGrabber {
    Q_OBJECT

public:
    /// Connects to `displayName` (the DISPLAY variable when empty).
    explicit X11KeyGrabber(const QByteArray &displayName = {}, QObject *parent = nullptr);
    ~X11KeyGrabber() override;

    [[nodiscard]] bool isAvailable() const override;
    bool grab(quint32 id, quint32 keyCode, quint32 modifiers, QString *error = nullptr) override;
    void ungrab(quint32 id) override;
    /// An active grab of the keyboard on this connection, in synchronous mode: the X server
    /// queues the keys typed meanwhile and hands them on in order at the release.
    void holdKeyboard() override;
    void releaseKeyboard() override;
    [[nodiscard]] bool holdsKeyboard() const override;

private:
    struct Grab {
        std::vector<quint8> keycodes;
        quint16 modifiers = 0;
    };

    void drainEvents();
    void scheduleDrain();
    [[nodiscard]] quint16 numLockMask();
    [[nodiscard]] std::vector<quint16> lockVariants(quint16 modifiers);
    void releaseGrab(const Grab &grab);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    _XCBKeySymbols *m_symbols = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<quint32, Grab> m_grabs;
    bool m_drainScheduled = false;
    /// A hold never outlasts its bound, even when the main thread is stuck: a watchdog thread lets
    /// the keyboard go (xcb connections may be used from any thread), so a hung app cannot freeze
    /// the desktop's keyboard.
    void watchHold();
    mutable std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_holdsKeyboard = false;
    bool m_stopping = false;
    std::chrono::steady_clock::time_point m_holdDeadline;
    std::thread m_holdWatchdog;
};
