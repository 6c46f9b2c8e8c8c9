// test-env: display
#include "platform/keys/X11ModifierWatcher.h"

#include <QSignalSpy>
#include <QTest>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr quint64 shift = 0x20000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 command = 0x100000;

} // namespace

class X11ModifierWatcherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        QVERIFY(xcb_connection_has_error(m_connection) == 0);
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    void cleanupTestCase()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    void reportsModifierChanges()
    {
        X11ModifierWatcher watcher;
        QVERIFY(watcher.isAvailable());
        QSignalSpy spy(&watcher, &X11ModifierWatcher::flagsChanged);

        key(XK_Super_R, true);
        key(XK_Super_R, true); // auto-repeat of a held key is no change
        key(XK_Shift_L, true);
        key(XK_a, true); // not a modifier
        key(XK_a, false);
        key(XK_Super_R, false);
        key(XK_Control_R, true);
        key(XK_Control_R, false);
        key(XK_Alt_L, true);
        key(XK_Alt_L, false);
        key(XK_Shift_L, false);

        const QList<std::pair<quint32, quint64>> expected {
            { 54, command },
            { 56, command | shift },
            { 54, shift },
            { 62, shift | control },
            { 62, shift },
            { 58, shift | option },
            { 58, shift },
            { 56, 0 },
        };
        QTRY_COMPARE(spy.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(spy.at(i).at(0).value<quint32>(), expected[i].first);
            QCOMPARE(spy.at(i).at(1).value<quint64>(), expected[i].second);
        }
    }

private:
    void key(quint32 keysym, bool down)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        QVERIFY(codes != nullptr && codes[0] != 0);
        xcb_test_fake_input(
            m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(codes);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_key_symbols_t *m_symbols = nullptr;
};

QTEST_MAIN(X11ModifierWatcherTest)
#include "x11modifierwatchertest.moc"
