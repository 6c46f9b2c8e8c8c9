#include "platform/keys/X11KeyGrabber.h"

#include "platform/x11/X11Connection.h"

#include "platform/keys/KeyCodeTable.h"
#include "platform/keys/KeysLogging.h"

#include <QMetaObject>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 lockMask = XCB_MOD_MASK_LOCK;
// Modifiers that decide a match; the lock keys and the unused Mod3/Mod5 never do.
constexpr quint16 matchedMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// The longest the keys typed after a hot key wait for the window that takes them.
constexpr int keyboardHoldBoundMs = 1500;

} // namespace

X11KeyGrabber::X11KeyGrabber(const QByteArray &displayName, QObject *parent)
    : GlobalKeyGrabber(parent)
{
    const X11OwnConnection own = openOwnX11Connection(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!own.connection)
        return;
    m_connection = own.connection;
    m_root = own.screen->root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_holdWatchdog = std::thread([this] { watchHold(); });
    m_reader = std::thread([this] { readEvents(); });
}

X11KeyGrabber::~X11KeyGrabber()
{
    if (m_reader.joinable()) {
        m_readerStopping = true;
        wakeReader();
        m_reader.join();
    }
    releaseKeyboard();
    if (m_holdWatchdog.joinable()) {
        {
            const std::lock_guard lock(m_holdMutex);
            m_stopping = true;
        }
        m_holdChanged.notify_all();
        m_holdWatchdog.join();
    }
    for (xcb_generic_event_t *event : m_events)
        std::free(event);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_symbols != nullptr)
        xcb_key_symbols_free(m_symbols);
    if (m_connection != nullptr)
        xcb_disconnect(m_connection); // the server drops the grabs with the connection
}

bool X11KeyGrabber::isAvailable() const
{
    return m_connection != nullptr;
}

quint16 X11KeyGrabber::numLockMask()
{
    xcb_keycode_t *numLockCodes = xcb_key_symbols_get_keycode(m_symbols, XK_Num_Lock);
    quint16 result = 0;
    auto cookie = xcb_get_modifier_mapping(m_connection);
    xcb_get_modifier_mapping_reply_t *reply = xcb_get_modifier_mapping_reply(m_connection, cookie, nullptr);
    if (reply != nullptr && numLockCodes != nullptr) {
        const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && result == 0; ++modifier) {
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t code = map[modifier * perModifier + k];
                if (code == 0)
                    continue;
                for (const xcb_keycode_t *n = numLockCodes; *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code)
                        result = quint16(1U << modifier);
                }
            }
        }
    }
    std::free(reply);
    std::free(numLockCodes);
    return result != 0 ? result : quint16(XCB_MOD_MASK_2);
}

std::vector<quint16> X11KeyGrabber::lockVariants(quint16 modifiers)
{
    const quint16 numLock = numLockMask();
    return { modifiers, quint16(modifiers | lockMask), quint16(modifiers | numLock),
        quint16(modifiers | lockMask | numLock) };
}

bool X11KeyGrabber::grab(quint32 id, quint32 keyCode, quint32 modifiers, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error != nullptr)
            *error = reason;
        return false;
    };
    if (m_connection == nullptr)
        return fail(u"no X display"_s);
    ungrab(id);

    const std::optional<quint32> keysym = KeyCodeTable::keysymForKeyCode(keyCode);
    if (!keysym)
        return fail(u"key code %1 has no X key"_s.arg(keyCode));
    Grab grab;
    grab.modifiers = KeyCodeTable::xModifiersForMask(modifiers);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, *keysym);
    for (const xcb_keycode_t *c = codes; c != nullptr && *c != XCB_NO_SYMBOL; ++c) {
        if (std::find(grab.keycodes.begin(), grab.keycodes.end(), *c) == grab.keycodes.end())
            grab.keycodes.push_back(*c);
    }
    std::free(codes);
    if (grab.keycodes.empty())
        return fail(u"the keyboard map has no key for code %1"_s.arg(keyCode));

    for (const auto &[otherId, other] : m_grabs) {
        if (other.modifiers == grab.modifiers
            && std::any_of(grab.keycodes.begin(), grab.keycodes.end(), [&other](quint8 code) {
                   return std::find(other.keycodes.begin(), other.keycodes.end(), code) != other.keycodes.end();
               }))
            return fail(u"already used by id %1"_s.arg(otherId));
    }

    std::vector<xcb_void_cookie_t> cookies;
    for (quint8 code : grab.keycodes) {
        for (quint16 variant : lockVariants(grab.modifiers)) {
            cookies.push_back(
                xcb_grab_key_checked(m_connection, 0, m_root, variant, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    int errorCode = 0;
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t *failure = xcb_request_check(m_connection, cookie)) {
            if (errorCode == 0)
                errorCode = failure->error_code;
            std::free(failure);
        }
    }
    wakeReader();
    if (errorCode != 0) {
        releaseGrab(grab); // a partial grab would fire only under some lock states
        return fail(errorCode == XCB_ACCESS ? u"held by another application"_s : u"X error %1"_s.arg(errorCode));
    }
    const std::lock_guard lock(m_grabsMutex);
    m_grabs.emplace(id, std::move(grab));
    return true;
}

void X11KeyGrabber::releaseGrab(const Grab &grab)
{
    for (quint8 code : grab.keycodes) {
        for (quint16 variant : lockVariants(grab.modifiers))
            xcb_ungrab_key(m_connection, code, m_root, variant);
    }
    xcb_flush(m_connection);
}

void X11KeyGrabber::ungrab(quint32 id)
{
    auto it = m_grabs.find(id);
    if (it == m_grabs.end())
        return;
    releaseGrab(it->second);
    const std::lock_guard lock(m_grabsMutex);
    m_grabs.erase(it);
}

void X11KeyGrabber::holdKeyboard()
{
    if (m_connection == nullptr || holdsKeyboard())
        return;
    // Over the hot key's own passive grab, which this connection holds while the key is down, the
    // grab always succeeds; synchronous keyboard mode freezes the keys instead of delivering them.
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(m_connection,
        xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC), nullptr);
    const bool held = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    wakeReader();
    if (!held)
        return;
    {
        const std::lock_guard lock(m_holdMutex);
        m_holdsKeyboard = true;
        m_holdDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(keyboardHoldBoundMs);
    }
    m_holdChanged.notify_all();
}

