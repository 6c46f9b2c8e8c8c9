// The first-run screens rendered offscreen over their real models: every step of the onboarding
// window, the permission window and an alert load and draw without a QML error, and a window closed
// while its step is still being made goes quietly.
#include "onboarding/OnboardingSources.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PermissionSetupView.h"
#include "onboarding/ui/FirstRunWindow.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "platform/ui/PacedIncubation.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Puts the first-run windows on an offscreen surface and checks what they show, how they close and
// what they report back. A test builds a fixed permission snapshot into an environment, the
// environment into a model, and hands the model to a FirstRunWindow, which loads the named QML
// with it. Most tests share one engine, clock and bus, and the settings are isolated before the
// engine is made. The window refers to the model and the model to its sources, so they are created
// in the order sources, model, window and torn down in reverse.
class FirstRunScreensTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ManualClock m_clock;
    EventBus m_bus;
    std::unique_ptr<QQmlApplicationEngine> m_engine;

    // The reader captures the snapshot by value and returns the same one on every read, so
    // permissions can't change during a test. The clock is passed by address and is a member, so
    // it outlives the models built from it.
    PermissionEnvironment permissions(PermissionSnapshot state)
    {
        PermissionEnvironment environment;
        environment.read = [state] { return state; };
        environment.clock = &m_clock;
        return environment;
    }

    // The sources and the bus are passed by address, so the caller's OnboardingSources must live
    // longer than the view made from this.
    OnboardingView::Environment environment(OnboardingSources &sources, PermissionSnapshot state)
    {
        OnboardingView::Environment made;
        made.permissions = permissions(state);
        made.sources = &sources;
        made.bus = &m_bus;
        return made;
    }

    // Events are processed first so that pending changes reach the scene before it is rendered. A
    // failing QVERIFY here marks the test as failed but returns only from this helper; the caller
    // carries on.
    static void draw(FirstRunWindow &window)
    {
        QCoreApplication::processEvents();
        const QImage image = window.window()->grabWindow();
        QVERIFY(!image.isNull());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the first use of Settings::shared(), so that the tests work on the
        // temporary file and not on the user's settings.
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QmlEngineSetup::prepare(*m_engine);
    }

    // Qt Test drops these patterns when a test function ends, so they are set anew each time. A
    // QML binding error is only a warning, and without this it would pass unnoticed.
    void init() { QTest::failOnWarning(QRegularExpression(u"qrc:/qt/qml/Quorvel/"_s)); }

    void everyOnboardingStepDraws_data()
    {
        QTest::addColumn<bool>("screenReady");
        QTest::addColumn<QString>("job");
        QTest::newRow("nothing granted, no task") << false << QString();
        QTest::newRow("screen ready, a task") << true << u"replyWithContext"_s;
    }
    void everyOnboardingStepDraws()
    {
        QFETCH(bool, screenReady);
        QFETCH(QString, job);
        OnboardingSources sources(Settings::shared());
        // The column fills the first two fields of the snapshot; the third stays false in both
        // rows.
        OnboardingView view(environment(sources, { screenReady, screenReady, false }));
        FirstRunWindow window(*m_engine, u"OnboardingWindow.qml"_s,
            { { u"model"_s, QVariant::fromValue<QObject *>(&view) } });
        // Connected before show(), so the view hears of the first appearance too. The close at the
        // end reaches it the same way.
        QObject::connect(window.window(), &QWindow::visibleChanged, &view, &OnboardingView::setVisible);
        window.show();
        QVERIFY(view.isVisible());
        if (!job.isEmpty())
            view.toggleJob(job);
        for (int step = 0; step < view.stepCount(); ++step) {
            view.goToStep(step);
            draw(window);
        }
        // Toggled while the last step is showing, so that returning to step 0 draws the welcome
        // step in its other state. The event is then posted with that step current.
        view.toggleCapabilities();
        view.goToStep(0);
        m_bus.post(EventNames::panelDidShow);
        draw(window);
        window.close();
        QVERIFY(!view.isVisible());
    }

    // The header's "Skip onboarding" is named on the accessibility bus as it reads.
    void skipOnboardingIsNamed()
    {
        OnboardingSources sources(Settings::shared());
        OnboardingView view(environment(sources, { true, true, false }));
        FirstRunWindow window(*m_engine, u"OnboardingWindow.qml"_s,
            { { u"model"_s, QVariant::fromValue<QObject *>(&view) } });
        window.show();
        const QList<QQuickItem *> buttons = QuickTesting::itemsNamed(window.window()->contentItem(), u"skipOnboardingButton"_s);
        // Exactly one match is required, so the interface queried next belongs to the button in
        // question.
        QCOMPARE(buttons.size(), 1);
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(buttons.first());
        QVERIFY(access);
        QCOMPARE(access->role(), QAccessible::Button);
        QCOMPARE(access->text(QAccessible::Name), u"Skip onboarding"_s);
        window.close();
    }

    // The welcome step's extra capabilities open into view: the step scrolls, with its bar shown.
    void moreCapabilitiesScrollIntoView()
    {
        OnboardingSources sources(Settings::shared());
        OnboardingView view(environment(sources, { true, true, false }));
        FirstRunWindow window(*m_engine, u"OnboardingWindow.qml"_s,
            { { u"model"_s, QVariant::fromValue<QObject *>(&view) } });
        window.show();
        view.goToStep(0);
        view.toggleCapabilities();
        QQuickItem *root = window.window()->contentItem();
        // Gives the first match or null, so a step that isn't made yet can be looked up again and
        // again.
        const auto named = [](QQuickItem *under, const QString &name) {
            const QList<QQuickItem *> items = QuickTesting::itemsNamed(under, name);
            return items.isEmpty() ? nullptr : items.first();
        };
        QQuickItem *area = named(root, u"stepArea"_s);
        QVERIFY(area);
        QQuickItem *more = nullptr;
        // QTRY_VERIFY evaluates its expression anew on each try, so the assignment inside repeats
        // the lookup until the step has been made and the item is visible. The pointer is then
        // used by the checks below.
        QTRY_VERIFY((more = named(area, u"moreCapabilities"_s)) && more->isVisible());
        // Maps the item's bottom edge into the area's coordinates, where scrolling shows up as a
        // smaller y. With an area 400 high, the edge must come to 400.5 or less; the half pixel
        // allows for rounding.
        const auto bottomInArea = [&] { return more->mapToItem(area, QPointF(0, more->height())).y(); };
        QTRY_VERIFY2(bottomInArea() <= area->height() + 0.5, qPrintable(QString::number(bottomInArea())));
        // The bar is demanded only when there is something to scroll. With an area 400 high,
        // content of 401 or less asks for no bar.
        if (area->property("contentHeight").toDouble() > area->height() + 1) {
            QQuickItem *bar = named(window.window()->contentItem(), u"stepScrollBar"_s);
            QVERIFY(bar && bar->property("visible").toBool());
        }
        window.close();
    }

    // The step is made after the window's first frame, in slices: closing the window and dropping
    // its model at any point of that cancels what is left, with no QML warning (init() fails the
    // test on one) and nothing left incubating.
    void aWindowClosedWhileItsStepIsMadeGoesQuietly_data()
    {
        // Both columns act as switches: any value above 0 waits for one frame or runs one slice.
        // The rows go from closing straight after show() to closing with objects still incubating.
        QTest::addColumn<int>("framesFirst");
        QTest::addColumn<int>("slicesFirst");
        QTest::newRow("before its first frame") << 0 << 0;
        QTest::newRow("after its first frame") << 1 << 0;
        QTest::newRow("with the step half made") << 1 << 1;
    }
    void aWindowClosedWhileItsStepIsMadeGoesQuietly()
    {
        QFETCH(int, framesFirst);
        QFETCH(int, slicesFirst);
        // Declared outside the block because it is read again after the window and the model are
        // gone.
        QQmlIncubationController *controller = nullptr;
        {
            OnboardingSources sources(Settings::shared());
            // Both are held by pointer so that the test picks the moment each one goes, while the
            // sources are still alive.
            auto view = std::make_unique<OnboardingView>(environment(sources, { false, false, false }));
            auto window = std::make_unique<FirstRunWindow>(*m_engine, u"OnboardingWindow.qml"_s,
                QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(view.get()) } });
            // The window gives its engine the paced controller.
            controller = m_engine->incubationController();
            QVERIFY(controller);
            // Set up before show(), so the first frame can't be missed.
            QSignalSpy frames(window->window(), &QQuickWindow::frameSwapped);
            window->show();
            if (framesFirst > 0) {
                QVERIFY(frames.wait(5000));
                // The step waits for the frame: nothing of it is made yet.
                QVERIFY(QuickTesting::itemsNamed(window->window()->contentItem(), u"moreCapabilities"_s).isEmpty());
            }
            if (slicesFirst > 0) {
                // Waits until incubation has begun, then grants it about one millisecond, so that
                // closing can catch the step partly built.
                QTRY_VERIFY(controller->incubatingObjectCount() > 0);
                controller->incubateFor(1);
            }
            window->close();
            // The window goes before the model its QML is bound to; the other way round, its
            // bindings would lose their object while still live.
            window.reset();
            view.reset();
        }
        // The wait keeps the event loop running for twice the controller's hold limit, giving
        // deferred deletions and any leftover slices their turn before the count.
        QTest::qWait(2 * PacedIncubationController::holdLimitMs);
        QCOMPARE(controller->incubatingObjectCount(), 0);
    }

    // The window's engine may go right after the window, before the window's deferred deletion.
    void theEngineMayGoRightAfterTheWindow()
    {
        // Uses an engine of its own, since this test destroys it and the shared one is needed by
        // the others.
        auto engine = std::make_unique<QQmlApplicationEngine>();
        QmlEngineSetup::prepare(*engine);
        OnboardingSources sources(Settings::shared());
        auto view = std::make_unique<OnboardingView>(environment(sources, { false, false, false }));
        auto window = std::make_unique<FirstRunWindow>(*engine, u"OnboardingWindow.qml"_s,
            QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(view.get()) } });
        QSignalSpy frames(window->window(), &QQuickWindow::frameSwapped);
        window->show();
        QVERIFY(frames.wait(5000));
        // No events run between these three resets, so deferred deletions are still pending when
        // the engine goes. The wait afterwards delivers them with the engine already destroyed.
        window.reset();
        view.reset();
        engine.reset();
        QTest::qWait(50);
    }

    void thePermissionWindowAndAnAlertDraw()
    {
        PermissionSetupView view(permissions({ true, false, false }));
        FirstRunWindow window(*m_engine, u"PermissionSetupWindow.qml"_s,
            { { u"model"_s, QVariant::fromValue<QObject *>(&view) } });
        window.show();
        draw(window);
        // The alert takes no model: its texts and buttons come in as plain initial properties.
        FirstRunWindow alert(*m_engine, u"ScreenPermissionAlert.qml"_s,
            { { u"message"_s, u"Read complete pages and documents"_s }, { u"informativeText"_s, u"Text"_s },
                { u"buttons"_s, QStringList { u"Open Settings"_s, u"Not Now"_s } } });
        QSignalSpy answers(&alert, &FirstRunWindow::answered);
        alert.show();
        draw(alert);
        // Calls the QML window's own "answered" in place of a click. The call is direct within one
        // thread, so the spy can be read at once, and the wrapper must pass the answer on exactly
        // once.
        QMetaObject::invokeMethod(alert.window(), "answered", Q_ARG(bool, true));
        QCOMPARE(answers.count(), 1);
    }
};

QTEST_MAIN(FirstRunScreensTest)
#include "firstrunscreenstest.moc"
