// Whole turns through the real view model: a model (a local stand-in) calls the Linear tools, the
// write waits on the review card with its action-ledger record, and approving sends it once to the
// GraphQL stand-in; a failed write keeps the card and the call, and a retry keeps its write id.
// test-timeout: 240
#include "app/LinearWiring.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearReviewFlow.h"
#include "integrations/linear/LinearTools.h"
#include "integrations/linear/LinearWorkspace.h"

#include "account/KeychainStore.h"
#include "conversation/ledger/ActionLedger.h"
#include "conversation/ledger/DraftAccounts.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/ClockDriving.h"
#include "conversation/ConversationTestSupport.h"
#include "models/AnthropicClient.h"
#include "platform/PrivateKeyring.h"

#include "linear/LinearFakes.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QByteArray sseEvent(const QJsonObject &data)
{
    return "event: " + data[u"type"_s].toString().toUtf8() + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact)
        + "\n\n";
}

QList<QByteArray> modelReply(const QList<QByteArray> &blocks, const QString &stopReason)
{
    QList<QByteArray> events { sseEvent({ { u"type"_s, u"message_start"_s },
        { u"message"_s, QJsonObject { { u"id"_s, u"m"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } }) };
    events += blocks;
    events.append(sseEvent({ { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, stopReason } } } }));
    events.append(sseEvent({ { u"type"_s, u"message_stop"_s } }));
    return events;
}

QByteArray textBlock(const QString &text)
{
    return sseEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
               { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } } } })
        + sseEvent({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
            { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, text } } } })
        + sseEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } });
}

QByteArray toolBlock(const QString &name, const QJsonObject &input)
{
    return sseEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
               { u"content_block"_s,
                   QJsonObject { { u"type"_s, u"tool_use"_s }, { u"id"_s, u"toolu_1"_s }, { u"name"_s, name },
                       { u"input"_s, QJsonObject() } } } })
        + sseEvent({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
            { u"delta"_s,
                QJsonObject { { u"type"_s, u"input_json_delta"_s },
                    { u"partial_json"_s, QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)) } } } })
        + sseEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } });
}

QString messagesText(const RecordedRequest &request)
{
    return QString::fromUtf8(QJsonDocument(request.json()[u"messages"_s].toArray()).toJson(QJsonDocument::Compact));
}

/// Says yes when asked whether an uncertain write did not complete.
class ConfirmingAlerts final : public DraftSendAlerts {
public:
    int retriesAsked = 0;
    QCoro::Task<bool> confirmRetryAfterUncertainOutcome(QString) override
    {
        ++retriesAsked;
        co_return true;
    }
};

const QByteArray teamsAnswer = "{\"data\":{\"teams\":{\"nodes\":[{\"id\":\"t-eng\",\"key\":\"ENG\",\"name\":\"Engineering\", \"states\":{\"nodes\":[{\"id\":\"s-todo\",\"name\":\"Todo\",\"type\":\"unstarted\",\"position\":0},{\"id\":\"s-done\",\"name\":\"Done\",\"type\":\"completed\",\"position\":1}]}}]}}}";
const QByteArray projectsAnswer = "{\"data\":{\"projects\":{\"nodes\":[{\"id\":\"p-mob\",\"name\":\"Mobile "
                                  "app\",\"status\":{\"type\":\"started\"}}]}}}";
const QByteArray createdAnswer = "{\"data\":{\"issueCreate\":{\"success\":true, \"issue\":{\"id\":\"x\",\"identifier\":\"ENG-12\",\"title\":\"Fix login\",\"url\":\"https://linear.app/acme/issue/ENG-12\"}}}}";

} // namespace

class LinearReviewTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ActionLedger> m_ledger;
    std::unique_ptr<ToolDispatcher> m_dispatcher;
    TurnToolServices m_services;
    ConfirmingAlerts m_alerts;
    std::unique_ptr<FakeHttpServer> m_model;
    std::unique_ptr<FakeLinear> m_linear;
    std::unique_ptr<Endpoints::ScopedOverride> m_anthropic;
    std::unique_ptr<Endpoints::ScopedOverride> m_linearAPI;
    std::unique_ptr<ConversationSummaryStore> m_summaries;
    std::unique_ptr<ConversationTestSupport::StoreOnFile> m_conversations;

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = m_clock.get();
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.summaries = m_summaries.get();
        environment.conversations = &m_conversations->store;
        environment.services = m_services;
        environment.tools = m_dispatcher.get();
        environment.ledger = m_ledger.get();
        environment.draftAlerts = &m_alerts;
        auto viewModel = std::make_unique<SpotlightViewModel>(environment);
        viewModel->setSelectedModel(AIModel::claudeSonnet);
        viewModel->setWebSearchEnabled(false);
        LinearWiring::install(*viewModel);
        return viewModel;
    }

    void askModel(QList<QByteArray> firstReply)
    {
        m_model->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(std::move(firstReply)))
            .reply(FakeHttpResponse::sse(modelReply({ textBlock(u"Done."_s) }, u"end_turn"_s)));
    }

    static const std::optional<LinearFlowState> &card(SpotlightViewModel &model)
    {
        return model.reviewFlows()->linear().state();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        LinearWiring::installShared();
    }

    void init()
    {
        m_clock = std::make_unique<ManualClock>();
        m_ledger = std::make_unique<ActionLedger>(nullptr, *m_clock);
        m_dispatcher = std::make_unique<ToolDispatcher>();
        m_services = {};
        LinearTools::registerInto(*m_dispatcher, m_services);
        m_model = std::make_unique<FakeHttpServer>();
        QVERIFY(m_model->start());
        m_anthropic = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, m_model->baseUrl());
        m_linear = std::make_unique<FakeLinear>();
        QVERIFY(m_linear->start());
        m_linearAPI = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::linear, m_linear->server.baseUrl());
        LinearClient::setClock(m_clock.get());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        KeychainStore::saveLinearAccount(u"lin_api_review"_s);
        LinearWorkspace::shared().update({ u"u-ada"_s, u"Ada"_s, u"Acme"_s, u"acme"_s });
        const auto same = [](QByteArrayView text) -> std::optional<QByteArray> { return text.toByteArray(); };
        m_summaries = std::make_unique<ConversationSummaryStore>(std::make_shared<ConversationSummaryFile>(QString(), same, same),
            [](std::optional<QString>, QList<ConversationSummaryStore::Turn>) -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            },
            *m_clock);
        QTRY_VERIFY(m_summaries->isLoaded());
        m_conversations = std::make_unique<ConversationTestSupport::StoreOnFile>(*m_clock);
        m_alerts.retriesAsked = 0;
    }

    void cleanup()
    {
        LinearClient::setClock(nullptr);
        m_conversations.reset();
        m_summaries.reset();
        m_linearAPI.reset();
        m_linear.reset();
        m_anthropic.reset();
        m_model.reset();
        LinearWorkspace::shared().disconnect();
        KeychainStore::deleteAll();
    }

    void aDraftedIssueIsFiledOnceAfterApproval()
    {
        askModel(modelReply({ toolBlock(u"linear_create_issue"_s,
                                  { { u"team"_s, u"eng"_s }, { u"project"_s, u"mob"_s }, { u"title"_s, u"Fix login"_s },
                                      { u"description"_s, u"Steps"_s }, { u"priority"_s, 2 },
                                      { u"source_url"_s, u"https://chat.example/t/9"_s } }) },
            u"tool_use"_s));
        m_linear->on(u"QuorvelTeams"_s, { FakeLinear::json(teamsAnswer) });
        m_linear->on(u"QuorvelProjects"_s, { FakeLinear::json(projectsAnswer) });
        // The first attempt fails on Linear's side, unseen: it did not land.
        m_linear->on(u"QuorvelIssueCreate"_s, { FakeLinear::json("<html>oops</html>", 502), FakeLinear::json(createdAnswer) });
        m_linear->onData(u"QuorvelIssueLanded"_s, QJsonObject { { u"issue"_s, QJsonValue::Null } });

        auto model = makeViewModel();
        model->setQuery(u"file a linear issue for the login bug"_s);
        model->send();
        QTRY_VERIFY_WITH_TIMEOUT(card(*model) && card(*model)->stage == LinearFlowState::Stage::approval, 15000);
        const LinearWriteDraft shown = card(*model)->subject;
        QCOMPARE(shown.teamID, std::optional(u"t-eng"_s));
        QCOMPARE(shown.teamDisplayName, std::optional(u"ENG · Engineering"_s));
        QCOMPARE(shown.projectDisplayName, std::optional(u"Mobile app"_s));
        QCOMPARE(shown.writeID, std::nullopt);
        QCOMPARE(m_model->requests().size(), 1);
        const QJsonObject asked = m_model->requests().first().json().object();
        const QString system = QString::fromUtf8(QJsonDocument(QJsonArray { asked[u"system"_s] }).toJson());
        QVERIFY2(system.contains(u"Linear: the user has connected the Acme Linear workspace."_s), qPrintable(system));
        QStringList offered;
        for (const QJsonValue &tool : asked[u"tools"_s].toArray())
            offered.append(tool[u"name"_s].toString());
        QVERIFY(offered.contains(u"linear_create_issue"_s));
        QVERIFY(!m_linear->operations().contains(u"QuorvelIssueCreate"_s)); // nothing before review
        const auto record = m_ledger->record(*model->reviewFlows()->linearLedgerID);
        QCOMPARE(record->title, u"Issue: Fix login"_s);
        QCOMPARE(record->detail, u"Steps"_s);
        QCOMPARE(record->state, ActionRecord::State::awaiting);
        QCOMPARE(record->source, std::optional(QUrl(u"https://chat.example/t/9"_s)));

        LinearReviewFlow &flow = LinearReviewFlow::of(*model->reviewFlows());
        flow.approve(shown);
        flow.approve(shown); // a second press while it is checked starts nothing
        QTRY_VERIFY_WITH_TIMEOUT(card(*model) && card(*model)->stage == LinearFlowState::Stage::failed, 15000);
        QCOMPARE(m_linear->operations().count(u"QuorvelIssueCreate"_s), 1);
        QCOMPARE(card(*model)->message, u"Linear request failed (502): <html>oops</html>"_s);
        const QString writeID = card(*model)->subject.writeID.value_or(QString());
        QCOMPARE(writeID.size(), 36);
        QCOMPARE(writeID, writeID.toLower());
        QCOMPARE(m_ledger->record(record->id)->state, ActionRecord::State::uncertain);

        // Try again: the same id goes out, and the card closes with the receipt.
        flow.approve(card(*model)->subject);
        QVERIFY(driveWithClock(model->waitForTurn(), *m_clock, 5ms, 60s));
        QCOMPARE(m_alerts.retriesAsked, 1);
        QCOMPARE(card(*model), std::nullopt);
        QList<QJsonObject> creates;
        for (const QJsonObject &body : m_linear->bodies())
            if (FakeLinear::operationName(body[u"query"_s].toString()) == u"QuorvelIssueCreate")
                creates.append(body[u"variables"_s][u"input"_s].toObject());
        QCOMPARE(creates.size(), 2);
        QCOMPARE(creates.at(0)[u"id"_s].toString(), writeID);
        QCOMPARE(creates.at(1)[u"id"_s].toString(), writeID);
        QCOMPARE(creates.at(1)[u"projectId"_s].toString(), u"p-mob"_s);
        QCOMPARE(creates.at(1)[u"priority"_s].toInt(), 2);
        QCOMPARE(creates.at(1)[u"description"_s].toString(), u"Steps\n\n---\nFrom: https://chat.example/t/9"_s);
        const auto done = m_ledger->record(record->id);
        QCOMPARE(done->state, ActionRecord::State::completed);
        QCOMPARE(done->recovery, std::nullopt);
        QCOMPARE(done->link, std::optional(QUrl(u"https://linear.app/acme/issue/ENG-12"_s)));
        QCOMPARE(m_model->requests().size(), 2);
        const QString second = messagesText(m_model->requests().at(1));
        QVERIFY2(second.contains(u"Created ENG-12 “Fix login” in Mobile app: https://linear.app/acme/issue/ENG-12"_s),
            qPrintable(second));
    }

    void aCreateThatLandedIsNotFiledAgain()
    {
        askModel(modelReply({ toolBlock(u"linear_comment_on_issue"_s,
                                  { { u"issue"_s, u"eng-12"_s }, { u"body"_s, u"Fixed on main."_s } }) },
            u"tool_use"_s));
        m_linear->onData(u"QuorvelIssue"_s, QJsonDocument::fromJson("{\"issue\":{\"id\":\"i-12\",\"identifier\":\"ENG-12\", \"title\":\"Fix login\",\"url\":\"https://linear.app/acme/issue/ENG-12\"}}").object());
        m_linear->on(u"QuorvelCommentCreate"_s, { FakeLinear::drop() });
        m_linear->onData(u"QuorvelCommentLanded"_s, QJsonDocument::fromJson("{\"comment\":{\"url\":\"https://linear.app/c/7\", \"issue\":{\"identifier\":\"ENG-12\",\"title\":\"Fix login\"}}}").object());
        auto model = makeViewModel();
        model->setQuery(u"comment on ENG-12 that it is fixed"_s);
        model->send();
        QTRY_VERIFY_WITH_TIMEOUT(card(*model), 15000);
        QCOMPARE(card(*model)->subject.issueDisplayName, std::optional(u"ENG-12: Fix login"_s));
        LinearReviewFlow::of(*model->reviewFlows()).approveShown();
        QVERIFY(driveWithClock(model->waitForTurn(), *m_clock, 5ms, 60s));
        QCOMPARE(m_linear->operations().count(u"QuorvelCommentCreate"_s), 1); // a write is never sent again
        const QString second = messagesText(m_model->requests().at(1));
        QVERIFY2(second.contains(u"Commented on ENG-12 “Fix login”: https://linear.app/c/7"_s), qPrintable(second));
    }

    void aDeclinedDraftTellsTheModel()
    {
        askModel(modelReply({ toolBlock(u"linear_update_issue"_s,
                                  { { u"issue"_s, u"ENG-12"_s }, { u"state"_s, u"done"_s }, { u"priority"_s, u"high"_s } }) },
            u"tool_use"_s));
        m_linear->onData(u"QuorvelIssue"_s, QJsonDocument::fromJson("{\"issue\":{\"id\":\"i-12\",\"identifier\":\"ENG-12\", \"title\":\"Fix login\",\"team\":{\"key\":\"ENG\"}}}").object());
        m_linear->on(u"QuorvelTeams"_s, { FakeLinear::json(teamsAnswer) });
        auto model = makeViewModel();
        model->setQuery(u"mark ENG-12 done"_s);
        model->send();
        QTRY_VERIFY_WITH_TIMEOUT(card(*model), 15000);
        QCOMPARE(card(*model)->subject.stateID, std::optional(u"s-done"_s));
        QCOMPARE(card(*model)->subject.priority, std::nullopt); // a word reads as no priority
        const QUuid ledgerID = *model->reviewFlows()->linearLedgerID;
        QCOMPARE(m_ledger->record(ledgerID)->detail, u"State → Done"_s);

        // A second write while this card is open is refused at once.
        DispatchedTool refused = QCoro::waitFor(m_dispatcher->dispatch(
            ToolCallRequest { u"toolu_2"_s, u"linear_update_issue"_s, u"{\"issue\":\"ENG-12\",\"title\":\"Other\"}"_s }, *model));
        QVERIFY(refused.result.isError);
        QCOMPARE(refused.result.content, u"Finish the current Linear draft before opening another."_s);

        LinearReviewFlow::of(*model->reviewFlows()).cancel();
        QVERIFY(driveWithClock(model->waitForTurn(), *m_clock, 5ms, 60s));
        QCOMPARE(m_ledger->record(ledgerID)->state, ActionRecord::State::cancelled);
        QCOMPARE(m_ledger->record(ledgerID)->detail, u"You chose not to file this."_s);
        const QString second = messagesText(m_model->requests().at(1));
        QVERIFY(second.contains(u"The user declined this. Nothing was filed in Linear."_s));
        QVERIFY(!m_linear->operations().contains(u"QuorvelIssueUpdate"_s));
    }

    void readingToolsAnswerAtOnce_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("activity");
        QTest::newRow("not JSON") << u"linear_read_issue"_s << u"[1]"_s
                                  << u"The tool input was not valid JSON. Retry with a well-formed input object."_s << true
                                  << QString();
        QTest::newRow("teams") << u"linear_list_teams"_s << u"{}"_s
                               << u"ENG — Engineering [id t-eng]\n    states: Todo, Done"_s << false
                               << u"Checked your Linear teams"_s;
        QTest::newRow("unknown team") << u"linear_create_issue"_s << u"{\"team\":\"ops\"}"_s
                                      << u"No Linear team matches 'ops'. Available teams: ENG. Call linear_list_teams and "
                                         "use one of these."_s
                                      << true << QString();
        QTest::newRow("nothing to change") << u"linear_update_issue"_s << u"{\"issue\":\"ENG-12\",\"priority\":\"soon\"}"_s
                                           << u"Nothing to change — pass at least one of 'state', 'assignee', 'title', or "
                                              "'priority'."_s
                                           << true << QString();
        QTest::newRow("unknown state") << u"linear_update_issue"_s << u"{\"issue\":\"ENG-12\",\"state\":\"review\"}"_s
                                       << u"ENG has no state called 'review'. Its states are: Todo, Done."_s << true
                                       << QString();
        QTest::newRow("search, nothing") << u"linear_search_issues"_s << u"{\"query\":\"zzz\"}"_s
                                         << u"No Linear issues matched. Linear searches issue titles and descriptions, so "
                                            "the work may exist under different words — or it may not be tracked as an "
                                            "issue yet."_s
                                         << false << u"Searched Linear for “zzz”"_s;
    }
    void readingToolsAnswerAtOnce()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, content);
        QFETCH(bool, isError);
        QFETCH(QString, activity);
        m_linear->on(u"QuorvelTeams"_s, { FakeLinear::json(teamsAnswer) });
        m_linear->onData(u"QuorvelIssue"_s, QJsonDocument::fromJson("{\"issue\":{\"id\":\"i-12\",\"identifier\":\"ENG-12\", \"title\":\"Fix login\",\"team\":{\"key\":\"ENG\"}}}").object());
        m_linear->onData(u"QuorvelIssueSearch"_s, QJsonDocument::fromJson("{\"searchIssues\":{\"nodes\":[]}}").object());
        auto model = makeViewModel();
        const DispatchedTool done
            = QCoro::waitFor(m_dispatcher->dispatch(ToolCallRequest { u"toolu_9"_s, tool, input }, *model));
        QCOMPARE(done.result.content, content);
        QCOMPARE(done.result.isError, isError);
        QCOMPARE(done.activity.value_or(QString()), activity);
        QCOMPARE(card(*model), std::nullopt);
        if (tool == u"linear_search_issues") {
            QVERIFY(done.capture);
            QVERIFY(done.capture->items.isEmpty());
            QVERIFY(done.marks.linearToolsUsedThisConversation);
        }
    }
};

QTEST_MAIN(LinearReviewTest)
#include "linearreviewtest.moc"
