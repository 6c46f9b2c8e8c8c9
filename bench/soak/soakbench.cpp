// Resident memory of the running application over a day's use, driven the way a person uses it:
// the app's own start (the composition root with the standard services, the endpoints file the
// program reads, the renderer it picks), a text editor in front when one is installed (Mousepad),
// the panel opened over it, twenty questions typed into the panel's composer and sent with Return,
// the panel closed, and a fresh opening (a new conversation), several times over. Answers come
// from a local server standing in for every provider; every answer differs and carries the
// Markdown an answer has.
// The whole soak runs twice, each in a fresh process: once as the app ships (it hands freed heap
// back itself, malloc_trim, a moment after the panel hides), printing each reading as the process
// holds it and after a malloc_trim of the bench's own; once with no malloc_trim anywhere (the
// app's step left out, readings as held only), so that what the step adds stands beside what the
// app releases by itself. Each reading also gives what the allocator has handed out. First a small
// program of its own (bench_soak_bare_window) shows a bare Qt Quick window on the same display, the
// reference for the app's start. Fails when, as the app ships, the twentieth answer holds more than 40 MiB over the first with
// the conversation open, the first twenty answers and a new conversation cost more than that, or the
// start holds more than 1.5 times the bare window and 40 MiB; later rounds are printed for the trend,
// each beside the one before.
// Needs the test session (run it inside scripts/with-test-session): its display, its accessibility
// bus and its throwaway keyring, where the bench writes a provider key.
#include "app/AppDelegate.h"
#include "app/MemoryRelease.h"
#include "base/settings/SettingsKeys.h"
#include "onboarding/AudioInputProbe.h"
#include "panel/ui/SpotlightPanel.h"
#include "conversation/SpotlightViewModel.h"

#include "account/AtRestEnvelope.h"
#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "support/FakeHttpServer.h"
#include "support/TestSessionGuard.h"
#include "soak/ResidentMap.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlAbstractUrlInterceptor>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <mutex>
#include <unordered_set>
#include <vector>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Qt's object hooks (exported by QtCore for debugging tools): every live QObject, so that the
// classes whose count grows over the soak can be named.
extern quintptr qtHookData[];

namespace {

enum HookSlot { addObjectSlot = 3, removeObjectSlot = 4 };

std::mutex liveObjectsMutex;
std::unordered_set<QObject *> &liveObjects()
{
    static std::unordered_set<QObject *> objects;
    return objects;
}

void noteAdded(QObject *object)
{
    const std::lock_guard lock(liveObjectsMutex);
    liveObjects().insert(object);
}

void noteRemoved(QObject *object)
{
    const std::lock_guard lock(liveObjectsMutex);
    liveObjects().erase(object);
}

void watchObjects()
{
    qtHookData[addObjectSlot] = reinterpret_cast<quintptr>(&noteAdded);
    qtHookData[removeObjectSlot] = reinterpret_cast<quintptr>(&noteRemoved);
}

/// Live objects per class name.
std::map<QByteArray, int> objectCensus()
{
    const std::lock_guard lock(liveObjectsMutex);
    std::map<QByteArray, int> census;
    for (QObject *object : liveObjects())
        ++census[QByteArray(object->metaObject()->className())];
    return census;
}

/// Prints the classes with the most objects added between two censuses.
void printGrowth(const std::map<QByteArray, int> &before, const std::map<QByteArray, int> &after)
{
    std::vector<std::pair<int, QByteArray>> grown;
    for (const auto &[name, count] : after) {
        const auto it = before.find(name);
        const int growth = count - (it == before.end() ? 0 : it->second);
        if (growth > 0)
            grown.emplace_back(growth, name);
    }
    std::sort(grown.begin(), grown.end(), std::greater<>());
    if (grown.empty())
        std::printf("no class of objects grew in number\n");
    for (size_t i = 0; i < std::min<size_t>(grown.size(), 8); ++i)
        std::printf("  +%d %s\n", grown[i].first, grown[i].second.constData());
}

/// Notes every QML file the engine loads (compiled ahead or not, each is typed when first loaded),
/// so that the start's list can be printed: only with QUORVEL_SOAK_QML_FILES set, since an
/// interceptor changes how the engine looks up modules.
class QmlFileLog : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile)
            files.insert(url.toString());
        return url;
    }
    std::set<QString> files;
};

