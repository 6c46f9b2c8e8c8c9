// A seeded vault of 10,000 notes on disk (front matter, 1-8 headings, tags, wikilinks, 0.5-8 KB):
// (1) a full crawl into a fresh index against the same chunk rows put into a bare FTS5 table (same
//     columns and tokenizer, one transaction per note), and an unchanged re-crawl;
// (2) 300 queries of 2-6 terms: recallFromVault + renderBlock with a generated 256-wide word table,
//     against a bare "MATCH … ORDER BY bm25 LIMIT 60" on the same rows. Prints p50/p95 and the ratios;
//     run it at several sizes (--notes 2500, 5000, 10000): the ratio is to hold at each.
// Options: --notes N (default 10000), --queries N (default 300), --digest 1 (fixed file times and clock;
// prints a digest of every query's hits and block, to compare two builds' results).
// Under callgrind (--instr-atstart=no) only the query loop is counted, every thread of it: the bare
// MATCH is bareMatch's inclusive cost, the recall the rest.
#include "base/settings/Settings.h"
#include "base/text/TokenEstimate.h"
#include "vault/ObsidianIndexer.h"
#include "vault/VaultRecall.h"
#include "vault/WordEmbedding.h"

#include "WallClock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VAULT_BENCH_COUNT_FROM_HERE() CALLGRIND_START_INSTRUMENTATION
#define VAULT_BENCH_COUNT_NO_MORE() CALLGRIND_STOP_INSTRUMENTATION
#else
#define VAULT_BENCH_COUNT_FROM_HERE()
#define VAULT_BENCH_COUNT_NO_MORE()
#endif

using namespace Qt::StringLiterals;

namespace {

// Pronounceable made-up words, so the vocabulary is large and stems behave.
QStringList vocabulary(std::mt19937 &random, int count)
{
    static const char *syllables[] = { "ka", "lo", "mir", "tan", "se", "vor", "ul", "pra", "den", "ix", "ro", "sha",
        "bel", "qui", "nor", "ta", "ve", "gor", "li", "zen" };
    QStringList words;
    std::uniform_int_distribution<int> length(2, 4);
    std::uniform_int_distribution<int> pick(0, 19);
    while (words.size() < count) {
        QString word;
        for (int s = length(random); s > 0; --s)
            word += QString::fromLatin1(syllables[pick(random)]);
        if (!words.contains(word))
            words.append(word);
    }
    return words;
}

QByteArray noteText(std::mt19937 &random, const QStringList &words, int index, int noteCount)
{
    std::uniform_int_distribution<int> word(0, int(words.size()) - 1);
    std::uniform_int_distribution<int> headings(1, 8);
    std::uniform_int_distribution<int> bytes(500, 8000);
    std::uniform_int_distribution<int> note(0, noteCount - 1);
    QString text = u"---\ntitle: "_s + words[word(random)] + u' ' + words[word(random)] + u"\ntags: ["_s
        + words[word(random) % 50] + u", area/"_s + words[word(random) % 20] + u"]\n---\n"_s;
    const int target = bytes(random);
    const int sections = headings(random);
    const int perSection = target / sections;
    for (int s = 0; s < sections; ++s) {
        text += u"## "_s + words[word(random)] + u' ' + words[word(random)] + u'\n';
        const qsizetype sectionEnd = text.size() + perSection;
        int sentence = 0;
        while (text.size() < sectionEnd) {
            text += words[word(random)] + u' ';
            if (++sentence % 12 == 0)
                text += u"[[n"_s + QString::number(note(random)) + u"]]. #"_s + words[word(random) % 50] + u"\n\n"_s;
        }
        text += u'\n';
    }
    (void)index;
    return text.toUtf8();
}

// A deterministic 256-wide table over the vocabulary: each word a hashed direction.
class GeneratedTable : public WordEmbedding {
public:
    explicit GeneratedTable(const QStringList &words)
    {
        for (const QString &w : words) {
            std::mt19937 random(uint32_t(qHash(w)));
            std::normal_distribution<double> value;
            std::vector<double> v(256);
            for (double &x : v)
                x = value(random);
            m_vectors.insert(w, std::move(v));
        }
    }
    int dimension() const override { return 256; }
    std::optional<std::vector<double>> vector(const QString &word) const override
    {
        const auto it = m_vectors.constFind(word);
        if (it == m_vectors.cend())
            return std::nullopt;
        return *it;
    }
    int tableID() const override { return 4242; }

private:
    QHash<QString, std::vector<double>> m_vectors;
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - 1);
    return values[at];
}

