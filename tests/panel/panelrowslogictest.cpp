// The rules behind the rows under an answer and the panel's sections: the context chips, the
// turn-context row's texts, the progress strips of working flows, the vault notices and web
// sources, the watch panel's placement, dropped files, note destinations and image saving.
#include "panel/rows/AnswerRowsLogic.h"
#include "panel/rows/ContextHUD.h"
#include "panel/rows/FlowProgress.h"
#include "panel/rows/ImageResultSave.h"
#include "panel/rows/PanelFileDrop.h"
#include "panel/rows/TurnContextRowLogic.h"
#include "panel/rows/WatchPanelLayout.h"

#include "../support/TestMetaTypes.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using Source = TurnContext::Source;
using Kind = ContextHUD::Chip::Kind;
using Activity = std::optional<IntegrationLoadingActivity>;
// QTest columns travel through QVariant, so the types used as columns are declared as meta types
// here. The macro specialises a template in the global namespace, which is why these lines stand
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(ContextHUD::Inputs)
Q_DECLARE_METATYPE(Activity)
Q_DECLARE_METATYPE(FlowProgress::Flows)
Q_DECLARE_METATYPE(Source)

namespace {

// Builds a context with numbered items, id0, id1 and so on, that have no detail and an https
// address. Tests that need an item without an address append it themselves. With items = 0 the
// loop does not run and the item list stays empty, which is how the tests reach the texts that
// depend on activities alone.
TurnContext context(Source source, QStringList activities, int items, QList<QuerySpelling::Replacement> corrections = {})
{
    TurnContext c;
    c.source = source;
    c.activities = std::move(activities);
    for (int i = 0; i < items; ++i)
        c.items.append({ u"id%1"_s.arg(i), u"Item %1"_s.arg(i), std::nullopt, QUrl(u"https://example.com/%1"_s.arg(i)) });
    c.corrections = std::move(corrections);
    return c;
}

// Encodes a 4 by 3 picture in memory, so that tests have bytes that really decode as an image. The
// buffer writes straight into the returned array, and no file is involved.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

class PanelRowsLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the inputs, the expected labels and the expected kind ids. The two lists run
    // in parallel: the label at index i belongs to the id at index i.
    void contextChips_data()
    {
        QTest::addColumn<ContextHUD::Inputs>("inputs");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("kinds");

        QTest::newRow("nothing") << ContextHUD::Inputs {} << QStringList {} << QStringList {};
        // Three forms of blank: spaces, other white space and a null string. None of them may give
        // a chip, so a value has to be trimmed before it is tested for emptiness.
        ContextHUD::Inputs blanks;
        blanks.screenAppName = u"  "_s;
        blanks.projectName = u"\n\t"_s;
        blanks.githubLogin = QString();
        QTest::newRow("blanks give no chip") << blanks << QStringList {} << QStringList {};
        // The fields are filled in an order unlike the expected one, and two values carry outer
        // white space. The result has to come out as window, project, slack, github, notes,
        // linear, and the GitHub login gains an "@" in its label.
        ContextHUD::Inputs all;
        all.linearWorkspace = u" Acme "_s;
        all.vaultName = u"Notes"_s;
        all.githubLogin = u"octo"_s;
        all.slackTeamName = u"Team"_s;
        all.projectName = u"\nLaunch\n"_s;
        all.screenAppName = u"Editor"_s;
        QTest::newRow("every chip in kind order, trimmed")
            << all << QStringList { u"Editor"_s, u"Launch"_s, u"Team"_s, u"@octo"_s, u"Notes"_s, u"Acme"_s }
            << QStringList { u"window"_s, u"project"_s, u"slack"_s, u"github"_s, u"notes"_s, u"linear"_s };
    }
    // Labels and ids are gathered in the order chips() returns them, so the comparison also fixes
    // the order of the chips and not just which ones exist.
    void contextChips()
    {
        QFETCH(ContextHUD::Inputs, inputs);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, kinds);
        QStringList gotLabels;
        QStringList gotKinds;
        for (const ContextHUD::Chip &chip : ContextHUD::chips(inputs)) {
            gotLabels << chip.label;
            gotKinds << chip.id();
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotKinds, kinds);
    }

    // Checks the sentence and symbol of each chip by position. With an app, a project and a login
    // set, index 0 is the window chip, 1 the project and 2 the GitHub account; a new kind sorted
    // between them would shift these indexes.
    void contextChipSentences()
    {
        ContextHUD::Inputs in;
        in.screenAppName = u" Editor "_s;
        in.projectName = u"Launch"_s;
        in.githubLogin = u"octo"_s;
        const auto visible = ContextHUD::chips(in);
        // The app name was given as " Editor " with spaces, so the sentence, like the label, has
        // to use the trimmed name.
        QCOMPARE(visible.at(0).detail,
            u"Visible text from Editor is attached to your next message. Click to read a different window."_s);
        QCOMPARE(visible.at(0).symbol, u"macwindow"_s);
        QCOMPARE(visible.at(1).detail,
            u"This conversation belongs to the project \u201CLaunch\u201D. Click to switch or close it."_s);
        QCOMPARE(visible.at(2).detail,
            u"Pull requests and issues are read and written as @octo. Click to change or disconnect the account."_s);

        // A full document changes only the window chip's sentence and symbol.
        in.fullDocumentCaptured = true;
        const auto full = ContextHUD::chips(in);
        // The label and the id must stay the same when the full document is captured; the sentence
        // and the symbol are what tell the two captures apart.
        QCOMPARE(full.at(0).label, visible.at(0).label);
        QCOMPARE(full.at(0).id(), visible.at(0).id());
        QVERIFY(full.at(0).detail.startsWith(u"Scrollable document text from Editor is attached"_s));
        QCOMPARE(full.at(0).symbol, u"doc.text.magnifyingglass"_s);
        // mid(1) drops the window chip, and the remaining chips are compared whole, so a change in
        // any compared part of the project or GitHub chip would show here.
        QCOMPARE(full.mid(1), visible.mid(1));

        // Raw values are matched exactly, including case: "linear" is a kind, "Linear" gives no
        // value at all.
        QCOMPARE(ContextHUD::Chip::kindFromRawValue(u"linear"_s), Kind::linear);
        QCOMPARE(ContextHUD::Chip::kindFromRawValue(u"Linear"_s), std::nullopt);
    }

    // The wording depends on count and source together. Zero gives the same sentence whatever the
    // noun would be, one takes the singular, and the plural of memory is irregular, so adding an
    // "s" to the singular would not do.
    void itemSummary_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << Source::mail << 0 << u"Nothing found"_s;
        QTest::newRow("one email") << Source::mail << 1 << u"1 email"_s;
        QTest::newRow("events") << Source::calendar << 7 << u"7 events"_s;
        QTest::newRow("one memory") << Source::memory << 1 << u"1 memory"_s;
        QTest::newRow("memories") << Source::memory << 2 << u"2 memories"_s;
        // To-dos have no noun of their own in this text and are counted as plain items.
        QTest::newRow("to-dos are items") << Source::todos << 3 << u"3 items"_s;
        QTest::newRow("meetings") << Source::granola << 2 << u"2 meetings"_s;
    }
    void itemSummary()
    {
        QFETCH(Source, source);
        QFETCH(int, count);
        QFETCH(QString, summary);
        QCOMPARE(TurnContextRowLogic::itemSummary(source, count), summary);
    }

    // Walks through the fallbacks for a context's texts: what is shown with no activity, with
    // several, and when items take the place of the activity lines.
    void contextRowTexts()
    {
        using namespace TurnContextRowLogic;
        // With no activities the tooltip falls back to naming the source, and the subtitle to a
        // fixed sentence, so neither is left blank.
        const TurnContext quiet = context(Source::slack, {}, 0);
        QCOMPARE(chipTooltip(quiet), u"Read from Slack"_s);
        QCOMPARE(panelSubtitle(quiet), u"Matched your question"_s);

        // The three activities split in two: the last, "c", becomes the subtitle, and "a" and "b"
        // become the lines of the panel. The tooltip joins all three, one to a line.
        const TurnContext three = context(Source::notion, { u"a"_s, u"b"_s, u"c"_s }, 0);
        QCOMPARE(chipTooltip(three), u"a\nb\nc"_s);
        QCOMPARE(panelSubtitle(three), u"c"_s);
        QCOMPARE(panelActivityLines(three), (QStringList { u"a"_s, u"b"_s }));
        // A single activity is already the subtitle, so no lines are left over for the panel.
        QCOMPARE(panelActivityLines(context(Source::notion, { u"a"_s }, 0)), QStringList {});
        // There are two activities, and "a" would be a line by the rule above, but the context has
        // items. The panel then lists the items and shows no activity lines.
        QCOMPARE(panelActivityLines(context(Source::notion, { u"a"_s, u"b"_s }, 2)), QStringList {});

        // Six items are the most a panel lists. At exactly six the text is empty; at seven it is 7
        // - 6 = 1 more.
        QCOMPARE(moreItemsText(6), QString());
        QCOMPARE(moreItemsText(7), u"+1 more"_s);

        // The same limit seen through describe(): seven items give six rows and "+1 more", while
        // the accessibility label still counts all seven. The cut must therefore happen after the
        // items are counted.
        const QVariantMap row = describe({ context(Source::mail, { u"Searched mail"_s }, 7) });
        const QVariantMap mail = row.value(u"contexts"_s).toList().at(0).toMap();
        QCOMPARE(mail.value(u"items"_s).toList().size(), 6);
        QCOMPARE(mail.value(u"moreText"_s).toString(), u"+1 more"_s);
        QCOMPARE(mail.value(u"accessibilityLabel"_s).toString(), u"Mail, 7 emails"_s);
    }

    // Web, mail and vault addresses may be opened from a context item. A local file, a script
    // address and a missing address may not, and those items are shown as plain text.
    void itemLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << u"https://mail.example.com/m/1"_s << true;
        QTest::newRow("mailto") << u"mailto:ann@example.com"_s << true;
        QTest::newRow("vault") << u"obsidian://open?vault=V&file=a.md"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << false;
        QTest::newRow("no address") << QString() << false;
    }
    void itemLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        // The item starts without an address and gets one only when the column is not empty. The
        // "no address" row thus tests a missing optional and not a present but empty QUrl.
        TurnContext::Item item { u"1"_s, u"Budget"_s, std::nullopt, std::nullopt };
        if (!url.isEmpty())
            item.url = QUrl(url);
        QCOMPARE(TurnContextRowLogic::openableUrl(item).has_value(), openable);
        // The tooltip promises "Open" only when a click would do something; otherwise it is just
        // the title.
        QCOMPARE(TurnContextRowLogic::itemTooltip(item), openable ? u"Open \u201CBudget\u201D"_s : u"Budget"_s);
        // describe() has to apply the same rule as openableUrl(): a refused address is left out of
        // the row's data, so the view never receives it.
        const QVariantMap described = TurnContextRowLogic::describe({ TurnContext { Source::mail, {}, { item }, {} } });
        const QVariantMap row = described.value(u"contexts"_s).toList().at(0).toMap().value(u"items"_s).toList().at(0).toMap();
        QCOMPARE(row.value(u"url"_s).toString().isEmpty(), !openable);
    }

    // Corrections from several contexts are merged into one list. A pair counts as repeated only
    // when it matches exactly, case included.
    void uniqueCorrectionsKeepCase()
    {
        const QuerySpelling::Replacement budget { u"budjet"_s, u"budget"_s };
        const QuerySpelling::Replacement upper { u"Budjet"_s, u"budget"_s };
        const QuerySpelling::Replacement meeting { u"meetng"_s, u"meeting"_s };
        // "budjet" appears in both the mail and the slack context. The merge keeps its first place
        // and drops the second, giving budget, meeting, upper: the order of first appearance over
        // the contexts.
        const QList<TurnContext> contexts { context(Source::mail, {}, 0, { budget, meeting }),
            context(Source::slack, {}, 0, { budget, upper }) };
        const auto unique = TurnContextRowLogic::uniqueCorrections(contexts);
        QCOMPARE(unique, (QList<QuerySpelling::Replacement> { budget, meeting, upper }));
        QCOMPARE(TurnContextRowLogic::spellingAccessibilityLabel(unique),
            u"Spelling corrected: budjet searched as budget, meetng searched as meeting, Budjet searched as budget"_s);
        // The three cases of clicking a chip: with nothing open the clicked source opens, clicking
        // the open source closes it, and clicking another source replaces it. At most one source
        // is open, because the state is a single optional.
        QCOMPARE(TurnContextRowLogic::toggled(std::nullopt, Source::mail), Source::mail);
        QCOMPARE(TurnContextRowLogic::toggled(Source::mail, Source::mail), std::nullopt);
        QCOMPARE(TurnContextRowLogic::toggled(Source::mail, Source::slack), Source::slack);
    }

    // Fixes the colour of seven sources. Memory, Notion and GitHub are white, and the other four
    // have a colour of their own. The expected colours are built with fromRgbF() from fractions of
    // one.
    void tints()
    {
        using TurnContextRowLogic::tint;
        QCOMPARE(tint(Source::mail), QColor::fromRgbF(0.118f, 0.533f, 0.961f));
        QCOMPARE(tint(Source::todos), QColor::fromRgbF(0.961f, 0.62f, 0.137f));
        QCOMPARE(tint(Source::memory), QColor(Qt::white));
        QCOMPARE(tint(Source::notion), QColor(Qt::white));
        QCOMPARE(tint(Source::github), QColor(Qt::white));
        QCOMPARE(tint(Source::notes), QColor::fromRgbF(0.545f, 0.361f, 0.965f));
        QCOMPARE(tint(Source::calendar), QColor::fromRgbF(0.235f, 0.565f, 1.0f));
    }

    // Each row asks for the progress of one section in a set of flows. The flag after the title is
    // true for drafting and false for the other strips listed here; an empty Activity means that
    // no strip is shown.
    void flowProgress_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<FlowProgress::Flows>("flows");
        QTest::addColumn<Activity>("activity");

        FlowProgress::Flows saving;
        saving.note = NoteFlowState::saving({});
        QTest::newRow("note saving") << u"note"_s << saving << Activity({ u"Saving your note…"_s, false });
        FlowProgress::Flows drafting;
        drafting.note = NoteFlowState::drafting();
        QTest::newRow("note drafting") << u"note"_s << drafting << Activity({ u"Drafting your note…"_s, true });
        // A draft under review waits for the user and is not work in progress, so it has no strip,
        // just like a flow that is absent.
        FlowProgress::Flows review;
        review.note = NoteFlowState::review({});
        QTest::newRow("note review") << u"note"_s << review << Activity();
        QTest::newRow("note absent") << u"note"_s << FlowProgress::Flows {} << Activity();
        // The note is being drafted here, but the section asked about is "history". A running flow
        // must not show its strip in a section that is not its own.
        QTest::newRow("other section") << u"history"_s << drafting << Activity();
        // Three flows run at once and the next three rows share them. Each row must get the title
        // of its own section, so the choice has to follow the section name and not the first flow
        // found running.
        FlowProgress::Flows deleting;
        deleting.folderDelete = FolderDeleteFlowState::running({});
        deleting.calendarDelete = CalendarDeleteFlowState::running({});
        deleting.vaultCreate = VaultCreateFlowState::running({});
        QTest::newRow("folder deleting") << u"folderDelete"_s << deleting << Activity({ u"Removing the folder…"_s, false });
        QTest::newRow("calendar deleting")
            << u"calendarDelete"_s << deleting << Activity({ u"Removing calendar event…"_s, false });
        QTest::newRow("vault creating") << u"vaultCreate"_s << deleting << Activity({ u"Creating your vault…"_s, false });
        // A failure ends the work, so the strip goes away even though the flow still has a state.
        FlowProgress::Flows failed;
        failed.folderDelete = FolderDeleteFlowState::failed(u"No"_s, {});
        QTest::newRow("failed shows no strip") << u"folderDelete"_s << failed << Activity();

        // The last field of the Slack draft is the thread. Without one the post is a message.
        FlowProgress::Flows posting;
        posting.slack = SlackPostFlowState::running({ u"C1"_s, u"#general"_s, u"hi"_s, std::nullopt });
        QTest::newRow("slack message") << u"slack"_s << posting << Activity({ u"Posting Slack message…"_s, false });
        // A thread that is present but empty counts as no thread, so testing only whether the
        // optional has a value would wrongly give "reply" here.
        FlowProgress::Flows emptyThread;
        emptyThread.slack = SlackPostFlowState::running({ u"C1"_s, u"#general"_s, u"hi"_s, QString() });
        QTest::newRow("empty thread is a message")
            << u"slack"_s << emptyThread << Activity({ u"Posting Slack message…"_s, false });
        FlowProgress::Flows reply;
        reply.slack = SlackPostFlowState::running({ u"C1"_s, u"#general"_s, u"hi"_s, u"123.4"_s });
        QTest::newRow("slack reply") << u"slack"_s << reply << Activity({ u"Posting Slack reply…"_s, false });

    }
    void flowProgress()
    {
        QFETCH(QString, section);
        QFETCH(FlowProgress::Flows, flows);
        QFETCH(Activity, activity);
        // Comparing the optionals covers presence, title and flag in one go.
        QCOMPARE(FlowProgress::activity(section, flows), activity);
    }

    // Both notices inflect with the count, and the on-device one changes its pronoun and verb as
    // well: "its workspace" for one note, "their workspace" otherwise. Zero takes the plural form.
    void vaultNotices_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("loose");
        QTest::addColumn<QString>("onDevice");
        QTest::newRow("zero is plural") << 0 << u"0 notes matched loosely — use /recall to include them."_s
                                        << u"0 matching notes stayed on this computer — their workspace is set to on-device only."_s;
        QTest::newRow("one") << 1 << u"1 note matched loosely — use /recall to include them."_s
                             << u"1 matching note stayed on this computer — its workspace is set to on-device only."_s;
        QTest::newRow("two") << 2 << u"2 notes matched loosely — use /recall to include them."_s
                             << u"2 matching notes stayed on this computer — their workspace is set to on-device only."_s;
    }
    void vaultNotices()
    {
        QFETCH(int, count);
        QFETCH(QString, loose);
        QFETCH(QString, onDevice);
        QCOMPARE(AnswerRowsLogic::looseMatchNotice(count), loose);
        QCOMPARE(AnswerRowsLogic::onDeviceNotice(count), onDevice);
    }

    // Notes cited by an answer are merged into the contexts shown under it. The test follows four
    // citations through the merge: one already listed, two with links to other notes, and one
    // without any extra or address.
    void citedNotesJoinTheNotesContext()
    {
        ConversationTurn turn;
        turn.role = ConversationTurn::Role::assistant;
        TurnContext notes = context(Source::notes, { u"Searched notes"_s }, 0);
        // a.md is already an item of the notes context. Its citation below must not add a second
        // one, so the path has to serve as the key for spotting duplicates.
        notes.items.append({ u"a.md"_s, u"A"_s, std::nullopt, std::nullopt });
        turn.contexts = { context(Source::mail, {}, 1), notes };
        // The citations differ in their optional fields to show which one wins as the detail. b.md
        // has a heading, a note linking to it and a note it links to, and the incoming link wins.
        // c.md has a heading and an outgoing link, and the link wins. d.md has none of them.
        turn.vaultNotes = {
            { u"a.md"_s, u"A"_s, std::nullopt, std::nullopt, std::nullopt },
            { u"b.md"_s, u"B"_s, u"Intro"_s, u"a.md"_s, u"c.md"_s },
            { u"c.md"_s, u"C"_s, u"Top"_s, std::nullopt, u"b.md"_s },
            { u"d.md"_s, u"D"_s, std::nullopt, std::nullopt, std::nullopt },
        };
        // Stands in for the lookup that turns a note's path into an address. It gives no address
        // for d.md, which must still be listed, only without a link.
        const auto link = [](const QString &path) -> std::optional<QUrl> {
            if (path == u"d.md"_s)
                return std::nullopt;
            return QUrl(u"obsidian://open?vault=V&file="_s + path);
        };
        const QList<TurnContext> merged = AnswerRowsLogic::answerContexts(turn, link);
        // The count of contexts stays at two: the citations joined the existing notes context
        // instead of adding a third.
        QCOMPARE(merged.size(), 2);
        const QList<TurnContext::Item> &items = merged.at(1).items;
        // One item was there before and three were added: 1 + 3 = 4, in the order of the
        // citations.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.at(1).detail, u"Linked from a.md"_s);
        QCOMPARE(items.at(2).detail, u"Links to b.md"_s);
        QCOMPARE(items.at(3).detail, std::nullopt);
        QCOMPARE(items.at(3).url, std::nullopt);

        // Without any context the citations make a notes context of their own.
        turn.contexts.clear();
        // The same citations without a context to join give one new context, whose source is
        // notes.
        const QList<TurnContext> alone = AnswerRowsLogic::answerContexts(turn, link);
        QCOMPARE(alone.size(), 1);
        QCOMPARE(alone.at(0).source, Source::notes);
    }

    // Describes one turn three times, changing the flags and then the data, to show which rows
    // belong to a live answer and which to a finished one.
    void describedRowsOfLiveAndFinishedAnswers()
    {
        ConversationTurn turn;
        turn.role = ConversationTurn::Role::assistant;
        turn.toolAttribution = ToolAttribution {};
        turn.toolAttribution->recordRead(u"Gmail"_s, false, false);
        turn.vaultSkippedCount = 3;
        // While the turn cites a note the loose-match notice stays hidden, although three notes
        // were skipped. The citation is cleared further down to let the notice appear.
        turn.vaultNotes = { { u"a.md"_s, u"A"_s, std::nullopt, std::nullopt, std::nullopt } };
        // Four sources: one with a title, one without, one that is no web address and has an empty
        // title, and one local file.
        turn.sources = { WebSource::make(u"https://a.example/x"_s, u"A page"_s), WebSource::make(u"https://b.example/"_s),
            WebSource::make(u"not a url at all"_s, QString()), WebSource::make(u"file:///etc/hosts"_s) };
        // The image exists but its bytes do not decode as a picture, so hasImage has to depend on
        // the decoding and not on the presence of data.
        turn.generatedImage = GeneratedImage { QUuid::createUuid(), QByteArray("not a picture"), {} };

        // The second argument tells whether the answer is live and the third whether the search is
        // paused. The pause is passed as true here and is still reported as false, because a
        // finished answer does not show it.
        const QVariantMap finished = AnswerRowsLogic::describe(turn, false, true, {});
        QVERIFY(!finished.value(u"attribution"_s).toString().isEmpty());
        QCOMPARE(finished.value(u"searchPaused"_s).toBool(), false);
        QCOMPARE(finished.value(u"looseMatchNotice"_s).toString(), QString());
        QCOMPARE(finished.value(u"hasImage"_s).toBool(), false);
        const QVariantList sources = finished.value(u"sources"_s).toList();
        // Sources that cannot be opened keep their row and their number. The local file is still
        // "4.", so numbers follow the position in the list and never close up over a missing link.
        QCOMPARE(sources.size(), 4);
        QCOMPARE(sources.at(0).toMap().value(u"number"_s).toString(), u"1."_s);
        QCOMPARE(sources.at(0).toMap().value(u"caption"_s).toString(), u"A page"_s);
        // With no title given, the address serves as the caption. The next source has a title that
        // is given but empty, and its caption stays empty.
        QCOMPARE(sources.at(1).toMap().value(u"caption"_s).toString(), u"https://b.example/"_s);
        QCOMPARE(sources.at(2).toMap().value(u"caption"_s).toString(), QString());
        QCOMPARE(sources.at(2).toMap().value(u"link"_s).toString(), QString());
        QCOMPARE(sources.at(3).toMap().value(u"link"_s).toString(), QString());
        QCOMPARE(sources.at(3).toMap().value(u"number"_s).toString(), u"4."_s);

        // A live answer reverses the two: the pause shows and the attribution line waits until the
        // answer is finished.
        const QVariantMap live = AnswerRowsLogic::describe(turn, true, true, {});
        QCOMPARE(live.value(u"attribution"_s).toString(), QString());
        QCOMPARE(live.value(u"searchPaused"_s).toBool(), true);

        // With no note cited and real picture bytes, the two rows that were held back now appear.
        // The turn itself still has three skipped notes, which is the count in the notice.
        turn.vaultNotes.clear();
        turn.generatedImage->pngData = pngBytes();
        const QVariantMap loose = AnswerRowsLogic::describe(turn, false, false, {});
        QCOMPARE(loose.value(u"looseMatchNotice"_s).toString(), AnswerRowsLogic::looseMatchNotice(3));
        QCOMPARE(loose.value(u"hasImage"_s).toBool(), true);
    }

    // The expected rectangles follow from a margin of 24, a preferred size of 960 by 600 and a
    // step of 28 per panel. The first panel in the wide frame has x = 1440 - 24 - 960 = 456 and y
    // = 24; each next one moves 28 to the left and 28 down.
    void watchPanelPlacement_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRectF>("panel");
        QTest::addColumn<QSizeF>("minimum");
        const QRectF wide(0, 0, 1440, 875);
        QTest::newRow("first") << wide << 0 << QRectF(456, 24, 960, 600) << QSizeF(480, 320);
        QTest::newRow("second") << wide << 1 << QRectF(428, 52, 960, 600) << QSizeF(480, 320);
        QTest::newRow("fourth") << wide << 3 << QRectF(372, 108, 960, 600) << QSizeF(480, 320);
        // The steps repeat after four panels, so index 4 lands where index 0 did.
        QTest::newRow("fifth is the first") << wide << 4 << QRectF(456, 24, 960, 600) << QSizeF(480, 320);
        // The frame's own origin is added: x = 100 + 1440 - 24 - 960 - 28 = 528, and y = 50 + 24 +
        // 28 = 102.
        QTest::newRow("offset frame") << QRectF(100, 50, 1440, 875) << 1 << QRectF(528, 102, 960, 600) << QSizeF(480, 320);
        // Inside the margins 252 by 152 would be left, but the panel does not go below 320 by 240.
        // It is then wider than the frame, and x is held at the left margin of 24 instead of going
        // negative; y is held at 24 in the same way.
        QTest::newRow("narrow pins to the left") << QRectF(0, 0, 300, 200) << 2 << QRectF(24, 24, 320, 240)
                                                 << QSizeF(320, 240);
        // Both sides shrink to fit: 1000 - 48 = 952 and 300 - 48 = 252. Index 3 would put y at 24
        // + 84 = 108, past the frame's bottom margin, so y is held at 24. The minimum height drops
        // to 252 as well, since a minimum above the actual size could not be kept.
        QTest::newRow("short keeps the bottom") << QRectF(0, 0, 1000, 300) << 3 << QRectF(24, 24, 952, 252)
                                                << QSizeF(480, 252);
    }
    void watchPanelPlacement()
    {
        QFETCH(QRectF, frame);
        QFETCH(int, index);
        QFETCH(QRectF, panel);
        QFETCH(QSizeF, minimum);
        // The size is computed first because both the origin and the minimum size are derived from
        // it.
        const QSizeF size = WatchPanelLayout::size(frame);
        QCOMPARE(size, panel.size());
        QCOMPARE(WatchPanelLayout::origin(frame, size, index).y(), panel.y());
        QCOMPARE(WatchPanelLayout::origin(frame, size, index).x(), panel.x());
        QCOMPARE(WatchPanelLayout::minimumSize(size), minimum);
    }

    // The QtWebEngine token is cut out together with its space, so no double space remains. The
    // other parts, the Chrome version included, stay as they were.
    void watchPanelUserAgent()
    {
        QCOMPARE(WatchPanelLayout::userAgent(
                     u"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36"_s),
            u"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/102.0.5005.177 Safari/537.36"_s);
    }

    // Of the dropped addresses only local files are kept, in the order they came. Neither path is
    // created here, so the choice rests on the kind of address. A drop with web addresses alone
    // gives an empty list.
    void droppedFiles()
    {
        const QUrl file = QUrl::fromLocalFile(u"/tmp/a.pdf"_s);
        const QUrl image = QUrl::fromLocalFile(u"/tmp/b.png"_s);
        QCOMPARE(PanelFileDrop::fileUrls({ QUrl(u"https://example.com/"_s) }), QList<QUrl> {});
        QCOMPARE(PanelFileDrop::fileUrls({ QUrl(u"https://example.com/"_s), file, image }), (QList<QUrl> { file, image }));
    }

    // write() returns no value on success and a message for the user on failure. The first half
    // reads the file back byte for byte, and the second aims at a folder that does not exist.
    void imageSaveWritesTheBytesOrNothing()
    {
        QTemporaryDir dir;
        const QByteArray png = pngBytes();
        // The default name is stored as UTF-16 text, hence the conversion to QString before it is
        // joined to the folder.
        const QString path = dir.filePath(QString::fromUtf16(ImageResultSave::defaultFileName));
        QCOMPARE(ImageResultSave::write(path, png), std::nullopt);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), png);

        // The folder "gone" is never made, and write() must not make it. The message names only
        // the file, not its whole path; the reason after the colon is left open, and no file may
        // be left behind.
        const QString missing = dir.filePath(u"gone/picture.png"_s);
        const auto failure = ImageResultSave::write(missing, png);
        QVERIFY(failure.has_value());
        QVERIFY(failure->startsWith(u"Couldn't save picture.png: "_s));
        QVERIFY(!QFile::exists(missing));
    }
};

// Runs with a QCoreApplication only. That is enough because QImage and QColor need no GUI
// application, and it lets the test run without a display.
QTEST_GUILESS_MAIN(PanelRowsLogicTest)
#include "panelrowslogictest.moc"
