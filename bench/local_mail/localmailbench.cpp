// The local mail store over a generated Maildir tree of 20,000 messages (about 4 KB each, 10
// folders): the first refresh of the index against a bare QFile::readAll of every message file in
// the same run; a refresh with nothing changed; a two-term search whose terms are in no subject, so
// the body scan reads its full 400 messages, against the same two statements run bare on SQLite.
// Prints best and median of each and the ratios.
//
// Options: --messages N (default 20000), --runs N (default 3), --threads N (the pool that reads and
// decodes message files; default one per core).
#include "platform/mail/LocalMailQuery.h"
#include "platform/mail/LocalMailStore.h"
#include "platform/mail/MaildirIndex.h"

#include "support/MaildirFixture.h"

#include "WallClock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Collects the samples of one measurement in the order they are taken. Both summaries need at
// least one sample; main ensures this by clamping --runs to 1 or more and adding to every figure
// in each run.
struct BenchFigures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    [[nodiscard]] double best() const { return *std::min_element(values.begin(), values.end()); }
    // Sorts a copy, so the samples keep their order. With an even count it takes the upper of the
    // two middle values: 10 samples give index 5, the sixth smallest, with no averaging.
    [[nodiscard]] double median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Builds the same mails for the same count on every run. All variety comes from the index i and a
