// The panel's root view state over a real view model: the composer key map, Return in the main
// field, suggestion picks, the content-height reports to the shell, the new-conversation request
// and the panel's alerts; and the root screen building offscreen, where typing and Return send
// and a failed insertion's alert shows and is dismissed.
#include "panel/ui/SpotlightView.h"
#include "RootScreenScene.h"
#include "support/QuickItems.h"
#include "../context/FakeInsertDesktop.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "context/insert/FieldInserter.h"
#include "conversation/ChatSession.h"
#include "conversation/ConversationStore.h"
#include "conversation/ReviewFlows.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/answer/TasteFeedbackKind.h"
#include "panel/ui/AnswerActions.h"
#include "panel/composer/ComposerKeyLogic.h"
#include "panel/ui/AnswerScrollModel.h"
#include "platform/PrivateKeyring.h"

#include <QAccessible>
#include <QCoroTask>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// A view model whose requests are recorded by an interceptor, so no turn reaches a model.
struct Fixture {
    // Declaration order matters: the model's environment takes the clock's address and the view is
    // given the bus and the clock, so these two must be built before them and destroyed after
    // them.
    ManualClock clock;
    EventBus bus;
    SpotlightViewModel model { environment() };
    SpotlightView view { bus, Settings::shared(), clock };
    // The query as it stood at each intercepted request, in order. An empty query adds an empty
    // string, which is not the same as no entry.
    QStringList sent;
    // Each content-height report on this bus, as the height and whether the change is animated.
    QList<std::pair<double, bool>> heights;

    Fixture()
    {
        // The query is read when the request runs, not when a key was pressed, so tests can tell a
        // deferred send from an immediate one.
        model.setInterceptors({ [this](SpotlightViewModel &vm) {
            sent << vm.query();
            return true;
        } });
        view.setViewModel(&model);
        // This is the fixture's own bus, apart from EventBus::shared(), which the root screen
        // tests post to. The bus is also the connection's context, so the connection ends with it.
        QObject::connect(&bus, &EventBus::posted, &bus,
            [this](const QString &name, const QVariant &object, const QVariantMap &info) {
                if (name == EventNames::contentHeightChanged)
                    heights.append({ object.toDouble(), EventBus::animatedFlag(info) });
            });
    }

    // Runs while the model member is being initialised, so it may touch only members declared
    // before it. The standard environment is kept except for the clock, which lets tests move time
    // by hand.
    SpotlightViewModel::Environment environment()
    {
        auto env = SpotlightViewModel::Environment::standard();
        env.clock = &clock;
        return env;
    }
};

/// A desktop whose one application, Mail, quits between the panel opening and the insertion.
struct Desktop {
    // The same number has to key the fake application and identify the captured one, or the
    // inserter would look up a different process.
    static constexpr qint32 mailPid = 77;
    FakeInsertPlatform platform;
    FakePasteboard pasteboard;
    ManualClock clock;
    // Comes last because it is constructed over the three members above.
    FieldInserter inserter { platform, pasteboard, clock };

    /// Remembers Mail's field, then inserts after Mail has gone: the inserter's notice is set.
    void failInsert()
    {
        auto field = std::make_shared<FakeElement>();
        field->strings[u"AXRole"_s] = u"AXTextArea"_s;
        auto app = std::make_shared<FakeElement>();
        app->focused = [field] { return field; };
        platform.apps[mailPid] = app;
        inserter.captureTarget(RunningApplication { mailPid, u"Mail"_s, {}, true });
        // The capture is asynchronous. Without this wait the insertion could start before the
        // target is remembered.
        QCoro::waitFor(inserter.idle());
        inserter.insert(u"answer"_s, false);
        // The second wait lets callers look at the notice or the alert as soon as failInsert()
        // returns.
        QCoro::waitFor(inserter.idle());
    }
};

// Built by the inserter's own function, so the tests follow its wording. The name must match the
// application captured in failInsert().
const QString mailGone = FieldInserter::appGoneNotice(u"Mail"_s);

// Fills in only the role and the content; the other fields keep their defaults.
AnthropicClient::Message message(const QString &role, const QString &content)
{
    AnthropicClient::Message m;
    m.role = role;
    m.content = content;
    return m;
}

} // namespace

// The first tests drive a Fixture's view and model directly and advance its manual clock, so
// delays are exact and cost no real time. The later ones build the real QML screen with
// RootScreenScene over the fixture's model; that screen has a view state of its own, reached
// through scene.viewState(), so the fixture's view is not the one on show. Requests from either
// end up in Fixture::sent.
class SpotlightViewTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The Slack card reads its token: a keyring of this program's own, not the desktop's.
    KeyringTesting::PrivateKeyring m_keyring;

