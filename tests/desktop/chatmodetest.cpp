// test-env: display
// test-timeout: 300
// Chat mode as a person meets it: the chat layout keeps one frame from the turn that opens it
// through a resume; the header's title fits left of its buttons; the clipboard screen's heading
// stands clear of "Clear all".
#include "desktop/DesktopRoad.h"

#include <QClipboard>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

/// The panel's window frame once it has stood still for a moment; empty when it never shows.
QRectF settledPanelFrame(const App &app)
{
    QRectF last;
    int still = 0;
    waitFor(
        [&] {
            QRectF now;
            for (const ScreenWindow &w : app.windows()) {
                if (w.isOnScreen && w.title == u"Quorvel"_s)
                    now = w.frame;
            }
            still = !now.isEmpty() && now == last ? still + 1 : 0;
            last = now;
            return still >= 8;
        },
        8000);
    return last;
}

QString frameText(const QRectF &r)
{
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

/// Escape twice (the conversation ends, then the panel goes) and the resume key until it is back.
bool endAndResume(App &app)
{
    if (!key(u"Escape"_s) || !waitFor([&] { return containing(app.pid(), u"answered in"_s).isEmpty(); }, 5000))
        return false;
    if (!key(u"Escape"_s) || !waitFor([&] { return !app.panelShows(); }, 5000))
        return false;
    QTest::qWait(300);
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (key(u"ctrl+alt+space"_s) && waitFor([&] { return app.panelShows(); }, 3000))
            return true;
    }
    return false;
}

/// The showing element whose first line is `text` with the smallest frame (the label, not the
/// button around it).
std::optional<Element> smallestNamed(const App &app, const QString &text)
{
    std::optional<Element> best;
    for (const Element &e : named(app.pid(), text)) {
        if (!e.frame.isEmpty() && (!best || e.frame.height() * e.frame.width() < best->frame.height() * best->frame.width()))
            best = e;
    }
    return best;
}

} // namespace

class ChatModeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void init()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
    }
    void cleanup() { KeychainStore::deleteAll(); }

    void theChatFrameStaysFromTurnToResume()
    {
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply([](const RecordedRequest &request) {
            if (!asksForStream(request))
                return FakeHttpResponse::json(textMessage(u"Fruit facts"_s));
            const QString answer
                = request.body.contains("pears") ? u"Pears ripen off the tree."_s : u"Plums are stone fruit."_s;
            return FakeHttpResponse::sse(streamedText({ answer }), std::chrono::milliseconds(10));
        });
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"tell me about plums"_s));
        QVERIFY2(app.waitForText(u"tell me about plums"_s, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"Plums are stone fruit."_s) && app.waitForText(u"answered in"_s, 10000),
            app.tail().constData());
        // The first answer stays in the compact panel; the next turn opens the chat layout.
        shot(u"chat-first-turn"_s);

        QVERIFY(type(u"and pears"_s));
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"Pears ripen off the tree."_s), app.tail().constData());
        const QRectF second = settledPanelFrame(app);
        shot(u"chat-second-turn"_s);

        // Escape ends the conversation (stored), a second one puts the panel away; the resume key
        // brings it back.
        QVERIFY2(endAndResume(app), app.tail().constData());
        QVERIFY2(app.waitForText(u"Pears ripen off the tree."_s, 10000), describe(app.pid()).constData());
        const QRectF again = settledPanelFrame(app);
        shot(u"chat-resumed"_s);

        const QString frames = u"second turn %1, resumed %2"_s.arg(frameText(second), frameText(again));
        QVERIFY2(!second.isEmpty() && second == again, qPrintable(frames));
        // The default chat frame: 476 x 676, 20 in from the visible frame's left and top.
        QCOMPARE(second.size(), QSizeF(476, 676));
    }

    // A conversation whose first message carried a file comes back with "📎 name" and the question
    // as its title: one line, elided left of the header's buttons. The clipboard screen's "Clear
    // all" stands clear of its heading there.
    void theHeaderTitleFitsLeftOfItsButtons()
    {
        QFile file(QDir::home().filePath(u"checklist.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Pack the tent, the stove and a map of the ridge.\n");
        file.close();
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"Tent, stove and map."_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        // Something copied, for the clipboard screen below.
        QGuiApplication::clipboard()->setText(u"ridge map grid reference"_s);
        QTest::qWait(1500);
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY2(app.clickOn(u"Attach"_s), qPrintable(app.failure()));
        QVERIFY2(app.clickOn(u"checklist.txt"_s), describe(app.pid()).constData());
        QVERIFY2(app.clickOn(u"Add"_s), describe(app.pid()).constData());
        QVERIFY2(waitFor([&] { return app.isActive(); }, 5000), app.tail().constData());
        const QString question = u"what should I pack for the long walk along the ridge this weekend"_s;
        QVERIFY(type(question));
        QVERIFY2(app.waitForText(question, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"Tent, stove and map."_s) && app.waitForText(u"answered in"_s, 10000),
            app.tail().constData());
        QVERIFY2(endAndResume(app), app.tail().constData());
        QVERIFY2(app.waitForText(u"Tent, stove and map."_s, 10000), describe(app.pid()).constData());
        QTest::qWait(800);
        shot(u"chat-header-title"_s);

        // The title is the button that edits the recent prompt; its text is its label.
        const std::optional<Element> title = app.element(u"Edit recent prompt"_s);
        const std::optional<Element> history = app.element(u"Conversation history"_s);
        QVERIFY2(title && history, describe(app.pid()).constData());
        const QString where = u"title %1, History %2"_s.arg(frameText(title->frame), frameText(history->frame));
        QVERIFY2(title->frame.right() <= history->frame.left(), qPrintable(where));
        // One line, as high as the History button, centred beside it.
        QVERIFY2(title->frame.height() < 1.5 * history->frame.height(), qPrintable(where));
        QVERIFY2(std::abs(title->frame.center().y() - history->frame.center().y()) <= 3, qPrintable(where));

        // The clipboard screen in chat mode, with something copied.
        QVERIFY(key(u"ctrl+shift+v"_s));
        QVERIFY2(waitFor([&] { return smallestNamed(app, u"Clear all"_s).has_value(); }, 8000),
            describe(app.pid()).constData());
        QTest::qWait(500);
        shot(u"chat-clipboard"_s);
        // The heading and its symbol start the row (the heading is not on the bus); "Clear all" ends
        // it beside Close, right of the middle where the heading cannot reach.
        const std::optional<Element> clear = smallestNamed(app, u"Clear all"_s);
        const std::optional<Element> close = smallestNamed(app, u"Close"_s);
        const std::optional<Element> search = smallestNamed(app, u"Search copied text…"_s);
        QVERIFY2(clear && close && search, describe(app.pid()).constData());
        const QString row = u"Clear all %1, Close %2, search %3"_s.arg(
            frameText(clear->frame), frameText(close->frame), frameText(search->frame));
        QVERIFY2(clear->frame.left() > search->frame.center().x() && clear->frame.right() <= close->frame.left(),
            qPrintable(row));
        QFile::remove(QDir::home().filePath(u"checklist.txt"_s));
    }
};

QTEST_MAIN(ChatModeTest)
#include "chatmodetest.moc"
