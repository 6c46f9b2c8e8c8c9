// The rows under a stored answer and the panel's context and progress rows, drawn offscreen in the
// root screen over a real view model: the source chips unfold one panel at a time and open only
// safe links; sources, tool chips and notices show; the captured-context strip hides and its chips
// act; a working flow's strip stands in for its card; the cards' and screens' callbacks reach their
// handlers; and dropped files are attached.
#include "../support/QuickItems.h"
#include "FilePickerDriving.h"
#include "RootScreenScene.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/ChatSession.h"
#include "conversation/ReviewFlows.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/ui/HistoryViewModel.h"
#include "panel/ui/SpotlightView.h"

#include <QDesktopServices>
#include <QMimeData>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using QuickTesting::itemsNamed;
using QuickTesting::textsOf;
using QuickTesting::Visibility;

/// Records the addresses the desktop was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Filled by open() in the order of the requests and emptied before each test function by
    // init().
    QList<QUrl> opened;
    // QDesktopServices calls its handler by method name through the meta-object system, so the
    // method has to be invokable and take a single QUrl.
    Q_INVOKABLE void open(const QUrl &url) { opened.append(url); }
};

namespace {

// Makes item number i with the id "m" and its number, from which the screen builds names such as
// contextItem_m0. An empty address becomes a missing one, so the item has no link instead of an
// invalid QUrl.
TurnContext::Item item(int i, const QString &url)
{
    return { u"m%1"_s.arg(i), u"Message %1"_s.arg(i), u"From Ann"_s, url.isEmpty() ? std::nullopt : std::optional(QUrl(url)) };
}

// The stored conversation that the screen tests load: one question and one answer with rows of
// many kinds. Several tests count on its exact numbers, such as seven mail items, four sources and
// two turns, so changing it means checking them too.
ChatSession storedAnswer()
{
    StoredTurnDisplay display;
    display.content = u"Here is what I found."_s;
    TurnContext mail;
    mail.source = TurnContext::Source::mail;
    mail.activities = { u"Searched mail for budget"_s };
    // Item 0 has a web address, item 1 a local file, and items 2 to 6 have none. This gives seven
    // items, one more than a panel lists, of which just one can be opened.
    mail.items = { item(0, u"https://mail.example.com/0"_s), item(1, u"file:///etc/passwd"_s) };
    for (int i = 2; i < 7; ++i)
        mail.items.append(item(i, {}));
    mail.corrections = { { u"budjet"_s, u"budget"_s } };
    TurnContext slack;
    slack.source = TurnContext::Source::slack;
    slack.activities = { u"Listed channels"_s, u"Read #general"_s, u"Searched Slack"_s };
    // The first pair repeats the one in the mail context and the second differs from it only in
    // case. Merged over both contexts, three stored pairs become two.
    slack.corrections = { { u"budjet"_s, u"budget"_s }, { u"Budjet"_s, u"budget"_s } };
    display.contexts = { mail, slack };
    // One web page, one text that is no address, one mail address and one vault address. The
    // second has no title, so its caption falls back to the text itself.
    display.sources = { { u"https://news.example.com/a"_s, u"Budget news"_s }, { u"not a link"_s, std::nullopt },
        { u"mailto:ann@example.com"_s, u"Ann"_s }, { u"obsidian://open?vault=V&file=a.md"_s, u"A note"_s } };
    // The same label twice: the screen has to show a chip for each entry and not merge equal ones.
    display.toolActivities = { u"Searched mail"_s, u"Searched mail"_s };
    // Skipped notes with no cited note are what make the loose-match notice appear.
    display.vaultSkippedCount = 2;
    ToolAttribution attribution;
    // This read is shown as "Unavailable: Slack" in the attribution line.
    attribution.recordRead(u"Slack"_s, false, false);
    display.toolAttribution = attribution;

    ChatSession session;
    session.id = u"S"_s;
    session.title = u"Budget"_s;
    // Only the assistant's message carries a display record. It is where the rows come from, and
    // the plain content repeats the answer's text.
    session.messages = { { u"user"_s, u"Budget?"_s, std::nullopt }, { u"assistant"_s, display.content, display } };
    session.messageCount = 2;
    session.modelID = u"claude-sonnet-4-6"_s;
    session.startedAt = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    return session;
}

// Emits the control's clicked signal by name instead of sending a mouse event, so position and
// overlap play no part. A null button fails the test, but QVERIFY returns from this helper only,
// and the calling test function runs on.
void click(QQuickItem *button)
{
    QVERIFY(button);
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
}

// Finds the single visible item of that name. Null stands for none and also for more than one, so
// a check that the result is not null also proves the item is unique.
QQuickItem *one(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = itemsNamed(root, name, Visibility::VisibleOnly);
    return found.size() == 1 ? found.first() : nullptr;
}

} // namespace

