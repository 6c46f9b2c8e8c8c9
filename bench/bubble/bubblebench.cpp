// The selection bubble's latency over a text editor, under scripts/with-test-session: from an XTest
// release that ends a triple click on a line of mousepad to the first frame of the bubble's window,
// less the bubble's 0.12 s wait, against a bare accessibility read of the same selection (focused
// element, selection, text) in the same run. The first show (the window is made) is reported
// apart; the rest give p50 and p95 and the ratio of the p50s.
//
//   bench_bubble [rounds]      (default 40)
// The editor and XTest helpers of the desktop tests; their App (the built program) is not used here.
#ifndef QUORVEL_APP_BINARY
#define QUORVEL_APP_BINARY ""
#endif
#include "desktop/DesktopRoad.h"

#include "app/BubbleWiring.h"

#include "bubble/BubbleAction.h"
#include "bubble/QuorvelBubbleController.h"
#include "bubble/QuorvelResultModel.h"
#include "bubble/ui/BubbleWindows.h"
#include "bubble/ui/QuorvelBubblePanel.h"

#include "base/settings/Settings.h"
#include "platform/screens/PanelScreens.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/accessibility/AtspiTextSelection.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11ScreenPlatform.h"
#include "platform/x11/X11WindowList.h"

#include <QAbstractNativeEventFilter>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

constexpr int readTimeoutMs = 250;

struct Percentiles {
    double p50 = 0;
    double p95 = 0;
};

Percentiles percentiles(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5))]; };
    return { at(0.50), at(0.95) };
}

// As the application's wiring asks it: _NET_ACTIVE_WINDOW, then its _NET_WM_PID.
std::optional<qint32> activePid()
{
    if (!dynamic_cast<X11ScreenPlatform *>(&desktopScreenPlatform()))
        return std::nullopt;
    const std::optional<quint32> window = X11WindowList::activeWindow();
    const std::optional<qint32> pid = window ? X11WindowList::windowPid(*window) : std::nullopt;
    return pid && *pid > 0 ? pid : std::nullopt;
}

/// Button presses and releases through XTest on a connection of its own.
class FakeMouse {
public:
    FakeMouse()
        : m_c(xcb_connect(nullptr, nullptr))
    {
    }
    ~FakeMouse() { xcb_disconnect(m_c); }
    [[nodiscard]] bool ok() const { return !xcb_connection_has_error(m_c); }
    void moveTo(QPoint at)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(at.x()), qint16(at.y()), 0);
        sync();
    }
    void button(bool press)
    {
        xcb_test_fake_input(m_c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

private:
    // A round trip: the request has reached the server when it returns.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }
    xcb_connection_t *m_c;
};

/// The first Expose of one window after arm(): when the server (and the window manager) let it
/// be seen, as against when the process drew its frame.
class ExposeWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (window == 0 || exposedNs >= 0 || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_EXPOSE
            && reinterpret_cast<const xcb_expose_event_t *>(event)->window == window)
            exposedNs = clock->nsecsElapsed();
        return false;
    }
    void arm(xcb_window_t id) { window = id, exposedNs = -1; }
    const QElapsedTimer *clock = nullptr;
    xcb_window_t window = 0;
    qint64 exposedNs = -1;
};

