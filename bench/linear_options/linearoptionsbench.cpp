// The issue composer's options for one team: an answer of 50 teams, 50 states, 150 members, 250
// labels (20 groups, mixed teams) and 100 projects of 10 team ids each (about 120 KB), decoded with
// LinearClientLogic::issueOptions (readers and collated sorts) against QJsonDocument::fromJson of the
// same bytes alone, 500 iterations each in one run, p50 and p95. Then, for reference, the client's
// issueOptions through a local GraphQL stand-in against a bare POST and parse of the same answer
// (needs a keyring: run under scripts/with-test-session).
#include <benchmark/benchmark.h>

#include "MedianReporter.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearClientLogic.h"
#include "models/Transport.h"
#include "support/FakeHttpServer.h"

#include <QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Builds one options answer in memory and measures decoding it in three ways: as registered
// benchmarks, as alternating samples judged against targets, and as whole requests to a local
// server. All of them start from answerBytes, which serialises optionsData once, and ask for the
// team uuid(1, 0) that the answer describes. main needs the application object and the locale in
// place before any of this runs. The last comparison writes to the keyring, and puts back what it
// found once its samples are taken.
constexpr int kSamples = 500;
constexpr int kClientSamples = 100;

QString word(int i)
{
    static const char *const words[] = { "alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel",
        "india", "Juliet" };
    // Mixed upper and lower case with unpadded numbers gives the sorts real work: 13 gives "Delta
    // 91" and 20 gives "alpha 39". The sequence repeats after 1010, the common cycle of 10 words
    // and 101 numbers.
    return QString::fromLatin1(words[i % 10]) + u' ' + QString::number(i * 7 % 101);
}

/// An id in Linear's form (a lower-case UUID), one per kind and number.
QString uuid(int kind, int i)
{
    // The fixed 4 and 8 keep the version and variant digits of a UUID valid. The kind is 1 for
    // teams, 2 states, 3 members, 4 labels and 5 projects, so ids of different kinds cannot
    // collide; uuid(1, 0) is 5eed0001-0000-4007-8000-000000000001.
    return QString::asprintf("%08x-%04x-4%03x-8%03x-%012x", 0x5eed0000u + unsigned(kind), unsigned(i), unsigned(kind * 7),
        unsigned(i * 3 % 4096), unsigned(i * 104729 + kind));
}

