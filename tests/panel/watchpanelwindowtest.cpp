// test-env: display
// test-timeout: 240
// test-run: alone
// The floating web panel under a window manager: it loads a local page with the engine's own user
// agent less its engine token, sits in the lower right of the screen's free area and staggers the
// next one, and its close button blanks the page before the window goes and the opener hears of it.
#include "../support/FakeHttpServer.h"
#include "platform/libraries/GlDriverLeaks.h"

#include "panel/rows/WatchPanelLayout.h"
#include "platform/ui/QmlEngineSetup.h"
#include "panel/ui/WatchPanel.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

/// Where the `index`-th panel goes on the primary screen, in Qt's top-left coordinates.
QRect expectedFrame(int index)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    const double desktopHeight = screen->virtualGeometry().bottom() + 1;
    const QRectF frame(available.x(), desktopHeight - (available.y() + available.height()), available.width(),
        available.height());
    const QSizeF size = WatchPanelLayout::size(frame);
    const QPointF origin = WatchPanelLayout::origin(frame, size, index);
    return QRect(WatchPanelLayout::topLeft(origin, size, desktopHeight).toPoint(), size.toSize());
}

QObject *webViewOf(WatchPanel &panel)
{
    return panel.window()->property("webView").value<QObject *>();
}

} // namespace

class WatchPanelWindowTest : public QObject {
    Q_OBJECT
    FakeHttpServer m_server;

public:
    static void initMain()
    {
        // The web engine's own teardown frees objects with a size the sanitizer reads as a
        // mismatch; the check is turned off for this program by starting it again with the option.
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        if (!asan.contains("new_delete_type_mismatch=0")) {
            qputenv("ASAN_OPTIONS", asan + ":new_delete_type_mismatch=0");
            QFile cmdline(u"/proc/self/cmdline"_s);
            if (cmdline.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> parts = cmdline.readAll().split('\0');
                std::vector<QByteArray> kept(parts.begin(), parts.end());
                while (!kept.empty() && kept.back().isEmpty())
                    kept.pop_back();
                std::vector<char *> argv;
                for (QByteArray &part : kept)
                    argv.push_back(part.data());
                argv.push_back(nullptr);
                execv("/proc/self/exe", argv.data());
            }
        }
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.on("GET", u"/player"_s)
            .reply(FakeHttpResponse::bytes("<html><head><title>Player</title></head><body style='background:#123'>"
                                           "<script>setInterval(() => document.title = 'Playing ' + Date.now(), 50)"
                                           "</script></body></html>",
                "text/html"));
    }

    void opensPlacesAndCloses()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        const int first = WatchPanel::openCount();
        std::unique_ptr<WatchPanel> panel = WatchPanel::open(engine, m_server.url(u"/player"_s));
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel->window()));
        QCOMPARE(WatchPanel::openCount(), first + 1);
        QCOMPARE(panel->window()->size(), expectedFrame(first).size());
        QTRY_COMPARE(panel->window()->position(), expectedFrame(first).topLeft());
        QCOMPARE(panel->window()->minimumSize(),
            WatchPanelLayout::minimumSize(QSizeF(expectedFrame(first).size())).toSize());

        QVERIFY(m_server.waitForRequests(1, std::chrono::seconds(30)));
        const QByteArray agent = m_server.requests().first().header("user-agent");
        QVERIFY2(!agent.isEmpty() && !agent.contains("QtWebEngine"), agent.constData());
        QObject *web = webViewOf(*panel);
        QVERIFY(web);
        QTRY_VERIFY_WITH_TIMEOUT(web->property("title").toString().startsWith(u"Playing"_s), 20000);

        // The next panel is staggered up and to the left.
        std::unique_ptr<WatchPanel> second = WatchPanel::open(engine, m_server.url(u"/player?two"_s));
        QVERIFY(second);
        QVERIFY(QTest::qWaitForWindowExposed(second->window()));
        QTRY_COMPARE(second->window()->position(), expectedFrame(first + 1).topLeft());
        second->closePlayer();

        // Closing blanks the page first, then hides the window, then tells the opener.
        bool told = false;
        QString urlWhenTold;
        bool visibleWhenTold = true;
        panel->onClose = [&] {
            told = true;
            urlWhenTold = web->property("url").toUrl().toString();
            visibleWhenTold = panel->window()->isVisible();
        };
        QVERIFY(QMetaObject::invokeMethod(panel->window(), "closeRequested"));
        QVERIFY(told);
        QCOMPARE(urlWhenTold, u"about:blank"_s);
        QVERIFY(!visibleWhenTold);
        // The page's script no longer runs.
        const QString titleAfter = web->property("title").toString();
        QTest::qWait(300);
        QVERIFY(!web->property("title").toString().startsWith(u"Playing"_s) || web->property("title").toString() == titleAfter);
    }

    void cleanupTestCase()
    {
        // The software GL driver the web view drew through still holds a block at exit: it stays
        // mapped so that the leak check sees the block held.
        GlDriverLeaks::keepDriversMapped();
    }
};

QTEST_MAIN(WatchPanelWindowTest)
#include "watchpanelwindowtest.moc"
