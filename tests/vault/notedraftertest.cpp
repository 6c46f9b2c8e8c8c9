// The note drafter: finding the reply's JSON, reading it with its fallbacks and limits, the
// prompt, and a whole drafting over a real indexed vault.
// test-timeout: 120
#include "vault/notes/NoteDrafter.h"

#include "NoteFixtures.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/Outcome.h"
#include "base/settings/SettingsKeys.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using NoteFixtures::TestVault;
namespace D = NoteDestinationLogic;

namespace {

NoteDrafter::Completion scripted(QString reply, QStringList *prompts)
{
    return [reply, prompts](QString prompt) -> QCoro::Task<QString> {
        prompts->append(prompt);
        co_return reply;
    };
}

} // namespace

class NoteDrafterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsTheObject_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QByteArray>("object");
        QTest::newRow("fenced json") << u"Here:\n```json\n{\"a\": 1}\n```\nDone"_s << QByteArray("{\"a\": 1}");
        QTest::newRow("fence without language") << u"```{\"a\": 1}```"_s << QByteArray("{\"a\": 1}");
        QTest::newRow("one fence") << u"```json\n{\"a\": 2} trailing"_s << QByteArray("{\"a\": 2}");
        QTest::newRow("prose around") << u"Sure {\"a\": {\"b\": 3}} and {\"c\": 4}"_s << QByteArray("{\"a\": {\"b\": 3}}");
        QTest::newRow("braces and quotes in strings") << u"{\"body\": \"a } and \\\" {\"}"_s
                                                      << QByteArray("{\"body\": \"a } and \\\" {\"}");
        QTest::newRow("no brace") << u"Just prose."_s << QByteArray();
        QTest::newRow("unbalanced") << u"{\"a\": 1"_s << QByteArray();
    }
    void findsTheObject()
    {
        QFETCH(QString, reply);
        QFETCH(QByteArray, object);
        QCOMPARE(NoteDrafter::jsonObjectData(reply).value_or(QByteArray()), object);
    }

    void readsDrafts()
    {
        const QStringList candidates { u"Plan"_s, u"Road"_s, u"A"_s, u"B"_s, u"C"_s };
        const QString reply = u"{\"title\": \"%1\", \"body\": \" \", \"tags\": [\" #Machine  Learning\", \"##AI\", \"  \", "
                              u"\"machine-learning\"], \"links\": [\"plan\", \"Road\", \"A\", \"B\", \"C\", \"Road\"]}"_s
                                  .arg(u"t"_s.repeated(100));
        const NoteDraft draft = NoteDrafter::parseDraft(reply, u"typed"_s, candidates, u"Editor"_s, { u"API key"_s }, true);
        QCOMPARE(draft.title, u"t"_s.repeated(80));
        QCOMPARE(draft.body, u"typed"_s);
        QCOMPARE(draft.tags, (QStringList { u"machine-learning"_s, u"ai"_s }));
        QCOMPARE(draft.links, (QStringList { u"Road"_s, u"A"_s, u"B"_s, u"C"_s }));
        QCOMPARE(draft.sourceApp, std::optional(u"Editor"_s));
        QCOMPARE(draft.destination, D::automatic());
        QVERIFY(!draft.isProposed);

        const NoteDraft numbers = NoteDrafter::parseDraft(
            u"{\"body\": \"%1\", \"tags\": [\"a\", 2]}"_s.arg(u"b"_s.repeated(3000)), u"x"_s, {}, std::nullopt, {}, false);
        QCOMPARE(numbers.body.size(), 2000);
        QVERIFY(numbers.tags.isEmpty());
        const NoteDraft prose = NoteDrafter::parseDraft(u"No JSON here"_s, u"typed"_s, {}, std::nullopt, {}, false);
        QCOMPARE(prose.title, QString());
        QCOMPARE(prose.body, u"typed"_s);
    }

    void buildsPrompts()
    {
        const QString both = NoteDrafter::prompt(u"typed"_s, u"screen"_s, u"Editor"_s, { u"Plan"_s, u"Road"_s });
        QVERIFY(both.contains(u"What they asked to note:\ntyped\n\nWhat was on their screen (Editor) — this is SOURCE MATERIAL"_s));
        QVERIFY(both.contains(u"copied exactly, and only where genuinely related: Plan, Road\n\nRespond ONLY with JSON"_s));
        const QString screenOnly = NoteDrafter::prompt(QString(), u"screen"_s, std::nullopt, {});
        QVERIFY(!screenOnly.contains(u"What they asked to note"_s));
        QVERIFY(screenOnly.contains(u"What was on their screen — this is"_s));
        QVERIFY(screenOnly.contains(u"- Links: use an empty array."_s));
        QVERIFY(screenOnly.endsWith(u"{\"title\": \"…\", \"body\": \"…\", \"tags\": [\"…\"], \"links\": [\"…\"]}"_s));
    }

    void draftsOverTheVault()
    {
        TestVault vault;
        QVERIFY(vault.write(u"Garden/Tomatoes.md"_s, "---\ntags: [garden]\n---\n# Tomatoes\nTomato beds in the sunny corner."));
        QVERIFY(vault.write(u"Garden/Compost.md"_s, "# Compost\nTomato compost for the beds."));
        QVERIFY(vault.write(u"Money/Budget.md"_s, "# Budget\nInvoice ledger."));
        QVERIFY(vault.crawl());
        QStringList prompts;
        const QString reply = u"```json\n{\"title\": \"Tomato beds\", \"body\": \"Move the tomato beds.\", "
                              u"\"tags\": [\"Garden\"], \"links\": [\"Tomatoes\", \"Nope\"]}\n```"_s;
        CapturedContext screen;
        screen.appName = u"Editor"_s;
        screen.ocrText = u"x"_s.repeated(7000);
        screen.detectedSecrets = { u"API key"_s };
        // The typed secret never reaches the model.
        const NoteDraft draft = QCoro::waitFor(NoteDrafter::draft(vault.services, scripted(reply, &prompts),
            u"tomato beds sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789"_s, screen, true, std::nullopt));
        QCOMPARE(prompts.size(), 1);
        QVERIFY(!prompts.first().contains(u"abcdefghijklmnopqrstuvwxyz0123456789"_s));
        QVERIFY(prompts.first().contains(u"x"_s.repeated(6000) + u"\n\nRules:"_s));
        QVERIFY(prompts.first().contains(u"Tomatoes"_s));
        QCOMPARE(draft.links, QStringList { u"Tomatoes"_s });
        QCOMPARE(draft.detectedSecrets, QStringList { u"API key"_s });
        QVERIFY(draft.usesScreenContext);
        // "File it for me" settles beside the similar notes.
        QCOMPARE(draft.destination, D::folder(u"Garden"_s));
        QCOMPARE(draft.filingRationale, std::optional(u"2 similar notes in Garden"_s));
        QCOMPARE(draft.tags.first(), u"garden"_s);

        // A caller's destination wins; without a vault "File it for me" is the daily note.
        const NoteDraft given = QCoro::waitFor(NoteDrafter::draft(vault.services, scripted(reply, &prompts), u"t"_s,
            std::nullopt, true, D::note(u"Log.md"_s)));
        QCOMPARE(given.destination, D::note(u"Log.md"_s));
        QVERIFY(!given.usesScreenContext);
        QVERIFY(!given.sourceApp);
        vault.vault->disconnect();
        const NoteDraft offline = QCoro::waitFor(
            NoteDrafter::draft(vault.services, scripted(reply, &prompts), u"t"_s, std::nullopt, false, std::nullopt));
        QCOMPARE(offline.destination, D::dailyNote());
        QVERIFY(!offline.filingRationale);
        QCOMPARE(offline.tags, QStringList { u"garden"_s });
        QVERIFY(offline.links.isEmpty());
    }

    // The drafting model itself, over a user's OpenAI key against a local server: the prompt goes
    // out as the only text, the reply becomes the draft, and a refused call fails the drafting.
    void draftsThroughTheBackgroundModel()
    {
        KeyringTesting::PrivateKeyring keyring;
        const QString failure = keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        keyring.useForThisProcess();
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
        const auto forget = qScopeGuard([] { KeychainStore::deleteAll(); });
        FakeHttpServer server;
        QVERIFY(server.start());
        Endpoints::ScopedOverride endpoint(&Endpoints::openAI, server.baseUrl());
        const QJsonObject answer { { u"role"_s, u"assistant"_s },
            { u"content"_s, u"{\"title\": \"Train\", \"body\": \"Book it.\", \"tags\": [\"Travel Plans\"]}"_s } };
        server.on("POST", u"/v1/chat/completions"_s)
            .once()
            .reply(FakeHttpResponse::json(QJsonObject { { u"choices"_s, QJsonArray { QJsonObject { { u"message"_s, answer } } } } }));
        TestVault vault;
        const NoteDraft draft = QCoro::waitFor(NoteDrafter::draft(vault.services, NoteDrafter::backgroundCompletion(),
            u"book the train"_s, std::nullopt, false, D::dailyNote()));
        QCOMPARE(draft.title, u"Train"_s);
        QCOMPARE(draft.body, u"Book it."_s);
        QCOMPARE(draft.tags, QStringList { u"travel-plans"_s });
        const QJsonObject sent = QJsonDocument::fromJson(server.lastRequest().body).object();
        QCOMPARE(sent[u"model"_s].toString(), u"gpt-5.6-luna"_s);
        const QJsonArray messages = sent[u"messages"_s].toArray();
        QVERIFY(messages.last()[u"content"_s].toString().contains(u"What they asked to note:\nbook the train"_s));

        server.on("POST", u"/v1/chat/completions"_s).reply(FakeHttpResponse::json(QByteArray(R"({"error": {"message": "Incorrect API key"}})"), 401));
        const auto refused = QCoro::waitFor(settle(NoteDrafter::draft(vault.services, NoteDrafter::backgroundCompletion(),
            u"book the train"_s, std::nullopt, false, D::dailyNote())));
        QVERIFY(!refused.has_value());
    }
};

QTEST_GUILESS_MAIN(NoteDrafterTest)
#include "notedraftertest.moc"
