// The Your style card's texts and actions over a taste state held by the test through the card's
// port, and the learning switch on temporary user defaults.
#include "settings/cards/YourStyleCard.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Checks the card's sentences, menus, undo and confirmations against a taste state that the test
// can change at will. The card reaches that state only through a port of callbacks, so pins, undo,
// reset and delete change the holder, and later reads through the card show the result. The pure
// text functions are tested from tables, for which the state type has to be registered here to
// serve as a column. The learning switch is kept in a settings file that is removed before each
// test.
Q_DECLARE_METATYPE(YourStyleState)

namespace {

// Stands in for the learning service: it applies the card's actions to a plain state and counts
// the two destructive ones. Tests also write to the state directly to set up a case.
struct TasteHolder {
    YourStyleState state;
    bool signedIn = true;
    int deletes = 0;
    int resets = 0;

    // The callbacks capture this holder, so it must outlive the card and stay in place; tests
    // declare it before the card. They are matched to the port's members by position, so their
    // order matters.
    YourStyleCard::Port port()
    {
        return {
            [this] { return state; },
            [this](const QString &dimension, const std::optional<QString> &pin) {
                // No value means going back to automatic learning, so the pin is removed and not
                // stored as empty.
                if (pin)
                    state.pins.insert(dimension, *pin);
                else
                    state.pins.remove(dimension);
            },
            [this](const YourStyleState::Change &change) {
                // Undo pins the former value so that learning can't bring the change back. Without
                // a former value it pins "noPreference", which turns the dimension off.
                state.pins.insert(change.dimension, change.from.value_or(u"noPreference"_s));
                state.changes.removeAll(change);
            },
            [this] {
                ++resets;
                // The new state is built in full, with a copy of the pins, before it replaces the
                // old one; everything else falls back to its defaults.
                state = YourStyleState { .pins = state.pins };
            },
            [this] {
                ++deletes;
                // Unlike reset, this drops the pins as well.
                state = {};
            },
            [this] { return signedIn; },
        };
    }
};

// A state just at the learning thresholds, 5 conversations and 20 messages, so the card treats it
// as ready. The runners decide which sentence explains how messages were read.
YourStyleState readyState(QStringList runners)
{
    YourStyleState s;
    s.sampledConversations = 5;
    s.messages = 20;
    s.extractionRunners = std::move(runners);
    return s;
}

} // namespace

class YourStyleCardTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;

