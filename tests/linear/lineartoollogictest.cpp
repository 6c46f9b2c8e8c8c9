// What the models see of Linear: the tool specifications and prompt block, the input readers, the
// result texts, and the titles, change lines, ledger texts and inputs of the write drafts.
#include "integrations/linear/LinearContextSearch.h"
#include "integrations/linear/LinearDrafts.h"
#include "integrations/linear/LinearToolLogic.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace LinearClient;
using namespace LinearToolLogic;

namespace {

// Feeds literal JSON and hand-built values to the functions behind the Linear tools and compares
// the texts and objects they return; no server, account or keyring takes part. The JSON goes
// through input(), which turns text that doesn't parse into an empty object, and refusals are
// caught by thrown() so that their wording can be compared like any other text. The drafts go the
// other way, from a filled-in struct to the lines a user reads and the JSON that is sent. Apart
// from the time zone set at the start, the tests share no state and can run in any order.
QJsonObject input(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Runs a reader and returns the message of its ToolInputError, or empty text when it throws
// nothing. Other exceptions pass through and fail the test. A caller that also wants the value
// assigns it inside the lambda.
QString thrown(const std::function<void()> &read)
{
    try {
        read();
    } catch (const ToolInputError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class LinearToolLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the zone before any date is formatted, so a text written in local time shows the same
    // day on every machine.
    void initTestCase() { qputenv("TZ", "UTC"); }

    void specsNameSevenToolsInOrder()
    {
        const QList<QJsonObject> specs = toolSpecs();
        QCOMPARE(specs.size(), 7);
        QStringList names;
        for (const QJsonObject &spec : specs) {
            names.append(spec.value(u"name"_s).toString());
            const QJsonObject schema = spec.value(u"input_schema"_s).toObject();
            QCOMPARE(schema.value(u"type"_s).toString(), u"object"_s);
            // keys() comes back sorted, so description stands before type. The comparison is
            // exact: a property with a third key, such as a list of allowed values, would fail
            // here.
            for (const QJsonValue &property : schema.value(u"properties"_s).toObject())
                QCOMPARE(property.toObject().keys(), (QStringList { u"description"_s, u"type"_s }));
        }
        QCOMPARE(names, (QStringList { u"linear_search_issues"_s, u"linear_read_issue"_s, u"linear_create_issue"_s,
                            u"linear_comment_on_issue"_s, u"linear_update_issue"_s, u"linear_list_teams"_s,
                            u"linear_list_projects"_s }));
        // The checks by index rely on the order proven just above: 2 is linear_create_issue, 3
        // linear_comment_on_issue and 5 linear_list_teams.
        QCOMPARE(specs.at(2).value(u"input_schema"_s).toObject().value(u"required"_s).toArray(),
            QJsonArray({ u"team"_s, u"title"_s, u"description"_s }));
        // A tool without required fields leaves the key out altogether, so an empty array would
        // fail too.
        QVERIFY(!specs.at(5).value(u"input_schema"_s).toObject().contains(u"required"_s));
        // A missing step in this chain yields an undefined value and then empty text, so a renamed
        // field fails the check and doesn't crash.
        QVERIFY(specs.at(3).value(u"input_schema"_s)[u"properties"_s][u"issue"_s][u"description"_s].toString().contains(
            u"or linear.app URL."_s));
        QCOMPARE(toolFromName(u"linear_read_issue"_s), std::optional(LinearToolName::readIssue));
        // Tool names are matched with their case, so a name in other letters is no tool at all.
        QCOMPARE(toolFromName(u"Linear_Read_Issue"_s), std::nullopt);
    }

    void promptBlockNamesTheWorkspace()
    {
        const QString named = promptSection(u"Acme"_s, u"Ada"_s);
        // Counts the lines of the whole block, so adding or dropping a rule has to be matched
        // here.
        QCOMPARE(named.split(u'\n').size(), 8);
        QVERIFY(named.startsWith(u"Linear: the user has connected the Acme Linear workspace. You can search and read "
                                 "issues, list teams and projects, and draft issues, comments and updates as Ada.\nRules:"_s));
        QVERIFY(named.contains(u"Use linear_list_teams, linear_list_projects and linear_search_issues."_s));
        QVERIFY(!named.endsWith(u'\n'));
        // Without names the first line has to read as a full sentence still: "the Acme Linear
        // workspace" becomes "their Linear workspace", and "as Ada" falls away.
        QCOMPARE(promptSection(std::nullopt, std::nullopt).section(u'\n', 0, 0),
            u"Linear: the user has connected their Linear workspace. You can search and read issues, list teams and "
            "projects, and draft issues, comments and updates."_s);
    }

    // The reader is called with a default of 20 and a maximum of 50. Whole numbers are clamped to
    // 1 through 50, so 0 and -5 give 1 and 500 gives 50; what can't be read as a whole number
    // gives the default.
    void limitsClamp_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("limit");
        QTest::newRow("absent") << "{}"_ba << 20;
        QTest::newRow("zero") << "{\"limit\":0}"_ba << 1;
        QTest::newRow("negative") << "{\"limit\":-5}"_ba << 1;
        QTest::newRow("too many") << "{\"limit\":500}"_ba << 50;
        QTest::newRow("text") << "{\"limit\":\"30\"}"_ba << 30;
        // The space makes this text unreadable as a limit, so the default applies. The priority
        // reader below does accept spaces.
        QTest::newRow("text with space") << "{\"limit\":\" 30\"}"_ba << 20;
        QTest::newRow("word") << "{\"limit\":\"many\"}"_ba << 20;
        // A fraction isn't rounded but falls back to the default, while 12.0 below counts as the
        // whole number 12.
        QTest::newRow("fraction") << "{\"limit\":12.5}"_ba << 20;
        QTest::newRow("whole double") << "{\"limit\":12.0}"_ba << 12;
    }
    void limitsClamp()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, limit);
        // The name is qualified because the fetched local variable hides the function; the
        // priority test does the same.
        QCOMPARE(LinearToolLogic::limit(input(json), 20, 50), limit);
    }

