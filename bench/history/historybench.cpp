// History queries over a database of realistic conversations, at 1,000 and 10,000 stored
// conversations: the recent list, and searches (a title word, a message word, a common word) as the
// history screen makes them (the found rows, ready for the list), each query timed alone; beside
// them, in the same program, a bare FTS5 query (trigram tokenizer, so the same case-folded substring
// match) on the same text held in an in-memory table. Prints p50 and p95 per query and their ratio
// to the bare query, the opening of a picked row, and the one-time opening of the rows for search (a
// fresh database object on the same file, as at launch): the time to the first results the history
// screen lists for a common word while it runs, the time to the whole opening (a word only the
// oldest conversation holds), and the memory the opened rows hold. The load average is printed at
// the start and the end.
//
// Options: --queries N (timed queries per case, default 200), --builds N (openings timed, default 3).
#include "account/AtRestKey.h"
#include "base/async/Outcome.h"
#include "conversation/ConversationSearchIndex.h"
#include "conversation/SQLiteConversationDatabase.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <QCoroTask>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int historyBaselineRows = 1000;
constexpr int historyMeasuredRows = 10000;
constexpr int historyListLimit = 40;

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

SQLiteConversationDatabase::Sealer historySealer()
{
    return SQLiteConversationDatabase::Sealer::withKey(*AtRestKey::fromBytes(QByteArray(AtRestKey::size, 'k')));
}

// The stored database and, beside it, the bare reference: the same searchable text in an
// in-memory FTS5 table, row ids in the order of the start times.
struct HistoryFixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<SQLiteConversationDatabase> db;
    std::unique_ptr<SQLite::Database> reference;

    explicit HistoryFixture(int rows)
        : path(dir.filePath(u"conversations.sqlite3"_s))
        , db(std::make_unique<SQLiteConversationDatabase>(path, historySealer()))
        , reference(std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE))
    {
        reference->exec("CREATE VIRTUAL TABLE reference USING fts5(body, tokenize = 'trigram');");
        SQLite::Transaction transaction(*reference);
        SQLite::Statement insert(*reference, "INSERT INTO reference (rowid, body) VALUES (?, ?);");
        std::mt19937 random(20261216u);
        for (int i = 0; i < rows; ++i) {
            const ChatSession session = conversation(i, random);
            run(db->save(session));
            QStringList body { session.title };
            for (const StoredMessage &message : session.messages)
                body.append(message.content);
            insert.bind(1, static_cast<int64_t>(i));
            insert.bind(2, body.join(u'\n').toStdString());
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    }
};

struct Percentiles {
    double p50 = 0;
    double p95 = 0;
};

Percentiles timeQueries(int count, const std::function<void()> &query)
{
    std::vector<double> times;
    times.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        query();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times[std::min(times.size() - 1, std::size_t(q * double(times.size())))]; };
    return { at(0.50), at(0.95) };
}

struct SearchCase {
    const char *name;
    QString text;
    // The bare query's FTS5 phrase and how many conversations both must find.
    std::string phrase;
    int found;
};

