// The kit's rounded shape drawn by OpenGL, as on most desktops (the other screen tests draw in
// software): a gradient fill shows, and a ring thinner than a pixel runs unbroken along its edge.
// test-env: display
#include "platform/libraries/GlDriverLeaks.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class GlassShapeGlTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_scene;
    QImage m_shot;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_scene.get()); }
    QRect areaOf(const char *name) const
    {
        auto *item = window()->findChild<QQuickItem *>(QString::fromLatin1(name));
        return item ? item->mapRectToScene(item->boundingRect()).toRect() : QRect();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The test session asks for the software renderer; this test is about the GPU path.
        qunsetenv("QT_QUICK_BACKEND");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        m_engine = std::make_unique<QQmlEngine>();
        QmlEngineSetup::prepare(*m_engine);
        QQmlComponent component(m_engine.get());
        component.setData(R"(
            import QtQuick
            import QtQuick.Shapes
            import Quorvel
            Window {
                width: 300; height: 120; color: "black"
                GlassShape {
                    objectName: "fill"; x: 10; y: 10; width: 120; height: 60; radius: 10
                    gradient: LinearGradient {
                        x1: 0; y1: 0; x2: 0; y2: 60
                        GradientStop { position: 0; color: "red" }
                        GradientStop { position: 1; color: "blue" }
                    }
                }
                GlassShape {
                    objectName: "ring"; x: 150; y: 10; width: 120; height: 60; radius: 10
                    ringWidth: 0.5; color: "white"
                }
            }
        )",
            QUrl(u"qrc:/test/GlassShapeGlScene.qml"_s));
        m_scene.reset(component.create());
        QVERIFY2(m_scene, qPrintable(component.errorString()));
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        if (window()->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
            QSKIP("this display has no OpenGL");
        QTRY_VERIFY_WITH_TIMEOUT(!(m_shot = window()->grabWindow()).isNull(), 5000);
        m_shot = m_shot.convertToFormat(QImage::Format_RGB32);
    }
    void cleanupTestCase()
    {
        m_scene.reset();
        m_engine.reset();
        // The GL driver still holds a block at exit: kept mapped, the leak check sees it held.
        GlDriverLeaks::keepDriversMapped();
    }

    void aGradientFillShows()
    {
        const QRect fill = areaOf("fill");
        QVERIFY(fill.isValid());
        const QColor top = m_shot.pixelColor(fill.center().x(), fill.top() + 4);
        const QColor bottom = m_shot.pixelColor(fill.center().x(), fill.bottom() - 4);
        QVERIFY2(top.red() > 150 && top.blue() < 100, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 150 && bottom.red() < 100, qPrintable(bottom.name()));
    }

    void aThinRingRunsUnbroken()
    {
        const QRect ring = areaOf("ring");
        QVERIFY(ring.isValid());
        // Along the straight parts of the four edges, every pixel step has some of the ring in the two
        // pixel rows (or columns) next to the edge.
        const auto lightAt = [this](int x, int y) { return qGray(m_shot.pixel(x, y)); };
        for (int x = ring.left() + 12; x < ring.right() - 12; ++x) {
            const int top = std::max(lightAt(x, ring.top()), lightAt(x, ring.top() + 1));
            const int bottom = std::max(lightAt(x, ring.bottom()), lightAt(x, ring.bottom() - 1));
            QVERIFY2(top > 40 && bottom > 40, qPrintable(u"gap at x %1 (%2, %3)"_s.arg(x).arg(top).arg(bottom)));
        }
        for (int y = ring.top() + 12; y < ring.bottom() - 12; ++y) {
            const int left = std::max(lightAt(ring.left(), y), lightAt(ring.left() + 1, y));
            const int right = std::max(lightAt(ring.right(), y), lightAt(ring.right() - 1, y));
            QVERIFY2(left > 40 && right > 40, qPrintable(u"gap at y %1 (%2, %3)"_s.arg(y).arg(left).arg(right)));
        }
        // And nothing inside it.
        QCOMPARE(qGray(m_shot.pixel(ring.center())), 0);
    }
};

QTEST_MAIN(GlassShapeGlTest)
#include "glassshapegltest.moc"
