// test-env: display
// test-timeout: 300
// The first hot key after the program starts, typed into at once as a quick hand does: every key
// lands in the composer, in order, and none in the editor behind. Drawn both with the software
// scene graph and with the display's OpenGL one, whose first frame is the slow one.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class FirstHotkeyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DESKTOP_ROAD_EDITOR_REQUIREMENTS();
    }
    void cleanup() { KeychainStore::deleteAll(); }

    void firstOpenKeepsEveryKey_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("settleMs");
        // At once after start, and after a short pause as a person would leave.
        QTest::newRow("software, at once") << u"software"_s << 0;
        QTest::newRow("opengl, at once") << QString() << 0;
        QTest::newRow("opengl, a moment later") << QString() << 1500;
    }
    void firstOpenKeepsEveryKey()
    {
        QFETCH(QString, backend);
        QFETCH(int, settleMs);
        KeychainStore::deleteAll();
        App app;
        app.sceneBackend = backend;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"pong"_s));
        Editor editor;
        QVERIFY2(editor.start(), "mousepad did not start with its text area on the accessibility bus");
        const QString before = editor.text();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        if (settleMs > 0)
            QTest::qWait(settleMs);
        // The program's start may have taken the keyboard for a moment: the editor has it again.
        const auto editorActive = [&] {
            const auto active = desktopScreenPlatform().activeApplication();
            return active && active->pid == editor.pid();
        };
        if (!waitFor(editorActive, 1000)) {
            const std::optional<Element> area = editor.textArea();
            QVERIFY(area && click(area->frame.center()));
            QVERIFY(waitFor(editorActive, 5000));
        }

        const QString word = u"quickfirstwords"_s;
        QVERIFY(key(u"ctrl+space"_s));
        QVERIFY(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, word }));
        const auto composerHolds = [&] {
            const QList<Element> found = containing(app.pid(), u"quick"_s);
            return std::any_of(found.cbegin(), found.cend(),
                [&](const Element &e) { return e.element->value().value_or(QString()).trimmed() == word; });
        };
        const bool typed = waitFor(composerHolds, 6000);
        shot(u"first-hotkey-typed"_s);
        QString seen;
        for (const Element &e : containing(app.pid(), u"q"_s))
            seen += e.role + u": \""_s + e.element->value().value_or(QString()).left(60) + u"\"\n"_s;
        QVERIFY2(typed, qPrintable(u"the composer does not hold the typed word; the panel shows:\n"_s + seen
                     + u"the editor: "_s + editor.text() + u'\n' + QString::fromUtf8(app.tail().right(2500))));
        QCOMPARE(editor.text(), before);
    }
};

QTEST_MAIN(FirstHotkeyTest)
#include "firsthotkeytest.moc"
