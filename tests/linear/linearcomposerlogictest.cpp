// The issue composer's rules: due presets and labels, colours, initials and hues, state symbols,
// chip and team texts, and how the draft follows the chosen team's options and is handed over.
#include "integrations/linear/LinearComposerLogic.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
namespace Logic = LinearComposerLogic;
using Label = LinearWriteDraft::LabelRef;

namespace {

// Builds a fresh set of options for the tests: t-eng is the loaded team and t-des is the one to
// switch to. The entries differ on purpose: Ada has a handle and Bo none, Bug has a colour and
// Docs none. Changing an entry here shifts expected values in several tests below.
LinearClient::IssueOptions options()
{
    LinearClient::IssueOptions o;
    o.viewerID = u"u-ada"_s;
    o.teams = { { u"t-eng"_s, u"ENG"_s, u"Engineering"_s, {} }, { u"t-des"_s, u"DES"_s, u"Design"_s, {} } };
    o.teamID = u"t-eng"_s;
    o.states = { { u"s-todo"_s, u"Ready"_s, u"unstarted"_s, 1, u"#e2e2e2"_s },
        { u"s-done"_s, u"Done"_s, u"completed"_s, 2, std::nullopt } };
    // Names the state whose title, Ready, submit() expects in the handed-over draft when no state
    // was picked.
    o.defaultStateID = u"s-todo"_s;
    o.members = { { u"u-ada"_s, u"Ada"_s, u"ada"_s }, { u"u-bo"_s, u"Bo"_s, std::nullopt } };
    o.labels = { { u"l-bug"_s, u"Bug"_s, u"#ff0000"_s }, { u"l-doc"_s, u"Docs"_s, std::nullopt } };
    // The last list holds the ids of a project's teams. p-eng belongs to t-eng alone, while p-all
    // lists no team, which selectTeam() treats as fitting whichever team is chosen.
    o.projects = { { u"p-eng"_s, u"Engine"_s, {}, {}, { u"t-eng"_s } }, { u"p-all"_s, u"All"_s, {}, {}, {} } };
    return o;
}

// Joins each preset into one "title=value" string, so a single list comparison covers titles,
// dates, order and omissions together.
QStringList titles(const QList<Logic::DuePreset> &presets)
{
    QStringList out;
    for (const Logic::DuePreset &preset : presets)
        out.append(preset.title + u"="_s + preset.value);
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and its
// namesake then runs once per row, reading the columns by name with QFETCH, so column names and
// types must match on both sides.
class LinearComposerLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row per weekday, because a preset is left out when its date repeats another's. On Sunday
    // the next Monday is already Tomorrow, so only Tomorrow is listed.
    void duePresetsByWeekday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("expected");
        // 2026-03-01 is a Sunday.
        QTest::newRow("Sunday") << QDate(2026, 3, 1)
                                << QStringList { u"Today=2026-03-01"_s, u"Tomorrow=2026-03-02"_s, u"End of week=2026-03-06"_s,
                                       u"In one week=2026-03-08"_s, u"In two weeks=2026-03-15"_s };
        // Here Next Monday and one week ahead are both 2026-03-09, and Next Monday is the one that
        // stays.
        QTest::newRow("Monday") << QDate(2026, 3, 2)
                                << QStringList { u"Today=2026-03-02"_s, u"Tomorrow=2026-03-03"_s, u"End of week=2026-03-06"_s,
                                       u"Next Monday=2026-03-09"_s, u"In two weeks=2026-03-16"_s };
        QTest::newRow("Tuesday") << QDate(2026, 3, 3)
                                 << QStringList { u"Today=2026-03-03"_s, u"Tomorrow=2026-03-04"_s, u"End of week=2026-03-06"_s,
                                        u"Next Monday=2026-03-09"_s, u"In one week=2026-03-10"_s, u"In two weeks=2026-03-17"_s };
        QTest::newRow("Wednesday") << QDate(2026, 3, 4)
                                   << QStringList { u"Today=2026-03-04"_s, u"Tomorrow=2026-03-05"_s,
                                          u"End of week=2026-03-06"_s, u"Next Monday=2026-03-09"_s,
                                          u"In one week=2026-03-11"_s, u"In two weeks=2026-03-18"_s };
        // End of week means Friday, which is Tomorrow on a Thursday, so it drops out.
        QTest::newRow("Thursday") << QDate(2026, 3, 5)
                                  << QStringList { u"Today=2026-03-05"_s, u"Tomorrow=2026-03-06"_s, u"Next Monday=2026-03-09"_s,
                                         u"In one week=2026-03-12"_s, u"In two weeks=2026-03-19"_s };
        // On a Friday the end of the week is today itself, so the preset is left out rather than
        // moved on to the following Friday.
        QTest::newRow("Friday") << QDate(2026, 3, 6)
                                << QStringList { u"Today=2026-03-06"_s, u"Tomorrow=2026-03-07"_s, u"Next Monday=2026-03-09"_s,
                                       u"In one week=2026-03-13"_s, u"In two weeks=2026-03-20"_s };
        // From Saturday the end of the week is the coming Friday, 2026-03-13. It still stands
        // before Next Monday, 2026-03-09: the presets keep a fixed order and aren't sorted by
        // date.
        QTest::newRow("Saturday") << QDate(2026, 3, 7)
                                  << QStringList { u"Today=2026-03-07"_s, u"Tomorrow=2026-03-08"_s, u"End of week=2026-03-13"_s,
                                         u"Next Monday=2026-03-09"_s, u"In one week=2026-03-14"_s, u"In two weeks=2026-03-21"_s };
    }
    void duePresetsByWeekday()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, expected);
        const QTimeZone utc = QTimeZone::utc();
        // Noon UTC read in UTC keeps the calendar day equal to the row's date.
        QCOMPARE(titles(Logic::duePresets(QDateTime(today, QTime(12, 0), utc), utc)), expected);
    }

    // The day is the calendar's: 23:30 UTC on a Sunday is already Monday in Tokyo.
    void duePresetsFollowTheZone()
    {
        const QDateTime now(QDate(2026, 3, 1), QTime(23, 30), QTimeZone::utc());
        const QTimeZone tokyo("Asia/Tokyo");
        // The zone comes from the system's time zone data. Without it the test stops here, instead
        // of failing below with a misleading date.
        QVERIFY(tokyo.isValid());
        QCOMPARE(Logic::duePresets(now, tokyo).constFirst().value, u"2026-03-02"_s);
        QCOMPARE(Logic::duePresets(now, QTimeZone::utc()).constFirst().value, u"2026-03-01"_s);
        // The label has to use the same zone as the presets; read in UTC, 2026-03-02 would still
        // be tomorrow.
        QCOMPARE(Logic::dueLabel(u"2026-03-02"_s, now, tokyo), u"Today"_s);
    }

    // The rows are relative to 2026-03-10, the day fixed in dueLabels(). Text that isn't a real
    // date in the full yyyy-MM-dd form comes back unchanged, so nothing the user stored is lost
    // from view.
    void dueLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // Formatted with the system locale, so the expected month name follows the language of the
        // machine running the test.
        const QString monthDay = QLocale::system().toString(QDate(2026, 3, 5), u"MMM d"_s);
        QTest::newRow("today") << u"2026-03-10"_s << u"Today"_s;
        QTest::newRow("tomorrow") << u"2026-03-11"_s << u"Tomorrow"_s;
        QTest::newRow("overdue") << u"2026-03-05"_s << u"Overdue · "_s + monthDay;
        // The year isn't shown, even for a date in another year.
        QTest::newRow("a year ahead") << u"2027-03-05"_s << QLocale::system().toString(QDate(2027, 3, 5), u"MMM d"_s);
        QTest::newRow("month 13") << u"2026-13-01"_s << u"2026-13-01"_s;
        QTest::newRow("letters") << u"soon"_s << u"soon"_s;
        QTest::newRow("short form") << u"2026-3-5"_s << u"2026-3-5"_s;
    }
    void dueLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        const QDateTime now(QDate(2026, 3, 10), QTime(9, 0), QTimeZone::utc());
        QCOMPARE(Logic::dueLabel(text, now, QTimeZone::utc()), label);
    }

    void colours_data()
    {
        QTest::addColumn<std::optional<QString>>("hex");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("hash") << std::optional(u"#ff0000"_s) << QColor(255, 0, 0);
        // The hash is optional, letter case doesn't matter, and surrounding spaces and tabs are
        // dropped. The last pair, 10, is hexadecimal and gives 16.
        QTest::newRow("bare, spaces and tabs") << std::optional(u" \t00Ff10 "_s) << QColor(0, 255, 16);
        QTest::newRow("none") << std::optional<QString>() << QColor();
        QTest::newRow("three digits") << std::optional(u"#fff"_s) << QColor();
        QTest::newRow("eight digits") << std::optional(u"#ff000000"_s) << QColor();
        // Unlike the tab above, a line break isn't trimmed away, so the text is refused.
        QTest::newRow("line break") << std::optional(u"#ff0000\n"_s) << QColor();
        QTest::newRow("not hex") << std::optional(u"#ff00zz"_s) << QColor();
        // Six characters long, but a sign isn't a hex digit. Checking only the length and then
        // using a general number parser could let it through.
        QTest::newRow("sign") << std::optional(u"+fffff"_s) << QColor();
    }
    void colours()
    {
        QFETCH(std::optional<QString>, hex);
        QFETCH(QColor, colour);
        const std::optional<QColor> read = Logic::color(hex);
        // A refused colour is compared as an invalid QColor, which differs from each valid colour
        // in the table.
        QCOMPARE(read.value_or(QColor()), colour);
    }

    void initialsAndHues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("one word") << u"ada"_s << u"A"_s;
        QTest::newRow("three words") << u"Ada King Lovelace"_s << u"AK"_s;
        // Dots, hyphens and spaces all separate words, and a run of them counts once: the words
        // are j, r and tolkien, and the first two give JR.
        QTest::newRow("dots and hyphens") << u"j.-r.tolkien"_s << u"JR"_s;
        QTest::newRow("none") << u" .- "_s << u"?"_s;
        // Upper-casing may lengthen the text: ß becomes SS, so one word can yield two letters.
        QTest::newRow("full upper-casing") << u"ßen"_s << u"SS"_s;
        // The e and its combining accent are one visible character. Taking only the first code
        // unit would lose the accent.
        QTest::newRow("a whole character") << u"e\u0301mile zola"_s << u"E\u0301Z"_s;
    }
    void initialsAndHues()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(Logic::initials(name), initials);
        QCOMPARE(Logic::avatarHash(QString()), quint16(0));
        // The hash multiplies the running value by 31 and adds the next character: 97 * 31 + 98 =
        // 3105. The result is kept to 16 bits.
        QCOMPARE(Logic::avatarHash(u"ab"_s), quint16(97 * 31 + 98));
        // Scalars, not UTF-16 units: one astral character counts once.
        QCOMPARE(Logic::avatarHash(u"\U0001F600"_s), quint16(0x1F600 % 65536));
        QCOMPARE(Logic::avatarColor(QString()).hsvHueF(), 0.0f);
    }

    // The type is matched without regard to case. A missing type and an unknown one both fall back
    // to the plain circle.
    void stateSymbols()
    {
        QCOMPARE(Logic::stateSymbol(std::nullopt), u"circle"_s);
        QCOMPARE(Logic::stateSymbol(u"Started"_s), u"circle.lefthalf.filled"_s);
        QCOMPARE(Logic::stateSymbol(u"cancelled"_s), u"xmark.circle.fill"_s);
        QCOMPARE(Logic::stateSymbol(u"BACKLOG"_s), u"circle.dashed"_s);
        QCOMPARE(Logic::stateSymbol(u"other"_s), u"circle"_s);
    }

    void chipAndTeamTexts()
    {
        QCOMPARE(Logic::labelsTitle(std::nullopt), u"Labels"_s);
        QCOMPARE(Logic::labelsTitle(QList<Label> { { u"1"_s, u"Design"_s, {} } }), u"Design"_s);
        QCOMPARE(Logic::labelsTitle(QList<Label> { { u"1"_s, u"Design"_s, {} }, { u"2"_s, u"Docs"_s, {} } }),
            u"Design, Docs"_s);
        // Up to two labels are named; from three on the chip shows only the count.
        QCOMPARE(Logic::labelsTitle(QList<Label> { { u"1"_s, u"A"_s, {} }, { u"2"_s, u"B"_s, {} }, { u"3"_s, u"C"_s, {} } }),
            u"3 labels"_s);
        // Priority 0 reads the same as no priority at all, so the chip shows its generic title for
        // both.
        QCOMPARE(Logic::priorityTitle(0), u"Priority"_s);
        QCOMPARE(Logic::priorityTitle(1), u"Urgent"_s);
        QCOMPARE(Logic::priorityTitle(std::nullopt), u"Priority"_s);

        LinearWriteDraft edit;
        // With no team and no options, the key and name labels each have their own placeholder.
        QCOMPARE(Logic::teamKeyLabel(edit, std::nullopt), u"Team"_s);
        QCOMPARE(Logic::teamNameLabel(edit, std::nullopt), u"Choose a team"_s);
        edit.teamDisplayName = u"Mobile"_s;
        QCOMPARE(Logic::teamKeyLabel(edit, std::nullopt), u"Mobile"_s);
        QCOMPARE(Logic::teamNameLabel(edit, std::nullopt), u"Mobile"_s);
        // A stored name of the form "KEY · Name" is split at the separator, the key going to one
        // label and the rest to the other. Without the separator, as above, both show the whole
        // text.
        edit.teamDisplayName = u"MOB · Mobile"_s;
        QCOMPARE(Logic::teamKeyLabel(edit, std::nullopt), u"MOB"_s);
        QCOMPARE(Logic::teamNameLabel(edit, std::nullopt), u"Mobile"_s);
        edit.teamID = u"t-des"_s;
        // Once the chosen team is found in the options, its own key and name win over the stored
        // text, which still says MOB.
        QCOMPARE(Logic::teamKeyLabel(edit, options()), u"DES"_s);
        QCOMPARE(Logic::teamNameLabel(edit, options()), u"Design"_s);
        QCOMPARE(Logic::teamDisplayName(options().teams.constFirst()), u"ENG · Engineering"_s);
        // The handle and the "(you)" mark are optional parts: Ada has a handle and is the viewer,
        // while Bo has neither and shows the name alone.
        QCOMPARE(Logic::memberRowText(options().members.at(0), u"u-ada"_s), u"Ada  @ada  (you)"_s);
        QCOMPARE(Logic::memberRowText(options().members.at(1), u"u-ada"_s), u"Bo"_s);
    }

    void applyOptions_data()
    {
        QTest::addColumn<LinearWriteDraft>("before");
        QTest::addColumn<LinearClient::IssueOptions>("offered");
        QTest::addColumn<LinearWriteDraft>("after");
        LinearWriteDraft draft;
        draft.teamID = u"t-eng"_s;
        draft.assigneeID = u"u-gone"_s;
        draft.assigneeDisplayName = u"Gone"_s;
        // Docs stands before Bug here, the reverse of the options, so the row also shows that
        // filtering keeps the draft's order.
        draft.labels = QList<Label> { { u"l-x"_s, u"X"_s, {} }, { u"l-doc"_s, u"Docs"_s, {} }, { u"l-bug"_s, u"Bug"_s, {} } };
        draft.projectID = u"p-all"_s;
        draft.stateID = u"s-gone"_s;
        draft.stateDisplayName = u"Gone"_s;
        LinearWriteDraft corrected = draft;
        corrected.assigneeID.reset();
        corrected.assigneeDisplayName.reset();
        corrected.labels = QList<Label> { { u"l-doc"_s, u"Docs"_s, {} }, { u"l-bug"_s, u"Bug"_s, {} } };
        // The draft held only the project's id; a project that is found gets its display name
        // filled in.
        corrected.projectDisplayName = u"All"_s;
        corrected.stateID.reset();
        corrected.stateDisplayName.reset();
        QTest::newRow("each correction") << draft << options() << corrected;

        // An empty list doesn't count as proof that a choice is gone, so assignee, labels and
        // project survive it. The state is the exception and is cleared.
        LinearClient::IssueOptions empty = options();
        empty.members.clear();
        empty.labels.clear();
        empty.states.clear();
        empty.projects.clear();
        LinearWriteDraft keptButStatus = draft;
        keptButStatus.stateID.reset();
        keptButStatus.stateDisplayName.reset();
        QTest::newRow("empty lists keep, no states clear") << draft << empty << keptButStatus;

        LinearWriteDraft onlyMissing = draft;
        onlyMissing.labels = QList<Label> { { u"l-x"_s, u"X"_s, {} } };
        LinearWriteDraft none = corrected;
        // When filtering removes the last label the field becomes absent rather than an empty
        // list, the same form labelToggles() expects.
        none.labels.reset();
        QTest::newRow("no label left: none, never empty") << onlyMissing << options() << none;
    }
    void applyOptions()
    {
        QFETCH(LinearWriteDraft, before);
        QFETCH(LinearClient::IssueOptions, offered);
        QFETCH(LinearWriteDraft, after);
        QCOMPARE(Logic::applyOptions(before, offered), after);
    }

    void selectTeam()
    {
        LinearWriteDraft edit;
        edit.teamID = u"t-eng"_s;
        edit.projectID = u"p-eng"_s;
        edit.projectDisplayName = u"Engine"_s;
        edit.stateID = u"s-done"_s;
        edit.stateDisplayName = u"Done"_s;
        // Nothing comes back when there is nothing to switch: the team is already chosen, no
        // options are loaded, or the id isn't among the teams.
        QCOMPARE(Logic::selectTeam(edit, options(), u"t-eng"_s), std::nullopt);
        QCOMPARE(Logic::selectTeam(edit, std::nullopt, u"t-des"_s), std::nullopt);
        QCOMPARE(Logic::selectTeam(edit, options(), u"t-none"_s), std::nullopt);
        const std::optional<LinearWriteDraft> moved = Logic::selectTeam(edit, options(), u"t-des"_s);
        // QVERIFY leaves the test on failure, so the dereferences below are reached only with a
        // value.
        QVERIFY(moved);
        QCOMPARE(moved->teamID, std::optional(u"t-des"_s));
        QCOMPARE(moved->teamDisplayName, std::optional(u"DES · Design"_s));
        QCOMPARE(moved->projectID, std::nullopt); // only the other team's
        // s-done was a valid state of the old team, but states belong to a team, so the choice
        // can't move along.
        QCOMPARE(moved->stateID, std::nullopt);
        QCOMPARE(moved->stateDisplayName, std::nullopt);
        edit.projectID = u"p-all"_s; // a project without teams stays
        // The call returns a changed copy and leaves its argument alone, so edit still starts from
        // t-eng here.
        QCOMPARE(Logic::selectTeam(edit, options(), u"t-des"_s)->projectID, std::optional(u"p-all"_s));
    }

    void submit()
    {
        LinearWriteDraft edit;
        // A title of nothing but whitespace counts as empty, even with a team chosen, and
        // submitted() refuses the draft just as canSubmit() does.
        edit.title = u" \n"_s;
        edit.teamID = u"t-eng"_s;
        edit.writeID = u"w-1"_s;
        QVERIFY(!Logic::canSubmit(edit));
        QCOMPARE(Logic::submitted(edit, options()), std::nullopt);
        edit.title = u" Fix the login\n"_s;
        edit.body = u"\n Steps \n"_s;
        const std::optional<LinearWriteDraft> sent = Logic::submitted(edit, options());
        QVERIFY(sent);
        QCOMPARE(sent->title, u"Fix the login"_s);
        QCOMPARE(sent->body, u"Steps"_s);
        QCOMPARE(sent->stateID, std::nullopt); // left to the team's default, named
        QCOMPARE(sent->stateDisplayName, std::optional(u"Ready"_s));
        // The write id must come through unchanged while the texts around it are trimmed.
        QCOMPARE(sent->writeID, std::optional(u"w-1"_s));
        // The title is good by now, so this shows that a missing team alone blocks submission.
        edit.teamID.reset();
        QVERIFY(!Logic::canSubmit(edit));
    }

    void labelToggles()
    {
        const LinearClient::Label bug = options().labels.at(0);
        const LinearClient::Label doc = options().labels.at(1);
        // Starts from an absent list, which the first pick has to create.
        auto labels = Logic::toggledLabels(std::nullopt, doc, true);
        labels = Logic::toggledLabels(labels, bug, true);
        QCOMPARE(labels->size(), 2);
        QCOMPARE(labels->at(0).id, u"l-doc"_s); // the order of picking
        QCOMPARE(labels->at(1).color, std::optional(u"#ff0000"_s));
        labels = Logic::toggledLabels(labels, doc, false);
        labels = Logic::toggledLabels(labels, bug, false);
        // Switching off the last label gives an absent list again, not an empty one.
        QCOMPARE(labels, std::nullopt);
    }
};

// Supplies main() and runs the slots. The moc file is included after it because the Q_OBJECT class
// is defined in this source file rather than in a header.
QTEST_MAIN(LinearComposerLogicTest)
#include "linearcomposerlogictest.moc"