// generator with a fixed seed, so figures from separate runs of the program describe the same
// content.
void fillTree(const QString &root, int count)
{
    static const char *const words[] = { "project", "deploy", "meeting", "review", "calendar", "the", "and", "with",
        "budget", "draft", "notes", "tomorrow", "release", "design", "customer", "report", "question", "invoice",
        "travel", "schedule" };
    std::mt19937 random(7);
    // Draws n words from the list above, so neither rare search word can turn up in a sentence.
    // Each call moves the shared generator on, so adding, removing or reordering calls changes
    // every later mail.
    const auto sentence = [&](int n) {
        QByteArray out;
        for (int i = 0; i < n; ++i) {
            if (i)
                out += ' ';
            out += words[random() % std::size(words)];
        }
        return out;
    };
    MaildirFixture tree(root);
    const QDateTime start(QDate(2023, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        MaildirFixture::Mail mail;
        mail.subject = sentence(5);
        mail.from = u"Sender %1 <sender%1@example.com>"_s.arg(i % 500);
        // A higher i is a newer mail. With 20,000 mails at 1500 s apart, the 400 newest are 19600
        // to 19999, and of these only 19600 holds both rare words. The cast keeps the product from
        // overflowing int at large counts.
        mail.date = start.addSecs(qint64(i) * 1500);
        mail.messageId = "m" + QByteArray::number(i) + "@example.com";
        QByteArray body;
        while (body.size() < 3600)
            body += sentence(12) + ".\r\n";
        // Rare words, never in a subject: every 40th message has one, every 400th both.
        if (i % 40 == 0)
            body += "A kestrel was seen.\r\n";
        // Multiples of 400 are multiples of 40 too, so these bodies already hold the first rare
        // word. 20,000 mails give 500 with the first word and 50 with both.
        if (i % 400 == 0)
            body += "Meet at the harbour.\r\n";
        mail.body = body;
        // Every tenth mail gets an empty folder name and the rest go to Folder1 to Folder9, which
        // makes ten places. Mails with a rare word have i divisible by 40, so they all get the
        // empty name.
        const QString folder = i % 10 == 0 ? QString() : u"Folder%1"_s.arg(i % 10);
        tree.add(folder, u"%1.bench"_s.arg(i), mail, i % 3 == 0 ? QString() : u"S"_s, i % 3 == 0);
    }
}

// The baseline for the first refresh: reads each file whole and keeps just its size. A file that
// cannot be opened adds nothing to the total.
qint64 bareReadAll(const QString &root)
{
    qint64 bytes = 0;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    return bytes;
}

/// The search's two statements (subject or sender for either term; then the 400 newest), bare.
int bareStatements(const QString &indexPath)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(indexPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char *head = "SELECT m.ROWID, m.conversation_id, m.date_received, m.subject_prefix,\n"
                       "       s.subject, a.address, a.comment, mb.url\nFROM messages m\n"
                       "LEFT JOIN subjects s ON s.ROWID = m.subject\nLEFT JOIN addresses a ON a.ROWID = m.sender\n"
                       "LEFT JOIN mailboxes mb ON mb.ROWID = m.mailbox\n";
    // The patterns start with a wildcard, so an ordinary index cannot narrow them. No generated
    // subject or sender holds either word, so this statement matches nothing and LIMIT 5 never
    // ends it early.
    const std::string a = std::string(head)
        + "WHERE m.deleted = 0 AND ((s.subject LIKE ? ESCAPE '\\' OR a.address LIKE ? ESCAPE '\\' OR a.comment LIKE ? "
          "ESCAPE '\\') OR (s.subject LIKE ? ESCAPE '\\' OR a.address LIKE ? ESCAPE '\\' OR a.comment LIKE ? ESCAPE "
          "'\\'))\nORDER BY m.date_received DESC\nLIMIT 5";
    const std::string b = std::string(head) + "WHERE m.deleted = 0\nORDER BY m.date_received DESC\nLIMIT 400";
    int rows = 0;
    for (const std::string &sql : { a, b }) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        // Parameters count from 1: the first three take one term, the next three the other. The
        // second statement has no parameters, so the loop does nothing for it.
        for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i)
            sqlite3_bind_text(statement, i, i <= 3 ? "%kestrel%" : "%harbour%", -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Fetches all eight selected columns as text, so the cost of reading and converting
            // them is part of the time.
            for (int c = 0; c < 8; ++c)
                (void)sqlite3_column_text(statement, c);
            ++rows;
        }
        // Must come before the close: sqlite3_close refuses to close a connection that still has
        // open statements.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int messages = 20'000;
    int runs = 3;
    // Stops one short of the end so that argv[i + 1] is always a value; an option given last
    // without one is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--messages") == 0)
            messages = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--threads") == 0)
            QThreadPool::globalInstance()->setMaxThreadCount(std::max(1, std::atoi(argv[i + 1])));
    }
    QTemporaryDir dir;
    const QString root = dir.path() + u"/Maildir"_s;
    const QString indexPath = dir.path() + u"/mail-index.sqlite"_s;
    std::printf("generating %d messages in 10 folders...\n", messages);
    fillTree(root, messages);

    BenchFigures bare, first, unchanged, search, bareSearch;
    qint64 bytes = 0;
    int found = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = BenchClock::now();
        bytes = bareReadAll(root);
        bare.add(msSince(start));

        // Removes the write-ahead log and shared-memory files with the database, so that each run
        // starts from no index. The previous run's MaildirIndex is already destroyed here, as it
        // lives inside the loop body.
        for (const QString &suffix : { QString(), u"-wal"_s, u"-shm"_s })
            QFile::remove(indexPath + suffix);
        MaildirIndex index(indexPath, root);
        start = BenchClock::now();
        const MaildirIndex::RefreshCounts counts = index.refresh();
        first.add(msSince(start));
        if (counts.added != messages)
            std::printf("  first refresh added %d of %d\n", counts.added, messages);

        for (int i = 0; i < 5; ++i) {
            start = BenchClock::now();
            (void)index.refresh();
            unchanged.add(msSince(start));
        }

        // Parsed once, outside the timed part, so the search figure leaves parsing out.
        const LocalMailStore::Query query
            = LocalMailStore::parseQuery(u"kestrel harbour"_s, 5, QDateTime::currentDateTimeUtc());
        for (int i = 0; i < 5; ++i) {
            start = BenchClock::now();
            found = int(LocalMailStore::search(index, query).messages.size());
            search.add(msSince(start));
            // Alternates with the search, so a change in machine load tends to hit both. The time
            // includes opening and closing a connection on every call.
            start = BenchClock::now();
            (void)bareStatements(indexPath);
            bareSearch.add(msSince(start));
        }
    }
    std::printf("\n%d messages, %.1f MB of files, %d runs\n", messages, double(bytes) / 1e6, runs);
    std::printf("  bare readAll of every file  best %8.1f ms  median %8.1f ms\n", bare.best(), bare.median());
    std::printf("  first refresh               best %8.1f ms  median %8.1f ms   ratio to bare read %.2f (median %.2f)\n",
        first.best(), first.median(), first.best() / bare.best(), first.median() / bare.median());
    std::printf("  refresh, nothing changed    best %8.2f ms  median %8.2f ms\n", unchanged.best(), unchanged.median());
    std::printf("  search \"kestrel harbour\"    best %8.2f ms  median %8.2f ms   (%d found)\n", search.best(),
        search.median(), found);
    std::printf("  same statements bare        best %8.2f ms  median %8.2f ms   ratio %.1f (median %.1f)\n",
        bareSearch.best(), bareSearch.median(), search.best() / bareSearch.best(),
        search.median() / bareSearch.median());
    std::printf("\n(files are in the page cache for both the bare read and the refresh; the search reads and decodes\n"
                " the 400 newest message files with GMime on every call, no cache between searches)\n");
    return 0;
}
