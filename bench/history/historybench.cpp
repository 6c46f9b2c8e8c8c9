// History queries over a database of realistic conversations: the recent list, a title search and a
// message search, each at 1,000 (the baseline) and 10,000 stored conversations. The searches read
// the table until they find the oldest conversation, so their cost grows with the table; the ratio
// printed at the end shows how (linear growth is near 10).
#include <benchmark/benchmark.h>

#include "BenchRepetitions.h"
#include "account/AtRestKey.h"
#include "base/async/Outcome.h"
#include "conversation/SQLiteConversationDatabase.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <QCoroTask>

#include <cstdio>
#include <map>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int baselineRows = 1000;
constexpr int measuredRows = 10000;

template <typename T> T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task))).value();
}

// A conversation of 6 to 14 messages of 40 to 160 words (about 5 KB of text), with an answer display
// on every assistant message; seeded, so both sizes hold the same make-up.
ChatSession conversation(int index, std::mt19937 &random)
{
    static const QStringList words = { u"project"_s, u"deploy"_s, u"meeting"_s, u"review"_s, u"calendar"_s, u"the"_s,
        u"and"_s, u"with"_s, u"budget"_s, u"draft"_s, u"email"_s, u"notes"_s, u"tomorrow"_s, u"release"_s, u"design"_s,
        u"customer"_s, u"report"_s, u"question"_s, u"é"_s, u"📎"_s };
    const auto sentence = [&](int count) {
        QStringList picked;
        for (int i = 0; i < count; ++i)
            picked.append(words.at(int(random() % uint32_t(words.size()))));
        return picked.join(u' ');
    };
    ChatSession session;
    session.id = u"conversation-%1"_s.arg(index);
    session.title = sentence(6);
    const int messages = 6 + int(random() % 9);
    for (int m = 0; m < messages; ++m) {
        StoredMessage message { m % 2 == 0 ? u"user"_s : u"assistant"_s, sentence(40 + int(random() % 121)),
            std::nullopt };
        if (m % 2 == 1) {
            StoredTurnDisplay display;
            display.content = message.content;
            display.modelName = u"Model"_s;
            display.toolActivities = { u"Searched your email"_s };
            display.thinkingSeconds = 1.2;
            message.display = display;
        }
        session.messages.append(message);
    }
    session.modelID = u"model"_s;
    session.startedAt = QDateTime::fromSecsSinceEpoch(1767225600 + index * 60, Qt::UTC);
    session.messageCount = messages;
    if (index == 0) {
        // Only the oldest conversation holds the words searched for.
        session.title = u"Quarterly zanzibar plan"_s;
        session.messages[1].content += u" the marmalade supplier"_s;
    }
    return session;
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<SQLiteConversationDatabase> db;
};

SQLiteConversationDatabase &database(int rows)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &slot = fixtures[rows];
    if (!slot) {
        slot = std::make_unique<Fixture>();
        QByteArray key(AtRestKey::size, 'k');
        slot->db = std::make_unique<SQLiteConversationDatabase>(slot->dir.filePath(u"conversations.sqlite3"_s),
            SQLiteConversationDatabase::Sealer::withKey(*AtRestKey::fromBytes(key)));
        std::mt19937 random(20261216u);
        for (int i = 0; i < rows; ++i)
            run(slot->db->save(conversation(i, random)));
    }
    return *slot->db;
}

void recentList(benchmark::State &state)
{
    SQLiteConversationDatabase &db = database(int(state.range(0)));
    for (auto _ : state) {
        QList<ChatSession> list = run(db.recentSessions(40));
        benchmark::DoNotOptimize(list);
    }
    state.counters["rows"] = double(state.range(0));
}

void titleSearch(benchmark::State &state)
{
    SQLiteConversationDatabase &db = database(int(state.range(0)));
    for (auto _ : state) {
        QList<ChatSession> found = run(db.search(u"Zanzibar"_s, 40));
        if (found.size() != 1)
            state.SkipWithError("title search found the wrong conversations");
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(state.range(0));
}

void messageSearch(benchmark::State &state)
{
    SQLiteConversationDatabase &db = database(int(state.range(0)));
    for (auto _ : state) {
        QList<ChatSession> found = run(db.search(u"MARMALADE"_s, 40));
        if (found.size() != 1)
            state.SkipWithError("message search found the wrong conversations");
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(state.range(0));
}

// The database works on its own thread: wall time is what a caller waits.
BENCHMARK(recentList)->Arg(baselineRows)->Arg(measuredRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(titleSearch)
    ->Arg(baselineRows)
    ->Arg(measuredRows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(BenchRepetitions::orCommandLine(3));
BENCHMARK(messageSearch)
    ->Arg(baselineRows)
    ->Arg(measuredRows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(BenchRepetitions::orCommandLine(3));

/// Prints the usual table and keeps the best wall time per query of each benchmark and size.
class PerQueryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::pair<std::string, int>, double> seconds;

    void ReportRuns(const std::vector<Run> &reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &run : reports) {
            const auto rows = run.counters.find("rows");
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0
                || rows == run.counters.end())
                continue;
            const std::string name = run.run_name.function_name;
            const double perQuery = run.real_accumulated_time / double(run.iterations);
            const auto [entry, added] = seconds.try_emplace({ name, int(rows->second.value) }, perQuery);
            if (!added)
                entry->second = std::min(entry->second, perQuery);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PerQueryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nHistory queries, wall time per query (best of the repetitions):\n");
    for (const char *name : { "recentList", "titleSearch", "messageSearch" }) {
        const auto small = reporter.seconds.find({ name, baselineRows });
        const auto large = reporter.seconds.find({ name, measuredRows });
        if (small == reporter.seconds.end() || large == reporter.seconds.end())
            continue;
        std::printf("  %-14s %6d rows: %9.2f ms   %6d rows: %9.2f ms   ratio %.2f\n", name, baselineRows,
            small->second * 1e3, measuredRows, large->second * 1e3, large->second / small->second);
    }
    std::printf("(search ratio of 10,000 to 1,000 rows: linear growth is near 10)\n");
    return 0;
}