private Q_SLOTS:
    // Everything that outlives a single test is redirected here, before the first Fixture reads
    // Settings::shared() or a card asks for its token.
    void initTestCase()
    {
        // An empty string means the keyring started; otherwise the string is the reason, and it
        // becomes the failure message.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QVERIFY(m_dir.isValid());
        // Moves the standard writable locations to test directories, away from the user's own
        // files.
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    // A row with handled false expects the query unchanged, since the key is then left to the text
    // field. Where a command or a mention is completed, the expected text ends in a space, which
    // separates it from the body typed next.
    void keyMap_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("after");
        const int none = Qt::NoModifier;
        const int control = Qt::ControlModifier;
        QTest::newRow("Down without rows moves the caret") << u"hello"_s << int(Qt::Key_Down) << none << false
                                                           << u"hello"_s;
        QTest::newRow("Tab without a list keeps its meaning") << u"hello"_s << int(Qt::Key_Tab) << none << false
                                                              << u"hello"_s;
        QTest::newRow("Tab picks the highlighted command") << u"/re"_s << int(Qt::Key_Tab) << none << true
                                                           << u"/repos "_s;
        QTest::newRow("Tab on reasoning arms the levels") << u"/reas"_s << int(Qt::Key_Tab) << none << true
                                                          << u"/reasoning "_s;
        // Only the token is replaced: "summarize " stays and "@sl" becomes "@slack ".
        QTest::newRow("Tab on a source completes the mention") << u"summarize @sl"_s << int(Qt::Key_Tab) << none
                                                               << true << u"summarize @slack "_s;
        // The cut starts at the "@", so the space before it remains.
        QTest::newRow("Escape cuts the trailing mention") << u"ask @sl"_s << int(Qt::Key_Escape) << none << true
                                                          << u"ask "_s;
        QTest::newRow("Escape empties an open palette") << u"/"_s << int(Qt::Key_Escape) << none << true << QString();
        // With nothing after the chip, Backspace takes "/pr " away as a whole. The next row has a
        // body, so there the key deletes a character as usual.
        QTest::newRow("Backspace removes an armed command") << u"/pr "_s << int(Qt::Key_Backspace) << none << true
                                                            << QString();
        QTest::newRow("Backspace in the body is the field's") << u"/pr fix"_s << int(Qt::Key_Backspace) << none
                                                              << false << u"/pr fix"_s;
        QTest::newRow("Control-V still pastes") << u"hi"_s << int(Qt::Key_V) << control << false << u"hi"_s;
        QTest::newRow("Control-A still selects all") << u"hi"_s << int(Qt::Key_A) << control << false << u"hi"_s;
        // Control-H alone opens the history, so this row shows that an extra modifier turns the
        // shortcut off.
        QTest::newRow("Control-Super-H is no shortcut") << u"hi"_s << int(Qt::Key_H) << (control | int(Qt::MetaModifier))
                                                        << false << u"hi"_s;
        QTest::newRow("a plain letter is the field's") << u"hi"_s << int(Qt::Key_S) << none << false << u"hi"_s;
    }
    void keyMap()
    {
        QFETCH(QString, query);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Fixture f;
        f.model.setQuery(query);
        QTEST(f.view.handleKey(key, modifiers), "handled");
        QTEST(f.model.query(), "after");
        QVERIFY(f.sent.isEmpty());
    }

    // Exercises the key rule by itself, without a view. True means that the chord belongs to the
    // text field and must not be taken as a shortcut.
    void leavesEditingChordsToTheField_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("leaves");
        const int control = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("Ctrl+A selects all") << int(Qt::Key_A) << control << true;
        QTest::newRow("Ctrl+V pastes") << int(Qt::Key_V) << control << true;
        QTest::newRow("Ctrl+C copies") << int(Qt::Key_C) << control << true;
        QTest::newRow("Ctrl+Z undoes") << int(Qt::Key_Z) << control << true;
        // Adding Shift frees a letter whose plain Control chord edits text. That is how
        // Ctrl+Shift+V can open the clipboard while Ctrl+V pastes.
        QTest::newRow("Ctrl+Shift+A is free") << int(Qt::Key_A) << (control | shift) << false;
        QTest::newRow("Ctrl+Shift+V is free") << int(Qt::Key_V) << (control | shift) << false;
        QTest::newRow("Ctrl+H is free") << int(Qt::Key_H) << control << false;
        QTest::newRow("Ctrl+P is free") << int(Qt::Key_P) << control << false;
    }
    void leavesEditingChordsToTheField()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTEST(ComposerKeyLogic::leavesKeyToField(key, Qt::KeyboardModifiers(modifiers)), "leaves");
    }

    void shortcutsSwitchTheScreens()
    {
        Fixture f;
        // The list holds projects, history and clipboard in that order, so one comparison also
        // shows that the other screens are closed.
        const auto shown = [&f] {
            return QList<bool> { f.model.property("showingProjects").toBool(),
                f.model.property("showingHistory").toBool(), f.model.property("showingClipboard").toBool() };
        };
        const int control = Qt::ControlModifier;
        // Starting with the projects open makes the first Ctrl+H prove two things: it opens the
        // history and closes what was there.
        f.model.setProperty("showingProjects", true);
        QVERIFY(f.view.handleKey(Qt::Key_H, control));
        QCOMPARE(shown(), (QList<bool> { false, true, false }));
        QVERIFY(f.view.handleKey(Qt::Key_V, control | Qt::ShiftModifier)); // Ctrl+V itself pastes
        QCOMPARE(shown(), (QList<bool> { false, false, true }));
        QVERIFY(f.view.handleKey(Qt::Key_H, control));
        QCOMPARE(shown(), (QList<bool> { false, true, false }));
        // The chord of the screen already open closes it, leaving none.
        QVERIFY(f.view.handleKey(Qt::Key_H, control));
        QCOMPARE(shown(), (QList<bool> { false, false, false }));

        // Escape closes an open projects screen before anything else.
        f.model.setProperty("showingProjects", true);
        QVERIFY(f.view.handleKey(Qt::Key_Escape, Qt::NoModifier));
        QCOMPARE(shown(), (QList<bool> { false, false, false }));
    }

    void arrowsWrapAndReturnPicksTheHighlight()
    {
        Fixture f;
        f.model.setQuery(u"/pr"_s); // the pull-request command typed whole, then projects
        // Two rows are needed for the wrap: Up from 0 gives 1, and Down from 1 gives 0 again.
        QCOMPARE(f.view.suggestions().size(), 2);
        QVERIFY(f.view.handleKey(Qt::Key_Up, Qt::NoModifier)); // from the first row to the last
        QCOMPARE(f.view.highlightedIndex(), 1);
        QVERIFY(f.view.handleKey(Qt::Key_Down, Qt::NoModifier));
        QCOMPARE(f.view.highlightedIndex(), 0);
        // Down and Up once more, so the row picked below was reached by moving and is still the
        // first.
        QVERIFY(f.view.handleKey(Qt::Key_Down, Qt::NoModifier));
        QVERIFY(f.view.handleKey(Qt::Key_Up, Qt::NoModifier));
        f.view.submitMainQuery();
        QCOMPARE(f.model.query(), u"/pr "_s); // armed, nothing sent
        QCOMPARE(f.view.placeholder(), u"Describe the change\u2026"_s);
        QCOMPARE(f.view.highlightedIndex(), 0);
        // A send is deferred to the next turn of the event loop, so one turn must run before an
        // empty list proves that nothing was sent.
        QCoreApplication::processEvents();
        QVERIFY(f.sent.isEmpty());

        // The body after the chip is what the field edits.
        f.view.setMessageBody(u"fix the login"_s);
        // The body is joined to the chip "/pr ", whose trailing space belongs to the chip and not
        // to the body.
        QCOMPARE(f.model.query(), u"/pr fix the login"_s);
        QCOMPARE(f.view.messageBody(), u"fix the login"_s);
    }

    void aPickedMentionGoesWhereTheCursorIs()
    {
        Fixture f;
        f.model.setQuery(u"/pr @ob the login fix"_s);
        // Cursor positions count from the start of the body, not of the query: the body is "@ob
        // the login fix", so 3 stands right after "@ob", which is position 7 in the whole query.
        f.view.moveComposerCursor(0); // the body's start: no @token before the cursor
        QVERIFY(!f.view.isMentionQuery());
        f.view.moveComposerCursor(3); // after "@ob" in the body
        QVERIFY(f.view.isMentionQuery());
        // Must be listening before the pick, as the view announces the new cursor while it applies
        // the suggestion.
        QSignalSpy placed(&f.view, &SpotlightView::composerCursorPlaced);
        f.view.applySuggestion(0);
        // The space that already followed "@ob" is not doubled. "@obsidian" has 9 characters, so
        // the cursor at 10 is past that one space.
        QCOMPARE(f.model.query(), u"/pr @obsidian the login fix"_s);
        QCOMPARE(placed.size(), 1);
        QCOMPARE(placed.first().first().toInt(), 10); // after "@obsidian " in the body
        QCOMPARE(f.view.composerCursor(), 10);
    }

    // Each row is one keystroke: the query before it and after it. In the last row the text before
    // is a chip, which the field does not contain.
    void theMentionListOpensWhenTheCursorMovesBeforeTheText_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::newRow("a lone @") << QString() << u"@"_s;
        QTest::newRow("@ and a letter") << u"@"_s << u"@o"_s;
        QTest::newRow("after words") << u"ask "_s << u"ask @"_s;
        QTest::newRow("after a project chip") << u"/pr "_s << u"/pr @"_s;
    }
    void theMentionListOpensWhenTheCursorMovesBeforeTheText()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        Fixture f;
        f.model.setQuery(before);
        // Lets a report still pending from setting the first query go out, so that the heights
        // cleared next can only fill up from the typing.
        f.clock.advance(1s);
        f.heights.clear();
        // The field reports its new cursor first, then its new text, as a typed key does.
        const qsizetype chip = before.startsWith(u'/') ? before.size() : 0;
        // For "ask @" this reports 5 while the view still holds the 4 characters of "ask ". The
        // position must survive until the text arrives: cut back to 4, it would stand before the
        // "@" and no list would open. For "/pr @" the chip's 4 characters come off, leaving cursor
        // 1 and body "@".
        f.view.moveComposerCursor(int(typed.size() - chip));
        f.view.setMessageBody(typed.mid(chip));
        QCOMPARE(f.model.query(), typed);
        QVERIFY(f.view.isMentionQuery());
        QVERIFY(!f.view.suggestions().isEmpty());
        f.clock.advance(1s);
        QVERIFY(!f.heights.isEmpty());
        // 146 is the height with the bar alone; an open list adds its own height and 1 more.
        QCOMPARE(f.heights.last().first, 146.0 + 1 + f.view.suggestionPanelHeight());
    }

    void theMentionListFollowsTheCursorAlone()
    {
        Fixture f;
        f.model.setQuery(u"ask @"_s);
        // Position 5 is right after the "@" of "ask @", and 4 is right before it. The text stays
        // the same throughout, so each change below comes from the cursor alone.
        f.view.moveComposerCursor(5);
        f.clock.advance(1s);
        QVERIFY(f.view.isMentionQuery());
        // Left: the cursor stands before the "@", the list goes and the panel shrinks back.
        f.heights.clear();
        f.view.moveComposerCursor(4);
        QVERIFY(!f.view.isMentionQuery());
        f.clock.advance(1s);
        // A full second has passed, so exactly one report also shows that the change is not posted
        // repeatedly.
        QCOMPARE(f.heights.size(), 1);
        QCOMPARE(f.heights.last().first, 146.0);
        // Right: it comes back, with its height.
        f.view.moveComposerCursor(5);
        QVERIFY(f.view.isMentionQuery());
        f.clock.advance(1s);
        // The heights were not cleared in between: one report for the list going, one for it
        // coming back.
        QCOMPARE(f.heights.size(), 2);
        QCOMPARE(f.heights.last().first, 146.0 + 1 + f.view.suggestionPanelHeight());
    }

    // The second row expects a list holding one empty string, which differs from an empty list:
    // Return on an empty field still makes a request.
    void returnSendsOnTheNextTurn_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("a request") << u"what is on my calendar"_s;
        QTest::newRow("an empty field sends too") << QString();
    }
    void returnSendsOnTheNextTurn()
    {
        QFETCH(QString, query);
        Fixture f;
        f.model.setQuery(query);
        f.view.submitMainQuery();
        // No event loop has run since the submit, so a send made directly inside the call would
        // already show here.
        QVERIFY(f.sent.isEmpty()); // not inside the key event
        QTRY_COMPARE(f.sent, QStringList { query });
    }

    void refineAsksAgainWithTheKindsPrompt()
    {
        Fixture f;
        // The factory hands over a plain pointer, and the test takes ownership of it.
        const std::unique_ptr<AnswerActions> actions(AnswerActions::create(nullptr, nullptr));
        actions->refineAnswer(&f.model, int(TasteFeedbackLogic::Kind::shorter));
        QTRY_COMPARE(f.sent.size(), 1);
        // Only the beginning is fixed, leaving room for what the prompt says after it.
        QVERIFY(f.sent.first().startsWith(u"Make that shorter."_s));
        // A kind the menu does not offer asks nothing.
        actions->refineAnswer(&f.model, int(TasteFeedbackLogic::Kind::moreTechnical));
        // Gives a deferred send its chance to appear before the count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(f.sent.size(), 1);
    }

    void sendButtonNeedsSomethingToSend()
    {
        Fixture f;
        // Blank text counts as nothing to send for the button. This is stricter than Return, which
        // sends an empty field too.
        f.model.setQuery(u"  \n "_s);
        QCOMPARE(f.view.sendButton().value(u"enabled"_s).toBool(), false);
        QCOMPARE(f.view.sendButton().value(u"opacity"_s).toDouble(), 0.18);
        // Pressing it while disabled must also do nothing, so the rule holds in the press itself
        // and not just in how the button looks.
        f.view.pressSendButton();
        QCoreApplication::processEvents();
        QVERIFY(f.sent.isEmpty());
        f.model.setQuery(u"hello"_s);
        QCOMPARE(f.view.sendButton().value(u"opacity"_s).toDouble(), 0.72);
        f.view.pressSendButton();
        QTRY_COMPARE(f.sent, QStringList { u"hello"_s });
    }

    void reportsTheContentHeight()
    {
        Fixture f;
        // A direct call posts at once, without any move of the clock, unlike the delayed report
        // after a query change below. The height is the bar's 50 plus 96, which gives 146.
        f.view.reportContentHeight();
        QCOMPARE(f.heights.size(), 1);
        QCOMPARE(f.heights.last(), std::pair(146.0, true)); // the bar alone

        // Opening the palette reports once, 32 ms later, with the panel's height.
        f.model.setQuery(u"/"_s);
        // One millisecond short of the delay nothing may be posted yet; the next advance reaches
        // 32 ms exactly.
        f.clock.advance(31ms);
        QCOMPARE(f.heights.size(), 1);
        f.clock.advance(1ms);
        QCOMPARE(f.heights.size(), 2);
        QCOMPARE(f.heights.last().first, 146.0 + 1 + f.view.suggestionPanelHeight());
        QCOMPARE(f.view.bodySection(), u"skills"_s);

        // A taller bar reports again; a change under a point does not.
        f.view.updateSearchBarHeight(50.5);
        f.clock.advance(1s);
        QCOMPARE(f.heights.size(), 2);
        // With 72 for the bar the total is 72 + 96 + 1 = 169 plus the list, which is still open.
        f.view.updateSearchBarHeight(72);
        f.clock.advance(32ms);
        QCOMPARE(f.heights.size(), 3);
        QCOMPARE(f.heights.last().first, 72 + 96 + 1 + f.view.suggestionPanelHeight());

        // Nothing while the corner handle is dragged, and ending the drag posts nothing.
        f.view.setManuallyResizing(true);
        // Emptying the query closes the list and would normally shrink the panel. The change, the
        // direct call and the end of the drag must all stay silent, and the second that follows
        // shows that no report was merely postponed.
        f.model.setQuery(QString());
        f.view.reportContentHeight();
        f.view.setManuallyResizing(false);
        f.clock.advance(1s);
        QCOMPARE(f.heights.size(), 3);
    }

    void theNoteCardGrowsThePanelOnceTheDraftArrives()
    {
        Fixture f;
        // A reference into the model's own flows: setting a state on it is what the view reacts
        // to, with no further call from the test.
        auto &note = f.model.reviewFlows()->note();
        note.set(NoteFlowState::drafting());
        f.clock.advance(1s);
        QCOMPARE(f.view.bodySection(), u"note"_s);
        QCOMPARE(f.heights.last().first, 146.0 + 1 + 56); // the "Drafting…" strip
        note.set(NoteFlowState::review(NoteDraft { .title = u"Standup"_s }));
        f.clock.advance(1s);
        QCOMPARE(f.heights.last().first, 146.0 + 1 + f.view.sectionHeight());
        // The report was compared with the view's own figure, so this separate check makes sure
        // that the figure really grew beyond the strip.
        QVERIFY(f.view.sectionHeight() > 56);
    }

    void newConversationRequestStartsOver()
    {
        Fixture f;
        f.model.restoreMessages({ message(u"user"_s, u"hello"_s), message(u"assistant"_s, u"Hi there"_s) });
        QCOMPARE(f.view.transcript().size(), 2);
        QCOMPARE(f.view.leadingGlyph(), u"QuorvelLogo"_s);
        QVERIFY(f.view.showsClearButton());
        // Given a value first, so that the reset to 0 below can be seen.
        f.view.setMeasuredResponseHeight(300);
        // Posted on the bus the view was built with; the view answers to the event without being
        // called itself.
        f.bus.post(EventNames::newConversationRequested);
        QCOMPARE(f.view.transcript().size(), 2); // on the next turn
        QTRY_COMPARE(f.view.transcript().size(), 0);
        QCOMPARE(f.view.measuredResponseHeight(), 0.0);
        QCOMPARE(f.view.leadingGlyph(), u"magnifyingglass"_s);
        QCOMPARE(f.view.headerTitle(), u"New conversation"_s);
    }

    // The header names the conversation the way History lists it: by its first request, however
    // many follow.
    void headerTitleIsHistorysTitle()
    {
        Fixture f;
        // Two requests are needed to tell the cases apart: a title taken from the latest one would
        // read "And the budget?".
        const QList<AnthropicClient::Message> messages { message(u"user"_s, u"Plan the Heron kickoff"_s),
            message(u"assistant"_s, u"Sure."_s), message(u"user"_s, u"And the budget?"_s),
            message(u"assistant"_s, u"Ten."_s) };
        f.model.restoreMessages(messages);
        // The first check ties the header to the history's rule, the second fixes what that rule
        // must give here.
        QCOMPARE(f.view.headerTitle(), ConversationStore::title(messages));
        QCOMPARE(f.view.headerTitle(), u"Plan the Heron kickoff"_s);
    }

    void transcriptFollowsUntilTheUserScrollsAway()
    {
        Fixture f;
        QSignalSpy scrolls(&f.view, &SpotlightView::scrollToBottomRequested);
        // True asks the caller to scroll to the bottom. With content 1000 and a visible height of
        // 400 the bottom is at offset 600. In the next call it has moved to 800 while the offset
        // is still 600, yet the view keeps following.
        QVERIFY(f.view.scrollGeometryChanged(1000, 400, 600, 0)); // the first content arrives while following
        QVERIFY(f.view.scrollGeometryChanged(1200, 400, 600, 0)); // the content grew while following

        // The user drags 300 points up: following stops, growth no longer scrolls.
        f.view.scrollPhaseChanged(int(ConversationScrollState::Phase::interacting));
        // The bottom is at 800, so offset 500 is 300 points away. The interacting phase set just
        // before marks the move as the user's; without it, an offset short of the bottom is also
        // what growing content leaves behind.
        QVERIFY(!f.view.scrollGeometryChanged(1200, 400, 500, 0));
        QVERIFY(!f.view.isFollowing());
        QVERIFY(!f.view.scrollGeometryChanged(1300, 400, 500, 0));
        // An answer loaded without a new user turn does not pull the view down.
        f.model.restoreMessages({ message(u"assistant"_s, u"Stored answer"_s) });
        // Scroll requests come on a later turn, so one has to pass before a count of 0 means
        // anything.
        QCoreApplication::processEvents();
        QCOMPARE(scrolls.count(), 0);

        // Back within 80 points of the bottom: following resumes and snaps down.
        QVERIFY(f.view.scrollGeometryChanged(1300, 400, 840, 0));
        QVERIFY(f.view.isFollowing());
        f.view.scrollPhaseChanged(int(ConversationScrollState::Phase::idle));
        // The same kind of load that was ignored while detached now asks for one scroll, because
        // following has resumed.
        f.model.restoreMessages({ message(u"assistant"_s, u"One"_s), message(u"assistant"_s, u"Two"_s) });
        QTRY_COMPARE(scrolls.count(), 1);
    }

    void answerAreaAndTranscriptShareOneScrollState()
    {
        Fixture f;
        AnswerScrollModel answer;
        // From here on the answer area reads and writes the view's scroll state instead of its
        // own.
        answer.setViewStateObject(&f.view);
        QSignalSpy answerChanged(&answer, &AnswerScrollModel::stateChanged);

        // The user drags the answer area 300 points up: the transcript reads the same detach.
        answer.geometryChanged(1000, 400, 600, 0);
        answer.phaseChanged(true, true, false);
        answer.geometryChanged(1000, 400, 300, 0);
        QVERIFY(!answer.isFollowing());
        QVERIFY(!f.view.isFollowing());
        QVERIFY(f.view.scrollState().isUserScrolling);
        QVERIFY(answerChanged.count() > 0);
        answer.phaseChanged(false, false, false);
        // Ending the gesture in one area ends it in the shared state as well.
        QVERIFY(!f.view.scrollState().isUserScrolling);

        // Following again in the transcript is following in the answer area too.
        f.view.scrollPhaseChanged(int(ConversationScrollState::Phase::interacting));
        QVERIFY(!f.view.scrollGeometryChanged(1000, 400, 300, 0)); // the transcript's first geometry
        // 560 is 40 points from the bottom at 600, near enough to follow again.
        QVERIFY(f.view.scrollGeometryChanged(1000, 400, 560, 0));
        QVERIFY(answer.isFollowing());
        // Following and scrolling are separate facts: the user may still be dragging when
        // following resumes.
        QVERIFY(answer.isUserScrolling());

        // Detached in both, a send makes both follow, whichever field sent it.
        f.view.scrollGeometryChanged(1000, 400, 100, 0);
        QVERIFY(!answer.isFollowing());
        f.model.setQuery(u"another question"_s);
        // The send puts both areas back to following and also ends the user's scrolling, although
        // no phase change reports the end of the gesture.
        f.view.submitFollowUp();
        QTRY_COMPARE(f.sent.size(), 1);
        QVERIFY(answer.isFollowing());
        QVERIFY(!answer.isUserScrolling());
        QVERIFY(f.view.isFollowing());

        // The send cleared the user's scrolling, so the phase has to be set again before a move
        // can detach the view.
        f.view.scrollPhaseChanged(int(ConversationScrollState::Phase::interacting));
        f.view.scrollGeometryChanged(1000, 400, 50, 0);
        QVERIFY(!answer.isFollowing());
        // No new query is set: the intercepted request left its text in place, and the button
        // needs some text to send.
        f.view.pressSendButton();
        QTRY_COMPARE(f.sent.size(), 2);
        QVERIFY(answer.isFollowing());

        // Without a view state the area keeps its own box.
        answer.setViewStateObject(nullptr);
        f.view.scrollPhaseChanged(int(ConversationScrollState::Phase::interacting));
        f.view.scrollGeometryChanged(1000, 400, 0, 0);
        // The view detaches alone now; the answer area no longer shares that state and goes on
        // following.
        QVERIFY(!f.view.isFollowing());
        QVERIFY(answer.isFollowing());
    }

    void showsTheFirstAlertWhoseSourceIsPresent_data()
    {
        // Two flags describe the insertion: whether it fails at all, and whether it fails before
        // the document error is set. The second one matters only when both sources are present.
        QTest::addColumn<QString>("documentError");
        QTest::addColumn<bool>("insertFails");
        QTest::addColumn<bool>("insertFailsFirst");
        QTest::addColumn<QString>("title"); // empty: no alert
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("titleAfterOK");
        const QString readError = u"report.pages is not a document Quorvel can read."_s;
        QTest::newRow("no source, no alert") << QString() << false << false << QString() << QString() << QString();
        QTest::newRow("a failed insertion") << QString() << true << false << u"Insert"_s << mailGone << QString();
        QTest::newRow("a document error")
            << readError << false << false << u"Could not read document"_s << readError << QString();
        QTest::newRow("both: the document error comes first")
            << readError << true << false << u"Could not read document"_s << readError << u"Insert"_s;
        // Precedence decides only which alert comes up when none is showing. An alert already on
        // screen is not replaced, and the other follows after OK.
        QTest::newRow("both: the alert already up stays up")
            << readError << true << true << u"Insert"_s << mailGone << u"Could not read document"_s;
    }
    void showsTheFirstAlertWhoseSourceIsPresent()
    {
        QFETCH(QString, documentError);
        QFETCH(bool, insertFails);
        QFETCH(bool, insertFailsFirst);
        QFETCH(QString, title);
        Fixture f;
        Desktop desktop;
        f.view.setFieldInserter(&desktop.inserter);
        PanelAlerts &alerts = *f.view.alerts();
        if (insertFails && insertFailsFirst)
            desktop.failInsert();
        // An empty string here means that there is no document error, so rows without one set the
        // property harmlessly.
        f.model.setProperty("documentError", documentError);
        if (insertFails && !insertFailsFirst)
            desktop.failInsert();

        QCOMPARE(alerts.isShown(), !title.isEmpty());
        QCOMPARE(alerts.title(), title);
        QTEST(alerts.message(), "message");
        // Holds for the row without an alert too: the button's title does not depend on one being
        // up.
        QCOMPARE(alerts.buttonTitle(), u"OK"_s);

        // OK clears the source of the alert that is up, and only that one.
        const bool documentAlert = title == u"Could not read document"_s;
        alerts.dismiss();
        // If the insertion's alert was the one dismissed, the document error must still be there,
        // waiting for its turn.
        QCOMPARE(f.model.property("documentError").toString(), documentAlert ? QString() : documentError);
        // The notice survives the first OK only in the row where the document error was shown
        // ahead of it.
        QCOMPARE(desktop.inserter.notice().has_value(), insertFails && documentAlert);
        QTEST(alerts.title(), "titleAfterOK");
        // Clears the second alert where there was one. In the other rows nothing is up any more,
        // and dismissing must then change nothing.
        alerts.dismiss();
        QVERIFY(!alerts.isShown());
        QVERIFY(!desktop.inserter.notice());
        QCOMPARE(f.model.property("documentError").toString(), QString());
    }

    void anAlertClosesWhenItsSourceIsClearedElsewhere()
    {
        Fixture f;
        Desktop desktop;
        f.view.setFieldInserter(&desktop.inserter);
        PanelAlerts &alerts = *f.view.alerts();
        // Started before the first failure, so the count of 2 below covers exactly one appearance
        // and one disappearance.
        QSignalSpy changes(&alerts, &PanelAlerts::changed);

        desktop.failInsert();
        QCOMPARE(alerts.kindName(), u"insert"_s);
        // Cleared at the inserter and not through the alerts, which must notice it by themselves.
        desktop.inserter.clearNotice();
        QVERIFY(!alerts.isShown());
        QCOMPARE(alerts.message(), QString());
        QCOMPARE(changes.count(), 2);

        f.model.setProperty("documentError", u"Too large to read."_s);
        QCOMPARE(alerts.kindName(), u"documentError"_s);
        f.model.setProperty("documentError", QString());
        QVERIFY(!alerts.isShown());

        // A conversation that could not be saved says so until the alert is dismissed.
        f.model.setConversationSaveError(u"Unlock your keyring to save this conversation."_s);
        QCOMPARE(alerts.kindName(), u"conversationSave"_s);
        QCOMPARE(alerts.message(), u"Unlock your keyring to save this conversation."_s);
        alerts.dismiss();
        QCOMPARE(f.model.property("conversationSaveError").toString(), QString());
        QVERIFY(!alerts.isShown());

        // An inserter that is replaced or goes away takes its alert with it.
        desktop.failInsert();
        QVERIFY(alerts.isShown());
        f.view.setFieldInserter(nullptr);
        QVERIFY(!alerts.isShown());
        {
            Desktop other;
            // Fails before it is wired up, so its change signal has already passed: the alerts
            // must read the current notice when they get the source.
            other.failInsert();
            f.view.setFieldInserter(&other.inserter);
            QCOMPARE(alerts.message(), mailGone);
        }
        // The inserter was destroyed at the end of the block while still set on the view. The
        // alert must be gone and the view must no longer point to it.
        QVERIFY(!alerts.isShown());
        QVERIFY(!f.view.fieldInserter());
    }

    void aSourceWiredLaterShowsItsAlert()
    {
        // Any object with a change signal can feed a kind; here an object's name is the message.
        Fixture f;
        PanelAlerts &alerts = *f.view.alerts();
        // Declared after the fixture, so it is destroyed before the alerts that were given it as a
        // source.
        QObject recorder;
        // A source consists of an object, the signal that tells of a change and two functions:
        // text gives the message, or no value for no alert, and clear is what dismissing calls.
        alerts.setSource(PanelAlertKind::dictation, &recorder, &QObject::objectNameChanged,
            {
                .text = [&recorder]() -> std::optional<QString> {
                    return recorder.objectName().isEmpty() ? std::nullopt : std::optional(recorder.objectName());
                },
                .clear = [&recorder] { recorder.setObjectName(QString()); },
            });
        QVERIFY(!alerts.isShown());
        recorder.setObjectName(u"The microphone is in use."_s);
        QCOMPARE(alerts.title(), u"Dictation"_s);
        QCOMPARE(alerts.message(), u"The microphone is in use."_s);
        // A newer message of the alert that is up replaces the text.
        recorder.setObjectName(u"No microphone."_s);
        QCOMPARE(alerts.message(), u"No microphone."_s);
        // Goes through the clear function: it empties the name, the change signal fires, text then
        // gives no value, and the alert closes.
        alerts.dismiss();
        QCOMPARE(recorder.objectName(), QString());
        QVERIFY(!alerts.isShown());
    }

    void theCompactPanelGrowsToHoldTheAlert()
    {
        Fixture f;
        Desktop desktop;
        f.view.setFieldInserter(&desktop.inserter);
        f.view.setMeasuredAlertHeight(160);
        // Flushes whatever the wiring and the new measurement scheduled, so that the next entry
        // comes from the direct call alone.
        f.clock.advance(1s);
        f.heights.clear();
        f.view.reportContentHeight();
        QCOMPARE(f.heights.last().first, 146.0); // measured, but no alert is up

        desktop.failInsert();
        f.clock.advance(32ms);
        // The alert is taller than the bar's 50 points, so it sets the height: 160 + 96 = 256
        // instead of 146.
        QCOMPARE(f.heights.last().first, 160.0 + 96);
        desktop.inserter.clearNotice();
        f.clock.advance(32ms);
        QCOMPARE(f.heights.last().first, 146.0);
    }

    void rootScreenBuildsAndSends()
    {
        // The pattern matches messages that name a QML source, so a broken binding fails the test
        // even where no check looks at its result.
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s)); // any QML warning
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model), qPrintable(scene.error));
        QVERIFY(scene.show(true));
        QQuickWindow &window = scene.window;
        QQuickItem *root = scene.root.get();
        // The screen's state follows the application's bus: the panel has come on screen.
        EventBus::shared().post(EventNames::panelDidShow);

        // Found by object name, so the name in the QML is part of what these tests rely on.
        auto *field = root->findChild<QQuickItem *>(u"searchField"_s);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("placeholderText").toString(), u"Ask anything\u2026"_s);
        // Sent as real key events through the window, so the text has to pass from the field into
        // the model.
        for (const char c : QByteArray("hello there"))
            QTest::keyClick(&window, c);
        QCOMPARE(f.model.query(), u"hello there"_s);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(f.sent, QStringList { u"hello there"_s });
    }

    // Ctrl+H puts the keyboard in the history's filter; closing the history gives it back.
    void theHistoryShortcutFocusesItsFilter()
    {
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model), qPrintable(scene.error));
        QVERIFY(scene.show(true));
        EventBus::shared().post(EventNames::panelDidShow);
        QQuickItem *root = scene.root.get();
        auto *composer = root->findChild<QQuickItem *>(u"searchField"_s);
        QVERIFY(composer);
        QTRY_VERIFY(composer->hasActiveFocus());

        QTest::keyClick(&scene.window, Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(f.model.showingHistory());
        // Found by its behaviour, not by its name: the item that holds the keyboard, is not the
        // composer and shows the search placeholder. The assignment inside the condition is
        // repeated at each try until the focus has moved.
        QQuickItem *filter = nullptr;
        QTRY_VERIFY((filter = scene.window.activeFocusItem()) && filter != composer
            && filter->property("placeholderText").toString() == u"Search\u2026"_s);
        for (const char c : QByteArray("plan"))
            QTest::keyClick(&scene.window, c);
        QCOMPARE(filter->property("text").toString(), u"plan"_s);
        // The letters went to the filter only; none reached the composer's query.
        QCOMPARE(f.model.query(), QString());

        // Sent while the filter holds the keyboard, so the shortcut has to work from there as
        // well.
        QTest::keyClick(&scene.window, Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(!f.model.showingHistory());
        QTRY_VERIFY(composer->hasActiveFocus());
    }

    // Escape cuts the @token being typed and leaves the caret at the end of what stays, so typing
    // goes on there (a text put into the field from the model had put it at the start).
    void escapeCutsTheMentionAndTypingGoesOnAtTheEnd()
    {
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model), qPrintable(scene.error));
        QVERIFY(scene.show(true));
        EventBus::shared().post(EventNames::panelDidShow);
        auto *field = scene.root->findChild<QQuickItem *>(u"searchField"_s);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Typed key by key and not set on the model, so the caret stands where typing leaves it.
        for (const char c : QByteArray("ask @sl"))
            QTest::keyClick(&scene.window, c);
        QCOMPARE(f.model.query(), u"ask @sl"_s);
        QTest::keyClick(&scene.window, Qt::Key_Escape);
        QTRY_COMPARE(field->property("text").toString(), u"ask "_s);
        // 4 is the length of "ask ". With the caret at the start, the letters typed next would
        // give "meask ".
        QCOMPARE(field->property("cursorPosition").toInt(), 4);
        for (const char c : QByteArray("me"))
            QTest::keyClick(&scene.window, c);
        QCOMPARE(f.model.query(), u"ask me"_s);
    }

    // Each suggestion row draws its title over its subtitle, beside its symbol.
    void suggestionRowsShowTheirSubtitleAndSymbol()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s)); // any QML warning
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model), qPrintable(scene.error));
        QVERIFY(scene.show());
        // The trailing space arms the command, so the rows are the reasoning levels and not the
        // list of commands.
        f.model.setQuery(u"/reasoning "_s);
        // Walks the visual tree level by level, because items made by a view or repeater need not
        // be QObject children of the root, where findChild would look. Sibling rows come out in
        // order, and isVisible() also leaves out rows under a hidden ancestor.
        const auto texts = [&scene](const QString &name) {
            QStringList out;
            QList<QQuickItem *> items { scene.root.get() };
            while (!items.isEmpty()) {
                QQuickItem *item = items.takeFirst();
                if (item->objectName() == name && item->isVisible())
                    out << item->property(name == u"suggestionSymbol" ? "name" : "text").toString();
                items += item->childItems();
            }
            return out;
        };
        // Only this check waits; once the titles are there the rows exist, so the others compare
        // at once.
        QTRY_COMPARE(texts(u"suggestionTitle"_s), (QStringList { u"Auto"_s, u"Low"_s, u"Medium"_s, u"High"_s }));
        QCOMPARE(texts(u"suggestionSubtitle"_s),
            (QStringList { u"Quorvel chooses per message"_s, u"Faster answers with less reasoning"_s,
                u"Balance speed and depth"_s, u"More thorough reasoning, takes longer"_s }));
        // Four copies of the same name, one for each level.
        QCOMPARE(texts(u"suggestionSymbol"_s), QStringList(4, u"brain"_s));
    }

    // The projects screen, loaded when it first opens, shows its list in either layout with its own
    // view model over the panel's; closing it takes it away again.
    void theProjectsScreenOpensInEitherLayout_data()
    {
        QTest::addColumn<bool>("chatMode");
        QTest::addColumn<QString>("section");
        QTest::newRow("compact") << false << u"projectsSection"_s;
        QTest::newRow("chat mode") << true << u"chatProjectsSection"_s;
    }

    void theProjectsScreenOpensInEitherLayout()
    {
        QFETCH(bool, chatMode);
        QFETCH(QString, section);
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s)); // any QML warning
        Fixture f;
        // A stored conversation is what puts the screen into chat mode. It is loaded before the
        // scene is created, so the screen starts in that layout.
        if (chatMode) {
            ChatSession session;
            session.id = u"C"_s;
            session.title = u"Earlier"_s;
            session.messages = { { u"user"_s, u"Earlier"_s, std::nullopt }, { u"assistant"_s, u"Yes."_s, std::nullopt } };
            // Set by hand to match the two messages above.
            session.messageCount = 2;
            f.model.loadSession(session);
        }
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model), qPrintable(scene.error));
        QVERIFY(scene.show(true));
        QQuickItem *root = scene.root.get();
        // Guards the test's premise: in the wrong layout the section looked for below would be the
        // other one.
        QCOMPARE(root->property("chatMode").toBool(), chatMode);

        f.model.setProperty("showingProjects", true);
        QQuickItem *host = nullptr;
        // The section may appear some turns after the property is set, so both the lookup and the
        // visibility are tried again.
        QTRY_VERIFY((host = root->findChild<QQuickItem *>(section)) && host->isVisible());
        // The host is a loader: its item is the screen while it is open and null once it has
        // closed.
        auto *view = qvariant_cast<QQuickItem *>(host->property("item"));
        QVERIFY(view);
        auto *model = qvariant_cast<QObject *>(view->property("model"));
        QVERIFY(model);
        QCOMPARE(qvariant_cast<QObject *>(model->property("viewModel")), &f.model);
        // It must share the scene's view state, not the fixture's, which drives no screen.
        QCOMPARE(qvariant_cast<QObject *>(model->property("viewState")), scene.viewState());
        QTRY_VERIFY(!QuickTesting::itemsNamed(view, u"projectList"_s, QuickTesting::Visibility::VisibleOnly).isEmpty());
        // An item can be visible and still have no height, in which case nothing of it would be
        // drawn.
        QTRY_VERIFY(view->height() > 0);
        // With no project yet, its "New Project" is named on the accessibility bus as it reads.
        const QList<QQuickItem *> create
            = QuickTesting::itemsNamed(view, u"emptyNewProjectButton"_s, QuickTesting::Visibility::VisibleOnly);
        QCOMPARE(create.size(), 1);
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(create.first());
        QVERIFY(access);
        QCOMPARE(access->text(QAccessible::Name), u"New Project"_s);

        f.model.setProperty("showingProjects", false);
        QTRY_VERIFY(!host->isVisible());
        QVERIFY(!host->property("item").value<QObject *>());
    }

    // A review card that opens on the first request, before any conversation shows, covers the
    // panel's card: the card must have grown to the card's height, or the sheet is squeezed into
    // the bar's height and its fields and buttons are cut off.
    void reviewCardsHaveTheirHeightBeforeAConversation_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("layer");
        QTest::newRow("memory change") << u"memoryChange"_s << u"memoryChangeLayer"_s;
        QTest::newRow("note review") << u"note"_s << u"vaultCardLayer"_s;
        QTest::newRow("Slack post") << u"slack"_s << u"slackReviewLayer"_s;
        QTest::newRow("calendar deletion") << u"calendarDelete"_s << u"calendarDeleteLayer"_s;
    }

    void reviewCardsHaveTheirHeightBeforeAConversation()
    {
        QFETCH(QString, section);
        QFETCH(QString, layer);
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model), qPrintable(scene.error));
        SpotlightView *state = scene.viewState();
        QVERIFY(state);
        // The window is far taller than the bar, so it does not itself limit the card's growth.
        QVERIFY(scene.show(QSize(696, 500), true));
        ReviewFlows &flows = *f.model.reviewFlows();
        // Each branch puts one flow into the state in which its card waits for an answer, as the
        // end of a request would.
        if (section == u"memoryChange"_s)
            flows.memoryChange().set(MemoryLifecycleLogic::Change { .newKey = u"tea"_s, .newText = u"Prefers tea."_s });
        else if (section == u"note"_s)
            flows.note().set(NoteFlowState::review(NoteDraft { .title = u"Standup"_s, .body = u"Notes"_s }));
        else if (section == u"slack"_s)
            flows.slackPost().set(
                SlackPostFlowState::approval(SlackMessageDraft { u"C1"_s, u"#general"_s, u"Shipped."_s, {} }));
        else
            flows.calendarDelete().set(CalendarDeleteFlowState::approval(GoogleToolLogic::CalendarEvent {}));
        QTRY_COMPARE(state->bodySection(), section);
        QQuickItem *root = scene.root.get();
        // Only the compact layout has the small card whose growth is tested here.
        QVERIFY(!root->property("chatMode").toBool());
        auto *card = root->findChild<QQuickItem *>(u"panelCard"_s);
        auto *cover = root->findChild<QQuickItem *>(layer);
        QVERIFY(card && cover);
        // Makes sure the section is a full card, so that the comparison with the card's height
        // below means something.
        QVERIFY(state->sectionHeight() >= 200);
        // The 50 is the bar's height: the card has to hold the bar and the whole section. It
        // waits, since the new height need not be there at once.
        QTRY_VERIFY2(card->height() >= state->sectionHeight() + 50,
            qPrintable(u"card %1, section %2"_s.arg(card->height()).arg(state->sectionHeight())));
        QCOMPARE(cover->height(), card->height());

        // Answered with the pointer, the card goes with the keys it held: they come back to the
        // composer, so the next words typed land there.
        auto *loaded = qvariant_cast<QQuickItem *>(cover->property("item"));
        QVERIFY(loaded);
        // The keyboard must be inside the review card first, or there would be nothing to give
        // back.
        loaded->forceActiveFocus();
        QTRY_VERIFY(loaded->hasActiveFocus());
        // Clearing the flow directly ends the review without any key event, as an answer given
        // with the pointer does.
        if (section == u"memoryChange"_s)
            flows.memoryChange().set(std::nullopt);
        else if (section == u"note"_s)
            flows.note().set(std::nullopt);
        else if (section == u"slack"_s)
            flows.slackPost().set(std::nullopt);
        else
            flows.calendarDelete().set(std::nullopt);
        QTRY_COMPARE(state->bodySection(), QString());
        auto *field = root->findChild<QQuickItem *>(u"searchField"_s);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
    }

    void aFailedInsertionShowsItsAlertOverTheResumedPanel()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s)); // any QML warning
        Fixture f;
        Desktop desktop;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model), qPrintable(scene.error));
        SpotlightView *state = scene.viewState();
        QVERIFY(state);
        QCOMPARE(state->fieldInserter(), &FieldInserter::shared()); // the screen's own: the desktop's
        // Swapped for the fake before any insertion is tried, so the test does not touch the real
        // desktop.
        state->setFieldInserter(&desktop.inserter);
        QVERIFY(scene.show(true));
        QQuickWindow &window = scene.window;
        QQuickItem *root = scene.root.get();
        auto *alert = root->findChild<QQuickItem *>(u"panelAlert"_s);
        QVERIFY(alert);
        QVERIFY(!alert->isVisible());

        // The failure asks for the panel back; the shell shows it, and the alert is on it.
        QStringList posted;
        // The lambda writes to a local list through the shared bus, which outlives the test. The
        // guard below cuts the connection even when a failed check returns early; otherwise a
        // later post would write to a list that is gone.
        const QMetaObject::Connection recorder
            = connect(&EventBus::shared(), &EventBus::posted, this, [&posted](const QString &name) { posted << name; });
        const auto stopRecording = qScopeGuard([recorder] { disconnect(recorder); });
        desktop.failInsert();
        QCOMPARE(posted.count(EventNames::resumePanelRequested), 1);
        // No shell runs here, so the test plays its part and announces that the panel is on
        // screen.
        EventBus::shared().post(EventNames::panelDidShow);
        QTRY_COMPARE(alert->parentItem()->parentItem()->opacity(), 1.0); // the column, faded in
        QVERIFY(alert->isVisible());
        QCOMPARE(root->findChild<QQuickItem *>(u"panelAlertTitle"_s)->property("text").toString(), u"Insert"_s);
        QCOMPARE(root->findChild<QQuickItem *>(u"panelAlertMessage"_s)->property("text").toString(), mailGone);
        auto *ok = root->findChild<QQuickItem *>(u"okCancelButton"_s);
        QVERIFY(ok);
        QCOMPARE(ok->property("text").toString(), u"OK"_s);
        QTRY_VERIFY(ok->hasActiveFocus()); // not the composer: Return must not send
        QVERIFY(alert->height() > 80);
        // The view state must learn the height the alert was really laid out with, as the compact
        // panel's size is worked out from it.
        QCOMPARE(state->measuredAlertHeight(), alert->height());

        // A click on OK clears the notice; the composer has the keyboard again.
        const QPointF centre = ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2));
        // The click goes to window coordinates, hence the mapping of the button's centre into the
        // scene above.
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        QVERIFY(!desktop.inserter.notice());
        QVERIFY(!alert->isVisible());
        auto *field = root->findChild<QQuickItem *>(u"searchField"_s);
        QTRY_VERIFY(field->hasActiveFocus());

        // Escape dismisses the same way, and nothing is typed into the composer meanwhile.
        desktop.failInsert();
        // Waits for the button to hold the keys; a key sent earlier could still reach the
        // composer.
        QTRY_VERIFY(ok->hasActiveFocus());
        // A plain letter with the alert up: it must neither dismiss the alert nor end up in the
        // query, which is checked below.
        QTest::keyClick(&window, 'x');
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!desktop.inserter.notice());
        QVERIFY(!alert->isVisible());
        QCOMPARE(f.model.query(), QString());
        QVERIFY(f.sent.isEmpty());
    }
};

QTEST_MAIN(SpotlightViewTest)
#include "spotlightviewtest.moc"