int historyOption(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int queries = historyOption(argc, argv, "--queries", 200);
    const int builds = historyOption(argc, argv, "--builds", 3);
    const std::vector<SearchCase> cases = {
        { "title word", u"Zanzibar"_s, "\"zanzibar\"", 1 },
        { "message word", u"MARMALADE"_s, "\"marmalade\"", 1 },
        { "common word", u"Budget"_s, "\"budget\"", historyListLimit },
    };
    bool failed = false;
    const auto loadAverage = [] {
        QFile file(u"/proc/loadavg"_s);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
    };
    std::printf("load average at start: %s\n", loadAverage().constData());

    for (const int rows : { historyBaselineRows, historyMeasuredRows }) {
        std::printf("\n%d conversations (filling the database...)\n", rows);
        std::fflush(stdout);
        HistoryFixture fixture(rows);

        // The opening at launch: a fresh database object on the file, its default threads.
        // CPU time of the whole process as well: on a loaded machine the wall time mostly counts waits
        // for a core; CPU time over the threads is what an idle machine would take.
        const auto processCpuMs = [] {
            rusage usage {};
            getrusage(RUSAGE_SELF, &usage);
            return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3)
                + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        };
        std::vector<double> buildTimes;
        std::vector<double> buildCpu;
        std::vector<double> firstTimes;
        int firstRows = 0;
        for (int b = 0; b < builds; ++b) {
            const std::size_t heapBefore = mallinfo2().uordblks;
            SQLiteConversationDatabase fresh(fixture.path, historySealer());
            const double cpuStart = processCpuMs();
            const auto start = std::chrono::steady_clock::now();
            const SearchPreparation *preparation = fresh.prepareSearch();
            // First results: the history screen's first rows for a common word, asked for until
            // the opening has some (the screen asks again at each step of the opening).
            for (;;) {
                const FoundRows soFar = run(fresh.searchRowsSoFar(u"budget"_s, historyListLimit));
                if (!soFar.rows.isEmpty()) {
                    firstTimes.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                    firstRows = int(soFar.rows.size());
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            // The whole opening: the only match is the oldest conversation.
            const QList<ChatSession> found = run(fresh.search(u"zanzibar"_s, historyListLimit));
            buildTimes.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            buildCpu.push_back(processCpuMs() - cpuStart);
            if (found.size() != 1 || preparation->state().opened != rows) {
                std::printf("  opening for search: wrong result\n");
                failed = true;
            }
            if (b == 0) {
                // Every conversation holds an "e": all the rows, to size what the rows alone hold.
                const std::size_t held = mallinfo2().uordblks - heapBefore;
                const QList<ChatSession> all = run(fresh.searchRows(u"e"_s, rows));
                const auto stringBytes = [](const QString &text) { return 16 + (std::size_t(text.size()) + 1) * 2; };
                std::size_t rowBytes = 0;
                for (const ChatSession &row : all) {
                    rowBytes += sizeof(ChatSession) + stringBytes(row.id) + stringBytes(row.title)
                        + stringBytes(row.modelID) + (row.projectID ? stringBytes(*row.projectID) : 0);
                }
                std::printf("  held in memory after the opening: %.1f MiB (target 40), of which the %lld rows about "
                            "%.1f MiB\n",
                    double(held) / 1048576.0, qlonglong(all.size()), double(rowBytes) / 1048576.0);
                if (all.size() != rows)
                    failed = true;
            }
        }
        std::sort(buildTimes.begin(), buildTimes.end());
        std::sort(buildCpu.begin(), buildCpu.end());
        std::sort(firstTimes.begin(), firstTimes.end());
        const int threads = ConversationSearchIndex::defaultThreads();
        std::printf("  first results (common word, %d rows) after: best %.1f ms, median %.1f ms (target 300) (%d runs)\n",
            firstRows, firstTimes.front(), firstTimes[firstTimes.size() / 2], builds);
        std::printf("  whole opening of %d rows, %d threads: wall best %.0f ms, median %.0f ms; CPU best %.0f ms "
                    "(%.0f ms per thread) (%d runs)\n",
            rows, threads, buildTimes.front(), buildTimes[buildTimes.size() / 2], buildCpu.front(),
            buildCpu.front() / threads, builds);

        SQLiteConversationDatabase &db = *fixture.db;
        run(db.search(u"warm"_s, historyListLimit));
        const Percentiles recent = timeQueries(queries, [&] { run(db.recentSessions(historyListLimit)); });
        std::printf("  %-14s p50 %7.3f ms  p95 %7.3f ms\n", "recent list", recent.p50, recent.p95);

        SQLite::Statement bare(*fixture.reference,
            "SELECT rowid FROM reference WHERE reference MATCH ? ORDER BY rowid DESC LIMIT ?;");
        for (const SearchCase &searchCase : cases) {
            int bareFound = 0;
            const Percentiles reference = timeQueries(queries, [&] {
                bare.reset();
                bare.bind(1, searchCase.phrase);
                bare.bind(2, historyListLimit);
                bareFound = 0;
                while (bare.executeStep())
                    ++bareFound;
            });
            qsizetype found = 0;
            const Percentiles search = timeQueries(queries, [&] {
                found = run(db.searchRows(searchCase.text, historyListLimit)).size();
            });
            // The rows are the conversations on file, messages left out.
            QList<ChatSession> onFile = run(db.search(searchCase.text, historyListLimit));
            for (ChatSession &session : onFile)
                session.messages.clear();
            if (run(db.searchRows(searchCase.text, historyListLimit)) != onFile) {
                std::printf("  %s: the rows differ from the conversations on file\n", searchCase.name);
                failed = true;
            }
            if (found != searchCase.found || bareFound != searchCase.found) {
                std::printf("  %s: found %lld, bare query %d, expected %d\n", searchCase.name, qlonglong(found),
                    bareFound, searchCase.found);
                failed = true;
            }
            std::printf("  %-14s p50 %7.3f ms  p95 %7.3f ms   bare FTS5 p50 %7.3f ms  p95 %7.3f ms   ratio p50 %.2f  "
                        "p95 %.2f\n",
                searchCase.name, search.p50, search.p95, reference.p50, reference.p95, search.p50 / reference.p50,
                search.p95 / reference.p95);
        }
        const QString picked = run(db.searchRows(u"zanzibar"_s, historyListLimit)).value(0).id;
        const Percentiles opening = timeQueries(queries, [&] {
            if (!run(db.sessionWithID(picked)))
                failed = true;
        });
        std::printf("  %-14s p50 %7.3f ms  p95 %7.3f ms\n", "picked row", opening.p50, opening.p95);
    }
    std::printf("\n(search: wall time per query from the caller, the found rows as the history list shows them;\n"
                " bare FTS5: the matching row ids only; picked row: the whole conversation opened from the file)\n");
    std::printf("load average at end: %s\n", loadAverage().constData());
    return failed ? 1 : 0;
}
