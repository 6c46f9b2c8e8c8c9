// test-env: display
// test-timeout: 240
// The hot key over a text editor: the panel has the keyboard at once, the question typed goes to
// the panel and not to the editor, and the answer's Insert puts the answer into the editor.
#include "desktop/DesktopRoad.h"

#include "app/ShellTestSupport.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;
using namespace std::chrono_literals;

class InsertOverEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DESKTOP_ROAD_EDITOR_REQUIREMENTS();
    }
    void cleanup() { KeychainStore::deleteAll(); }

    void askOverTheEditorThenInsert()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare([](Settings &s) { s.setValue(SettingsKeys::screenContextEnabled, true); });
        const QString answer = u"See you at ten."_s;
        app.provider.on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(ShellTesting::anthropicTextReply({ u"See you "_s, u"at ten."_s }), 20ms));
        QVERIFY2(app.start(), qPrintable(app.failure()));

        Editor editor;
        QVERIFY2(editor.start(), "mousepad did not start with its text area on the accessibility bus");
        const QString before = editor.text();
        QVERIFY2(before.startsWith(u"Dear team,"_s), qPrintable(before));

        QElapsedTimer shown;
        shown.start();
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        qInfo("The panel had the keyboard %lld ms after the hot key.", static_cast<long long>(shown.elapsed()));
        QVERIFY(type(u"reply to the team"_s));
        QVERIFY(key(u"Return"_s));
        QVERIFY2(waitFor([&] { return app.requestWith("reply to the team").has_value(); }, 20000),
            app.tail().constData());
        // The editor's text went with the question, read over the accessibility bus.
        QVERIFY2(app.requestWith("reply to the team")->body.contains("Dear team"), app.tail().constData());
        // Nothing typed reached the editor.
        QCOMPARE(editor.text(), before);

        QVERIFY2(app.waitForText(answer), app.tail().constData());
        shot(u"insert-answer"_s);
        // Insert's tip, with the pointer resting on it, lies whole within the panel's width.
        const std::optional<Element> insert = app.element(u"Insert"_s);
        QVERIFY2(insert && !insert->frame.isEmpty(), describe(app.pid()).constData());
        const QRect panel = app.windows().constFirst().frame.toAlignedRect();
        QVERIFY(xdotool({ u"mousemove"_s, QString::number(qRound(insert->frame.center().x())),
            QString::number(qRound(insert->frame.center().y())) }));
        QList<QRect> tips;
        QVERIFY2(waitFor(
                     [&] {
                         tips = popupWindows(app.pid());
                         tips.removeIf([&](const QRect &r) { return r.height() > 60 || r == panel; });
                         return !tips.isEmpty();
                     },
                     5000),
            "no tip showed over Insert");
        shot(u"insert-tip"_s);
        QVERIFY2(tips.constFirst().left() >= panel.left() && tips.constFirst().right() <= panel.right(),
            qPrintable(u"tip at %1,%2 %3x%4; panel at %5,%6 %7x%8"_s.arg(tips.constFirst().x())
                    .arg(tips.constFirst().y()).arg(tips.constFirst().width()).arg(tips.constFirst().height())
                    .arg(panel.x()).arg(panel.y()).arg(panel.width()).arg(panel.height())));
        QVERIFY2(app.clickOn(u"Insert"_s), qPrintable(app.failure() + u'\n' + QString::fromUtf8(describe(app.pid()) + app.tail().right(3000))));
        QTest::qWait(3000);
        shot(u"insert-clicked"_s);
        const auto insertLines = [&] {
            QByteArrayList lines;
            for (const QByteArray &line : app.log().split('\n')) {
                if (line.contains("Insert"))
                    lines.append(line);
            }
            return lines.join('\n');
        };
        QVERIFY2(waitFor([&] { return editor.text().contains(answer); }, 20000),
            qPrintable(editor.text() + u'\n' + QString::fromUtf8(insertLines())));
        shot(u"insert-done"_s);
        // Not by the text recognizer.
        QVERIFY2(!app.log().contains("OCR captured"), app.tail().constData());
    }
};

QTEST_MAIN(InsertOverEditorTest)
#include "insertovereditortest.moc"
