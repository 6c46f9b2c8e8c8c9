// test-env: display
// The approval panel on a real X display with a window manager: pinned 14 points inside the
// top-right corner of the available area, shown without taking focus, focused by a click, and
// ordered out by the center's hide.
#include "approvals/ApprovalCenter.h"
#include "approvals/ApprovalDeckModel.h"
#include "approvals/ui/ApprovalPanel.h"

#include "base/async/ManualClock.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class ApprovalPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePanelStandsTopRightAndTakesFocusOnlyWhenClicked()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        ManualClock clock;
        ApprovalFlows flows;
        ApprovalPanel *panel = nullptr;
        std::unique_ptr<ApprovalDeckModel> deck;
        ApprovalCenter center({ &clock, [&] { return flows; },
            [&](ApprovalCenter &) -> std::unique_ptr<ApprovalPanelWindow> {
                auto made = std::make_unique<ApprovalPanel>(engine, *deck);
                panel = made.get();
                return made;
            },
            [] { return false; } });
        deck = std::make_unique<ApprovalDeckModel>(center, [&] { return flows; });

        // Another window has the focus, as the user's application would.
        QWindow other;
        other.resize(200, 200);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        LinearWriteDraft draft;
        draft.kind = LinearWriteDraft::Kind::update;
        flows.linear = LinearFlowState::approval(draft);
        deck->flowsChanged();
        center.updatePanel();
        QVERIFY(panel);
        QVERIFY(panel->deckItem());
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        const QRect available = panel->screen()->availableGeometry();
        QTRY_COMPARE(panel->geometry().size(), QSize(460, 380));
        QTRY_COMPARE(panel->geometry().topRight(), available.topRight() + QPoint(-14, 14));
        QTest::qWait(100);
        QVERIFY(!panel->isActive());
        QVERIFY(other.isActive());

        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(200, 200));
        QTRY_VERIFY(panel->isActive());

        flows.linear.reset();
        deck->flowsChanged();
        center.updatePanel();
        QVERIFY(panel->isVisible());
        clock.advance(180ms);
        QTRY_VERIFY(!panel->isVisible());
    }
};

QTEST_MAIN(ApprovalPanelTest)
#include "approvalpaneltest.moc"
