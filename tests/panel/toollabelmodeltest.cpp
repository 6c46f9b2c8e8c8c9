// The tool buttons' hover labels on the manual clock: the first label waits, later ones show at
// once while warm, a click hides at once and keeps warmth, and a stale timer never acts.
#include "panel/composer/SpotlightToolLabelModel.h"

#include "base/async/ManualClock.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Drives the label model through scripted hovers, leaves, clicks and time steps, then compares a
// short text form of its state. Time moves only when a test advances the ManualClock, so the
// limits can be hit to the millisecond: 400 ms until a cold label shows, 600 ms until warmth fades
// after leaving. Each test builds its own clock before the model that refers to it, so the clock
// outlives the model. The two frames are button rectangles of equal size, 30 apart in x, which
// lets a test tell which button a label is anchored to.
const QRectF attachFrame(100, 40, 26, 26);
const QRectF webFrame(130, 40, 26, 26);

/// "label" or "label!" (instant) or "-" for none, then "/warm" or "/cold".
QString describe(const SpotlightToolLabelModel &model)
{
    QString text = model.hasPresentation() ? model.title() + (model.instant() ? u"!"_s : QString()) : u"-"_s;
    return text + (model.isWarm() ? u"/warm"_s : u"/cold"_s);
}

} // namespace

class ToolLabelModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Steps: "+Title" hover a button, "-Title" leave it, "click" hideNow, "N" advance N ms.
    void timeline_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a short hover shows nothing") << QStringList { u"+Attach"_s, u"300"_s, u"-Attach"_s, u"500"_s }
                                                     << u"-/cold"_s;
        QTest::newRow("the first label waits 0.4 s") << QStringList { u"+Attach"_s, u"399"_s } << u"-/cold"_s;
        QTest::newRow("then shows with its transition") << QStringList { u"+Attach"_s, u"400"_s } << u"Attach/warm"_s;
        QTest::newRow("the next button shows at once")
            << QStringList { u"+Attach"_s, u"500"_s, u"-Attach"_s, u"+Web"_s } << u"Web!/warm"_s;
        QTest::newRow("entering before leaving shows at once")
            << QStringList { u"+Attach"_s, u"500"_s, u"+Web"_s, u"-Attach"_s } << u"Web!/warm"_s;
        QTest::newRow("back within 0.6 s is instant")
            << QStringList { u"+Attach"_s, u"500"_s, u"-Attach"_s, u"500"_s, u"+Web"_s } << u"Web!/warm"_s;
        // The label is up at 400 ms, the leave at 500 starts the cool-down, and 700 ms outlasts
        // its 600. The model is cold again, so 399 ms of hovering is 1 ms short of a label.
        QTest::newRow("back after 0.6 s waits again")
            << QStringList { u"+Attach"_s, u"500"_s, u"-Attach"_s, u"700"_s, u"+Web"_s, u"399"_s } << u"-/cold"_s;
        QTest::newRow("a click hides at once and keeps warmth")
            << QStringList { u"+Attach"_s, u"500"_s, u"click"_s } << u"-/warm"_s;
        // A click starts no cool-down, unlike leaving the button: 2000 ms later the model is still
        // warm.
        QTest::newRow("after a click the next label is instant")
            << QStringList { u"+Attach"_s, u"500"_s, u"click"_s, u"2000"_s, u"+Web"_s } << u"Web!/warm"_s;
        QTest::newRow("a click during the wait cancels the reveal")
            << QStringList { u"+Attach"_s, u"200"_s, u"click"_s, u"500"_s } << u"-/cold"_s;
        // Once a label is shown, a dismissal counts only if its title matches. During the wait the
        // title is not compared, as the "dismissal for another title" row below shows.
        QTest::newRow("leaving another button keeps the shown label")
            << QStringList { u"+Attach"_s, u"500"_s, u"-Web"_s, u"1000"_s } << u"Attach/warm"_s;
        // 600 ms have passed since the first hover but only 300 since the second, so a reveal left
        // over from Attach would show up here.
        QTest::newRow("hovering another during the wait restarts it")
            << QStringList { u"+Attach"_s, u"300"_s, u"+Web"_s, u"300"_s } << u"-/cold"_s;
        QTest::newRow("the restarted wait shows the new title")
            << QStringList { u"+Attach"_s, u"300"_s, u"+Web"_s, u"400"_s } << u"Web/warm"_s;
        QTest::newRow("a dismissal for another title still cancels the reveal")
            << QStringList { u"+Attach"_s, u"300"_s, u"-Web"_s, u"500"_s } << u"-/cold"_s;
        // The first cool-down would end 600 ms after leaving Attach, which is 300 ms into the last
        // step. The model is still warm at the end because hovering Web stopped that timer and
        // leaving Web began a new one, 500 ms old by then.
        QTest::newRow("a hover during cool-down stops it")
            << QStringList { u"+Attach"_s, u"500"_s, u"-Attach"_s, u"300"_s, u"+Web"_s, u"-Web"_s, u"500"_s }
            << u"-/warm"_s;
    }
    void timeline()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        ManualClock clock;
        SpotlightToolLabelModel model(clock);
        for (const QString &step : std::as_const(steps)) {
            // Any title other than Web gets the Attach frame, and a step that matches none of the
            // prefixes or "click" is read as a number of milliseconds.
            if (step.startsWith(u'+'))
                model.present(step.mid(1), step == u"+Web"_s ? webFrame : attachFrame);
            else if (step.startsWith(u'-'))
                model.dismiss(step.mid(1));
            else if (step == u"click"_s)
                model.hideNow();
            else
                clock.advance(std::chrono::milliseconds(step.toInt()));
            // Runs whatever a step has posted to the event loop before the next step acts on the
            // model.
            QCoreApplication::processEvents();
        }
        QCOMPARE(describe(model), expected);
    }

    void aWarmLabelMovesToTheNewAnchor()
    {
        ManualClock clock;
        SpotlightToolLabelModel model(clock);
        model.present(u"Attach"_s, attachFrame);
        clock.advance(400ms);
        QCOMPARE(model.anchor(), attachFrame);
        // The spy is attached after the first label is up, so it counts the move alone. Exactly
        // one change means the label goes straight to the new button, with no hidden state
        // announced in between.
        QSignalSpy changes(&model, &SpotlightToolLabelModel::presentationChanged);
        model.present(u"Web"_s, webFrame);
        QCOMPARE(model.anchor(), webFrame);
        QCOMPARE(changes.size(), 1);
        // The capsule's bottom edge sits 7 above the button: centre 7 + 11 above its top.
        QCOMPARE(SpotlightToolLabelModel::labelCentre(webFrame), QPointF(143, 22));
    }

    void aModelGoneBeforeItsTimerIsLeftAlone()
    {
        ManualClock clock;
        auto model = std::make_unique<SpotlightToolLabelModel>(clock);
        model->present(u"Attach"_s, attachFrame);
        // The model dies with its reveal still pending; the clock then runs well past the 400 ms
        // at which it was due.
        model.reset();
        clock.advance(1s); // the cancelled reveal must not touch the freed model
        QVERIFY(true);
    }

    void hoverScale_data()
    {
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<double>("scale");
        // The button grows only when it is hovered, enabled and motion is not reduced; each later
        // row breaks one of these conditions and expects the plain size.
        QTest::newRow("hovered") << true << true << false << 1.12;
        QTest::newRow("not hovered") << false << true << false << 1.0;
        QTest::newRow("disabled") << true << false << false << 1.0;
        QTest::newRow("reduce motion") << true << true << true << 1.0;
    }
    void hoverScale()
    {
        QFETCH(bool, hovering);
        QFETCH(bool, enabled);
        QFETCH(bool, reduceMotion);
        QFETCH(double, scale);
        QCOMPARE(SpotlightToolLabelModel::hoverScale(hovering, enabled, reduceMotion), scale);
    }
};

QTEST_GUILESS_MAIN(ToolLabelModelTest)
#include "toollabelmodeltest.moc"
