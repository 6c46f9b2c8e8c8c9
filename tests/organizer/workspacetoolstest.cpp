// The organizer tools' names, catalogs and specifications, the readers of their inputs and the
// texts of their results.
#include "organizer/OrganizerTools.h"
#include "organizer/WorkspaceToolLogic.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace WorkspaceToolLogic;

namespace {

// Checks what the organizer tools offer and how they turn input into values and values into text.
// Specifications and catalogs are compared by name and order, the input readers by a flattened
// string, and the result texts word for word, so a change of wording or order fails here. Rows
// come from the _data slots; fetched() copies one column of the current row out of QtTest's
// storage, and its type must be the one the column was added with. Most of the work is on plain
// values; only the catalog service test depends on a condition that changes between calls.
template <typename T> T fetched(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, qMetaTypeId<T>()));
}

// Keeps the order of the specifications, so comparing the result also checks the order in which
// tools are listed.
QStringList names(const QList<QJsonObject> &specs)
{
    QStringList list;
    for (const QJsonObject &s : specs)
        list.append(s.value(u"name"_s).toString());
    return list;
}

} // namespace

class WorkspaceToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void specifications()
    {
        const QList<QJsonObject> all = toolSpecs({});
        QCOMPARE(names(all), (QStringList { u"organize_note"_s, u"list_workspaces"_s, u"move_notes"_s, u"create_vault"_s,
                                 u"delete_folder"_s, u"review_inbox"_s, u"block_source"_s, u"explain_note"_s,
                                 u"related_notes"_s }));
        QVERIFY(all.first().value(u"description"_s).toString().endsWith(u"The user's workspaces are: none configured yet."_s));
        QVERIFY(toolSpecs({ u"Work"_s, u"Job Search"_s }).first().value(u"description"_s).toString().endsWith(
            u"are: Work, Job Search."_s));
        // An area picks its tools out of the full list without reordering them.
        QCOMPARE(names(toolSpecs({}, WorkspaceToolArea::curation)),
            (QStringList { u"move_notes"_s, u"review_inbox"_s, u"block_source"_s }));
        QCOMPARE(names(toolSpecs({}, WorkspaceToolArea::provenance)), (QStringList { u"explain_note"_s, u"related_notes"_s }));
        // Index 5 is review_inbox in the order checked above; a tool inserted before it shifts
        // this lookup.
        const QJsonObject review = all.at(5).value(u"input_schema"_s).toObject();
        // With no required list, the tool may be called with no action.
        QVERIFY(!review.contains(u"required"_s));
        QCOMPARE(review.value(u"properties"_s).toObject().value(u"action"_s).toObject().value(u"enum"_s).toArray().size(), 2);
        for (WorkspaceToolName tool : allTools())
            QCOMPARE(toolFromRawValue(rawValue(tool)), tool);
        // Tool names are matched exactly, unlike the action and category texts the readers accept.
        QVERIFY(!toolFromRawValue(u"Organize_note"_s));
    }

    // Each expected entry is the catalog's name and its priority, joined by a colon.
    void catalogs_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("mentionsVault");
        QTest::addColumn<QStringList>("catalogs");
        QTest::newRow("nothing asked: filing at 1") << u"what's the weather"_s << false << QStringList { u"workspaces.filing:1"_s };
        // A keyword inside a longer word counts, so this message lifts filing from 1 to 2.
        QTest::newRow("substring without boundaries") << u"the project is so disorganised"_s << false
                                                      << QStringList { u"workspaces.filing:2"_s };
        QTest::newRow("curation with the vault mentioned")
            << u"what's waiting for me"_s << true << QStringList { u"workspaces.filing:1"_s, u"workspaces.curation:3"_s };
        // The message asks about provenance first, yet vaultAdmin comes before it: the order is
        // that of the catalogs, not of the words.
        QTest::newRow("provenance and vault admin")
            << u"show me everything about Acme and make a vault"_s << false
            << QStringList { u"workspaces.filing:1"_s, u"workspaces.vaultAdmin:2"_s, u"workspaces.provenance:2"_s };
    }
    void catalogs()
    {
        QStringList got;
        for (const ClientToolBudget::Catalog &c : OrganizerTools::catalogs(fetched<QString>("message"), fetched<bool>("mentionsVault"), {}))
            got.append(c.name + u':' + QString::number(c.priority));
        QCOMPARE(got, fetched<QStringList>("catalogs"));
    }

    void catalogNeedsTheVault()
    {
        bool connected = false;
        // The lambda holds connected by reference, so the service sees the new value at its next
        // call without being rebuilt.
        OrganizerCatalogService service(WorkspaceToolArea::filing, [&connected] { return connected; }, [] { return QStringList(); });
        ToolTurnFacts facts;
        facts.toolsAllowed = true;
        QVERIFY(!service.catalog(facts));
        connected = true;
        QCOMPARE(service.catalog(facts)->name, u"workspaces.filing"_s);
        // The vault is still connected here, so this shows that a turn without tools gets no
        // catalog either way.
        facts.toolsAllowed = false;
        QVERIFY(!service.catalog(facts));
    }

    // The reader column picks the function, and read is its result flattened with "|" between
    // fields. "-" marks an absent optional, and an empty string means the input was refused.
    void readers_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("read");
        QTest::newRow("organize needs content") << u"organize"_s << QByteArray(R"({"content":"  "})") << QString();
        // Content is trimmed to "x", the missing title reads as empty, the blank workspace counts
        // as absent, and "Projects" parses loosely to project.
        QTest::newRow("organize loose category") << u"organize"_s
                                                 << QByteArray(R"({"content":" x ","category":"Projects","workspace":" "})")
                                                 << u"x||-|project"_s;
        // A category that can't be parsed is dropped, but the note is still accepted.
        QTest::newRow("organize unknown category kept") << u"organize"_s << QByteArray(R"({"content":"x","category":"misc"})")
                                                        << u"x||-|-"_s;
        // An absolute path, a "~" path, a ".." or "." component, a number and an empty string are
        // each dropped, and the one usable path survives. A bad entry does not refuse the whole
        // call.
        QTest::newRow("move drops unsafe paths")
            << u"move"_s << QByteArray(R"({"workspace":"W","paths":["/a.md","~/b.md","c/../d.md","./e.md","ok/f.md",3,""]})")
            << u"W|ok/f.md"_s;
        // When no path is left, the call is refused rather than run on an empty list.
        QTest::newRow("move with nothing usable") << u"move"_s << QByteArray(R"({"workspace":"W","paths":["../x"]})") << QString();
        // Twelve paths go in and the first ten come out, in order.
        QTest::newRow("move keeps ten") << u"move"_s
                                        << QByteArray(R"({"workspace":"W","paths":["1","2","3","4","5","6","7","8","9","10","11","12"]})")
                                        << u"W|1,2,3,4,5,6,7,8,9,10"_s;
        QTest::newRow("approve all in capitals") << u"review"_s << QByteArray(R"({"action":"APPROVE_ALL"})") << u"true"_s;
        // Case is ignored but spelling is not. Text other than the exact action falls back to
        // showing the inbox, so a near miss approves nothing.
        QTest::newRow("approve all with a space shows") << u"review"_s << QByteArray(R"({"action":"approve all"})") << u"false"_s;
        QTest::newRow("block with a workspace") << u"block"_s << QByteArray(R"({"app":" Signal ","workspace":"Work"})")
                                                << u"Signal|Work"_s;
        QTest::newRow("block needs an app") << u"block"_s << QByteArray(R"({"app":5})") << QString();
        // The brackets come off first and the spaces inside them after, so a pasted link works as
        // a path.
        QTest::newRow("note path from a wikilink") << u"path"_s << QByteArray(R"({"path":"[[  Team plan  ]]"})") << u"Team plan"_s;
        QTest::newRow("empty wikilink") << u"path"_s << QByteArray(R"({"path":"[[]]"})") << QString();
        QTest::newRow("query") << u"query"_s << QByteArray(R"({"query":" acme "})") << u"acme"_s;
    }
    void readers()
    {
        QFETCH(QString, reader);
        const QJsonObject input = QJsonDocument::fromJson(fetched<QByteArray>("input")).object();
        QString read;
        // A reader that returns nothing leaves read empty, which is what the refusal rows expect.
        if (reader == u"organize") {
            if (const auto r = organizeInput(input))
                read = r->content + u'|' + r->title + u'|' + r->workspace.value_or(u"-"_s) + u'|'
                    + (r->category ? MemoryCategories::rawName(*r->category) : u"-"_s);
        } else if (reader == u"move") {
            if (const auto r = moveInput(input))
                read = r->workspace + u'|' + r->paths.join(u',');
        } else if (reader == u"review") {
            // This reader gives a plain bool with no refusal, so its rows expect "true" or
            // "false".
            read = reviewAction(input) ? u"true"_s : u"false"_s;
        } else if (reader == u"block") {
            if (const auto r = blockSourceInput(input))
                read = r->app + u'|' + r->workspace.value_or(u"-"_s);
        } else if (reader == u"path") {
            read = notePath(input).value_or(QString());
        } else if (reader == u"query") {
            read = queryInput(input).value_or(QString());
        }
        QCOMPARE(read, fetched<QString>("read"));
    }

    void texts()
    {
        QCOMPARE(workspaceListText({}), u"No workspaces are configured. The user can add them in Settings ▸ Workspaces."_s);
        // The three rows cover the wording: "2 rules" against "1 rule", an empty folder shown as
        // the vault root, and no brackets at all when there is nothing to put in them.
        QCOMPARE(workspaceListText({ { u"Work"_s, u"Work"_s, true, 2, true }, { u"Reading"_s, QString(), false, 1, false },
                     { u"Plain"_s, u"P"_s, false, 0, false } }),
            u"- Work → Work (default, 2 rules, on-device processing only)\n- Reading → (vault root) (1 rule)\n- Plain → P"_s);
        QCOMPARE(percentText(0.82), u"82%"_s);
        QCOMPARE(inboxText({}, 0), u"The inbox is empty — nothing is waiting for approval."_s);
        QList<InboxEntry> rows;
        // Thirteen rows are one more than the text shows: a heading, twelve rows and "…and 1
        // more." make 14 lines. Only row 0 has an empty folder and the last flag set, so it alone
        // shows "(root)" and "[needs a look]".
        for (int i = 0; i < 13; ++i)
            rows.append({ u"T"_s + QString::number(i), u"Work"_s, i == 0 ? QString() : u"Work/Ideas"_s, 0.5, u"waiting"_s, i == 0 });
        const QStringList lines = inboxText(rows, 13).split(u'\n');
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines.first(), u"13 items waiting:"_s);
        QCOMPARE(lines.at(1), u"- T0 → Work ▸ (root) (50%) [needs a look] — waiting"_s);
        QCOMPARE(lines.last(), u"…and 1 more."_s);
        QCOMPARE(inboxText(rows.mid(0, 1), 1).split(u'\n').first(), u"1 item waiting:"_s);
        // Entries are the list items between the History heading and the next one. The blank line
        // and plain text between them are skipped without ending the section, while "no" falls
        // under the next heading.
        QCOMPARE(historyEntries(u"# T\n## History\n- 2026-01-01 — Filed\n\ntext\n- 2026-02-01 — Also\n## Next\n- no"_s),
            (QStringList { u"2026-01-01 — Filed"_s, u"2026-02-01 — Also"_s }));
    }

    void provenanceTexts()
    {
        // The date and source app are filled in, but without workspace, category or key the note
        // still counts as not filed.
        NoteProvenance handwritten { u"Notes/mine.md"_s, u"Mine"_s, std::nullopt, std::nullopt, u"2026-01-01"_s, u"Mail"_s,
            std::nullopt, std::nullopt, std::nullopt, {}, {} };
        QVERIFY(provenanceText(handwritten).startsWith(u"Notes/mine.md has no filing metadata, so Quorvel didn't write it — "_s));
        NoteProvenance filed = handwritten;
        filed.workspace = u"Work"_s;
        filed.category = u"idea"_s;
        // A key with no more known about the memory gives the line saying it has since been
        // deleted.
        filed.memoryKey = u"k"_s;
        filed.placedWorkspace = u"Personal"_s;
        filed.history = { u"2026-01-01 — Filed"_s };
        filed.related = { { u"k2"_s, u"v2"_s, u"linked"_s } };
        QCOMPARE(provenanceText(filed),
            u"Mine — Notes/mine.md\nFiled into: Work ▸ idea\nNow tracked under: Personal — the note was moved after it was written\nWritten: 2026-01-01\nCaptured from: Mail\nFrom the memory k, which has since been deleted.\nHistory:\n- 2026-01-01 — Filed\nConnected to:\n- k2: v2 — linked"_s);
        // The "Now tracked under" line appears only when the two workspaces differ, so making them
        // equal removes it.
        filed.placedWorkspace = u"Work"_s;
        QVERIFY(!provenanceText(filed).contains(u"Now tracked under"_s));
    }

    void relatedTexts()
    {
        QCOMPARE(relatedText({}, {}), u"Nothing in the vault or in what Quorvel has learned relates to that."_s);
        // The line break in the text must become a space, so that each entry keeps to one indented
        // line under its title.
        const RelatedSummary::Entry note { u"Plan"_s, u"line one\nline two"_s, u"matched directly"_s, u"Work"_s, u"Work/Plan.md"_s };
        const RelatedSummary::Entry memory { u"Ana"_s, u"Ana works at Acme"_s, u"linked"_s, std::nullopt, std::nullopt };
        QCOMPARE(relatedText({}, { note }), u"Notes:\n- Plan (Work/Plan.md) · Work — matched directly\n  line one line two"_s);
        // Memories are the first argument but are printed after the notes, with a blank line
        // between the sections.
        QCOMPARE(relatedText({ memory }, { note }),
            u"Notes:\n- Plan (Work/Plan.md) · Work — matched directly\n  line one line two\n\nWhat Quorvel has inferred:\n- Ana: Ana works at Acme — linked"_s);
    }

    void planLinesText()
    {
        // No folder, tags, links or reasons are set: the folder then reads as the vault root, and
        // the other three give no line, leaving six.
        OrganizationPlan plan;
        plan.title = u"T"_s;
        plan.workspaceName = u"Work"_s;
        plan.category = MemoryCategory::idea;
        plan.confidence = 0.5;
        plan.processing = ProcessingLocality::onDevice;
        QCOMPARE(planLines(plan),
            (QStringList { u"Title: T"_s, u"Workspace: Work"_s, u"Folder: (vault root)"_s, u"Category: idea"_s,
                u"Confidence: 50%"_s, u"Processing: Processed on this computer"_s }));
        plan.tags = { u"a"_s, u"idea"_s };
        plan.links = { u"L"_s };
        plan.reasons = { u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s };
        const QStringList lines = planLines(plan);
        // mid(6) steps over the six lines checked above. Five reasons go in and only the first
        // three are printed.
        QCOMPARE(lines.mid(6), (QStringList { u"Tags: #a #idea"_s, u"Links: [[L]]"_s, u"Why: 1; 2; 3"_s }));
    }
};

QTEST_GUILESS_MAIN(WorkspaceToolsTest)
#include "workspacetoolstest.moc"
