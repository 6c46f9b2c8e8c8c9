// The repository browser's first frame with 500 GitHub and 200 local rows against a bare ListView of
// 700 text rows, and the pull-request prompt of a 200 KB diff against masking the same diff alone. The
// software renderer draws both windows, offscreen unless a display is given. With `--png <file>` it
// also writes the browser as it settles after its first frame (to compare looks) and the places of its
// items beside it (<file>.tree); with `--profile browser|github|empty|bare` it draws warm windows of
// the browser, the browser of an account with no checkouts, the browser with no rows or the bare list
// alone and has callgrind count the last one.
#include "account/PrivacyRedactor.h"
#include "integrations/github/pr/PRDrafter.h"
#include "integrations/github/pr/RepoBrowserEntries.h"
#include "integrations/github/pr/RepoBrowserSheetLogic.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define REPO_BENCH_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define REPO_BENCH_COLLECT()
#endif

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int windowRuns = 7;
constexpr int promptRuns = 15;

// What RepoBrowserSheetModel gives the screen: the sheet without its row lists, and the entries as a
// list model.
class BenchSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap sheet MEMBER sheet CONSTANT)
    Q_PROPERTY(QAbstractItemModel *entries READ entriesModel CONSTANT)

public:
    void setWhole(QVariantMap whole)
    {
        entries.takeFrom(whole);
        sheet = std::move(whole);
    }
    QAbstractItemModel *entriesModel() { return &entries; }

    QVariantMap sheet;
    RepoBrowserEntries entries;
};

double repoBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The best run: on a loaded machine the least disturbed one.
double repoBenchBest(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

RepoBrowserContext sampleContext()
{
    RepoBrowserContext context;
    for (int i = 0; i < 500; ++i) {
        RepoRow row;
        row.repo.owner = i % 3 == 0 ? u"acme"_s : u"me"_s;
        row.repo.name = u"project-"_s + QString::number(i);
        row.repo.description = u"A repository used to measure the browser's first frame"_s;
        row.repo.language = u"C++"_s;
        row.repo.webURL = u"https://github.com/"_s + row.repo.slug();
        context.all.append(row);
    }
    context.visible = context.all;
    for (int i = 0; i < 200; ++i) {
        LocalRepoRow row;
        row.repo.path = u"/home/me/dev/checkout-"_s + QString::number(i);
        row.repo.branch = u"main"_s;
        row.repo.remotes = { LocalRepoLogic::Remote { u"origin"_s, u"https://github.com/me/x.git"_s, u"github.com"_s,
            i % 2 ? u"me"_s : u"acme"_s, u"checkout-"_s + QString::number(i) } };
        context.localRepos.append(row);
    }
    context.localVisible = context.localRepos;
    context.viewerLogin = u"me"_s;
    return context;
}

// The same GitHub rows for an account with no checkouts: the GitHub rows are the first frame.
RepoBrowserContext githubOnlyContext()
{
    RepoBrowserContext context = sampleContext();
    context.localRepos.clear();
    context.localVisible.clear();
    return context;
}

int repoBenchItemCount(QQuickItem *item)
{
    int count = 1;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        count += repoBenchItemCount(child);
    return count;
}

void dumpTree(QQuickItem *item, int depth, FILE *out)
{
    if (!item->isVisible())
        return;
    const QPointF at = item->mapToScene(QPointF());
    std::fprintf(out, "%*s%s %s %.3f,%.3f %.3fx%.3f %s\n", depth * 2, "", item->metaObject()->className(),
        qPrintable(item->objectName()), at.x(), at.y(), item->width(), item->height(),
        qPrintable(item->property("text").toString()));
    for (QQuickItem *child : item->childItems())
        dumpTree(child, depth + 1, out);
}

// The items the last first frame drew, beside the number of its bare rows.
int lastFrameItems = 0;

// Every kind of entry and state a row can show, for comparing looks: a few checkouts (active, with
// something to push, a long summary) and GitHub rows (cloned, archived, private, being cloned, one
// expanded with its branches).
RepoBrowserContext lookContext()
{
    RepoBrowserContext context;
    const auto local = [&context](const QString &name, const QString &owner) {
        LocalRepoRow row;
        row.repo.path = u"/home/me/dev/"_s + name;
        row.repo.branch = u"main"_s;
        row.repo.remotes = { LocalRepoLogic::Remote { u"origin"_s, u"https://github.com/x/y.git"_s, u"github.com"_s,
            owner, name } };
        context.localRepos.append(row);
        return &context.localRepos.last();
    };
    LocalRepoRow *active = local(u"app"_s, u"me"_s);
    active->isActive = true;
    active->digest = RepoDigest { u"The desktop app and its tests"_s, u"C++ · Qt"_s };
    LocalRepoRow *ahead = local(u"site"_s, u"me"_s);
    GitService::PushState push;
    push.branch = u"main"_s;
    push.upstream = u"origin/main"_s;
    push.ahead = 2;
    push.uncommittedFiles = 3;
    ahead->pushState = push;
    LocalRepoRow *wordy = local(u"tools"_s, u"acme"_s);
    wordy->repo.branch = u"a-rather-long-topic-branch"_s;
    wordy->digest = RepoDigest {
        u"Scripts and small programs that build, check and publish every other repository of the team"_s,
        std::nullopt };
    LocalRepoRow *loose = local(u"notes"_s, QString());
    loose->repo.remotes.clear();
    loose->repo.branch.reset();
    context.localVisible = context.localRepos;
    const auto github = [&context](const QString &name, const QString &description) {
        RepoRow row;
        row.repo.owner = u"me"_s;
        row.repo.name = name;
        row.repo.description = description;
        row.repo.language = u"C++"_s;
        row.repo.webURL = u"https://github.com/me/"_s + name;
        context.all.append(row);
        return &context.all.last();
    };
    github(u"app"_s, u"The desktop app"_s)->localPath = u"/home/me/dev/app"_s;
    RepoRow *old = github(u"archive"_s, u"Old work, kept for reference and read only from now on, with a description long enough to be cut"_s);
    old->repo.isArchived = true;
    old->localPath = u"/home/me/dev/archive"_s;
    github(u"secret"_s, QString())->repo.isPrivate = true;
    github(u"cloning"_s, u"Being cloned"_s)->repo.language.clear();
    github(u"site"_s, u"The web site"_s)->localPath = u"/home/me/dev/site"_s;
    github(u"last"_s, u"The last row"_s);
    context.visible = context.all;
    context.cloningSlug = u"me/cloning"_s;
    context.expandedSlug = u"me/site"_s;
    BranchSummary main;
    main.name = u"main"_s;
    main.isDefault = true;
    main.isProtected = true;
    BranchSummary topic;
    topic.name = u"topic"_s;
    context.branches = { main, topic };
    context.viewerLogin = u"me"_s;
    return context;
}

// Whether callgrind counts the next first frame (from the window's making to its first frame, as the
// timer measures it).
bool countFrame = false;

double firstFrameMs(QQmlEngine &engine, QQmlComponent &component, const QVariantMap &properties, bool &failed,
    const QString &png = {})
{
    // What the last window left to delete goes now, and the script heap's garbage with it, so that
    // no window's time holds another's teardown or a collection of another's garbage.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    engine.collectGarbage();
    const bool counted = std::exchange(countFrame, false);
    if (counted)
        REPO_BENCH_COLLECT();
    QElapsedTimer timer;
    timer.start();
    QQuickWindow window;
    window.resize(460, 640);
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    auto *item = qobject_cast<QQuickItem *>(object.get());
    if (!item) {
        failed = true;
        return 0;
    }
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.show();
    failed |= !(swapped.count() > 0 || swapped.wait(20000));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (counted)
        REPO_BENCH_COLLECT();
    lastFrameItems = repoBenchItemCount(item);
    if (!png.isEmpty()) {
        // The browser is drawn over the dark panel.
        window.setColor(QColor(28, 29, 34));
        window.resize(460, 1100);
        item->setSize(window.size());
        QTest::qWait(800);
        failed |= !window.grabWindow().save(png);
        if (FILE *out = std::fopen(qPrintable(png + u".tree"_s), "w")) {
            dumpTree(item, 0, out);
            std::fclose(out);
        }
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QmlEngineSetup::prepare(engine);

    BenchSheet model;
    model.setWhole(RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, sampleContext(), u"/home/me"_s));
    BenchSheet githubModel;
    githubModel.setWhole(
        RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, githubOnlyContext(), u"/home/me"_s));
    QQmlComponent sheet(&engine, QmlEngineSetup::screenUrl(u"RepoBrowserSheet.qml"_s));
    QQmlComponent bare(&engine);
    bare.setData("import QtQuick\nListView { model: 700; delegate: Text { text: \"Row \" + index; height: 20 } }",
        QUrl(u"bare.qml"_s));
    bool failed = false;
    const QStringList arguments = app.arguments();
    const qsizetype pngAt = arguments.indexOf(u"--png"_s);
    if (pngAt >= 0 && pngAt + 1 < arguments.size()) {
        // `--phase loading|needsToken|empty` draws that state instead of the rows.
        const qsizetype phaseAt = arguments.indexOf(u"--phase"_s);
        const QString phase = phaseAt >= 0 && phaseAt + 1 < arguments.size() ? arguments.at(phaseAt + 1) : QString();
        RepoBrowserContext context = lookContext();
        RepoBrowser::Phase shown = RepoBrowser::Phase::browsing;
        if (phase == u"loading"_s)
            shown = RepoBrowser::Phase::loading;
        else if (phase == u"needsToken"_s)
            shown = RepoBrowser::Phase::needsToken;
        else if (phase == u"empty"_s) {
            context.query = u"zzz"_s;
            context.visible.clear();
            context.localVisible.clear();
        }
        BenchSheet look;
        look.setWhole(RepoBrowserSheetLogic::sheet(shown, context, u"/home/me"_s));
        firstFrameMs(engine, sheet, { { u"model"_s, QVariant::fromValue<QObject *>(&look) } }, failed,
            arguments.at(pngAt + 1));
        std::printf("wrote %s\n", qPrintable(arguments.at(pngAt + 1)));
        return failed ? 1 : 0;
    }
    const qsizetype profileAt = arguments.indexOf(u"--profile"_s);
    if (profileAt >= 0 && profileAt + 1 < arguments.size()) {
        const bool ofBare = arguments.at(profileAt + 1) == u"bare"_s;
        if (arguments.at(profileAt + 1) == u"empty"_s) {
            RepoBrowserContext none;
            none.viewerLogin = u"me"_s;
            model.setWhole(RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, none, u"/home/me"_s));
        }
        BenchSheet *shown = arguments.at(profileAt + 1) == u"github"_s ? &githubModel : &model;
        QQmlComponent &component = ofBare ? bare : sheet;
        const QVariantMap properties = ofBare ? QVariantMap {}
                                              : QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(shown) } };
        for (int run = 0; run < 3; ++run) {
            firstFrameMs(engine, component, properties, failed);
            QCoreApplication::processEvents();
        }
        // valgrind --tool=callgrind --collect-atstart=no bench_repo_browser --profile browser (or bare)
        // counts this frame alone.
        countFrame = true;
        const double ms = firstFrameMs(engine, component, properties, failed);
        std::printf("%s: one warm first frame %.2f ms, %d items\n", ofBare ? "bare ListView" : "repository browser", ms,
            lastFrameItems);
        return failed ? 1 : 0;
    }
    std::vector<double> bareMs;
    int bareItems = 0;
    int sheetItems = 0;
    std::vector<double> sheetMs;
    int githubItems = 0;
    std::vector<double> githubMs;
    for (int run = -1; run < windowRuns; ++run) {
        const double b = firstFrameMs(engine, bare, {}, failed);
        bareItems = lastFrameItems;
        const double s = firstFrameMs(engine, sheet, { { u"model"_s, QVariant::fromValue<QObject *>(&model) } }, failed);
        sheetItems = lastFrameItems;
        const double g
            = firstFrameMs(engine, sheet, { { u"model"_s, QVariant::fromValue<QObject *>(&githubModel) } }, failed);
        githubItems = lastFrameItems;
        if (run >= 0) {
            bareMs.push_back(b);
            sheetMs.push_back(s);
            githubMs.push_back(g);
        }
        QCoreApplication::processEvents();
    }
    const double b = repoBenchMedian(bareMs);
    const double s = repoBenchMedian(sheetMs);
    std::printf("first frame, median of %d windows (500 GitHub + 200 local rows):\n", windowRuns);
    const double bb = repoBenchBest(bareMs);
    const double sb = repoBenchBest(sheetMs);
    std::printf("  bare ListView of 700 rows   %8.2f ms   (best %.2f ms)\n", b, bb);
    std::printf("  repository browser          %8.2f ms   ratio %.2f (target <= 4); best %.2f ms, ratio %.2f\n", s,
        b > 0 ? s / b : 0.0, sb, bb > 0 ? sb / bb : 0.0);
    const double g = repoBenchMedian(githubMs);
    const double gb = repoBenchBest(githubMs);
    std::printf("  no checkouts (GitHub rows)  %8.2f ms   ratio %.2f (target <= 4); best %.2f ms, ratio %.2f\n", g,
        b > 0 ? g / b : 0.0, gb, bb > 0 ? gb / bb : 0.0);
    std::printf("  items in the first frame: bare %d, browser %d, no checkouts %d\n", bareItems, sheetItems,
        githubItems);

    // 200 KB of diff with a few secrets in it.
    QString diff;
    while (diff.size() < 200 * 1024) {
        diff += u"+    const QString key = u\"sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123\"_s;\n"_s;
        diff += u"-    return compute(value, other) + 1; // unchanged context line for the diff\n"_s;
        diff += u"     int x = y * 2; the quick brown fox jumps over the lazy dog again and again\n"_s;
    }
    const PRMode mode = PRMode::pullRequest();
    std::vector<double> promptMs;
    std::vector<double> redactMs;
    volatile qsizetype sink = 0;
    for (int run = -1; run < promptRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        sink = sink + PRDrafter::prompt(u"Fix the saving"_s, mode, { u"M src/a.cpp"_s }, diff, std::nullopt).size();
        const double p = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        sink = sink + PrivacyRedactor::redact(diff).size();
        const double r = double(timer.nsecsElapsed()) / 1e6;
        if (run >= 0) {
            promptMs.push_back(p);
            redactMs.push_back(r);
        }
    }
    const double p = repoBenchMedian(promptMs);
    const double r = repoBenchMedian(redactMs);
    std::printf("pull-request prompt of a %lld KB diff, median of %d:\n", qlonglong(diff.size() / 1024), promptRuns);
    const double pb = repoBenchBest(promptMs);
    const double rb = repoBenchBest(redactMs);
    std::printf("  PrivacyRedactor::redact     %8.2f ms   (best %.2f ms)\n", r, rb);
    std::printf("  PRDrafter::prompt           %8.2f ms   ratio %.2f (target <= 1.2); best %.2f ms, ratio %.2f\n", p,
        r > 0 ? p / r : 0.0, pb, rb > 0 ? pb / rb : 0.0);
    if (failed)
        std::printf("a window drew no frame\n");
    return failed ? 1 : 0;
}

#include "repobrowserbench.moc"