constexpr int defaultConversations = 3;
// Answers per conversation: 20, or fewer to look into one soak by hand (see main).
int answersPerConversation = 20;
constexpr double allowedGrowthMiB = 40;
// The start's bound: this times a bare Qt Quick window, plus allowedStartOverMiB.
constexpr double allowedStartFactor = 1.5;
constexpr double allowedStartOverMiB = 40;

/// Resident memory in MiB as the process holds it now.
double residentMiB()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return double(fields.at(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

QByteArray sseEvent(const QByteArray &type, const QJsonObject &data)
{
    return "event: " + type + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

QByteArray textDelta(const QString &text)
{
    return sseEvent("content_block_delta",
        QJsonObject { { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
            { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, text } } } });
}

/// The answer of turn `n`, in pieces as a model streams it: different on every turn.
QStringList answerPieces(int n)
{
    const QString number = QString::number(n);
    QStringList pieces;
    pieces << u"## Plan "_s + number + u"\n\nHere is what turn "_s + number
            + u" suggests, with **the main point** first and `inline code` after.\n\n"_s;
    for (int i = 0; i < 6; ++i) {
        pieces << u"- Step "_s + QString::number(i) + u" of "_s + number
                + u": check the [notes](https://example.com/"_s + number + u") and write it down\n"_s;
    }
    pieces << u"\n1. First numbered item "_s + number + u"\n2. Second one, a little longer than the first\n\n"_s;
    pieces << u"```cpp\nint turn"_s + number + u"() -> int { return "_s + number + u"; }\n```\n\n"_s;
    pieces << u"| Item | Count |\n|:--|--:|\n| apples | "_s + number + u" |\n| pears | "_s + QString::number(n * 3)
            + u" |\n\n"_s;
    for (int i = 0; i < 4; ++i) {
        pieces << u"A paragraph of prose for turn "_s + number + u", part "_s + QString::number(i)
                + u", that wraps over several lines in the panel's width so that layout has work to do. "_s
                       .repeated(3)
                + u"\n\n"_s;
    }
    return pieces;
}

/// A whole (not streamed) answer, for the side requests (titles, memories).
QJsonObject wholeMessage(const QString &text)
{
    return QJsonObject { { u"id"_s, u"m"_s }, { u"type"_s, u"message"_s }, { u"role"_s, u"assistant"_s },
        { u"content"_s, QJsonArray { QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, text } } } },
        { u"stop_reason"_s, u"end_turn"_s },
        { u"usage"_s, QJsonObject { { u"input_tokens"_s, 1 }, { u"output_tokens"_s, 1 } } } };
}

QList<QByteArray> answerEvents(int n)
{
    QList<QByteArray> events;
    events << sseEvent("message_start",
        QJsonObject { { u"type"_s, u"message_start"_s }, { u"message"_s, QJsonObject { { u"id"_s, u"m"_s } } } });
    events << sseEvent("content_block_start",
        QJsonObject { { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
            { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, QString() } } } });
    for (const QString &piece : answerPieces(n))
        events << textDelta(piece);
    events << sseEvent("message_delta",
        QJsonObject { { u"type"_s, u"message_delta"_s },
            { u"delta"_s, QJsonObject { { u"stop_reason"_s, u"end_turn"_s } } } });
    events << sseEvent("message_stop", QJsonObject { { u"type"_s, u"message_stop"_s } });
    return events;
}

/// One reading: as held, then after malloc_trim.
struct Reading {
    double held = -1;
    double trimmed = -1;
};

/// Whether readings hand freed heap back after taking the figure as held (off in the soak that
/// leaves the app's own trim out, so that nothing trims there).
bool readingsTrim = true;

