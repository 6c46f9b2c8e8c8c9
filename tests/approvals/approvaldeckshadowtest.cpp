// test-env: display
// The approval deck's two shadows, drawn through the GPU scene graph as the application draws them
// (the software renderer the other display tests use draws no shader effects).
#include "platform/libraries/GlDriverLeaks.h"
#include "approvals/ApprovalCenter.h"
#include "approvals/ApprovalDeckModel.h"

#include "base/async/ManualClock.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class HiddenPanel : public ApprovalPanelWindow {
public:
    bool isShown() const override { return false; }
    std::optional<QRectF> visibleFrame() const override { return QRectF(0, 0, 1440, 875); }
    void setContentSize(const QSizeF &) override { }
    void present() override { }
    void orderOut() override { }
};

} // namespace

class ApprovalDeckShadowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The GL driver still holds a block at exit: kept mapped, the leak check sees it held.
    void cleanupTestCase() { GlDriverLeaks::keepDriversMapped(); }

    void initTestCase()
    {
        // Before the first window picks its scene graph.
        qunsetenv("QT_QUICK_BACKEND");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }

    // Below the surface's bottom edge the translucent deck darkens what is under it; a deck drawn
    // solid (no compositor) casts nothing.
    void theSurfaceCastsItsShadowsUnlessSolid_data()
    {
        QTest::addColumn<bool>("solid");
        QTest::newRow("translucent") << false;
        QTest::newRow("solid") << true;
    }

    void theSurfaceCastsItsShadowsUnlessSolid()
    {
        QFETCH(bool, solid);
        ManualClock clock;
        ApprovalFlows flows;
        flows.email = EmailFlowState::approval({});
        ApprovalCenter center { { &clock, [&flows] { return flows; },
            [](ApprovalCenter &) { return std::make_unique<HiddenPanel>(); }, [] { return true; } } };
        ApprovalDeckModel model { center, [&flows] { return flows; } };
        model.flowsChanged();
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"ApprovalDeck.qml"_s));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QQuickItem> deck(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { u"model"_s, QVariant::fromValue<QObject *>(&model) }, { u"solid"_s, solid } })));
        QVERIFY2(deck, qPrintable(component.errorString()));
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(460, 400);
        deck->setParentItem(window.contentItem());
        deck->setSize(QSizeF(460, 400));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        // The surface ends 10 points above the bottom; the wide shadow falls 10 points lower.
        QTRY_VERIFY(qGray(window.grabWindow().pixel(230, 395)) < 255 || solid);
        QTest::qWait(50);
        const int below = qGray(window.grabWindow().pixel(230, 395));
        QCOMPARE(below < 250, !solid);
    }
};

QTEST_MAIN(ApprovalDeckShadowTest)
#include "approvaldeckshadowtest.moc"
