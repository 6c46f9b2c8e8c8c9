// test-env: display
// test-timeout: 300
// test-lock: mousepad
// Roads a person walks through the panel of the running program: the resume hot key with nothing
// on screen brings back the newest stored conversation (after Escape, and after a restart); Ctrl+H
// gives the keyboard to the history's filter and takes it back; "/repos" typed in full opens on one
// Return; the selection bubble comes for a selection made in another program's window, and not
// again for a click elsewhere while that program still holds the same selection.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

const QString plumAnswer = u"Plums are stone fruit."_s;
const QString pearAnswer = u"Pears ripen off the tree."_s;

/// Whether the panel's window is on screen.
bool panelShows(const App &app)
{
    const QList<ScreenWindow> own = app.windows();
    return std::any_of(
        own.cbegin(), own.cend(), [](const ScreenWindow &w) { return w.isOnScreen && w.title == u"Quorvel"_s; });
}

/// Whether a text field or area of the program holds exactly `text` (its value, beside its name
/// and placeholder).
bool fieldHolds(const App &app, const QString &text)
{
    return !elements(app.pid(), [&](const Element &e) {
        if (e.role != u"AXTextField"_s && e.role != u"AXTextArea"_s)
            return false;
        const QStringList lines = e.text.split(u'\n');
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.trimmed() == text; });
    }).isEmpty();
}

/// The provider: each fruit asked about gets its own answer; whole requests (titles) a short one.
void answerFruit(App &app)
{
    app.provider.on("POST", u"/v1/messages"_s).reply([](const RecordedRequest &request) {
        if (!asksForStream(request))
            return FakeHttpResponse::json(textMessage(u"Fruit facts"_s));
        const QString answer = request.body.contains("pears") ? pearAnswer : plumAnswer;
        return FakeHttpResponse::sse(streamedText({ answer }), std::chrono::milliseconds(10));
    });
}

/// Opens the panel fresh, asks `question` and waits for `answer` on screen and its turn's end (the
/// time it took shows then): a conversation ended while its turn still runs keeps nothing of it.
bool ask(App &app, const QString &question, const QString &answer)
{
    if (!app.openPanel() || !type(question) || !app.waitForText(question, 5000) || !key(u"Return"_s))
        return false;
    return app.waitForText(answer) && app.waitForText(u"answered in"_s, 10000);
}

/// Presses the resume hot key until the panel shows (the grab may come a moment after the start).
bool resume(App &app)
{
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (!key(u"ctrl+alt+space"_s))
            return false;
        if (waitFor([&] { return panelShows(app); }, 3000))
            return true;
    }
    return false;
}

/// Closes the panel with the primary hot key and waits until it has gone.
bool closePanel(App &app)
{
    return key(u"ctrl+space"_s) && waitFor([&] { return !panelShows(app); }, 5000);
}

int bubbleShows(App &app)
{
    return int(app.log().count("Bubble shown for a selection"));
}

} // namespace

class PanelRoadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void init()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
    }
    void cleanup() { KeychainStore::deleteAll(); }

    void theResumeKeyBringsBackTheNewestConversation_data()
    {
        QTest::addColumn<QString>("away");
        QTest::newRow("ended with Escape") << u"Escape"_s;
        QTest::newRow("ended, then a restart") << u"restart"_s;
    }
    void theResumeKeyBringsBackTheNewestConversation()
    {
        QFETCH(QString, away);
        App app;
        app.prepare();
        answerFruit(app);
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        // Two conversations: the second, newer one is the one to come back.
        QVERIFY2(ask(app, u"tell me about plums"_s, plumAnswer),
            qPrintable(QString::fromUtf8(describe(app.pid()) + '\n' + app.tail())));
        QVERIFY(closePanel(app));
        QVERIFY2(ask(app, u"tell me about pears"_s, pearAnswer),
            qPrintable(QString::fromUtf8(describe(app.pid()) + '\n' + app.tail())));
        // Escape ends the conversation (it is stored), a second one puts the empty panel away.
        QVERIFY(key(u"Escape"_s));
        QVERIFY2(waitFor([&] { return containing(app.pid(), pearAnswer).isEmpty(); }, 5000),
            describe(app.pid()).constData());
        QVERIFY(key(u"Escape"_s));
        QVERIFY2(waitFor([&] { return !panelShows(app); }, 5000), app.tail().constData());
        if (away == u"restart"_s) {
            app.stop();
            QVERIFY(!QTest::currentTestFailed());
            QVERIFY2(app.start(), qPrintable(app.failure()));
            QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        }
        QTest::qWait(300);

        QVERIFY2(resume(app), app.tail().constData());
        QVERIFY2(app.waitForText(pearAnswer, 10000),
            qPrintable(u"the resumed panel shows no conversation:\n"_s
                + QString::fromUtf8(describe(app.pid()) + '\n' + app.tail())));
        shot(u"resumed-"_s + away);
        QVERIFY(containing(app.pid(), plumAnswer).isEmpty());
        // The conversation goes on from there.
        const qsizetype before = app.answerRequests().size();
        QVERIFY(type(u"and more pears"_s));
        QVERIFY(key(u"Return"_s));
        QVERIFY2(waitFor([&] { return app.requestWith("and more pears", before).has_value(); }, 10000),
            app.tail().constData());
        QVERIFY2(app.requestWith("and more pears", before)->body.contains("tell me about pears"),
            app.requestWith("and more pears", before)->body.constData());
    }

    void ctrlHMovesTheKeyboardToTheHistoryFilterAndBack()
    {
        App app;
        app.prepare();
        answerFruit(app);
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(ask(app, u"tell me about plums"_s, plumAnswer), app.tail().constData());
        QVERIFY(closePanel(app));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));

        QVERIFY(key(u"ctrl+h"_s));
        QVERIFY2(waitFor(
                     [&] {
                         return app.element(u"Clear search"_s).has_value()
                             || !containing(app.pid(), u"Search\u2026"_s).isEmpty();
                     },
                     10000),
            describe(app.pid()).constData());
        QVERIFY(type(u"plum"_s));
        QVERIFY2(waitFor([&] { return fieldHolds(app, u"plum"_s); }, 5000),
            qPrintable(u"the keys typed after Ctrl+H went to no field\n"_s + QString::fromUtf8(describe(app.pid()))));
        shot(u"history-filter"_s);

        // Ctrl+H from the filter closes the history; the composer has the keyboard again, and what
        // was typed in the filter never reached it.
        QVERIFY(key(u"ctrl+h"_s));
        QVERIFY2(waitFor([&] { return !fieldHolds(app, u"plum"_s); }, 5000), describe(app.pid()).constData());
        QVERIFY(type(u"back"_s));
        QVERIFY2(waitFor([&] { return fieldHolds(app, u"back"_s); }, 5000),
            qPrintable(u"the keys typed after the history closed went elsewhere\n"_s
                + QString::fromUtf8(describe(app.pid()))));
        QVERIFY(panelShows(app));
    }

    void reposTypedInFullOpensOnOneReturn()
    {
        App app;
        app.prepare();
        answerFruit(app);
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"/repos"_s));
        QVERIFY2(app.waitForText(u"/repos"_s, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"Close repositories"_s, 10000),
            qPrintable(u"one Return after \"/repos\" opened no browser\n"_s + QString::fromUtf8(describe(app.pid()))));
        // What it shows waits for its scan of local repositories, which a busy machine slows.
        QVERIFY2(app.waitForText(u"GitHub isn't connected yet"_s, 30000), describe(app.pid()).constData());
        shot(u"repos-one-return"_s);
        QVERIFY(app.answerRequests().isEmpty());
    }

    void theBubbleComesForANewSelectionOnly()
    {
        if (QStandardPaths::findExecutable(u"mousepad"_s).isEmpty())
            QSKIP("needs mousepad (scripts/install-deps)");
        App app;
        app.prepare();
        answerFruit(app);
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(
            waitFor([&] { return app.log().contains("The selection bubble is on"); }, 10000), app.tail().constData());
        Editor editor;
        QVERIFY2(editor.start(), "mousepad did not start with its text area on the accessibility bus");
        const std::optional<Element> area = editor.textArea();
        QVERIFY(area);
        const QPointF line(area->frame.left() + 30, area->frame.top() + 8);
        const auto tripleClick = [&] {
            return xdotool({ u"mousemove"_s, u"--sync"_s, QString::number(qRound(line.x())),
                       QString::number(qRound(line.y())) })
                && (QTest::qWait(150), true)
                && xdotool({ u"click"_s, u"--repeat"_s, u"3"_s, u"--delay"_s, u"80"_s, u"1"_s });
        };

        QVERIFY(tripleClick());
        QVERIFY2(waitFor([&] { return bubbleShows(app) == 1; }, 5000), app.tail().constData());

        // A click on the bare desktop, away from every window, while the editor keeps its selection.
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QRectF editorFrame;
        for (const ScreenWindow &w : desktopScreenPlatform().windowList().value_or(QList<ScreenWindow> {})) {
            if (w.ownerPid == editor.pid())
                editorFrame = editorFrame.united(w.frame);
        }
        const QRect all = screen->geometry();
        const QPointF bare = editorFrame.right() + 120 < all.right() - 60
            ? QPointF(editorFrame.right() + 120, all.center().y())
            : QPointF(all.center().x(), editorFrame.bottom() + 80);
        QVERIFY2(!editorFrame.contains(bare) && all.contains(bare.toPoint()), "no bare desktop beside the editor");
        const auto quietChecks = [&] {
            const QByteArray log = app.log();
            return log.count("No bubble: the selection is the one the last check read")
                + log.count("No selection check");
        };
        const qsizetype releases = app.log().count("Left release elsewhere");
        const qsizetype quiet = quietChecks();
        QVERIFY(click(bare));
        QVERIFY2(waitFor([&] { return app.log().count("Left release elsewhere") > releases; }, 5000),
            app.tail().constData());
        QVERIFY2(waitFor([&] { return quietChecks() > quiet || bubbleShows(app) > 1; }, 5000), app.tail().constData());
        QTest::qWait(500);
        QCOMPARE(bubbleShows(app), 1);

        // The same line selected anew is a new selection.
        QVERIFY(editor.textArea() && click(editor.textArea()->frame.center()));
        QTest::qWait(300);
        QVERIFY(tripleClick());
        QVERIFY2(waitFor([&] { return bubbleShows(app) == 2; }, 5000), app.tail().constData());
        shot(u"bubble-again"_s);
    }
};

QTEST_MAIN(PanelRoadsTest)
#include "panelroadstest.moc"
