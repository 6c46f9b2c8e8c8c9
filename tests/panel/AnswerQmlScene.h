// The offscreen scene the answer views' QML tests draw in: a fresh engine and window per test, the
// answer buttons wired to a fake pasteboard and inserter, settings in a folder of their own.
#pragma once

#include "../context/FakeInsertDesktop.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "context/insert/FieldInserter.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/ui/AnswerView.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class AnswerQmlScene {
public:
    QTemporaryDir dir;
    FakeInsertPlatform platform;
    FakePasteboard pasteboard;
    ManualClock clock;
    FieldInserter inserter { platform, pasteboard, clock };
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;

    /// Once per test program; false when the settings folder could not be made.
    bool prepare()
    {
        if (!dir.isValid())
            return false;
        Settings::useIsolatedStorageForTests(dir.filePath(QStringLiteral("defaults.json")));
        AnswerView::setButtonServices({ &pasteboard, &clock, &inserter });
        // A warning from a QML file means a screen is drawn wrong.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/")));
        return true;
    }

    /// Before each test: empty caches, a new engine and a shown 700 by 500 window.
    void open()
    {
        MarkdownBlockCaches::reset();
        engine = std::make_unique<QQmlEngine>();
        QmlEngineSetup::prepare(*engine);
        window = std::make_unique<QQuickWindow>();
        window->resize(700, 500);
        window->show();
    }

    void close()
    {
        window.reset();
        engine.reset();
    }

    /// `qml` made with `properties` inside the window; null, with the errors as a warning, when it does not build.
    std::unique_ptr<QQuickItem> create(const QByteArray &qml, const QVariantMap &properties)
    {
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Probe.qml")));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!item) {
            qWarning() << component.errorString();
            return item;
        }
        item->setParentItem(window->contentItem());
        return item;
    }
};
