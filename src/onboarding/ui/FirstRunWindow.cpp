#include "FirstRunWindow.h"

#include "platform/ui/PacedIncubation.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/ui/WindowEffects.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScreen>

FirstRunWindow::FirstRunWindow(QQmlEngine &engine, const QString &qmlFile, const QVariantMap &properties, QObject *parent)
    : QObject(parent)
{
    // What a screen makes asynchronously (the onboarding's step) is made after its first frame.
    PacedIncubationController::install(engine);
    QQmlComponent component(&engine, QmlEngineSetup::screenUrl(qmlFile));
    // Qt 6.4 crashes when a component that is not ready is given initial properties.
    if (!component.isReady())
        qFatal("The window %s could not be loaded: %s", qPrintable(qmlFile), qPrintable(component.errorString()));
    QObject *object = component.beginCreate(engine.rootContext());
    m_window = qobject_cast<QQuickWindow *>(object);
    if (!m_window)
        qFatal("The window %s could not be built: %s", qPrintable(qmlFile), qPrintable(component.errorString()));
    component.setInitialProperties(m_window, properties);
    // What the screen makes asynchronously waits for its first frame; held before the window
    // completes, where its loaders start.
    PacedIncubationController::holdUntilDrawn(engine, m_window);
    component.completeCreate();
    QQmlEngine::setObjectOwnership(m_window, QQmlEngine::CppOwnership);
    // By name: the close event type of the signal is private to Qt Quick.
    connect(m_window, SIGNAL(closing(QQuickCloseEvent*)), this, SIGNAL(closing()));
    const QMetaObject *meta = m_window->metaObject();
    const int answered = meta->indexOfSignal("answered(bool)");
    if (answered >= 0)
        connect(m_window, meta->method(answered), this, metaObject()->method(metaObject()->indexOfSignal("answered(bool)")));
}

FirstRunWindow::~FirstRunWindow()
{
    if (m_window) {
        QQuickWindow *window = m_window;
        m_window = nullptr;
        // Deleted now, before the model the owner drops next: deleted later it would outlive its
        // model, and what it is still making (its step) would go on being built for nothing.
        // Deleting the window's loaders cancels that.
        window->hide();
        delete window;
    }
}

void FirstRunWindow::show()
{
    if (!m_window)
        return;
    if (!m_placed) {
        m_placed = true;
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        }
        m_window->create();
        WindowEffects::shared().enableBlurBehind(m_window);
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void FirstRunWindow::close()
{
    if (m_window)
        m_window->close();
}
