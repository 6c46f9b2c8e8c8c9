// Time from the view model's send() to the request reaching a local server, with a 20-message
// history, a screen block and two attachments, against the same request sent by the Anthropic
// client alone, the two sent in turn and again in two blocks. Prints the medians and their ratios,
// and the Secret Service calls one turn of the view model makes. Needs a Secret Service (run it
// inside scripts/with-test-session).
#include "conversation/SpotlightViewModel.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "models/AnthropicClient.h"
#include "platform/PrivateKeyring.h"
#include "platform/secrets/SecretStorage.h"
#include "support/FakeHttpServer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// Runs the event loop until `done` holds; a run that never gets there ends the program with a sentence.
template <typename Done> void waitUntil(Done done, const char *what)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "bench_turn: %s did not happen within 30 s\n", what);
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

const QByteArray reply
    = "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"m\"}}\n\n"
      "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,"
      "\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n"
      "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
      "\"delta\":{\"type\":\"text_delta\",\"text\":\"Noted, the plan holds.\"}}\n\n"
      "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}\n\n"
      "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";

class BenchScreen : public TurnScreenSource {
public:
    QCoro::Task<std::optional<CapturedContext>> awaitCapture(std::stop_token) override
    {
        CapturedContext context = CapturedContext::empty(u"Editor"_s);
        context.ocrText = u"Quarterly plan: three launches, one review, budget table. "_s.repeated(40);
        co_return context;
    }
    bool questionRefersToScreen(const QString &) const override { return true; }
    std::optional<QString> screenRefreshBlock(
        const std::optional<CapturedContext> &context, const QString &) const override
    {
        return u"<screen>\n"_s + context->ocrText + u"\n</screen>"_s;
    }
    QString documentBlock(const AttachedDocument &document) const override
    {
        return u"<document>"_s + document.text + u"</document>"_s;
    }
};

struct Fixture {
    KeyringTesting::PrivateKeyring keyring;
    QTemporaryDir dir;
    FakeHttpServer server;
    std::unique_ptr<Endpoints::ScopedOverride> endpoint;
    ManualClock clock;
    BenchScreen screen;
    std::unique_ptr<SpotlightViewModel> viewModel;
    std::optional<std::chrono::steady_clock::time_point> arrived;
    QList<AnthropicClient::Message> history;

    bool start()
    {
        if (!keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring).isEmpty())
            return false;
        keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
        if (!server.start())
            return false;
        endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, server.baseUrl());
        KeychainStore::saveString(u"sk-ant-bench-key"_s, KeychainStore::anthropicAPIKeyItem);
        server.on("POST", u"/v1/messages"_s).reply([this](const RecordedRequest &) {
            arrived = std::chrono::steady_clock::now();
            return FakeHttpResponse::sse({ reply });
        });
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = &clock;
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.screen = &screen;
        viewModel = std::make_unique<SpotlightViewModel>(environment);
        viewModel->setSelectedModel(AIModel::claudeSonnet);
        viewModel->setWebSearchEnabled(false);
        // Ten turns make a 20-message history.
        for (int i = 0; i < 10; ++i)
            runTurn(u"Step "_s + QString::number(i) + u": what should the launch plan say about this?"_s);
        history = viewModel->apiMessages();
        return history.size() == 20;
    }

    void drive()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (viewModel->isStreaming() && elapsed.elapsed() < 10000) {
            QTest::qWait(1);
            clock.advance(5ms);
        }
    }

    /// Sends one turn; returns the seconds until its request arrived.
    double runTurn(const QString &query)
    {
        arrived.reset();
        viewModel->setQuery(query);
        QList<AttachedDocument> attachments;
        for (int i = 0; i < 2; ++i) {
            AttachedDocument document;
            document.kind = AttachedDocument::Kind::pasted;
            document.filename = u"Pasted from clipboard"_s;
            document.text = u"Launch checklist item "_s.repeated(50);
            attachments.append(document);
        }
        viewModel->setAttachedDocuments(attachments);
        const auto sent = std::chrono::steady_clock::now();
        viewModel->send();
        waitUntil([this] { return arrived.has_value(); }, "the view model's request");
        const double seconds = std::chrono::duration<double>(*arrived - sent).count();
        drive();
        return seconds;
    }

    /// The same last request sent by the client alone.
    double sendDirect(const QList<AnthropicClient::Message> &messages)
    {
        arrived.reset();
        ChatRequest request;
        request.messages = messages;
        request.model = AIModel::claudeSonnet;
        const auto sent = std::chrono::steady_clock::now();
        bool done = false;
        auto body = [](ChatRequest request, bool *done) -> QCoro::Task<void> {
            auto stream = AnthropicChatClient::shared().stream(std::move(request), {});
            auto it = co_await stream.begin();
            while (it != stream.end())
                co_await ++it;
            *done = true;
        };
        auto task = body(request, &done);
        waitUntil([this] { return arrived.has_value(); }, "the client's request");
        const double seconds = std::chrono::duration<double>(*arrived - sent).count();
        waitUntil([&done] { return done; }, "the end of the client's answer");
        return seconds;
    }
};

Fixture *fixture = nullptr;
std::vector<double> engineTimes;
std::vector<double> clientTimes;
std::vector<double> readTimes;
std::vector<double> quietReadTimes;
/// Secret Service calls made during the view model's turns, and the turns.
quint64 engineSecretCalls = 0;
quint64 engineTurns = 0;