Reading measure(const char *label)
{
    // Let the deferred deletions and the queued work of the last step run first.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
    }
    Reading reading;
    reading.held = residentMiB();
    // What of it the allocator has handed out (blocks in use, those mapped on their own included).
    const struct mallinfo2 heap = mallinfo2();
    const double inUse = double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    if (!readingsTrim) {
        reading.trimmed = reading.held;
        std::printf("%-44s %7.1f MiB held (%.1f MiB allocated on the heap)\n", label, reading.held, inUse);
        std::fflush(stdout);
        return reading;
    }
    malloc_trim(0);
    reading.trimmed = residentMiB();
    std::printf("%-44s %7.1f MiB held, %7.1f MiB after malloc_trim (%.1f MiB allocated on the heap)\n", label,
        reading.held, reading.trimmed, inUse);
    std::fflush(stdout);
    return reading;
}

struct AppSoak {
    QTemporaryDir dir;
    FakeHttpServer server;
    QProcess editor;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<AppDelegate> delegate;
    QmlFileLog qmlFiles;
    int served = 0;

    ~AppSoak()
    {
        delegate.reset();
        engine.reset();
        if (editor.state() != QProcess::NotRunning) {
            editor.kill();
            editor.waitForFinished(2000);
        }
    }

    bool start()
    {
        // The test session's throwaway keyring: a private one of the bench's own would change the
        // session bus, and with it the accessibility bus the screen read goes through.
        if (!TestSessionGuard::allowSecrets())
            return false;
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
        Settings &settings = Settings::shared();
        settings.setValue(SettingsKeys::hasCompletedOnboarding, true);
        settings.setValue(SettingsKeys::hasSeenPermissionSetup, true);
        settings.setValue(SettingsKeys::screenContextEnabled, true);
        settings.setValue(SettingsKeys::webSearchAlwaysOn, false);
        if (!server.start())
            return false;
        // Every provider at the local server, through the endpoints file the program itself reads.
        const QString endpoints = dir.filePath(u"endpoints.json"_s);
        QFile file(endpoints);
        const QString base = server.baseUrl().toString();
        const QJsonObject table { { u"anthropic"_s, base }, { u"openAI"_s, base }, { u"gemini"_s, base },
            { u"deepseek"_s, base }, { u"perplexity"_s, base }, { u"openRouter"_s, base }, { u"githubAPI"_s, base },
            { u"modelHub"_s, base } };
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(table).toJson()) <= 0)
            return false;
        file.close();
        qputenv(Endpoints::overrideFileVariable, QFile::encodeName(endpoints));
        if (Endpoints::applyOverrideFile().isEmpty())
            return false;
        KeychainStore::saveString(u"sk-ant-soak-key"_s, KeychainStore::anthropicAPIKeyItem);
        server.on("POST", u"/v1/messages"_s).reply([this](const RecordedRequest &request) {
            if (!QJsonDocument::fromJson(request.body).object().value(u"stream"_s).toBool())
                return FakeHttpResponse::json(wholeMessage(u"Plan notes."_s));
            ++served;
            return FakeHttpResponse::sse(answerEvents(served));
        });
        startEditor();
        // As the program's main() starts it.
        AudioInputProbe::install();
        engine = std::make_unique<QQmlApplicationEngine>();
        if (qEnvironmentVariableIsSet("QUORVEL_SOAK_QML_FILES"))
            engine->addUrlInterceptor(&qmlFiles);
        delegate = std::make_unique<AppDelegate>(*engine, AppDelegate::Services::standard());
        delegate->applicationDidFinishLaunching();
        // A person's first question comes after the start-up work.
        QTest::qWait(12000);
        return delegate->panel() != nullptr;
    }

    /// A text editor with a page of text in front, as the panel opens over one; none when not installed.
    void startEditor()
    {
        const QString mousepad = QStandardPaths::findExecutable(u"mousepad"_s);
        if (mousepad.isEmpty()) {
            std::printf("no Mousepad here: the panel opens over nothing\n");
            return;
        }
        QFile page(dir.filePath(u"notes.txt"_s));
        if (page.open(QIODevice::WriteOnly)) {
            for (int i = 0; i < 60; ++i)
                page.write("Project Heron notes, line " + QByteArray::number(i)
                    + ": the kickoff is on Tuesday and the budget is still open.\n");
            page.close();
        }
        editor.setProgram(mousepad);
        editor.setArguments({ page.fileName() });
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start();
        editor.waitForStarted(5000);
        QTest::qWait(2500); // its window on screen and on the accessibility bus
    }

    bool openFresh()
    {
        delegate->togglePanel(false);
        QElapsedTimer waited;
        waited.start();
        while (!delegate->isPanelVisible() && waited.elapsed() < 5000)
            QTest::qWait(10);
        QTest::qWait(1500); // the screen read of the window behind
        return delegate->isPanelVisible();
    }

    void close()
    {
        if (delegate->isPanelVisible())
            delegate->togglePanel(false);
        QElapsedTimer waited;
        waited.start();
        while (delegate->isPanelVisible() && waited.elapsed() < 5000)
            QTest::qWait(10);
        // The app's own release step runs a moment after the panel hides.
        QTest::qWait(MemoryRelease::delayMs + 500);
    }

    /// One answer: the question typed into the panel's composer, Return, the answer streamed and
    /// revealed to its end.
    bool ask(int n)
    {
        SpotlightViewModel &model = *delegate->viewModel();
        const int before = served;
        QQuickWindow *panel = delegate->panel();
        // The keys go where a person's would: to the composer, once it has the keyboard focus.
        const auto composerFocused = [panel] {
            const QQuickItem *focus = panel->activeFocusItem();
            return focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"));
        };
        if (!QTest::qWaitFor(composerFocused, 10000))
            return false;
        const QByteArray question = "Question " + QByteArray::number(n) + ": what should the plan say next?";
        for (const char c : question)
            QTest::keyClick(panel, c);
        if (!QTest::qWaitFor([&] { return model.query() == QString::fromLatin1(question); }, 5000))
            return false;
        QTest::keyClick(panel, Qt::Key_Return);
        QElapsedTimer elapsed;
        elapsed.start();
        while ((served == before || model.isStreaming()) && elapsed.elapsed() < 60000)
            QTest::qWait(10);
        QTest::qWait(300); // a few frames of the finished answer
        return served > before && !model.isStreaming();
    }
};

