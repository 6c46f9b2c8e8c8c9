// The on-device second opinion: what is asked, what the model sees, the cache and its eviction,
// shared calls for one screen, failures, and one answer through the real local model.
#include "suggestions/IntentRefiner.h"

#include "ScriptedOnDeviceModel.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Kind = DetectedIntent::Kind;
using Outcome = IntentRefiner::Outcome;

// Tests the refinement of a keyword intent by an on-device model, first the pure functions of
// IntentRefinerLogic through data tables, then IntentRefiner itself against a scripted model. The
// refiner tests that expect or rule out model calls create the ScriptedOnDeviceModel first, since
// its constructor installs it as the shared model, and count the calls it recorded. Settings carry
// the flag saying the local model is installed, without which nothing is asked. An absent outcome
// means no opinion, while an outcome marked declined is the model's own "none"; the tests keep the
// two apart.
Q_DECLARE_METATYPE(IntentRefinement)
Q_DECLARE_METATYPE(TurnIntentSource::Refinement)

namespace {

// The words are separated by single spaces, so wordsOf(3) is "word0 word1 word2" and the count is
// exact for the threshold rows.
QString wordsOf(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(u"word%1"_s.arg(i));
    return words.join(u' ');
}

CapturedContext screen(const QString &text, const QString &app = u"Mail"_s)
{
    CapturedContext context = CapturedContext::empty(app);
    context.ocrText = text;
    return context;
}

// The defaults describe an enabled text field, the sort that reaches the prompt; tests change one
// of them to get a field that is left out.
ScreenField labelled(const QString &label, ScreenField::Kind kind = ScreenField::Kind::text, bool enabled = true)
{
    ScreenField field;
    field.label = label;
    field.kind = kind;
    field.isEnabled = enabled;
    return field;
}

// Blocks in an event loop until the refiner has answered. It must not be used while the scripted
// model's gate is closed, because nothing would then open the gate.
std::optional<Outcome> refineNow(IntentRefiner &refiner, std::optional<DetectedIntent> detected,
    const CapturedContext &context, std::optional<ScreenStructure> structure = std::nullopt)
{
    return QCoro::waitFor(refiner.refine(std::move(detected), context, std::move(structure)));
}

} // namespace

class IntentRefinerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after the directory, so the settings object is destroyed before the directory
    // holding its file is removed.
    std::unique_ptr<Settings> m_settings;

