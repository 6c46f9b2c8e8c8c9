// The panel's root screen drawn offscreen for a test: an engine of its own, the screen made over a
// view model and shown in a window of the panel's width.
#pragma once

#include "panel/ui/QmlEngineSetup.h"
#include "panel/ui/SpotlightView.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

class RootScreenScene {
public:
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QString error;

    /// Makes the root screen over `viewModel`, with `properties` set as it is made; false, with the
    /// errors in `error`, when it does not build.
    bool create(QObject *viewModel, QVariantMap properties = {})
    {
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(QStringLiteral("SpotlightView.qml")));
        properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(viewModel));
        root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        error = component.errorString();
        return root != nullptr;
    }

    /// The screen's state object.
    [[nodiscard]] SpotlightView *viewState() const
    {
        return root ? qobject_cast<SpotlightView *>(root->property("viewState").value<QObject *>()) : nullptr;
    }

    /// Shows the screen in a 696 by 400 window (made active when asked); false when it is not exposed.
    bool show(bool activate = false)
    {
        window.resize(696, 400);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(696, 400));
        window.show();
        if (activate)
            window.requestActivate();
        return QTest::qWaitForWindowExposed(&window);
    }
};
