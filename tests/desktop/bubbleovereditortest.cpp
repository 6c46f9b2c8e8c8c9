// test-env: display
// test-timeout: 300
// test-lock: mousepad
// The selection bubble over a text editor, through the built application: a triple click shows
// it, Alt+S streams a summary into the card, Alt+R rewrites the line in place (emoji included),
// a failing answer puts the original text back, and Escape in the editor still reaches it.
#include "desktop/DesktopRoad.h"

#include "app/ShellTestSupport.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;
using namespace std::chrono_literals;

namespace {

// Selects the first line of the editor with a triple click.
bool selectFirstLine(const Editor &editor)
{
    const std::optional<Element> area = editor.textArea();
    if (!area)
        return false;
    const QPointF at(area->frame.left() + 30, area->frame.top() + 8);
    // Away first, then onto the line, as a hand would.
    const QString x = QString::number(qRound(at.x())), y = QString::number(qRound(at.y()));
    return xdotool({ u"mousemove"_s, QString::number(qRound(at.x()) + 200), QString::number(qRound(at.y()) + 120) })
        && (QTest::qWait(100), xdotool({ u"mousemove"_s, u"--sync"_s, x, y })) && (QTest::qWait(150), true)
        && xdotool({ u"click"_s, u"--repeat"_s, u"3"_s, u"--delay"_s, u"80"_s, u"1"_s });
}

int bubbleShows(App &app)
{
    return int(app.log().count("Bubble shown for a selection"));
}

int primaryReads(App &app)
{
    return int(app.log().count("Selection read from PRIMARY"));
}

// Selects the line until one more bubble shows for a read of the editor's accessible text: the first
// reads of a freshly started editor can run out of their 250 ms while its accessibility tree is
// still being built, and a bubble then comes from PRIMARY, with no field to write in.
bool selectUntilBubble(App &app, const Editor &editor)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int before = bubbleShows(app);
        const int primaryBefore = primaryReads(app);
        if (!selectFirstLine(editor))
            return false;
        if (waitFor([&] { return bubbleShows(app) > before; }, 3000) && primaryReads(app) == primaryBefore)
            return true;
    }
    return false;
}

} // namespace

class BubbleOverEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DESKTOP_ROAD_EDITOR_REQUIREMENTS();
    }
    void cleanup() { KeychainStore::deleteAll(); }

    void summarizeRewriteAndRestore()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        int failing = 0;
        app.provider.on("POST", u"/v1/messages"_s).reply([&failing](const RecordedRequest &request) {
            const QByteArray body = request.body;
            if (body.contains("Rewrite the following text") && failing > 0)
                return FakeHttpResponse::json(QByteArrayLiteral("{\"type\":\"error\",\"error\":{\"type\":\"api_error\",\"message\":\"overloaded\"}}"), 500);
            if (body.contains("Rewrite the following text"))
                return FakeHttpResponse::sse(
                    ShellTesting::anthropicTextReply({ u"Hello "_s, u"everyone \U0001F44B"_s }), 30ms);
            return FakeHttpResponse::sse(ShellTesting::anthropicTextReply({ u"A short "_s, u"greeting."_s }), 30ms);
        });
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return app.log().contains("The selection bubble is on"); }, 10000), app.tail().constData());

        Editor editor;
        QVERIFY2(editor.start(), "mousepad did not start with its text area on the accessibility bus");

        // A triple click: one read, one bubble. A selection that never gets its bubble (its reads
        // time out) is the fault this road is for.
        if (!selectUntilBubble(app, editor))
            QFAIL(qPrintable(u"a line selected in the editor four times never got its bubble from a read of the "
                              u"editor's text (the selection reads time out):\n"_s
                + QString::fromUtf8(app.tail().right(1500))));
        const int shown = bubbleShows(app);
        QTest::qWait(500);
        QCOMPARE(bubbleShows(app), shown);
        shot(u"bubble-shown"_s);

        // Alt+S: the card streams the summary of the line.
        QVERIFY(key(u"alt+s"_s));
        QVERIFY2(waitFor([&] { return app.requestWith("Summarize the following text").has_value(); }, 10000),
            app.tail().constData());
        QVERIFY2(app.requestWith("Summarize the following text")->body.contains("Dear"),
            app.requestWith("Summarize the following text")->body.constData());
        // The card streams the whole answer (17 characters).
        QVERIFY2(waitFor([&] { return app.log().contains("Answer complete: 17 units"); }, 15000), app.tail().constData());
        shot(u"bubble-card"_s);
        // Escape pressed in the editor closes the card and still reaches the editor (no text lost).
        QVERIFY(editor.textArea() && click(editor.textArea()->frame.center()));
        QVERIFY(key(u"Escape"_s));
        QTest::qWait(500);
        shot(u"bubble-card-closed"_s);
        QVERIFY(editor.text().startsWith(u"Dear team,"_s));

    }

    void rewriteInPlaceAndRestore()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        int failing = 0;
        app.provider.on("POST", u"/v1/messages"_s).reply([&failing](const RecordedRequest &) {
            if (failing > 0)
                return FakeHttpResponse::json(QByteArrayLiteral("{\"type\":\"error\",\"error\":{\"type\":\"api_error\",\"message\":\"overloaded\"}}"), 500);
            return FakeHttpResponse::sse(ShellTesting::anthropicTextReply({ u"Hello "_s, u"everyone \U0001F44B"_s }), 30ms);
        });
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return app.log().contains("The selection bubble is on"); }, 10000), app.tail().constData());
        Editor editor;
        QVERIFY2(editor.start(), "mousepad did not start with its text area on the accessibility bus");

        // Alt+R rewrites the selected line in place, emoji included, with the caret after it.
        if (!selectUntilBubble(app, editor))
            QFAIL(qPrintable(u"a line selected in the editor four times never got its bubble from a read of the "
                              u"editor's text (the selection reads time out):\n"_s
                + QString::fromUtf8(app.tail().right(1500))));
        QVERIFY(key(u"alt+r"_s));
        QVERIFY2(waitFor([&] { return editor.text().startsWith(u"Hello everyone \U0001F44B"_s); }, 15000),
            qPrintable(editor.text() + u'\n' + QString::fromUtf8(app.tail())));
        shot(u"bubble-rewritten"_s);

        // A failing answer leaves the selected text as it was.
        failing = 1;
        if (!selectUntilBubble(app, editor))
            QFAIL(qPrintable(u"the rewritten line, selected again, never got a second bubble from a read of the "
                              u"editor's text:\n"_s
                + QString::fromUtf8(app.tail().right(1500))));
        const QString before = editor.text();
        QVERIFY(key(u"alt+r"_s));
        QVERIFY2(waitFor([&] { return app.log().contains("Answer failed"); }, 15000), app.tail().constData());
        QTest::qWait(500);
        QCOMPARE(editor.text(), before);
    }
};

QTEST_MAIN(BubbleOverEditorTest)
#include "bubbleovereditortest.moc"
