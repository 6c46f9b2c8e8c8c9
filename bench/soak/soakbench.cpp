// Resident memory over a long session: 200 turns against a local server, drawn by the panel's root
// screen offscreen, five turns to a conversation (the panel opens fresh between them, as a user's
// day goes). Every answer differs and carries the Markdown an answer has (headings, lists, a code
// block, a table, links). Prints the resident memory after 10 turns (the reference: start-up and
// first-use costs are paid by then), every 50 turns, and after 200; fails when the last is more than
// 30 MiB above the reference. Writes a key, so it uses a private keyring of its own; needs no
// display (offscreen). Run it inside scripts/with-test-session like the other benchmarks.
#include "conversation/SpotlightViewModel.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "models/AnthropicClient.h"
#include "panel/ui/QmlEngineSetup.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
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

constexpr int defaultSoakTurns = 200;
constexpr int referenceTurn = 10;
constexpr int turnsPerConversation = 5;
constexpr double allowedGrowthMiB = 30;

/// Resident memory in MiB, after handing freed heap back to the system (what stays is what is kept).
double residentMiB()
{
    malloc_trim(0);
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

class SoakScreen : public TurnScreenSource {
public:
    bool questionRefersToScreen(const QString &) const override { return false; }
};

struct Soak {
    KeyringTesting::PrivateKeyring keyring;
    QTemporaryDir dir;
    FakeHttpServer server;
    std::unique_ptr<Endpoints::ScopedOverride> endpoint;
    ManualClock clock;
    SoakScreen screen;
    std::unique_ptr<SpotlightViewModel> viewModel;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
    int served = 0;

    bool start()
    {
        if (const QString failure = keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring); !failure.isEmpty()) {
            std::fprintf(stderr, "bench_soak: no private keyring (%s)\n", qPrintable(failure));
            return false;
        }
        keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
        if (!server.start())
            return false;
        endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, server.baseUrl());
        KeychainStore::saveString(u"sk-ant-soak-key"_s, KeychainStore::anthropicAPIKeyItem);
        server.on("POST", u"/v1/messages"_s).reply([this](const RecordedRequest &) {
            ++served;
            return FakeHttpResponse::sse(answerEvents(served));
        });
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = &clock;
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.screen = &screen;
        viewModel = std::make_unique<SpotlightViewModel>(environment);
        viewModel->setSelectedModel(AIModel::claudeSonnet);
        viewModel->setWebSearchEnabled(false);

        engine = std::make_unique<QQmlEngine>();
        QmlEngineSetup::prepare(*engine);
        QQmlComponent component(engine.get(), QmlEngineSetup::screenUrl(u"SpotlightView.qml"_s));
        root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { u"viewModel"_s, QVariant::fromValue<QObject *>(viewModel.get()) } })));
        if (!root) {
            std::fprintf(stderr, "bench_soak: the root screen did not build: %s\n", qPrintable(component.errorString()));
            return false;
        }
        window = std::make_unique<QQuickWindow>();
        window->resize(696, 640);
        root->setParentItem(window->contentItem());
        root->setSize(QSizeF(696, 640));
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    /// One turn: sent, streamed to its end (the reveal driven by the manual clock), drawn.
    bool runTurn(int n)
    {
        viewModel->setQuery(u"Question "_s + QString::number(n) + u": what should the plan say next?"_s);
        viewModel->send();
        QElapsedTimer elapsed;
        elapsed.start();
        while (viewModel->isStreaming() && elapsed.elapsed() < 20000) {
            QTest::qWait(1);
            clock.advance(20ms);
        }
        if (viewModel->isStreaming())
            return false;
        // A few frames of the finished answer.
        for (int frame = 0; frame < 3; ++frame) {
            window->requestUpdate();
            QTest::qWait(5);
        }
        if (n % turnsPerConversation == 0) {
            // The panel opens fresh: the conversation ends.
            viewModel->endConversation();
            QTest::qWait(5);
        }
        return true;
    }
};

} // namespace

int main(int argc, char **argv)
{
    watchObjects();
    // An argument sets another number of turns (for a quick look); the figure to keep is 200.
    const int soakTurns = argc > 1 ? std::max(referenceTurn + 1, std::atoi(argv[1])) : defaultSoakTurns;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.info=false;*.debug=false");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"tamsorvell"_s);
    QCoreApplication::setApplicationName(u"pravel"_s);
    double reference = -1;
    double last = -1;
    std::map<QByteArray, int> referenceCensus;
    {
        Soak soak;
        if (!soak.start()) {
            std::fprintf(stderr, "bench_soak: set-up failed\n");
            return 1;
        }
        std::printf("resident after start: %.1f MiB\n", residentMiB());
        for (int n = 1; n <= soakTurns; ++n) {
            if (!soak.runTurn(n)) {
                std::fprintf(stderr, "bench_soak: turn %d did not finish\n", n);
                return 1;
            }
            if (n == 1 || n == referenceTurn || n % 50 == 0 || n == soakTurns) {
                const double now = residentMiB();
                std::printf("resident after %3d turns: %.1f MiB\n", n, now);
                std::fflush(stdout);
                if (n == referenceTurn) {
                    reference = now;
                    referenceCensus = objectCensus();
                }
                last = now;
            }
        }
        std::printf("objects added between turn %d and turn %d, by class:\n", referenceTurn, soakTurns);
        printGrowth(referenceCensus, objectCensus());
        if (soak.served != soakTurns)
            std::fprintf(stderr, "bench_soak: %d requests for %d turns\n", soak.served, soakTurns);
    }
    const double growth = last - reference;
    std::printf("growth from turn %d to turn %d: %.1f MiB (allowed %.0f MiB)\n", referenceTurn, soakTurns, growth,
        allowedGrowthMiB);
    return growth <= allowedGrowthMiB ? 0 : 1;
}
