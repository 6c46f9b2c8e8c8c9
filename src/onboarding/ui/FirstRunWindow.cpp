#include "FirstRunWindow.h"

#include "platform/ui/PacedIncubation.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/ui/WindowEffects.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

FirstRunWindow::FirstRunWindow(QQmlEngine &engine, const QString &qmlFile, const QVariantMap &properties, QObject *parent)
    : QObject(parent)
{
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
        // The window is deleted later (this may run inside one of its own handlers), and its
        // model may go before that: every loader is emptied and turned off now, which cancels a
        // part still being made and stops the bindings of what was made (a loader that only turns
        // off leaves them running until the deletion). The loaders are found through the item
        // tree: QML items need not be QObject children of their window.
        QList<QQuickItem *> items { window->contentItem() };
        for (qsizetype i = 0; i < items.size(); ++i) {
            QQuickItem *item = items.at(i);
            items.append(item->childItems());
            if (item->inherits("QQuickLoader")) {
                item->setProperty("sourceComponent", QVariant::fromValue<QQmlComponent *>(nullptr));
                item->setProperty("source", QUrl());
                item->setProperty("active", false);
            }
        }
        window->hide();
        window->deleteLater();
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
