// The hot-key rows of the settings window over the real hot-key manager grabbing keys on the X
// display; a failure is forced by a second X client holding the combination.
// test-env: bare-display
#include "settings/ui/SettingsView.h"

#include "app/HotkeyManager.h"
#include "base/settings/Settings.h"
#include "platform/keys/KeyCodeTable.h"
#include "platform/keys/X11KeyGrabber.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 control = KeyCodeTable::controlMask;
constexpr quint32 option = KeyCodeTable::optionMask;

// Another X client, holding a grab the way another application would.
class OtherClient {
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_connection))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    bool grab(quint32 keysym, quint16 modifiers)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        auto cookie = xcb_grab_key_checked(
            m_connection, 0, m_root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
    xcb_window_t m_root = 0;
};

} // namespace

class HotkeyCardTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void aRefusedKeyShowsTheErrorAndPutsThePreviousKeyBack()
    {
        Settings settings(m_dir.filePath(u"defaults.json"_s));
        settings.clear();
        X11KeyGrabber grabber;
        QVERIFY(grabber.isAvailable());
        HotkeyManager manager(&grabber, settings);
        manager.registerSavedHotkeys();

        SettingsView::Services services;
        services.settings = &settings;
        services.commitHotkey = [&manager](int slot, quint32 code, quint32 modifiers) {
            return slot == 2 ? manager.setZuzHotkey(code, modifiers) : manager.setResumeHotkey(code, modifiers);
        };
        SettingsView view(services);
        view.loadHotkeys();
        const QString before = view.hotkeys().at(2).toMap().value(u"text"_s).toString();
        QCOMPARE(before, u"Ctrl+Alt+Z"_s);

        // Another application holds Ctrl+Alt+Q (key code 12).
        auto other = std::make_unique<OtherClient>();
        QVERIFY(other->grab(XK_q, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
        view.commitHotkey(2, 12, control | option);
        QCOMPARE(view.hotkeyError(),
            u"That shortcut couldn't be registered \u2014 it may be reserved or already in use. Try another."_s);
        // The previous key stays the working one: shown, stored and grabbed.
        QCOMPARE(view.hotkeys().at(2).toMap().value(u"text"_s).toString(), before);
        QCOMPARE(HotkeyManager::savedZuzHotkey(settings), (HotkeyManager::KeyPair { 6, control | option }));
        QVERIFY(manager.slotHoldsKey(HotkeyManager::Slot::zuzCapture));

        // Any hot key that takes clears the line, also one of another row.
        view.commitHotkey(1, 40, control | option); // Ctrl+Alt+K
        QVERIFY(view.hotkeyError().isEmpty());
        QVERIFY(manager.slotHoldsKey(HotkeyManager::Slot::resume));

        // A restart registers what was stored.
        other.reset();
        manager.unregisterAll();
        HotkeyManager restarted(&grabber, settings);
        restarted.registerSavedHotkeys();
        QVERIFY(restarted.slotHoldsKey(HotkeyManager::Slot::zuzCapture));
        SettingsView reopened(services);
        reopened.loadHotkeys();
        QVERIFY(reopened.hotkeyError().isEmpty());
        QCOMPARE(reopened.hotkeys().at(1).toMap().value(u"text"_s).toString(), u"Ctrl+Alt+K"_s);
        QCOMPARE(reopened.hotkeys().at(2).toMap().value(u"text"_s).toString(), before);
    }
};

QTEST_MAIN(HotkeyCardTest)
#include "hotkeycardtest.moc"
