// The sign-in window: built once with the window values, reused with its typed state.
#include "account/AuthManager.h"
#include "account/ui/AuthViewModel.h"
#include "account/ui/SignInWindowController.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Shows the sign-in window through its controller, checks the title, size and untouched model of
// the first show, then types an address, closes the window and shows it again. The same window
// object and the typed address must come back.
class SignInWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showBuildsOnceAndReuses()
    {
        QQmlApplicationEngine engine;
        QmlEngineSetup::prepare(engine);
        AuthManager::Services services;
        services.publishableKey = u"configured-test-key"_s;
        AuthManager manager(services);
        // Declared last, so it is destroyed before the engine and the account manager it refers
        // to.
        SignInWindowController controller(engine, manager);

        controller.show();
        QQuickWindow *window = controller.window();
        QVERIFY(window);
        QCOMPARE(window->title(), u"Sign in to Quorvel"_s);
        QCOMPARE(window->size(), QSize(860, 600));
        auto *model = window->property("model").value<AuthViewModel *>();
        QVERIFY(model);
        QCOMPARE(model->manager(), &manager);
        QVERIFY(!model->isCreatingAccount());
        QVERIFY(!model->isPasswordVisible());
        QCOMPARE(model->focusedField(), AuthViewModel::Field::none);
        QVERIFY(model->email().isEmpty());

        model->setEmail(u"maya@example.com"_s);
        // Closing must only hide the window: `window` and `model` are used again below, and a
        // rebuilt window would fail the pointer comparison.
        window->close();
        controller.show();
        QCOMPARE(controller.window(), window);
        QCOMPARE(model->email(), u"maya@example.com"_s);
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(SignInWindowTest)
#include "signinwindowtest.moc"
