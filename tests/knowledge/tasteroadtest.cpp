// The answer-style learner from turns to the next request: reactions of a signed-in user's turns,
// five ended conversations read by the real OpenAI client against a local server (an unreadable
// reply, then one wrapped in prose), the learned style text of the next turn, a reset while the
// model is out, a deleted conversation and another account.
// test-timeout: 120
#include "knowledge/taste/IntelligenceTaste.h"
#include "knowledge/taste/TasteTurnAdapter.h"

#include "support/ClientServerFixture.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/BrainTerms.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace IntelligenceTasteLogic;
using ClientTesting::ClientServerFixture;
using TasteFeedbackLogic::Kind;

namespace {

// The content is inserted as a JSON string, so the quotes of an evidence object inside it are
// escaped. The client has to parse the completion first and then parse its content separately.
QByteArray tasteCompletion(const QString &content)
{
    const QJsonObject message { { u"role"_s, u"assistant"_s }, { u"content"_s, content } };
    return QJsonDocument(QJsonObject { { u"choices"_s, QJsonArray { QJsonObject { { u"message"_s, message } } } } })
        .toJson(QJsonDocument::Compact);
}

// Writes the session straight to the keychain, with an expiry one day ahead so that it is current
// for the whole run. A second call with another ID replaces the session, which is how a test
// switches account.
void signIn(const QString &userID)
{
    const KeychainStore::AuthSession session { u"access"_s, u"refresh"_s, QDateTime::currentDateTimeUtc().addDays(1),
        userID + u"@example.com"_s, userID, std::nullopt };
    KeychainStore::saveString(QString::fromUtf8(session.toJson()), KeychainStore::sessionItem);
}

/// Four user messages and the answers between them; the first says how answers should be.
QList<EndedMessage> conversation(int n)
{
    QList<EndedMessage> messages;
    for (int i = 0; i < 4; ++i) {
        // The preference sentence is the same in all the conversations and contains the text
        // quoted by shortEvidence(). The other three messages carry n, so the conversations still
        // differ from each other.
        const QString said = i == 0 ? u"I generally prefer short answers, thanks."_s
                                    : u"Question "_s + QString::number(i) + u" about garden plan "_s + QString::number(n);
        messages.append({ u"user"_s, said });
        messages.append({ u"assistant"_s, u"Answer "_s + QString::number(i) });
    }
    return messages;
}

// The message reference "1.0" has the same form as the "[5.0]" label checked in the request:
// conversation number, then message index, with index 0 being the preference sentence. The prose
// on both sides means the reader must find the object inside the text, as parsing the whole reply
// as JSON would fail.
QString shortEvidence()
{
    return uR"(Here is what I found: {"evidence": [{"message": "1.0", "dimension": "length", "value": "short", "type": "explicit_statement", "scope": "global", "topic": null, "quote": "prefer short answers"}]} Hope it helps.)"_s;
}

} // namespace

