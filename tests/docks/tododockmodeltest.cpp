// The to-do dock's rules and its model over a real store on a temporary settings file with a
// manual clock: lenses, tabs and the count line; the form's validity and due area; row values;
// and the composer, editor and pile transitions, the refusals, the 60-second clock and the fold.
#include "docks/todos/TodoDockNoteLogic.h"

#include "support/TodoTestFile.h"
#include "docks/todos/TodoLogic.h"
#include "docks/todos/TodoStore.h"
#include "docks/todos/WorkDockLens.h"
#include "docks/ui/TodoDockNoteList.h"
#include "docks/ui/TodoDockViewModel.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/github/GitHubWorkFeed.h"
#include "integrations/linear/LinearIssueFeed.h"
#include "integrations/linear/LinearWorkspace.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <random>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using WorkDockLenses::Counts;
using WorkDockLenses::Sources;

Q_DECLARE_METATYPE(WorkDockLens)
Q_DECLARE_METATYPE(TodoItem)

namespace {

// One fixed zone goes to the model and to the rule functions alike, so "today", "tomorrow" and
// midnight fall on the same instants whatever zone the machine running the tests is set to.
const QTimeZone dockUtc = QTimeZone::utc();

// Year and month are fixed, so a test names a moment by day and hour: mayAt(21, 15) is 21 May
// 2025, 15:00 UTC. Read the values against the clock's start in init(), mayAt(20, 9).
QDateTime mayAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 5, day), QTime(hour, minute), dockUtc);
}

TodoItem noteWith(const QString &text, std::optional<QDateTime> due = std::nullopt, bool hasTime = false,
    bool done = false, std::optional<QString> source = std::nullopt)
{
    TodoItem note;
    note.id = QUuid::createUuid();
    note.text = text;
    note.dueAt = due;
    note.dueHasTime = hasTime;
    note.isDone = done;
    note.sourceURL = source;
    return note;
}

// One-letter words keep the text short while the word count grows: 201 words make 201 letters and
// 200 spaces, 401 characters, far below the 1400 character limit. The word limit can therefore be
// tested without the character limit answering for it.
QString wordsOf(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << u"w"_s;
    return list.join(u' ');
}

QStringList noteTexts(const QList<TodoItem> &notes)
{
    QStringList out;
    for (const TodoItem &note : notes)
        out << note.text;
    return out;
}

/// The notes the rows show, in row order, with the heading as "|" and a stand-in as "~" per note.
QStringList rowTexts(const TodoDockNoteList &list)
{
    QStringList out;
    for (int row = 0; row < list.rowCount(); ++row) {
        switch (list.kind(row)) {
        case TodoDockNoteList::Kind::heading:
            out << u"|"_s;
            break;
        case TodoDockNoteList::Kind::note:
            // The text is read through the role, the way a view reads it, and not from the store,
            // so a row that shows the wrong note is noticed.
            out << list.index(row).data(TodoDockNoteList::textRole).toString();
            break;
        case TodoDockNoteList::Kind::standIn:
            out << u"~"_s;
            break;
        }
    }
    return out;
}

} // namespace

