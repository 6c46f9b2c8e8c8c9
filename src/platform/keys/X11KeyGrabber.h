// Global key grabs on the X root window over a connection of their own.
#pragma once

#include "platform/keys/GlobalKeyGrabber.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

struct _XCBKeySymbols;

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

    [[nodiscard]] quint16 numLockMask();
    [[nodiscard]] std::vector<quint16> lockVariants(quint16 modifiers);
    void releaseGrab(const Grab &grab);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    _XCBKeySymbols *m_symbols = nullptr;
    std::map<quint32, Grab> m_grabs; // written on the main thread, read by the reader under m_grabsMutex
    mutable std::mutex m_grabsMutex;
    /// The connection's events are read on a thread of their own, so the keyboard is held the
    /// moment a hot key's press arrives, however busy the main thread is: the keys typed right
    /// after it wait for the window it opens instead of reaching the window behind. The events
    /// go on to the main thread, which reports the presses.
    void readEvents();
    void wakeReader();
    void deliverEvents();
    /// The grab a key press event is for; none for other events and other keys.
    [[nodiscard]] std::optional<quint32> grabPressed(const xcb_generic_event_t *event) const;
    std::thread m_reader;
    int m_wakeFd = -1;
    std::mutex m_eventsMutex;
    std::vector<xcb_generic_event_t *> m_events; // read, not yet delivered
    bool m_deliveryPosted = false;
    std::atomic<bool> m_readerStopping { false };
    bool m_lossReported = false;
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
