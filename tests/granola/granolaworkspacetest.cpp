// The Granola connection record on a real settings file and keyring, the launch check against a
// local fake meeting server, the tool specifications, the meetings test of a request, and the
// tools through the real dispatcher.
#include "integrations/granola/GranolaTools.h"
#include "integrations/granola/GranolaWorkspace.h"

#include "conversation/ledger/ActionLedger.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/ToolCatalogRules.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "support/ClientServerFixture.h"
#include "granola/FakeGranola.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

#include <algorithm>

using namespace Qt::StringLiterals;
using GranolaMCPClient::ToolDefinition;

namespace {

// Tests GranolaWorkspace both as local objects on their own settings files and as the shared
// instance behind the dispatcher's Granola tools. Around each test, init() starts a local server,
// points the Granola endpoint at it, installs the fake meeting server and stores an account;
// cleanup() disconnects the shared workspace and undoes the rest. Tool calls go through
// m_dispatcher with a GranolaScope, which records progress labels and otherwise gives empty or
// fixed answers. The dispatcher and the services are filled once and shared by all tests, so
// connection state must not leak from one test to the next.
class GranolaScope final : public ToolCallScope {
public:
    QStringList labels;
    QUuid request = QUuid::createUuid();
    QObject owner;
    ReviewFlows flows;
    ReviewFlows::TurnGuards guards;
    QStringList documents;

    void showProgress(const QString &label) override { labels.append(label); }
    ReviewFlows::TurnGuards &turnGuards() override { return guards; }
    ReviewFlows &reviewCards() override { return flows; }
    QCoro::Task<EmailReviewOutcome> requestEmailReview(EmailDraft) override { co_return EmailReviewOutcome {}; }
    ActionLedger &ledger() override { return ActionLedger::shared(); }
    void addVaultToolCitations(const QList<VaultCitation> &) override { }
    const QStringList &conversationDocumentIDs() const override { return documents; }
    std::optional<QUuid> requestID() const override { return request; }
    ConversationToolUse marksSoFar() const override { return {}; }
    QObject *scopeOwner() override { return &owner; }
};

// Expected and actual lists are both built here, so the default schema bytes are the same on both
// sides of a comparison.
ToolDefinition definition(const QString &name, std::optional<QString> description = std::nullopt,
    QByteArray schema = R"({"properties":{},"type":"object"})")
{
    return { name, std::move(description), std::move(schema) };
}

// A spec without a name adds an empty string instead of being skipped, so it still breaks the
// comparison.
QStringList specNames(const QList<QJsonObject> &specs)
{
    QStringList names;
    for (const QJsonObject &spec : specs)
        names.append(spec.value(u"name"_s).toString());
    return names;
}

} // namespace

class GranolaWorkspaceTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::granola };
    // The endpoint points at the local server only while this object lives; init() creates it and
    // cleanup() resets it before the server stops.
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    QTemporaryDir m_dir;
    GranolaTesting::MeetingServer m_meetings;
    ToolDispatcher m_dispatcher;
    TurnToolServices m_services;

    FakeHttpServer &server() { return *m_net.server; }
    // Takes the token endpoint from the running server, so it must be called after startServer().
    void storeAccount()
    {
        KeychainStore::GranolaAccount account;
        account.accessToken = u"access-1"_s;
        account.clientID = u"client-1"_s;
        account.tokenEndpoint = server().url(u"/token"_s).toString();
        account.resource = u"https://mcp.example/mcp"_s;
        QVERIFY(KeychainStore::save(account.toJson(), QString(KeychainStore::granolaAccountItem)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QVERIFY(m_dir.isValid());
        // Comes before the tools are registered and before any test touches the shared workspace,
        // so that settings go to the temporary directory from the start.
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        GranolaTools::registerInto(m_dispatcher, m_services);
    }
    void init()
    {
        QVERIFY(m_net.startServer());
        // The address comes from the server, which therefore has to be started first.
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::granola, server().url(u"/mcp"_s));
        // A fresh object drops the scripted replies and the call result left by the previous test.
        m_meetings = {};
        m_meetings.install(server());
        storeAccount();
    }
    void cleanup()
    {
        // The shared instance outlives the test; left connected, it would break the check in the
        // dispatcher test that nothing is offered before a connect.
        GranolaWorkspace::shared().disconnect();
        m_api.reset();
        m_net.stopServer();
    }

    void theRecordSurvivesARestartAndDisconnectForgetsIt()
    {
        Settings settings(m_dir.filePath(u"record.ini"_s));
        {
            // Restarts are played by building new workspaces on the same Settings object, so
            // anything a later one knows came from the settings and not from memory.
            GranolaWorkspace fresh(&settings);
            QVERIFY(!fresh.isConnected());
            QVERIFY(fresh.toolDefinitions().isEmpty());
            // init() has already stored an account, yet no request goes out: the launch check
            // depends on the connection record, not on the keyring entry alone.
            QCoro::waitFor(fresh.refreshAtLaunch()); // nothing to check
            QCOMPARE(server().requests().size(), 0);
            fresh.update(true, { definition(u"list_meetings"_s, u"Lists."_s) });
        }
        GranolaWorkspace restarted(&settings);
        QVERIFY(restarted.hasValidatedCredential());
        QCOMPARE(restarted.toolDefinitions(), (QList { definition(u"list_meetings"_s, u"Lists."_s) }));
        QSignalSpy changed(&restarted, &GranolaWorkspace::changed);
        restarted.disconnect();
        // Disconnecting clears two settings and the keyring entry but announces it once.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!settings.contains(SettingsKeys::granolaOAuthValidated.name));
        QVERIFY(!settings.contains(SettingsKeys::granolaMCPToolDefinitions));
        QVERIFY(!KeychainStore::readData(QString(KeychainStore::granolaAccountItem)));
        GranolaWorkspace again(&settings);
        QVERIFY(!again.isConnected());

        // A cache that does not decode is an empty list; the flag stands on its own.
        settings.setValue(SettingsKeys::granolaOAuthValidated, true);
        // This is well-formed JSON whose name is a number, so the entry is rejected for its type,
        // not for its syntax.
        settings.setStoredValue(SettingsKeys::granolaMCPToolDefinitions, QByteArray("[{\"name\":1}]"));
        GranolaWorkspace damaged(&settings);
        QVERIFY(damaged.isConnected());
        QVERIFY(damaged.toolDefinitions().isEmpty());
    }

    void theLaunchCheckReplacesOrKeeps()
    {
        Settings settings(m_dir.filePath(u"launch.ini"_s));
        GranolaWorkspace workspace(&settings);
        // Starts with one tool where the fake server lists two, so a kept list and a replaced one
        // cannot be confused.
        workspace.update(true, { definition(u"get_meetings"_s) });

        m_meetings.scripted.insert(u"tools/list"_s, FakeHttpResponse::empty(429));
        // Has to be registered before the call that logs the message; QtTest also fails the test
        // if the message never comes.
        QTest::ignoreMessage(QtCriticalMsg,
            "Granola MCP request failed: Granola is rate-limiting meeting requests. Try again in a moment.");
        QCoro::waitFor(workspace.refreshAtLaunch());
        // A rate limit says nothing about the account, so both the connection and the old tool
        // list stay.
        QVERIFY(workspace.isConnected());
        QCOMPARE(workspace.toolDefinitions(), (QList { definition(u"get_meetings"_s) }));

        // Without the scripted 429 the fake server gives its own list again, and this time the
        // check replaces the stored one.
        m_meetings.scripted.clear();
        QCoro::waitFor(workspace.refreshAtLaunch());
        QCOMPARE(workspace.toolDefinitions().size(), 2);
        QCOMPARE(workspace.toolDefinitions().at(0).name, u"list_meetings"_s);
        // A new workspace on the same settings also finds two tools, so the refreshed list was
        // written out and not just held in memory.
        QCOMPARE(GranolaWorkspace(&settings).toolDefinitions().size(), 2);
    }

    void toolSpecsFollowTheServersTools()
    {
        // Given get, rename, list, the result is list, get: the order is the workspace's own and
        // not the server's, rename_meeting is dropped, and the names gain the granola_ prefix.
        const QList<QJsonObject> two
            = GranolaWorkspace::toolSpecs({ definition(u"get_meetings"_s), definition(u"rename_meeting"_s),
                definition(u"list_meetings"_s, u"Lists meetings."_s) });
        QCOMPARE(specNames(two), (QStringList { u"granola_list_meetings"_s, u"granola_get_meetings"_s }));
        QCOMPARE(two.at(0).value(u"description"_s).toString(), u"Lists meetings."_s);
        // QJsonObject returns its keys sorted, so the expected list is alphabetical; it also
        // proves that no other key is sent.
        QCOMPARE(two.at(0).keys(), (QStringList { u"description"_s, u"input_schema"_s, u"name"_s }));

        // The schema "[1]" parses but is an array, so an empty object schema takes its place, and
        // the missing description becomes a sentence built from the tool's name.
        const QList<QJsonObject> account = GranolaWorkspace::toolSpecs({ definition(u"get_account_info"_s, std::nullopt, "[1]") });
        QCOMPARE(account.at(0).value(u"description"_s).toString(),
            u"Use the connected Granola account's get_account_info meeting tool."_s);
        QCOMPARE(account.at(0).value(u"input_schema"_s).toObject(),
            (QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, QJsonObject() } }));
        QVERIFY(GranolaWorkspace::toolSpecs({}).isEmpty());
        QCOMPARE(GranolaTools::toolName(u"granola_get_meetings"_s), std::optional(GranolaToolName::getMeetings));
        // The lookup is case-sensitive: a capital G is enough to match no tool.
        QCOMPARE(GranolaTools::toolName(u"Granola_get_meetings"_s), std::nullopt);
    }

    void mentionsMeetings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("about");
        QTest::newRow("call notes") << u"pull up the call notes from friday"_s << true;
        // Covers letter case and the possessive ending together.
        QTest::newRow("Granola's") << u"What did GRANOLA's summary say?"_s << true;
        QTest::newRow("transcript") << u"send me the transcript"_s << true;
        QTest::newRow("link") << u"see https://notes.granola.ai/d/abc"_s << true;
        QTest::newRow("meeting summary") << u"a meeting summary please"_s << true;
        // "transcription" contains "transcript", so plain substring matching would wrongly give
        // true here.
        QTest::newRow("transcription") << u"fix the transcription settings"_s << false;
        // The hyphen keeps "meeting-notes" from counting as the phrase "meeting notes".
        QTest::newRow("hyphen") << u"my meeting-notes template"_s << false;
        QTest::newRow("plain") << u"what is on my calendar"_s << false;
    }
    void mentionsMeetings()
    {
        QFETCH(QString, text);
        QFETCH(bool, about);
        QCOMPARE(GranolaWorkspace::mentionsMeetings(text), about);
        ToolTurnFacts facts;
        facts.query = text;
        // The same text goes through the catalog rules, so the two answers cannot drift apart.
        QCOMPARE(ToolCatalogRules::askedServices(facts).granola, about);
    }

    void theCatalogAndACallGoThroughTheDispatcher()
    {
        ToolTurnFacts facts;
        facts.toolsAllowed = true;
        facts.query = u"summarise my meeting notes"_s;
        // Only registerInto() has filled this list, so its last entry is the Granola service.
        TurnToolService &service = *m_services.services.constLast();
        // Tools are allowed, the query is about meetings and an account is in the keyring; the
        // missing connection record alone keeps the catalog back.
        QVERIFY(!service.catalog(facts)); // not connected
        GranolaWorkspace::shared().update(true, { definition(u"list_meetings"_s), definition(u"get_meetings"_s) });
        const std::optional<ClientToolBudget::Catalog> catalog = service.catalog(facts);
        QVERIFY(catalog);
        QCOMPARE(catalog->name, u"granola"_s);
        QCOMPARE(catalog->priority, 2);
        QCOMPARE(specNames(catalog->specs), (QStringList { u"granola_list_meetings"_s, u"granola_get_meetings"_s }));
        const auto section = QCoro::waitFor(service.promptSection(facts, { u"granola"_s }));
        QVERIFY(section && section->startsWith(u"Granola: the user connected their Granola account"_s));
        facts.mentions = { u"granola"_s };
        // Naming the service in the turn's mentions raises the priority from 2 to 3 for the same
        // query.
        QCOMPARE(service.catalog(facts)->priority, 3);

        // Here the request itself succeeds and the tool reports the error in its result, so the
        // text must reach the model unchanged with isError set.
        m_meetings.callResult = QJsonObject { { u"isError"_s, true },
            { u"content"_s, QJsonArray { QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u"No such meeting."_s } } } } };
        GranolaScope scope;
        const DispatchedTool done = QCoro::waitFor(m_dispatcher.dispatch(
            ToolCallRequest { u"call-1"_s, u"granola_get_meetings"_s, u"{\"ids\":[\"m1\"]}"_s }, scope));
        QCOMPARE(done.result.content, u"No such meeting."_s);
        QVERIFY(done.result.isError);
        // The mark is set although the tool reported an error, while the activity and the capture
        // below stay empty.
        QVERIFY(done.marks.granolaToolsUsedThisConversation);
        QCOMPARE(scope.labels, (QStringList { u"Reading Granola meeting notes\u2026"_s }));
        QVERIFY(!done.activity);
        QVERIFY(!done.capture);
        const QList<RecordedRequest> requests = server().requests();
        // Other requests of the session may come before the tool call, so it is found by its
        // method and not by position.
        const auto call = std::find_if(requests.begin(), requests.end(), [](const RecordedRequest &request) {
            return request.json().object().value(u"method"_s) == QJsonValue(u"tools/call"_s);
        });
        QVERIFY(call != requests.end());
        const QJsonObject params = call->json().object().value(u"params"_s).toObject();
        // The prefix is for the model only: granola_get_meetings goes out as get_meetings, and the
        // argument string arrives as a JSON object.
        QCOMPARE(params.value(u"name"_s).toString(), u"get_meetings"_s);
        QCOMPARE(params.value(u"arguments"_s).toObject().value(u"ids"_s).toArray().at(0).toString(), u"m1"_s);

        // A failure reaches the model as its sentence.
        m_meetings.scripted.insert(u"tools/call"_s, FakeHttpResponse::empty(403));
        QTest::ignoreMessage(QtCriticalMsg,
            "Granola MCP request failed: Your Granola account or workspace does not allow that meeting tool.");
        const DispatchedTool refused = QCoro::waitFor(
            m_dispatcher.dispatch(ToolCallRequest { u"call-2"_s, u"granola_list_meetings"_s, u"{}"_s }, scope));
        // The model gets the bare sentence; the "Granola MCP request failed:" prefix appears only
        // in the log message.
        QCOMPARE(refused.result.content, u"Your Granola account or workspace does not allow that meeting tool."_s);
        QVERIFY(refused.result.isError);
        QVERIFY(!refused.activity);
        QVERIFY(!refused.capture);
    }

    void aSuccessfulCallNamesGranolaAmongTheSources_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<bool>("captured");
        QTest::newRow("query") << u"granola_query_meetings"_s << u"Queried Granola meeting context"_s << true;
        QTest::newRow("folders") << u"granola_list_meeting_folders"_s << u"Listed Granola meeting folders"_s << true;
        QTest::newRow("list") << u"granola_list_meetings"_s << u"Listed Granola meetings"_s << true;
        QTest::newRow("notes") << u"granola_get_meetings"_s << u"Read Granola meeting notes"_s << true;
        QTest::newRow("transcript") << u"granola_get_meeting_transcript"_s << u"Read a Granola meeting transcript"_s << true;
        // The only row without a capture: checking the account is shown as an activity but adds no
        // source.
        QTest::newRow("account") << u"granola_get_account_info"_s << u"Checked the connected Granola account"_s << false;
    }
    void aSuccessfulCallNamesGranolaAmongTheSources()
    {
        QFETCH(QString, tool);
        QFETCH(QString, activity);
        QFETCH(bool, captured);
        GranolaScope scope;
        // The shared workspace is not marked connected here; the account stored by init() is
        // enough for a dispatch.
        const DispatchedTool done = QCoro::waitFor(m_dispatcher.dispatch(ToolCallRequest { u"call-7"_s, tool, u"{}"_s }, scope));
        QCOMPARE(done.result.content, u"Standup notes"_s);
        QVERIFY(!done.result.isError);
        QCOMPARE(done.activity, std::optional(activity));
        QCOMPARE(done.capture.has_value(), captured);
        // The capture is empty for the account row, and the lines below dereference it.
        if (!captured)
            return;
        QCOMPARE(done.capture->source, TurnContext::Source::granola);
        QVERIFY(done.capture->activities.isEmpty());
        // The item carries the call's id and repeats the activity text as its label, which is why
        // the capture's own activities list stays empty.
        QCOMPARE(done.capture->items, (QList { TurnContext::Item { u"call-7"_s, activity, u"Granola"_s, std::nullopt } }));
    }
};

// Nothing here draws, so a core application is enough; it still supplies the event loop that the
// local server and the coroutines need.
QTEST_GUILESS_MAIN(GranolaWorkspaceTest)
#include "granolaworkspacetest.moc"