/// The data object of the options query.
QJsonObject optionsData()
{
    QJsonArray teams;
    for (int i = 0; i < 50; ++i)
        teams.append(QJsonObject { { u"id"_s, uuid(1, i) }, { u"key"_s, u"T%1"_s.arg(i) }, { u"name"_s, word(i) } });
    QJsonArray states;
    static const char *const types[] = { "triage", "backlog", "unstarted", "started", "completed", "canceled" };
    // Types repeat every 6 and positions every 7, so states 0 and 42 agree in both and differ only
    // in name and id.
    for (int i = 0; i < 50; ++i)
        states.append(QJsonObject { { u"id"_s, uuid(2, i) }, { u"name"_s, word(i * 3) },
            { u"type"_s, QString::fromLatin1(types[i % 6]) }, { u"position"_s, double(i % 7) },
            { u"color"_s, u"#a0b0c0"_s } });
    QJsonArray members;
    // Numbers divisible by 13 are inactive: 12 of the 150 members. The viewer set below is number
    // 42, an active one.
    for (int i = 0; i < 150; ++i)
        members.append(QJsonObject { { u"id"_s, uuid(3, i) }, { u"name"_s, word(i * 11) },
            { u"displayName"_s, u"user%1"_s.arg(i) }, { u"active"_s, i % 13 != 0 } });
    QJsonArray labels;
    for (int i = 0; i < 250; ++i) {
        // With a step of 5 the names repeat after 202 labels, so labels 0 and 202 are both "alpha
        // 0" and only the id tells them apart.
        QJsonObject label { { u"id"_s, uuid(4, i) }, { u"name"_s, word(i * 5) }, { u"color"_s, u"#102030"_s },
            { u"isGroup"_s, i < 20 } };
        // Every third label has a null team, 84 in all; the others go to teams 0 to 4, which
        // leaves 33 for team 0. Both branches are wrapped in QJsonValue because the conditional
        // needs one common type.
        label.insert(u"team"_s, i % 3 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonObject { { u"id"_s, uuid(1, i % 5) } }));
        labels.append(label);
    }
    QJsonArray projects;
    static const char *const projectStates[] = { "planned", "started", "paused", "completed", "backlog" };
    for (int i = 0; i < 100; ++i) {
        QJsonArray ids;
        // Ten consecutive teams, wrapping at 50: project 95 lists teams 45 to 49 and 0 to 4. Team
        // 0 is therefore in 20 of the 100 projects.
        for (int j = 0; j < 10; ++j)
            ids.append(QJsonObject { { u"id"_s, uuid(1, (i + j) % 50) } });
        projects.append(QJsonObject { { u"id"_s, uuid(5, i) }, { u"name"_s, QString(u"Project "_s + word(i * 13)) },
            { u"state"_s, QString::fromLatin1(projectStates[i % 5]) },
            { u"url"_s, QString(u"https://linear.app/acme/project/"_s + word(i * 13).replace(u' ', u'-').toLower() + u'-' + uuid(5, i).left(12)) },
            { u"teams"_s, QJsonObject { { u"nodes"_s, ids } } } });
    }
    // The single team repeats the id, key and name of entry 0 in the teams list, and its default
    // state is number 2 of the states above. Changing how those are numbered means changing these
    // references too.
    return QJsonObject {
        { u"viewer"_s, QJsonObject { { u"id"_s, uuid(3, 42) } } },
        { u"teams"_s, QJsonObject { { u"nodes"_s, teams } } },
        { u"team"_s,
            QJsonObject { { u"id"_s, uuid(1, 0) }, { u"key"_s, u"T0"_s }, { u"name"_s, word(0) },
                { u"defaultIssueState"_s, QJsonObject { { u"id"_s, uuid(2, 2) } } },
                { u"states"_s, QJsonObject { { u"nodes"_s, states } } },
                { u"members"_s, QJsonObject { { u"nodes"_s, members } } } } },
        { u"issueLabels"_s, QJsonObject { { u"nodes"_s, labels } } },
        { u"projects"_s, QJsonObject { { u"nodes"_s, projects } } },
    };
}

const QByteArray &answerBytes()
{
    static const QByteArray bytes
        = QJsonDocument(QJsonObject { { u"data"_s, optionsData() } }).toJson(QJsonDocument::Compact);
    return bytes;
}

void decodeOptions(benchmark::State &state)
{
    for (auto _ : state) {
        // Parsing is part of this time, so the ratio to bareFromJson compares the whole decoding
        // with its first step.
        const QJsonObject data = QJsonDocument::fromJson(answerBytes()).object().value(u"data"_s).toObject();
        LinearClient::IssueOptions options = LinearClientLogic::issueOptions(data, uuid(1, 0));
        benchmark::DoNotOptimize(options);
    }
}

void bareFromJson(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(answerBytes());
        benchmark::DoNotOptimize(document);
    }
}

BENCHMARK(decodeOptions)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(bareFromJson)->Unit(benchmark::kMillisecond)->Repetitions(5);

struct Percentiles {
    double p50 = 0;
    double p95 = 0;
};

// Takes a copy because it sorts. The index is q times the count, rounded down and held to the last
// element: 500 samples give indexes 250 and 475, 100 give 50 and 95. The samples must not be
// empty, or at() throws.
Percentiles percentiles(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples.at(std::min(samples.size() - 1, size_t(q * double(samples.size())))); };
    return { at(0.50), at(0.95) };
}

double millisecondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// The sampled comparison: the two alternate, 500 of each.
void sampledComparison()
{
    std::vector<double> decoded;
    std::vector<double> parsed;
    qsizetype kept = 0;
    // Taking one of each in turn spreads changes in machine load over both series.
    for (int i = 0; i < kSamples; ++i) {
        decoded.push_back(millisecondsOf([&] {
            const QJsonObject data = QJsonDocument::fromJson(answerBytes()).object().value(u"data"_s).toObject();
            const LinearClient::IssueOptions options = LinearClientLogic::issueOptions(data, uuid(1, 0));
            // Read after the loop for the printed count, which also keeps the decoded options in
            // use. Teams and states are not part of the sum.
            kept = options.labels.size() + options.projects.size() + options.members.size();
        }));
        parsed.push_back(millisecondsOf([&] {
            QJsonDocument document = QJsonDocument::fromJson(answerBytes());
            benchmark::DoNotOptimize(document);
        }));
    }
    const Percentiles options = percentiles(decoded);
    const Percentiles bare = percentiles(parsed);
    std::printf("answer: %lld bytes; %lld members, labels and projects offered\n",
        static_cast<long long>(answerBytes().size()), static_cast<long long>(kept));
    std::printf("issueOptions (decode and collated sorts): p50 %.3f ms, p95 %.3f ms over %d runs\n", options.p50,
        options.p95, kSamples);
    std::printf("QJsonDocument::fromJson alone:           p50 %.3f ms, p95 %.3f ms over %d runs\n", bare.p50, bare.p95,
        kSamples);
    // Compares the two p95 values, with 0 in place of a division by zero. Both limits must hold: 4
    // ms against 2 ms is "within", while 5.5 ms is "OUTSIDE" whatever the ratio. The verdict does
    // not change the exit code.
    const double ratio = bare.p95 > 0 ? options.p95 / bare.p95 : 0;
    std::printf("p95 ratio %.2f (target at most 2.5); p95 %.3f ms (target at most 5 ms): %s\n", ratio, options.p95,
        ratio <= 2.5 && options.p95 <= 5.0 ? "within" : "OUTSIDE");
}

// Blocks until the task is done while running an event loop, so the application object has to
// exist first.
template <typename T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

/// The client through a local stand-in against a bare POST and parse; none without a keyring.
void clientComparison()
{
    FakeHttpServer server;
    if (!server.start()) {
        std::printf("client comparison skipped: no local server\n");
        return;
    }
    server.on("POST", u"/graphql"_s).reply(FakeHttpResponse::json(answerBytes()));
    // A named object, so that the override lasts until the function returns and covers every
    // request in the loop.
    const Endpoints::ScopedOverride linear(&Endpoints::linear, server.baseUrl());
    // Read before the bench account overwrites the item, so that the earlier value can be restored
    // after the loop. The save that follows also tests for a keyring: if it fails, the comparison
    // is skipped.
    const std::optional<QByteArray> before = KeychainStore::readData(QString(KeychainStore::linearTokenItem));
    if (!KeychainStore::save(KeychainStore::LinearAccount { u"lin_api_bench"_s, std::nullopt, std::nullopt }.toJson(),
            QString(KeychainStore::linearTokenItem))) {
        std::printf("client comparison skipped: no keyring (run under scripts/with-test-session)\n");
        return;
    }
    std::vector<double> client;
    std::vector<double> bare;
    for (int i = 0; i < kClientSamples; ++i) {
        client.push_back(millisecondsOf([&] {
            const LinearClient::IssueOptions options = await(LinearClient::issueOptions(uuid(1, 0)));
            benchmark::DoNotOptimize(options);
        }));
        bare.push_back(millisecondsOf([&] {
            // The query text is a placeholder: the local server answers a POST to this path with
            // the prepared bytes, so the reference covers just the transfer and the parse.
            HttpRequest request = HttpRequest::make(LinearClient::endpoint(), "POST", R"({"query":"q"})");
            request.setHeader("Content-Type", "application/json");
            const HttpReply reply = await(Transport::data(request));
            QJsonDocument document = QJsonDocument::fromJson(reply.body);
            benchmark::DoNotOptimize(document);
        }));
    }
    // An item that was there before is written back; if there was none, the bench account is
    // deleted.
    if (before)
        KeychainStore::save(*before, QString(KeychainStore::linearTokenItem));
    else
        KeychainStore::deleteItem(QString(KeychainStore::linearTokenItem));
    const Percentiles c = percentiles(client);
    const Percentiles b = percentiles(bare);
    std::printf("LinearClient::issueOptions via the stand-in: p50 %.3f ms, p95 %.3f ms over %d runs\n", c.p50, c.p95,
        kClientSamples);
    std::printf("bare POST and parse of the same answer:     p50 %.3f ms, p95 %.3f ms; p95 ratio %.2f (no target)\n",
        b.p50, b.p95, b.p95 > 0 ? c.p95 / b.p95 : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A fixed default locale, set before anything is measured, keeps sorts that follow it from
    // depending on the machine's language settings.
    QLocale::setDefault(QLocale(u"en_US"_s));
    MedianReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    sampledComparison();
    clientComparison();
    return 0;
}