void X11KeyGrabber::releaseKeyboard()
{
    {
        const std::lock_guard lock(m_holdMutex);
        if (!m_holdsKeyboard)
            return;
        m_holdsKeyboard = false;
    }
    m_holdChanged.notify_all();
    // The server then delivers the queued keys, in order, to the window with the focus.
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

bool X11KeyGrabber::holdsKeyboard() const
{
    const std::lock_guard lock(m_holdMutex);
    return m_holdsKeyboard;
}

void X11KeyGrabber::watchHold()
{
    std::unique_lock lock(m_holdMutex);
    while (!m_stopping) {
        if (!m_holdsKeyboard) {
            m_holdChanged.wait(lock);
            continue;
        }
        if (m_holdChanged.wait_until(lock, m_holdDeadline) == std::cv_status::timeout && m_holdsKeyboard
            && std::chrono::steady_clock::now() >= m_holdDeadline) {
            m_holdsKeyboard = false;
            xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
            xcb_flush(m_connection);
        }
    }
}

void X11KeyGrabber::wakeReader()
{
    // Replies read by blocking calls may have pulled events into xcb's queue without the socket
    // showing anything more to read.
    if (m_wakeFd >= 0) {
        const quint64 one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
    }
}

std::optional<quint32> X11KeyGrabber::grabPressed(const xcb_generic_event_t *event) const
{
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return std::nullopt;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    const quint16 state = key->state & matchedMask;
    const std::lock_guard lock(m_grabsMutex);
    for (const auto &[id, grab] : m_grabs) {
        if (grab.modifiers == state
            && std::find(grab.keycodes.begin(), grab.keycodes.end(), key->detail) != grab.keycodes.end())
            return id;
    }
    return std::nullopt;
}

void X11KeyGrabber::readEvents()
{
    const int fd = xcb_get_file_descriptor(m_connection);
    while (!m_readerStopping) {
        std::vector<xcb_generic_event_t *> read;
        bool pressed = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            pressed = pressed || grabPressed(event).has_value();
            read.push_back(event);
        }
        // Held before the press is reported: what is typed from here on waits for the window the
        // hot key brings up (its handler lets go when it wants nothing of the keys).
        if (pressed)
            holdKeyboard();
        const bool lost = xcb_connection_has_error(m_connection) != 0;
        if (!read.empty() || lost) {
            const std::lock_guard lock(m_eventsMutex);
            m_events.insert(m_events.end(), read.begin(), read.end());
            if (!std::exchange(m_deliveryPosted, true))
                QMetaObject::invokeMethod(this, &X11KeyGrabber::deliverEvents, Qt::QueuedConnection);
        }
        if (lost)
            return;
        std::array<pollfd, 2> watched { pollfd { fd, POLLIN, 0 }, pollfd { m_wakeFd, POLLIN, 0 } };
        (void)::poll(watched.data(), m_wakeFd >= 0 ? 2 : 1, m_wakeFd >= 0 ? -1 : 50);
        if (m_wakeFd >= 0 && (watched[1].revents & POLLIN) != 0) {
            quint64 count = 0;
            (void)!::read(m_wakeFd, &count, sizeof count);
        }
    }
}

void X11KeyGrabber::deliverEvents()
{
    std::vector<xcb_generic_event_t *> events;
    {
        const std::lock_guard lock(m_eventsMutex);
        events.swap(m_events);
        m_deliveryPosted = false;
    }
    std::vector<std::pair<quint32, quint32>> presses; // id, stored modifiers of the event
    for (xcb_generic_event_t *event : events) {
        if (const std::optional<quint32> id = grabPressed(event)) {
            const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            presses.emplace_back(*id, KeyCodeTable::maskForXModifiers(key->state));
        } else if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
            xcb_key_symbols_free(m_symbols);
            m_symbols = xcb_key_symbols_alloc(m_connection);
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection) != 0 && !std::exchange(m_lossReported, true))
        qCWarning(lcHotkeys) << "Lost the X connection; global hotkeys will not fire";
    for (const auto &[id, modifiers] : presses)
        Q_EMIT pressed(id, modifiers);
}
