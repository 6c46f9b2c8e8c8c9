// The dock's Linear scope and filter values: the stored scope read back (damaged text falls back to
// the whole workspace), the read each scope and filter choose, the filter labels and the empty texts.
#include "integrations/linear/LinearWork.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Checks the small values behind the dock's Linear list without any network or UI. A scope says
// where to look and an assignee filter says whose issues; together they choose the read to make
// and the sentence shown when nothing is found. Most checks are tables: a _data slot lists inputs
// with the expected result, and the slot of the same name runs once per row. Scopes are also
// compared, hashed and written back through id(), because that text is what fromStored() has to
// understand later.
class LinearWorkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedScopesReadBack_data()
    {
        // Tells a missing setting from an empty one: when false, the reader is handed no text at
        // all and the stored column is ignored.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<LinearWorkScope>("expected");

        const LinearWorkScope everywhere = LinearWorkScope::everywhere();
        QTest::newRow("no text") << false << QString() << everywhere;
        QTest::newRow("blank") << true << u" \n\t"_s << everywhere;
        QTest::newRow("everywhere") << true << u"everywhere"_s << everywhere;
        QTest::newRow("project") << true << u"project:p1:Alpha"_s << LinearWorkScope::project(u"p1"_s, u"Alpha"_s);
        // Only the first two colons separate pieces; what follows belongs to the name.
        // "project:p1:Q3: Launch:Web" gives the id p1 and the name "Q3: Launch:Web".
        QTest::newRow("project name with colons")
            << true << u"project:p1:Q3: Launch:Web"_s << LinearWorkScope::project(u"p1"_s, u"Q3: Launch:Web"_s);
        // Spaces are removed at the ends of the whole text, not around each piece, so the id keeps
        // its own: " p1 ". The name loses its trailing space only because it stands last.
        QTest::newRow("trimmed outside, kept inside")
            << true << u"  project: p1 :Alpha \n"_s << LinearWorkScope::project(u" p1 "_s, u"Alpha"_s);
        // A project needs both id and name. Lacking either, the whole text is given up rather than
        // read in part.
        QTest::newRow("project without name") << true << u"project:p1:"_s << everywhere;
        QTest::newRow("project without id") << true << u"project::Alpha"_s << everywhere;
        // Two pieces only; without the second colon there is no name to read.
        QTest::newRow("project too short") << true << u"project:p1"_s << everywhere;
        // The kind is matched with its case, so this counts as an unknown kind.
        QTest::newRow("capital first piece") << true << u"Project:p1:Alpha"_s << everywhere;
        // A team has four pieces, its key standing between the id and the name.
        QTest::newRow("team") << true << u"team:t1:ENG:Engineering"_s
                              << LinearWorkScope::team(u"t1"_s, u"ENG"_s, u"Engineering"_s);
        // The key alone may be empty, and the scope is still a team; an empty name, as further
        // down, is not accepted.
        QTest::newRow("team with empty key") << true << u"team:t1::Engineering"_s
                                             << LinearWorkScope::team(u"t1"_s, QString(), u"Engineering"_s);
        // For a team the first three colons separate, so the colon in "Eng: Core" stays in the
        // name.
        QTest::newRow("team name with colon")
            << true << u"team:t1:ENG:Eng: Core"_s << LinearWorkScope::team(u"t1"_s, u"ENG"_s, u"Eng: Core"_s);
        // Read as a project this would be complete, but a team needs a fourth piece.
        QTest::newRow("team of three pieces") << true << u"team:t1:ENG"_s << everywhere;
        QTest::newRow("team without name") << true << u"team:t1:ENG:"_s << everywhere;
        QTest::newRow("unknown kind") << true << u"label:l1:Bug"_s << everywhere;
    }
    void storedScopesReadBack()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(LinearWorkScope, expected);
        // Passes the stored text, or nothing at all for a setting that was never written.
        const LinearWorkScope read = LinearWorkScope::fromStored(present ? std::optional(stored) : std::nullopt);
        // Compared first as text, so that a failing row prints both ids; the check of the whole
        // values below prints only that they differ.
        QCOMPARE(read.id(), expected.id());
        QVERIFY(read == expected);
        // Equal scopes have to hash alike, or one used as a key in a hash or set wouldn't be found
        // again.
        QCOMPARE(qHash(read), qHash(expected));
        // What is stored reads back as the same scope.
        QVERIFY(LinearWorkScope::fromStored(read.id()) == read);
    }

    void scopesDifferInAnyField()
    {
        const LinearWorkScope alpha = LinearWorkScope::project(u"p1"_s, u"Alpha"_s);
        // The name takes part in equality, so a renamed project is a different scope even with the
        // same id.
        QVERIFY(alpha != LinearWorkScope::project(u"p1"_s, u"Alpha 2"_s));
        QVERIFY(alpha != LinearWorkScope::project(u"p2"_s, u"Alpha"_s));
        // These two differ in the team key alone.
        QVERIFY(LinearWorkScope::team(u"t1"_s, u"ENG"_s, u"Eng"_s) != LinearWorkScope::team(u"t1"_s, u"EN"_s, u"Eng"_s));
        // A project and a team with the same id and name are different scopes.
        QVERIFY(LinearWorkScope::project(u"x"_s, u"X"_s) != LinearWorkScope::team(u"x"_s, QString(), u"X"_s));
        // A scope built without arguments is the whole workspace, so a default value needs no
        // special handling.
        QVERIFY(LinearWorkScope::everywhere() == LinearWorkScope());
    }

    void readsOfScopesAndFilters_data()
    {
        QTest::addColumn<LinearWorkScope>("scope");
        QTest::addColumn<LinearWorkAssignee>("assignee");
        QTest::addColumn<LinearWorkRead>("expected");

        const LinearWorkScope project = LinearWorkScope::project(u"p1"_s, u"Alpha"_s);
        const LinearWorkScope team = LinearWorkScope::team(u"t1"_s, u"ENG"_s, u"Eng"_s);
        const LinearWorkRead projectRead { LinearWorkRead::Kind::project, u"p1"_s };
        const LinearWorkRead teamRead { LinearWorkRead::Kind::team, u"t1"_s };
        // The reads of the whole workspace and of the viewer's issues carry no id, as there is
        // nothing to name.
        const LinearWorkRead workspace { LinearWorkRead::Kind::workspace, {} };
        // Makes six rows, three filters for the project and three for the team. Within such a
        // scope the filter never changes the read: it is always that project or that team by its
        // id.
        for (const LinearWorkAssignee assignee : LinearWorkAssignees::allCases()) {
            const QByteArray name = LinearWorkAssignees::rawValue(assignee).toUtf8();
            QTest::addRow("project %s", name.constData()) << project << assignee << projectRead;
            QTest::addRow("team %s", name.constData()) << team << assignee << teamRead;
        }
        // Only in the whole workspace does the filter choose the read: "mine" asks for the
        // viewer's issues, while the other two share the workspace read.
        QTest::newRow("everywhere mine") << LinearWorkScope::everywhere() << LinearWorkAssignee::mine
                                         << LinearWorkRead { LinearWorkRead::Kind::assignedToViewer, {} };
        QTest::newRow("everywhere anyone") << LinearWorkScope::everywhere() << LinearWorkAssignee::anyone << workspace;
        QTest::newRow("everywhere unassigned")
            << LinearWorkScope::everywhere() << LinearWorkAssignee::unassigned << workspace;
    }
    void readsOfScopesAndFilters()
    {
        QFETCH(LinearWorkScope, scope);
        QFETCH(LinearWorkAssignee, assignee);
        QFETCH(LinearWorkRead, expected);
        QVERIFY(LinearWorkRead::of(scope, assignee) == expected);
    }

    void assigneeRawValues()
    {
        // Pins the order as well as the members, since the raw values below are gathered in this
        // order.
        QVERIFY(LinearWorkAssignees::allCases()
            == (QList<LinearWorkAssignee> { LinearWorkAssignee::mine, LinearWorkAssignee::anyone, LinearWorkAssignee::unassigned }));
        QStringList raws;
        for (const LinearWorkAssignee assignee : LinearWorkAssignees::allCases()) {
            raws.append(LinearWorkAssignees::rawValue(assignee));
            // Each raw value has to lead back to its own case; an unknown one would give no value
            // and fail the comparison.
            QVERIFY(LinearWorkAssignees::fromRaw(raws.last()) == assignee);
        }
        QCOMPARE(raws, (QStringList { u"mine"_s, u"anyone"_s, u"unassigned"_s }));
        // Raw values are matched exactly. Another case, a space in front or empty text gives no
        // filter, and no default is put in its place.
        QVERIFY(!LinearWorkAssignees::fromRaw(u"Anyone"_s));
        QVERIFY(!LinearWorkAssignees::fromRaw(u" mine"_s));
        QVERIFY(!LinearWorkAssignees::fromRaw(QString()));
    }

    void labels_data()
    {
        QTest::addColumn<LinearWorkAssignee>("assignee");
        QTest::addColumn<int>("count"); // -1: no count
        QTest::addColumn<QString>("expected");
        QTest::newRow("mine, no count") << LinearWorkAssignee::mine << -1 << u"Yours"_s;
        // A count of zero is left out, so the label reads the same as with no count known.
        QTest::newRow("mine, 0") << LinearWorkAssignee::mine << 0 << u"Yours"_s;
        // Two spaces stand between the word and the number.
        QTest::newRow("mine, 3") << LinearWorkAssignee::mine << 3 << u"Yours  3"_s;
        QTest::newRow("anyone, 12") << LinearWorkAssignee::anyone << 12 << u"Anyone  12"_s;
        QTest::newRow("unassigned, 1") << LinearWorkAssignee::unassigned << 1 << u"Unassigned  1"_s;
        QTest::newRow("unassigned, none") << LinearWorkAssignee::unassigned << -1 << u"Unassigned"_s;
    }
    void labels()
    {
        QFETCH(LinearWorkAssignee, assignee);
        QFETCH(int, count);
        QFETCH(QString, expected);
        // The table holds plain numbers, so a negative one is turned into an absent count here.
        QCOMPARE(LinearWorkAssignees::label(assignee, count < 0 ? std::nullopt : std::optional(count)), expected);
    }

    void emptyTexts_data()
    {
        QTest::addColumn<LinearWorkScope>("scope");
        QTest::addColumn<LinearWorkAssignee>("assignee");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<QString>("expected");

        const LinearWorkScope team = LinearWorkScope::team(u"t1"_s, u"ENG"_s, u"Engineering"_s);
        const LinearWorkScope project = LinearWorkScope::project(u"p1"_s, u"Alpha"_s);
        const LinearWorkScope everywhere = LinearWorkScope::everywhere();
        // While the list is being checked the filter has no say: this row and the next differ in
        // it and expect the same text.
        QTest::newRow("checking team, mine") << team << LinearWorkAssignee::mine << true << u"Checking Engineering\u2026"_s;
        QTest::newRow("checking team, unassigned")
            << team << LinearWorkAssignee::unassigned << true << u"Checking Engineering\u2026"_s;
        // The whole workspace has no name of its own to show, so the text names Linear instead.
        QTest::newRow("checking everywhere") << everywhere << LinearWorkAssignee::anyone << true << u"Checking Linear\u2026"_s;
        // Within a scope the sentence names it by its display name, "Alpha", and not by the id p1.
        // For a team it is likewise the name and not the key ENG.
        QTest::newRow("project mine") << project << LinearWorkAssignee::mine << false
                                      << u"Nothing in Alpha is assigned to you."_s;
        QTest::newRow("project anyone") << project << LinearWorkAssignee::anyone << false << u"No open issues in Alpha."_s;
        QTest::newRow("team unassigned") << team << LinearWorkAssignee::unassigned << false
                                         << u"Nothing in Engineering is unassigned."_s;
        // For the whole workspace each filter has a wording of its own, not the scope's sentence
        // with a name filled in.
        QTest::newRow("everywhere mine") << everywhere << LinearWorkAssignee::mine << false
                                         << u"Nothing assigned to you in Linear."_s;
        QTest::newRow("everywhere anyone") << everywhere << LinearWorkAssignee::anyone << false
                                           << u"No open issues in this workspace."_s;
        QTest::newRow("everywhere unassigned") << everywhere << LinearWorkAssignee::unassigned << false
                                               << u"No unassigned issues in this workspace."_s;
    }
    void emptyTexts()
    {
        QFETCH(LinearWorkScope, scope);
        QFETCH(LinearWorkAssignee, assignee);
        QFETCH(bool, checking);
        QFETCH(QString, expected);
        // Whether a check is running is passed in along with the filter, so the scope itself keeps
        // no such state.
        QCOMPARE(scope.emptyText(assignee, checking), expected);
    }
};

// Plain values need no GUI application, so this runs without a display.
QTEST_GUILESS_MAIN(LinearWorkTest)
#include "linearworktest.moc"
