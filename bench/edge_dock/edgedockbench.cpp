// The docks' pointer evaluation: 1,000,000 seeded points over three displays side by side, 5 % of
// them in the outer edge zones, with the schedule dock shown; against the bare containment test
// (the display under the point and the dock's column) over the same points.
#include "docks/EdgeDockGeometry.h"
#include "docks/EdgeDockManager.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// One benchmark iteration is a full pass over this many points, so the items processed are
// iterations times this.
constexpr int pointCount = 1'000'000;

// A panel without a window: it only records what the manager tells it, so the benchmark measures
// the manager's decisions and no drawing or animation.
class BenchDockPanel final : public EdgeDockPanelPort {
public:
    explicit BenchDockPanel(EdgeDockKind kind)
        : m_kind(kind)
    {
    }
    bool isVisible() const override { return visible; }
    bool isKey() const override { return false; }
    PanelRect frame() const override { return m_frame; }
    bool ignoresMouseEvents() const override { return ignores; }
    void setIgnoresMouseEvents(bool on) override { ignores = on; }
    void slideIn(const PanelScreen &screen, int) override
    {
        // Jumps straight to the revealed frame, so the dock already counts as shown when reveal()
        // returns from this call.
        visible = true;
        m_frame = EdgeDockGeometry::revealedFrame(m_kind, screen);
    }
    // Leaves visibility and frame untouched. Only orderOutNow() marks the panel as hidden.
    void slideOut(bool) override { }
    void setFrameNow(const PanelRect &frame) override { m_frame = frame; }
    void orderOutNow() override { visible = false; }
    void setExcludedFromCapture(bool) override { }

    bool visible = false;
    bool ignores = true;

private:
    EdgeDockKind m_kind;
    PanelRect m_frame;
};

std::vector<PanelScreen> threeDisplays()
{
    std::vector<PanelScreen> screens;
    // The displays touch at x = 1920 and 3840. The second rectangle of each is 30 shorter than the
    // first.
    for (int i = 0; i < 3; ++i)
        screens.push_back({ { i * 1920.0, 0, 1920, 1080 }, { i * 1920.0, 0, 1920, 1050 } });
    return screens;
}

const std::vector<PanelPoint> &points()
{
    static const std::vector<PanelPoint> list = [] {
        std::mt19937 random(20261219);
        // The ranges span the three displays exactly, 3 x 1920 = 5760 wide and 1080 high, and have
        // to change along with threeDisplays().
        std::uniform_real_distribution<double> x(0, 5760), y(0, 1080), edge(0, 2);
        std::uniform_int_distribution<int> percent(0, 99), side(0, 1);
        std::vector<PanelPoint> made;
        made.reserve(pointCount);
        for (int i = 0; i < pointCount; ++i) {
            // Values 0 to 4 of 100 give the 5 %. These points lie within 2 of the far left or far
            // right, never at the seams between displays. The braces evaluate their parts from
            // left to right, which fixes the order of the draws.
            if (percent(random) < 5)
                made.push_back({ side(random) ? edge(random) : 5760 - edge(random), y(random) });
            else
                made.push_back({ x(random), y(random) });
        }
        return made;
    }();
    return list;
}

void BM_PointerMoved(benchmark::State &state)
{
    QTemporaryDir dir;
    // Settings, bus and clock are declared before the manager because it gets pointers to them and
    // must be destroyed first.
    Settings settings(dir.filePath(u"settings.json"_s));
    EventBus bus;
    ManualClock clock;
    EdgeDockManager::Ports ports;
    ports.makePanel = [](EdgeDockKind kind) { return std::make_unique<BenchDockPanel>(kind); };
    // The remaining ports return constants, so their cost is negligible and no modal window or
    // covering window gets in the way of the docks.
    ports.pointer = [] { return PanelPoint {}; };
    ports.isSignedIn = [] { return true; };
    ports.hasModalWindow = [] { return false; };
    ports.coveredByWindow = [](PanelPoint) { return false; };
    ports.targetScreen = [] { return std::optional<int>(0); };
    ports.settings = &settings;
    ports.bus = &bus;
    ports.clock = &clock;
    EdgeDockManager manager(std::move(ports));
    manager.setScreens(threeDisplays());
    // Shown before the loop, so sliding in is not timed and every pass starts its first iteration
    // with a dock on display.
    manager.reveal(EdgeDockKind::schedule);
    const auto &list = points();
    for (auto _ : state) {
        for (size_t i = 0; i < list.size(); ++i) {
            manager.pointerMoved(list[i]);
            // True at 0, 4096, 8192 and so on, 245 times per pass. It lets queued events run
            // instead of piling up over a million moves, and its cost is part of the measured
            // time.
            if ((i & 0xfff) == 0)
                QCoreApplication::processEvents();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * pointCount);
}

void BM_ContainmentOnly(benchmark::State &state)
{
    const auto screens = threeDisplays();
    // Worked out once on the first display, the same one targetScreen names for the manager, so
    // the loop holds only the two containment tests.
    const PanelRect column
        = EdgeDockGeometry::columnRect(EdgeDockKind::schedule, EdgeDockGeometry::revealedFrame(EdgeDockKind::schedule, screens[0]));
    const auto &list = points();
    for (auto _ : state) {
        int hits = 0;
        for (const PanelPoint &p : list) {
            const auto screen = EdgeDockGeometry::screenContaining(screens, p);
            hits += (screen && EdgeDockGeometry::contains(column, p)) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * pointCount);
}

} // namespace

// Both use the same unit and minimum time, so the reported times can be compared directly. main
// prints no ratio of its own.
BENCHMARK(BM_PointerMoved)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ContainmentOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    // Has to exist before the benchmarks run, since BM_PointerMoved processes events through it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