// Waits run a real event loop: QTest::qWait and qWaitFor sleep 10 ms between their turns, which
// would add up to 10 ms to each timer, thread hop and frame the chain waits for.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 40;
    if (QGuiApplication::platformName() != u"xcb"_s || !desktopScreenPlatform().accessibilityTrusted()
        || QStandardPaths::findExecutable(u"mousepad"_s).isEmpty()) {
        std::fprintf(stderr, "bench_bubble needs an X display with the accessibility bus and mousepad: run it "
                             "through scripts/with-test-session\n");
        return 2;
    }
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));

    QQmlEngine engine;
    QmlEngineSetup::prepare(engine);
    QuorvelResultModel model(QuorvelResultModel::Services {});
    BubbleWindows windows(engine, model);
    QuorvelBubbleController::Ports ports;
    ports.isOwnApplicationActive = [] {
        const std::optional<qint32> pid = activePid();
        return pid && *pid == QCoreApplication::applicationPid();
    };
    ports.frontmostPid = [] { return activePid(); };
    // As the application reads: one reader keeps the focused element between reads, PRIMARY when
    // that finds no text.
    auto source = std::make_shared<BubbleWiring::SelectionSource>(BubbleWiring::SelectionSource {
        std::make_shared<AtspiTextSelection::FocusedTextReader>(readTimeoutMs), false, 0 });
    ports.readSelection = [source](qint32 pid, std::stop_token stop) {
        return BubbleWiring::readSelection(source, pid, std::move(stop));
    };
    ports.surfaces = &windows;
    QuorvelBubbleController controller(std::move(ports), model);
    windows.setController(&controller);
    std::unique_ptr<X11PointerMonitor> pointer = X11PointerMonitor::create();
    if (!pointer) {
        std::fprintf(stderr, "the display offers no XInput 2.2\n");
        return 2;
    }
    QObject::connect(pointer.get(), &X11PointerMonitor::pressed, &controller, [&](int button, QPoint at) {
        BubbleWiring::notePress(*source);
        if ((button == 1 || button == 3) && !windows.containsOwnInput(at))
            controller.handleMouseDown();
    });
    // Where the time goes: the release reaching the monitor, the check starting after the wait,
    // the show call, the first frame.
    QElapsedTimer clock;
    clock.start();
    qint64 heardNs = -1;
    qint64 checkNs = -1;
    QObject::connect(pointer.get(), &X11PointerMonitor::leftReleased, &controller, [&](QPoint at) {
        heardNs = clock.nsecsElapsed();
        if (!windows.containsOwnInput(at))
            controller.handleMouseUp(PanelScreens::pointFromQt(QPointF(at)));
    });
    QObject::connect(pointer.get(), &X11PointerMonitor::primaryOwnerChanged, &controller,
        [source](quint32 owner) { BubbleWiring::notePrimaryOwner(*source, owner); });
    QObject::connect(&controller, &QuorvelBubbleController::selectionReadStarted, &app,
        [&] { checkNs = clock.nsecsElapsed(); });

    Editor editor;
    if (!editor.start()) {
        std::fprintf(stderr, "mousepad did not start with its text area on the accessibility bus\n");
        return 2;
    }
    const std::optional<Element> area = editor.textArea();
    FakeMouse mouse;
    if (!area || !mouse.ok())
        return 2;
    const QPoint line(qRound(area->frame.left() + 30), qRound(area->frame.top() + 8));
    const QPoint below(qRound(area->frame.left() + 200), qRound(area->frame.top() + 120));

    // The first frame the bubble's window draws after each show.
    qint64 shownFrameNs = -1;
    qint64 shownNs = -1;
    bool awaitingFrame = false;
    QEventLoop *waitingForFrame = nullptr;
    QMetaObject::Connection frames;
    ExposeWatch exposes;
    exposes.clock = &clock;
    app.installNativeEventFilter(&exposes);
    QObject::connect(&controller, &QuorvelBubbleController::bubbleShown, &app, [&] {
        shownNs = clock.nsecsElapsed();
        awaitingFrame = true;
        if (windows.bubblePanel())
            exposes.arm(xcb_window_t(windows.bubblePanel()->winId()));
        if (!frames && windows.bubblePanel()) {
            frames = QObject::connect(windows.bubblePanel(), &QQuickWindow::frameSwapped, &app, [&] {
                if (awaitingFrame) {
                    awaitingFrame = false;
                    shownFrameNs = clock.nsecsElapsed();
                    if (waitingForFrame)
                        QMetaObject::invokeMethod(waitingForFrame, &QEventLoop::quit, Qt::QueuedConnection);
                }
            }, Qt::DirectConnection);
        }
    });

    std::vector<double> chain, bare, toShow, toHear, checkToShow, toExpose;
    double firstShow = -1;
    int misses = 0;
    const double waitMs = double(QuorvelBubbleController::checkDelay.count());
    for (int round = 0; round < rounds; ++round) {
        // A click away clears the selection and the bubble.
        mouse.moveTo(below);
        mouse.button(true);
        mouse.button(false);
        pause(450);
        mouse.moveTo(line);
        pause(60);
        for (int click = 0; click < 3; ++click) {
            mouse.button(true);
            pause(30);
            if (click < 2) {
                mouse.button(false);
                pause(60);
            }
        }
        shownFrameNs = -1;
        awaitingFrame = false;
        heardNs = checkNs = -1;
        exposes.arm(0);
        const qint64 releasedNs = clock.nsecsElapsed();
        mouse.button(false);
        {
            QEventLoop loop;
            waitingForFrame = &loop;
            QTimer::singleShot(3000, &loop, &QEventLoop::quit);
            loop.exec();
            waitingForFrame = nullptr;
        }
        if (shownFrameNs < 0) {
            ++misses;
            continue;
        }
        const double ms = double(shownFrameNs - releasedNs) / 1e6 - waitMs;
        if (firstShow < 0) {
            firstShow = ms;
        } else {
            chain.push_back(ms);
            toShow.push_back(double(shownNs - releasedNs) / 1e6 - waitMs);
            if (exposes.exposedNs >= shownNs)
                toExpose.push_back(double(exposes.exposedNs - releasedNs) / 1e6 - waitMs);
            if (heardNs >= releasedNs && checkNs >= heardNs) {
                toHear.push_back(double(heardNs - releasedNs) / 1e6);
                checkToShow.push_back(double(shownNs - checkNs) / 1e6);
            }
        }
        // The bare read of the same selection, the window shown.
        QElapsedTimer read;
        read.start();
        const AtspiTextSelection::Read direct = AtspiTextSelection::readFocused(editor.pid(), readTimeoutMs);
        const double readMs = double(read.nsecsElapsed()) / 1e6;
        if (direct.outcome == AtspiTextSelection::Outcome::text && !direct.text.trimmed().isEmpty())
            bare.push_back(readMs);
    }
    const Percentiles c = percentiles(chain), b = percentiles(bare), s = percentiles(toShow),
                      h = percentiles(toHear), r = percentiles(checkToShow), e = percentiles(toExpose);
    std::printf("bubble over mousepad, %d rounds (%d without a bubble in 3 s; %d read from PRIMARY after the "
                "accessibility read found no text)\n",
        rounds, misses, source->primaryReads);
    std::printf("  first show (window made)      %8.2f ms\n", firstShow);
    std::printf("  release -> first frame - %3.0f ms  p50 %7.2f ms  p95 %7.2f ms  (%zu)\n", waitMs, c.p50, c.p95,
        chain.size());
    std::printf("    of which release -> show call p50 %7.2f ms  p95 %7.2f ms (the rest: the window's map and frame)\n",
        s.p50, s.p95);
    std::printf("      release -> heard by the monitor p50 %7.2f ms  p95 %7.2f ms\n", h.p50, h.p95);
    std::printf("      check -> show call (the read)   p50 %7.2f ms  p95 %7.2f ms\n", r.p50, r.p95);
    std::printf("    release -> first expose of the window p50 %7.2f ms  p95 %7.2f ms  (%zu; shown by the server)\n",
        e.p50, e.p95, toExpose.size());
    std::printf("  bare accessibility read       p50 %7.2f ms  p95 %7.2f ms  (%zu)\n", b.p50, b.p95, bare.size());
    if (b.p50 > 0)
        std::printf("  ratio p50 %.2f (target <= 1.5)  p95 %.2f\n", c.p50 / b.p50, c.p95 / b.p95);
    return misses == 0 ? 0 : 1;
}
