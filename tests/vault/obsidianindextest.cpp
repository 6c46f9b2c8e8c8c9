/*
 * Checks the SQLite store behind the vault index by writing parsed notes through
 * ObsidianIndexDatabase and reading them back as chunks, file stamps, links, words and search
 * hits. Each test gets a database file name of its own in one shared temporary folder. Where a
 * state cannot be produced through the class, a second, raw connection to the same file builds an
 * old schema, deletes rows or plants a failing trigger. Tests about vectors install a small
 * embedding table first and bind it before they insert notes. The last tests call the static text
 * and vector helpers without a database.
 */
#include "vault/ObsidianIndex.h"
#include "vault/VaultRecallLogic.h"

#include "VaultFixtures.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the real parser, so links, tags and headings reach the database as they would from a file.
// Front matter is fenced with dashes only when given.
ObsidianNote note(const QString &path, const QString &body, const QString &front = {})
{
    return ObsidianParser::parse(front.isEmpty() ? body : u"---\n"_s + front + u"\n---\n"_s + body, path);
}

// A larger argument means an older time: at(0) is noon UTC on 1 June 2026, and at(10) lies ten
// days before it.
QDateTime at(int daysAgo)
{
    return QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC).addDays(-daysAgo);
}

// Counts over a connection of its own, which SQLiteCpp opens read-only by default. It therefore
// sees just what the database under test has committed.
int linkRows(const QString &file)
{
    SQLite::Database db(file.toStdString());
    return db.execAndGet("SELECT COUNT(*) FROM links").getInt();
}

} // namespace

class ObsidianIndexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // QtTest calls init before each test and each data row, so the counter gives every one a
        // file that does not exist yet.
        m_file = m_dir.filePath(u"index-%1.sqlite3"_s.arg(++m_counter));
    }

    void schemaIsExactAndPrivate()
    {
        {
            // The inner block closes the database, so the checks below look at what is left on
            // disk.
            ObsidianIndexDatabase db(m_file);
            QVERIFY(db.isUsable());
        }
        // The group and everyone else must have no access to the file, since it holds the text of
        // the notes.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(m_file) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(m_file) & QFileDevice::WriteOwner);
        SQLite::Database raw(m_file.toStdString());
        // The tokenizer of a full-text table can be read back only from its CREATE statement,
        // which SQLite keeps in sqlite_master.
        const QString sql = QString::fromStdString(
            raw.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'chunks'").getString());
        QVERIFY(sql.contains(u"tokenize='porter unicode61 remove_diacritics 2'"_s));
        // WAL mode is recorded in the file itself, so a new connection reports it without setting
        // it.
        QCOMPARE(QString::fromStdString(raw.execAndGet("PRAGMA journal_mode;").getString()), u"wal"_s);
    }

    void tokenizerChangeDropsOnlyChunks()
    {
        {
            // Builds by hand an index with another tokenizer, holding one chunk and one file
            // stamp.
            SQLite::Database raw(m_file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            raw.exec("CREATE VIRTUAL TABLE chunks USING fts5(title, heading, text, tags, path UNINDEXED, link_key "
                     "UNINDEXED, links UNINDEXED, modified_at UNINDEXED, ordinal UNINDEXED, tokenize='unicode61');");
            raw.exec("INSERT INTO chunks VALUES ('t','','x','','a.md','a','',0,0);");
            raw.exec("CREATE TABLE files (path TEXT PRIMARY KEY, modified_at REAL NOT NULL, size INTEGER NOT NULL);");
            raw.exec("INSERT INTO files VALUES ('a.md', 1.0, 3);");
        }
        // The message is logged while the database opens, so it has to be announced before. QtTest
        // also fails the test if it never comes.
        QTest::ignoreMessage(QtInfoMsg,
            "Vault index tokenizer changed; dropped the chunk table for the next crawl to refill.");
        ObsidianIndexDatabase db(m_file);
        QVERIFY(db.isUsable());
        QVERIFY(db.chunks(u"a.md"_s).isEmpty());
        // Only the chunk table is dropped. The stamp row is still there, though its value is not
        // checked.
        QCOMPARE(db.fileStamps().size(), 1);
    }

    void linkBackfillRunsOnceOverChunks()
    {
        {
            ObsidianIndexDatabase db(m_file);
            // This note links to B, C and itself. With the link back from b.md that makes three
            // rows, because a link to the note itself is not stored.
            db.insertNote(note(u"a.md"_s, u"see [[B]] and [[C]] and [[a]]"_s), at(0), 10);
            db.insertNote(note(u"b.md"_s, u"back to [[A]]"_s), at(0), 10);
        }
        {
            SQLite::Database raw(m_file.toStdString(), SQLite::OPEN_READWRITE);
            // Chunks without link rows are the state of an index that has yet to be backfilled on
            // opening.
            raw.exec("DELETE FROM links;");
        }
        {
            QTest::ignoreMessage(QtInfoMsg, "Backfilled the vault link graph for 2 notes.");
            ObsidianIndexDatabase db(m_file);
            // The link to C is found again although no note of that name exists, since links are
            // kept by key and not by target file.
            QCOMPARE(db.backlinks({ u"b"_s, u"c"_s, u"a"_s }, 4).value(u"c"_s).size(), 1);
        }
        const int filled = linkRows(m_file);
        QCOMPARE(filled, 3);
        // Opening once more finds rows in the table and must not add to them.
        ObsidianIndexDatabase again(m_file);
        QCOMPARE(linkRows(m_file), filled);
    }

    void linksAreDistinctKeysWithoutSelf()
    {
        ObsidianIndexDatabase db(m_file);
        // Keys are lower-cased and lose folder and extension, so the three spellings of beta
        // become one row. Alpha is the note itself, and the blank link has no key.
        db.insertNote(note(u"n/alpha.md"_s, u"[[Alpha]] [[beta]] [[Beta.md]] [[ ]] [[x/Beta]]"_s), at(0), 5);
        SQLite::Database raw(m_file.toStdString());
        QCOMPARE(linkRows(m_file), 1);
        QCOMPARE(QString::fromStdString(raw.execAndGet("SELECT target_key FROM links").getString()), u"beta"_s);
    }

    void replacingKeepsOnlyNewChunksInOrder()
    {
        ObsidianIndexDatabase db(m_file);
        // At 200 characters each section becomes a chunk of its own, which gives three chunks
        // first and two after the rewrite.
        const QString longSection = QString(200, u'x');
        db.insertNote(note(u"r.md"_s, u"# A\n"_s + longSection + u"\n# B\n"_s + longSection + u"\n# C\n"_s + longSection),
            at(1), 700);
        QCOMPARE(db.chunks(u"r.md"_s).size(), 3);
        db.insertNote(note(u"r.md"_s, u"# Z\n"_s + longSection + u"\n# Y\n"_s + longSection), at(0), 500);
        const QList<VaultCandidate> chunks = db.chunks(u"r.md"_s);
        QCOMPARE(chunks.size(), 2);
        // Z before Y shows that chunks come back in document order, not sorted by heading.
        QCOMPARE(chunks[0].chunk.headingPath, QStringList { u"Z"_s });
        QCOMPARE(chunks[1].chunk.headingPath, QStringList { u"Y"_s });
        // The stamp is replaced together with the chunks, so it describes the version that is
        // stored.
        QCOMPARE(db.fileStamps().value(u"r.md"_s).size, 500);
    }

    void failedNoteIsRolledBackWithoutStamp()
    {
        ObsidianIndexDatabase db(m_file);
        {
            SQLite::Database raw(m_file.toStdString(), SQLite::OPEN_READWRITE);
            // The trigger refuses one word of the vocabulary, which makes a note fail in the
            // middle of being written. ABORT undoes just the failing statement, so insertNote
            // itself has to roll back whatever it wrote before.
            raw.exec("CREATE TRIGGER poison BEFORE INSERT ON words WHEN NEW.word = 'poison' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        }
        db.insertNote(note(u"good.md"_s, u"fine words"_s), at(0), 10);
        // The failure is reported through the return value and not as an exception.
        QVERIFY(!db.insertNote(note(u"bad.md"_s, u"a poison word"_s), at(0), 10));
        QVERIFY(db.chunks(u"bad.md"_s).isEmpty());
        // Without a stamp, a later crawl cannot take the failed note for an unchanged one.
        QVERIFY(!db.fileStamps().contains(u"bad.md"_s));
        QVERIFY(db.fileStamps().contains(u"good.md"_s));
        // The full-text index must have been rolled back too, or a search would still find the
        // word.
        QVERIFY(db.search(u"\"poison\""_s, 10).isEmpty());
    }

    void batchRollsBackOnlyTheFailedNote()
    {
        ObsidianIndexDatabase db(m_file);
        {
            SQLite::Database raw(m_file.toStdString(), SQLite::OPEN_READWRITE);
            raw.exec("CREATE TRIGGER poison BEFORE INSERT ON words WHEN NEW.word = 'poison' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        }
        // More distinct words than one insert of the vocabulary takes.
        QStringList many;
        // Two letters count up like digits, from wordaa at 0 through wordbb at 27 to wordtf at
        // 149, so all are distinct. Digits would not do, because words containing them are kept
        // out of the vocabulary.
        for (int i = 0; i < 150; ++i)
            many.append(u"word"_s + QChar(u'a' + i % 26) + QChar(u'a' + i / 26));
        // The failing note stands in the middle, so the batch has to keep what came before it and
        // carry on with what follows.
        const QList<ObsidianIndexDatabase::NoteWrite> batch {
            { note(u"first.md"_s, many.join(u' ') + u" [[second]]"_s), at(0), 10 },
            { note(u"bad.md"_s, u"a poison word"_s), at(0), 11 },
            { note(u"second.md"_s, u"fine words"_s), at(0), 12 },
        };
        // The result counts the notes stored, not the notes given.
        QCOMPARE(db.insertNotes(batch), 2);
        QVERIFY(db.chunks(u"bad.md"_s).isEmpty());
        const QHash<QString, FileStamp> stamps = db.fileStamps();
        QCOMPARE(QSet<QString>(stamps.keyBegin(), stamps.keyEnd()), (QSet<QString> { u"first.md"_s, u"second.md"_s }));
        QCOMPARE(db.chunks(u"second.md"_s).size(), 1);
        // The link was written before its target note was, which works because the two are matched
        // by key.
        QCOMPARE(db.backlinks({ u"second"_s }, 5).value(u"second"_s).size(), 1);
        QVERIFY(db.search(u"\"poison\""_s, 10).isEmpty());
        for (const QString &word : std::as_const(many))
            QVERIFY2(db.vocabulary().contains(word), qPrintable(word));
        QVERIFY(db.vocabulary().contains(u"fine"_s));

        // A stopped batch writes nothing more.
        std::stop_source stop;
        // The stop is requested before the call, so not even the first note may be written.
        stop.request_stop();
        QCOMPARE(db.insertNotes({ { note(u"late.md"_s, u"late"_s), at(0), 1 }, { note(u"later.md"_s, u"x"_s), at(0), 1 } },
                     stop.get_token()),
            0);
        QVERIFY(!db.fileStamps().contains(u"late.md"_s));
    }

    void readsOfLinkGraph()
    {
        ObsidianIndexDatabase db(m_file);
        // The index runs against age: l0 is ten days old and l6 four, so the newest four are l6,
        // l5, l4 and l3.
        for (int i = 0; i < 7; ++i)
            db.insertNote(note(u"links/l%1.md"_s.arg(i), u"points at [[Hub]]"_s), at(10 - i), 20);
        // Two notes in different folders share the key hub, and lookups by key have to return
        // both.
        db.insertNote(note(u"one/Hub.md"_s, u"hub one"_s), at(0), 7);
        db.insertNote(note(u"two/Hub.md"_s, u"hub two"_s), at(0), 7);
        const QList<VaultCandidate> back = db.backlinks({ u"hub"_s }, 4).value(u"hub"_s);
        QCOMPARE(back.size(), 4);
        QCOMPARE(back[0].chunk.path, u"links/l6.md"_s);
        QCOMPARE(back[3].chunk.path, u"links/l3.md"_s);
        // A limit of zero leaves the key itself out of the result instead of giving it an empty
        // list.
        QVERIFY(db.backlinks({ u"hub"_s }, 0).isEmpty());
        QCOMPARE(db.notes({ u"hub"_s }).value(u"hub"_s).size(), 2);
        QCOMPARE(db.paths(u"hub"_s, 5).size(), 2);
        // An empty key matches nothing, rather than every note.
        QVERIFY(db.paths(QString(), 5).isEmpty());
        QVERIFY(db.recentPaths(0).isEmpty());
        QCOMPARE(db.recentPaths(2).size(), 2);
    }

    void backlinksFollowRewritesRemovalsAndReopening()
    {
        const auto paths = [](const QList<VaultCandidate> &candidates) {
            QStringList found;
            for (const VaultCandidate &candidate : candidates)
                found.append(candidate.chunk.path);
            return found;
        };
        {
            ObsidianIndexDatabase db(m_file);
            // Here l0 is the oldest with ten days and l4 the newest with six.
            for (int i = 0; i < 5; ++i)
                db.insertNote(note(u"links/l%1.md"_s.arg(i), u"points at [[Hub]]"_s), at(10 - i), 20);
            db.insertNote(note(u"Hub.md"_s, u"hub"_s), at(0), 3);
            QCOMPARE(paths(db.backlinks({ u"hub"_s }, 2).value(u"hub"_s)), (QStringList { u"links/l4.md"_s, u"links/l3.md"_s }));
            // Written again, the oldest becomes the newest; removed, the newest is gone.
            db.insertNote(note(u"links/l0.md"_s, u"still points at [[Hub]]"_s), at(1), 24);
            // The rewritten l0 is one day old and moves to the front, and l3 drops out of the two
            // places.
            QCOMPARE(paths(db.backlinks({ u"hub"_s }, 2).value(u"hub"_s)), (QStringList { u"links/l0.md"_s, u"links/l4.md"_s }));
            db.removeFile(u"links/l4.md"_s);
            // With l4 gone, l2 moves up from beyond the earlier limit of two, so removal must not
            // just shorten a list already cut to size.
            QCOMPARE(paths(db.backlinks({ u"hub"_s }, 3).value(u"hub"_s)),
                (QStringList { u"links/l0.md"_s, u"links/l3.md"_s, u"links/l2.md"_s }));
        }
        // A fresh connection reads the same order from the file.
        ObsidianIndexDatabase reopened(m_file);
        QCOMPARE(paths(reopened.backlinks({ u"hub"_s }, 3).value(u"hub"_s)),
            (QStringList { u"links/l0.md"_s, u"links/l3.md"_s, u"links/l2.md"_s }));
        // The single hit has to carry the new time and text, not those of the first version of l0.
        const QList<VaultCandidate> newest = reopened.backlinks({ u"hub"_s }, 1).value(u"hub"_s);
        QCOMPARE(newest.size(), 1);
        QCOMPARE(newest.first().modifiedAt, at(1));
        QVERIFY(newest.first().chunk.text.contains(u"still points"_s));
    }

    void searchIsRankedAndBounded()
    {
        ObsidianIndexDatabase db(m_file);
        // This note has the word in its title and twice in its body, so it has to rank first.
        db.insertNote(note(u"t.md"_s, u"garden garden notes"_s, u"title: Garden"_s), at(0), 10);
        db.insertNote(note(u"b.md"_s, u"a garden once"_s), at(0), 10);
        // The porter tokenizer reduces gardening to garden, so this note matches as well and the
        // limit of two has something to cut off.
        db.insertNote(note(u"c.md"_s, u"gardening tips"_s), at(0), 10);
        const QList<VaultCandidate> found = db.search(u"\"garden\""_s, 2);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].chunk.path, u"t.md"_s);
        // Scores are positive and higher is better, the reverse of the rank FTS5 itself gives,
        // where better matches have lower numbers.
        QVERIFY(found[0].lexicalScore >= found[1].lexicalScore);
        QVERIFY(found[1].lexicalScore > 0);
        // Malformed expressions give nothing, never a throw.
        QVERIFY(db.search(u"\"unclosed"_s, 10).isEmpty());
        QVERIFY(db.search(u"AND OR NOT"_s, 10).isEmpty());
    }

    void statsCountNotesOnce()
    {
        ObsidianIndexDatabase db(m_file);
        db.insertNote(note(u"a.md"_s, u"root #solo"_s), at(0), 1);
        // Text this long keeps the three headings below in separate chunks, so one note carries
        // the same tag several times.
        const QString longText = QString(130, u'y');
        db.insertNote(note(u"x/b.md"_s, u"# One\n"_s + longText + u" #t\n# Two\n"_s + longText + u" #t\n# Three\n"_s
                                             + longText + u" #t"_s),
            at(0), 1);
        db.insertNote(note(u"x/y/c.md"_s, u"deep #t"_s), at(0), 1);
        const VaultStats stats = db.stats(12, 15);
        QCOMPARE(stats.noteCount, 3);
        // Folders count by their top level, so x/y/c.md goes under x. The note x/b.md counts once
        // despite its three chunks, which makes 2.
        QCOMPARE(stats.folders, (QList<VaultStats::Entry> { { u"x"_s, 2 }, { u"(vault root)"_s, 1 } }));
        // The tag t is counted for x/b.md and x/y/c.md, once each, and the more frequent tag comes
        // first.
        QCOMPARE(stats.tags, (QList<VaultStats::Entry> { { u"t"_s, 2 }, { u"solo"_s, 1 } }));
    }

    void vocabularyOutlivesRemovalUntilReset()
    {
        ObsidianIndexDatabase db(m_file);
        db.insertNote(note(u"w.md"_s, u"Foo_bar.baz, e-mail, mp3 and ab"_s), at(0), 1);
        // A joined word is kept whole and also in its parts. The e and ab are too short and mp3
        // contains a digit, while and stays because common words are not filtered here.
        QSet<QString> expected { u"foo_bar.baz"_s, u"foo"_s, u"bar"_s, u"baz"_s, u"e-mail"_s, u"mail"_s, u"and"_s };
        QCOMPARE(db.vocabulary(), expected);
        db.removeFile(u"w.md"_s);
        QVERIFY(db.chunks(u"w.md"_s).isEmpty());
        // Words are not tied to the notes they came from, so only reset clears them.
        QVERIFY(db.vocabulary().contains(u"foo"_s));
        db.reset();
        QVERIFY(db.vocabulary().isEmpty());
    }

    void vectorsNeedEightAndStandOut()
    {
        VaultFixtures::EmbeddingScope scope(std::make_shared<VaultFixtures::ClusteredTable>());
        ObsidianIndexDatabase db(m_file);
        // Binding comes before the inserts, because binding a different number empties the stored
        // vectors.
        db.bindEmbedding(7);
        // Each entry is about a different subject, so just the first one lies near the gardening
        // words of the query.
        const QStringList topics { u"garden tomato compost"_s, u"invoice budget ledger"_s, u"guitar chord melody"_s,
            u"hiking trail summit"_s, u"python compiler debugger"_s, u"recipe oven flour"_s,
            u"travel flight airport"_s, u"sleep dream pillow"_s };
        for (int i = 0; i < 7; ++i)
            db.insertNote(note(u"n%1.md"_s.arg(i), topics[i]), at(0), 10);
        const auto query = ObsidianIndex::embeddingVector(u"seedling harvest"_s);
        QVERIFY(query);
        QCOMPARE(db.vectorCount(), 7);
        // Seven vectors are too few to tell what stands out, so even the matching note is not
        // returned.
        QVERIFY(db.semanticCandidates(*query, 12, 1.5).isEmpty());
        // The eighth note adds nothing to the subject of the query, but it brings the number of
        // vectors up to the minimum.
        db.insertNote(note(u"n7.md"_s, topics[7]), at(0), 10);
        const QList<VaultCandidate> found = db.semanticCandidates(*query, 12, 1.5);
        QCOMPARE(found.size(), 1);
        // The query shares no word with this note, so the match can only come from the vectors.
        QCOMPARE(found[0].chunk.path, u"n0.md"_s);
        QVERIFY(found[0].semanticStandout >= 1.5);
        // Hits found by vector alone carry no text score.
        QCOMPARE(found[0].lexicalScore, 0.0);
    }

    // Similarities are summed eight notes at a time: a note after the last whole eight stands out as well.
    void vectorPastTheLastEightStandsOut()
    {
        VaultFixtures::EmbeddingScope scope(std::make_shared<VaultFixtures::ClusteredTable>());
        ObsidianIndexDatabase db(m_file);
        db.bindEmbedding(7);
        // These nine fill the first group of eight and one place of the next. The garden note
        // becomes the tenth and is left to the code that handles the rest.
        const QStringList others { u"invoice budget ledger"_s, u"guitar chord melody"_s, u"hiking trail summit"_s,
            u"python compiler debugger"_s, u"recipe oven flour"_s, u"travel flight airport"_s,
            u"sleep dream pillow"_s, u"invoice ledger"_s, u"guitar melody"_s };
        for (int i = 0; i < others.size(); ++i)
            db.insertNote(note(u"n%1.md"_s.arg(i), others[i]), at(0), 10);
        db.insertNote(note(u"z-garden.md"_s, u"garden tomato compost"_s), at(0), 10);
        const auto query = ObsidianIndex::embeddingVector(u"seedling harvest"_s);
        QVERIFY(query);
        const QList<VaultCandidate> found = db.semanticCandidates(*query, 12, 1.5);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].chunk.path, u"z-garden.md"_s);
    }

    void anotherTableEmptiesVectorsAndStalesStamps()
    {
        VaultFixtures::EmbeddingScope scope(std::make_shared<VaultFixtures::ClusteredTable>(7));
        ObsidianIndexDatabase db(m_file);
        db.bindEmbedding(7);
        db.insertNote(note(u"g.md"_s, u"garden tomato"_s), at(0), 10);
        QCOMPARE(db.vectorCount(), 1);
        // Binding the same number again must keep the vectors, or each start would force all notes
        // to be read again.
        db.bindEmbedding(7);
        QCOMPARE(db.vectorCount(), 1);
        QCOMPARE(db.fileStamps().value(u"g.md"_s).modifiedAt, at(0));
        db.bindEmbedding(9);
        QCOMPARE(db.vectorCount(), 0);
        // The stamp is now more than ten years older than the note, so a crawl sees a difference
        // and reads it again to make a new vector. The note's row itself stays.
        QVERIFY(db.fileStamps().value(u"g.md"_s).modifiedAt < at(3650));
    }

    void embeddingVector_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("present");
        // No word is left to look up, so there is no vector at all rather than one of zeros.
        QTest::newRow("stop and short words only") << u"the and of it 42 was"_s << false;
        QTest::newRow("unknown words") << u"zebra quantum"_s << false;
        QTest::newRow("known words") << u"The garden and the tomato"_s << true;
    }
    void embeddingVector()
    {
        QFETCH(QString, text);
        QFETCH(bool, present);
        // The table is handed over directly here, so the result does not depend on one installed
        // for the whole process.
        const VaultFixtures::ClusteredTable table;
        const auto vector = ObsidianIndex::embeddingVector(text, &table);
        QCOMPARE(vector.has_value(), present);
        if (vector) {
            QCOMPARE(int(vector->size()), 8);
            double length = 0;
            for (float f : *vector)
                length += double(f) * f;
            // Vectors are scaled to length 1, which lets a plain dot product serve as the cosine
            // similarity. The tolerance covers float rounding.
            QVERIFY(std::abs(std::sqrt(length) - 1.0) < 1e-6);
        }
    }

    void embeddingWordsAndVectorText()
    {
        // A hyphenated word stays in one piece even with common words inside it, while the number
        // and the two-letter word are dropped.
        QCOMPARE(ObsidianIndex::embeddingWords(u"state-of-the-art tools, 2024 ok"_s),
            (QStringList { u"state-of-the-art"_s, u"tools"_s }));
        // The word begins at character 1200, so a length limit cuts it down to nothing usable and
        // the list stays empty.
        QCOMPARE(ObsidianIndex::embeddingWords(QString(1199, u' ') + u"abcdef"_s), QStringList());
        ObsidianNote n = note(u"Plan.md"_s, u"A"_s);
        // The chunks are replaced by hand to fix tags and texts exactly, without depending on how
        // the parser splits a note.
        n.chunks = { { u"Plan.md"_s, u"Plan"_s, {}, u"A"_s, { u"work/alpha"_s, u"beta"_s }, {} },
            { u"Plan.md"_s, u"Plan"_s, {}, u"B"_s, {}, {} } };
        // Title, tags and chunk texts are joined in that order. The tags come out sorted, with the
        // slash of a nested one turned into a space.
        QCOMPARE(ObsidianIndex::vectorText(n), u"Plan. beta work alpha. A B"_s);
        const std::vector<float> v { 1.5f, -2.0f };
        // Two floats take 8 bytes, and the 2 bytes behind them are too few for a third and are
        // ignored. In the same way 3 bytes alone give an empty list.
        QCOMPARE(ObsidianIndex::floats(ObsidianIndex::vectorData(v) + "xy"), v);
        QVERIFY(ObsidianIndex::floats("abc").empty());
    }

private:
    // The folder lives as long as the test object, so files from earlier tests stay until the end
    // of the run. That is why their names must differ.
    QTemporaryDir m_dir;
    QString m_file;
    int m_counter = 0;
};

QTEST_GUILESS_MAIN(ObsidianIndexTest)
#include "obsidianindextest.moc"
