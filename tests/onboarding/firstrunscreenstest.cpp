// The first-run screens rendered offscreen over their real models: every step of the onboarding
// window, the permission window and an alert load and draw without a QML error.
#include "onboarding/OnboardingSources.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PermissionSetupView.h"
#include "onboarding/ui/FirstRunWindow.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class FirstRunScreensTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ManualClock m_clock;
    EventBus m_bus;
    std::unique_ptr<QQmlApplicationEngine> m_engine;

    PermissionEnvironment permissions(PermissionSnapshot state)
    {
        PermissionEnvironment environment;
        environment.read = [state] { return state; };
        environment.clock = &m_clock;
        return environment;
    }

    static void draw(FirstRunWindow &window)
    {
        QCoreApplication::processEvents();
        const QImage image = window.window()->grabWindow();
        QVERIFY(!image.isNull());
    }

private Q_SLOTS:
    void initTestCase()
    {
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QmlEngineSetup::prepare(*m_engine);
    }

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
        OnboardingView::Environment environment;
        environment.permissions = permissions({ screenReady, screenReady, false });
        environment.sources = &sources;
        environment.bus = &m_bus;
        OnboardingView view(std::move(environment));
        FirstRunWindow window(*m_engine, u"OnboardingWindow.qml"_s,
            { { u"model"_s, QVariant::fromValue<QObject *>(&view) } });
        QObject::connect(window.window(), &QWindow::visibleChanged, &view, &OnboardingView::setVisible);
        window.show();
        QVERIFY(view.isVisible());
        if (!job.isEmpty())
            view.toggleJob(job);
        for (int step = 0; step < view.stepCount(); ++step) {
            view.goToStep(step);
            draw(window);
        }
        view.toggleCapabilities();
        view.goToStep(0);
        m_bus.post(EventNames::panelDidShow);
        draw(window);
        window.close();
        QVERIFY(!view.isVisible());
    }

    // The welcome step's extra capabilities open into view: the step scrolls, with its bar shown.
    void moreCapabilitiesScrollIntoView()
    {
        OnboardingSources sources(Settings::shared());
        OnboardingView::Environment environment;
        environment.permissions = permissions({ true, true, false });
        environment.sources = &sources;
        environment.bus = &m_bus;
        OnboardingView view(std::move(environment));
        FirstRunWindow window(*m_engine, u"OnboardingWindow.qml"_s,
            { { u"model"_s, QVariant::fromValue<QObject *>(&view) } });
        window.show();
        view.goToStep(0);
        view.toggleCapabilities();
        QQuickItem *root = window.window()->contentItem();
        const auto named = [](QQuickItem *under, const QString &name) {
            const QList<QQuickItem *> items = QuickTesting::itemsNamed(under, name);
            return items.isEmpty() ? nullptr : items.first();
        };
        QQuickItem *area = named(root, u"stepArea"_s);
        QVERIFY(area);
        QQuickItem *more = nullptr;
        QTRY_VERIFY((more = named(area, u"moreCapabilities"_s)) && more->isVisible());
        const auto bottomInArea = [&] { return more->mapToItem(area, QPointF(0, more->height())).y(); };
        QTRY_VERIFY2(bottomInArea() <= area->height() + 0.5, qPrintable(QString::number(bottomInArea())));
        if (area->property("contentHeight").toDouble() > area->height() + 1) {
            QQuickItem *bar = named(window.window()->contentItem(), u"stepScrollBar"_s);
            QVERIFY(bar && bar->property("visible").toBool());
        }
        window.close();
    }

    void thePermissionWindowAndAnAlertDraw()
    {
        PermissionSetupView view(permissions({ true, false, false }));
        FirstRunWindow window(*m_engine, u"PermissionSetupWindow.qml"_s,
            { { u"model"_s, QVariant::fromValue<QObject *>(&view) } });
        window.show();
        draw(window);
        FirstRunWindow alert(*m_engine, u"ScreenPermissionAlert.qml"_s,
            { { u"message"_s, u"Read complete pages and documents"_s }, { u"informativeText"_s, u"Text"_s },
                { u"buttons"_s, QStringList { u"Open Settings"_s, u"Not Now"_s } } });
        QSignalSpy answers(&alert, &FirstRunWindow::answered);
        alert.show();
        draw(alert);
        QMetaObject::invokeMethod(alert.window(), "answered", Q_ARG(bool, true));
        QCOMPARE(answers.count(), 1);
    }
};

QTEST_MAIN(FirstRunScreensTest)
#include "firstrunscreenstest.moc"
