// test-env: display
// test-timeout: 300
// test-lock: mousepad
// The selection bubble over a text editor for a run of mouse selections, as a person makes them one
// after another (triple clicks, double clicks, drags): each one brings the bubble at its first try.
// Alt+E on the last asks for an explanation in the main panel.
#include "desktop/DesktopRoad.h"

#include "app/ShellTestSupport.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

int bubbleShows(App &app)
{
    return int(app.log().count("Bubble shown for a selection"));
}

QStringList at(QPointF p)
{
    return { QString::number(qRound(p.x())), QString::number(qRound(p.y())) };
}

bool moveTo(QPointF p)
{
    return xdotool(QStringList { u"mousemove"_s, u"--sync"_s } + at(p)) && (QTest::qWait(120), true);
}

bool clicks(QPointF p, int count)
{
    return moveTo(p)
        && xdotool({ u"click"_s, u"--repeat"_s, QString::number(count), u"--delay"_s, u"80"_s, u"1"_s });
}

// A drag as a hand makes it: XTest relative motion in small steps with the button held (a warp of
// the pointer is not a drag to every toolkit).
bool drag(QPointF from, QPointF to)
{
    if (!moveTo(from) || !xdotool({ u"mousedown"_s, u"1"_s }))
        return false;
    QTest::qWait(80);
    const int dx = qRound(to.x() - from.x());
    for (int moved = 0; moved < dx; moved += 3) {
        if (!xdotool({ u"mousemove_relative"_s, u"--"_s, u"3"_s, u"0"_s }))
            return false;
    }
    QTest::qWait(80);
    return xdotool({ u"mouseup"_s, u"1"_s });
}

} // namespace

class BubbleSelectionsInARowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DESKTOP_ROAD_EDITOR_REQUIREMENTS();
    }
    void cleanup() { KeychainStore::deleteAll(); }

    void everySelectionBringsTheBubble()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(ShellTesting::anthropicTextReply({ u"It is a greeting."_s }),
                std::chrono::milliseconds(20)));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return app.log().contains("The selection bubble is on"); }, 10000), app.tail().constData());
        Editor editor;
        QVERIFY2(editor.start(), "mousepad did not start with its text area on the accessibility bus");
        const std::optional<Element> area = editor.textArea();
        QVERIFY(area);
        const QPointF line(area->frame.left() + 30, area->frame.top() + 8);
        const QPointF lineStart(area->frame.left() + 3, area->frame.top() + 8);
        const QPointF away(area->frame.left() + 200, area->frame.top() + 120);

        // The selections, in a row, each after a moment's pause as a hand makes them.
        struct Selection {
            const char *name;
            std::function<bool()> make;
        };
        // A drag that begins inside the current selection would move the text: drags come after a
        // click elsewhere, as a person's would.
        const auto freshDrag = [&](double to) {
            return clicks(away, 1) && (QTest::qWait(300), drag(lineStart, line + QPointF(to, 0)));
        };
        const QList<Selection> selections {
            { "triple click", [&] { return clicks(line, 3); } },
            { "double click", [&] { return clicks(lineStart + QPointF(8, 0), 2); } },
            { "drag", [&] { return freshDrag(20); } },
            { "triple click again", [&] { return clicks(line, 3); } },
            { "drag, shorter", [&] { return freshDrag(0); } },
            { "double click again", [&] { return clicks(lineStart + QPointF(8, 0), 2); } },
            { "triple click, third", [&] { return clicks(line, 3); } },
            { "drag, longer", [&] { return freshDrag(40); } },
        };
        for (int round = 0; round < 2; ++round) {
            for (const Selection &selection : selections) {
                const int before = bubbleShows(app);
                QVERIFY2(selection.make(), selection.name);
                if (!waitFor([&] { return bubbleShows(app) > before; }, 3000)) {
                    // The app's whole log: a sanitizer's report there is longer than a message's tail.
                    qWarning().noquote() << app.log();
                    QFAIL(qPrintable(QString::fromLatin1(selection.name) + u" in round "_s + QString::number(round)
                        + u": no bubble"_s));
                }
                QTest::qWait(350);
            }
        }
        // A read that meets a busy editor falls back to PRIMARY; how often, for whoever reads the run.
        qInfo("selection reads that fell back to PRIMARY: %d", int(app.log().count("Selection read from PRIMARY")));

        // Alt+E: the question goes to the main panel, which opens with it.
        QVERIFY(key(u"alt+e"_s));
        QVERIFY2(waitFor([&] { return app.requestWith("Explain the selected text in simple").has_value(); }, 15000),
            app.tail().constData());
        QVERIFY2(waitFor([&] { return app.isActive(); }, 5000), app.tail().constData());
        if (!app.waitForText(u"It is a greeting."_s)) {
            // The whole of what it shows and the log's end, unshortened, for whoever reads the run.
            qWarning().noquote() << describe(app.pid()) << '\n' << app.tail();
            QFAIL("the explanation never showed");
        }
        shot(u"bubble-explain-panel"_s);
    }
};

QTEST_MAIN(BubbleSelectionsInARowTest)
#include "bubbleselectionsinarowtest.moc"