// The reference query, in a function of its own so that a profile can count it apart.
__attribute__((noinline)) int bareMatch(SQLite::Database &bare, const QString &query)
{
    SQLite::Statement select(bare,
        "SELECT title, heading, text, tags, path, links, modified_at, bm25(chunks, 3.0, 2.0, 1.0, 2.0, 0.0, 0.0, "
        "0.0, 0.0, 0.0) AS rank FROM chunks WHERE chunks MATCH ? ORDER BY rank LIMIT 60;");
    select.bind(1, VaultRecallLogic::searchExpression(query).value_or(QString()).toStdString());
    int rows = 0;
    while (select.executeStep()) {
        (void)select.getColumn(2).getString();
        ++rows;
    }
    return rows;
}

// The recall and the block of one query, in a function of its own so that a profile can count it apart.
__attribute__((noinline)) std::pair<VaultRecallHits, std::optional<VaultRecallLogic::RenderedBlock>> recallAndRender(
    VaultRecall &recall, const QString &query)
{
    VaultRecallHits hits = QCoro::waitFor(recall.recallFromVault(query, false));
    auto block = VaultRecallLogic::renderBlock(
        hits.hits, query, 6000, [](const QString &text) { return estimatedTokenCount(text); });
    return { std::move(hits), std::move(block) };
}