/// Twenty answers, a close and a new conversation, `conversations` times. The figures kept: the first
/// round's growth over the first answer with the conversation open and after a new conversation, each
/// later round's growth over the round before, and the start beside `bareWindowMiB` (a bare Qt Quick
/// window's, when known).
int runSoak(int conversations, bool appTrims, double bareWindowMiB)
{
    MemoryRelease::setTrimsHeap(appTrims);
    readingsTrim = appTrims;
    std::printf("\n== the soak %s ==\n",
        appTrims ? "as the app ships (it trims the heap after the panel hides; each reading also trims after it)"
                 : "with no malloc_trim at all (the app's step left out, the readings do not trim)");
    Reading started;
    Reading first;
    Reading open;
    std::vector<Reading> newConversations;
    std::map<QByteArray, int> firstCensus;
    int answers = 0;
    {
        AppSoak soak;
        if (!soak.start()) {
            std::fprintf(stderr, "bench_soak: set-up failed\n");
            return 2;
        }
        started = measure("after start");
        if (appTrims)
            ResidentMap::print(ResidentMap::read(), 25);
        for (int c = 1; c <= conversations; ++c) {
            if (!soak.openFresh()) {
                std::fprintf(stderr, "bench_soak: the panel did not open\n");
                return 2;
            }
            if (c == 1)
                measure("panel open");
            for (int a = 1; a <= answersPerConversation; ++a) {
                if (!soak.ask(++answers)) {
                    std::fprintf(stderr, "bench_soak: answer %d did not finish\n", answers);
                    return 2;
                }
                if (answers == 1) {
                    first = measure("after the first answer");
                    firstCensus = objectCensus();
                }
            }
            if (c == 1) {
                const QByteArray label = "after " + QByteArray::number(answers) + " answers, open";
                open = measure(label.constData());
                std::printf("objects added from the first answer to the last, open, by class:\n");
                printGrowth(firstCensus, objectCensus());
            }
            soak.close();
            const QByteArray label = "after " + QByteArray::number(answers) + " answers, closed";
            measure(label.constData());
            // A fresh opening is a new conversation: the one before is saved and let go, and the
            // app's release step follows a moment later.
            if (!soak.openFresh())
                return 2;
            QTest::qWait(MemoryRelease::delayMs + 500);
            newConversations.push_back(measure("  a new conversation"));
            soak.close();
            measure("  and closed");
        }
        std::printf("objects added since the first answer, by class:\n");
        printGrowth(firstCensus, objectCensus());
        if (soak.served != answers)
            std::fprintf(stderr, "bench_soak: %d answers streamed for %d questions\n", soak.served, answers);
    }
    const char *how = appTrims ? "as the app ships" : "without malloc_trim";
    const double openGrowth = open.held - first.held;
    const double closedGrowth = newConversations.front().held - first.held;
    std::printf("\ngrowth from the first answer to answer %d, %s (target at most %.0f MiB each, as the app ships):\n",
        answersPerConversation, how, allowedGrowthMiB);
    std::printf("  with the conversation open:      %7.1f MiB held", openGrowth);
    if (appTrims)
        std::printf(", %7.1f MiB after malloc_trim", open.trimmed - first.trimmed);
    std::printf("\n  and a new conversation after it: %7.1f MiB held", closedGrowth);
    if (appTrims)
        std::printf(", %7.1f MiB after malloc_trim", newConversations.front().trimmed - first.trimmed);
    std::printf("\n");
    for (size_t c = 1; c < newConversations.size(); ++c) {
        std::printf("  %d answers more and a new conversation: %+.1f MiB held over the round before (%.1f over the "
                    "first answer)\n",
            answersPerConversation, newConversations[c].held - newConversations[c - 1].held,
            newConversations[c].held - first.held);
    }
    bool met = openGrowth <= allowedGrowthMiB && closedGrowth <= allowedGrowthMiB;
    if (bareWindowMiB > 0) {
        const double allowed = allowedStartFactor * bareWindowMiB + allowedStartOverMiB;
        std::printf("at start, %s: %.1f MiB held beside a bare Qt Quick window's %.1f MiB: %.2f times it "
                    "(target at most %.1f MiB, %.1f times it and %.0f MiB)\n",
            how, started.held, bareWindowMiB, started.held / bareWindowMiB, allowed, allowedStartFactor,
            allowedStartOverMiB);
        met = met && started.held <= allowed;
    }
    std::fflush(stdout);
    return met ? 0 : 1;
}

