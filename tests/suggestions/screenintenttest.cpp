// The keyword pass: rule order, vocabularies, scores and texts; and the one-pass address and file
// location scans, compared with the expressions they stand for on seeded random texts.
#include "suggestions/ScreenIntentLogic.h"

#include <QtCore/QLocale>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Kind = DetectedIntent::Kind;

namespace {

// By default the field is empty, optional and enabled, which is the kind a form is counted by. The
// fixtures state only what differs.
ScreenField field(ScreenField::Kind kind, const QString &value = {}, bool required = false, bool enabled = true)
{
    ScreenField f;
    f.kind = kind;
    f.label = u"Field"_s;
    f.value = value;
    f.isRequired = required;
    f.isEnabled = enabled;
    return f;
}

// Gives count words with count - 1 separators between them, so the separator alone decides how
// many words the pass sees.
QString words(int count, const QString &separator = u" "_s)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(u"lorem"_s);
    return list.join(separator);
}

CapturedContext screen(const QString &app, const QString &text)
{
    CapturedContext context = CapturedContext::empty(app);
    context.ocrText = text;
    return context;
}

} // namespace

// Most cases run through the table in pass_data(), where a row gives application, text and form
// fixture and names the expected kind, with an empty kind for no intent. Neighbouring rows often
// differ in one condition and so mark the edge of a rule. The remaining tests cover the intent
// record, the rounding of counts and the two text scans.
class ScreenIntentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Word counts are grouped by the default locale, so "1,000" in the rows below depends on this.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void recordOperations()
    {
        QCOMPARE(DetectedIntent::allKinds().size(), 7);
        for (const Kind kind : DetectedIntent::allKinds()) {
            // Raw values must survive the way there and back, because they also serve as the
            // intent's id.
            QCOMPARE(DetectedIntent::kindFromRawValue(DetectedIntent::rawValue(kind)), std::optional(kind));
            const DetectedIntent standard = DetectedIntent::defaultIntent(kind);
            QCOMPARE(standard.id(), DetectedIntent::rawValue(kind));
            QVERIFY(!standard.sourceApp && !standard.detail);
            QCOMPARE(standard.consequence, DetectedIntent::Consequence::safe);
        }
        QCOMPARE(DetectedIntent::rawValue(DetectedIntent::allKinds().last()), u"form"_s);
        // The lookup is exact: a capital letter or another spelling gives no kind instead of a
        // near match.
        QVERIFY(!DetectedIntent::kindFromRawValue(u"Error"_s));
        QVERIFY(!DetectedIntent::kindFromRawValue(u"e-mail"_s));
        QVERIFY(DetectedIntent::defaultIntent(Kind::error).prompt.contains(u"fix \u2014 the exact"_s));
        QVERIFY(DetectedIntent::defaultIntent(Kind::form).prompt.contains(u"\"\u2014 needs your input\""_s));
        const DetectedIntent named = DetectedIntent::defaultIntent(Kind::chat).withSourceApp(u"  Slack\n"_s);
        QCOMPARE(named.sourceApp, std::optional<QString>(u"Slack"_s));
        // A name of nothing but white space clears the source, even where one was set before.
        QVERIFY(!named.withSourceApp(u" \n\t"_s).sourceApp);
        QCOMPARE(named.withSourceApp(u"Slack"_s).label, u"Reply to this conversation"_s);
    }

    void pass_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("structure"); // 0 none, else a fixture number below
        QTest::addColumn<QString>("kind"); // empty: nothing
        QTest::addColumn<QString>("detail");

        const QString form = u"Sign up for the newsletter"_s;
        // Fixture 1 is a valid form, as the next row shows, so the blank text alone must stop the
        // pass before any form is considered.
        QTest::newRow("blank text, form present") << u"Browser"_s << u"  \n \r\n "_s << 1 << QString() << QString();
        QTest::newRow("form, one required") << u"Browser"_s << form << 1 << u"form"_s << u"3 empty fields \u00B7 1 required"_s;
        QTest::newRow("form, submit, none required") << u"Browser"_s << form << 2 << u"form"_s << u"3 empty fields"_s;
        QTest::newRow("form without submit or required") << u"Browser"_s << form << 3 << QString() << QString();
        // Both empty fields are required and there is a Send button, so only the number of empty
        // fields can be the reason for finding nothing.
        QTest::newRow("two empty fields, all required") << u"Browser"_s << form << 4 << QString() << QString();
        QTest::newRow("disabled and non-text fields do not count") << u"Browser"_s << form << 5 << QString() << QString();
        // The text alone would give an error in a terminal. The form is looked at first and wins.
        QTest::newRow("form wins over an error") << u"Terminal"_s << u"error: TypeError"_s << 2 << u"form"_s
                                                 << u"3 empty fields"_s;

        // In a browser the phrase is too weak alone. The next rows show what makes up for it: a
        // file location in the text, or a terminal as the application.
        QTest::newRow("browser, build failed only") << u"Firefox"_s << u"the build failed again"_s << 0 << QString() << QString();
        QTest::newRow("browser, build failed at main.c:42") << u"Firefox"_s << u"build failed at main.c:42"_s << 0
                                                            << u"error"_s << QString();
        QTest::newRow("terminal, build failed") << u"Terminal"_s << u"the build failed again"_s << 0 << u"error"_s << QString();
        QTest::newRow("type error anywhere") << u"Preview"_s << u"TYPEERROR: x is not a function"_s << 0 << u"error"_s << QString();
        // A location in an editor is still no error while the text has no error phrase.
        QTest::newRow("location and editor alone") << u"Code"_s << u"see main.c:42 for it"_s << 0 << QString() << QString();

        QTest::newRow("chat reply") << u"Slack"_s << u"click reply to answer"_s << 0 << u"chat"_s << QString();
        // Two addresses take a chat application out of the chat rule, and without a subject line
        // they are not enough for an email either. The next row adds the subject and becomes one.
        QTest::newRow("chat with two addresses") << u"Slack"_s << u"reply to a@b.com and c@d.org"_s << 0 << QString()
                                                 << QString();
        QTest::newRow("chat with two addresses and subject") << u"Slack"_s << u"reply Subject: a@b.com c@d.org"_s << 0
                                                             << u"email"_s << QString();
        QTest::newRow("timeline counts as chat") << u"Timeline Tool"_s << u"is typing\u2026"_s << 0 << u"chat"_s << QString();
        // The application fits both chat and meeting, and the text has phrases for both, so this
        // row fixes the order of the rules. The next row drops the chat phrase and falls through
        // to meeting.
        QTest::newRow("teams: chat wins by order") << u"Microsoft Teams"_s << u"meeting agenda, reply"_s << 0 << u"chat"_s
                                                   << QString();
        QTest::newRow("teams without chat phrase: meeting") << u"Microsoft Teams"_s << u"the agenda"_s << 0 << u"meeting"_s
                                                            << QString();

        // One address with a subject is not enough outside a mail application; the next row needs
        // the second one.
        QTest::newRow("subject and one address") << u"Editor"_s << u"SUBJECT: hi from a@b.com"_s << 0 << QString() << QString();
        QTest::newRow("subject and two addresses") << u"Editor"_s << u"Subject: hi a@b.com c@d.org"_s << 0 << u"email"_s
                                                   << QString();
        QTest::newRow("mail app and inbox") << u"Thunderbird"_s << u"Inbox"_s << 0 << u"email"_s << QString();

        QTest::newRow("meeting phrases") << u"Editor"_s << u"RSVP: accept or decline"_s << 0 << u"meeting"_s << QString();
        QTest::newRow("code phrases") << u"Editor"_s << u"def main(): return x; import os"_s << 0 << u"code"_s << QString();
        QTest::newRow("code app and one phrase") << u"Neovim"_s << u"struct point"_s << 0 << u"code"_s << QString();
        // Repeats of one phrase count once. Otherwise ten times "def " would pass for code, which
        // outside a code application takes several different phrases.
        QTest::newRow("one phrase ten times") << u"Editor"_s << u"def def def def def def def def def def "_s << 0
                                              << QString() << QString();

        QTest::newRow("150 words in a browser") << u"Firefox"_s << words(150) << 0 << u"document"_s
                                                << u"About 150 words on screen"_s;
        // The lowest count that makes a document in a browser; 79 in a later row gives nothing.
        // The shown number is rounded down, so 80 becomes 75.
        QTest::newRow("80 words in a browser") << u"Firefox"_s << words(80) << 0 << u"document"_s
                                               << u"About 75 words on screen"_s;
        QTest::newRow("79 words in a browser") << u"Firefox"_s << words(79) << 0 << QString() << QString();
        QTest::newRow("150 words elsewhere") << u"Calculator"_s << words(150) << 0 << QString() << QString();
        // The application counts as one for reading, since 90 words in Calculator would give
        // nothing. The pairs of CR and LF must not add empty words either: 90 words and 89 empty
        // ones would make 179 and read as about 175.
        QTest::newRow("password manager reads") << u"Password Vault"_s << words(90, u"\r\n"_s) << 0 << u"document"_s
                                                << u"About 75 words on screen"_s;
        QTest::newRow("1234 words anywhere") << u"Calculator"_s << words(1234) << 0 << u"document"_s
                                             << u"About 1,000 words on screen"_s;
        // Joined by tabs, the 500 words are a single word to the counter, far too few for a
        // document.
        QTest::newRow("tabs do not separate") << u"Calculator"_s << words(500, u"\t"_s) << 0 << QString() << QString();
        // The text has 80 + 80 = 160 words, shown as 150. If U+2028 or the vertical tab did not
        // separate, one half would shrink to a single word and leave about 81, too few for this
        // application.
        QTest::newRow("separators of every kind") << u"Calculator"_s
                                                  << words(80, u"\u2028"_s) + u"\u0085"_s + words(80, u"\v"_s) << 0
                                                  << u"document"_s << u"About 150 words on screen"_s;
    }

    void pass()
    {
        QFETCH(QString, app);
        QFETCH(QString, text);
        QFETCH(int, structure);
        QFETCH(QString, kind);
        QFETCH(QString, detail);

        std::optional<ScreenStructure> read;
        if (structure) {
            ScreenStructure s;
            s.appName = app;
            using F = ScreenField::Kind;
            switch (structure) {
            case 1:
                // Three fields count as empty, one of them required: a value of spaces is still
                // empty, and a combo box counts like a text field. One required field is enough
                // here without a submit button.
                s.fields = { field(F::text), field(F::textArea, u"  "_s, true), field(F::comboBox) };
                break;
            case 2:
                // The filled field stays out of the count, so the detail says 3 and, with nothing
                // required, leaves out the second part.
                s.fields = { field(F::text), field(F::text), field(F::text), field(F::text, u"filled"_s) };
                s.actionButtons = { u"Submit"_s };
                break;
            case 3:
                // The same three empty fields as in fixture 2, but with neither a button nor a
                // required field to mark them as a form to send.
                s.fields = { field(F::text), field(F::text), field(F::text) };
                break;
            case 4:
                // The third field is required but filled, which leaves two empty ones.
                s.fields = { field(F::text, {}, true), field(F::text, {}, true), field(F::text, u"x"_s, true) };
                s.actionButtons = { u"Send"_s };
                break;
            case 5:
                // Seven fields, of which only the first two count: the third is disabled and the
                // rest take no typed text. Were any one of them counted, the Send button would
                // complete the form.
                s.fields = { field(F::text), field(F::text), field(F::text, {}, false, false), field(F::checkBox),
                    field(F::radioButton), field(F::popUpButton), field(F::fileAttach) };
                s.actionButtons = { u"Send"_s };
                break;
            }
            read = s;
        }
        const std::optional<DetectedIntent> intent = ScreenIntentLogic::detectScreenIntent(screen(app, text), read);
        // Rows without a kind end here. On failure the message names the intent that was found.
        if (kind.isEmpty()) {
            QVERIFY2(!intent, qPrintable(intent ? intent->id() : QString()));
            return;
        }
        QVERIFY(intent);
        QCOMPARE(intent->id(), kind);
        // Detection may fill in the source and the detail only. Label, prompt and consequence have
        // to stay those of the kind.
        const DetectedIntent standard = DetectedIntent::defaultIntent(intent->kind);
        QCOMPARE(intent->label, standard.label);
        QCOMPARE(intent->prompt, standard.prompt);
        QCOMPARE(intent->consequence, DetectedIntent::Consequence::safe);
        QCOMPARE(intent->sourceApp, std::optional<QString>(app));
        QCOMPARE(intent->detail.value_or(QString()), detail);
    }

    void nothingWithoutContextAndBlankAppName()
    {
        QVERIFY(!ScreenIntentLogic::detectScreenIntent(std::nullopt, std::nullopt));
        const auto intent = ScreenIntentLogic::detectScreenIntent(screen(u"  "_s, words(200)), std::nullopt);
        QVERIFY(intent);
        // The 200 words still make a document, but the blank name is left unset instead of being
        // shown as spaces.
        QVERIFY(!intent->sourceApp);
    }

    void approximateCounts_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("approximate");
        // The rows fit rounding down in steps that grow with the count: 25 below 200, 100 below
        // 1000 and 1000 from there on. So 199 gives 7 * 25 = 175 and 12345 gives 12000. Each pair
        // of neighbours sits on either side of a change of step.
        QTest::newRow("199") << 199 << 175;
        QTest::newRow("200") << 200 << 200;
        QTest::newRow("999") << 999 << 900;
        QTest::newRow("1000") << 1000 << 1000;
        QTest::newRow("12345") << 12345 << 12000;
    }
    void approximateCounts()
    {
        QFETCH(int, words);
        QFETCH(int, approximate);
        QCOMPARE(ScreenIntentLogic::approximateWordCount(words), approximate);
    }

    void groupingFollowsTheLocale()
    {
        QCOMPARE(ScreenIntentLogic::wordCountDetail(12345, QLocale(QLocale::German)), u"About 12.000 words on screen"_s);
        // Field counts are written without grouping, unlike word counts: 1200 stays 1200.
        QCOMPARE(ScreenIntentLogic::formDetail(1200, 1000), u"1200 empty fields \u00B7 1000 required"_s);
    }

    // The one-pass scans give what the expressions give, on short random texts of the characters
    // that matter to them.
    void scansAgreeWithTheExpressions()
    {
        // With case ignored under Unicode rules, U+017F matches S and U+212A matches K, so both
        // count as letters of an address. The location expression does not ignore case and takes
        // them only where \w stands.
        const QRegularExpression address(u"[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}"_s,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpression location(
            u"[\\w./-]+\\.[a-zA-Z]{1,4}:[0-9]+(:[0-9]+)?"_s, QRegularExpression::UseUnicodePropertiesOption);
        QVERIFY(address.isValid() && location.isValid());
        // Chosen so that short texts often come close to a match: letters, digits and the joining
        // signs of both forms, letters outside ASCII, the two that fold to ASCII ones, and a few
        // characters that break a match.
        const QString alphabet = u"aZk.@-_%+:/ 19\u00E9\u0416\u4E2D\u017F\u212A\n!"_s;
        // The fixed seed makes each run test the same texts, so a failure can be repeated.
        QRandomGenerator random(20261219);
        for (int round = 0; round < 40000; ++round) {
            // The upper bound is excluded, so lengths run from 1 to 23.
            const int length = int(random.bounded(1, 24));
            QString text;
            for (int i = 0; i < length; ++i)
                text += alphabet.at(int(random.bounded(alphabet.size())));
            int expected = 0;
            // The expression takes matches from left to right without overlap, and the scan has to
            // count the same way.
            for (auto it = address.globalMatch(text); it.hasNext(); it.next())
                ++expected;
            QVERIFY2(ScreenIntentLogic::emailAddressCount(text) == expected, qPrintable(text));
            QVERIFY2(ScreenIntentLogic::hasFileLocation(text) == location.match(text).hasMatch(), qPrintable(text));
        }
        // A supplementary-plane letter counts as a name character.
        QVERIFY(ScreenIntentLogic::hasFileLocation(u"\U0001D400.rs:3"_s));
    }
};

QTEST_GUILESS_MAIN(ScreenIntentTest)
#include "screenintenttest.moc"