/// The client's request carries the same material as the view model's: the screen block, both
/// attachments, the question.
QList<AnthropicClient::Message> directMessages()
{
    QList<AnthropicClient::Message> messages = fixture->history;
    const QString screenText = u"Quarterly plan: three launches, one review, budget table. "_s.repeated(40);
    const QString document = u"<document>"_s + u"Launch checklist item "_s.repeated(50) + u"</document>"_s;
    messages.append(AnthropicClient::Message::plain(u"user"_s,
        u"<screen>\n"_s + screenText + u"\n</screen>\n\n"_s + document + document + u"\n\nAnd what about this one?"_s));
    return messages;
}

// Each send starts from a quiet event loop, as a send the user makes does: what the last answer
// left queued runs first.
void settle() { QTest::qWait(10); }

/// One view-model turn with the same 20-message history each time; the seconds until its request arrived.
double viewModelTurn()
{
    fixture->viewModel->restoreMessages(fixture->history);
    settle();
    const quint64 callsBefore = SecretStorage::callCount();
    const double seconds = fixture->runTurn(u"And what about this one?"_s);
    engineSecretCalls += SecretStorage::callCount() - callsBefore;
    ++engineTurns;
    return seconds;
}

// The two paths take turns, one send each per iteration, so that a change in the machine's load
// falls on both alike and their ratio holds within one run.
void BM_SendThroughTheViewModelAndTheClientAlone(benchmark::State &state)
{
    const QList<AnthropicClient::Message> messages = directMessages();
    for (auto _ : state) {
        const double seconds = viewModelTurn();
        engineTimes.push_back(seconds);
        settle();
        clientTimes.push_back(fixture->sendDirect(messages));
        state.SetIterationTime(seconds);
    }
}

// The same sends in two blocks, all of one path and then all of the other, each after the same
// quiet moment: the form a change of load between the blocks can tilt.
std::vector<double> blockEngineTimes;
std::vector<double> blockClientTimes;

void BM_ViewModelInABlock(benchmark::State &state)
{
    for (auto _ : state) {
        const double seconds = viewModelTurn();
        blockEngineTimes.push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

void BM_ClientAloneInABlock(benchmark::State &state)
{
    const QList<AnthropicClient::Message> messages = directMessages();
    for (auto _ : state) {
        settle();
        const double seconds = fixture->sendDirect(messages);
        blockClientTimes.push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

/// The one keyring read each request makes, alone: part of both paths above. Read back to back
/// the read is about twice as fast as after a quiet moment, when every thread of the round trip
/// (ours, the bus's, the keyring's) has gone to sleep; a send always meets the second kind, which
/// the quiet variant measures.
void readTheKey(benchmark::State &state, bool afterQuiet, std::vector<double> &times)
{
    for (auto _ : state) {
        if (afterQuiet)
            QTest::qWait(10);
        const auto started = std::chrono::steady_clock::now();
        const bool found = KeychainStore::anthropicAPIKey().has_value();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!found)
            state.SkipWithError("the key was not read");
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
}

void BM_ReadTheKeyAlone(benchmark::State &state) { readTheKey(state, false, readTimes); }
void BM_ReadTheKeyAloneAfterQuiet(benchmark::State &state) { readTheKey(state, true, quietReadTimes); }

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

BENCHMARK(BM_SendThroughTheViewModelAndTheClientAlone)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewModelInABlock)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClientAloneInABlock)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTheKeyAlone)->UseManualTime()->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTheKeyAloneAfterQuiet)->UseManualTime()->Iterations(30)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Fixture bench;
    if (!bench.start()) {
        std::fprintf(stderr, "bench_turn: set-up failed (no Secret Service or no local server)\n");
        return 1;
    }
    fixture = &bench;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double engine = median(engineTimes);
    const double client = median(clientTimes);
    std::vector<double> pairRatios;
    for (size_t i = 0; i < engineTimes.size() && i < clientTimes.size(); ++i)
        pairRatios.push_back(clientTimes[i] > 0 ? engineTimes[i] / clientTimes[i] : 0.0);
    std::printf("send -> request arrival, median: view model %.0f us, client alone %.0f us, ratio %.2f "
                "(median of the per-iteration ratios %.2f)\n",
        engine * 1e6, client * 1e6, client > 0 ? engine / client : 0.0, median(pairRatios));
    const double blockEngine = median(blockEngineTimes);
    const double blockClient = median(blockClientTimes);
    std::printf("the same in two blocks, median: view model %.0f us, client alone %.0f us, ratio %.2f\n",
        blockEngine * 1e6, blockClient * 1e6, blockClient > 0 ? blockEngine / blockClient : 0.0);
    std::printf("the key read alone, median: %.0f us back to back, %.0f us after a quiet 10 ms\n",
        median(readTimes) * 1e6, median(quietReadTimes) * 1e6);
    std::printf("Secret Service calls per view-model turn: %.2f (%llu calls in %llu turns)\n",
        engineTurns > 0 ? double(engineSecretCalls) / double(engineTurns) : 0.0,
        static_cast<unsigned long long>(engineSecretCalls), static_cast<unsigned long long>(engineTurns));
    return 0;
}