/// The app's start alone, as the soak starts it: the reading and the `rows` largest mappings it sits in.
int runStart(int rows)
{
    AppSoak soak;
    if (!soak.start()) {
        std::fprintf(stderr, "bench_soak: set-up failed\n");
        return 2;
    }
    measure("after start");
    ResidentMap::print(ResidentMap::read(), size_t(rows));
    if (!soak.qmlFiles.files.empty()) {
        std::printf("  QML files the start loaded: %zu\n", soak.qmlFiles.files.size());
        for (const QString &file : soak.qmlFiles.files)
            std::printf("    %s\n", qPrintable(file));
    }
    // The objects the start made, by class: the most numerous first.
    std::printf("  objects, the most numerous classes:\n");
    printGrowth({}, objectCensus());
    // The threads the start left running, by name (each holds a stack and, once it allocates, an arena).
    std::map<QByteArray, int> threadNames;
    for (const QString &task : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(u"/proc/self/task/"_s + task + u"/comm"_s);
        if (comm.open(QIODevice::ReadOnly))
            ++threadNames[comm.readAll().trimmed()];
    }
    for (const auto &[name, count] : threadNames)
        std::printf("  thread %s x%d\n", name.constData(), count);
    if (qEnvironmentVariableIsSet("QUORVEL_SOAK_EXIT_HOLDING")) {
        // Ends here with everything still held, so that a heap profiler's "leaked" list is what the
        // start holds (a return would destroy the app first).
        std::fflush(stdout);
        _exit(0);
    }
    // The windows the start made, shown or not.
    for (QWindow *window : QGuiApplication::topLevelWindows())
        std::printf("  window %s \"%s\"%s\n", window->metaObject()->className(), qPrintable(window->title()),
            window->isVisible() ? " (shown)" : "");
    return 0;
}