    void prioritiesRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("priority"); // -1: none, -2: refused
        QTest::newRow("four") << "{\"priority\":4}"_ba << 4;
        // Out of range is refused here and not clamped as a limit is, so 5 doesn't quietly become
        // 4.
        QTest::newRow("five") << "{\"priority\":5}"_ba << -2;
        QTest::newRow("minus one") << "{\"priority\":-1}"_ba << -2;
        QTest::newRow("text") << "{\"priority\":\"2\"}"_ba << 2;
        QTest::newRow("text with spaces") << "{\"priority\":\" 3 \"}"_ba << 3;
        QTest::newRow("text out of range") << "{\"priority\":\"9\"}"_ba << -2;
        // Text that is no number counts as no priority given. Only a number outside 0 to 4 is
        // refused, also when it is written as text, like "9" above.
        QTest::newRow("word") << "{\"priority\":\"high\"}"_ba << -1;
        QTest::newRow("empty") << "{\"priority\":\"\"}"_ba << -1;
        QTest::newRow("absent") << "{}"_ba << -1;
    }
    void prioritiesRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, priority);
        std::optional<int> read;
        const QString refusal = thrown([&] { read = LinearToolLogic::priority(input(json)); });
        // A refused row has no value to compare, so the test ends after checking the message.
        if (priority == -2) {
            QCOMPARE(refusal, u"'priority' must be 0 (none), 1 (urgent), 2 (high), 3 (medium), or 4 (low)."_s);
            return;
        }
        QVERIFY(refusal.isEmpty());
        // -1 can stand for no value because the reader refuses it as a priority.
        QCOMPARE(read.value_or(-1), priority);
    }

    void textFieldsAndReferences()
    {
        const QJsonObject blank = input("{\"title\":\"   \"}");
        // A number isn't turned into text: 3 as a title is reported missing, just as a title of
        // spaces is.
        const QJsonObject number = input("{\"title\":3}");
        const QJsonObject padded = input("{\"title\":\"  Fix \\n\"}");
        const QJsonObject lower = input("{\"issue\":\"eng-42\"}");
        const QJsonObject words = input("{\"issue\":\" the login bug \"}");
        const QString missing = u"Missing required field 'title'."_s;
        QCOMPARE(thrown([&] { (void)requiredString(blank, u"title"_s); }), missing);
        QCOMPARE(thrown([&] { (void)requiredString(number, u"title"_s); }), missing);
        QCOMPARE(requiredString(padded, u"title"_s), u"Fix"_s);
        // An identifier in small letters is accepted and put into capitals, so later steps see one
        // spelling.
        QCOMPARE(issueReference(lower, u"issue"_s), u"ENG-42"_s);
        const QString refusal = thrown([&] { (void)issueReference(words, u"issue"_s); });
        // The message quotes the input without its outer spaces and tells the model which tool to
        // use next.
        QCOMPARE(refusal, u"'the login bug' isn't a Linear issue identifier, id, or URL. Use linear_search_issues to find "
                          "the issue and use the identifier it returns (like ENG-123)."_s);
        // The scheme is accepted in capitals, since QUrl brings it to lower case while parsing.
        // The three that follow fail by another scheme or by having none.
        const QJsonObject capitals = input("{\"source_url\":\"HTTPS://example.com/x\"}");
        const QJsonObject ftp = input("{\"source_url\":\"ftp://example.com/x\"}");
        const QJsonObject mail = input("{\"source_url\":\"mailto:a@b.c\"}");
        const QJsonObject bare = input("{\"source_url\":\"example.com\"}");
        const std::optional<QUrl> secure = sourceURL(capitals);
        QVERIFY(secure);
        QCOMPARE(secure->host(), u"example.com"_s);
        QCOMPARE(sourceURL(ftp), std::nullopt);
        QCOMPARE(sourceURL(mail), std::nullopt);
        QCOMPARE(sourceURL(bare), std::nullopt);
    }

    void bodiesCarryTheirSource()
    {
        const QUrl source(u"https://chat.example/t/1"_s);
        // Without a source the body comes back untouched, outer spaces included. With one it is
        // trimmed first, as the next two lines show.
        QCOMPARE(bodyWithSource(u"  body \n"_s, std::nullopt), u"  body \n"_s);
        QCOMPARE(bodyWithSource(u"  body \n"_s, source), u"body\n\n---\nFrom: https://chat.example/t/1"_s);
        // The body already holds the link, so no second one is added below it; it is only trimmed.
        QCOMPARE(bodyWithSource(u" see https://chat.example/t/1 "_s, source), u"see https://chat.example/t/1"_s);
    }

    void resultTexts()
    {
        // The fields are filled by position, so a change in their order in IssueSummary shifts the
        // values here. The priority label is in capitals to show that "no priority" is recognised
        // in any case and left out of the line.
        IssueSummary row { u"i"_s, u"ENG-1"_s, u"Fix login"_s, u"Todo"_s, u"unstarted"_s, u"Ada"_s, u"ENG"_s, u"Mobile"_s,
            u"NO PRIORITY"_s, QUrl(u"https://linear.app/a/issue/ENG-1"_s),
            QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC) };
        QCOMPARE(issueLine(row), u"ENG-1: Fix login [Todo] — Ada · updated 2026-03-04"_s);
        row.priorityLabel = u"High"_s;
        QCOMPARE(issueLine(row), u"ENG-1: Fix login [Todo] — Ada (High) · updated 2026-03-04"_s);
        QVERIFY(searchResultText({}).startsWith(u"No Linear issues matched."_s));

        // Each empty field drops its whole line, and a description of spaces only counts as none.
        Issue bare { { u"i"_s, u"ENG-2"_s, u"Bare"_s, {}, {}, {}, {}, {}, {}, {}, {} }, u"  "_s, {}, {} };
        QCOMPARE(issueText(bare), u"# ENG-2: Bare\n\n(No description.)"_s);
        // Takes over the row with its priority now "High". The second comment has no date, so its
        // line is expected without brackets.
        Issue full { row, u" Steps \n"_s, { u"bug"_s, u"ui"_s },
            { { u"Bo"_s, u"Seen it"_s, QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC) },
                { u"someone"_s, u"Me too"_s, std::nullopt } } };
        QCOMPARE(issueText(full),
            u"# ENG-1: Fix login\n\nState: Todo\nAssignee: Ada\nProject: Mobile\nLabels: bug, ui\nPriority: High\n"
            "URL: https://linear.app/a/issue/ENG-1\n\nSteps\n\n## Comments\nBo (2026-03-05): Seen it\n\nsomeone: Me too"_s);

        const Team team { u"t1"_s, u"ENG"_s, u"Engineering"_s,
            { { u"s"_s, u"Todo"_s, u"unstarted"_s, 0, {} }, { u"d"_s, u"Done"_s, u"completed"_s, 1, {} } } };
        // A team without states gets no states line, not an empty one.
        QCOMPARE(teamsText({ team, { u"t2"_s, u"DES"_s, u"Design"_s, {} } }),
            u"ENG — Engineering [id t1]\n    states: Todo, Done\nDES — Design [id t2]"_s);
        QVERIFY(teamsText({}).startsWith(u"This Linear account isn't a member of any team."_s));
        // The state and the address are optional each; with neither, the line is the bare name.
        QCOMPARE(projectsText({ { u"p"_s, u"Beta"_s, u"started"_s, QUrl(u"https://linear.app/p"_s), {} },
                     { u"q"_s, u"Gamma"_s, {}, {}, {} } }),
            u"Beta [started] https://linear.app/p\nGamma"_s);
        QCOMPARE(projectsText({}), u"No projects in this Linear workspace."_s);
        // A list a bound stopped tells the model so.
        QCOMPARE(projectsText({ { u"q"_s, u"Gamma"_s, {}, {}, {} } }, true),
            u"Gamma\nShowing the first 1 projects; more exist."_s);
        QVERIFY(teamsText({ team }, true).endsWith(u"\nShowing the first 1 teams; more exist."_s));
        // The note starts with a space so that it can follow a sentence directly, and it is empty
        // when the list is complete.
        QCOMPARE(moreNote(Listed<Team> { { team }, true }, u"teams"_s), u" (showing the first 1 teams; more exist)"_s);
        QCOMPARE(moreNote(Listed<Team> { { team }, false }, u"teams"_s), QString());

        QCOMPARE(receiptText({ u"ENG-12"_s, u"Fix login"_s, QUrl(u"https://linear.app/a/issue/ENG-12"_s) }, u"Created"_s,
                     u"Mobile"_s),
            u"Created ENG-12 “Fix login” in Mobile: https://linear.app/a/issue/ENG-12"_s);
        // Without a title the quotes go as well, and without an address the colon gives way to a
        // full stop.
        QCOMPARE(receiptText({ u"ENG-12"_s, QString(), std::nullopt }, u"Updated"_s, std::nullopt), u"Updated ENG-12."_s);
        QCOMPARE(receiptText({ u"ENG-12"_s, QString(), std::nullopt }, u"Created"_s, u"Mobile"_s),
            u"Created ENG-12 in Mobile."_s);
    }

    void contextSearchHitsNameWhatIsKnown()
    {
        // Only the date remains as detail, since a "No Priority" label counts as nothing known.
        IssueSummary issue { u"i"_s, u"ENG-3"_s, u"Crash"_s, {}, {}, {}, {}, {}, u"No Priority"_s, {},
            QDateTime(QDate(2026, 2, 1), QTime(12, 0), Qt::UTC) };
        ContextSearchLogic::Hit hit = LinearContextSearch::contextHit(issue);
        QCOMPARE(hit.locator, u"ENG-3"_s);
        QCOMPARE(hit.title, u"Crash"_s);
        QCOMPARE(hit.detail, std::optional(u"updated 2026-02-01"_s));
        QCOMPARE(hit.snippet, std::nullopt);
        // With all parts present they follow a fixed order, state, assignee, project, priority,
        // and the missing date leaves no trailing separator.
        issue = { u"i"_s, u"ENG-3"_s, u"Crash"_s, u"Todo"_s, {}, u"Ada"_s, {}, u"Mobile"_s, u"Urgent"_s, {}, {} };
        QCOMPARE(LinearContextSearch::contextHit(issue).detail, std::optional(u"Todo · Ada · Mobile · Urgent"_s));
        issue = { u"i"_s, u"ENG-3"_s, u"Crash"_s, {}, {}, {}, {}, {}, {}, {}, {} };
        // With nothing known the detail is still set, to empty text; an absent optional would fail
        // here.
        QCOMPARE(LinearContextSearch::contextHit(issue).detail, std::optional(QString()));
    }

    void draftsReadAsTheirChanges()
    {
        // A draft is of the create kind unless told otherwise, which the titles below rely on.
        LinearWriteDraft create;
        QCOMPARE(LinearDrafts::reviewTitle(create), u"New issue"_s);
        create.teamDisplayName = u"ENG"_s;
        QCOMPARE(LinearDrafts::reviewTitle(create), u"New issue in ENG"_s);
        create.title = u"Fix login"_s;
        QCOMPARE(LinearDrafts::ledgerTitle(create), u"Issue: Fix login"_s);
        // Exactly 90 characters is the longest text that stays whole, so no ellipsis is added.
        create.body = QString(90, u'a');
        QCOMPARE(LinearDrafts::ledgerDetail(create), QString(90, u'a'));
        create.body = QString(89, u'a') + u" b"_s;
        // The text has 91 characters. The cut at 90 leaves 89 letters and a space, and that space
        // is dropped before the ellipsis.
        QCOMPARE(LinearDrafts::ledgerDetail(create), QString(89, u'a') + u"…"_s);
        // Characters as the user sees them: 100 accented letters keep 90, each mark on its letter.
        create.body = u"e\u0301"_s.repeated(100);
        QCOMPARE(LinearDrafts::ledgerDetail(create), u"e\u0301"_s.repeated(90) + u"…"_s);
        // Each of these takes two UTF-16 units, so the text is 180 units long but 90 characters,
        // and has to stay whole. Counting units would cut it in half.
        create.body = u"\U0001F525"_s.repeated(90);
        QCOMPARE(LinearDrafts::ledgerDetail(create), create.body);
        create.body = u"line one\nline two"_s;
        // The detail is a single line, so the line break becomes a space.
        QCOMPARE(LinearDrafts::ledgerDetail(create), u"line one line two"_s);

        LinearWriteDraft update;
        update.kind = LinearWriteDraft::Kind::update;
        QCOMPARE(LinearDrafts::reviewTitle(update), u"Update"_s);
        QVERIFY(LinearDrafts::changeLines(update).isEmpty());
        // An untouched update yields an empty object, so a field that isn't set is never sent as
        // null.
        QVERIFY(LinearDrafts::issueUpdateInput(update).isEmpty());
        update.title = u"New title"_s;
        update.priority = 1;
        update.assigneeDisplayName = u"Ada"_s;
        update.stateID = u"s-done"_s; // no display name: no line, still sent
        // The lines follow a fixed order and not the order in which the fields were set.
        QCOMPARE(LinearDrafts::changeLines(update),
            (QStringList { u"Assignee → Ada"_s, u"Title → New title"_s, u"Priority → Urgent"_s }));
        QCOMPARE(LinearDrafts::ledgerDetail(update), u"Assignee → Ada, Title → New title, Priority → Urgent"_s);
        // The assignee has a display name but no id, so it is shown and not sent, the reverse of
        // the state.
        QCOMPARE(LinearDrafts::issueUpdateInput(update),
            (QJsonObject { { u"stateId"_s, u"s-done"_s }, { u"title"_s, u"New title"_s }, { u"priority"_s, 1 } }));
        // 0 is a priority of its own, "No priority", and differs from an unset one, which has no
        // line.
        update.priority = 0;
        QCOMPARE(LinearDrafts::changeLines(update).last(), u"Priority → No priority"_s);
        update.priority = 7;
        // 7 has no label, so its line is left out and only the assignee and the title remain.
        QCOMPARE(LinearDrafts::changeLines(update).size(), 2);
    }

    void createInputsCarryOnlyWhatIsSet()
    {
        LinearWriteDraft draft;
        draft.teamID = u"t1"_s;
        draft.title = u"T"_s;
        // An empty list of labels and an empty project id count as not set, so neither key may
        // appear in the object compared below.
        draft.labels = QList<LinearWriteDraft::LabelRef> {};
        draft.projectID = QString();
        QCOMPARE(LinearDrafts::issueCreateInput(draft), (QJsonObject { { u"teamId"_s, u"t1"_s }, { u"title"_s, u"T"_s } }));
        // Zero has to be sent although it is the number's empty value: it means that no priority
        // was chosen on purpose.
        draft.priority = 0;
        draft.writeID = u"w-1"_s;
        draft.labels = QList<LinearWriteDraft::LabelRef> { { u"l1"_s, u"bug"_s, {} }, { u"l2"_s, u"ui"_s, {} } };
        draft.dueDate = u"2026-07-01"_s;
        draft.body = u" Steps "_s;
        draft.sourceURL = QUrl(u"https://chat.example/t"_s);
        const QJsonObject sent = LinearDrafts::issueCreateInput(draft);
        // value() gives undefined for a missing key, which differs from 0, so this also proves
        // that the key is there.
        QCOMPARE(sent.value(u"priority"_s), QJsonValue(0));
        // The draft's write id is sent as the id of the issue to create.
        QCOMPARE(sent.value(u"id"_s), QJsonValue(u"w-1"_s));
        // Of each label only the id goes out, in the order of the draft.
        QCOMPARE(sent.value(u"labelIds"_s).toArray(), QJsonArray({ u"l1"_s, u"l2"_s }));
        // The body is trimmed and gets the source line in the same form as in
        // bodiesCarryTheirSource().
        QCOMPARE(sent.value(u"description"_s).toString(), u"Steps\n\n---\nFrom: https://chat.example/t"_s);
        QCOMPARE(sent.value(u"dueDate"_s).toString(), u"2026-07-01"_s);
    }
};

// These tests touch text and JSON only, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(LinearToolLogicTest)
#include "lineartoollogictest.moc"
