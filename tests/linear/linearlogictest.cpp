// Linear's answers read into records, the orders of the composer's options, and the workflow
// rules (open work, status groups, priorities, identifiers, links and name matching).
#include "integrations/linear/LinearClientLogic.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace LinearClient;
using namespace LinearClientLogic;

namespace {

// Parse errors are not reported: text that is not valid JSON, or whose top level is not an object,
// gives an empty object. A typo in an inline row therefore shows up as missing fields in the
// comparison, not as a parse failure.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonObject fixture(const QString &name)
{
    // QUORVEL_FIXTURES_DIR has to be a string literal defined by the build, because QStringLiteral
    // takes its argument at compile time.
    QFile file(QStringLiteral(QUORVEL_FIXTURES_DIR) + u"/linear/"_s + name);
    // qFatal ends the whole run, so no test goes on to compare against an empty object when its
    // file cannot be opened. A file that opens but does not parse still yields an empty object.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Builds an issue for the ordering tests. The identifier also serves as the title and, in lower
// case, as the id; an argument passed as nullopt leaves that field absent, which is how issues
// without a status or a date are made.
IssueSummary row(const QString &identifier, std::optional<QString> state, std::optional<QString> type,
    std::optional<QString> priority = std::nullopt, std::optional<QDateTime> updated = std::nullopt)
{
    IssueSummary issue;
    issue.id = identifier.toLower();
    issue.identifier = identifier;
    issue.title = identifier;
    issue.state = std::move(state);
    issue.stateType = std::move(type);
    issue.priorityLabel = std::move(priority);
    issue.updatedAt = std::move(updated);
    return issue;
}

// Reduces issues to their identifiers, so that one list comparison checks both which issues came
// back and in what order.
QStringList identifiers(const QList<IssueSummary> &issues)
{
    QStringList ids;
    for (const IssueSummary &issue : issues)
        ids.append(issue.identifier);
    return ids;
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a twin named with _data runs once per row
// of that twin, and QFETCH reads the columns by name, so name and type must agree on both sides.
class LinearLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests and fixes the default locale, so that anything sorting or
    // formatting by it gives the same result on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(u"en_US"_s)); }

    void issueRowsReadWhatIsThere_data()
    {
        QTest::addColumn<QByteArray>("node");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("state"); // "-": absent
        QTest::addColumn<QString>("stateType");
        QTest::addColumn<QString>("updated"); // ISO in UTC, "-": absent
        QTest::addColumn<bool>("hasURL");

        // The three fields come without braces so that each row can append its own and close the
        // object itself.
        const QByteArray base = "\"id\":\"i1\",\"identifier\":\"ENG-1\",\"title\":\"Fix\"";
        QTest::newRow("whole row") << "{" + base
                + ",\"state\":{\"name\":\"Todo\",\"type\":\"unstarted\"},\"updatedAt\":\"2026-03-04T05:06:07.891Z\",\"url\":\"https://linear.app/a/issue/ENG-1\"}"
                                   << true << u"Todo"_s << u"unstarted"_s << u"2026-03-04T05:06:07.891Z"_s << true;
        // An expected read of false ends the test early, so the remaining columns are just filled
        // with empty values.
        QTest::newRow("no title") << "{\"id\":\"i1\",\"identifier\":\"ENG-1\"}"_ba << false << QString() << QString()
                                  << QString() << false;
        // A number is not converted to text: an id of the wrong type rejects the whole row.
        QTest::newRow("numeric id") << "{\"id\":7,\"identifier\":\"ENG-1\",\"title\":\"Fix\"}"_ba << false << QString()
                                    << QString() << QString() << false;
        QTest::newRow("null state") << "{" + base + ",\"state\":null}" << true << u"-"_s << u"-"_s << u"-"_s << false;
        // 07:06:07 at +02:00 is 05:06:07 in UTC. The expected text ends in .000 because the test
        // formats with milliseconds even when the answer has none.
        QTest::newRow("state without type, offset time") << "{" + base
                + ",\"state\":{\"name\":\"Doing\"},\"updatedAt\":\"2026-03-04T07:06:07+02:00\"}"
                                                        << true << u"Doing"_s << u"-"_s << u"2026-03-04T05:06:07.000Z"_s
                                                        << false;
        // A date without a time and a url that is not text are each treated as absent, yet the row
        // itself is still read.
        QTest::newRow("bare day, number url") << "{" + base + ",\"updatedAt\":\"2026-03-04\",\"url\":5}" << true << u"-"_s
                                              << u"-"_s << u"-"_s << false;
    }
    void issueRowsReadWhatIsThere()
    {
        QFETCH(QByteArray, node);
        QFETCH(bool, read);
        const std::optional<IssueSummary> issue = issueSummary(object(node));
        QCOMPARE(issue.has_value(), read);
        // Rows that must be refused stop here, since the optional is empty and the lines below
        // dereference it.
        if (!read)
            return;
        QFETCH(QString, state);
        QFETCH(QString, stateType);
        QFETCH(QString, updated);
        QFETCH(bool, hasURL);
        QCOMPARE(issue->state.value_or(u"-"_s), state);
        QCOMPARE(issue->stateType.value_or(u"-"_s), stateType);
        // Converting to UTC first makes times with different offsets comparable as text.
        QCOMPARE(issue->updatedAt ? issue->updatedAt->toUTC().toString(Qt::ISODateWithMs) : u"-"_s, updated);
        QCOMPARE(issue->url.has_value(), hasURL);
    }

    void fullIssuesSkipWhatCannotBeRead()
    {
        // The qualified name is needed: the variable being declared is already in scope in its own
        // initializer and would hide the function issue.
        const std::optional<Issue> issue = LinearClientLogic::issue(fixture(u"issue-with-comments.json"_s));
        QVERIFY(issue);
        QCOMPARE(issue->labels, (QStringList { u"bug"_s, u"ui"_s }));
        QCOMPARE(issue->comments.size(), 3);
        QCOMPARE(issue->comments.at(0).author, u"Ada"_s);
        QCOMPARE(issue->comments.at(1).author, u"someone"_s);
        QCOMPARE(issue->comments.at(2).author, u"someone"_s);
        // A value that is not an object, and an object whose "nodes" is not an array, both give an
        // empty list rather than an error.
        QVERIFY(nodes(QJsonValue(u"text"_s)).isEmpty());
        const QJsonObject notAList = object("{\"nodes\":{}}");
        QVERIFY(nodes(notAList).isEmpty());
    }

    void issueOptionsFilterAndOrder()
    {
        const QJsonObject data = fixture(u"issue-options.json"_s);
        const IssueOptions options = issueOptions(data, u"t1"_s);
        QCOMPARE(options.viewerID, std::optional(u"u-zed"_s));
        QCOMPARE(options.teams.size(), 2);
        QCOMPARE(options.defaultStateID, std::optional(u"s-todo"_s));
        QStringList states;
        for (const WorkflowState &state : options.states)
            states.append(state.id);
        // Equal positions: backlog before unstarted, names within one type, no type last.
        QCOMPARE(states, (QStringList { u"s-b2"_s, u"s-back"_s, u"s-todo"_s, u"s-odd"_s, u"s-done"_s }));
        QStringList members;
        for (const Member &member : options.members)
            members.append(member.id);
        // The viewer first although last by name; names equal but for case keep the answer's order.
        QCOMPARE(members, (QStringList { u"u-zed"_s, u"u-amy"_s, u"u-Amy"_s, u"u-bo"_s }));
        QCOMPARE(options.members.at(0).displayName, std::optional(u"zed"_s));
        QCOMPARE(options.members.at(1).displayName, std::nullopt);
        QStringList labels;
        for (const Label &label : options.labels)
            labels.append(label.name);
        // Case is ignored here. A plain comparison by character code would put "Chore" first,
        // since capitals come before small letters.
        QCOMPARE(labels, (QStringList { u"api"_s, u"bug"_s, u"Chore"_s }));
        QStringList projects;
        for (const Project &project : options.projects)
            projects.append(project.name);
        // Unlike labels, projects are not sorted by name: "Zeta" stays ahead of "Alpha".
        QCOMPARE(projects, (QStringList { u"Zeta"_s, u"Alpha"_s }));

        // With no matching team in the answer, the lists that depend on it stay empty and there is
        // no default state, but the labels are still read and the requested team ID is kept.
        const IssueOptions noTeam = issueOptions(object("{\"issueLabels\":{\"nodes\":[{\"id\":\"l\",\"name\":\"n\"}]}}"), u"t9"_s);
        QVERIFY(noTeam.states.isEmpty());
        QVERIFY(noTeam.members.isEmpty());
        QCOMPARE(noTeam.defaultStateID, std::nullopt);
        QCOMPARE(noTeam.labels.size(), 1);
        QCOMPARE(noTeam.teamID, u"t9"_s);
    }

    void displayNamesShowOnlyWhatDiffers_data()
    {
        QTest::addColumn<QByteArray>("node");
        QTest::addColumn<QString>("displayName"); // "-": none
        QTest::newRow("differs") << "{\"id\":\"u\",\"name\":\"Ada Lovelace\",\"displayName\":\"ada\"}"_ba << u"ada"_s;
        QTest::newRow("equal") << "{\"id\":\"u\",\"name\":\"ada\",\"displayName\":\"ada\"}"_ba << u"-"_s;
        QTest::newRow("empty") << "{\"id\":\"u\",\"name\":\"ada\",\"displayName\":\"\"}"_ba << u"-"_s;
        // A display name of the wrong type counts as none and does not reject the member, unlike
        // the numeric id in the issue rows.
        QTest::newRow("not text") << "{\"id\":\"u\",\"name\":\"ada\",\"displayName\":1}"_ba << u"-"_s;
    }
    void displayNamesShowOnlyWhatDiffers()
    {
        QFETCH(QByteArray, node);
        QFETCH(QString, displayName);
        const std::optional<Member> read = member(object(node));
        QVERIFY(read);
        QCOMPARE(read->displayName.value_or(u"-"_s), displayName);
    }

    void openWorkComesInWorkOrder()
    {
        // Both times are given in UTC so the order cannot depend on the time zone of the machine.
        const QDateTime lastYear = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime today = QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC);
        // A-3 and A-7 are closed and must drop out; the capital in "Canceled" checks that the type
        // is matched without regard to case. A-4 has no type and still counts as open.
        const QList<IssueSummary> issues { row(u"A-1"_s, u"Todo"_s, u"unstarted"_s, {}, today),
            row(u"A-2"_s, u"Doing"_s, u"started"_s, {}, lastYear), row(u"A-3"_s, u"X"_s, u"Canceled"_s),
            row(u"A-4"_s, std::nullopt, std::nullopt), row(u"A-5"_s, u"Todo"_s, u"unstarted"_s),
            row(u"A-6"_s, u"Todo"_s, u"unstarted"_s, {}, lastYear), row(u"A-7"_s, u"Done"_s, u"completed"_s) };
        // The type outranks the date: A-2 is started and leads although A-1 is newer. Within
        // unstarted, the newest comes first and the undated A-5 last (A-1, A-6, A-5), and the
        // issue without a type follows them all.
        QCOMPARE(identifiers(openIssues(issues, 10)),
            (QStringList { u"A-2"_s, u"A-1"_s, u"A-6"_s, u"A-5"_s, u"A-4"_s }));
        QCOMPARE(identifiers(openIssues(issues, 2)), (QStringList { u"A-2"_s, u"A-1"_s }));
        // A limit of zero or below means no issues, not an unlimited list.
        QVERIFY(openIssues(issues, 0).isEmpty());
        QVERIFY(openIssues(issues, -3).isEmpty());
    }

    void statusGroupsFollowWorkAndPriority()
    {
        const QList<IssueSummary> issues { row(u"B-1"_s, u"Todo"_s, u"unstarted"_s, u"Low"_s),
            row(u"B-2"_s, std::nullopt, std::nullopt, u"Urgent"_s),
            row(u"B-3"_s, u"In Progress"_s, u"started"_s, u"No priority"_s),
            row(u"B-4"_s, u"Todo"_s, u"unstarted"_s, std::nullopt), row(u"B-5"_s, u"Todo"_s, u"unstarted"_s, u"urgent"_s),
            row(u"B-6"_s, u"In Progress"_s, u"started"_s, u"High"_s) };
        const QList<StatusGroup> groups = statusGroups(issues);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).name, u"In Progress"_s);
        // "No priority" reads as 0 in priorityLabels, below every real priority, so sorting by the
        // bare number would put B-3 ahead of B-6. It has to come after High.
        QCOMPARE(identifiers(groups.at(0).issues), (QStringList { u"B-6"_s, u"B-3"_s }));
        QCOMPARE(groups.at(1).name, u"Todo"_s);
        // Urgent, Low, then the absent label; the lower-case "urgent" of B-5 ranks like any other
        // spelling.
        QCOMPARE(identifiers(groups.at(1).issues), (QStringList { u"B-5"_s, u"B-1"_s, u"B-4"_s }));
        // Priority orders issues inside a group, not the groups themselves, so B-2 ends up last
        // although it is urgent. Its group gets a name to show, while the type stays absent.
        QCOMPARE(groups.at(2).name, u"No status"_s);
        QCOMPARE(groups.at(2).type, std::nullopt);
    }

    void priorityLabels_data()
    {
        QTest::addColumn<QString>("label"); // "-": absent
        QTest::addColumn<int>("priority"); // -1: none
        QTest::newRow("lower") << u"urgent"_s << 1;
        QTest::newRow("upper") << u"URGENT"_s << 1;
        // Zero is a real answer and differs from -1, which stands for a label that was not
        // recognised.
        QTest::newRow("no priority") << u"No Priority"_s << 0;
        QTest::newRow("other word") << u"P1"_s << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("absent") << u"-"_s << -1;
    }
    void priorityLabels()
    {
        QFETCH(QString, label);
        QFETCH(int, priority);
        // The dash becomes an absent label, while the empty row passes a string that is present
        // but empty; both must give no priority.
        const auto read = priorityFromLabel(label == u"-" ? std::nullopt : std::optional(label));
        QCOMPARE(read ? int(*read) : -1, priority);
        QCOMPARE(priorityFromRaw(5), std::nullopt);
    }

    void identifierPrefixes_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("identifier"); // empty: none
        QTest::addColumn<QString>("rest");
        QTest::newRow("bracketed") << u"[ENG-12] Fix login"_s << u"ENG-12"_s << u"Fix login"_s;
        // Spaces around the bracket are dropped, but the identifier is not changed to upper case,
        // unlike in issueReferences.
        QTest::newRow("case kept") << u" [eng-12]  Fix"_s << u"eng-12"_s << u"Fix"_s;
        QTest::newRow("no digit") << u"[Q3-plan] Roadmap"_s << QString() << u"[Q3-plan] Roadmap"_s;
        // With no text after the bracket, the title is returned whole instead of being left empty.
        QTest::newRow("nothing after") << u"[ENG-12]"_s << QString() << u"[ENG-12]"_s;
        QTest::newRow("empty piece") << u"[ENG--12] X"_s << QString() << u"[ENG--12] X"_s;
        QTest::newRow("no bracket") << u"ENG-12 Fix"_s << QString() << u"ENG-12 Fix"_s;
    }
    void identifierPrefixes()
    {
        QFETCH(QString, title);
        QFETCH(QString, identifier);
        QFETCH(QString, rest);
        const auto [found, remaining] = splitIdentifierPrefix(title);
        QCOMPARE(found.value_or(QString()), identifier);
        QCOMPARE(remaining, rest);
    }

    void projectLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("inView");
        QTest::addColumn<QString>("label");
        QTest::newRow("em dash") << u"Phase 2 — Ship the beta"_s << QStringList() << u"P2 · Ship the beta"_s;
        // The word "phase" matches in any case, and the hyphen inside "Clean-up" survives because
        // the split is made at the separator after the number.
        QTest::newRow("hyphen") << u"phase 3 - Clean-up"_s << QStringList() << u"P3 · Clean-up"_s;
        QTest::newRow("word number") << u"Phase two — X"_s << QStringList() << u"Phase two — X"_s;
        QTest::newRow("colon") << u"Phase 2: X"_s << QStringList() << u"Phase 2: X"_s;
        // Both names in view begin with "Acme | ", so that part is removed first, and "Phase 1 —
        // A" then shortens to "P1 · A".
        QTest::newRow("shared prefix")
            << u"Acme | Phase 1 — A"_s << QStringList { u"Acme | Phase 1 — A"_s, u"Acme | Phase 2 — B"_s } << u"P1 · A"_s;
        // A single name shares its prefix with nothing. The prefix stays, the name does not start
        // with "Phase", and so it is returned unchanged.
        QTest::newRow("alone keeps prefix") << u"Acme | Phase 1 — A"_s << QStringList { u"Acme | Phase 1 — A"_s }
                                            << u"Acme | Phase 1 — A"_s;
    }
    void projectLabels()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, inView);
        QFETCH(QString, label);
        QCOMPARE(phaseLabel(name, inView), label);
    }

    void issueReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reference"); // empty: none
        QTest::newRow("identifier") << u"ENG-123"_s << u"ENG-123"_s;
        QTest::newRow("lower identifier") << u" eng-7 "_s << u"ENG-7"_s;
        QTest::newRow("eight letters") << u"ENGINEER1-5"_s << QString();
        QTest::newRow("letter in number") << u"ENG-12a"_s << QString();
        QTest::newRow("no number") << u"ENG-"_s << QString();
        QTest::newRow("no team") << u"-12"_s << QString();
        QTest::newRow("two hyphens") << u"A-B-1"_s << QString();
        // The identifier comes from the path segment after "issue" and is put in upper case; the
        // title words that follow it are ignored.
        QTest::newRow("link") << u"https://linear.app/acme/issue/eng-123/fix-login"_s << u"ENG-123"_s;
        QTest::newRow("subdomain link") << u"https://eu.linear.app/acme/issue/ENG-4"_s << u"ENG-4"_s;
        QTest::newRow("other host") << u"https://example.com/acme/issue/ENG-4"_s << QString();
        // An identifier elsewhere in a Linear link is not enough: here it follows "project", so
        // there is no reference.
        QTest::newRow("no issue segment") << u"https://linear.app/acme/project/ENG-4"_s << QString();
        // UUIDs are normalised to lower case, the opposite of identifiers.
        QTest::newRow("upper uuid") << u"5F0C7E7A-1234-4ABC-9DEF-00112233AABB"_s
                                    << u"5f0c7e7a-1234-4abc-9def-00112233aabb"_s;
        QTest::newRow("phrase") << u"the login page"_s << QString();
    }
    void issueReferences()
    {
        QFETCH(QString, text);
        QFETCH(QString, reference);
        QCOMPARE(normalizedIssueReference(text).value_or(QString()), reference);
    }

    void namesMatchTeamsProjectsAndStates()
    {
        const QList<Team> teams { { u"id-eng"_s, u"ENG"_s, u"Engineering"_s, {} },
            { u"id-des"_s, u"DES"_s, u"Design"_s, {} } };
        QCOMPARE(matchTeam(u"eng"_s, teams)->key, u"ENG"_s);
        QCOMPARE(matchTeam(u" Eng "_s, teams)->key, u"ENG"_s);
        QCOMPARE(matchTeam(u"ID-ENG"_s, teams)->key, u"ENG"_s);
        // "Desi" is neither a key nor an id, so it is found as the start of the name "Design".
        QCOMPARE(matchTeam(u"Desi"_s, teams)->key, u"DES"_s);
        QCOMPARE(matchTeam(u"x"_s, teams), std::nullopt);
        // Blank input needs its own answer, since an empty string is a prefix of every name and
        // would otherwise match the first team.
        QCOMPARE(matchTeam(u"  "_s, teams), std::nullopt);

        // "Mobile app" is listed first and also starts with "mob", so taking the first prefix
        // match would return p1 instead of p2.
        const QList<Project> projects { { u"p1"_s, u"Mobile app"_s, {}, {}, {} }, { u"p2"_s, u"Mob"_s, {}, {}, {} } };
        QCOMPARE(matchProject(u"mob"_s, projects)->id, u"p2"_s); // name equals before prefix
        QCOMPARE(matchProject(u"mobile"_s, projects)->id, u"p1"_s);

        // Two states have the type completed, with Shipped ahead of Done, so the tests below can
        // tell a match by name from a match by type.
        Team shipped { u"t"_s, u"ENG"_s, u"Eng"_s,
            { { u"s1"_s, u"Backlog"_s, u"backlog"_s, 0, {} }, { u"s2"_s, u"In Progress"_s, u"started"_s, 1, {} },
                { u"s3"_s, u"Shipped"_s, u"completed"_s, 2, {} }, { u"s4"_s, u"Triage"_s, u"triage"_s, 3, {} },
                { u"s5"_s, u"Done"_s, u"completed"_s, 4, {} } } };
        QCOMPARE(matchState(u"done"_s, shipped)->id, u"s5"_s); // by name
        QCOMPARE(matchState(u"in progress"_s, shipped)->id, u"s2"_s);
        QCOMPARE(matchState(u"triage"_s, shipped)->id, u"s4"_s);
        // With Done gone, no state bears the name "done", and the lookup has to fall back to the
        // type.
        shipped.states.removeLast();
        QCOMPARE(matchState(u"done"_s, shipped)->id, u"s3"_s); // the first completed state
        QCOMPARE(matchState(u"won't fix"_s, shipped), std::nullopt);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(LinearLogicTest)
#include "linearlogictest.moc"