double loadAverage()
{
    double load[1] = { -1 };
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main(int argc, char **argv)
{
    // bench_soak [conversations] — the bare window and both soaks, each in a fresh process of its own;
    // bench_soak --one as-shipped|untrimmed [conversations] [bare window MiB] [answers] — one soak in this
    // process (fewer answers per conversation than 20 to compare two runs under a heap profiler);
    // bench_soak --start [rows] — the app's start alone in this process, with where its memory sits.
    const QByteArrayList args = [&] {
        QByteArrayList list;
        for (int i = 1; i < argc; ++i)
            list << QByteArray(argv[i]);
        return list;
    }();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_soak: needs the test session's display (scripts/with-test-session)\n");
        return 1;
    }
    const bool startOnly = args.value(0) == "--start";
    if (args.value(0) != "--one" && !startOnly) {
        const int conversations = args.isEmpty() ? defaultConversations : std::max(1, args.value(0).toInt());
        std::printf("load average %.2f at the start\n", loadAverage());
        // The bare window first, in a process of its own that links only Qt Quick: its figure is the
        // soaks' reference. Drawn as Qt picks here (as the app's windows are), then in software, for the record.
        const QString bareProgram = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath()
            + u"/bench_soak_bare_window"_s;
        const auto bareWindow = [&bareProgram](bool software) {
            QProcess bare;
            bare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            if (software) {
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
                bare.setProcessEnvironment(environment);
            }
            bare.start(bareProgram, {});
            if (!bare.waitForFinished(30000) || bare.exitStatus() != QProcess::NormalExit || bare.exitCode() != 0)
                return -1.0;
            const QByteArray out = bare.readAllStandardOutput();
            const qsizetype at = out.lastIndexOf("bare window: ");
            return at < 0 ? -1.0 : out.mid(at + 13).split(' ').value(0).toDouble();
        };
        const double bareWindowMiB = bareWindow(false);
        const double bareSoftwareMiB = bareWindow(true);
        if (bareWindowMiB <= 0)
            std::fprintf(stderr, "bench_soak: no bare window figure (%s); the start is shown alone\n",
                qPrintable(bareProgram));
        std::printf("a bare Qt Quick window: %.1f MiB held as Qt draws it here, %.1f MiB drawn in software\n",
            bareWindowMiB, bareSoftwareMiB);
        std::fflush(stdout);
        int shipped = 1;
        for (const char *mode : { "as-shipped", "untrimmed" }) {
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            run.start(QString::fromLocal8Bit(argv[0]),
                { u"--one"_s, QString::fromLatin1(mode), QString::number(conversations),
                    QString::number(bareWindowMiB) });
            if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit)
                return 2;
            if (qstrcmp(mode, "as-shipped") == 0)
                shipped = run.exitCode();
        }
        std::printf("load average %.2f at the end\n", loadAverage());
        return shipped;
    }
    watchObjects();
    const bool appTrims = args.value(1) != "untrimmed";
    const int conversations = std::max(1, args.value(2).toInt());
    const double bareWindowMiB = args.value(3).toDouble();
    if (const int answers = args.value(4).toInt(); answers > 0)
        answersPerConversation = answers;
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.info=false;*.debug=false");
    // As the program's main() starts (the renderer is the one it picks: nothing forces one).
    AtRestEnvelope::keepCryptoUntilExit();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"tamsorvell"_s);
    QCoreApplication::setApplicationName(u"pravel"_s);
    QGuiApplication::setApplicationDisplayName(u"Quorvel"_s);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (startOnly)
        return runStart(args.value(1).toInt() > 0 ? args.value(1).toInt() : 40);
    return runSoak(conversations, appTrims, appTrims ? bareWindowMiB : -1);
}