// Each test gets its own server and its own state file, while the keyring, the settings and the
// temporary directory are shared by the whole class. Anything a test changes in the keychain
// therefore has to be put back by init().
class TasteRoadTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::openAI };
    QTemporaryDir m_dir;
    int m_file = 0;

    // The counter goes up before use, so the first name ends in -1.dat and the next in -2.dat. A
    // test that reopens its store must keep the returned path, because a second call names a
    // different file.
    QString freshPath() { return m_dir.filePath(u"intelligence-taste-"_s + QString::number(++m_file) + u".dat"_s); }

    // Waits for each conversation before ending the next, so the reading that the fifth one starts
    // has finished, retry included, when this returns. The two false arguments mean not resumed
    // and not mail.
    void endFive(IntelligenceTaste &taste)
    {
        for (int n = 0; n < 5; ++n)
            QCoro::waitFor(taste.conversationEnded(
                conversation(n), u"conv-"_s + QString::number(n), false, false, std::nullopt, std::nullopt));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QStandardPaths::setTestModeEnabled(true);
        // Isolated storage has to be in place before the first write to the shared settings, or
        // the two values below would land in the real settings of whoever runs the test.
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        Settings::shared().setValue(SettingsKeys::intelligenceTasteEnabled, true);
        // With no local model installed, the reading takes the provider route that these tests
        // serve from the local server.
        Settings::shared().setValue(SettingsKeys::localLLMInstalled, false);
    }

    // Runs before each test and writes the key and the session again, because one test signs out
    // and another leaves user-2 signed in.
    void init()
    {
        QVERIFY(m_net.startServer());
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
        signIn(u"user-1"_s);
    }

    void cleanup() { m_net.stopServer(); }

    void turnsRecordReactions()
    {
        IntelligenceTaste taste(freshPath());
        QCoro::waitFor(taste.load());
        TasteTurnAdapter adapter(taste);
        // The caller owns this record of the chat's requests and passes it to each turn of the
        // same conversation. A new conversation needs a new one, as with the second record further
        // down.
        SessionOverride chat;
        // A refine pick also saying tl;dr: one button event, no phrase event.
        adapter.turnText({ u"tl;dr"_s, u"A long answer."_s, u"rust lifetimes"_s, u"c1"_s, Kind::shorter }, chat);
        QCOMPARE(taste.state().pendingEvents.size(), 1);
        QCOMPARE(taste.state().pendingEvents.first().source, TasteFeedbackLogic::Source::button);
        // The topic terms come from the third field of the turn, not from the "tl;dr" message.
        QCOMPARE(taste.state().pendingEvents.first().topicTerms, BrainLogic::terms(u"rust lifetimes"_s));
        QCOMPARE(taste.state().ownerID, u"user-1"_s);
        // A phrase: the kind joins the chat's requests, and the next text says so.
        const TasteTurnText next = adapter.turnText({ u"what is a monad?"_s, u"Think of a Monad as a box."_s,
                                                        std::nullopt, u"c1"_s, std::nullopt },
            chat);
        // New events go to the front of the list, so first() is the event of the turn just made
        // and the button event has moved behind it.
        QCOMPARE(taste.state().pendingEvents.first().kind, Kind::explainBasics);
        QCOMPARE(taste.state().pendingEvents.first().source, TasteFeedbackLogic::Source::phrase);
        // The question says "monad" and the answer says "Monad"; the stored term is in lower case.
        QCOMPARE(taste.state().taughtTerms.first().term, u"monad"_s);
        QVERIFY(next.text && next.text->contains(u"In this chat"_s));
        // Nothing has been learned from conversations yet. Text that comes only from this chat's
        // requests is not announced.
        QVERIFY(!next.announce);
        // The term used in another conversation is adopted.
        SessionOverride other;
        // The conversation ID matters here: the term was taught in c1, and its use in c2 is what
        // counts as adoption. The term then leaves the taught list, so it is not waiting to be
        // adopted a second time.
        adapter.turnText({ u"the monad here is Maybe"_s, u"ok"_s, std::nullopt, u"c2"_s, std::nullopt }, other);
        QCOMPARE(taste.state().pendingEvents.first().kind, Kind::adoptedTerm);
        QVERIFY(taste.state().taughtTerms.isEmpty());

        // Signed out: nothing is recorded and no text is given.
        KeychainStore::deleteAuthSession();
        // Taken after the sign-out, so that the comparison below covers just the signed-out turn,
        // whose "tl;dr" would otherwise be a reaction.
        const qsizetype before = taste.state().pendingEvents.size();
        QVERIFY(!adapter.turnText({ u"tl;dr"_s, u"x"_s, std::nullopt, u"c3"_s, std::nullopt }, other).text);
        QCOMPARE(taste.state().pendingEvents.size(), before);
        // Saves finish in the background. This runs the event loop until none is left, so the
        // store is not destroyed with a write still pending.
        QTRY_COMPARE(taste.pendingSaves(), 0);
    }

    void endedConversationsTeachTheStyle()
    {
        // The handler holds this counter by reference, so it must live as long as requests can
        // arrive. Its value picks the reply: prose without any JSON for the first call, and the
        // wrapped evidence from the second on.
        int calls = 0;
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply([&calls](const RecordedRequest &) {
            ++calls;
            return FakeHttpResponse::json(tasteCompletion(calls == 1 ? u"I could not find anything."_s : shortEvidence()));
        });
        const QString path = freshPath();
        {
            IntelligenceTaste taste(path);
            // A null model means that there is no on-device reader, which leaves the OpenAI client
            // to do the reading.
            taste.setOnDeviceModel([] { return nullptr; });
            // Has to be registered before the conversations end. Qt Test also fails the test if
            // the message does not appear, so this line checks that the first attempt was
            // reported.
            QTest::ignoreMessage(QtCriticalMsg, "Taste extraction reply was not valid JSON (attempt 1).");
            endFive(taste);
            // Both calls belong to one reading: the first request already holds the fifth
            // conversation, and the second is the retry. The four earlier conversations sent
            // nothing.
            QCOMPARE(calls, 2);
            const QList<RecordedRequest> requests = m_net.server->requests();
            QVERIFY(requests.last().body.contains("Your previous response was not valid JSON."));
            QVERIFY(requests.first().body.contains("[5.0] I generally prefer short answers"));
            QCOMPARE(taste.state().samples.size(), 5);
            // The reply has a single evidence item, for conversation 1, yet all five conversations
            // get an extraction record. A conversation without evidence still counts as read.
            QCOMPARE(taste.state().extractions.size(), 5);
            QCOMPARE(taste.state().profile->defaults.value(Dimension::length), Value::short_);
            QVERIFY(taste.shouldAnnounce());
            // The file is read and reopened below, so the last save has to be on disk before this
            // store goes out of scope.
            QTRY_COMPARE(taste.pendingSaves(), 0);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The prefix marks the sealed form; a plain JSON state would start with a brace.
        QVERIFY(file.readAll().startsWith("enc1:"));

        // The next request carries the learned style.
        IntelligenceTaste taste(path);
        // The adapter returns its text directly, not as a task to wait for, so the saved state
        // must be loaded before the first turn.
        QCoro::waitFor(taste.load());
        TasteTurnAdapter adapter(taste);
        SessionOverride chat;
        const TasteTurnText turn = adapter.turnText({ u"hello"_s, std::nullopt, std::nullopt, u"conv-9"_s, std::nullopt }, chat);
        QVERIFY(turn.text && turn.text->startsWith(u"<user_taste>"_s));
        QVERIFY2(turn.text->contains(u"- Keep answers short unless more is needed."_s), qPrintable(*turn.text));
        // The pending announcement was saved with the state and survives the reopening.
        QVERIFY(turn.announce);

        // A deleted conversation takes its sample along; below five the profile goes.
        const qint64 epoch = taste.state().epoch;
        // Removing one of five samples leaves four, too few to support a profile. The epoch goes
        // up by one, so work started on the earlier state can be recognised as outdated.
        taste.forgetConversation(u"conv-0"_s);
        QCOMPARE(taste.state().epoch, epoch + 1);
        QCOMPARE(taste.state().samples.size(), 4);
        QVERIFY(!taste.state().profile);

        // Another account: the learned state is not theirs.
        signIn(u"user-2"_s);
        QTest::ignoreMessage(QtInfoMsg, "Taste cleared for a different account.");
        // The owner is compared with the session now in the keychain. Clearing for user-2 raises
        // the epoch once more, which together with the forgotten conversation makes two steps from
        // the value stored above.
        QVERIFY(taste.ensureOwner());
        QCOMPARE(taste.state().ownerID, u"user-2"_s);
        QVERIFY(taste.state().samples.isEmpty());
        QCOMPARE(taste.state().epoch, epoch + 2);
        QTRY_COMPARE(taste.pendingSaves(), 0);
    }

    void aResetWhileTheModelIsOutDiscardsTheReply()
    {
        IntelligenceTaste taste(freshPath());
        taste.setOnDeviceModel([] { return nullptr; });
        // The reset happens inside the request handler, after the request has left and before its
        // reply exists. The reply itself is good evidence, so the change of state is the one
        // reason to discard it.
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply([&taste](const RecordedRequest &) {
            taste.resetLearned();
            return FakeHttpResponse::json(tasteCompletion(shortEvidence()));
        });
        QTest::ignoreMessage(QtInfoMsg, "Taste extraction discarded: state changed while it ran.");
        endFive(taste);
        QVERIFY(taste.state().extractions.isEmpty());
        QVERIFY(taste.state().samples.isEmpty());
        QVERIFY(!taste.state().profile);
        // The discard path has to clear the running flag as well, not just drop the result.
        QVERIFY(!taste.isExtracting());
        QTRY_COMPARE(taste.pendingSaves(), 0);
    }

    void mailAndBlockedSourcesAreNotSampled()
    {
        IntelligenceTaste taste(freshPath());
        taste.setOnDeviceModel([] { return nullptr; });
        // The first list of an entry holds app names and the second holds hosts. The list is
        // supplied through a coroutine, so conversationEnded() has to wait for it before deciding
        // whether to sample.
        taste.setSourceBlocklists([]() -> QCoro::Task<QList<TasteSourceBlocklist>> {
            co_return QList<TasteSourceBlocklist> { { { u"Secret App"_s }, { u"bank.example"_s } } };
        });
        // One conversation per rule: mail is refused, "login.bank.example" falls under
        // "bank.example" as a subdomain, and "secret app" matches "Secret App" whatever the case.
        // "notbank.example" merely ends in the same letters and is kept, so hosts match on whole
        // labels. The last one is refused as resumed.
        QCoro::waitFor(taste.conversationEnded(conversation(0), u"m"_s, false, true, std::nullopt, std::nullopt));
        QCoro::waitFor(taste.conversationEnded(conversation(1), u"b"_s, false, false, std::nullopt, u"login.bank.example"_s));
        QCoro::waitFor(taste.conversationEnded(conversation(2), u"a"_s, false, false, u"secret app"_s, std::nullopt));
        QCoro::waitFor(taste.conversationEnded(conversation(3), u"ok"_s, false, false, std::nullopt, u"notbank.example"_s));
        QCoro::waitFor(taste.conversationEnded(conversation(4), u"r"_s, true, false, std::nullopt, std::nullopt));
        QCOMPARE(taste.state().samples.size(), 1);
        QCOMPARE(taste.state().samples.first().conversationID, u"ok"_s);
        QCOMPARE(taste.state().provenance.size(), 5); // the resumed one without a record is kept out too
        // A single sample is below the five needed for a reading, so no request goes out even
        // though a key is present.
        QVERIFY(m_net.server->requests().isEmpty());
        QTRY_COMPARE(taste.pendingSaves(), 0);
    }
};

QTEST_GUILESS_MAIN(TasteRoadTest)
#include "tasteroadtest.moc"
