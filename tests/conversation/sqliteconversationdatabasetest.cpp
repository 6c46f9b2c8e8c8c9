// The conversation database on a real SQLite file: sealing, lists, projects and the paged search.
#include "conversation/SQLiteConversationDatabase.h"

#include "ConversationTestSupport.h"
#include "account/AtRestEnvelope.h"
#include "conversation/ConversationSearchIndex.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <QtCore/QScopeGuard>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace ConversationTestSupport;

// Exercises the conversation database through its public tasks against a real file on disk, with
// run() driving each task to its result. A test saves sessions, reads them back through the lists,
// the project query or the search, and compares ids in newest-first order. Where the stored form
// matters, it closes the database and reads the file with plain SQLite or as raw bytes. Further
// database objects on the same path and key stand for the next launch. Search is checked both as
// an answer from the file and as the opened rows held in memory, including while those are still
// being opened.
class SQLiteConversationDatabaseTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set anew by init(); tests use it to open the same file a second time, raw or through another
    // database object.
    QString m_path;
    // Kept beside the database because the rows can only be read back by an object holding the
    // same key.
    std::optional<AtRestKey> m_key;
    // A pointer so that a test can close the file midway with reset(), before it looks at the
    // bytes or opens the file as the next launch would.
    std::unique_ptr<SQLiteConversationDatabase> m_db;

    // Must not be called after a test has reset m_db, as it dereferences the pointer unchecked.
    SQLiteConversationDatabase &db() { return *m_db; }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, while m_dir lives as long as
    // the test object. The millisecond in the folder name keeps rows of earlier tests out of the
    // next one.
    void init()
    {
        // The folder does not exist yet and most tests never create it, so their first save also
        // shows that the database makes it.
        m_path = m_dir.filePath(
            u"db-%1/conversations.sqlite3"_s.arg(QString::number(QDateTime::currentMSecsSinceEpoch())));
        m_key = randomKey();
        m_db
            = std::make_unique<SQLiteConversationDatabase>(m_path, SQLiteConversationDatabase::Sealer::withKey(*m_key));
    }
    void cleanup() { m_db.reset(); }

    void savesSealedAndReplacesByID()
    {
        ChatSession first = session(u"a"_s, u"Secret title"_s, 10, u"private words"_s);
        // Equality of whole sessions is checked below, so the display part of a message has to
        // survive the round trip along with its content.
        first.messages[1].display = StoredTurnDisplay { u"answer"_s, u"Model"_s, {}, {}, {}, {}, {}, 1, {}, 2.5, {} };
        QVERIFY(run(db().save(first)));
        QCOMPARE(run(db().recentSessions(10)), QList<ChatSession> { first });

        // Same id, but a new title, time and project. The time must be replaced too: at 20 the row
        // sorts before b at 15, while the old 10 would leave it behind b.
        ChatSession second = session(u"a"_s, u"Second"_s, 20);
        second.projectID = u"p1"_s;
        QVERIFY(run(db().save(second)));
        QVERIFY(run(db().save(session(u"b"_s, u"Other"_s, 15))));
        QCOMPARE(ids(run(db().recentSessions(10))), (QStringList { u"a"_s, u"b"_s }));
        QCOMPARE(run(db().recentSessions(10)).first(), second);
        QCOMPARE(ids(run(db().recentSessions(1))), QStringList { u"a"_s });

        m_db.reset();
        SQLite::Database raw(m_path.toStdString());
        // Read without the sealer to see what is really stored: title and messages carry the
        // envelope prefix, while model and project ids stay in clear text.
        SQLite::Statement rows(raw, "SELECT title, messages_json, model_id, project_id FROM conversations ORDER BY id");
        QVERIFY(rows.executeStep());
        const QString title = QString::fromStdString(rows.getColumn(0).getString());
        QVERIFY(title.startsWith(u"enc1:"_s));
        QVERIFY(QString::fromStdString(rows.getColumn(1).getString()).startsWith(u"enc1:"_s));
        QCOMPARE(QString::fromStdString(rows.getColumn(2).getString()), u"model-a"_s);
        QCOMPARE(QString::fromStdString(rows.getColumn(3).getString()), u"p1"_s);
        QVERIFY(rows.executeStep());
        // Row b was saved without a project, which is stored as NULL.
        QVERIFY(rows.getColumn(3).isNull());
    }

    void projectsAndDeletion()
    {
        QVERIFY(run(db().save(session(u"a"_s, u"A"_s, 1, u"x"_s, u"p"_s))));
        QVERIFY(run(db().save(session(u"b"_s, u"B"_s, 2, u"x"_s, u"q"_s))));
        QVERIFY(run(db().save(session(u"c"_s, u"C"_s, 3, u"x"_s, u"p"_s))));
        QVERIFY(run(db().save(session(u"d"_s, u"D"_s, 4))));
        // Both rows of project p, newest first: c at 3, then a at 1. Row b belongs to q and d to
        // no project.
        QCOMPARE(ids(run(db().projectSessions(u"p"_s, 40))), (QStringList { u"c"_s, u"a"_s }));
        QCOMPARE(ids(run(db().projectSessions(u""_s, 40))), QStringList {});

        run(db().remove(u"c"_s));
        // Removing an unknown id changes nothing; the three other rows are still listed.
        run(db().remove(u"missing"_s));
        QCOMPARE(ids(run(db().recentSessions(40))), (QStringList { u"d"_s, u"b"_s, u"a"_s }));
        run(db().deleteAll());
        QCOMPARE(run(db().recentSessions(40)), QList<ChatSession> {});
    }

    // The expected ids are in result order, newest first, for the rows a, b and c saved at times
    // 1, 2 and 3.
    void searchMatchesTitlesAndMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // White space around a query is trimmed; when nothing is left, the search gives the recent
        // list instead of no rows.
        QTest::newRow("blank is the recent list") << u"  \n\t "_s << QStringList { u"c"_s, u"b"_s, u"a"_s };
        // Trimmed and compared without regard to case: it hits the title of a and a message of c.
        QTest::newRow("capitals find title and message") << u" BUDGET\n"_s << QStringList { u"c"_s, u"a"_s };
        QTest::newRow("quote inside a message") << u"say \"hi\""_s << QStringList { u"b"_s };
        QTest::newRow("display text is not searched") << u"hidden display"_s << QStringList {};
        // The query is matched literally, so neither the wildcard nor the quote has any effect.
        QTest::newRow("SQL text is just text") << u"%' OR 1=1 --"_s << QStringList {};
        QTest::newRow("JSON keys are not content") << u"role"_s << QStringList {};
    }
    void searchMatchesTitlesAndMessages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QVERIFY(run(db().save(session(u"a"_s, u"The budget plan"_s, 1))));
        ChatSession b = session(u"b"_s, u"Greeting"_s, 2, u"Then say \"hi\" to them"_s);
        b.messages[1].display = StoredTurnDisplay { u"hidden display"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} };
        QVERIFY(run(db().save(b)));
        QVERIFY(run(db().save(session(u"c"_s, u"Numbers"_s, 3, u"What about the Budget?"_s))));
        QCOMPARE(ids(run(db().search(text, 40))), found);
        // A limit of 0 gives an empty list although two rows match.
        QCOMPARE(run(db().search(u"budget"_s, 0)), QList<ChatSession> {});
    }

    void searchPagesPastUnreadableRows()
    {
        // 450 rows, the oldest the only match, and one row sealed under another key on the first page.
        for (int i = 0; i < 450; ++i)
            QVERIFY(run(db().save(session(u"s%1"_s.arg(i), i == 0 ? u"needle"_s : u"hay"_s, i))));
        // A second object on the same file with another key leaves a row that db() cannot unseal.
        SQLiteConversationDatabase other(m_path, SQLiteConversationDatabase::Sealer::withKey(randomKey()));
        QVERIFY(run(other.save(session(u"foreign"_s, u"needle too"_s, 400))));
        // A plain row (no envelope) reads back unchanged.
        {
            SQLite::Database raw(m_path.toStdString(), SQLite::OPEN_READWRITE);
            // The values are given by position, so this statement depends on the table having
            // exactly these seven columns in this order.
            SQLite::Statement insert(raw, "INSERT INTO conversations VALUES (?, ?, ?, ?, ?, ?, NULL)");
            insert.bind(1, "plain");
            insert.bind(2, "Plain needle");
            insert.bind(3, StoredMessage::payload(session(u"x"_s, u"x"_s, 0).messages).toStdString());
            insert.bind(4, "m");
            // Time is stored as seconds with a fraction. At 300.5 this row falls between s300 and
            // s301, well past the newest rows.
            insert.bind(5, 1767225600.0 + 300.5);
            insert.bind(6, 2);
            insert.exec();
        }

        const QList<ChatSession> found = run(db().search(u"NEEDLE"_s, 40));
        // The foreign row also has a matching title, but it cannot be unsealed and is passed over;
        // the search goes on down to s0, the very oldest.
        QCOMPARE(ids(found), (QStringList { u"plain"_s, u"s0"_s }));
        QCOMPARE(found.first().title, u"Plain needle"_s);
        // The half second must not be lost in the conversion: 1767225900.5 seconds become
        // 1767225900500 milliseconds.
        QCOMPARE(found.first().startedAt.toMSecsSinceEpoch(), (1767225600LL + 300) * 1000 + 500);
        QVERIFY(!ids(run(db().recentSessions(1000))).contains(u"foreign"_s));
        // The 450 saved rows and the plain one. One unreadable row is left out without failing the
        // whole list.
        QCOMPARE(run(db().recentSessions(1000)).size(), 451);

        const QList<ChatSession> newest = run(db().search(u"hay"_s, 40));
        QCOMPARE(newest.size(), 40);
        QCOMPARE(newest.first().id, u"s449"_s);
        // Forty rows counted down from s449 end at s410, so the limit keeps the newest matches.
        QCOMPARE(newest.last().id, u"s410"_s);
    }

    void damagedFileIsSetAsideAndANewOneStarted_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("not a database") << QByteArray("this is not an SQLite file at all").repeated(200);
        // A real header whose page size field is nonsense.
        QByteArray header("SQLite format 3\0", 16);
        // The lengths are passed explicitly because the data contains zero bytes, which would
        // otherwise end the literal. The two bytes give a page size of 3, and SQLite needs a power
        // of two of at least 512. The filler brings the total to 4096 bytes.
        header += QByteArray("\x00\x03", 2) + QByteArray(4096 - 18, '\x7f');
        QTest::newRow("damaged header") << header;
    }
    void damagedFileIsSetAsideAndANewOneStarted()
    {
        QFETCH(QByteArray, header);
        // Nothing has opened the database yet, so the test has to make the folder before it can
        // plant the bad files.
        QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        for (const QString &suffix : { QString(), u"-wal"_s }) {
            QFile file(m_path + suffix);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(header);
        }
        // The first save meets the damaged file. It has to succeed all the same, written to a new
        // database in the old one's place.
        QVERIFY(run(db().save(session(u"a"_s, u"After"_s, 1))));
        QCOMPARE(ids(run(db().recentSessions(10))), QStringList { u"a"_s });

        const QFileInfo info(m_path);
        // Sorted by name, the copy of the main file comes first, since its name is the beginning
        // of the name of its log.
        const QStringList aside
            = info.dir().entryList({ info.fileName() + u".unreadable-*"_s }, QDir::Files, QDir::Name);
        QVERIFY2(aside.size() >= 2, qPrintable(aside.join(u", "_s)));
        // The copy and its write-ahead log keep one name, so SQLite would read them together.
        QVERIFY(aside.contains(aside.first() + u"-wal"_s));
        QFile kept(info.dir().filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The damaged file is kept byte for byte, not repaired or cut short.
        QCOMPARE(kept.readAll(), header);

        // The next launch opens the new file as it is.
        m_db.reset();
        SQLiteConversationDatabase again(m_path, SQLiteConversationDatabase::Sealer::withKey(*m_key));
        QCOMPARE(ids(run(again.recentSessions(10))), QStringList { u"a"_s });
        // The same number of set-aside files as before shows that the second opening found nothing
        // to set aside.
        QCOMPARE(info.dir().entryList({ info.fileName() + u".unreadable-*"_s }, QDir::Files).size(), aside.size());
    }

    // Without a key a save reports waitingForKey, not failed, so a caller can tell that trying
    // later may help. The same object then saves as soon as the key is there, without being built
    // again.
    void noKeyIsToldApartFromAFailure()
    {
        std::atomic<bool> keyThere = false;
        SQLiteConversationDatabase::Sealer sealer = SQLiteConversationDatabase::Sealer::withKey(*m_key);
        // Captured by reference, so keyThere has to be declared before the database that holds
        // this callback and thus outlive it.
        sealer.hasKey = [&keyThere] { return keyThere.load(); };
        SQLiteConversationDatabase locked(m_path, sealer);
        QCOMPARE(run(locked.save(session(u"a"_s, u"A"_s, 1))).outcome, ConversationSaveOutcome::waitingForKey);
        keyThere = true;
        QCOMPARE(run(locked.save(session(u"a"_s, u"A"_s, 1))).outcome, ConversationSaveOutcome::saved);
    }

    // The texts are matched as QString::toLower and contains() match them, title and each message on
    // its own: a query never runs from one into the next.
    void searchMatchesEachTextOnItsOwn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("accented capitals") << u"ÉCOLE"_s << QStringList { u"u"_s };
        QTest::newRow("Greek capitals") << u"ΑΘΉΝΑ"_s << QStringList { u"u"_s };
        QTest::newRow("emoji") << u"🙂 ok"_s << QStringList { u"u"_s };
        // Very short queries work too: this one occurs only inside "apple".
        QTest::newRow("two characters") << u"pp"_s << QStringList { u"t"_s };
        QTest::newRow("one character") << u"Q"_s << QStringList { u"q"_s };
        // Row t holds "apple" and then "banana" as separate messages. Searching them as one joined
        // text would wrongly match here, and the next two rows rule out a line break or the title
        // as the joint.
        QTest::newRow("across two messages") << u"applebanana"_s << QStringList {};
        QTest::newRow("across two messages, line break") << u"apple\nbanana"_s << QStringList {};
        QTest::newRow("across title and message") << u"fruitapple"_s << QStringList {};
        QTest::newRow("whole message") << u"banana"_s << QStringList { u"t"_s };
        // Trimming touches only the ends of a query; a line break inside it has to match the one
        // in the message.
        QTest::newRow("inner line break kept") << u"two\nlines"_s << QStringList { u"q"_s };
    }
    void searchMatchesEachTextOnItsOwn()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        ChatSession fruit = session(u"t"_s, u"Fruit"_s, 1, u"apple"_s);
        // Replaces the second message, so that the two messages of this session are known words in
        // a known order.
        fruit.messages[1].content = u"banana"_s;
        QVERIFY(run(db().save(fruit)));
        QVERIFY(run(db().save(session(u"u"_s, u"L'École"_s, 2, u"Αθήνα, 🙂 OK"_s))));
        QVERIFY(run(db().save(session(u"q"_s, u"Quiz"_s, 3, u"two\nlines"_s))));
        QCOMPARE(ids(run(db().search(text, 40))), found);
    }

    // After the first search has opened the rows, saves, replacements and deletions show at once.
    void searchFollowsLaterWrites()
    {
        QVERIFY(run(db().save(session(u"a"_s, u"Apple pie"_s, 1))));
        QVERIFY(run(db().save(session(u"b"_s, u"Pear"_s, 2))));
        QCOMPARE(ids(run(db().search(u"apple"_s, 40))), QStringList { u"a"_s });
        // The search before has already opened everything, so both counts equal the two rows on
        // file.
        const SearchPreparation::State state = db().prepareSearch()->state();
        QVERIFY(state.started && state.ready);
        QCOMPARE(state.opened, 2);
        QCOMPARE(state.total, 2);

        QVERIFY(run(db().save(session(u"c"_s, u"Lunch"_s, 3, u"an apple a day"_s))));
        QCOMPARE(ids(run(db().search(u"apple"_s, 40))), (QStringList { u"c"_s, u"a"_s }));
        // A replacement has to take the old text out of the opened rows as well as put the new one
        // in: a no longer answers to "apple" but does to "plum".
        QVERIFY(run(db().save(session(u"a"_s, u"Plum"_s, 4))));
        QCOMPARE(ids(run(db().search(u"apple"_s, 40))), QStringList { u"c"_s });
        QCOMPARE(ids(run(db().search(u"plum"_s, 40))), QStringList { u"a"_s });
        run(db().remove(u"c"_s));
        QCOMPARE(ids(run(db().search(u"apple"_s, 40))), QStringList {});
        run(db().deleteAll());
        QCOMPARE(ids(run(db().search(u"plum"_s, 40))), QStringList {});
        // After deleteAll() the opened rows are empty but still in use, and a new save shows up in
        // them.
        QVERIFY(run(db().save(session(u"d"_s, u"Apple again"_s, 5))));
        QCOMPARE(ids(run(db().search(u"apple"_s, 40))), QStringList { u"d"_s });
    }

    // A while after the history screen closed, the opened rows are dropped; writes meanwhile reach
    // the file, and the next search opens the rows again and finds what is on file. Opening the
    // screen again before the delay keeps them.
    void closedSearchIsDroppedAndOpensAgain()
    {
        QVERIFY(run(db().save(session(u"a"_s, u"Apple pie"_s, 1))));
        QCOMPARE(ids(run(db().search(u"apple"_s, 40))), QStringList { u"a"_s });
        SearchPreparation *preparation = db().prepareSearch();
        db().closeSearch(std::chrono::milliseconds(50));
        // Asking for the search again within the 50 milliseconds cancels the pending drop. The
        // wait of 150 is well past the delay, so a drop that was not cancelled would show.
        db().prepareSearch();
        QTest::qWait(150);
        QVERIFY(preparation->state().ready);

        db().closeSearch(std::chrono::milliseconds(0));
        // Polled, because the drop may come only after closeSearch() has returned, even with no
        // delay.
        QTRY_VERIFY(!preparation->state().started);
        // The opened rows are gone at this point, so these two writes can be found later only by
        // way of the file.
        QVERIFY(run(db().save(session(u"b"_s, u"Apple tart"_s, 2))));
        run(db().remove(u"a"_s));
        QCOMPARE(ids(run(db().search(u"APPLE"_s, 40))), QStringList { u"b"_s });
        QVERIFY(preparation->state().ready);
        // Only b is opened, since a was removed from the file while the search was closed.
        QCOMPARE(preparation->state().opened, 1);
    }

    // Writes queued while the rows are being opened win over what the opening read (however the
    // threads interleave), and a fresh database object (the next launch) finds the same.
    void writesDuringTheOpeningAreKept()
    {
        for (int i = 0; i < 300; ++i)
            QVERIFY(run(db().save(session(u"r%1"_s.arg(i), u"old %1"_s.arg(i), i))));
        db().prepareSearch();
        // A QCoro task starts when it is called, not when it is awaited. The three writes are
        // therefore under way while the rows are being opened, and are awaited only afterwards.
        auto first = db().save(session(u"r10"_s, u"new ten"_s, 10));
        auto second = db().remove(u"r20"_s);
        auto third = db().save(session(u"r300"_s, u"new three hundred"_s, 300));
        QVERIFY(run(std::move(first)));
        run(std::move(second));
        QVERIFY(run(std::move(third)));
        const QStringList expectedNew { u"r300"_s, u"r10"_s };
        QCOMPARE(ids(run(db().search(u"NEW"_s, 40))), expectedNew);
        // Titles starting with "old 2" are 2, 20 to 29 and 200 to 299, which makes 111; r20 was
        // removed, leaving 110.
        QCOMPARE(run(db().search(u"old 2"_s, 1000)).size(), 110);
        QVERIFY(!ids(run(db().search(u"old"_s, 1000))).contains(u"r10"_s));

        SQLiteConversationDatabase nextLaunch(m_path, SQLiteConversationDatabase::Sealer::withKey(*m_key));
        QCOMPARE(ids(run(nextLaunch.search(u"new"_s, 40))), expectedNew);
        // Of the 300 old rows, r10 was renamed and r20 removed; r300 never had an old title.
        QCOMPARE(run(nextLaunch.search(u"old"_s, 1000)).size(), 298);
    }

    // The rows a search answers from memory are the rows on file, messages left out, whether the
    // opening read them or a later save, rename or deletion put them; a picked row opens whole.
    void searchRowsAreTheRowsOnFile()
    {
        const auto withoutMessages = [](QList<ChatSession> sessions) {
            for (ChatSession &s : sessions)
                s.messages.clear();
            return sessions;
        };
        // Compares the answer from memory with the one from the file. A failed QCOMPARE in here
        // returns only from the lambda, so each caller has to check currentTestFailed() and leave
        // the test itself.
        const auto sameRows = [&](SQLiteConversationDatabase &database, int count) {
            const QList<ChatSession> rows = run(database.searchRows(u"TRIP"_s, 40));
            const QList<ChatSession> onFile = run(database.search(u"trip"_s, 40));
            QCOMPARE(rows.size(), count);
            QCOMPARE(rows, withoutMessages(onFile));
            for (const ChatSession &row : rows)
                QVERIFY(row.messages.isEmpty());
            // Rows come without messages, so opening a picked one has to fetch the whole session
            // by its id.
            const std::optional<ChatSession> picked = run(database.sessionWithID(onFile.first().id));
            QVERIFY(picked);
            QCOMPARE(*picked, onFile.first());
        };
        // The lone surrogate has no valid UTF-8 form and cannot be expected to come back
        // unchanged. That is why the two reads are compared with each other and not with this
        // session.
        ChatSession odd = session(u"odd"_s, u"Trip \U0001F642 "_s + QChar(0xD800) + u" end"_s, 5, u"x"_s, u""_s);
        // Milliseconds and an offset of one hour from UTC, so that both ways of reading must agree
        // on more than whole UTC seconds.
        odd.startedAt = QDateTime::fromMSecsSinceEpoch(1767225600123, QTimeZone(3600));
        odd.messageCount = 7;
        odd.messages[1].display = StoredTurnDisplay { u"answer"_s, u"Model"_s, {}, {}, {}, {}, {}, 1, {}, 2.5, {} };
        QVERIFY(run(db().save(session(u"a"_s, u"Trip to Porto"_s, 1, u"hello"_s, u"p1"_s))));
        QVERIFY(run(db().save(session(u"b"_s, u"Other"_s, 2, u"a trip by train"_s))));
        // Row a matches by its title and b by a message.
        sameRows(db(), 2);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(run(db().save(odd)));
        QVERIFY(run(db().save(session(u"c"_s, u"Trip home"_s, 8))));
        sameRows(db(), 4);
        if (QTest::currentTestFailed())
            return;
        // Same id with a new title, project and time. At 9 it moves ahead of c at 8, so the search
        // limited to one row must return it.
        ChatSession renamed = session(u"a"_s, u"Trip to Lisbon"_s, 9, u"hello"_s, u"p2"_s);
        QVERIFY(run(db().save(renamed)));
        QCOMPARE(run(db().searchRows(u"trip"_s, 1)).first().title, u"Trip to Lisbon"_s);
        sameRows(db(), 4);
        if (QTest::currentTestFailed())
            return;
        run(db().remove(u"b"_s));
        sameRows(db(), 3);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!run(db().sessionWithID(u"b"_s)));

        SQLiteConversationDatabase nextLaunch(m_path, SQLiteConversationDatabase::Sealer::withKey(*m_key));
        sameRows(nextLaunch, 3);
        // The rows kept up to date through the writes equal those a new object opens from the
        // file.
        QCOMPARE(run(nextLaunch.searchRows(u"trip"_s, 40)), run(db().searchRows(u"trip"_s, 40)));
    }

    // A search asked for after a save (before it ran) finds what the save wrote.
    void searchRowsFollowWritesAskedForBefore()
    {
        QVERIFY(run(db().save(session(u"a"_s, u"Kiwi"_s, 1))));
        QCOMPARE(ids(run(db().searchRows(u"kiwi"_s, 40))), QStringList { u"a"_s });
        // The tasks are kept, not awaited, so that the search below is asked for while the saves
        // may still be pending.
        std::vector<QCoro::Task<SQLiteConversationDatabase::SaveResult>> saves;
        for (int i = 0; i < 50; ++i)
            saves.push_back(db().save(session(u"n%1"_s.arg(i), u"Kiwi %1"_s.arg(i), 10 + i)));
        auto removal = db().remove(u"a"_s);
        auto found = db().searchRows(u"kiwi"_s, 1);
        // The newest save, n49 at time 59, must be the one row returned; a search that overtook
        // the writes would give an earlier row.
        QCOMPARE(ids(run(std::move(found))), QStringList { u"n49"_s });
        for (auto &save : saves)
            QVERIFY(run(std::move(save)));
        run(std::move(removal));
        QVERIFY(!ids(run(db().searchRows(u"kiwi"_s, 100))).contains(u"a"_s));
    }

    // A search while the rows are still being opened answers at once from the newest ones opened
    // so far: the first rows of the whole answer, complete only once they reach the limit. A
    // conversation written meanwhile shows then only if it is newer than what has been opened.
    void searchWhileOpeningGivesTheFirstRows()
    {
        constexpr int rows = 3 * int(ConversationSearchIndex::chunkRows);
        for (int i = 0; i < rows; ++i)
            QVERIFY(run(db().save(session(u"r%1"_s.arg(i), i % 8 == 0 ? u"match %1"_s.arg(i) : u"other"_s, i))));
        const QList<ChatSession> whole = run(db().searchRows(u"match"_s, 100));
        // One row in eight matches, starting with r0. The count is exact only if chunkRows is a
        // multiple of 8, and with the two rows added later the matches must stay within the limit
        // of 100 used here and below.
        QCOMPARE(whole.size(), rows / 8);

        // One thread: its first chunk opens, then it waits at the next row's title.
        std::mutex mutex;
        std::condition_variable gateChanged;
        bool gateOpen = false;
        int calls = 0;
        const AtRestKey key = *m_key;
        // A separate index on the same file, with its own function for unsealing, so that the test
        // can stop the opening at a chosen row.
        ConversationSearchIndex index(
            m_path,
            [&](QByteArrayView column) {
                std::unique_lock lock(mutex);
                // Each row takes two calls, one for the title and one for the messages, so the
                // first call past twice chunkRows belongs to the second chunk. Waiting releases
                // the mutex, which lets openGate() take it.
                if (++calls > 2 * int(ConversationSearchIndex::chunkRows))
                    gateChanged.wait(lock, [&] { return gateOpen; });
                return AtRestEnvelope::openUtf8(column, key);
            },
            1);
        const auto openGate = [&] {
            std::lock_guard lock(mutex);
            gateOpen = true;
            gateChanged.notify_all();
        };
        // A failing check returns early, with the worker perhaps still waiting. The guard is
        // declared after the index, so it opens the gate before the index is destroyed.
        const auto opened = qScopeGuard(openGate);
        // Before start() there is nothing to find, and the empty answer is marked as not complete.
        QCOMPARE(index.findSoFar(u"match"_s, 40), (FoundRows { {}, false }));
        index.start();
        QTRY_VERIFY(!index.findSoFar(u"match"_s, 40).rows.isEmpty());

        const FoundRows first = index.findSoFar(u"match"_s, 40);
        QVERIFY(!first.complete);
        // Opening begins with the newest rows, so the matches known so far are those in the last
        // chunkRows numbers.
        int newest = 0;
        for (int i = rows - int(ConversationSearchIndex::chunkRows); i < rows; ++i)
            newest += i % 8 == 0 ? 1 : 0;
        QCOMPARE(first.rows, whole.mid(0, newest));
        // With the limit at 2 the opened rows already fill the answer. Rows opened later are older
        // and cannot change it, so it counts as complete.
        QCOMPARE(index.findSoFar(u"match"_s, 2), (FoundRows { whole.mid(0, 2), true }));
        // Unlike findSoFar(), this gives no answer at all until everything is opened.
        QVERIFY(!index.findIfReady(u"match"_s, 40));

        // Later than all the saved rows, so it belongs at the front of the answer at once. The one
        // put next, at time 5, is older than what has been opened and must stay hidden, or the
        // partial answer would skip the matches in between.
        index.put(session(u"new"_s, u"match new"_s, 10 * rows), 10 * rows);
        index.put(session(u"old"_s, u"match old"_s, 5), 10 * rows + 1);
        QCOMPARE(ids(index.findSoFar(u"match"_s, 40).rows).first(), u"new"_s);
        QVERIFY(!ids(index.findSoFar(u"match"_s, 40).rows).contains(u"old"_s));

        openGate();
        QStringList expected = ids(whole);
        expected.prepend(u"new"_s);
        // Time 5 lies between r8 and r0, which puts the row just before the last one.
        expected.insert(expected.size() - 1, u"old"_s);
        // Called right after the gate opens, this has to wait for the remaining chunks to give the
        // whole answer.
        QCOMPARE(ids(index.find(u"match"_s, 100)), expected);
        const FoundRows done = index.findSoFar(u"match"_s, 100);
        QVERIFY(done.complete);
        QCOMPARE(ids(done.rows), expected);
    }

    // What the search opened stays in memory: no file in the folder holds a word of a sealed title.
    void openedTextIsNotWritten()
    {
        QVERIFY(run(db().save(session(u"a"_s, u"Zanzibar itinerary"_s, 1, u"quokka sightings"_s))));
        QCOMPARE(ids(run(db().search(u"zanzibar"_s, 40))), QStringList { u"a"_s });
        QCOMPARE(ids(run(db().search(u"quokka"_s, 40))), QStringList { u"a"_s });
        // Saved after the rows were opened, so the update of the opened rows is covered as well as
        // the opening.
        QVERIFY(run(db().save(session(u"b"_s, u"Zanzibar return"_s, 2))));
        // Closed first, so that the scan sees the files as the database leaves them.
        m_db.reset();
        QStringList files;
        QDirIterator it(QFileInfo(m_path).absolutePath(), QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Lowered so that the capital in the saved titles cannot hide a match.
            const QByteArray bytes = file.readAll().toLower();
            QVERIFY2(!bytes.contains("zanzibar") && !bytes.contains("quokka"), qPrintable(file.fileName()));
            files.append(QFileInfo(file).fileName());
        }
        // Makes sure the loop really looked at the database; an empty folder would pass the checks
        // above.
        QVERIFY(files.contains(u"conversations.sqlite3"_s));
    }

    void unopenableFileDoesNothing()
    {
        // Creates a directory under the database's own name, which SQLite cannot open as a file.
        // Saves then report failed, reads give empty lists, and deleteAll() simply returns.
        QVERIFY(QDir().mkpath(m_dir.filePath(u"blocked/conversations.sqlite3"_s)));
        SQLiteConversationDatabase blocked(
            m_dir.filePath(u"blocked/conversations.sqlite3"_s), SQLiteConversationDatabase::Sealer::withKey(*m_key));
        QCOMPARE(run(blocked.save(session(u"a"_s, u"A"_s, 1))).outcome, ConversationSaveOutcome::failed);
        QCOMPARE(run(blocked.recentSessions(10)), QList<ChatSession> {});
        QCOMPARE(run(blocked.search(u"a"_s, 10)), QList<ChatSession> {});
        run(blocked.deleteAll());
    }
};

// Runs the tests under a QCoreApplication without a GUI. The include after it is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(SQLiteConversationDatabaseTest)
#include "sqliteconversationdatabasetest.moc"