private Q_SLOTS:
    // Runs before each test function and each data row. The file is named after the function, so
    // functions do not share one, and the flag is set again every time because one test removes
    // it.
    void init()
    {
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"settings-%1.json"_s.arg(QString::fromLatin1(QTest::currentTestFunction()))));
        m_settings->setValue(SettingsKeys::localLLMInstalled, true);
    }

    void shouldRefine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // -1: no keyword intent
        QTest::addColumn<bool>("expected");
        // A form intent is refused however much text there is.
        QTest::newRow("form never") << wordsOf(100) << int(Kind::form) << false;
        // With a keyword intent of another kind a single word is enough; the word count matters
        // only when there is none.
        QTest::newRow("any other kind") << u"x"_s << int(Kind::chat) << true;
        QTest::newRow("24 words") << wordsOf(24) << -1 << false;
        QTest::newRow("25 words") << wordsOf(25) << -1 << true;
        // Thirteen words split by tabs, a line separator, then twelve more make exactly 25. If the
        // tabs did not separate, the count would be 13; if the line separator did not, 24.
        QTest::newRow("tabs and breaks separate") << wordsOf(13).replace(u' ', u'\t') + u"\u2028"_s + wordsOf(12) << -1
                                                  << true;
    }
    void shouldRefine()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, expected);
        // The sign is tested before the cast, since -1 is no valid kind.
        const std::optional<DetectedIntent> detected
            = kind < 0 ? std::nullopt : std::optional(DetectedIntent::defaultIntent(Kind(kind)));
        QCOMPARE(IntentRefinerLogic::shouldRefine(text, detected), expected);
    }

    void promptScreenText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each line loses its outer blanks and empty lines go, but the space inside "b c" stays.
        QTest::newRow("lines trimmed, empty dropped") << u"  a  \n\n \t \n\tb c\t\n"_s << u"a\nb c"_s;
        QTest::newRow("1000 stays") << QString(1000, u'x') << QString(1000, u'x');
        // The text has 700 + 1 + 300 characters, one over the limit. The first 700 and the last
        // 300 are kept, with an ellipsis on its own line in place of the "M".
        QTest::newRow("1001 is cut") << QString(700, u'a') + u"M"_s + QString(300, u'z')
                                     << QString(700, u'a') + u"\n\u2026\n"_s + QString(300, u'z');
        // Counted in user-perceived characters: an accented letter of two code units counts once.
        QTest::newRow("graphemes") << QString(700, u'a') + u"e\u0301"_s.repeated(301)
                                   << QString(700, u'a') + u"\n\u2026\n"_s + u"e\u0301"_s.repeated(300);
    }
    void promptScreenText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(IntentRefinerLogic::promptScreenText(text), expected);
    }

    void cacheKey()
    {
        // Both texts have 1012 characters and differ only within the 12 in the middle, which the
        // shortened screen text leaves out. The model would see the same thing for both, so they
        // share a key.
        const QString a = QString(700, u'a') + u"first middle"_s + QString(300, u'z');
        const QString b = QString(700, u'a') + u"other middle"_s + QString(300, u'z');
        QCOMPARE(IntentRefinerLogic::cacheKey(u"Mail"_s, a, Kind::email), IntentRefinerLogic::cacheKey(u"Mail"_s, b, Kind::email));
        // The key joins application, keyword kind and shortened text with U+0001, and "-" stands
        // for no kind.
        QCOMPARE(IntentRefinerLogic::cacheKey(u"Mail"_s, u" hi \n"_s, std::nullopt), u"Mail\u0001-\u0001hi"_s);
        // The keyword guess is written into the prompt, so an answer for one guess must not serve
        // another.
        QVERIFY(IntentRefinerLogic::cacheKey(u"Mail"_s, u"hi"_s, Kind::chat) != IntentRefinerLogic::cacheKey(u"Mail"_s, u"hi"_s, Kind::email));
    }

    void prompt()
    {
        // The limit applies before empty labels are dropped: the first eight are taken, the empty
        // one goes and seven remain, so "ninth" does not move up. The buttons follow the same rule
        // with a limit of three, which leaves Send and Cancel without "Fourth".
        const QStringList labels { u""_s, u"Name"_s, u"Email"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"ninth"_s };
        const QString prompt = IntentRefinerLogic::refinementPrompt(u"Firefox"_s, u"example.com"_s, u"Hello\n\n there"_s,
            labels, { u"Send"_s, u""_s, u"Cancel"_s, u"Fourth"_s }, Kind::email);
        QVERIFY(prompt.startsWith(u"You look at what is on the user's screen and name the one action worth offering "
                                  u"them.\n\nApp: Firefox \u2014 example.com\nInput fields: Name, Email, 3, 4, 5, 6, 7\n"
                                  u"Buttons: Send, Cancel\nA quick keyword pass guessed this is: email. Correct it if "
                                  u"it's wrong.\n\nOn screen:\n<<<\nHello\nthere\n>>>\n\n"_s));
        QVERIFY(prompt.contains(u"kind|label|subject\n\nkind \u2014 exactly one of: error, chat, email, meeting, code, "
                                u"document, none\nlabel \u2014 the offer"_s));
        QVERIFY(prompt.contains(u"like \"this conversation\", \"this page\", or \"this email\".\nsubject"_s));
        QVERIFY(prompt.endsWith(u"would just be noise.\n\nAnswer:"_s));

        // Parts without content leave no trace: no dash after the application, no lines for fields
        // or buttons and no sentence about a keyword guess.
        const QString bare = IntentRefinerLogic::refinementPrompt(u"Mail"_s, u""_s, u"x"_s, { u""_s }, {}, std::nullopt);
        QVERIFY(bare.contains(u"App: Mail\n\nOn screen:"_s));
        QVERIFY(!bare.contains(u"keyword pass"_s));
    }

    void makeOutcome_data()
    {
        QTest::addColumn<IntentRefinement>("refinement");
        QTest::addColumn<int>("keyword"); // -1: none
        QTest::addColumn<QString>("app");
        QTest::addColumn<Outcome>("expected");

        DetectedIntent keywordError = DetectedIntent::defaultIntent(Kind::error);
        keywordError.detail = u"from the pass"_s;
        DetectedIntent onKeyword = keywordError;
        onKeyword.label = u"Fix the missing semicolon in main.c"_s;
        onKeyword.detail = u"Build log of main.c"_s;
        // The subject is used twice, as the detail of the intent and as a sentence added to its
        // prompt.
        onKeyword.prompt += u"\n\nFor context, what's on screen is about: \"Build log of main.c\"."_s;
        onKeyword.sourceApp = u"Terminal"_s;
        // The application name arrives with blanks around it and is expected trimmed.
        QTest::newRow("same kind builds on the keyword intent")
            << IntentRefinement { Kind::error, u"Fix the missing semicolon in main.c"_s, u"Build log of main.c"_s }
            << int(Kind::error) << u" Terminal "_s << Outcome { false, onKeyword };

        // When the model disagrees on the kind, nothing of the keyword intent survives, not even
        // its detail. Without a subject the default prompt stays as it is.
        DetectedIntent otherKind = DetectedIntent::defaultIntent(Kind::chat);
        otherKind.label = u"Answer Kim"_s;
        otherKind.sourceApp = u"Terminal"_s;
        QTest::newRow("other kind builds on the default") << IntentRefinement { Kind::chat, u"Answer Kim"_s, std::nullopt }
                                                          << int(Kind::error) << u"Terminal"_s << Outcome { false, otherKind };

        // Without a label the default one stays, and an application name of blanks only leaves the
        // source application unset by the refinement.
        DetectedIntent focusOnly = DetectedIntent::defaultIntent(Kind::document);
        focusOnly.detail = u"Q3 report"_s;
        focusOnly.prompt += u"\n\nFor context, what's on screen is about: \"Q3 report\"."_s;
        QTest::newRow("focus only, blank app") << IntentRefinement { Kind::document, std::nullopt, u"Q3 report"_s } << -1
                                               << u" \n"_s << Outcome { false, focusOnly };
        // A refinement without a kind is a decline and carries no intent, even though the keyword
        // pass had found one.
        QTest::newRow("decline") << IntentRefinement {} << int(Kind::code) << u"Terminal"_s << Outcome { true, std::nullopt };
    }
    void makeOutcome()
    {
        QFETCH(IntentRefinement, refinement);
        QFETCH(int, keyword);
        QFETCH(QString, app);
        QFETCH(Outcome, expected);
        std::optional<DetectedIntent> detected;
        if (keyword >= 0) {
            detected = DetectedIntent::defaultIntent(Kind(keyword));
            // Gives the keyword intent a detail of its own, so that the rows show it being
            // replaced by the subject or left behind with the other kind.
            if (Kind(keyword) == Kind::error)
                detected->detail = u"from the pass"_s;
        }
        const Outcome outcome = IntentRefinerLogic::makeOutcome(refinement, detected, app);
        QCOMPARE(outcome.declined, expected.declined);
        QVERIFY(outcome == expected);
    }

    void notInstalledOrNotEligibleAsksNothing()
    {
        ScriptedOnDeviceModel model;
        IntentRefiner refiner(m_settings.get());
        // This screen would qualify, so the refusal comes from the missing flag alone. The flag is
        // put back afterwards so that the next two refusals come from the eligibility rules.
        m_settings->remove(SettingsKeys::localLLMInstalled);
        QVERIFY(!refineNow(refiner, DetectedIntent::defaultIntent(Kind::chat), screen(wordsOf(40))));
        m_settings->setValue(SettingsKeys::localLLMInstalled, true);
        QVERIFY(!refineNow(refiner, DetectedIntent::defaultIntent(Kind::form), screen(wordsOf(40))));
        QVERIFY(!refineNow(refiner, std::nullopt, screen(wordsOf(24))));
        QCOMPARE(model.calls.size(), 0);
        // A refusal is not remembered, so the same screen can still be asked about once the
        // conditions change.
        QVERIFY(refiner.cachedKeys().isEmpty());
    }

    void asksOnceAndRemembers()
    {
        ScriptedOnDeviceModel model;
        model.answers = { u"email|Reply to Dana about the invoice|Invoice question"_s };
        IntentRefiner refiner(m_settings.get());
        ScreenStructure structure;
        // Only "To" may reach the prompt: the second field is disabled and the third is a check
        // box.
        structure.fields = { labelled(u"To"_s), labelled(u"Off"_s, ScreenField::Kind::text, false),
            labelled(u"Agree"_s, ScreenField::Kind::checkBox) };
        structure.actionButtons = { u"Send"_s };
        // Without a keyword intent, 25 words is the smallest screen that gets asked about.
        const auto first = refineNow(refiner, std::nullopt, screen(wordsOf(25)), structure);
        QVERIFY(first && !first->declined && first->intent);
        QCOMPARE(first->intent->label, u"Reply to Dana about the invoice"_s);
        QCOMPARE(first->intent->sourceApp, std::optional<QString>(u"Mail"_s));
        QCOMPARE(model.calls.size(), 1);
        QCOMPARE(model.calls.first().maxTokens, 96);
        QCOMPARE(model.calls.first().temperature, 0.0f);
        QVERIFY(model.calls.first().prompt.contains(u"\nInput fields: To\nButtons: Send\n\nOn screen:"_s));
        QVERIFY(!model.calls.first().prompt.contains(u"keyword pass"_s));
        // The same screen again, structure or not: the remembered answer, no call.
        QCOMPARE(refineNow(refiner, std::nullopt, screen(wordsOf(25))), first);
        QCOMPARE(model.calls.size(), 1);
    }

    void failuresAreRememberedAsNoOpinion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("model fails") << u"!fail"_s << u"Intent refinement: local model unavailable."_s;
        QTest::newRow("garbage") << u"Sure! Here is my answer."_s
                                 << u"Intent refinement: unparseable answer, keeping keyword result."_s;
    }
    void failuresAreRememberedAsNoOpinion()
    {
        QFETCH(QString, answer);
        QFETCH(QString, logLine);
        ScriptedOnDeviceModel model;
        // The second answer is a valid one, so a repeated call would show up as an outcome and not
        // just in the count.
        model.answers = { answer, u"chat|Answer Kim|lunch"_s };
        IntentRefiner refiner(m_settings.get());
        // The info category has to be on before the refiner logs, because QTest fails a test whose
        // expected message never arrives.
        QLoggingCategory::setFilterRules(u"tamsorvell.pravel.IntentRefiner.info=true"_s);
        QTest::ignoreMessage(QtInfoMsg, qPrintable(logLine));
        QVERIFY(!refineNow(refiner, DetectedIntent::defaultIntent(Kind::chat), screen(u"hello"_s)));
        // Cached: the second ask returns the absence without a call, though the model would answer now.
        QVERIFY(!refineNow(refiner, DetectedIntent::defaultIntent(Kind::chat), screen(u"hello"_s)));
        QCOMPARE(model.calls.size(), 1);
        QCOMPARE(refiner.cachedKeys().size(), 1);
    }

    void concurrentRequestsShareOneCall()
    {
        ScriptedOnDeviceModel model;
        model.answers = { u"none|none|none"_s };
        // The gate closes before the first request; otherwise the model would answer at once and
        // the second request would meet a finished answer, not a pending one.
        model.closeGate();
        IntentRefiner refiner(m_settings.get());
        const CapturedContext context = screen(u"a menu"_s);
        // The outer optional tells whether the callback has run, the inner one is the refiner's
        // answer.
        std::optional<std::optional<Outcome>> first;
        std::optional<std::optional<Outcome>> second;
        QCoro::connect(refiner.refine(DetectedIntent::defaultIntent(Kind::code), context, std::nullopt), &refiner_anchor,
            [&](std::optional<Outcome> r) { first = r; });
        QCoro::connect(refiner.refine(DetectedIntent::defaultIntent(Kind::code), context, std::nullopt), &refiner_anchor,
            [&](std::optional<Outcome> r) { second = r; });
        // Both requests are waiting now and the model was asked once, so the second joined the
        // first call.
        QCOMPARE(model.calls.size(), 1);
        model.openGate();
        // The waiting coroutines resume through the event loop, which this macro keeps running
        // until both callbacks have fired.
        QTRY_VERIFY(first && second);
        QCOMPARE(*first, std::optional(Outcome { true, std::nullopt }));
        QCOMPARE(*second, *first);
        QCOMPARE(model.calls.size(), 1);
        QCOMPARE(refiner.cachedKeys().size(), 1);
    }

    void evictsTheOldestOfSeventeen()
    {
        IntentRefiner refiner(m_settings.get());
        for (int i = 0; i < 16; ++i)
            refiner.store(std::nullopt, u"key%1"_s.arg(i));
        refiner.store(Outcome { true, std::nullopt }, u"key0"_s); // stored again: keeps its place
        QCOMPARE(refiner.cachedKeys().first(), u"key0"_s);
        // This is the seventeenth different key. The oldest by first insertion goes, which is key0
        // in spite of its second store.
        refiner.store(std::nullopt, u"key16"_s);
        QCOMPARE(refiner.cachedKeys().size(), 16);
        QCOMPARE(refiner.cachedKeys().first(), u"key1"_s);
        QVERIFY(!refiner.cached(u"key0"_s));
        // Starts out filled, so finding it empty afterwards proves that cached() wrote the stored
        // absence into it. The return value alone says whether the key is held.
        std::optional<Outcome> value = Outcome { true, std::nullopt };
        QVERIFY(refiner.cached(u"key5"_s, &value));
        QVERIFY(!value); // an absence is held as such
    }

private:
    QObject refiner_anchor;
};

QTEST_GUILESS_MAIN(IntentRefinerTest)
#include "intentrefinertest.moc"
