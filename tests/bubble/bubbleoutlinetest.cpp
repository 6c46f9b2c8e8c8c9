// test-env: display
// The bubble's window on a display with no compositor, which would draw its transparent parts
// black: only the pill is drawn, its rounded ends included, as it widens under the pointer too.
#include "bubble/BubblePlacement.h"
#include "bubble/QuorvelResultModel.h"
#include "bubble/ui/BubbleWindows.h"
#include "bubble/ui/QuorvelBubblePanel.h"

#include "base/settings/Settings.h"
#include "platform/screens/PanelScreens.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/x11/X11WindowShape.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegion>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class BubbleOutlineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyThePillIsDrawn()
    {
        QTemporaryDir dir;
        Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QuorvelResultModel model { QuorvelResultModel::Services {} };
        BubbleWindows windows(engine, model);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const PanelPoint mouseUp = PanelScreens::pointFromQt(QPointF(screen.center()));
        windows.showBubble(BubblePlacement::anchorFor(mouseUp), mouseUp);
        QuorvelBubblePanel &panel = *windows.bubblePanel();
        QVERIFY(!X11CompositorWatcher::shared().isActive());
        QTRY_VERIFY(panel.isExposed());

        const auto drawn = [&panel] {
            QRegion region;
            for (const QRect &rect : X11WindowShape::bounding(&panel))
                region += rect;
            return region;
        };
        // The pill in window pixels: the window's content inside its gutter.
        const auto pill = [&panel] {
            const double ratio = panel.devicePixelRatio();
            const QRect content = panel.contentRect().translated(-panel.position());
            return QRect(QPoint(qRound(content.x() * ratio), qRound(content.y() * ratio)),
                QSize(qRound(content.width() * ratio), qRound(content.height() * ratio)));
        };
        QTRY_VERIFY(X11WindowShape::isBoundingShaped(&panel));
        QTRY_COMPARE(drawn().boundingRect(), pill());
        QVERIFY(drawn().contains(pill().center()));
        QVERIFY(!drawn().contains(pill().topLeft() + QPoint(1, 1))); // the rounded end
        QVERIFY(!drawn().contains(pill().bottomRight() - QPoint(1, 1)));
        QVERIFY(!drawn().contains(QPoint(2, 2))); // the gutter
    }
};

QTEST_MAIN(BubbleOutlineTest)
#include "bubbleoutlinetest.moc"
