// The to-do dock on the test session's display, drawn by the renderer with shader effects: rows
// scrolled under the card's bottom corners are cut to the rounded card, and the card's shadows are
// blurred out beyond its edge.
// test-env: display
#include "docks/todos/TodoStore.h"

#include "platform/libraries/GlDriverLeaks.h"
#include "support/TodoTestFile.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"

#include <QGuiApplication>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

int brightest(const QImage &image, QPointF at)
{
    const QColor c = image.pixelColor(at.toPoint());
    return std::max({ c.red(), c.green(), c.blue() });
}

} // namespace

class TodoDockDesktopTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_todoDir;
    QTemporaryDir m_dir;
    ManualClock m_clock;

private Q_SLOTS:
    // The GL driver still holds a block at exit: kept mapped, the leak check sees it held.
    void cleanupTestCase() { GlDriverLeaks::keepDriversMapped(); }

    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs the X display of the test session");
        // The display's tests draw with the software renderer; this one needs the GPU one, which
        // is chosen when the first window is made.
        qunsetenv("QT_QUICK_BACKEND");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void cardCornersAndShadows_data()
    {
        QTest::addColumn<QColor>("backdrop");
        QTest::newRow("on black") << QColor(Qt::black);
        QTest::newRow("on white") << QColor(Qt::white);
    }
    void cardCornersAndShadows()
    {
        QFETCH(QColor, backdrop);
        TodoStore::Services services;
        services.file = TodoTesting::freshTodoFile(m_todoDir.filePath(u"todos.dat"_s));
        services.settings = &Settings::shared();
        services.clock = &m_clock;
        services.accountID = [] { return std::optional<QString>(u"account"_s); };
        TodoStore store(std::move(services));
        TodoStore::setShared(&store);
        const auto unshare = qScopeGuard([&] {
            TodoStore::setShared(nullptr);
            store.wipe();
        });
        for (int i = 0; i < 16; ++i)
            store.add(u"Note %1\nwith a second line to make the list run long"_s.arg(i), i % 7, std::nullopt, false, std::nullopt);

        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"TodoDock.qml"_s));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({ { u"kind"_s, u"todos"_s }, { u"edge"_s, u"right"_s } })));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        // The dock goes before the window it is shown in.
        const auto dropRoot = qScopeGuard([&] { root.reset(); });
        window.setColor(backdrop);
        window.resize(460, 640);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(460, 640));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
            QSKIP("the display has no renderer with shader effects");

        QQuickItem *list = QuickTesting::itemsNamed(root.get(), u"todoList"_s).first();
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height() + 200);
        list->setProperty("contentY", 200); // rows run under both bottom corners
        QQuickItem *card = QuickTesting::itemsNamed(root.get(), u"edgeDockCard"_s).first();
        const QRectF frame = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        QTest::qWait(400);
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        const qreal ratio = image.devicePixelRatio();
        const auto at = [&](qreal x, qreal y) { return QPointF(x * ratio, y * ratio); };
        const int back = std::max({ backdrop.red(), backdrop.green(), backdrop.blue() });

        if (back == 0) {
            // Just outside the rounded corner but inside the card's square box: nothing of the rows.
            QVERIFY(brightest(image, at(frame.right() - 13, frame.bottom() - 1)) <= 2);
            QVERIFY(brightest(image, at(frame.left() + 13, frame.bottom() - 1)) <= 2);
            // Along the bottom edge between the corners, the rows and the card show.
            QVERIFY(brightest(image, at(frame.center().x(), frame.bottom() - 3)) > 4);
        } else {
            // On white: the shadow falls toward the middle of the screen, fading out over its blur
            // (three deviations of the wider one beyond its 7-point offset).
            const int near = brightest(image, at(frame.left() - 4, frame.center().y()));
            const int far = brightest(image, at(frame.left() - 20, frame.center().y()));
            const int clear = brightest(image, at(frame.left() - 90, frame.center().y()));
            QVERIFY2(near < far && far < clear, qPrintable(u"%1 %2 %3"_s.arg(near).arg(far).arg(clear)));
            QCOMPARE(clear, 255);
        }
    }
};

QTEST_MAIN(TodoDockDesktopTest)
#include "tododockdesktoptest.moc"