private Q_SLOTS:
    void init()
    {
        // The old settings object goes before its file is removed, so the new one starts from
        // defaults.
        m_settings.reset();
        QFile::remove(m_dir.filePath(u"defaults.json"_s));
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"defaults.json"_s));
    }

    void statusTexts_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<YourStyleState>("state");
        QTest::addColumn<QString>("text");
        YourStyleState learning;
        learning.sampledConversations = 5;
        // One message short of 20 while the conversations already suffice, which shows that both
        // counts are required.
        learning.messages = 19;
        // The user is also signed out here, so this row shows that "off" comes before "sign in";
        // the next row shows that "sign in" comes before the progress text.
        QTest::newRow("off") << false << false << learning << u"Off. Quorvel answers everyone in its default style."_s;
        QTest::newRow("signed out") << true << false << learning << u"Sign in to use."_s;
        QTest::newRow("19 messages")
            << true << true << learning
            << u"Learning. It starts adapting after 5 conversations (5 so far) and 20 of your messages (19 so far). Choices you make below apply now."_s;
        QTest::newRow("no extraction") << true << true << readyState({})
                                       << u"Based on your 5 most recent eligible conversations. So far only your reactions to answers are used."_s;
        // One hosted runner among several is enough for the text to say that a provider read the
        // excerpts.
        QTest::newRow("one hosted") << true << true << readyState({ u"onDevice"_s, u"hosted"_s })
                                    << u"Based on your 5 most recent eligible conversations. Excerpts of your messages were read by your AI provider to find these preferences."_s;
        QTest::newRow("on device") << true << true << readyState({ u"onDevice"_s })
                                   << u"Based on your 5 most recent eligible conversations. Read on this computer by the on-device model."_s;
    }

    void statusTexts()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, signedIn);
        QFETCH(YourStyleState, state);
        QFETCH(QString, text);
        QCOMPARE(YourStyleCard::statusText(enabled, signedIn, state), text);
    }

    void supportTexts_data()
    {
        QTest::addColumn<int>("conversations");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("text");
        QTest::newRow("said, one") << 1 << u"statement"_s << u"from what you said (1 conversation)."_s;
        // Zero takes the plural, so only exactly 1 gives "conversation".
        QTest::newRow("reactions, none") << 0 << u"feedback"_s << u"from your reactions in 0 conversations."_s;
        QTest::newRow("asked, three") << 3 << u"observation"_s << u"from what you asked for in 3 conversations."_s;
    }

    void supportTexts()
    {
        QFETCH(int, conversations);
        QFETCH(QString, basis);
        QFETCH(QString, text);
        QCOMPARE(YourStyleCard::supportText({ conversations, basis }), text);
    }

    void rowsMenusAndTopics()
    {
        TasteHolder taste;
        taste.state = readyState({});
        YourStyleCard card(taste.port(), m_settings.get());
        // No profile: defaults, no topics, the preview's fallback.
        QVariantMap wording = card.mainRows().first().toMap();
        QCOMPARE(wording.value(u"title"_s).toString(), u"Wording"_s);
        QCOMPARE(wording.value(u"status"_s).toString(), u"Not learned yet. Quorvel uses its default."_s);
        QCOMPARE(wording.value(u"label"_s).toString(), u"Default"_s);
        QVERIFY(card.topicsText().isEmpty());
        QCOMPARE(card.previewText(), u"Nothing yet. Answers use Quorvel's default style."_s);

        taste.state.hasProfile = true;
        taste.state.learnedDefaults.insert(u"tone"_s, u"casual"_s);
        taste.state.support.insert(u"tone"_s, { 1, u"statement"_s });
        taste.state.fluentTopics = { u"Rust"_s, u"SQL"_s };
        // The state was changed behind the card's back and no refresh was called, so the card must
        // read it through the port each time.
        QCOMPARE(card.topicsText(), u"Fluent in Rust, SQL. From what you said about yourself; deleting the conversation removes it."_s);
        taste.state.newTopics = { u"Go"_s };
        QVERIFY(card.topicsText().startsWith(u"Fluent in Rust, SQL \u00B7 New to Go."_s));
        // Rows are found by position: wording is at 0 and tone at 3, so reordering the card's rows
        // means changing these numbers.
        QVariantMap tone = card.mainRows().at(3).toMap();
        QCOMPARE(tone.value(u"status"_s).toString(), u"Learned from what you said (1 conversation)."_s);
        QCOMPARE(tone.value(u"label"_s).toString(), u"Casual"_s);
        // A learned value carries no checkmark; "Learn automatically" does.
        QVariantList items = tone.value(u"items"_s).toList();
        // Item 0 is "Learn automatically", the last one, at 4, is "no preference", and the values
        // lie between them.
        QCOMPARE(items.size(), 5);
        QVERIFY(items.at(0).toMap().value(u"checked"_s).toBool());
        QVERIFY(!items.at(1).toMap().value(u"checked"_s).toBool());

        // Choosing no preference is a pin too: the learned "casual" still exists but is no longer
        // used, so the label falls back to Default.
        card.choose(u"tone"_s, u"noPreference"_s);
        tone = card.mainRows().at(3).toMap();
        QCOMPARE(tone.value(u"status"_s).toString(), u"Off, set by you."_s);
        QCOMPARE(tone.value(u"label"_s).toString(), u"Default"_s);
        items = tone.value(u"items"_s).toList();
        QVERIFY(!items.at(0).toMap().value(u"checked"_s).toBool());
        QVERIFY(items.at(4).toMap().value(u"checked"_s).toBool());
        card.choose(u"tone"_s, u"formal"_s);
        // The stored value and the shown word differ: "formal" appears as "Professional".
        QCOMPARE(card.mainRows().at(3).toMap().value(u"label"_s).toString(), u"Professional"_s);
        // An empty choice removes the pin, and the learned value, untouched by the pins, shows
        // again.
        card.choose(u"tone"_s, QString());
        QCOMPARE(card.mainRows().at(3).toMap().value(u"label"_s).toString(), u"Casual"_s);
        QCOMPARE(card.formattingRows().size(), 5);
    }

    void recentChangesAndUndo()
    {
        TasteHolder taste;
        taste.state = readyState({});
        // Seven changes, newest first, from 10 down to 4 December, with tone at even and length at
        // odd places. Change 0 has no former value, and change 1 has neither a new value nor a
        // basis, as when support is lost.
        for (int i = 0; i < 7; ++i) {
            taste.state.changes.append({ QDate(2026, 12, 10 - i), i % 2 ? u"length"_s : u"tone"_s,
                i == 0 ? std::nullopt : std::optional(u"casual"_s), i == 1 ? std::nullopt : std::optional(u"formal"_s),
                i + 1, i == 1 ? std::nullopt : std::optional(u"feedback"_s) });
        }
        YourStyleCard card(taste.port(), m_settings.get());
        QVariantList rows = card.recentChanges();
        // Only the newest five of the seven are shown.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(0).toMap().value(u"summary"_s).toString(), u"Tone: Default \u2192 Professional"_s);
        QVERIFY(rows.at(0).toMap().value(u"detail"_s).toString().endsWith(u" \u00B7 Learned from your reactions in 1 conversation."_s));
        QVERIFY(rows.at(1).toMap().value(u"detail"_s).toString().endsWith(u" \u00B7 No longer enough support"_s));
        QCOMPARE(rows.at(1).toMap().value(u"help"_s).toString(), u"Keep length as it was before this change"_s);
        // Remembered before the undo: with change 0 gone, the one at place 5 moves to place 4 and
        // becomes the last visible row.
        const QString sixth = YourStyleCard::changeSummary(taste.state.changes.at(5));
        // Undo of a change without a former value leaves the dimension off, set by the user.
        card.undoChange(0);
        QCOMPARE(YourStyleCard::rowStatus(u"tone"_s, taste.state), u"Off, set by you."_s);
        rows = card.recentChanges();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(4).toMap().value(u"summary"_s).toString(), sixth);
    }

    void switchAndConfirmations()
    {
        TasteHolder taste;
        taste.state = readyState({});
        taste.state.pins.insert(u"tone"_s, u"casual"_s);
        taste.state.support.insert(u"length"_s, { 3, u"observation"_s });
        YourStyleCard card(taste.port(), m_settings.get());
        // The settings are fresh, so learning is on by default.
        QVERIFY(card.enabled() && card.showsDetails());

        // Nobody signed in: only the header with its sentence.
        taste.signedIn = false;
        // The test calls this after each change of the sign-in answer, so that the card takes it
        // up.
        card.appear();
        QVERIFY(!card.showsDetails());
        QCOMPARE(card.statusText(), u"Sign in to use."_s);
        taste.signedIn = true;
        card.appear();

        // Reset keeps the pins and forgets what was learned.
        card.setShowResetConfirm(true);
        card.confirmReset();
        QCOMPARE(taste.resets, 1);
        // The pin on tone is still there after the reset, so its status still names the user's own
        // choice.
        QCOMPARE(YourStyleCard::rowStatus(u"tone"_s, card.state()), u"Set by you."_s);
        QCOMPARE(YourStyleCard::rowStatus(u"length"_s, card.state()), u"Not learned yet. Quorvel uses its default."_s);

        // Turning off asks first; Cancel keeps everything.
        card.setEnabledRequested(false);
        QVERIFY(card.showDisableConfirm());
        // The request only opens the question; the stored switch must not change before the user
        // confirms.
        QVERIFY(m_settings->value(SettingsKeys::intelligenceTasteEnabled));
        card.setShowDisableConfirm(false);
        // The cancelled request must not have deleted anything; the count reaches 1 only after
        // confirmDisable().
        QCOMPARE(taste.deletes, 0);
        card.setEnabledRequested(false);
        card.confirmDisable();
        QVERIFY(!m_settings->value(SettingsKeys::intelligenceTasteEnabled));
        QCOMPARE(taste.deletes, 1);
        QVERIFY(card.state().pins.isEmpty());
        QCOMPARE(card.statusText(), u"Off. Quorvel answers everyone in its default style."_s);
        // Turning on needs no confirmation, so the setting changes at once.
        card.setEnabledRequested(true);
        QVERIFY(m_settings->value(SettingsKeys::intelligenceTasteEnabled));
    }
};

QTEST_GUILESS_MAIN(YourStyleCardTest)
#include "yourstylecardtest.moc"