// The tests come in two kinds: some draw the whole root screen and look items up by name, others
// drive a SpotlightView directly on a bus and a clock of their own. Many handlers act on a later
// turn of the event loop, so plain checks right after a call show what has not happened yet, and
// the QTRY macros wait for the rest.
class PanelRowsScreenTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared by the models of all tests through environment(). It is a member so that it outlives
    // each model, which holds only a pointer to it.
    ManualClock m_clock;
    UrlCatcher m_catcher;

    // The standard environment with the test's clock in place and no summaries, so the model's
    // timing is in the hands of the test.
    SpotlightViewModel::Environment environment()
    {
        auto env = SpotlightViewModel::Environment::standard();
        env.clock = &m_clock;
        env.summaries = nullptr;
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to come before the first model or view is made, so that settings are read from and
        // written to the temporary folder and not the user's own storage.
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
        // The file and mailto schemes are caught too, although the rows should not open them: a
        // wrong click is then recorded and fails a comparison instead of starting a program on the
        // desktop.
        for (const QString &scheme : { u"https"_s, u"http"_s, u"file"_s, u"mailto"_s })
            QDesktopServices::setUrlHandler(scheme, &m_catcher, "open");
        // A warning from a QML file means a row is drawn wrong.
        QTest::failOnWarning(QRegularExpression(u"qrc:/"_s));
    }
    void cleanupTestCase()
    {
        // Takes back the handlers set in initTestCase(), so the list of schemes has to match the
        // one there.
        for (const QString &scheme : { u"https"_s, u"http"_s, u"file"_s, u"mailto"_s })
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // QtTest runs this before every test function, so each starts with no recorded addresses.
    void init() { m_catcher.opened.clear(); }

    // Goes through the rows of the stored answer from top to bottom. The steps build on each
    // other: which panel is open and how many addresses have been caught carry over from one to
    // the next.
    void storedAnswerRows()
    {
        // The model is declared before the scene here and in the other screen tests. Locals are
        // destroyed in reverse order, so the scene that draws the model goes first.
        SpotlightViewModel model(environment());
        model.loadSession(storedAnswer());
        RootScreenScene scene;
        QVERIFY2(scene.create(&model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show(QSize(900, 700)));
        QQuickItem *root = scene.root.get();
        // The rows are drawn only after the event loop has run, hence the wait; once this chip is
        // there, the following checks can be made at once.
        QTRY_VERIFY(one(root, u"contextChip_mail"_s) != nullptr);
        QVERIFY(one(root, u"contextChip_slack"_s));
        QCOMPARE(one(root, u"contextChip_slack"_s)->property("tooltip").toString(),
            u"Listed channels\nRead #general\nSearched Slack"_s);

        // One spelling line: the repeated pair once, the pair differing in case kept.
        QCOMPARE(itemsNamed(root, u"correctionSeparator"_s, Visibility::VisibleOnly).size(), 1);

        // Unfolding mail lists six items and the count of the rest.
        QVERIFY(!one(root, u"contextPanelHost"_s));
        click(one(root, u"contextChip_mail"_s));
        QTRY_VERIFY(one(root, u"contextPanelHost"_s) != nullptr);
        // Only item 0 can be opened, so there is one arrow among the six listed items.
        QCOMPARE(itemsNamed(root, u"itemArrow"_s, Visibility::VisibleOnly).size(), 1);
        QCOMPARE(textsOf(root, u"moreItems"_s, Visibility::VisibleOnly), QStringList { u"+1 more"_s });
        // The summary counts all seven items, including the one that is not listed.
        QCOMPARE(textsOf(root, u"panelSummary"_s, Visibility::VisibleOnly), QStringList { u"7 emails"_s });

        // Only the https item opens; a file address and an item without one do nothing.
        click(one(root, u"contextItem_m0"_s));
        click(one(root, u"contextItem_m1"_s));
        click(one(root, u"contextItem_m2"_s));
        // Three clicks, one recorded address. The whole list is compared, so an extra or a
        // reordered request would fail as well.
        QCOMPARE(m_catcher.opened, QList<QUrl> { QUrl(u"https://mail.example.com/0"_s) });

        // Another chip replaces the panel; the open chip closes it.
        click(one(root, u"contextChip_slack"_s));
        // The subtitle is the last of the three Slack activities. Waiting for exactly one such
        // text also shows that the mail panel has gone.
        QTRY_COMPARE(textsOf(root, u"panelSubtitle"_s, Visibility::VisibleOnly), QStringList { u"Searched Slack"_s });
        // The Slack context has no items, so there is nothing to count as more; its two earlier
        // activities are shown as lines instead.
        QVERIFY(!one(root, u"moreItems"_s));
        QVERIFY(one(root, u"activityLines"_s));
        click(one(root, u"contextChip_slack"_s));
        QTRY_VERIFY(!one(root, u"contextPanelHost"_s));

        // Tool chips (both equal labels), sources, the loose-match notice and the attribution line.
        QCOMPARE(one(root, u"toolActivityList"_s)->childItems().size(), 3); // two chips and the repeater
        // Every source keeps its row, whether it can be opened or not, and the one without a title
        // shows its address text.
        QCOMPARE(textsOf(root, u"sourceCaption"_s, Visibility::VisibleOnly),
            (QStringList { u"Budget news"_s, u"not a link"_s, u"Ann"_s, u"A note"_s }));
        // A source opens web pages only: not a mail address or a vault address the model wrote.
        for (const QString &row : { u"sourceRow_2."_s, u"sourceRow_3."_s, u"sourceRow_4."_s })
            click(one(root, row));
        // The one address is still that of the mail item clicked earlier; these three rows added
        // nothing.
        QVERIFY(m_catcher.opened.size() == 1);
        click(one(root, u"sourceRow_1."_s));
        QCOMPARE(m_catcher.opened.last(), QUrl(u"https://news.example.com/a"_s));
        QCOMPARE(textsOf(root, u"looseMatchNotice"_s, Visibility::VisibleOnly),
            QStringList { u"2 notes matched loosely — use /recall to include them."_s });
        QCOMPARE(textsOf(root, u"attributionLine"_s, Visibility::VisibleOnly), QStringList { u"Unavailable: Slack"_s });
        // The answer was loaded from storage and is not live, so the paused-search notice has no
        // place under it.
        QVERIFY(!one(root, u"searchPausedNotice"_s));
    }

    // Supplies context facts through the view's ports and follows a click on a chip, then hides
    // the strip. Two facts are given because a single chip is shown as one line and not as a
    // strip.
    void capturedContextStrip()
    {
        EventBus bus;
        SpotlightViewModel model(environment());
        RootScreenScene scene;
        QVERIFY2(scene.create(&model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        SpotlightView *view = scene.viewState();
        QVERIFY(view);
        QStringList corrected;
        PanelRowPorts ports;
        // The port is a function, so the view asks for the facts when it needs them instead of
        // holding a fixed set.
        ports.contextFacts = [] {
            PanelRowPorts::ContextFacts facts;
            facts.projectName = u"Launch"_s;
            facts.githubLogin = u"octo"_s;
            return facts;
        };
        // Records the kind each time the user acts on a chip to correct the context.
        ports.contextCorrected = [&](const QString &kind) { corrected << kind; };
        view->setRowPorts(ports);
        QQuickItem *root = scene.root.get();
        QTRY_VERIFY(one(root, u"contextChipStrip"_s) != nullptr);
        QVERIFY(one(root, u"contextChip_project"_s));
        QCOMPARE(one(root, u"contextChip_github"_s)->property("tooltip").toString(),
            u"Pull requests and issues are read and written as @octo. Click to change or disconnect the account."_s);

        click(one(root, u"contextChip_project"_s));
        // Straight after the click the projects screen must still be closed, because the chip
        // opens it on a later turn. This check must stay a plain QCOMPARE: waiting here would run
        // the event loop and let the screen open.
        QCOMPARE(model.property("showingProjects").toBool(), false);
        QTRY_COMPARE(model.property("showingProjects").toBool(), true);
        QCOMPARE(corrected, QStringList { u"project"_s });
        // Closes the projects screen again, so that the strip can be used for the next step.
        model.setProperty("showingProjects", false);

        // Hiding the strip leaves nothing: no screen text is attached.
        click(one(root, u"hideContextStrip"_s));
        // The flag changes at once, while the row leaves the screen only after the event loop has
        // run.
        QCOMPARE(model.property("contextStripDismissed").toBool(), true);
        QTRY_VERIFY(!one(root, u"capturedContextRow"_s));
    }

    // Calls the chip handler on a bare view and reads the bus, since opening settings or the
    // screen picker is done by posting events and not by the view itself.
    void accountChipOpensTheIntegrationSettings()
    {
        ManualClock clock;
        EventBus bus;
        SpotlightViewModel model(environment());
        SpotlightView view(bus, Settings::shared(), clock);
        view.setViewModel(&model);
        PanelRowPorts ports;
        ports.contextFacts = [] {
            PanelRowPorts::ContextFacts facts;
            facts.githubLogin = u"octo"_s;
            return facts;
        };
        view.setRowPorts(ports);
        // The spy is made after the set-up, so it counts only what the chips post.
        QSignalSpy posted(&bus, &EventBus::posted);
        view.openContextChip(u"github"_s);
        // The order matters to whoever listens: first the settings window is asked for, then the
        // section to show in it.
        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted.at(0).at(0).toString(), u"pravel.openSettingsRequested"_s);
        QCOMPARE(posted.at(1).at(0).toString(), u"pravel.settingsSectionRequested"_s);
        QCOMPARE(posted.at(1).at(1).toString(), u"integrations"_s);
        view.openContextChip(u"window"_s);
        QCOMPARE(posted.last().at(0).toString(), u"pravel.screenPickerRequested"_s);
        // An unknown kind is ignored. The count stays at three: two events from the account chip
        // and one from the window chip.
        view.openContextChip(u"nonsense"_s);
        QCOMPARE(posted.size(), 3);
        // One chip alone shows the single line.
        QVERIFY(!view.showsContextChipStrip());
        // No app name was given, so the texts speak of the current app.
        QCOMPARE(view.capturedContextLine(), u"Reading current app"_s);
        QCOMPARE(view.capturedContextTooltip(), u"Visible text from the current app is attached to your next message"_s);
    }

    // Sets the note flow's state directly and watches the strip come and go. Drafting can be
    // cancelled from the strip, saving cannot.
    void workingFlowShowsItsStrip()
    {
        SpotlightViewModel model(environment());
        RootScreenScene scene;
        QVERIFY2(scene.create(&model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        QQuickItem *root = scene.root.get();
        model.reviewFlows()->note().set(NoteFlowState::drafting());
        QTRY_VERIFY(one(root, u"sectionProgress"_s) != nullptr);
        QQuickItem *strip = one(root, u"sectionProgress"_s);
        QCOMPARE(strip->property("title").toString(), u"Drafting your note…"_s);
        // The button is looked up inside the strip, so a cancel button elsewhere on the screen
        // cannot be taken for it.
        QVERIFY(one(strip, u"cancelButton"_s));
        click(one(strip, u"cancelButton"_s));
        // Cancelling has to clear the flow itself and not merely hide the strip; the strip then
        // goes because there is no state left to draw.
        QTRY_VERIFY(!model.reviewFlows()->note().state().has_value());
        QTRY_VERIFY(!one(root, u"sectionProgress"_s));

        model.reviewFlows()->note().set(NoteFlowState::saving({}));
        QTRY_VERIFY(one(root, u"sectionProgress"_s) != nullptr);
        QCOMPARE(one(root, u"sectionProgress"_s)->property("title").toString(), u"Saving your note…"_s);
        // While the note is being written a cancel could no longer be kept, so the strip offers no
        // button.
        QVERIFY(!one(one(root, u"sectionProgress"_s), u"cancelButton"_s));
        model.reviewFlows()->note().set(std::nullopt);
    }

    // The cards' cancels wait for the next turn; a cancel while the write runs changes nothing.
    void cardCallbacksDeferTheirCancels()
    {
        ManualClock clock;
        EventBus bus;
        SpotlightViewModel model(environment());
        SpotlightView view(bus, Settings::shared(), clock);
        view.setViewModel(&model);
        ReviewFlows &flows = *model.reviewFlows();

        // The folder deletion's cancel (the vault cards') leaves a running deletion alone.
        flows.folderDelete().set(FolderDeleteFlowState::running({}));
        flows.dismissFolderDelete();
        // The cancel may be deferred, so the queue is run twice before the state is checked.
        // Checked at once, the deletion would still be there even if the cancel were about to
        // remove it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(flows.folderDelete().state().has_value());

        model.setProperty("showingActions", true);
        view.dismissActions();
        // dismissActions() returns with the screen still open, and the next line waits for the
        // deferred close.
        QCOMPARE(model.property("showingActions").toBool(), true);
        QTRY_COMPARE(model.property("showingActions").toBool(), false);

        QSignalSpy posted(&bus, &EventBus::posted);
        view.openRepoSettings();
        // Only the request for the settings window goes out at once; the one for the section
        // follows on a later turn. The account chip, by contrast, posts both together.
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.at(0).at(0).toString(), u"pravel.openSettingsRequested"_s);
        QTRY_COMPARE(posted.size(), 2);
        QCOMPARE(posted.at(1).at(1).toString(), u"integrations"_s);
    }

    // Each step of a flow reports the panel's height again (the strip gives way to the card), and
    // so does a feature behind a port that says its answer changed.
    void flowStepsReportTheHeight()
    {
        // The view runs on this local clock while the model keeps the shared one, so advancing it
        // moves only the view's timers.
        ManualClock clock;
        EventBus bus;
        SpotlightViewModel model(environment());
        SpotlightView view(bus, Settings::shared(), clock);
        view.setViewModel(&model);
        QList<double> heights;
        // Collects each reported height; the test uses the number of reports and not their values.
        connect(&bus, &EventBus::posted, this, [&](const QString &name, const QVariant &object) {
            if (name == EventNames::contentHeightChanged)
                heights << object.toDouble();
        });
        model.reviewFlows()->note().set(NoteFlowState::drafting());
        // A report is due within 32 ms of a change. Each step advances the clock by that much, so
        // the count rises by exactly one per step: 1, 2, 3.
        clock.advance(32ms);
        QCOMPARE(heights.size(), 1);
        QCOMPARE(view.sectionProgress().value(u"title"_s).toString(), u"Drafting your note…"_s);
        model.reviewFlows()->note().set(NoteFlowState::review({}));
        clock.advance(32ms);
        QCOMPARE(heights.size(), 2);
        // Under review the strip is empty, because the card takes its place.
        QVERIFY(view.sectionProgress().isEmpty());
        model.reviewFlows()->note().set(std::nullopt);
        clock.advance(32ms);
        QCOMPARE(heights.size(), 3);

        PanelRowPorts ports;
        ports.contextFacts = [] { return PanelRowPorts::ContextFacts { u"Heron"_s, {}, {}, {}, {} }; };
        view.setRowPorts(ports);
        // Joining the ports may itself report a height. That report is let through and then
        // cleared, so the one counted below comes from rowPortsChanged() alone.
        clock.advance(32ms);
        heights.clear();
        view.rowPortsChanged();
        clock.advance(32ms);
        QCOMPARE(heights.size(), 1);
    }

    // The launcher list growing is reported at once; shrinking in an empty panel is reported
    // 0.24 s later, so the rows leave before the window shrinks.
    void launcherListShrinksLate()
    {
        ManualClock clock;
        EventBus bus;
        SpotlightViewModel model(environment());
        SpotlightView view(bus, Settings::shared(), clock);
        view.setViewModel(&model);
        int reports = 0;
        connect(&bus, &EventBus::posted, this, [&](const QString &name) {
            if (name == EventNames::contentHeightChanged)
                ++reports;
        });
        // The composer's application list, as its controls count it.
        view.setApplicationRows({ [](const SpotlightViewInputs &in) {
                                     // Gives two rows for "te" (it starts with "te" and equals
                                     // it), one for "ter" (it only starts with it) and none for
                                     // other text. Typing one more letter thus shrinks the list
                                     // from two to one.
                                     return int(in.query.startsWith(u"te"_s)) + int(in.query == u"te"_s);
                                 },
            {} });
        // Lets the reports caused by the set-up run out before the counter is set to zero;
        // otherwise they would be counted as the list's own.
        clock.advance(1s);
        reports = 0;

        model.setQuery(u"te"_s);
        // The list grew from none to two. The report needs a turn of the event loop but no time on
        // the clock, which is not advanced here.
        QCoreApplication::processEvents();
        QCOMPARE(reports, 1);
        model.setQuery(u"ter"_s);
        // One step short of the delay: 239 ms must bring no report, and the next millisecond,
        // making 240, must bring exactly one. Together they fix the delay from both sides.
        clock.advance(239ms);
        QCOMPARE(reports, 1);
        clock.advance(1ms);
        QCOMPARE(reports, 2);
        // The view's inputs hold the new count of one; it is the report of the height that was
        // held back.
        QCOMPARE(view.inputs().applicationSuggestionCount, 1);
    }

    // The release callbacks reach their handlers.
    void cardActionsReachTheirHandlers()
    {
        ManualClock clock;
        EventBus bus;
        SpotlightViewModel model(environment());
        SpotlightView view(bus, Settings::shared(), clock);
        view.setViewModel(&model);
        QStringList calls;
        PanelRowPorts ports;
        // Writes down whether the release screen is open at the moment of the call, which shows
        // the order of the steps inside dismissRelease().
        ports.cancelReleaseCheck = [&] {
            calls << u"release cancelled, screen "_s + (model.property("showingRelease").toBool() ? u"open"_s : u"closed"_s);
        };
        // Shows "new" when the draft has no thread, so the recorded text tells a missing thread
        // from an empty one.
        ports.openSlackDraft = [&](const SlackMessageDraft &draft) {
            calls << u"slack "_s + draft.channelID + u' ' + draft.threadTimestamp.value_or(u"new"_s);
        };
        view.setRowPorts(ports);

        model.setProperty("showingRelease", true);
        // The thread is passed as an empty string and must reach the draft as no value at all,
        // which the "new" in the recorded call confirms.
        view.reviewReleaseDraft(u"C1"_s, u"#release"_s, u"Ready"_s, QString());
        view.dismissRelease();

        // "screen open" means that the check is cancelled before the screen is closed. Right after
        // the call the screen is closed, without a further turn of the event loop.
        QCOMPARE(calls,
            (QStringList { u"slack C1 new"_s, u"release cancelled, screen open"_s }));
        QCOMPARE(model.property("showingRelease").toBool(), false);

        // With nothing joined, each callback only leaves a log line.
        view.setRowPorts({});
        // The ports are empty now, so the call must not try to run a function that was not set,
        // and the recorded calls stay at two.
        view.dismissRelease();
        QCOMPARE(calls.size(), 2);
    }

    // Projects: opening one makes it active, closes the screen and gives the composer the keyboard
    // on the next turn; a conversation of a project that is gone, or whose id is not one, opens
    // without touching the active project.
    void projectsScreenOpensProjectsAndConversations()
    {
        ManualClock clock;
        EventBus bus;
        SpotlightViewModel model(environment());
        SpotlightView view(bus, Settings::shared(), clock);
        view.setViewModel(&model);
        const QString kept = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString gone = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QStringList activated;
        PanelRowPorts ports;
        ports.activateProject = [&](const QString &id) { activated << id; };
        // Claims that "not-a-uuid" exists as well. That id must still not become active, so the
        // view has to check its form apart from asking whether the project exists.
        ports.projectExists = [&](const QString &id) { return id == kept || id == u"not-a-uuid"_s; };
        view.setRowPorts(ports);

        QSignalSpy focused(&view, &SpotlightView::focusRequested);
        model.setProperty("showingProjects", true);
        view.openProject(kept);
        // Nothing is activated during the call itself; the next line waits for the turn on which
        // it happens.
        QVERIFY(activated.isEmpty());
        QTRY_COMPARE(activated, QStringList { kept });
        QCOMPARE(model.property("showingProjects").toBool(), false);
        QCOMPARE(focused.size(), 1);

        QList<ChatSession> sessions;
        // Makes one conversation per project id, named "S-" and the id, so that each can be opened
        // by a name worked out from its project.
        for (const QString &project : { kept, gone, u"not-a-uuid"_s }) {
            ChatSession session = storedAnswer();
            session.id = u"S-"_s + project;
            session.projectID = project;
            sessions << session;
        }
        // The first function lists the sessions from memory, and the others do nothing. The
        // functions refer to the local list and clock, so these must outlive the history model.
        HistoryViewModel::Sources sources {
            [&](int) -> QCoro::Task<QList<ChatSession>> { co_return sessions; },
            [](QString, int) -> QCoro::Task<QList<ChatSession>> { co_return {}; },
            [](QString) -> QCoro::Task<void> { co_return; },
            &clock,
        };
        view.setHistorySources(sources);
        HistoryViewModel *history = view.makeHistoryModel(this);
        history->start();
        QTRY_COMPARE(history->rowCount(), 3);
        // Forgets the activation made by openProject(), so that only those caused by conversations
        // are counted.
        activated.clear();
        for (const QString &project : { gone, u"not-a-uuid"_s, kept }) {
            // The height is set to 320 only to be seen falling back to 0, which marks the moment
            // the conversation has been opened. Without a value to reset, the wait below would end
            // at once.
            view.setMeasuredResponseHeight(320);
            view.openProjectConversation(history, u"S-"_s + project);
            QTRY_COMPARE(view.measuredResponseHeight(), 0.0);
            QCOMPARE(model.turns().size(), 2);
        }
        // All three conversations opened, but only the one whose project exists under a proper id
        // made its project active.
        QCOMPARE(activated, QStringList { kept });
        // The model's parent is the test object, which lives longer than the sessions, the clock
        // and the view here. Deleting it by hand keeps it from outliving what it refers to.
        delete history;
    }

    // The projects screen's file picker offers documents only and hands each chosen file to the
    // screen's function.
    void projectFilesPickDocumentsOnly()
    {
        SpotlightViewModel model(environment());
        RootScreenScene scene;
        QVERIFY2(scene.create(&model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        QJSValue picked = scene.engine.newArray();
        // The script makes a function that pushes each file it gets into the given array, so calls
        // made from C++ can be read back from picked.
        const QJSValue collector = scene.engine.evaluate(u"(function (sink) { return file => sink.push(file) })"_s);
        scene.viewState()->pickProjectFiles(QJSValue(collector).call({ picked }));
        QQuickWindow *window = FilePickerDriving::openPicker();
        QVERIFY(window);
        QObject *dialog = FilePickerDriving::dialogOf(window);
        QCOMPARE(dialog->property("title").toString(), u"Choose PDF, Word, or text files"_s);
        // The filters are joined to one text, so a picture pattern is found in whichever filter it
        // might stand.
        QVERIFY(!dialog->property("nameFilters").toStringList().join(u' ').contains(u"*.png"_s));
        // A guarded pointer turns null when the window is destroyed, which is what the wait after
        // the choice looks for; the plain pointer must not be used from then on.
        QPointer<QQuickWindow> open(window);
        const QUrl file = QUrl::fromLocalFile(m_dir.filePath(u"brief.txt"_s));
        // Creates the file, empty, so that the picker has something real to choose.
        QFile brief(file.toLocalFile());
        QVERIFY(brief.open(QIODevice::WriteOnly));
        brief.close();
        FilePickerDriving::choose(window, file.toLocalFile());
        QTRY_VERIFY(!open);
        // The function was called once, with the file's address as text and not as a bare path.
        QCOMPARE(picked.property(u"length"_s).toInt(), 1);
        QCOMPARE(picked.property(0).toString(), file.toString());
    }

    void droppedFilesAttach()
    {
        SpotlightViewModel model(environment());
        RootScreenScene scene;
        QVERIFY2(scene.create(&model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        QFile file(m_dir.filePath(u"notes.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Quarterly notes\n");
        file.close();
        QQuickItem *card = one(scene.root.get(), u"panelCard"_s);
        QVERIFY(card);
        // A point inside the card, half way across and 20 below its top edge, turned into scene
        // coordinates because the events go to the window and not to the card.
        const QPoint at = card->mapToScene(QPointF(card->width() / 2, 20)).toPoint();

        // Sends the two events of a real drag, enter and drop, with the same data. Whether the
        // card is marked as a target is read between them, because the drop clears the mark.
        const auto drop = [&](const QList<QUrl> &urls) {
            QMimeData data;
            data.setUrls(urls);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QGuiApplication::sendEvent(&scene.window, &enter);
            const bool targeted = scene.viewState()->isDropTargeted();
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QGuiApplication::sendEvent(&scene.window, &dropped);
            return std::pair { targeted, dropped.isAccepted() };
        };

        const auto web = drop({ QUrl(u"https://example.com/page"_s) });
        // A drop of web addresses alone is refused, and nothing is loading or attached afterwards.
        QCOMPARE(web.second, false);
        QCOMPARE(model.loadingDocumentCount() + model.attachedDocuments().size(), 0);

        // One file is enough for the drop to be accepted. The web address beside it is passed
        // over, so one document is attached and not two.
        const auto both = drop({ QUrl(u"https://example.com/page"_s), QUrl::fromLocalFile(file.fileName()) });
        QVERIFY(both.first);
        QVERIFY(both.second);
        QVERIFY(!scene.viewState()->isDropTargeted());
        // The file is read after the drop has returned, so the test waits for the document; by
        // then the count of files still loading has to be back at zero.
        QTRY_COMPARE(model.attachedDocuments().size(), 1);
        QCOMPARE(model.loadingDocumentCount(), 0);
    }
};

// Creates a GUI application, which the Qt Quick windows of these tests need; a plain
// QCoreApplication would not do here.
QTEST_MAIN(PanelRowsScreenTest)
#include "panelrowsscreentest.moc"
