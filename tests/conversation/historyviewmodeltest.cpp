// The history screen's list: loading, search as you type, the empty states and deletion.
#include "conversation/ui/HistoryViewModel.h"

#include "ConversationTestSupport.h"
#include "base/async/ManualClock.h"
#include "base/async/OneShot.h"
#include "base/text/RelativeTime.h"
#include "conversation/ConversationSearchIndex.h"
#include "conversation/SQLiteConversationDatabase.h"

#include <QtCore/QTemporaryDir>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ConversationTestSupport;
using namespace std::chrono_literals;

class HistoryViewModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> m_clock;
    // Uses the clock through a plain pointer, so it has to go first; being declared after m_clock
    // also gives that order on destruction.
    std::unique_ptr<HistoryViewModel> m_model;
    // The pretend store, newest first; reads take from the front and deletions shrink it.
    QList<ChatSession> m_stored;
    // Calls that reached the sources, with their arguments, in order.
    QStringList m_calls;
    // One entry for each deletion the store has been asked for; it completes when its entry is
    // resumed.
    QList<OneShot<void>> m_pendingDeletes;
    // While set, reads wait in m_pendingReads until resumed.
    bool m_holdReads = false;
    QList<OneShot<void>> m_pendingReads;

    // Returns at once unless reads are held. The flag is looked at when the read arrives, so
    // clearing it later does not release a read that already waits.
    QCoro::Task<void> heldRead()
    {
        if (!m_holdReads)
            co_return;
        OneShot<void> done;
        // The list keeps a copy of the handle, and resuming that copy wakes the wait on the local
        // one.
        m_pendingReads.append(done);
        co_await done.wait();
    }

    void advance(std::chrono::milliseconds by)
    {
        m_clock->advance(by);
        // Moving the clock may only queue the work that was due; this runs it before the caller
        // checks anything.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<ManualClock>();
        m_stored.clear();
        m_calls.clear();
        m_pendingDeletes.clear();
        m_holdReads = false;
        m_pendingReads.clear();
        // Five more than the page of 40, so the limit shows. Prepending leaves s44 at the front
        // and s0 at the end.
        for (int i = 0; i < 45; ++i)
            m_stored.prepend(session(u"s%1"_s.arg(i), u"Title %1"_s.arg(i), i));
        HistoryViewModel::Sources sources {
            [this](int limit) -> QCoro::Task<QList<ChatSession>> {
                // Logged before the wait, so a held read is already visible to the test.
                m_calls.append(u"recent %1"_s.arg(limit));
                co_await heldRead();
                co_return m_stored.mid(0, limit);
            },
            [this](QString text, int limit) -> QCoro::Task<QList<ChatSession>> {
                m_calls.append(u"search [%1] %2"_s.arg(text).arg(limit));
                co_await heldRead();
                QList<ChatSession> found;
                for (const ChatSession &s : std::as_const(m_stored)) {
                    if (s.title.contains(text, Qt::CaseInsensitive))
                        found.append(s);
                }
                co_return found.mid(0, limit);
            },
            [this](QString id) -> QCoro::Task<void> {
                m_calls.append(u"delete "_s + id);
                OneShot<void> done;
                m_pendingDeletes.append(done);
                co_await done.wait();
                // The session leaves the store only after the resume, so until then a deletion is
                // asked for but not done.
                m_stored.removeIf([&](const ChatSession &s) { return s.id == id; });
            },
            m_clock.get(),
        };
        m_model = std::make_unique<HistoryViewModel>(sources);
    }
    void cleanup()
    {
        // Handles left over from a test are dropped first, then the model, before init() replaces
        // the clock it points to.
        m_pendingDeletes.clear();
        m_pendingReads.clear();
        m_model.reset();
    }

    void loadsTheNewest40()
    {
        // The model counts as loading even before start(), so an empty list is not yet taken for
        // an empty history.
        QVERIFY(m_model->isLoading());
        QSignalSpy loaded(m_model.get(), &HistoryViewModel::loaded);
        m_model->start();
        // The load may already finish inside start(), and waiting for a signal that has been sent
        // would time out.
        QVERIFY(loaded.count() == 1 || loaded.wait(2000));
        QVERIFY(!m_model->isLoading());
        QCOMPARE(m_calls, QStringList { u"recent 40"_s });
        QCOMPARE(m_model->rowCount(), 40);
        QCOMPARE(m_model->data(m_model->index(0), HistoryViewModel::titleRole).toString(), u"Title 44"_s);
        QCOMPARE(m_model->data(m_model->index(0), HistoryViewModel::messageCountTextRole).toString(), u"2 messages"_s);
        // The 40 newest run from s44 down to s5, so s4 is the first one left out.
        QVERIFY(!ids(m_model->sessions()).contains(u"s4"_s));

        QSignalSpy selected(m_model.get(), &HistoryViewModel::sessionSelected);
        m_model->select(1);
        QCOMPARE(selected.first().first().toString(), u"s43"_s);
        QCOMPARE(m_model->sessionForID(u"s43"_s)->title, u"Title 43"_s);
    }

    // The line under the search field while the conversations are opened for search, from the
    // preparation the database reports; nothing before it starts or once it is done.
    void searchPreparationShowsProgress()
    {
        // Declared before the model, which is handed its address, so that it outlives the model.
        SearchPreparation preparation;
        HistoryViewModel::Sources sources { [](int) -> QCoro::Task<QList<ChatSession>> { co_return {}; },
            [](QString, int) -> QCoro::Task<QList<ChatSession>> { co_return {}; },
            [](QString) -> QCoro::Task<void> { co_return; }, m_clock.get(), [&preparation] { return &preparation; } };
        HistoryViewModel model(sources);
        QCOMPARE(model.searchPreparationText(), QString());
        QSignalSpy changed(&model, &HistoryViewModel::searchPreparationChanged);
        model.start();
        // Starting alone shows nothing; the text waits for the first published progress.
        QCOMPARE(model.searchPreparationText(), QString());
        // Without a total there is nothing to count against, so the text has no numbers.
        preparation.publish({ 0, 0, true, false });
        QCOMPARE(model.searchPreparationText(), u"Preparing search…"_s);
        preparation.publish({ 1200, 10000, true, false });
        // The numbers are grouped as the current locale does it, so the expected text is built
        // with the same locale.
        QCOMPARE(model.searchPreparationText(), u"Preparing search: %1 of %2 conversations read…"_s.arg(
                                                    QLocale().toString(1200), QLocale().toString(10000)));
        preparation.publish({ 10000, 10000, true, true });
        QCOMPARE(model.searchPreparationText(), QString());
        // One more than the three publishes: the spy was in place before start(), so signals from
        // starting the model count too.
        QCOMPARE(changed.count(), 4);
    }

    // While the conversations are still being opened, a search lists the first rows found at once
    // (an empty first answer leaves the list as it was) and the whole answer once the opening is done.
    void searchListsTheFirstRowsWhileOpening()
    {
        SearchPreparation preparation;
        int opened = 0;
        QStringList calls;
        const QList<ChatSession> stored = m_stored;
        HistoryViewModel::Sources sources { [&](int limit) -> QCoro::Task<QList<ChatSession>> {
                                               co_return stored.mid(0, limit);
                                           },
            [](QString, int) -> QCoro::Task<QList<ChatSession>> { co_return {}; },
            [](QString) -> QCoro::Task<void> { co_return; }, m_clock.get(), [&preparation] { return &preparation; },
            {}, {},
            [&](QString text, int limit) -> QCoro::Task<FoundRows> {
                calls.append(text);
                // The newest `opened` conversations are open; all of them once the preparation is ready.
                const bool ready = preparation.state().ready;
                const QList<ChatSession> found = stored.mid(0, ready ? stored.size() : opened);
                // The second field tells whether the answer is final: either everything is open,
                // or the page is already full and opening more would not lengthen it.
                co_return FoundRows { found.mid(0, limit), ready || found.size() >= limit };
            } };
        HistoryViewModel model(sources);
        QSignalSpy loaded(&model, &HistoryViewModel::loaded);
        model.start();
        QVERIFY(loaded.count() == 1 || loaded.wait(2000));
        preparation.publish({ 0, 45, true, false });
        model.setSearchText(u"title"_s);
        advance(180ms);
        // The search has run once and found nothing yet. That answer is not final, so the 40 rows
        // of the recent list stay.
        QCOMPARE(calls, QStringList { u"title"_s });
        QCOMPARE(model.rowCount(), 40);
        // Set before publishing, because the progress report is what makes the model ask again.
        opened = 3;
        preparation.publish({ 3, 45, true, false });
        QTRY_COMPARE(ids(model.sessions()), ids(stored.mid(0, 3)));
        QVERIFY(!model.isLoading());
        // A partial answer changes the rows without announcing a finished load; that signal is
        // kept for the final one.
        QCOMPARE(loaded.count(), 1);
        preparation.publish({ 45, 45, true, true });
        QTRY_COMPARE(loaded.count(), 2);
        QCOMPARE(ids(model.sessions()), ids(stored.mid(0, 40)));
        // Once the final answer is in, further progress reports must not repeat the search.
        const qsizetype asked = calls.size();
        preparation.publish({ 45, 45, true, true });
        QCoreApplication::processEvents();
        QCOMPARE(calls.size(), asked);
    }

    // Over a real database: a search lists rows without their messages, and a picked row is
    // opened whole before it is handed on; one deleted since is not handed on.
    void pickedSearchRowIsOpenedWhole()
    {
        // Declared before the database, so the database closes before its directory is deleted.
        QTemporaryDir dir;
        SQLiteConversationDatabase database(
            dir.filePath(u"conversations.sqlite3"_s), SQLiteConversationDatabase::Sealer::withKey(randomKey()));
        for (int i = 0; i < 3; ++i)
            QVERIFY(run(database.save(session(u"t%1"_s.arg(i), u"Trip %1"_s.arg(i), i, u"day %1"_s.arg(i)))));
        // The complete sessions as stored, newest first (t2, t1, t0), to compare the search rows
        // and the opened session with.
        const QList<ChatSession> whole = run(database.recentSessions(40));
        HistoryViewModel::Sources sources { [&](int limit) { return database.recentSessions(limit); },
            [&](QString text, int limit) { return database.searchRows(std::move(text), limit); },
            [&](QString id) { return database.remove(std::move(id)); }, m_clock.get(), {},
            [&](QString id) { return database.sessionWithID(std::move(id)); } };
        HistoryViewModel model(sources);
        QSignalSpy loaded(&model, &HistoryViewModel::loaded);
        model.setSearchText(u"trip"_s);
        advance(180ms);
        QVERIFY(loaded.count() == 1 || loaded.wait(2000));
        QCOMPARE(ids(model.sessions()), ids(whole));
        // The rows come without messages, yet the next check still reads "2 messages": the count
        // travels with the row and is not taken from the message list.
        QVERIFY(model.sessions().first().messages.isEmpty());
        QCOMPARE(model.data(model.index(1), HistoryViewModel::messageCountTextRole).toString(), u"2 messages"_s);

        QSignalSpy selected(&model, &HistoryViewModel::sessionSelected);
        model.select(1);
        // Opening goes through the database, so the selection may be announced only after select()
        // has returned.
        QVERIFY(selected.count() == 1 || selected.wait(2000));
        QCOMPARE(selected.first().first().toString(), u"t1"_s);
        // The opened session is now the one the model returns for that id, messages included, so
        // whoever receives the signal can read it there.
        QCOMPARE(model.sessionForID(u"t1"_s), std::optional(whole.at(1)));

        // Deleted after the search listed it: nothing opens, and its row goes.
        run(database.remove(u"t0"_s));
        // Row 2 is t0, which was deleted in the database without the model being told, so the
        // model still lists it at this point.
        model.select(2);
        QTRY_COMPARE(model.rowCount(), 2);
        QCOMPARE(ids(model.sessions()), (QStringList { u"t2"_s, u"t1"_s }));
        // Still the one selection from before: the missing session was not announced.
        QCOMPARE(selected.count(), 1);
    }

    void emptyStoreShowsTheEmptyState()
    {
        m_stored.clear();
        // Waits for load() itself, so the checks can follow without a spy.
        QCoro::waitFor(m_model->load());
        QVERIFY(m_model->isEmpty());
        QCOMPARE(m_model->emptyText(), u"No past conversations yet"_s);
        QCOMPARE(m_model->emptySymbol(), u"bubble.left.and.bubble.right"_s);
    }

    void typingSearchesOnceAfterThePause()
    {
        QCoro::waitFor(m_model->load());
        // Drops the initial read from the log, so only calls caused by typing remain.
        m_calls.clear();
        // Each change restarts the 180 ms pause. The last comes 200 ms in, so the search is due at
        // 380 ms: still silent after 179 more, started by the one after that.
        m_model->setSearchText(u"z"_s);
        advance(100ms);
        m_model->setSearchText(u"zy"_s);
        advance(100ms);
        m_model->setSearchText(u"zyx"_s);
        QVERIFY(m_model->showsClearButton());
        advance(179ms);
        QCOMPARE(m_calls, QStringList {});
        // The list keeps the previous results until the search replaces them.
        QCOMPARE(m_model->rowCount(), 40);
        // Created after the initial load, so it counts only the one the search brings.
        QSignalSpy loaded(m_model.get(), &HistoryViewModel::loaded);
        advance(1ms);
        QVERIFY(loaded.count() == 1 || loaded.wait(2000));
        QCOMPARE(m_calls, QStringList { u"search [zyx] 40"_s });
        QVERIFY(m_model->isEmpty());
        QCOMPARE(m_model->emptyText(), u"No results for \"zyx\""_s);
        QCOMPARE(m_model->emptySymbol(), u"magnifyingglass"_s);

        // Only spaces: the recent list, though the empty text would show them as typed.
        m_model->setSearchText(u"  \t"_s);
        advance(180ms);
        QTRY_COMPARE(m_calls.last(), u"recent 40"_s);
        QCOMPARE(m_model->emptyText(), u"No results for \"  \t\""_s);

        // The spaces around the text are trimmed before the search, as the logged call shows,
        // while the one inside stays.
        m_model->setSearchText(u" title 4 "_s);
        advance(180ms);
        QTRY_COMPARE(m_calls.last(), u"search [title 4] 40"_s);
        QCOMPARE(m_model->rowCount(), 6); // "Title 4" and "Title 40" to "Title 44"
        m_model->clearSearch();
        QVERIFY(!m_model->showsClearButton());
        // Clearing goes through the same pause as typing before the recent list is read again.
        advance(180ms);
        QTRY_COMPARE(m_calls.last(), u"recent 40"_s);
    }

    void deletionDimsThenRemovesTheRow()
    {
        m_stored = m_stored.mid(0, 2);
        QCoro::waitFor(m_model->load());
        m_model->remove(0);
        // Lets the deletion reach the store, where it then waits on its one-shot.
        QCoreApplication::processEvents();
        QCOMPARE(m_model->deletingID(), u"s44"_s);
        QVERIFY(m_model->data(m_model->index(0), HistoryViewModel::isDeletingRole).toBool());
        QVERIFY(!m_model->data(m_model->index(1), HistoryViewModel::isDeletingRole).toBool());
        // The row stays, only marked, until the store has answered, and the other row is not
        // marked.
        QCOMPARE(m_model->rowCount(), 2);

        // In place before the resume, so the signal cannot be missed.
        QSignalSpy removed(m_model.get(), &HistoryViewModel::removed);
        m_pendingDeletes.takeFirst().resume();
        QVERIFY(removed.wait(2000));
        QCOMPARE(ids(m_model->sessions()), QStringList { u"s43"_s });
        QCOMPARE(m_model->deletingID(), QString());

        // Deleting the last row has to lead to the empty state without another load.
        m_model->remove(0);
        QCoreApplication::processEvents();
        m_pendingDeletes.takeFirst().resume();
        QVERIFY(removed.wait(2000));
        QVERIFY(m_model->isEmpty());
        QCOMPARE(m_model->emptyText(), u"No past conversations yet"_s);
    }

    // The screen closes while a read or a deletion is under way: once the store answers, nothing
    // touches the model that is gone (under the sanitizer a use after free ends the test).
    void closingWhileBusy_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("call");
        QTest::newRow("first load") << u"load"_s << u"recent 40"_s;
        QTest::newRow("search") << u"search"_s << u"search [title] 40"_s;
        QTest::newRow("search pause") << u"pause"_s << QString();
        QTest::newRow("deletion") << u"delete"_s << u"delete s44"_s;
    }
    void closingWhileBusy()
    {
        QFETCH(QString, step);
        QFETCH(QString, call);
        // A deletion needs a row to act on, so the list is loaded first.
        if (step == u"delete") {
            QCoro::waitFor(m_model->load());
            m_calls.clear();
            m_model->remove(0);
        }
        // Set only after that load, which would otherwise wait for an answer nobody gives.
        m_holdReads = true;
        if (step == u"load")
            m_model->start();
        if (step == u"search" || step == u"pause")
            m_model->setSearchText(u"title"_s);
        // The pause case skips this, so its timer is still running when the model goes away.
        if (step == u"search")
            advance(180ms);
        QCoreApplication::processEvents();
        // Confirms that the step is really under way, or for the pause not yet begun, before the
        // model is destroyed.
        QCOMPARE(m_calls, call.isEmpty() ? QStringList {} : QStringList { call });

        // The order is the point of the test: the model goes first, and only then do its
        // outstanding reads and deletions get their answers.
        m_model.reset();
        for (OneShot<void> &read : m_pendingReads)
            read.resume();
        for (OneShot<void> &deletion : m_pendingDeletes)
            deletion.resume();
        // Takes the clock past the end of a pause that was cut short, so a leftover timer would
        // show itself.
        advance(180ms);
        // Gives late continuations real time in the event loop to run, so that one touching the
        // destroyed model does so within this test.
        QTest::qWait(20);
        // The store's work itself is done; a search whose pause was cut short never starts.
        if (step == u"delete")
            QVERIFY(!ids(m_stored).contains(u"s44"_s));
        if (step == u"pause")
            QCOMPARE(m_calls, QStringList {});
    }

    void relativeTimes()
    {
        // A fixed moment, so the result does not depend on when the test runs.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
        QVERIFY(!RelativeTime::shortText(now.addSecs(-300), now).isEmpty());
        // 300 seconds are 5 minutes. Only the digit is checked, which leaves the wording around it
        // open.
        QVERIFY(RelativeTime::shortText(now.addSecs(-300), now).contains(u'5'));
        QVERIFY(RelativeTime::shortText(now.addDays(-3), now).contains(u'3'));
    }
};

QTEST_GUILESS_MAIN(HistoryViewModelTest)
#include "historyviewmodeltest.moc"
