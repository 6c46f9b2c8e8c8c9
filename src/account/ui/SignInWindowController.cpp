#include "account/ui/SignInWindowController.h"

#include "account/AuthManager.h"
#include "account/ui/AuthViewModel.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/ui/WindowEffects.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>

using namespace Qt::StringLiterals;

SignInWindowController::SignInWindowController(QQmlApplicationEngine &engine, AuthManager &manager, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_manager(manager)
{
}

SignInWindowController::~SignInWindowController()
{
    forgetWindow();
}

void SignInWindowController::show()
{
    if (!m_window) {
        QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"SignInWindow.qml"_s));
        QObject *object = component.createWithInitialProperties({}, m_engine.rootContext());
        auto *window = qobject_cast<QQuickWindow *>(object);
        if (!window) {
            qFatal("The sign-in window could not be built: %s", qPrintable(component.errorString()));
        }
        if (auto *model = window->property("model").value<AuthViewModel *>()) {
            model->setManager(&m_manager);
        }
        m_window = window;
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            window->setPosition(area.center() - QPoint(window->width() / 2, window->height() / 2));
        }
        window->create();
        WindowEffects::shared().enableBlurBehind(window);
        m_authConnection = connect(&m_manager, &AuthManager::isAuthenticatedChanged, this,
            &SignInWindowController::onAuthenticationChanged, Qt::QueuedConnection);
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void SignInWindowController::onAuthenticationChanged()
{
    if (!m_manager.isAuthenticated() || !m_window) {
        return;
    }
    forgetWindow();
    Q_EMIT signedIn();
}

void SignInWindowController::forgetWindow()
{
    disconnect(m_authConnection);
    if (m_window) {
        QQuickWindow *window = m_window;
        m_window = nullptr;
        window->close();
        window->deleteLater();
    }
}
