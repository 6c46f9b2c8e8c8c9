// The conversation takeaway: which conversations are asked about, which replies are accepted, the
// note's text, and whole runs over a real vault.
// test-timeout: 120
#include "vault/notes/TakeawayNote.h"

#include "NoteFixtures.h"

#include "base/settings/SettingsKeys.h"

#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using NoteFixtures::TestVault;
using TakeawayNote::Messages;

// Lets a whole conversation be a column of a test table.
Q_DECLARE_METATYPE(Messages)

namespace {

// Holds both the deciding phrase and the words that the replies below quote as evidence.
const QString decision = u"We decided to move the launch to May because the venue fell through."_s;

// Messages alternate, starting with the user. `assistantCharacters` is the total for the
// conversation, shared evenly and rounded down: 10 messages and 200 characters give five assistant
// replies of 40 each. The division is reached only at odd `i`, when `count` is at least 2, so it
// never divides by zero.
Messages conversation(int count, int assistantCharacters, const QString &userText = u"hello there"_s)
{
    Messages messages;
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0)
            messages.append({ u"user"_s, userText });
        else
            messages.append({ u"assistant"_s, u"a"_s.repeated(assistantCharacters / (count / 2)) });
    }
    return messages;
}

QList<MemoryRecordLogic::Source> sources()
{
    // The numbers are positions in the whole conversation, counted from 0. Position 1 is left out
    // because it belongs to the assistant.
    return { { 0, u"hi"_s, u"hi"_s }, { 2, decision, decision } };
}

// Builds the model's JSON reply. Nothing is escaped, so callers pass text already escaped for
// JSON, and `links` is a raw JSON array.
QString reply(const QString &takeaway, const QString &title, qint64 message, const QString &quote,
    const QString &links = u"[]"_s)
{
    return u"{\"title\": \"%1\", \"takeaway\": \"%2\", \"links\": %3, \"evidence\": {\"message\": %4, \"quote\": \"%5\"}}"_s
        .arg(title, takeaway, links)
        .arg(message)
        .arg(quote);
}

} // namespace

class TakeawayNoteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void picksCandidates_data()
    {
        QTest::addColumn<Messages>("messages");
        QTest::addColumn<bool>("candidate");
        QTest::newRow("three messages") << conversation(3, 400) << false;
        QTest::newRow("199 assistant characters") << conversation(4, 199, u"we went with it"_s) << false;
        // Ten messages are enough without a deciding phrase; the four-message rows need one.
        QTest::newRow("ten messages") << conversation(10, 200) << true;
        QTest::newRow("four without a phrase") << conversation(4, 200) << false;
        // The phrase is found in any letter case.
        QTest::newRow("four with a phrase") << conversation(4, 200, u"So We Went With the blue one"_s) << true;
    }
    void picksCandidates()
    {
        QFETCH(Messages, messages);
        QFETCH(bool, candidate);
        QCOMPARE(TakeawayNote::isCandidate(messages), candidate);
    }

    void checksReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("accepted");
        const QString quote = u"move the launch to May"_s;
        // The JSON object is picked out of the prose and the code fence around it.
        QTest::newRow("fenced, with prose") << u"Sure:\n```json\n"_s + reply(u"Moved the launch to May."_s, u"Launch date"_s, 2, quote) + u"\n```\nDone."_s << true;
        QTest::newRow("null") << u"{\"takeaway\": null}"_s << false;
        QTest::newRow("601 characters") << reply(u"x"_s.repeated(601), u"T"_s, 2, quote) << false;
        // The doubled backslash reaches the JSON as `\n`, which becomes a real line break only
        // when parsed.
        QTest::newRow("line break") << reply(u"a\\nb"_s, u"T"_s, 2, quote) << false;
        QTest::newRow("wiki link") << reply(u"See [[Plan]]"_s, u"T"_s, 2, quote) << false;
        QTest::newRow("vague") << reply(u"It moved for some reason."_s, u"T"_s, 2, quote) << false;
        QTest::newRow("title of 81") << reply(u"Moved."_s, u"t"_s.repeated(81), 2, quote) << false;
        // These 11 characters do occur in the message, so it is the length that rejects them.
        QTest::newRow("quote of 11") << reply(u"Moved."_s, u"T"_s, 2, u"the launch "_s) << false;
        QTest::newRow("quote not said") << reply(u"Moved."_s, u"T"_s, 2, u"move the launch to June"_s) << false;
        // The quote is right, but position 1 is not among the sources, so it cannot serve as
        // evidence.
        QTest::newRow("assistant position") << reply(u"Moved."_s, u"T"_s, 1, quote) << false;
        // Unbalanced braces inside a string must not end the search for the closing brace of the
        // object.
        QTest::newRow("braces in strings") << reply(u"Moved {for} }now{."_s, u"T"_s, 2, quote) << true;
    }
    void checksReplies()
    {
        QFETCH(QString, reply);
        QFETCH(bool, accepted);
        QCOMPARE(TakeawayNote::accept(reply, sources(), {}, u"conv"_s).has_value(), accepted);
    }

    void keepsOfferedLinksAndEscapes()
    {
        const auto accepted = TakeawayNote::accept(
            reply(u"Chose *bold* #1 \\\\ path."_s, u"Launch date"_s, 2, u"move the launch to May"_s,
                u"[\"Plan\", \"plan\", \"Other\", \"Plan\"]"_s),
            sources(), { u"Plan"_s }, u"conv"_s);
        QVERIFY(accepted);
        // Only titles that were offered survive, compared by exact case, so `plan` and `Other` go.
        // Repeats are not removed at this step.
        QCOMPARE(accepted->links, (QStringList { u"Plan"_s, u"Plan"_s }));
        // Markdown characters are escaped so that they show as plain text. The message at position
        // 2 is shown as 3, since readers count from 1.
        QCOMPARE(TakeawayNote::noteBody(*accepted),
            u"Chose \\*bold\\* \\#1 \\\\ path.\n\n## Evidence\n- move the launch to May\n  - Conversation `conv`, message 3"_s);
        // Titles are trimmed, empty ones dropped and repeats removed in any letter case, so `a`
        // gives way to `A`. At most six are kept, which leaves out `G`.
        QCOMPARE(TakeawayNote::linkTitles({ u" A "_s, u"a"_s, u""_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s }),
            (QStringList { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s }));
        QVERIFY(TakeawayNote::prompt({}, u"[]"_s).contains(u"Use an empty links array."_s));
    }

    void savesTakeawaysThroughTheWriter()
    {
        TestVault vault;
        // Gives the crawl a note on the same subject, so that its title can be offered to the
        // model as a link.
        QVERIFY(vault.write(u"Events/Launch plan.md"_s, "# Launch plan\nThe launch venue and the May date."));
        QVERIFY(vault.crawl());
        Settings::shared().setValue(SettingsKeys::obsidianAutoSaveTakeaways, true);
        Settings::shared().setValue(SettingsKeys::obsidianNoteDestination, u"folder:Decisions"_s);
        QStringList prompts;
        int organized = 0;
        TakeawayNote::Ports ports;
        ports.services = vault.services;
        ports.ask = [&prompts](QString text) -> std::optional<QCoro::Task<QString>> {
            prompts.append(text);
            // The inner lambda captures nothing because its closure is destroyed at the end of
            // this statement, while the coroutine may run later. The text goes in as a parameter,
            // which the coroutine keeps.
            return [](QString) -> QCoro::Task<QString> {
                co_return reply(u"Moved the launch to May."_s, u"Launch date"_s, 2, u"move the launch to May"_s,
                    u"[\"Launch plan\"]"_s);
            }(text);
        };
        ports.organize = [&organized](TakeawayNote::Accepted, TakeawayNote::Input) -> QCoro::Task<void> {
            ++organized;
            co_return;
        };
        TakeawayNote::Input input;
        // With four messages the run depends on the phrase "We decided" in the third one; the
        // assistant's 300 characters are enough.
        input.messages = { { u"user"_s, u"hi"_s }, { u"assistant"_s, u"a"_s.repeated(150) },
            { u"user"_s, decision }, { u"assistant"_s, u"b"_s.repeated(150) } };
        input.conversationID = u"conv"_s;
        QVERIFY(TakeawayNote::shouldRun(input, false, vault.services));
        QVERIFY(!TakeawayNote::shouldRun(input, true, vault.services));

        QCoro::waitFor(TakeawayNote::saveIfConcluded(ports, input));
        QCOMPARE(prompts.size(), 1);
        QVERIFY(prompts.first().contains(u"genuinely related: Launch plan\n\n"_s));
        // Only the user's messages are sent, each with its position in the whole conversation, so
        // that the reply can refer back to it.
        QVERIFY(prompts.first().endsWith(u"[{\"message\":0,\"text\":\"hi\"},{\"message\":2,\"text\":\"%1\"}]"_s.arg(decision)));
        QCOMPARE(vault.read(u"Decisions/Launch date.md"_s),
            QByteArray("# Launch date\n\nMoved the launch to May.\n\n## Evidence\n- move the launch to May\n"
                       "  - Conversation `conv`, message 3\n\nRelated: [[Launch plan]]\n"));

        // With the organizer on, the organizer files it and the writer is not called.
        Settings::shared().setValue(SettingsKeys::workspaceOrganizerEnabled, true);
        QCoro::waitFor(TakeawayNote::saveIfConcluded(ports, input));
        // One call in total, which also shows that the first run did not use the organizer.
        QCOMPARE(organized, 1);
        // `Launch date.md` is there from the first run, so a second write would have taken this
        // name.
        QVERIFY(!vault.exists(u"Decisions/Launch date 1.md"_s));
    }
};

QTEST_GUILESS_MAIN(TakeawayNoteTest)
#include "takeawaynotetest.moc"