// Everything a query gives that a change must keep: each hit whole (scores bit for bit) and the block.
void addToDigest(QCryptographicHash &digest, const VaultRecallHits &hits,
    const std::optional<VaultRecallLogic::RenderedBlock> &block)
{
    const auto add = [&digest](const QString &text) {
        digest.addData(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
        digest.addData(QByteArrayView("\0", 1));
    };
    const auto addNumber = [&digest](double value) {
        digest.addData(QByteArrayView(reinterpret_cast<const char *>(&value), sizeof value));
    };
    addNumber(hits.withheldNotes);
    for (const VaultHit &hit : hits.hits) {
        add(hit.chunk.path);
        add(hit.chunk.title);
        add(hit.chunk.headingPath.join(u'\n'));
        add(hit.chunk.text);
        add(hit.chunk.tags.join(u'\n'));
        add(hit.chunk.links.join(u'\n'));
        addNumber(hit.score);
        addNumber(hit.semanticStandout);
        addNumber(double(int(hit.reason.kind)));
        add(hit.reason.title);
    }
    add(block ? block->block : u"(none)"_s);
    addNumber(block ? double(block->hits.size()) : -1.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"tamsorvell.pravel.Obsidian.info=false\ntamsorvell.pravel.Obsidian.debug=false"_s);
    const int noteCount = option(argc, argv, "--notes", 10000);
    const int queryCount = option(argc, argv, "--queries", 300);
    const bool digesting = option(argc, argv, "--digest", 0) > 0;
    // With a digest, notes are dated a fixed hour apart and the clock stands still.
    const QDateTime fixedNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    QTemporaryDir dir;
    Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
    const QString root = dir.filePath(u"Vault"_s);

    std::mt19937 random(20260601);
    const QStringList words = vocabulary(random, 3000);
    std::printf("Writing %d notes...\n", noteCount);
    std::fflush(stdout);
    for (int i = 0; i < noteCount; ++i) {
        const QString folder = root + u"/f"_s + QString::number(i % 40);
        QDir().mkpath(folder);
        QFile file(folder + u"/n"_s + QString::number(i) + u".md"_s);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(noteText(random, words, i, noteCount));
        if (digesting && file.flush())
            file.setFileTime(fixedNow.addSecs(-3600LL * (i + 1)), QFileDevice::FileModificationTime);
    }
    const auto table = std::make_shared<GeneratedTable>(words);
    WordEmbeddings::setProvider([table] { return table; });

    // (1) The crawl into a fresh index.
    ObsidianIndex index(dir.filePath(u"index.sqlite3"_s));
    const auto crawlStart = BenchClock::now();
    const ObsidianIndexer::CrawlResult crawled = ObsidianIndexer::crawl(index, root, true, true, {});
    const double crawlMs = msSince(crawlStart);
    if (!crawled.listed)
        return 1;

    // The same chunk rows into a bare FTS5 table: parsing done beforehand, one transaction per note.
    QList<ObsidianNote> notes;
    for (const VaultFile &file : ObsidianVault::crawlFiles(root))
        notes.append(ObsidianParser::parse(*ObsidianVault::readNoteText(file.filePath), file.relativePath));
    SQLite::Database bare(dir.filePath(u"bare.sqlite3"_s).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    bare.exec("PRAGMA journal_mode=WAL;");
    bare.exec("PRAGMA synchronous=NORMAL;");
    bare.exec("CREATE VIRTUAL TABLE chunks USING fts5(title, heading, text, tags, path UNINDEXED, link_key UNINDEXED, "
              "links UNINDEXED, modified_at UNINDEXED, ordinal UNINDEXED, tokenize='porter unicode61 remove_diacritics 2');");
    const auto bareStart = BenchClock::now();
    for (const ObsidianNote &note : std::as_const(notes)) {
        bare.exec("BEGIN IMMEDIATE;");
        SQLite::Statement insert(bare, "INSERT INTO chunks VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);");
        for (int i = 0; i < note.chunks.size(); ++i) {
            const ObsidianChunk &c = note.chunks[i];
            insert.bind(1, c.title.toStdString());
            insert.bind(2, c.headingPath.join(u" > "_s).toStdString());
            insert.bind(3, c.text.toStdString());
            insert.bind(4, c.tags.join(u", "_s).toStdString());
            insert.bind(5, c.path.toStdString());
            insert.bind(6, ObsidianParser::linkKey(c.path).toStdString());
            insert.bind(7, c.links.join(u'\n').toStdString());
            insert.bind(8, 1.0e9);
            insert.bind(9, i);
            insert.exec();
            insert.reset();
        }
        bare.exec("COMMIT;");
    }
    const double bareMs = msSince(bareStart);

    const auto againStart = BenchClock::now();
    const ObsidianIndexer::CrawlResult again = ObsidianIndexer::crawl(index, root, false, false, {});
    const double againMs = msSince(againStart);

    std::printf("Full crawl of %d notes: %.0f ms; bare FTS5 rows: %.0f ms; ratio %.2f (target <= 2.5)\n", noteCount,
        crawlMs, bareMs, crawlMs / bareMs);
    std::printf("Unchanged re-crawl: %.0f ms, %d re-indexed (target < 500 ms)\n", againMs, again.reindexed);
    const int vectors = index.call([](ObsidianIndexDatabase &db) { return db.vectorCount(); });
    std::printf("Notes with vectors: %d\n", vectors);

    // (2) Queries of 2-6 terms.
    ObsidianVault vault;
    vault.connectTo(root);
    VaultRecall recall(vault, [&index]() -> ObsidianIndex & { return index; }, VaultSpelling::least(),
        [] { return RecallExclusion::none(); },
        [digesting, fixedNow] { return digesting ? fixedNow : QDateTime::currentDateTimeUtc(); });
    std::uniform_int_distribution<int> termCount(2, 6);
    std::uniform_int_distribution<int> word(0, int(words.size()) - 1);
    QStringList queries;
    for (int q = 0; q < queryCount; ++q) {
        QStringList terms;
        for (int t = termCount(random); t > 0; --t)
            terms.append(words[word(random)]);
        queries.append(terms.join(u' '));
    }
    (void)QCoro::waitFor(recall.recallFromVault(queries.first(), false)); // the vectors' first read
    std::vector<double> recallTimes;
    std::vector<double> bareTimes;
    int injected = 0;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    VAULT_BENCH_COUNT_FROM_HERE();
    for (const QString &query : std::as_const(queries)) {
        const auto start = BenchClock::now();
        const auto [hits, block] = recallAndRender(recall, query);
        recallTimes.push_back(msSince(start));
        injected += block ? 1 : 0;
        if (digesting)
            addToDigest(digest, hits, block);

        const auto bareQuery = BenchClock::now();
        (void)bareMatch(bare, query);
        bareTimes.push_back(msSince(bareQuery));
    }
    VAULT_BENCH_COUNT_NO_MORE();
    const double p50 = percentile(recallTimes, 0.5);
    const double p95 = percentile(recallTimes, 0.95);
    const double b50 = percentile(bareTimes, 0.5);
    const double b95 = percentile(bareTimes, 0.95);
    std::printf("%d queries: recall + render p50 %.2f ms, p95 %.2f ms (target p95 <= 15 ms); bare MATCH p50 %.2f ms, "
                "p95 %.2f ms; p95 ratio %.2f (target <= 1.3); %d gave a block\n",
        queryCount, p50, p95, b50, b95, p95 / b95, injected);
    if (digesting)
        std::printf("Results digest: %s\n", digest.result().toHex().constData());
    WordEmbeddings::setProvider({});
    return 0;
}
