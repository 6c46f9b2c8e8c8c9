/*
 * Checks how text gets into a field of another application: choosing a field and its label,
 * finding the paste command, pasting with checks before and after, and what is left on the
 * clipboard. Fake elements stand in for the desktop; their answers are scripted by the number of
 * reads, so a test can say on which check the application comes to the front, the focus returns or
 * the text arrives. A manual clock replaces real waiting, which lets the tests compare exact
 * numbers of waits. The later tests run the whole inserter: captureTarget first, then idle, then
 * insert and idle again, because both calls work in the background and their results are settled
 * only once idle has finished.
 */
#include "FakeInsertDesktop.h"

#include "base/EventBus.h"
#include "context/insert/FieldInserter.h"
#include "platform/insert/AtspiFieldElement.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

#include <semaphore>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using PasteResult = FieldInserterAX::PasteResult;

// Makes the enum usable as a test data column, which pasteChecks_data and its QFETCH need.
Q_DECLARE_METATYPE(PasteResult)

namespace {

constexpr qint32 targetPid = 4242;

// An insertable field by its role, with the label "Reply". Tests change its attributes afterwards
// to turn it into a password field or a plain group.
std::shared_ptr<FakeElement> textField()
{
    auto field = std::make_shared<FakeElement>();
    field->strings[u"AXRole"_s] = u"AXTextField"_s;
    field->strings[u"AXDescription"_s] = u"Reply"_s;
    return field;
}

// An application element that is in front after `frontAfter` reads (0: never) and whose focus is
// back on `field` after `focusAfter` reads (0: never).
std::shared_ptr<FakeElement> application(FieldElementPtr field, int frontAfter = 1, int focusAfter = 1)
{
    auto app = std::make_shared<FakeElement>();
    auto other = std::make_shared<FakeElement>();
    // The counters are shared pointers because the lambdas outlive this function inside the
    // element. They are atomic because reads can come from another thread, as captureKeepsLatest
    // relies on.
    auto frontReads = std::make_shared<std::atomic<int>>(0);
    auto focusReads = std::make_shared<std::atomic<int>>(0);
    app->frontmost = [frontReads, frontAfter] { return frontAfter > 0 && ++*frontReads >= frontAfter; };
    app->focused = [focusReads, focusAfter, field, other]() -> FieldElementPtr {
        // The counter goes up before the comparison: with focusAfter 4, reads 1 to 3 give the
        // other element and read 4 gives the field. With 0 the left side is false, so the other
        // element is returned for good.
        return focusAfter > 0 && ++*focusReads >= focusAfter ? field : other;
    };
    return app;
}

// The field's value: "old" before the paste; after it, from read `changeAt` on (0: never)
// "old pasted", or nothing at all when `goneAfter`.
void scriptValue(
    FakeElement &field, bool readableBefore, int changeAt, bool goneAfter, std::function<void()> onRead = {})
{
    auto reads = std::make_shared<std::atomic<int>>(0);
    field.value = [reads, readableBefore, changeAt, goneAfter, onRead]() -> std::optional<QString> {
        // Read 0 is the one taken before the paste and gives the value to compare with. With
        // changeAt 11, reads 1 to 10 still give "old" and read 11 is the first to give "old
        // pasted".
        const int n = (*reads)++;
        if (n == 0)
            return readableBefore ? std::optional<QString>(u"old"_s) : std::nullopt;
        // Runs on every read after the first, so a test can make something happen between the
        // paste and the moment its result is known.
        if (onRead)
            onRead();
        if (goneAfter)
            return std::nullopt;
        if (changeAt > 0 && n >= changeAt)
            return u"old pasted"_s;
        return u"old"_s;
    };
}

// With no modifiers given the attribute is left out entirely, which is different from 0: the
// item's modifiers then count as unreadable.
std::shared_ptr<FakeElement> menuItem(const QString &key, std::optional<qint64> modifiers)
{
    auto item = std::make_shared<FakeElement>();
    item->strings[u"AXMenuItemCmdChar"_s] = key;
    if (modifiers)
        item->integers[u"AXMenuItemCmdModifiers"_s] = *modifiers;
    return item;
}

// Builds bar, title, menu, items, the nesting that the search has to walk. The first child of the
// bar has no children, so the search must get past an empty title to reach the one with the menu.
std::shared_ptr<FakeElement> withMenuBar(std::shared_ptr<FakeElement> app, std::vector<FieldElementPtr> items)
{
    auto menu = std::make_shared<FakeElement>();
    menu->kids = std::move(items);
    auto title = std::make_shared<FakeElement>();
    title->kids = { menu };
    auto bar = std::make_shared<FakeElement>();
    bar->kids = { std::make_shared<FakeElement>(), title };
    app->elementAttributes[u"AXMenuBar"_s] = bar;
    return app;
}

PasteboardItem textItem(const QByteArray &text)
{
    return { { u"text/plain"_s, text } };
}

} // namespace

class FieldInserterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelCut_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("expected");
        const QString s48(48, u'a');
        const QString s49(49, u'b');
        QTest::newRow("description first") << u"Reply"_s << u"Title"_s << u"Type here"_s << u"Reply"_s;
        // A description of nothing but white space counts as missing, so the title is taken, and
        // it is trimmed to "Subject".
        QTest::newRow("blank description skipped, trimmed title")
            << u"  \n "_s << u"  Subject \n"_s << u"x"_s << u"Subject"_s;
        QTest::newRow("placeholder last") << QString() << QString() << u"Write a message"_s << u"Write a message"_s;
        QTest::newRow("48 characters whole") << s48 << QString() << QString() << s48;
        // The limit is 48 characters with the ellipsis included: 49 characters become the first 47
        // plus "…".
        QTest::newRow("49 characters cut") << s49 << QString() << QString() << QString(47, u'b') + u'…';
        // The raw text has 2 + 48 + 2 = 52 characters. Measured before trimming it would be cut;
        // trimmed first it is exactly 48 and stays whole.
        QTest::newRow("trimmed before measuring") << u"  "_s + s48 + u"  "_s << QString() << QString() << s48;
        QTest::newRow("none") << u" "_s << QString() << QString() << QString();
    }
    void labelCut()
    {
        QFETCH(QString, description);
        QFETCH(QString, title);
        QFETCH(QString, placeholder);
        QFETCH(QString, expected);
        FakeElement field;
        // A null string leaves the attribute out, while a blank one is set and has to be skipped
        // by the code under test.
        if (!description.isNull())
            field.strings[u"AXDescription"_s] = description;
        if (!title.isNull())
            field.strings[u"AXTitle"_s] = title;
        if (!placeholder.isNull())
            field.strings[u"AXPlaceholderValue"_s] = placeholder;
        QCOMPARE(FieldInserterAX::label(field).value_or(QString()), expected);
        // The line above can't tell a missing label from an empty one, so this makes sure that a
        // field without usable text gives no label at all.
        QCOMPARE(FieldInserterAX::label(field).has_value(), !expected.isEmpty());
    }

    void insertable_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("subrole");
        QTest::addColumn<int>("rangeSettable"); // -1: the question fails
        QTest::addColumn<bool>("expected");
        QTest::newRow("text field") << u"AXTextField"_s << QString() << 0 << true;
        QTest::newRow("text area") << u"AXTextArea"_s << QString() << 0 << true;
        QTest::newRow("combo box") << u"AXComboBox"_s << QString() << 0 << true;
        // The secure subrole wins over both the role and a settable range, each of which would be
        // enough for another element.
        QTest::newRow("password field") << u"AXTextField"_s << u"AXSecureTextField"_s << 1 << false;
        // For a role that isn't a known text role, the settable range decides. A failed question
        // counts as no.
        QTest::newRow("editable group") << u"AXGroup"_s << QString() << 1 << true;
        QTest::newRow("plain group") << u"AXGroup"_s << QString() << 0 << false;
        QTest::newRow("question fails") << u"AXGroup"_s << QString() << -1 << false;
    }
    void insertable()
    {
        QFETCH(QString, role);
        QFETCH(QString, subrole);
        QFETCH(int, rangeSettable);
        QFETCH(bool, expected);
        FakeElement element;
        element.strings[u"AXRole"_s] = role;
        if (!subrole.isEmpty())
            element.strings[u"AXSubrole"_s] = subrole;
        // With -1 the fake is left without an answer, so the question fails instead of being
        // answered with no.
        if (rangeSettable >= 0)
            element.rangeSettable = rangeSettable == 1;
        QCOMPARE(FieldInserterAX::isInsertable(element), expected);
    }

    // The item wanted has the key V in either case and modifiers 0. The first such item in menu
    // order is pressed, and its outcome is final.
    void pasteMenuItem()
    {
        // Paste and Match Style comes first in the menu, and an item whose modifiers cannot be read.
        auto matchStyle = menuItem(u"V"_s, 3);
        auto unreadable = menuItem(u"v"_s, std::nullopt);
        auto paste = menuItem(u"V"_s, 0);
        auto later = menuItem(u"v"_s, 0);
        auto app = withMenuBar(
            std::make_shared<FakeElement>(), { menuItem(u"c"_s, 0), matchStyle, unreadable, paste, later });
        QVERIFY(FieldInserterAX::pressPasteMenuItem(*app));
        QCOMPARE(paste->presses.load(), 1);
        // Press counts can't be negative, so a sum of 0 proves that none of the three was pressed.
        QCOMPARE(matchStyle->presses + unreadable->presses + later->presses, 0);

        paste->pressSucceeds = false;
        QVERIFY(!FieldInserterAX::pressPasteMenuItem(*app));
        QCOMPARE(later->presses.load(), 0); // no further item is tried

        // The right key with modifiers 1 is another command, so nothing is pressed and the call
        // fails, just as it does without a menu bar.
        auto withoutPaste = withMenuBar(std::make_shared<FakeElement>(), { menuItem(u"v"_s, 1) });
        QVERIFY(!FieldInserterAX::pressPasteMenuItem(*withoutPaste));
        FakeElement noMenuBar;
        QVERIFY(!FieldInserterAX::pressPasteMenuItem(noMenuBar));
    }

    // The modifier number uses the same scale as the menu items: plain Control is 0, Shift adds 1,
    // Alt adds 2, and a binding without Control adds 8. Control with Shift and Alt is 1 + 2 = 3,
    // and Alt alone is 2 + 8 = 10. The key comes back in lower case.
    void keyBinding_data()
    {
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("modifiers"); // -1: none
        QTest::newRow("gtk accelerator") << u"<Control>v"_s << u"v"_s << 0;
        // Of the parts separated by semicolons only the last is the shortcut; the first two are
        // the mnemonic and the path through the menus.
        QTest::newRow("gtk triple") << u"p;<Alt>e,p;<Primary>v"_s << u"v"_s << 0;
        QTest::newRow("gtk shifted") << u"<Control><Shift><Alt>V"_s << u"v"_s << 3;
        QTest::newRow("qt sequence") << u"Ctrl+V"_s << u"v"_s << 0;
        QTest::newRow("qt with shift") << u"Ctrl+Shift+V"_s << u"v"_s << 1;
        QTest::newRow("no control") << u"Alt+V"_s << u"v"_s << 10;
        // The plus sign is both separator and key here, so simply splitting at each plus would
        // lose the key.
        QTest::newRow("plus key") << u"Ctrl++"_s << u"+"_s << 0;
        QTest::newRow("mnemonic only") << u"p;;"_s << QString() << -1;
        QTest::newRow("empty") << QString() << QString() << -1;
        // A modifier that isn't known makes the whole binding unusable, so it can't be taken for a
        // plain V.
        QTest::newRow("unknown modifier") << u"Hyper+V"_s << QString() << -1;
    }
    void keyBinding()
    {
        QFETCH(QString, binding);
        QFETCH(QString, key);
        QFETCH(int, modifiers);
        const auto parsed = AtspiField::parseKeyBinding(binding);
        QCOMPARE(parsed.has_value(), modifiers >= 0);
        if (parsed) {
            QCOMPARE(parsed->first, key);
            QCOMPARE(parsed->second, modifiers);
        }
    }

    // Each stage checks first and waits only between checks, so success on check n costs n - 1
    // waits. Front and focus get 20 checks each, at most 19 waits, and the value gets 30 reads
    // after the paste, at most 29 waits.
    void pasteChecks_data()
    {
        QTest::addColumn<int>("frontAfter");
        QTest::addColumn<int>("focusAfter");
        QTest::addColumn<bool>("readableBefore");
        QTest::addColumn<int>("changeAt");
        QTest::addColumn<bool>("goneAfter");
        QTest::addColumn<bool>("focusHeld");
        QTest::addColumn<PasteResult>("expected");
        QTest::addColumn<int>("waits");
        QTest::addColumn<int>("keystrokes");
        // clang-format off
        QTest::newRow("arrives at once") << 1 << 1 << true << 1 << false << true << PasteResult::confirmed << 0 << 1;
        QTest::newRow("front on the last check") << 20 << 1 << true << 1 << false << true << PasteResult::confirmed << 19 << 1;
        QTest::newRow("never in front") << 0 << 1 << true << 1 << false << true << PasteResult::couldNotFocus << 19 << 0;
        QTest::newRow("focus on the last read") << 1 << 20 << true << 1 << false << true << PasteResult::confirmed << 19 << 1;
        QTest::newRow("focus never back") << 1 << 0 << true << 1 << false << true << PasteResult::couldNotFocus << 19 << 0;
        // The waits of the stages add up: front on check 3 costs 2, focus on read 4 costs 3 and
        // the text on read 11 costs 10, together 15.
        QTest::newRow("arrives after 300 ms") << 3 << 4 << true << 11 << false << true << PasteResult::confirmed << 15 << 1;
        QTest::newRow("arrives at the last read") << 1 << 1 << true << 30 << false << true << PasteResult::confirmed << 29 << 1;
        QTest::newRow("never arrives") << 1 << 1 << true << 0 << false << true << PasteResult::unchanged << 29 << 1;
        // Without a value from before there is nothing to compare with, so the paste is sent but
        // the result is unreadable at once, with no waits.
        QTest::newRow("unreadable before") << 1 << 1 << false << 1 << false << true << PasteResult::unreadable << 0 << 1;
        // A field that was readable before and is gone after the paste counts as confirmed, as
        // when a form closes itself on input.
        QTest::newRow("unreadable after") << 1 << 1 << true << 0 << true << true << PasteResult::confirmed << 0 << 1;
        // The element reports focus, but the platform says that the keyboard goes elsewhere. No
        // key may be sent then, as it would land in another window.
        QTest::newRow("keyboard focus elsewhere") << 1 << 1 << true << 1 << false << false << PasteResult::couldNotFocus << 0 << 0;
        // clang-format on
    }
    void pasteChecks()
    {
        QFETCH(int, frontAfter);
        QFETCH(int, focusAfter);
        QFETCH(bool, readableBefore);
        QFETCH(int, changeAt);
        QFETCH(bool, goneAfter);
        QFETCH(bool, focusHeld);
        QFETCH(PasteResult, expected);
        QFETCH(int, waits);
        QFETCH(int, keystrokes);

        auto field = textField();
        scriptValue(*field, readableBefore, changeAt, goneAfter);
        FakeInsertPlatform platform;
        platform.apps[targetPid] = application(field, frontAfter, focusAfter);
        platform.keyboardFocusHeld = focusHeld;
        ManualClock clock;
        ClockDriver driver(clock);

        const PasteResult result = QCoro::waitFor(FieldInserterAX::paste(&platform, field, targetPid, &clock));
        QCOMPARE(result, expected);
        QCOMPARE(driver.waits, waits);
        // All waits have the same length, whichever stage they belong to, so the clock must have
        // moved by exactly their number times the interval.
        QCOMPARE(clock.now(), waits * FieldInserterAX::checkInterval);
        // These applications have no menu bar, so the paste always falls back to the keystroke. It
        // is sent at most once, and not at all when front or focus failed.
        QCOMPARE(platform.keystrokes.load(), keystrokes);
        // The focus is written once, and only after the application is in front. An application
        // that never gets there leaves the field untouched.
        QCOMPARE(field->focusWrites.load(), frontAfter > 0 ? 1 : 0);
    }

    // A menu item that was pressed with success replaces the keystroke; sending both would paste
    // the text twice.
    void pasteUsesMenuItemFirst()
    {
        auto field = textField();
        scriptValue(*field, true, 1, false);
        auto paste = menuItem(u"v"_s, 0);
        FakeInsertPlatform platform;
        platform.apps[targetPid] = withMenuBar(application(field), { paste });
        ManualClock clock;
        ClockDriver driver(clock);
        QCOMPARE(QCoro::waitFor(FieldInserterAX::paste(&platform, field, targetPid, &clock)), PasteResult::confirmed);
        QCOMPARE(paste->presses.load(), 1);
        QCOMPARE(platform.keystrokes.load(), 0);
    }

    // Each row spoils one condition for capturing a field. The test first captures a good target,
    // so that an empty target at the end proves the old one was dropped and not merely never set.
    void captureSkips_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no application") << u"none"_s;
        QTest::newRow("this application") << u"self"_s;
        QTest::newRow("not trusted") << u"untrusted"_s;
        QTest::newRow("nothing focused") << u"unfocused"_s;
        QTest::newRow("password field") << u"password"_s;
        QTest::newRow("not a field") << u"group"_s;
    }
    void captureSkips()
    {
        QFETCH(QString, situation);
        auto field = textField();
        FakeInsertPlatform platform;
        platform.apps[targetPid] = application(field);
        FakePasteboard pasteboard;
        ManualClock clock;
        FieldInserter inserter(platform, pasteboard, clock);

        // A target from an earlier opening is forgotten first.
        inserter.captureTarget(RunningApplication { targetPid, u"Notes"_s, {}, true });
        QCoro::waitFor(inserter.idle());
        QVERIFY(inserter.target());

        std::optional<RunningApplication> app;
        if (situation != u"none")
            app = RunningApplication { situation == u"self" ? platform.self : targetPid, u"Notes"_s, {}, true };
        platform.trusted = situation != u"untrusted";
        if (situation == u"password")
            field->strings[u"AXSubrole"_s] = u"AXSecureTextField"_s;
        if (situation == u"group")
            field->strings[u"AXRole"_s] = u"AXGroup"_s;
        // Here the focus read itself gives a null element, on the first read.
        if (situation == u"unfocused")
            platform.apps[targetPid] = application(nullptr);
        inserter.captureTarget(app);
        QCoro::waitFor(inserter.idle());
        QVERIFY(!inserter.target());
        // The skipped capture counts too: 1 for the good one and 1 for this one.
        QCOMPARE(inserter.captureGeneration(), 2);
    }

    void captureKeepsLatest()
    {
        // The first opening's read finishes after the second's: the second's field stays.
        auto first = textField();
        auto second = textField();
        second->strings[u"AXDescription"_s] = u"Second field"_s;
        FakeInsertPlatform platform;
        platform.apps[1001] = application(first);
        platform.apps[1002] = application(second);
        // Starts at 0, so the lookup for 1001 blocks on its worker until the test releases it.
        // That fixes the order in which the two reads end.
        std::binary_semaphore firstMayFinish(0);
        platform.beforeApplication = [&](qint32 pid) {
            if (pid == 1001)
                firstMayFinish.acquire();
        };
        FakePasteboard pasteboard;
        ManualClock clock;
        FieldInserter inserter(platform, pasteboard, clock);
        QSignalSpy changes(&inserter, &FieldInserter::targetChanged);

        inserter.captureTarget(RunningApplication { 1001, QString(), {}, true });
        inserter.captureTarget(RunningApplication { 1002, u"Mail"_s, {}, true });
        // Waits for the second read alone. Waiting for idle here would hang, since the first read
        // can't end before the release below.
        QTRY_VERIFY(inserter.target());
        firstMayFinish.release();
        QCoro::waitFor(inserter.idle());
        QVERIFY(inserter.target()->element == second);
        QCOMPARE(inserter.target()->appName, u"Mail"_s);
        QCOMPARE(inserter.targetLabel(), u"Second field"_s);
    }

    // Without a target, insert does nothing at all: the clipboard isn't touched, no notice appears
    // and no application is activated.
    void insertWithoutTarget()
    {
        FakeInsertPlatform platform;
        FakePasteboard pasteboard;
        pasteboard.items = { textItem("earlier") };
        ManualClock clock;
        FieldInserter inserter(platform, pasteboard, clock);
        inserter.insert(u"answer"_s, false);
        QCoro::waitFor(inserter.idle());
        QCOMPARE(pasteboard.count, 0);
        QCOMPARE(pasteboard.items, QList<PasteboardItem> { textItem("earlier") });
        QVERIFY(!inserter.notice());
        QCOMPARE(platform.activations, 0);
    }

    // The flag keep tells a history entry from an answer. An answer gives the earlier clipboard
    // back once it has arrived; a history entry stays there. When arrival isn't confirmed the text
    // stays in both cases, so the user can paste it by hand, but an answer keeps its password
    // manager mark.
    void insertOutcomes_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("earlierEmpty");
        QTest::addColumn<bool>("foreignWrite");
        QTest::addColumn<QString>("clipboard"); // "earlier", "empty", "text", "marked text", "other"
        QTest::addColumn<QString>("notice");
        const QString unchanged = u"Quorvel pasted into Notes but couldn't see the text arrive. It's on your "
                                  u"clipboard — click the field and press Ctrl+V."_s;
        const QString lost = u"Quorvel couldn't get back to that field in Notes. The text is on your clipboard — "
                             u"click the field and press Ctrl+V."_s;
        // clang-format off
        QTest::newRow("answer confirmed: earlier items back") << u"confirmed"_s << false << false << false << u"earlier"_s << QString();
        QTest::newRow("answer confirmed, empty before: stays empty") << u"confirmed"_s << false << true << false << u"empty"_s << QString();
        // Another program copies something while the paste is being checked. The earlier items
        // must not be put back over that newer copy.
        QTest::newRow("answer confirmed, another copy meanwhile") << u"confirmed"_s << false << false << true << u"other"_s << QString();
        QTest::newRow("history entry confirmed: stays, unmarked") << u"confirmed"_s << true << false << false << u"text"_s << QString();
        // Unreadable is no failure to report, so there is no notice, but the earlier items aren't
        // restored either, because the paste may still need the text.
        QTest::newRow("answer unreadable: stays marked") << u"unreadable"_s << false << false << false << u"marked text"_s << QString();
        QTest::newRow("history entry unreadable") << u"unreadable"_s << true << false << false << u"text"_s << QString();
        QTest::newRow("answer unchanged") << u"unchanged"_s << false << false << false << u"marked text"_s << unchanged;
        QTest::newRow("answer could not focus") << u"couldNotFocus"_s << false << false << false << u"marked text"_s << lost;
        QTest::newRow("history entry could not focus") << u"couldNotFocus"_s << true << false << false << u"text"_s << lost;
        // clang-format on
    }
    void insertOutcomes()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, keep);
        QFETCH(bool, earlierEmpty);
        QFETCH(bool, foreignWrite);
        QFETCH(QString, clipboard);
        QFETCH(QString, notice);

        FakePasteboard pasteboard;
        // Two formats in one item, so restoring only the plain text would fail the comparison.
        const PasteboardItem earlier { { u"text/html"_s, "<b>earlier</b>" }, { u"text/plain"_s, "earlier" } };
        if (!earlierEmpty)
            pasteboard.items = { earlier };
        auto field = textField();
        std::function<void()> onRead;
        if (foreignWrite)
            onRead = [&pasteboard] { pasteboard.foreignWritePending = true; };
        // Sets up three of the outcomes: no first value gives unreadable, a value that never
        // changes gives unchanged, and a change on read 1 gives confirmed. The fourth,
        // couldNotFocus, comes from the application replaced further down.
        scriptValue(*field, outcome != u"unreadable", outcome == u"unchanged" ? 0 : 1, false, onRead);
        FakeInsertPlatform platform;
        platform.running[targetPid] = RunningApplication { targetPid, u"Notes"_s, {}, true };
        platform.apps[targetPid] = application(field);
        ManualClock clock;
        ClockDriver driver(clock);
        FieldInserter inserter(platform, pasteboard, clock);
        inserter.captureTarget(platform.running[targetPid]);
        QCoro::waitFor(inserter.idle());
        QVERIFY(inserter.target());
        // Replaced only after the capture, which needs a working focus itself. The new application
        // also starts its read counters from zero, so the capture's reads don't count towards the
        // paste.
        platform.apps[targetPid] = application(field, 1, outcome == u"couldNotFocus" ? 0 : 1);
        QCOMPARE(inserter.target()->label, u"Reply"_s);
        // The bus is shared by the whole process, so the spy starts right before the insertion and
        // counts only what that posts.
        QSignalSpy resumes(&EventBus::shared(), &EventBus::posted);

        inserter.insert(u"answer text"_s, keep);
        QCoro::waitFor(inserter.idle());

        // Stays empty for "empty", which has no branch below: an empty clipboard must be empty
        // again afterwards.
        QList<PasteboardItem> expected;
        if (clipboard == u"earlier")
            expected = { earlier };
        else if (clipboard == u"text")
            expected = { textItem("answer text") };
        else if (clipboard == u"marked text")
            expected = { { { u"text/plain"_s, "answer text" }, { u"x-kde-passwordManagerHint"_s, "secret" } } };
        else if (clipboard == u"other")
            expected = { textItem("other entry") };
        QCOMPARE(pasteboard.items, expected);
        QCOMPARE(inserter.noticeText(), notice);
        // A notice is shown in the panel, so each one asks for the panel to come back, exactly
        // once. Without a notice the panel isn't disturbed.
        QCOMPARE(resumes.count(), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty())
            QCOMPARE(resumes.first().first().toString(), EventNames::resumePanelRequested);
        QCOMPARE(platform.activations, 1);
        QVERIFY(inserter.target()); // kept for a second insertion, failed or not
    }

    // The platform has no running entry for the process id, so insert stops before activating
    // anything. The text still goes to the clipboard, here without the mark although keep is
    // false, and a notice says so.
    void insertIntoQuitApplication()
    {
        FakeInsertPlatform platform;
        platform.apps[targetPid] = application(textField());
        FakePasteboard pasteboard;
        pasteboard.items = { textItem("earlier") };
        ManualClock clock;
        FieldInserter inserter(platform, pasteboard, clock);
        inserter.captureTarget(RunningApplication { targetPid, QString(), {}, true });
        QCoro::waitFor(inserter.idle());
        // An application without a name is called "the app", also at the start of the notice
        // below.
        QCOMPARE(inserter.targetAppName(), u"the app"_s);
        QSignalSpy resumes(&EventBus::shared(), &EventBus::posted);

        inserter.insert(u"entry"_s, false); // the application is no longer running
        QCoro::waitFor(inserter.idle());
        QCOMPARE(pasteboard.items, QList<PasteboardItem> { textItem("entry") });
        QCOMPARE(inserter.noticeText(), u"the app isn't open anymore. The text is on your clipboard."_s);
        QCOMPARE(resumes.count(), 1);
        QCOMPARE(platform.activations, 0);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("heading marker") << u"## Summary\nAll good"_s << u"Summary\nAll good"_s;
        // A marker is one to six hashes at the start of a line followed by a space. "#tag" has no
        // space, the six hashes stand inside a line, and seven are too many.
        QTest::newRow("hashes without space stay")
            << u"#tag and ###### six\n####### seven"_s << u"#tag and ###### six\n####### seven"_s;
        // The fence lines go as a whole, with their indent and language name, while the lines
        // between them stay.
        QTest::newRow("fences go, code stays") << u"Run:\n  ```bash\nmake\n```\nDone"_s << u"Run:\nmake\nDone"_s;
        QTest::newRow("inline marks") << u"This is **bold**, *soft* and `code`"_s << u"This is bold, soft and code"_s;
        QTest::newRow("link text") << u"See [the docs](https://example.com)."_s << u"See the docs."_s;
        QTest::newRow("trimmed") << u"\n\n# Title  \n\n"_s << u"Title"_s;
        // Markers are looked for before the text is trimmed. The two spaces keep this one from
        // matching, and trimming then removes only the spaces.
        QTest::newRow("indented heading keeps its marker") << u"  # Title"_s << u"# Title"_s;
        // A lone surrogate is not valid Unicode. The heading marker still goes, as it is removed
        // line by line, but the inline marks stay because that step can't read the text.
        QTest::newRow("unreadable: line steps only")
            << u"# Head\n**x** "_s + QChar(0xD800) << u"Head\n**x** "_s + QChar(0xD800);
    }
    void plainText()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, expected);
        QCOMPARE(FieldInserter::plainTextFromMarkdown(markdown), expected);
    }
};

QTEST_GUILESS_MAIN(FieldInserterTest)
#include "fieldinsertertest.moc"