// A fixture that wires real settings, store and feeds to a clock moved by hand. Tests change the
// store, a feed or the clock and then look at what the model says, so they also cover the signals
// between them. The temporary directory lasts for the whole run, while the other members are built
// anew in init().
class TodoDockModelTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The members below are handed plain pointers to the settings and the clock. C++ destroys
    // members in reverse order of declaration, so the users go first and the directory with the
    // files goes last. Keep this order when adding a member.
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<TodoStore> m_store;
    std::unique_ptr<GitHubWorkFeed> m_github;
    std::unique_ptr<LinearWorkspace> m_workspace;
    std::unique_ptr<LinearIssueFeed> m_linear;

    /// The model with every note made into its row (no view makes them here).
    std::unique_ptr<TodoDockViewModel> makeModel()
    {
        // The model gets plain pointers into the fixture, so it must be gone before the next
        // init() replaces those objects. Each test holds its model in a local variable, which sees
        // to that. More than one model can stand over the same store, as finishedPile does.
        auto model = std::make_unique<TodoDockViewModel>(
            TodoDockViewModel::Services { m_store.get(), m_github.get(), m_linear.get(), m_workspace.get(),
                m_settings.get(), m_clock.get(), dockUtc });
        model->notes()->setOnDemand(false);
        return model;
    }
    // Adds a plain note: colour 0, no due date, no source. If the store refuses the note the
    // result is a null id, so a test that uses the id has to stay below the note limit.
    QUuid add(const QString &text)
    {
        const TodoStore::Write write = m_store->add(text, 0, std::nullopt, false, std::nullopt);
        return write.added ? write.added->id : QUuid();
    }
    // The model's calls and its noteIdRole use ids as text without braces. QUuid's default text
    // has braces and would not compare equal.
    QString idText(const QUuid &id) const { return id.toString(QUuid::WithoutBraces); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each row of a data table, so
    // no row sees what an earlier one left behind.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Users are dropped before what they point to: the issue feed before the workspace, and
        // the feeds and the store before the settings. The old clock goes last, when the new one
        // is assigned further down, by which time nothing here uses it.
        m_linear.reset();
        m_workspace.reset();
        m_github.reset();
        m_store.reset();
        m_settings.reset();
        // Some tests write settings, such as the fold of the finished pile or the Linear
        // organisation name. Without this a later test would start folded or connected. It happens
        // once the old Settings object is gone and before the new one opens the same path.
        QFile::remove(m_dir.filePath(u"settings.json"_s));
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"settings.json"_s));
        // Time stands at 20 May, 09:00 UTC until a test advances it. Phrases are worked out from
        // here, so "tomorrow at 3" comes to 21 May, 15:00.
        m_clock = std::make_unique<ManualClock>(std::chrono::nanoseconds {}, mayAt(20, 9));
        TodoStore::Services services;
        services.file = TodoTesting::freshTodoFile(m_dir.filePath(u"todos.dat"_s));
        services.settings = m_settings.get();
        services.clock = m_clock.get();
        services.accountID = [] { return std::optional<QString>(u"account"_s); };
        m_store = std::make_unique<TodoStore>(std::move(services));
        m_github = std::make_unique<GitHubWorkFeed>(
            GitHubWorkFeed::Dependencies { m_settings.get(), m_clock.get(), nullptr, [] { return false; } });
        // Made before the issue feed, which is given a pointer to it.
        m_workspace = std::make_unique<LinearWorkspace>(m_settings.get());
        m_linear = std::make_unique<LinearIssueFeed>(
            LinearIssueFeed::Dependencies { m_settings.get(), m_clock.get(), nullptr, m_workspace.get() });
    }

    // --- lens rules and counts

    void lensAvailability_data()
    {
        // The four rows are the four ways two feeds can be connected. All and Notes lead in each,
        // and a connected feed adds its own lens behind them.
        QTest::addColumn<bool>("linear");
        QTest::addColumn<bool>("github");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("neither") << false << false << QStringList { u"all"_s, u"notes"_s };
        QTest::newRow("linear") << true << false << QStringList { u"all"_s, u"notes"_s, u"linear"_s };
        QTest::newRow("github") << false << true << QStringList { u"all"_s, u"notes"_s, u"github"_s };
        QTest::newRow("both") << true << true << QStringList { u"all"_s, u"notes"_s, u"linear"_s, u"github"_s };
    }
    void lensAvailability()
    {
        QFETCH(bool, linear);
        QFETCH(bool, github);
        QFETCH(QStringList, ids);
        QStringList got;
        // Comparing the id strings checks the order as well as the set, since the lists are
        // compared item by item. The same strings are what selectLens takes and activeLensID
        // returns.
        for (WorkDockLens lens : WorkDockLenses::available(linear, github))
            got << WorkDockLenses::id(lens);
        QCOMPARE(got, ids);
    }

    void activeAndSelect()
    {
        using enum WorkDockLens;
        // The first list is All and Notes, the second adds Linear. The difference matters below:
        // the wish for Notes is honoured with three lenses and overruled with two.
        const auto two = WorkDockLenses::available(false, false);
        const auto three = WorkDockLenses::available(true, false);
        QCOMPARE(WorkDockLenses::active(notes, two), all); // only two lenses: no tabs, always All
        QCOMPARE(WorkDockLenses::active(notes, three), notes);
        QCOMPARE(WorkDockLenses::active(github, three), all); // not connected: falls back
        // The first argument is the tab being clicked and the second the lens now active. Clicking
        // the active tab goes back to All, so (linear, linear) gives All while (linear, all) gives
        // Linear.
        QCOMPARE(WorkDockLenses::select(linear, linear), all);
        QCOMPARE(WorkDockLenses::select(all, all), all);
        QCOMPARE(WorkDockLenses::select(linear, all), linear);
        // The help follows the same rule as select: over the active tab it names the way back to
        // everything, over another tab it names what a click would leave.
        QCOMPARE(WorkDockLenses::help(linear, linear), u"Show everything"_s);
        QCOMPARE(WorkDockLenses::help(github, linear), u"Show only GitHub"_s);
    }

    void summary_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("tracked");
        QTest::addColumn<QString>("text");
        // With both numbers zero the line is a sentence and not "0 things open". Whether it is
        // shown at all is settled separately, by showsLine.
        QTest::newRow("nothing") << 0 << 0 << u"All caught up"_s;
        QTest::newRow("one tracked") << 0 << 1 << u"1 tracked"_s;
        QTest::newRow("tracked") << 0 << 5 << u"5 tracked"_s;
        // Open notes alone are spelt out with "thing" or "things". Next to a tracked number the
        // noun is dropped, as the "both" row shows.
        QTest::newRow("one open") << 1 << 0 << u"1 thing open"_s;
        QTest::newRow("open") << 3 << 0 << u"3 things open"_s;
        QTest::newRow("both") << 2 << 6 << u"2 open  \u00B7  6 tracked"_s;
        // The number is written without a thousands separator, so 1200 must not turn into "1,200".
        QTest::newRow("no grouping") << 1200 << 0 << u"1200 things open"_s;
    }
    void summary()
    {
        QFETCH(int, open);
        QFETCH(int, tracked);
        QFETCH(QString, text);
        QCOMPARE(WorkDockLenses::summary(open, tracked), text);
    }

    void counts_data()
    {
        QTest::addColumn<WorkDockLens>("lens");
        QTest::addColumn<bool>("linear");
        QTest::addColumn<bool>("github");
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("tracked");
        QTest::addColumn<bool>("line");
        // The sources in counts() are 2 open and 1 finished note, 5 Linear issues and 1 GitHub
        // item. All gives 2 open and 5 + 1 = 6 tracked; the Linear lens gives 0 open and 5
        // tracked.
        QTest::newRow("all") << WorkDockLens::all << true << true << 2 << 6 << true;
        QTest::newRow("linear lens") << WorkDockLens::linear << true << true << 0 << 5 << true;
        QTest::newRow("github lens") << WorkDockLens::github << true << true << 0 << 1 << true;
        QTest::newRow("notes lens") << WorkDockLens::notes << true << true << 2 << 0 << true;
        // A feed that is not connected adds nothing even when it still reports a number: the
        // GitHub item is left out and 5 of the 6 remain.
        QTest::newRow("github not connected") << WorkDockLens::all << true << false << 2 << 5 << true;
        QTest::newRow("nothing connected") << WorkDockLens::all << false << false << 2 << 0 << true;
    }
    void counts()
    {
        QFETCH(WorkDockLens, lens);
        QFETCH(bool, linear);
        QFETCH(bool, github);
        QFETCH(int, open);
        QFETCH(int, tracked);
        QFETCH(bool, line);
        // In order: open notes, finished notes, Linear connected and its count, GitHub connected
        // and its count. The finished note shows in neither expected number; what it does is keep
        // the line visible, as countLineHidden checks.
        const Counts counts = WorkDockLenses::counts(lens, Sources { 2, 1, linear, 5, github, 1 });
        QCOMPARE(int(counts.open), open);
        QCOMPARE(int(counts.tracked), tracked);
        QCOMPARE(counts.showsLine, line);
    }

    // GitHub is connected with nothing tracked in the first case, so a connection alone does not
    // bring the line up. In the second case two finished notes do, with both numbers still at
    // zero.
    void countLineHidden()
    {
        // No notes and nothing tracked: no line; only done notes: "All caught up".
        QVERIFY(!WorkDockLenses::counts(WorkDockLens::all, Sources { 0, 0, false, 0, true, 0 }).showsLine);
        const Counts done = WorkDockLenses::counts(WorkDockLens::all, Sources { 0, 2, false, 0, false, 0 });
        QVERIFY(done.showsLine);
        QCOMPARE(WorkDockLenses::summary(done.open, done.tracked), u"All caught up"_s);
    }

    // --- the form

    void formValidity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("hint");
        // Text that is empty or only white space is not over the limit, yet it cannot be
        // confirmed. The two flags are therefore not opposites, and code must not work out one
        // from the other.
        QTest::newRow("empty") << QString() << false << false << false;
        QTest::newRow("blank lines") << u"  \n \r\n\t "_s << false << false << false;
        QTest::newRow("short") << u"Call mom"_s << false << true << false;
        // The length hint comes before the word limit is reached: at 160 of 200 words it shows
        // while the note can still be confirmed. Exactly 200 words are accepted and 201 are not.
        QTest::newRow("160 words") << wordsOf(160) << false << true << true;
        QTest::newRow("200 words") << wordsOf(200) << false << true << true;
        QTest::newRow("201 words") << wordsOf(201) << true << false << true;
        // One long word, so only the character limit is in play. Unlike the word count, exactly
        // 1400 characters bring no hint; it comes with the 1401st, together with the refusal.
        QTest::newRow("1400 characters") << QString(1400, u'x') << false << true << false;
        QTest::newRow("1401 characters") << QString(1401, u'x') << true << false << true;
        // This emoji takes two UTF-16 code units, so the QString's size is 2800 while a reader
        // sees 1400 characters. It has to pass, which a check on QString::size() would fail.
        QTest::newRow("1400 graphemes of two code units") << QString(u"\U0001F600"_s).repeated(1400) << false << true
                                                          << false;
    }
    void formValidity()
    {
        QFETCH(QString, text);
        QFETCH(bool, over);
        QFETCH(bool, confirm);
        QFETCH(bool, hint);
        const TodoDockNoteLogic::FormCheck check = TodoDockNoteLogic::check(text);
        QCOMPARE(check.isOverLimit, over);
        QCOMPARE(check.canConfirm, confirm);
        // Only the presence of the hint is checked, so its wording can change without touching
        // this table.
        QCOMPARE(check.lengthHint.has_value(), hint);
    }

    void dueArea()
    {
        const QDateTime now = mayAt(20, 9);
        // The labels are compared with English words, so the locale is pinned and not taken from
        // the machine.
        const QLocale locale(QLocale::English, QLocale::UnitedStates);
        using TodoDockNoteLogic::dueArea;
        // Composer: the phrase's label, nothing once the phrase is gone; never a Clear or phrase button.
        const auto composing = dueArea(u"Call the dentist tomorrow at 3"_s, true, std::nullopt, now, dockUtc, locale);
        QVERIFY(composing.dueLine.has_value());
        QVERIFY(composing.dueLine->startsWith(u"Tomorrow"_s));
        QVERIFY(!composing.showsClear);
        QVERIFY(!composing.phraseButton);
        QVERIFY(!dueArea(u"Call the dentist"_s, true, std::nullopt, now, dockUtc, locale).dueLine);
        // Editor with a due and no phrase: the line and Clear only.
        const TodoDockDue due { mayAt(22, 0), false };
        // The text holds no phrase, so the line comes from the stored due of 22 May, and there is
        // nothing to offer in a phrase button.
        const auto plain = dueArea(u"Renew the domain"_s, false, due, now, dockUtc, locale);
        QVERIFY(plain.dueLine && plain.showsClear && !plain.phraseButton);
        // A phrase for the same instant offers nothing; another instant offers the button.
        const TodoLogic::When tomorrow3 = *TodoLogic::parse(u"Renew tomorrow at 3"_s, now, dockUtc);
        // The due is taken from a parse of the same words against the same now, so phrase and due
        // are one instant, 21 May 15:00. A button would change nothing and is left out.
        const auto same = dueArea(u"Renew tomorrow at 3"_s, false, TodoDockDue { tomorrow3.dueAt, false }, now, dockUtc, locale);
        QVERIFY(!same.phraseButton);
        // The stored due is 22 May and the phrase means 21 May at 15:00. The text does not
        // override the due by itself; the button offers the change.
        const auto other = dueArea(u"Renew tomorrow at 3"_s, false, due, now, dockUtc, locale);
        QVERIFY(other.phraseButton && other.phraseButton->startsWith(u"Due Tomorrow"_s));
        // The phrase result carries the note's text with the phrase taken out. This is the text an
        // editor is left with once the offer is taken, as saveWritesTextFirst shows.
        QCOMPARE(other.phrase->text, u"Renew"_s);
        QCOMPARE(TodoDockNoteLogic::confirmHelp(u"Add"_s), u"Add (Ctrl+\u21B5)"_s);
    }

    // --- row values

    void rowValues_data()
    {
        QTest::addColumn<TodoItem>("note");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<int>("tint");
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("meta");
        using DueTint = TodoDockNoteLogic::DueTint;
        // A date-only due is held as the midnight that begins its day. Compared as a plain instant
        // it would be overdue for the whole of that day.
        const QDateTime dueToday = mayAt(20, 0);
        // At 18:00 the stored midnight is 18 hours past, yet the note is due today and not
        // overdue. The next row moves now to 08:00 on the 21st, when the day is over and the same
        // note is overdue.
        QTest::newRow("date-only due today") << noteWith(u"a"_s, dueToday) << mayAt(20, 18) << false << int(DueTint::today) << false << true;
        QTest::newRow("date-only due yesterday") << noteWith(u"a"_s, dueToday) << mayAt(21, 8) << true << int(DueTint::overdue) << false << true;
        // With a time set the instant itself counts: due 08:00 and seen at 09:00 is overdue on the
        // same day, while due 15:00 is merely today.
        QTest::newRow("timed, past today") << noteWith(u"a"_s, mayAt(20, 8), true) << mayAt(20, 9) << true << int(DueTint::overdue) << false << true;
        QTest::newRow("timed, later today") << noteWith(u"a"_s, mayAt(20, 15), true) << mayAt(20, 9) << false << int(DueTint::today) << false << true;
        QTest::newRow("another day") << noteWith(u"a"_s, mayAt(25, 0)) << mayAt(20, 9) << false << int(DueTint::normal) << false << true;
        // Being finished outranks the date: nearly three weeks late, the note is not overdue and
        // its label is muted. The label stays, so the meta line does too.
        QTest::newRow("done, was overdue") << noteWith(u"a"_s, mayAt(1, 0), false, true) << mayAt(20, 9) << false << int(DueTint::muted) << false << true;
        QTest::newRow("source") << noteWith(u"a"_s, std::nullopt, false, false, u"https://www.example.com/x"_s) << mayAt(20, 9) << false << int(DueTint::normal) << true << true;
        // The space in the host keeps this from being a usable address. With no source and no due
        // there is nothing to put in the meta line, so the line goes as well.
        QTest::newRow("unreadable source") << noteWith(u"a"_s, std::nullopt, false, false, u"http://exa mple.com"_s) << mayAt(20, 9) << false << int(DueTint::normal) << false << false;
        // A finished note does not offer its source even when the address is good, and without a
        // due date the meta line has nothing left to show.
        QTest::newRow("done with a source") << noteWith(u"a"_s, std::nullopt, false, true, u"https://example.com"_s) << mayAt(20, 9) << false << int(DueTint::normal) << false << false;
    }
    void rowValues()
    {
        QFETCH(TodoItem, note);
        QFETCH(QDateTime, now);
        QFETCH(bool, overdue);
        QFETCH(int, tint);
        QFETCH(bool, source);
        QFETCH(bool, meta);
        const auto row = TodoDockNoteLogic::rowValues(note, now, dockUtc, QLocale(QLocale::English));
        QCOMPARE(row.isOverdue, overdue);
        // The tint belongs to the due label, so it is compared only where there is a due. In rows
        // without one the table's normal just fills the column.
        if (note.dueAt)
            QCOMPARE(int(row.dueTint), tint);
        QCOMPARE(row.source.has_value(), source);
        QCOMPARE(row.showsMetaLine, meta);
        QCOMPARE(row.tooltip, note.isDone ? QString() : u"Click to edit"_s);
    }

    // --- the model over the store

    void emptyAndNothingOpen()
    {
        auto model = makeModel();
        QVERIFY(model->showsEmptyPanel());
        QVERIFY(!model->showsCountLine());
        // With no feed connected there are two lenses, too few for tabs to be worth showing.
        QVERIFY(model->lensTabs().isEmpty());
        model->startComposing();
        QVERIFY(!model->showsEmptyPanel()); // the composer replaces the panel
        // One call leaves either form, the composer as well as an editor.
        model->cancelEditing();
        // From here the test changes the store directly, and the model has to follow by itself.
        // One finished note is enough to turn the empty panel into the "nothing open" state.
        const QUuid id = add(u"Only one"_s);
        m_store->toggle(id);
        QVERIFY(model->showsNothingOpen());
        QCOMPARE(model->countLine(), u"All caught up"_s);
        QCOMPARE(model->finishedCount(), 1);
    }

    // A change tells QML only the groups of properties whose values moved, so that a tick-off
    // does not re-evaluate the sections' and lens's bindings.
    void changesTellWhatMoved()
    {
        auto model = makeModel();
        const QUuid first = add(u"First"_s);
        const QUuid second = add(u"Second"_s);
        // The spies are made after the two notes are added, so those additions are not counted. No
        // feed is connected in this test, which is why the expected lens number stays at zero
        // throughout.
        QSignalSpy lens(model.get(), &TodoDockViewModel::lensChanged);
        QSignalSpy sections(model.get(), &TodoDockViewModel::sectionsChanged);
        QSignalSpy counts(model.get(), &TodoDockViewModel::countsChanged);
        // Compares the signals since the last call and then clears the spies, so each check stands
        // for one step. It returns a bool and leaves QVERIFY to the caller, which makes a failure
        // point at the step that caused it; the warning supplies the actual numbers.
        const auto told = [&](int lensCount, int sectionCount, int countCount) {
            const bool same = lens.count() == lensCount && sections.count() == sectionCount && counts.count() == countCount;
            if (!same)
                qWarning("told lens %d, sections %d, counts %d", int(lens.count()), int(sections.count()), int(counts.count()));
            lens.clear();
            sections.clear();
            counts.clear();
            return same;
        };
        // Open goes from 2 to 1 and finished from 0 to 1. The pile coming into view is a change of
        // sections and the numbers are a change of counts, each told once.
        m_store->toggle(first); // the pile appears
        QVERIFY(told(0, 1, 1));
        QCOMPARE(model->openCount(), 1);
        QCOMPARE(model->clearTitle(), u"Clear 1"_s);
        m_store->toggle(first); // the pile goes
        QVERIFY(told(0, 1, 1));
        m_store->toggle(first);
        QVERIFY(told(0, 1, 1));
        m_store->setColor(second, 2); // nothing counted moved
        QVERIFY(told(0, 0, 0));
        // The first note is already finished, so this brings open from 1 to 0 and the "nothing
        // open" state with it.
        m_store->toggle(second); // nothing open any more
        QVERIFY(told(0, 1, 1));
        QVERIFY(model->showsNothingOpen());
        QCOMPARE(model->countLine(), u"All caught up"_s);
        model->beginEditing(idText(second)); // an editor changes none of them
        QVERIFY(told(0, 0, 0));
        model->cancelEditing();
        // No note changes here, so the counts stay silent. Only showsNothingOpen flips, and it is
        // told with the sections.
        model->startComposing(); // the composer hides "nothing open"
        QVERIFY(told(0, 1, 0));
        QVERIFY(!model->showsNothingOpen());
        model->cancelEditing();
        QVERIFY(told(0, 1, 0));
    }

    void composerSubmit()
    {
        auto model = makeModel();
        // The tester listens to the list model and fails the test if its rows and its signals
        // disagree while the note is being added.
        QAbstractItemModelTester tester(model->notes());
        model->startComposing();
        QVERIFY(model->isComposing());
        // Three things are taken from this sentence: the lead-in "remind me to" is dropped,
        // "tomorrow at 3" becomes the due of 21 May 15:00, and what is left is given a capital,
        // "Renew the domain".
        model->setComposeText(u"remind me to renew the domain tomorrow at 3"_s);
        model->setComposeColor(3);
        model->submitNew();
        // A successful submit closes the composer and resets its text and colour, so the next note
        // does not start with this one's colour.
        QVERIFY(!model->isComposing());
        QCOMPARE(model->composeText(), QString());
        QCOMPARE(model->composeColor(), 0);
        QCOMPARE(m_store->notes().size(), 1);
        const TodoItem &note = m_store->notes().first();
        QCOMPARE(note.text, u"Renew the domain"_s);
        QCOMPARE(note.colorIndex, 3);
        QVERIFY(note.dueHasTime);
        QCOMPARE(note.dueAt->toTimeZone(dockUtc), mayAt(21, 15));
        QCOMPARE(model->notes()->openNotes().size(), 1);
        QCOMPARE(model->countLine(), u"1 thing open"_s);
    }

    void composerRefusalsAndLimit()
    {
        auto model = makeModel();
        // Stops one short of the limit, because startComposing refuses to open at the limit. The
        // last place is taken while the composer is already open, so the refusal has to come from
        // submitNew.
        for (int i = 0; i < TodoLogic::maxNotes - 1; ++i)
            add(u"Note %1"_s.arg(i));
        model->startComposing();
        model->setComposeText(u"The hundred and first"_s);
        add(u"Filed from elsewhere"_s); // the list is now full
        model->submitNew();
        // A refused submit keeps the composer open with its text, so nothing typed is lost.
        QVERIFY(model->isComposing());
        QCOMPARE(model->composeText(), u"The hundred and first"_s);
        QCOMPARE(model->problemText(), TodoDockNoteLogic::noteLimitText());
        // One problem is held, and where it shows depends on the form: inside an open composer,
        // otherwise as a notice above the list.
        QVERIFY(!model->showsProblemNotice()); // the composer shows it
        model->cancelEditing();
        QVERIFY(!model->problem());
        // At the limit "plus" opens nothing and the notice shows above the list.
        model->startComposing();
        QVERIFY(!model->isComposing());
        QVERIFY(model->showsProblemNotice());
        QVERIFY(model->problemText().startsWith(u"You've got 100 notes"_s));
        // A lens change and a toggle leave it; beginning an edit clears it.
        m_store->toggle(m_store->notes().first().id);
        // The toggle changes the store and so updates the model, but the number of notes is the
        // same and the message must outlast the update.
        QVERIFY(model->problem());
        model->beginEditing(idText(m_store->notes().first().id));
        QVERIFY(!model->problem());
    }

    void editorTransitions()
    {
        auto model = makeModel();
        const QUuid first = add(u"First"_s);
        const QUuid second = add(u"Second"_s);
        // One form is open at a time, and opening another drops the first without saving. The
        // steps go from editor to editor, from editor to composer, from composer to editor and
        // back to the composer.
        model->beginEditing(idText(first));
        QCOMPARE(model->editingID(), idText(first));
        model->setEditingText(u"First, changed"_s);
        model->beginEditing(idText(second)); // drops the unsaved change
        QCOMPARE(model->editingText(), u"Second"_s);
        model->startComposing(); // closes the editor unsaved
        QVERIFY(model->isComposing());
        QVERIFY(!model->editingUuid());
        model->setComposeText(u"half written"_s);
        model->beginEditing(idText(first)); // closes the composer
        QVERIFY(!model->isComposing());
        model->startComposing();
        QCOMPARE(model->composeText(), QString()); // the composer starts empty again
        // None of the moves between forms was a save, so the store still has the text it was
        // given.
        QCOMPARE(m_store->notes().first().text, u"First"_s);
    }

    void saveWritesTextFirst()
    {
        auto model = makeModel();
        const QUuid id = add(u"Pay rent"_s);
        m_store->setDue(id, mayAt(25, 0), false);
        model->beginEditing(idText(id));
        QVERIFY(model->editingHasDue());
        // Colour, due and text are changed in the editor's draft. The store sees none of it until
        // saveEditing.
        model->setEditingColor(2);
        model->clearEditingDue();
        // One character over the limit makes the store refuse the text. Since the text is written
        // first, the refusal comes before the new colour and the cleared due could be written, and
        // no half-saved note results.
        model->setEditingText(QString(1401, u'x'));
        model->saveEditing();
        // Refused: still editing, colour and due untouched.
        QCOMPARE(model->editingID(), idText(id));
        QVERIFY(model->problem());
        QCOMPARE(m_store->notes().first().colorIndex, 0);
        QVERIFY(m_store->notes().first().dueAt.has_value());
        model->setEditingText(u"Pay rent tomorrow at 3"_s);
        // Moves the phrase out of the draft text and into the draft due, replacing the cleared
        // one. Still nothing is stored; that waits for the save below.
        model->applyEditingPhrase();
        QCOMPARE(model->editingText(), u"Pay rent"_s);
        QCOMPARE(model->editingDueAt().toTimeZone(dockUtc), mayAt(21, 15));
        model->saveEditing();
        QVERIFY(!model->editingUuid());
        QVERIFY(!model->problem());
        const TodoItem &note = m_store->notes().first();
        // Colour 2 was picked before the refused save. The draft kept it, so the second save
        // writes it along with the new text and due.
        QCOMPARE(note.colorIndex, 2);
        QCOMPARE(note.dueAt->toTimeZone(dockUtc), mayAt(21, 15));
        QVERIFY(note.dueHasTime);
        // A note that went away meanwhile: the store's sentence, the editor stays.
        model->beginEditing(idText(id));
        m_store->remove(id);
        model->saveEditing();
        QCOMPARE(model->problemText(), TodoStore::missingNoteText);
        QCOMPARE(model->editingID(), idText(id));
        // Deleting a note that is already gone still closes the editor and clears the message. It
        // is the way out after the failed save above.
        model->deleteEditing();
        QVERIFY(!model->editingUuid());
        QVERIFY(!model->problem());
    }

    void finishedPile()
    {
        auto model = makeModel();
        QList<QUuid> ids;
        for (int i = 0; i < 5; ++i)
            ids << add(u"Note %1"_s.arg(i));
        for (int i = 0; i < 4; ++i)
            m_store->toggle(ids.at(i));
        QCOMPARE(model->finishedCount(), 4);
        QCOMPARE(noteTexts(model->notes()->finishedNotes()).size(), 4);
        // Clearing takes two steps: askClear puts the question and clearFinished does it.
        // keepFinished and folding the pile both take the question back, and no note is lost in
        // either case.
        model->askClear();
        model->keepFinished();
        QCOMPARE(model->finishedCount(), 4);
        model->askClear();
        model->toggleFinishedCollapsed(); // folding withdraws the confirmation
        QVERIFY(!model->confirmingClear());
        QVERIFY(model->finishedCollapsed());
        // The fold is written to the settings as it happens, which is what lets the second model
        // below find it.
        QVERIFY(m_settings->value(SettingsKeys::edgeDockFinishedCollapsed));
        // The fold survives a new model (a restart).
        auto again = makeModel();
        QVERIFY(again->finishedCollapsed());
        // The question can be put while the pile is folded. The second model is alive during the
        // clearing too, so both follow the same store.
        model->askClear();
        QCOMPARE(model->clearTitle(), u"Clear 4"_s);
        model->clearFinished();
        QCOMPARE(model->finishedCount(), 0);
        QVERIFY(!model->showsFinished());
        // Four of the five notes were finished, and clearing them leaves the open one alone.
        QCOMPARE(m_store->notes().size(), 1);
    }

    void lensSurvivesDisconnect()
    {
        auto model = makeModel();
        add(u"Open"_s);
        m_github->setConnected(true);
        // All, Notes and GitHub: the connection brings the third lens, and with it the tabs.
        QCOMPARE(model->lensTabs().size(), 3);
        model->selectLens(u"github"_s);
        QCOMPARE(model->activeLensID(), u"github"_s);
        // The store still has its open note. The list is emptied by the lens, not by a change to
        // the notes.
        QCOMPARE(model->notes()->openNotes().size(), 0);
        QVERIFY(!model->showsNotesGroup());
        // The line counts what the lens shows: no notes, and no GitHub items since none were
        // loaded. That makes 0 and 0, even though a note is open under All.
        QCOMPARE(model->countLine(), u"All caught up"_s);
        m_github->setConnected(false);
        // The chosen lens is remembered apart from the active one. All stands in while GitHub is
        // away, and the choice takes effect again once it is back, without another click.
        QCOMPARE(model->activeLensID(), u"all"_s);
        m_github->setConnected(true);
        QCOMPARE(model->activeLensID(), u"github"_s);
        model->selectLens(u"github"_s); // the selected tab returns to All
        QCOMPARE(model->activeLensID(), u"all"_s);
        model->selectLens(u"github"_s);
        model->startComposing(); // composing shows the notes again
        QCOMPARE(model->activeLensID(), u"all"_s);
        QVERIFY(model->isComposing());
        QCOMPARE(model->notes()->openNotes().size(), 1);
    }

    void linearLens()
    {
        // The stored organisation name is what makes the workspace count as connected here. It
        // goes into the settings first, and the workspace is then built again to pick it up.
        m_settings->setStoredValue(SettingsKeys::linearOrganizationName, u"Acme"_s);
        // The feed points at the workspace made in init(), so it has to go before that workspace
        // is replaced.
        m_linear.reset();
        m_workspace = std::make_unique<LinearWorkspace>(m_settings.get());
        m_linear = std::make_unique<LinearIssueFeed>(
            LinearIssueFeed::Dependencies { m_settings.get(), m_clock.get(), nullptr, m_workspace.get() });
        // Made after the swap, because the model takes plain pointers to the feed and the
        // workspace as they are at this moment.
        auto model = makeModel();
        add(u"Open"_s);
        QVERIFY(model->linearConnected());
        QCOMPARE(model->lensTabs().size(), 3);
        QVERIFY(model->showsLinear());
        model->selectLens(u"linear"_s);
        QVERIFY(!model->showsNotesGroup());
        QVERIFY(!model->showsGitHub());
        QCOMPARE(model->notes()->openNotes().size(), 0);
        model->selectLens(u"notes"_s);
        QVERIFY(!model->showsLinear());
        // The Notes lens leaves the tracked items out of the line, so it reads as open notes
        // alone.
        QCOMPARE(model->countLine(), u"1 thing open"_s);
    }

    void escape()
    {
        auto model = makeModel();
        // The result says whether Escape was used up by closing a form. False passes it on to the
        // dock.
        QVERIFY(!model->exitCommand()); // no form: the dock hides
        model->startComposing();
        QVERIFY(model->exitCommand());
        QVERIFY(!model->isComposing());
    }

    void clockTicks()
    {
        auto model = makeModel();
        const QUuid id = add(u"Call back"_s);
        // A timed due half an hour after the clock's start, so the test can walk up to the exact
        // minute and then past it.
        m_store->setDue(id, mayAt(20, 9, 30), true);
        const QModelIndex row = model->notes()->index(0);
        QVERIFY(!row.data(TodoDockNoteList::isOverdueRole).toBool());
        QSignalSpy ticks(model.get(), &TodoDockViewModel::nowChanged);
        // 59 seconds bring no tick and the 60th brings one. The model's now moves by whole
        // minutes, not with each move of the clock.
        m_clock->advance(59s);
        QVERIFY(ticks.isEmpty());
        m_clock->advance(1s);
        QCOMPARE(ticks.size(), 1);
        m_clock->advance(29min);
        // The clock stands at 09:30:00, exactly the due time. Overdue means strictly later, so the
        // note turns overdue on the next tick, at 09:31. The index is fetched again each time, as
        // a plain QModelIndex is not meant to be kept across model changes.
        QVERIFY(!model->notes()->index(0).data(TodoDockNoteList::isOverdueRole).toBool());
        QCOMPARE(model->now(), mayAt(20, 9, 30)); // on the tick, not yet past
        m_clock->advance(60s);
        QVERIFY(model->notes()->index(0).data(TodoDockNoteList::isOverdueRole).toBool());
    }

    // A tick-off and a re-open move the note's own row (a view keeps its delegate) and tell that
    // row alone; a new colour tells its row alone; a clock tick tells no row it leaves as it was.
    void aChangeTellsOnlyItsRow()
    {
        auto model = makeModel();
        QList<QUuid> ids;
        for (int i = 0; i < 6; ++i) {
            m_clock->advance(1s); // a place of its own among the open notes
            ids << add(u"Note %1"_s.arg(i));
        }
        TodoDockNoteList *list = model->notes();
        QAbstractItemModelTester tester(list);
        QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
        QSignalSpy moved(list, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(list, &QAbstractItemModel::modelReset);
        // Collects the rows named by the dataChanged signals since the last call and then empties
        // the spy. One signal covers a range from its first index to its last, so the ranges are
        // opened up into single rows; a row told twice counts once.
        const auto toldRows = [&changed] {
            QSet<int> rows;
            for (const QList<QVariant> &signal : std::as_const(changed)) {
                for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
                    rows.insert(row);
            }
            changed.clear();
            return rows;
        };
        // Checks that the rows changed place without inserts, removals or a reset, any of which
        // would cost a view its delegates. Only the moves are cleared, because the other three
        // have to be empty for the check to pass anyway.
        const auto onlyMoves = [&](int moves) {
            const bool only = moved.size() == moves && inserted.isEmpty() && removed.isEmpty() && reset.isEmpty();
            moved.clear();
            return only;
        };
        const int place = list->rowOf(ids.at(2));
        QVERIFY(place >= 0);
        // Ticked off: its row moves under the heading and is told of its new look.
        m_store->toggle(ids.at(2));
        QVERIFY(onlyMoves(1));
        // The finished note becomes the first row under the heading. The row told of its change is
        // the new one, so a view that has followed the move updates the right delegate.
        QCOMPARE(list->rowOf(ids.at(2)), list->headingRow() + 1);
        QCOMPARE(toldRows(), QSet<int> { list->rowOf(ids.at(2)) });
        QVERIFY(list->index(list->rowOf(ids.at(2))).data(TodoDockNoteList::isDoneRole).toBool());
        // Re-opened: back in its place.
        m_store->toggle(ids.at(2));
        QVERIFY(onlyMoves(1));
        QCOMPARE(list->rowOf(ids.at(2)), place);
        QCOMPARE(toldRows(), QSet<int> { place });
        // A new colour on one note tells that row alone.
        const int row = list->rowOf(ids.at(4));
        const int colour = list->index(row).data(TodoDockNoteList::colorIndexRole).toInt();
        // Picks a colour that differs from the present one, 2 if it is 1 and otherwise 1. Setting
        // the same colour again would test nothing.
        m_store->setColor(ids.at(4), colour == 1 ? 2 : 1);
        QVERIFY(onlyMoves(0));
        QCOMPARE(list->rowOf(ids.at(4)), row);
        QCOMPARE(toldRows(), QSet<int> { row });
        QCOMPARE(list->index(row).data(TodoDockNoteList::colorIndexRole).toInt(), colour == 1 ? 2 : 1);
        // A clock tick tells the rows whose labels it changed: none here, a minute on.
        m_clock->advance(60s);
        // None of these notes has a due date, so a later now leaves their labels as they were, and
        // the tick must not make a view read the rows again.
        QCOMPARE(toldRows(), QSet<int>());
        QVERIFY(onlyMoves(0));
    }

    // Each row read after a change shows its own note: rows that leave, come back or change keep
    // what they show in step with their notes, read before the change or not.
    void rowsShowTheirOwnNote()
    {
        auto model = makeModel();
        QList<QUuid> ids;
        for (int i = 0; i < 6; ++i)
            ids << add(u"Note %1"_s.arg(i));
        m_store->setDue(ids.at(1), mayAt(21, 0), false);
        TodoDockNoteList *list = model->notes();
        // Compares the list with the store row by row. A failed check leaves only this lambda, so
        // later steps still run; the step name in the message tells which of them failed.
        const auto checkRows = [&](const char *step) {
            const QList<TodoItem> &notes = m_store->notes();
            // The heading is a row even when nothing is finished, so six open notes make seven
            // rows.
            QCOMPARE(list->rowCount(), notes.size() + 1); // and the heading
            // Two counters run side by side: row over the list and at over the notes. The heading
            // takes a row but no note, and on reaching it at must equal the number of open notes,
            // because those come first.
            for (int row = 0, at = 0; row < list->rowCount(); ++row) {
                if (list->kind(row) == TodoDockNoteList::Kind::heading) {
                    QVERIFY2(at == m_store->openNotes(), step);
                    continue;
                }
                const QModelIndex index = list->index(row);
                const TodoItem &note = notes.at(at++);
                QVERIFY2(index.data(TodoDockNoteList::isDoneRole).toBool() == note.isDone, step);
                // The expected values are worked out afresh from the stored note and the model's
                // own now. A row that kept an old title or due label does not match them.
                const auto values = TodoDockNoteLogic::rowValues(note, model->now(), dockUtc, QLocale());
                QVERIFY2(index.data(TodoDockNoteList::noteIdRole).toString() == idText(note.id), step);
                QVERIFY2(index.data(TodoDockNoteList::titleRole).toString() == values.title, step);
                QVERIFY2(index.data(TodoDockNoteList::hasDueRole).toBool() == note.dueAt.has_value(), step);
                QVERIFY2(index.data(TodoDockNoteList::dueLabelRole).toString() == values.dueLabel.value_or(QString()), step);
                QVERIFY2(index.data(TodoDockNoteList::likelyHeightRole).toReal() > 0, step);
            }
        };
        checkRows("at first");
        m_store->toggle(ids.at(2));
        checkRows("a row left");
        m_store->toggle(ids.at(2));
        checkRows("the row came back");
        m_store->setDue(ids.at(4), mayAt(22, 0), false);
        checkRows("a row's due date changed");
        m_store->setDue(ids.at(1), std::nullopt, false);
        checkRows("a row's due date went");
        m_store->remove(ids.at(0));
        checkRows("a row was deleted");
        // Now becomes 22 May, 09:00, the due day of the one note that still has a date. Its label
        // depends on the day, so it has to be worked out again without any change to the note.
        m_clock->advance(std::chrono::hours(48));
        checkRows("two days on");
    }

    // On demand, each stretch of notes stands in as one row as tall as its notes with the point
    // between each two; making a span makes just the notes whose likely place lies in it, and a
    // made note stays made. A stand-in's note ticked off moves no row; an editor makes its note.
    void standInsAreMadeOnDemand()
    {
        auto model = makeModel();
        QList<QUuid> ids;
        for (int i = 0; i < 10; ++i)
            ids << add(u"Note %1"_s.arg(i));
        m_store->toggle(ids.at(0));
        m_store->toggle(ids.at(1));
        TodoDockNoteList *list = model->notes();
        QAbstractItemModelTester tester(list);
        list->setOnDemand(true);
        QCOMPARE(rowTexts(*list), (QStringList { u"~"_s, u"|"_s, u"~"_s }));
        const double stretch = list->index(0).data(TodoDockNoteList::likelyHeightRole).toDouble();
        const double one = stretch / 8 - TodoDockNoteList::rowGap * 7 / 8; // eight like notes
        QVERIFY(one > 20);

        list->make(0, 0, 1);
        QCOMPARE(rowTexts(*list).mid(0, 3), (QStringList { noteTexts(m_store->notes()).at(0), u"~"_s, u"|"_s }));
        QCOMPARE(list->index(0).data(TodoDockNoteList::likelyHeightRole).toDouble(), one);
        // Seven notes have six gaps between them. The gap next to the made note lies between two
        // rows and belongs to neither height.
        QCOMPARE(list->index(1).data(TodoDockNoteList::likelyHeightRole).toDouble(), 7 * one + 6 * TodoDockNoteList::rowGap);
        // The second note of the stretch, and only it.
        list->make(1, one + TodoDockNoteList::rowGap, one + TodoDockNoteList::rowGap);
        QCOMPARE(rowTexts(*list),
            (QStringList { noteTexts(m_store->notes()).at(0), u"~"_s, noteTexts(m_store->notes()).at(2), u"~"_s, u"|"_s,
                u"~"_s }));
        QVERIFY(!list->index(0).data(TodoDockNoteList::lastInGroupRole).toBool());
        QVERIFY(list->index(3).data(TodoDockNoteList::lastInGroupRole).toBool());

        QSignalSpy moved(list, &QAbstractItemModel::rowsMoved);
        const QUuid standing = m_store->notes().at(5).id;
        QVERIFY(!list->isMade(standing));
        m_store->toggle(standing);
        QCOMPARE(moved.size(), 0);
        QCOMPARE(rowTexts(*list),
            (QStringList { noteTexts(m_store->notes()).at(0), u"~"_s, noteTexts(m_store->notes()).at(2), u"~"_s, u"|"_s,
                u"~"_s }));
        const QUuid made = m_store->notes().at(2).id;
        m_store->toggle(made);
        // A made note has its own row, so this toggle does move one. It stays made on both sides
        // of the heading, and the way back is the second move.
        QCOMPARE(moved.size(), 1);
        QVERIFY(list->isMade(made));
        QCOMPARE(list->rowOf(made), list->headingRow() + 1);
        m_store->toggle(made);
        QCOMPARE(moved.size(), 2);
        QVERIFY(list->isMade(made));

        model->beginEditing(idText(standing));
        QVERIFY(list->isMade(standing));
        QCOMPARE(list->kind(list->rowOf(standing)), TodoDockNoteList::Kind::note);

        list->setOnDemand(false);
        QCOMPARE(rowTexts(*list).size(), m_store->notes().size() + 1);
        QVERIFY(!rowTexts(*list).contains(u"~"_s));
    }

    // Whatever changes, the rows show every note in the store's order (open, heading, finished),
    // each made note as its own row and each stretch of the others as one stand-in, and the model
    // tells each change as a view can follow it.
    void rowsFollowEveryChange()
    {
        auto model = makeModel();
        TodoDockNoteList *list = model->notes();
        // In this mode the tester ends the program at the first wrong signal, while the change
        // that caused it is still on the stack.
        QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        list->setOnDemand(true);
        // The seed is fixed, so a step that fails comes up again with the same number on the next
        // run.
        std::mt19937 random(20260611);
        for (int i = 0; i < 12; ++i)
            add(u"Note %1"_s.arg(i));
        for (int step = 0; step < 400; ++step) {
            const QList<TodoItem> &notes = m_store->notes();
            // The index is a remainder by the number of notes, so the list must not be empty; the
            // callers check the size first.
            const auto any = [&] { return notes.at(int(random() % notes.size())).id; };
            // Out of seven equal chances two toggle a note, one adds, one removes, one recolours,
            // and the two left for the default branch make a span of rows.
            switch (random() % 7) {
            case 0:
            case 1:
                if (!notes.isEmpty())
                    m_store->toggle(any());
                break;
            case 2:
                // The cap keeps the list well under the store's note limit, so additions go on
                // working for all 400 steps. The lower bound on removals likewise keeps some notes
                // to work with.
                if (notes.size() < 40)
                    add(u"Added %1\nwith detail"_s.arg(step));
                break;
            case 3:
                if (notes.size() > 4)
                    m_store->remove(any());
                break;
            case 4:
                if (!notes.isEmpty())
                    m_store->setColor(any(), int(random() % 7));
                break;
            default: {
                // Any row may come up, the heading and made notes included, and the span may reach
                // past the row's end. Such calls have to leave the rows in order too.
                const int row = int(random() % list->rowCount());
                const double from = double(random() % 400);
                list->make(row, from, from + double(random() % 200));
                break;
            }
            }
            const QByteArray at = "step " + QByteArray::number(step);
            const QList<TodoItem> &now = m_store->notes();
            // Starts before the first row, so the first note may be in row 0.
            int lastRow = -1;
            for (const TodoItem &note : now) {
                const int row = list->rowOf(note.id);
                QVERIFY2(row >= lastRow, at);
                const bool made = list->isMade(note.id);
                QVERIFY2(made == (list->kind(row) == TodoDockNoteList::Kind::note), at);
                QVERIFY2(!made || row > lastRow, at);
                if (made)
                    QVERIFY2(list->index(row).data(TodoDockNoteList::textRole).toString() == note.text, at);
                QVERIFY2((row < list->headingRow()) == !note.isDone, at);
                lastRow = row;
            }
            for (int row = 1; row < list->rowCount(); ++row) {
                QVERIFY2(list->kind(row) != TodoDockNoteList::Kind::standIn
                        || list->kind(row - 1) != TodoDockNoteList::Kind::standIn,
                    at);
            }
        }
    }

    void expandedRows()
    {
        auto model = makeModel();
        QSignalSpy spy(model.get(), &TodoDockViewModel::expandedChanged);
        // The key is plain text, and no such item was loaded: the expanded state is kept by key
        // and does not need a row to exist. Each of the two toggles sends its signal, hence the 2
        // at the end.
        model->toggleExpanded(u"o/r#1"_s);
        QVERIFY(model->isExpanded(u"o/r#1"_s));
        model->toggleExpanded(u"o/r#1"_s);
        QVERIFY(!model->isExpanded(u"o/r#1"_s));
        QCOMPARE(spy.size(), 2);
    }
};

// The class has Q_OBJECT in a .cpp file and not in a header, so moc's output for it has to be
// included after the class, or the test will not link.
QTEST_MAIN(TodoDockModelTest)
#include "tododockmodeltest.moc"
