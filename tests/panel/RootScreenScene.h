// The panel's root screen (or another of its screens) drawn offscreen for a test: an engine of its
// own, the screen made over a view model and shown in a window of the panel's width.
#pragma once

#include "platform/ui/QmlEngineSetup.h"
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
        properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(viewModel));
        return createScreen(QStringLiteral("SpotlightView.qml"), properties);
    }

    /// The same for another of the panel's screens, from its file name.
    bool createScreen(const QString &file, const QVariantMap &properties)
    {
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(file));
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
    bool show(bool activate = false) { return show(QSize(696, 400), activate); }

    /// Shows the screen in a window of `size`.
    bool show(QSize size, bool activate = false)
    {
        window.resize(size);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(size));
        window.show();
        if (activate)
            window.requestActivate();
        return QTest::qWaitForWindowExposed(&window);
    }
};
