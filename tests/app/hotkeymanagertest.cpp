// test-env: bare-display
#include "app/HotkeyManager.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/keys/KeyCodeTable.h"
#include "platform/keys/X11KeyGrabber.h"

#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <QTest>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 command = KeyCodeTable::commandMask;
constexpr quint32 shift = KeyCodeTable::shiftMask;
constexpr quint32 option = KeyCodeTable::optionMask;
constexpr quint32 control = KeyCodeTable::controlMask;

/// A second X client that types through XTest and can hold grabs of its own.
class Keyboard {
public:
    Keyboard()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_connection))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~Keyboard()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    [[nodiscard]] bool ok() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_keycode_t code(quint32 keysym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t result = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        return result;
    }
    void key(quint32 keysym, bool down)
    {
        xcb_test_fake_input(
            m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void tap(quint32 keysym)
    {
        key(keysym, true);
        key(keysym, false);
    }
    void hold(const QList<quint32> &keysyms)
    {
        for (quint32 k : keysyms)
            key(k, true);
    }
    void release(const QList<quint32> &keysyms)
    {
        for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
            key(*it, false);
    }
    bool grabElsewhere(quint32 keysym, quint16 modifiers)
    {
        auto cookie = xcb_grab_key_checked(
            m_connection, 0, m_root, modifiers, code(keysym), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }
    /// A mapped window of this client with the keyboard focus, selecting key presses.
    void focusOwnWindow()
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const quint32 events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 50, 50, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(m_connection, m_window);
        sync();
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        sync();
    }
    /// The key codes pressed in the own window since the last call, in order.
    QList<xcb_keycode_t> pressesInWindow()
    {
        sync();
        QList<xcb_keycode_t> codes;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                codes << reinterpret_cast<xcb_key_press_event_t *>(event)->detail;
            std::free(event);
        }
        return codes;
    }
    void dropWindow()
    {
        if (m_window == 0)
            return;
        xcb_destroy_window(m_connection, m_window);
        m_window = 0;
        sync();
    }

    /// A round trip, so the server has handled every request sent before.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

private:
    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

} // namespace

class HotkeyManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"defaults.json"_s));
        m_settings->clear();
        m_grabber = std::make_unique<X11KeyGrabber>();
        QVERIFY(m_grabber->isAvailable());
        m_manager = std::make_unique<HotkeyManager>(m_grabber.get(), *m_settings);
        m_fired.clear();
        m_manager->onHotkey = [this] { m_fired << u"primary"_s; };
        m_manager->onResumeHotkey = [this] { m_fired << u"resume"_s; };
        m_manager->onZuzCaptureHotkey = [this] { m_fired << u"zuz"_s; };
        m_manager->onScreenTextHotkey = [this] { m_fired << u"screenText"_s; };
        m_manager->onTransientHotkey = [this](int n) { m_fired << u"transient %1"_s.arg(n); };
        QVERIFY(m_keyboard.ok());
    }
    void cleanup()
    {
        m_manager.reset();
        m_grabber.reset();
        m_settings.reset();
    }

    void translation_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("keysym");
        QTest::newRow("space") << 49U << quint32(XK_space);
        QTest::newRow("Z by position") << 6U << quint32(XK_z);
        QTest::newRow("2 of the top row") << 19U << quint32(XK_2);
        QTest::newRow("return") << 36U << quint32(XK_Return);
        QTest::newRow("escape") << 53U << quint32(XK_Escape);
        QTest::newRow("F1") << 122U << quint32(XK_F1);
        QTest::newRow("left arrow") << 123U << quint32(XK_Left);
        QTest::newRow("keypad 8 after the gap") << 91U << quint32(XK_KP_8);
        QTest::newRow("forward delete") << 117U << quint32(XK_Delete);
        QTest::newRow("unknown code") << 52U << 0U;
        QTest::newRow("far out of range") << 70000U << 0U;
    }
    void translation()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, keysym);
        QCOMPARE(KeyCodeTable::keysymForKeyCode(keyCode).value_or(0), keysym);
    }

    void modifierTranslation_data()
    {
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<quint16>("xModifiers");
        QTest::newRow("control") << control << quint16(XCB_MOD_MASK_CONTROL);
        QTest::newRow("option is Alt") << option << quint16(XCB_MOD_MASK_1);
        QTest::newRow("command is Super") << command << quint16(XCB_MOD_MASK_4);
        QTest::newRow("command+shift") << (command | shift) << quint16(XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT);
        QTest::newRow("other stored bits dropped") << (control | 1U | 0x10000U) << quint16(XCB_MOD_MASK_CONTROL);
    }
    void modifierTranslation()
    {
        QFETCH(quint32, mask);
        QFETCH(quint16, xModifiers);
        QCOMPARE(KeyCodeTable::xModifiersForMask(mask), xModifiers);
        // Back from X: locks and Mod2 (Num Lock) never count.
        const quint16 withLocks = xModifiers | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
        QCOMPARE(KeyCodeTable::maskForXModifiers(withLocks), mask & KeyCodeTable::relevantMask);
    }

    void savedReaders_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QList<quint32>>("custom"); // code, mask
        QTest::addColumn<QList<quint32>>("screenText");
        QTest::newRow("nothing stored") << QVariantMap {} << QList<quint32> { 49, 4096 } << QList<quint32> { 19, 768 };
        QTest::newRow("code 0 with Shift alone falls back")
            << QVariantMap { { u"customHotkeyCode"_s, 0 }, { u"customHotkeyModifiers"_s, 512 },
                   { u"screenTextHotkeyCode"_s, 0 } }
            << QList<quint32> { 49, 4096 } << QList<quint32> { 19, 768 };
        // Code 0 is the A key: with Control, Option or Super it is a recorded shortcut.
        QTest::newRow("code 0 with Super is kept")
            << QVariantMap { { u"customHotkeyCode"_s, 0 }, { u"customHotkeyModifiers"_s, 256 },
                   { u"screenTextHotkeyCode"_s, 0 }, { u"screenTextHotkeyModifiers"_s, 4608 } }
            << QList<quint32> { 0, 256 } << QList<quint32> { 0, 4608 };
        QTest::newRow("negative code falls back")
            << QVariantMap { { u"customHotkeyCode"_s, -3 }, { u"screenTextHotkeyCode"_s, -1 } }
            << QList<quint32> { 49, 4096 } << QList<quint32> { 19, 768 };
        QTest::newRow("code without modifiers gives mask 0")
            << QVariantMap { { u"customHotkeyCode"_s, 12 } } << QList<quint32> { 12, 0 } << QList<quint32> { 19, 768 };
        QTest::newRow("recorded keys") << QVariantMap { { u"customHotkeyCode"_s, 40 },
            { u"customHotkeyModifiers"_s, 6144 }, { u"screenTextHotkeyCode"_s, 20 },
            { u"screenTextHotkeyModifiers"_s, 4352 } }
                                       << QList<quint32> { 40, 6144 } << QList<quint32> { 20, 4352 };
        QTest::newRow("value beyond 32 bits reads as absent")
            << QVariantMap { { u"customHotkeyCode"_s, qint64(1) << 40 } } << QList<quint32> { 49, 4096 }
            << QList<quint32> { 19, 768 };
    }
    void savedReaders()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QList<quint32>, custom);
        QFETCH(QList<quint32>, screenText);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            m_settings->setStoredValue(it.key(), it.value());
        const auto c = HotkeyManager::savedCustomHotkey(*m_settings);
        const auto s = HotkeyManager::savedScreenTextHotkey(*m_settings);
        QCOMPARE((QList<quint32> { c.first, c.second }), custom);
        QCOMPARE((QList<quint32> { s.first, s.second }), screenText);
    }

    // The four default keys fire their callbacks, under every lock state.
    void defaultKeysFire_data()
    {
        QTest::addColumn<QList<quint32>>("locks");
        QTest::newRow("no lock") << QList<quint32> {};
        QTest::newRow("caps lock") << QList<quint32> { XK_Caps_Lock };
        QTest::newRow("num lock") << QList<quint32> { XK_Num_Lock };
        QTest::newRow("caps and num lock") << QList<quint32> { XK_Caps_Lock, XK_Num_Lock };
    }
    void defaultKeysFire()
    {
        QFETCH(QList<quint32>, locks);
        m_manager->registerSavedHotkeys();
        for (quint32 lock : locks)
            m_keyboard.tap(lock);
        auto unlock = qScopeGuard([&] {
            for (quint32 lock : locks)
                m_keyboard.tap(lock);
        });

        press({ XK_Control_L }, XK_space, u"primary"_s);
        press({ XK_Control_L, XK_Alt_L }, XK_space, u"resume"_s);
        press({ XK_Control_L, XK_Alt_L }, XK_z, u"zuz"_s);
        press({ XK_Super_L, XK_Shift_L }, XK_2, u"screenText"_s);
    }

    void presetChoosesPrimary_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<bool>("resumeRegistered");
        QTest::newRow("opt-space") << u"opt-space"_s << option << true;
        QTest::newRow("unknown preset") << u"shift-space"_s << control << true;
        // Same keys as the resume default: the second registration is refused and logged.
        QTest::newRow("ctrl-opt-space") << u"ctrl-opt-space"_s << (control | option) << false;
    }
    void presetChoosesPrimary()
    {
        QFETCH(QString, preset);
        QFETCH(quint32, mask);
        QFETCH(bool, resumeRegistered);
        m_settings->setValue(SettingsKeys::hotkeyPreset, preset);
        m_settings->setStoredValue(u"customHotkeyCode"_s, 12); // no modifiers saved: the preset holds
        m_manager->registerSavedHotkeys();
        QCOMPARE(m_manager->registeredModifiers(HotkeyManager::primaryId), std::optional<quint32>(mask));
        QCOMPARE(m_manager->slotHoldsKey(HotkeyManager::Slot::resume), resumeRegistered);
        QCOMPARE(m_manager->registeredModifiers(HotkeyManager::resumeId).has_value(), resumeRegistered);
    }

    void modifiersComeFromTheKeyEvent()
    {
        m_manager->registerSavedHotkeys();
        QVERIFY(m_manager->modifiersMatch(HotkeyManager::primaryId, control));
        QVERIFY(m_manager->modifiersMatch(HotkeyManager::primaryId, control | 1U)); // other stored bits
        QVERIFY(!m_manager->modifiersMatch(HotkeyManager::primaryId, control | shift));
        QVERIFY(!m_manager->modifiersMatch(77, control)); // nothing registered for it
        // A press whose event carried an extra modifier is consumed and runs nothing.
        QVERIFY(m_manager->handleHotkeyEvent(HotkeyManager::primaryId, control | shift));
        QCoreApplication::processEvents();
        QVERIFY(m_fired.isEmpty());

        // Control goes up before the program reads the press: the press still counts, as its
        // event was made with Control down.
        m_keyboard.hold({ XK_Control_L });
        m_keyboard.key(XK_space, true);
        m_keyboard.release({ XK_Control_L });
        m_keyboard.key(XK_space, false);
        QTRY_COMPARE(m_fired, QStringList { u"primary"_s });
    }

    void setterTakesEffectAndRefusalKeepsValues()
    {
        m_manager->registerSavedHotkeys();
        QVERIFY(m_manager->setCustomHotkey(40, control | shift)); // Control+Shift+K
        press({ XK_Control_L, XK_Shift_L }, XK_k, u"primary"_s);
        // The old primary key is gone: Control+Space no longer fires, the next key does.
        m_keyboard.hold({ XK_Control_L });
        m_keyboard.tap(XK_space);
        m_keyboard.release({ XK_Control_L });
        press({ XK_Control_L, XK_Alt_L }, XK_space, u"resume"_s);
        QCOMPARE(m_fired, (QStringList { u"primary"_s, u"resume"_s }));

        // Another application holds Control+Alt+Q: refused, and the working key stays grabbed and stored.
        QVERIFY(m_keyboard.grabElsewhere(XK_q, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
        const HotkeyManager::KeyPair zuz = HotkeyManager::savedZuzHotkey(*m_settings);
        QVERIFY(!m_manager->setZuzHotkey(12, control | option));
        QVERIFY(m_manager->slotHoldsKey(HotkeyManager::Slot::zuzCapture));
        QCOMPARE(m_manager->registeredModifiers(HotkeyManager::zuzCaptureId), std::optional<quint32>(zuz.second));
        QCOMPARE(HotkeyManager::savedZuzHotkey(*m_settings), zuz);
        QVERIFY(!m_settings->storedValue(SettingsKeys::zuzHotkeyCode.name).isValid());
        press({ XK_Control_L, XK_Alt_L }, XK_z, u"zuz"_s);
        // A key recorded before is put back as it was stored.
        QVERIFY(m_manager->setCustomHotkey(40, control | option)); // Control+Alt+K
        QVERIFY(!m_manager->setCustomHotkey(12, control | option));
        QCOMPARE(HotkeyManager::savedCustomHotkey(*m_settings), (HotkeyManager::KeyPair { 40, control | option }));
        press({ XK_Control_L, XK_Alt_L }, XK_k, u"primary"_s);
    }

    void transientKeys()
    {
        m_manager->registerTransientHotkeys({ 1, 14 }, option); // Alt+S, Alt+E
        QCOMPARE(m_manager->registeredModifiers(101), std::optional<quint32>(option));
        press({ XK_Alt_L }, XK_e, u"transient 1"_s);
        press({ XK_Alt_L }, XK_s, u"transient 0"_s);

        m_manager->registerTransientHotkeys({ 9 }, control); // replaces the old ids
        QVERIFY(!m_manager->registeredModifiers(101));
        m_keyboard.hold({ XK_Alt_L });
        m_keyboard.tap(XK_e);
        m_keyboard.release({ XK_Alt_L });
        press({ XK_Control_L }, XK_v, u"transient 0"_s);
        QCOMPARE(m_fired, (QStringList { u"transient 1"_s, u"transient 0"_s, u"transient 0"_s }));

        m_manager->registerTransientHotkeys({}, control);
        QVERIFY(!m_manager->registeredModifiers(100));
    }

    void callbackMayReplaceKeys()
    {
        m_manager->registerSavedHotkeys();
        m_manager->onHotkey = [this] {
            m_fired << u"primary"_s;
            m_manager->unregisterAll();
        };
        press({ XK_Control_L }, XK_space, u"primary"_s);
        QVERIFY(!m_manager->slotHoldsKey(HotkeyManager::Slot::resume));
    }

    // The keys typed right after the hot key wait while its callback keeps them, and then reach
    // the focused window in the order typed; left alone, they go on once the callback returns;
    // kept and never let go, they go on after a short bound.
    void keysAfterThePressWait_data()
    {
        QTest::addColumn<bool>("keeps");
        QTest::addColumn<bool>("releases");
        QTest::newRow("kept, then let go") << true << true;
        QTest::newRow("not kept") << false << false;
        QTest::newRow("kept, never let go") << true << false;
    }
    void keysAfterThePressWait()
    {
        QFETCH(bool, keeps);
        QFETCH(bool, releases);
        m_manager->registerSavedHotkeys();
        m_manager->onHotkey = [this, keeps] {
            m_fired << u"primary"_s;
            if (keeps)
                m_manager->keepKeyboardHeld();
        };
        m_keyboard.focusOwnWindow();
        const auto drop = qScopeGuard([this] { m_keyboard.dropWindow(); });
        (void)m_keyboard.pressesInWindow();

        // The hot key is still down when the program reads it; the rest is typed right after.
        m_keyboard.hold({ XK_Control_L });
        m_keyboard.key(XK_space, true);
        QTRY_COMPARE(m_fired, QStringList { u"primary"_s });
        (void)m_keyboard.pressesInWindow(); // Control, pressed before the hot key
        m_keyboard.key(XK_space, false);
        m_keyboard.release({ XK_Control_L });
        const QList<xcb_keycode_t> typed { m_keyboard.code(XK_a), m_keyboard.code(XK_b), m_keyboard.code(XK_c) };
        m_keyboard.tap(XK_a);
        m_keyboard.tap(XK_b);
        m_keyboard.tap(XK_c);
        QList<xcb_keycode_t> arrived;
        if (keeps) {
            QTest::qWait(200);
            arrived = m_keyboard.pressesInWindow();
            QVERIFY2(arrived.isEmpty(), "keys went on while the callback kept them");
            if (releases)
                m_manager->releaseKeyboard();
        }
        QTRY_VERIFY_WITH_TIMEOUT((arrived += m_keyboard.pressesInWindow()).size() >= 3, 4000);
        QCOMPARE(arrived, typed);
        QVERIFY(!m_grabber->holdsKeyboard());
    }

    // A program busy when the hot key comes (this test does not return to the event loop until
    // the keys are typed) still holds the keys typed after it: the press is read on a thread of
    // its own, which takes the keyboard at once. They reach the window once the callback lets go.
    void keysWaitWhileTheProgramIsBusy()
    {
        m_manager->registerSavedHotkeys();
        m_manager->onHotkey = [this] {
            m_fired << u"primary"_s;
            m_manager->keepKeyboardHeld();
        };
        m_keyboard.focusOwnWindow();
        const auto drop = qScopeGuard([this] { m_keyboard.dropWindow(); });
        (void)m_keyboard.pressesInWindow();

        m_keyboard.hold({ XK_Control_L });
        m_keyboard.key(XK_space, true);
        for (int i = 0; i < 400 && !m_grabber->holdsKeyboard(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QVERIFY2(m_grabber->holdsKeyboard(), "the keyboard was not held while the main thread was busy");
        m_keyboard.key(XK_space, false);
        m_keyboard.release({ XK_Control_L });
        (void)m_keyboard.pressesInWindow(); // Control, pressed before the hot key
        const QList<xcb_keycode_t> typed { m_keyboard.code(XK_a), m_keyboard.code(XK_b), m_keyboard.code(XK_c) };
        m_keyboard.tap(XK_a);
        m_keyboard.tap(XK_b);
        m_keyboard.tap(XK_c);
        QVERIFY2(m_keyboard.pressesInWindow().isEmpty(), "keys went to the window before the program read the hot key");

        QTRY_COMPARE(m_fired, QStringList { u"primary"_s });
        m_manager->releaseKeyboard();
        QList<xcb_keycode_t> arrived;
        QTRY_VERIFY_WITH_TIMEOUT((arrived += m_keyboard.pressesInWindow()).size() >= 3, 4000);
        QCOMPARE(arrived, typed);
    }

private:
    // Holds the modifiers, taps the key and waits for `expected` as the newest callback. The keys go up
    // before the wait: a key held while a loaded machine is slow to read it repeats (379 callbacks once).
    void press(const QList<quint32> &modifiers, quint32 key, const QString &expected)
    {
        const qsizetype before = m_fired.size();
        m_keyboard.hold(modifiers);
        m_keyboard.key(key, true);
        m_keyboard.key(key, false);
        m_keyboard.release(modifiers);
        QTRY_COMPARE(m_fired.size(), before + 1);
        QCOMPARE(m_fired.last(), expected);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<X11KeyGrabber> m_grabber;
    std::unique_ptr<HotkeyManager> m_manager;
    Keyboard m_keyboard;
    QStringList m_fired;
};

QTEST_MAIN(HotkeyManagerTest)
#include "hotkeymanagertest.moc"
