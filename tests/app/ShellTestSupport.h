// Helpers of the shell's display test and its start-up benchmark: a second X client that types
// through XTest, and the events of a streamed Anthropic text answer.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace ShellTesting {

/// @brief Types on the display as a user would: XTest presses on its own connection.
class Keyboard {
public:
    Keyboard()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_connection))
    {
    }
    ~Keyboard()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    [[nodiscard]] bool ok() const { return xcb_connection_has_error(m_connection) == 0; }

    void key(quint32 keysym, bool down)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        xcb_test_fake_input(
            m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void tap(quint32 keysym)
    {
        key(keysym, true);
        key(keysym, false);
    }
    /// Control+Space, the primary hot key by default; `whileHeld` runs (the program's event loop)
    /// before Control goes up, as a user's press would.
    template <typename WhileHeld>
    void pressPrimaryHotkey(WhileHeld whileHeld)
    {
        key(XK_Control_L, true);
        tap(XK_space);
        whileHeld();
        key(XK_Control_L, false);
    }
    /// Lower-case letters and spaces.
    void type(const QString &text)
    {
        for (const QChar c : text)
            tap(c == u' ' ? quint32(XK_space) : quint32(c.toLatin1()));
    }
    /// A round trip, so the server has handled every request sent before.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

private:
    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
};

inline QByteArray anthropicEvent(const QJsonObject &data)
{
    return "event: " + data[QStringLiteral("type")].toString().toUtf8()
        + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

/// The server-sent events of one text answer streamed in `pieces`.
inline QList<QByteArray> anthropicTextReply(const QStringList &pieces)
{
    using namespace Qt::StringLiterals;
    QList<QByteArray> events;
    events << anthropicEvent({ { u"type"_s, u"message_start"_s },
        { u"message"_s,
            QJsonObject { { u"id"_s, u"m"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } });
    events << anthropicEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
        { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } } } });
    for (const QString &piece : pieces)
        events << anthropicEvent({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
            { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, piece } } } });
    events << anthropicEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } });
    events << anthropicEvent(
        { { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, u"end_turn"_s } } } });
    events << anthropicEvent({ { u"type"_s, u"message_stop"_s } });
    return events;
}

} // namespace ShellTesting
