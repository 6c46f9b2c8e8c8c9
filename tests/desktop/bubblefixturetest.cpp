// test-env: display
// test-timeout: 240
// The selection bubble over a small window of our own, through the built application: a password
// field's selection is never read, a pad without accessible text that sets PRIMARY brings the
// bubble from PRIMARY (also when it takes PRIMARY late), and Escape still reaches the window whether the bubble is up or not (the
// watch on Escape replays the key).
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

/// The fixture program and the places of its three areas on the screen.
class Fixture {
public:
    ~Fixture()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        environment.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(QUORVEL_BINARY_DIR "/tests/quorvel_bubble_fixture"), {});
        if (!m_process.waitForStarted(10000))
            return false;
        return waitFor([this] { return output().contains("plain:"); }, 20000);
    }
    /// Everything it printed so far.
    QByteArray output()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    /// The centre of an area ("password", "pad", "plain") in global pixels.
    [[nodiscard]] QPointF centre(const QByteArray &area)
    {
        return frame(area).center();
    }
    [[nodiscard]] QRectF frame(const QByteArray &area)
    {
        for (const QByteArray &line : output().split('\n')) {
            if (!line.startsWith(QByteArray(area + ':')))
                continue;
            const QList<QByteArray> parts = line.mid(area.size() + 1).split(',');
            if (parts.size() == 4)
                return QRectF(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        }
        return {};
    }
    [[nodiscard]] int escapes() { return int(output().count("escape:")); }
    [[nodiscard]] qint32 pid() const { return qint32(m_process.processId()); }

private:
    QProcess m_process;
    QByteArray m_output;
};

int count(App &app, const QByteArray &line)
{
    return int(app.log().count(line));
}

// Presses at `from`, drags to `to` and releases, through XTest.
bool drag(QPointF from, QPointF to)
{
    const auto at = [](QPointF p) { return QStringList { QString::number(qRound(p.x())), QString::number(qRound(p.y())) }; };
    return xdotool(QStringList { u"mousemove"_s, u"--sync"_s } + at(from)) && (QTest::qWait(120), true)
        && xdotool({ u"mousedown"_s, u"1"_s }) && (QTest::qWait(80), true)
        && xdotool(QStringList { u"mousemove"_s, u"--sync"_s } + at(to)) && (QTest::qWait(80), true)
        && xdotool({ u"mouseup"_s, u"1"_s });
}

bool doubleClick(QPointF at)
{
    return xdotool({ u"mousemove"_s, u"--sync"_s, QString::number(qRound(at.x())), QString::number(qRound(at.y())) })
        && (QTest::qWait(150), true) && xdotool({ u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"80"_s, u"1"_s });
}

} // namespace

class BubbleFixtureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }

    void passwordPrimaryAndEscape()
    {
        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return app.log().contains("The selection bubble is on"); }, 10000), app.tail().constData());
        Fixture fixture;
        QVERIFY2(fixture.start(), fixture.output().constData());
        QVERIFY(click(fixture.centre("plain")));
        QVERIFY(waitFor([&] {
            const auto active = desktopScreenPlatform().activeApplication();
            return active && active->pid == fixture.pid();
        }, 10000));

        // A selection in the password field: refused before anything is read, no bubble.
        const int refusedBefore = count(app, "Accessibility read outcome 3");
        const int shownBefore = count(app, "Bubble shown for a selection");
        const QRectF password = fixture.frame("password");
        QVERIFY(drag({ password.left() + 4, password.center().y() }, { password.right() - 4, password.center().y() }));
        QVERIFY2(waitFor([&] { return count(app, "Accessibility read outcome 3") > refusedBefore; }, 5000),
            app.tail().constData());
        QTest::qWait(400);
        QCOMPARE(count(app, "Bubble shown for a selection"), shownBefore);
        QVERIFY(!app.log().contains("hunter2"));

        // The pad has no accessible text and sets PRIMARY on release: the bubble reads PRIMARY.
        const QRectF pad = fixture.frame("pad");
        QVERIFY(drag(pad.topLeft() + QPointF(20, 20), pad.bottomRight() - QPointF(20, 20)));
        QVERIFY2(waitFor([&] { return app.log().contains("Selection read from PRIMARY"); }, 5000), app.tail().constData());
        // "Words from the pad": 18 units.
        QVERIFY2(waitFor([&] { return app.log().contains("Bubble shown for a selection of 18 units"); }, 5000),
            app.tail().constData());
        shot(u"bubble-fixture-primary"_s);

        // The slow pad takes PRIMARY half a second after the release, after the read found nothing:
        // the read waits for it. "Words from the slow pad": 23 units.
        const QRectF slowPad = fixture.frame("slowPad");
        QVERIFY(drag(slowPad.topLeft() + QPointF(20, 20), slowPad.bottomRight() - QPointF(20, 20)));
        QVERIFY2(waitFor([&] { return app.log().contains("Bubble shown for a selection of 23 units"); }, 5000),
            app.tail().constData());

        // A press in the pad with no new PRIMARY owner since: nothing shows.
        const int shownAfterPad = count(app, "Bubble shown for a selection");
        QVERIFY(click(fixture.centre("plain")));
        QTest::qWait(600);
        QCOMPARE(count(app, "Bubble shown for a selection"), shownAfterPad);

        // Escape with no bubble up reaches the field.
        QVERIFY(key(u"Escape"_s));
        QVERIFY2(waitFor([&] { return fixture.escapes() == 1; }, 3000), fixture.output().constData());

        // A word of the plain field: the bubble shows; Escape closes it and still reaches the field.
        const int shownBeforeWord = count(app, "Bubble shown for a selection");
        QVERIFY(doubleClick(fixture.centre("plain") - QPointF(fixture.frame("plain").width() / 2 - 20, 0)));
        QVERIFY2(waitFor([&] { return count(app, "Bubble shown for a selection") > shownBeforeWord; }, 5000),
            app.tail().constData());
        QTest::qWait(300);
        QVERIFY(key(u"Escape"_s));
        QVERIFY2(waitFor([&] { return app.log().contains("Escape in another application: bubble true"); }, 3000),
            app.tail().constData());
        QVERIFY2(waitFor([&] { return fixture.escapes() == 2; }, 3000), fixture.output().constData());
    }
};

QTEST_MAIN(BubbleFixtureTest)
#include "bubblefixturetest.moc"
