// The Linear card in the approval panel as the application wires it: a model (a local stand-in)
// asks for a Linear write, the card shows in the panel's deck, the user's choices in the drawn card
// reach the GraphQL stand-in, and the action ledger records each step. Every wait is bounded.
// test-timeout: 240
#include "app/CardRegistrations.h"
#include "app/LinearWiring.h"
#include "conversation/ledger/ActionLedger.h"
#include "approvals/ApprovalDeckModel.h"
#include "approvals/ui/ApprovalPanel.h"
#include "integrations/linear/LinearReviewFlow.h"
#include "integrations/linear/LinearTools.h"
#include "integrations/linear/LinearWorkspace.h"
#include "integrations/linear/ui/LinearComposerModel.h"
#include "integrations/linear/ui/LinearReviewCard.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/ConversationTestSupport.h"
#include "conversation/ReviewDraftCoding.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/tools/ToolDispatcher.h"
#include "models/AnthropicClient.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/PrivateKeyring.h"
#include "support/QuickItems.h"

#include "linear/LinearFakes.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int patience = 15000;

QByteArray sse(const QJsonObject &data)
{
    return "event: " + data[u"type"_s].toString().toUtf8() + "\ndata: "
        + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

/// One streamed model answer: a single block, then the stop.
QList<QByteArray> answer(const QJsonObject &block, const QJsonObject &delta, const QString &stopReason)
{
    return { sse({ { u"type"_s, u"message_start"_s },
                 { u"message"_s,
                     QJsonObject { { u"id"_s, u"m"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } }),
        sse({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 }, { u"content_block"_s, block } }),
        sse({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 }, { u"delta"_s, delta } }),
        sse({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } }),
        sse({ { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, stopReason } } } }),
        sse({ { u"type"_s, u"message_stop"_s } }) };
}

QList<QByteArray> toolCall(const QString &name, const QJsonObject &input)
{
    return answer(QJsonObject { { u"type"_s, u"tool_use"_s }, { u"id"_s, u"toolu_1"_s }, { u"name"_s, name },
                      { u"input"_s, QJsonObject() } },
        QJsonObject { { u"type"_s, u"input_json_delta"_s },
            { u"partial_json"_s, QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)) } },
        u"tool_use"_s);
}

QList<QByteArray> textAnswer(const QString &text)
{
    return answer(QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } },
        QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, text } }, u"end_turn"_s);
}

QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

const QJsonObject teamsData = parsed("{\"teams\":{\"nodes\":[{\"id\":\"t-eng\",\"key\":\"ENG\",\"name\":\"Engineering\",\"states\":{\"nodes\":[{\"id\":\"s-todo\",\"name\":\"Todo\",\"type\":\"unstarted\",\"position\":0},{\"id\":\"s-done\",\"name\":\"Done\",\"type\":\"completed\",\"position\":1}]}}]}}");
const QJsonObject optionsData = parsed("{\"viewer\":{\"id\":\"u-ada\"},\"teams\":{\"nodes\":[{\"id\":\"t-eng\",\"key\":\"ENG\",\"name\":\"Engineering\"}]},\"team\":{\"id\":\"t-eng\",\"key\":\"ENG\",\"name\":\"Engineering\",\"defaultIssueState\":{\"id\":\"s-todo\"},\"states\":{\"nodes\":[{\"id\":\"s-todo\",\"name\":\"Todo\",\"type\":\"unstarted\",\"position\":0,\"color\":\"#bbbbbb\"},{\"id\":\"s-done\",\"name\":\"Done\",\"type\":\"completed\",\"position\":1,\"color\":\"#5e6ad2\"}]},\"members\":{\"nodes\":[{\"id\":\"u-ada\",\"name\":\"Ada\",\"displayName\":\"ada\",\"active\":true}]}},\"issueLabels\":{\"nodes\":[{\"id\":\"l-bug\",\"name\":\"Bug\",\"color\":\"#eb5757\",\"isGroup\":false,\"team\":{\"id\":\"t-eng\"}},{\"id\":\"l-ui\",\"name\":\"UI\",\"color\":\"#4ea7fc\",\"isGroup\":false}]},\"projects\":{\"nodes\":[]}}");
const QJsonObject issueData = parsed("{\"issue\":{\"id\":\"i-12\",\"identifier\":\"ENG-12\",\"title\":\"Fix login\",\"url\":\"https://linear.app/acme/issue/ENG-12\",\"team\":{\"key\":\"ENG\"}}}");
const QByteArray createdAnswer = "{\"data\":{\"issueCreate\":{\"success\":true,\"issue\":{\"id\":\"x\",\"identifier\":\"ENG-13\",\"title\":\"Fix login\",\"url\":\"https://linear.app/acme/issue/ENG-13\"}}}}";

/// Says yes when asked whether an uncertain write did not complete.
class ConfirmingAlerts final : public DraftSendAlerts {
public:
    QCoro::Task<bool> confirmRetryAfterUncertainOutcome(QString) override { co_return true; }
};

QQuickItem *named(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = QuickTesting::itemsNamed(root, name, QuickTesting::Visibility::VisibleOnly);
    return found.isEmpty() ? nullptr : found.first();
}

bool press(QQuickItem *button)
{
    return button && button->isEnabled() && QMetaObject::invokeMethod(button, "clicked");
}

} // namespace

class LinearDeckTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    QQmlEngine m_engine;
    ConfirmingAlerts m_alerts;
    std::unique_ptr<ActionLedger> m_ledger;
    std::unique_ptr<ToolDispatcher> m_dispatcher;
    TurnToolServices m_services;
    std::unique_ptr<FakeHttpServer> m_model;
    std::unique_ptr<FakeLinear> m_linear;
    std::unique_ptr<Endpoints::ScopedOverride> m_anthropic;
    std::unique_ptr<Endpoints::ScopedOverride> m_linearAPI;
    std::unique_ptr<ConversationSummaryStore> m_summaries;
    std::unique_ptr<ConversationTestSupport::StoreOnFile> m_conversations;
    std::unique_ptr<SpotlightViewModel> m_viewModel;
    std::unique_ptr<ApprovalPanelSetup> m_panel;

    /// Starts a turn asking `query`, whose model first calls `tool` with `input`, then says "Done.".
    void ask(const QString &query, const QString &tool, const QJsonObject &input)
    {
        m_model->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(toolCall(tool, input)))
            .reply(FakeHttpResponse::sse(textAnswer(u"Done."_s)));
        m_viewModel->setQuery(query);
        m_viewModel->send();
    }

    /// The card the panel's deck draws now; null while the deck shows no card.
    QQuickItem *shownCard() const
    {
        auto *window = dynamic_cast<ApprovalPanel *>(m_panel->center->panel());
        if (!window || !window->isVisible() || !window->deckItem())
            return nullptr;
        QQuickItem *loader = named(window->deckItem(), u"deckCard"_s);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    LinearReviewCard *cardModel() const
    {
        QQuickItem *card = shownCard();
        return card ? card->property("cardModel").value<LinearReviewCard *>() : nullptr;
    }
    QString stage() const { return cardModel() ? cardModel()->stage() : QString(); }
    /// Where the road stands, for a failure's message.
    QByteArray where() const
    {
        const auto &flow = m_viewModel->reviewFlows()->linear().state();
        auto *window = dynamic_cast<ApprovalPanel *>(m_panel->center->panel());
        QQuickItem *loader = window && window->deckItem() ? named(window->deckItem(), u"deckCard"_s) : nullptr;
        return "flow " + QByteArray::number(flow ? int(flow->stage) : -1) + ", panel state "
            + QByteArray::number(int(m_panel->center->panelState())) + ", window "
            + QByteArray(window ? (window->isVisible() ? "shown" : "hidden") : "none") + ", deck "
            + QJsonDocument(QJsonObject::fromVariantMap(m_panel->deck->card())).toJson(QJsonDocument::Compact)
            + ", loader " + QByteArray(loader ? "found" : "none") + ", model calls "
            + QByteArray::number(m_model->requests().size()) + ", linear " + m_linear->operations().join(u' ').toUtf8() + ", last messages "
            + (m_model->requests().isEmpty() ? QByteArray()
                                              : QJsonDocument(m_model->requests().last().json()[u"messages"_s].toArray())
                                                    .toJson(QJsonDocument::Compact)
                                                    .right(600));
    }
    /// A control of the drawn card, once it shows.
    QQuickItem *control(const QString &name) const
    {
        QQuickItem *card = shownCard();
        return card ? named(card, name) : nullptr;
    }
    ActionRecord record() const
    {
        const auto &id = m_viewModel->reviewFlows()->linearLedgerID;
        if (id)
            return m_ledger->record(*id).value_or(ActionRecord());
        return m_ledger->records().isEmpty() ? ActionRecord() : m_ledger->records().first();
    }
    /// The write inputs sent for `operation`, in order.
    QList<QJsonObject> inputsOf(const QString &operation) const
    {
        QList<QJsonObject> inputs;
        for (const QJsonObject &body : m_linear->bodies())
            if (FakeLinear::operationName(body[u"query"_s].toString()) == operation)
                inputs.append(body[u"variables"_s].toObject());
        return inputs;
    }
    /// Whether the turn ends in time with `text` among the messages the model was last sent.
    bool turnEndedWith(const QString &text) const
    {
        auto ended = std::make_shared<bool>(false);
        [](QCoro::Task<void> turn, std::shared_ptr<bool> into) -> QCoro::Task<void> {
            co_await turn;
            *into = true;
        }(m_viewModel->waitForTurn(), ended);
        if (!QTest::qWaitFor([&] { return *ended; }, patience) || m_model->requests().size() < 2)
            return false;
        return QString::fromUtf8(
            QJsonDocument(m_model->requests().last().json()[u"messages"_s].toArray()).toJson(QJsonDocument::Compact))
            .contains(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        QmlEngineSetup::prepare(m_engine);
        LinearWiring::installShared();
    }

    void init()
    {
        m_ledger = std::make_unique<ActionLedger>(nullptr, systemClock());
        m_dispatcher = std::make_unique<ToolDispatcher>();
        m_services = {};
        LinearTools::registerInto(*m_dispatcher, m_services);
        m_model = std::make_unique<FakeHttpServer>();
        QVERIFY(m_model->start());
        m_anthropic = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, m_model->baseUrl());
        m_linear = std::make_unique<FakeLinear>();
        QVERIFY(m_linear->start());
        m_linearAPI = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::linear, m_linear->server.baseUrl());
        m_linear->onData(u"QuorvelTeams"_s, teamsData);
        m_linear->onData(u"QuorvelIssueOptions"_s, optionsData);
        m_linear->onData(u"QuorvelIssue"_s, issueData);
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        KeychainStore::saveLinearAccount(u"lin_api_deck"_s);
        LinearWorkspace::shared().update({ u"u-ada"_s, u"Ada"_s, u"Acme"_s, u"acme"_s });

        const auto same = [](QByteArrayView text) -> std::optional<QByteArray> { return text.toByteArray(); };
        m_summaries = std::make_unique<ConversationSummaryStore>(
            std::make_shared<ConversationSummaryFile>(QString(), same, same),
            [](std::optional<QString>, QList<ConversationSummaryStore::Turn>) -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            },
            systemClock());
        QTRY_VERIFY_WITH_TIMEOUT(m_summaries->isLoaded(), patience);
        m_conversations = std::make_unique<ConversationTestSupport::StoreOnFile>(systemClock());

        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.summaries = m_summaries.get();
        environment.conversations = &m_conversations->store;
        environment.services = m_services;
        environment.tools = m_dispatcher.get();
        environment.ledger = m_ledger.get();
        environment.draftAlerts = &m_alerts;
        m_viewModel = std::make_unique<SpotlightViewModel>(environment);
        m_viewModel->setSelectedModel(AIModel::claudeSonnet);
        m_viewModel->setWebSearchEnabled(false);
        LinearWiring::install(*m_viewModel);
        // The panel, its deck and the cards, as the application makes them.
        m_panel = std::make_unique<ApprovalPanelSetup>(ApprovalPanelSetup::install(m_engine, *m_viewModel));
        CardRegistrations::registerAll(*m_panel, *m_viewModel);
    }

    void cleanup()
    {
        // A turn still waiting on the card is let go before its pieces go.
        if (m_viewModel) {
            m_viewModel->reviewFlows()->releaseForStop();
            m_viewModel->stopCurrentTurn();
            QTest::qWait(50);
        }
        m_panel.reset();
        m_viewModel.reset();
        m_conversations.reset();
        m_summaries.reset();
        m_linearAPI.reset();
        m_linear.reset();
        m_anthropic.reset();
        m_model.reset();
        m_ledger.reset();
        LinearWorkspace::shared().disconnect();
        KeychainStore::deleteAll();
    }

    // A new issue shaped in the drawn composer: its labels in the order picked, a due date and the
    // team's default status go out as the write input; a failure shows Try Again, which sends the
    // same write (its id included) and ends with the receipt in the chat and the ledger.
    void aComposedIssueFailsThenTryAgainFilesIt()
    {
        m_linear->on(u"QuorvelIssueCreate"_s, { FakeLinear::json("<html>busy</html>", 502), FakeLinear::json(createdAnswer) });
        m_linear->onData(u"QuorvelIssueLanded"_s, QJsonObject { { u"issue"_s, QJsonValue::Null } });
        ask(u"file a linear issue for the login bug"_s, u"linear_create_issue"_s,
            { { u"team"_s, u"eng"_s }, { u"title"_s, u"Fix login"_s }, { u"description"_s, u"Steps"_s } });

        QTRY_VERIFY2_WITH_TIMEOUT(stage() == u"review"_s, where().constData(), patience);
        QCOMPARE(record().state, ActionRecord::State::awaiting);
        QCOMPARE(record().title, u"Issue: Fix login"_s);
        QTRY_VERIFY_WITH_TIMEOUT(control(u"linearTitleField"_s), patience);
        QQuickItem *composerView = control(u"linearContent"_s)->property("item").value<QQuickItem *>();
        QVERIFY(composerView);
        auto *composer = composerView->property("composer").value<LinearComposerModel *>();
        QVERIFY(composer);
        QTRY_VERIFY_WITH_TIMEOUT(composer->optionsLoaded(), patience);
        QCOMPARE(composer->chips().value(u"status"_s).toMap().value(u"title"_s).toString(), u"Todo"_s);

        composer->toggleLabel(u"l-ui"_s, true);
        composer->toggleLabel(u"l-bug"_s, true);
        const QVariantList due = composer->dueRows();
        QVERIFY(due.size() > 1);
        const QString dueDate = due.at(1).toMap().value(u"value"_s).toString();
        composer->chooseDue(dueDate);
        // Each edit reaches the ledger's record of the draft.
        QTRY_COMPARE_WITH_TIMEOUT(
            ReviewDraftCoding::decodeLinearDraft(record().recovery.value_or(QByteArray())).value_or(LinearWriteDraft()).dueDate,
            std::optional(dueDate), patience);

        QVERIFY(!inputsOf(u"QuorvelIssueCreate"_s).size());
        QVERIFY(press(control(u"linearCreateIssue"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(stage(), u"failed"_s, patience);
        QCOMPARE(control(u"linearFailureMessage"_s)->property("text").toString(),
            u"Linear request failed (502): <html>busy</html>"_s);
        QCOMPARE(record().state, ActionRecord::State::uncertain);

        QVERIFY(press(control(u"linearTryAgain"_s)));
        QVERIFY2(turnEndedWith(u"Created ENG-13"_s), qPrintable(m_linear->operations().join(u' ')));
        const QList<QJsonObject> creates = inputsOf(u"QuorvelIssueCreate"_s);
        QCOMPARE(creates.size(), 2);
        QCOMPARE(creates.at(1), creates.at(0));
        const QJsonObject input = creates.at(1)[u"input"_s].toObject();
        QCOMPARE(input[u"id"_s].toString().size(), 36);
        QCOMPARE(input[u"teamId"_s].toString(), u"t-eng"_s);
        QCOMPARE(input[u"title"_s].toString(), u"Fix login"_s);
        QCOMPARE(input[u"labelIds"_s].toArray(), (QJsonArray { u"l-ui"_s, u"l-bug"_s }));
        QCOMPARE(input[u"dueDate"_s].toString(), dueDate);
        QVERIFY(!input.contains(u"stateId"_s)); // the default status is Linear's own
        const ActionRecord done = m_ledger->records().first();
        QCOMPARE(done.state, ActionRecord::State::completed);
        QCOMPARE(done.link, std::optional(QUrl(u"https://linear.app/acme/issue/ENG-13"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_panel->center->panel()->isShown(), patience);
    }

    void shortForms_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("state");
        QTest::newRow("a comment, edited, then sent trimmed")
            << u"linear_comment_on_issue"_s << QJsonObject { { u"issue"_s, u"ENG-12"_s }, { u"body"_s, u"Fixed."_s } }
            << u"linearFormSubmit"_s << u"QuorvelCommentCreate"_s << u"Commented on ENG-12"_s
            << int(ActionRecord::State::completed);
        QTest::newRow("an update applied")
            << u"linear_update_issue"_s << QJsonObject { { u"issue"_s, u"ENG-12"_s }, { u"state"_s, u"done"_s } }
            << u"linearFormSubmit"_s << u"QuorvelIssueUpdate"_s << u"ENG-12"_s << int(ActionRecord::State::completed);
        QTest::newRow("an update discarded")
            << u"linear_update_issue"_s << QJsonObject { { u"issue"_s, u"ENG-12"_s }, { u"state"_s, u"done"_s } }
            << u"linearFormDiscard"_s << QString() << u"Nothing was filed in Linear."_s
            << int(ActionRecord::State::cancelled);
    }
    // The short form of a comment or an update in the deck: its button's choice reaches Linear (or
    // nothing does), the model hears the outcome and the ledger keeps it.
    void shortForms()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        QFETCH(QString, button);
        QFETCH(QString, operation);
        QFETCH(QString, told);
        QFETCH(int, state);
        m_linear->on(u"QuorvelCommentCreate"_s,
            { FakeLinear::data(parsed("{\"commentCreate\":{\"success\":true,\"comment\":{\"id\":\"c-7\",\"url\":\"https://linear.app/c/7\",\"issue\":{\"identifier\":\"ENG-12\",\"title\":\"Fix login\"}}}}")) });
        m_linear->on(u"QuorvelIssueUpdate"_s,
            { FakeLinear::data(parsed("{\"issueUpdate\":{\"success\":true,\"issue\":{\"id\":\"i-12\",\"identifier\":\"ENG-12\",\"title\":\"Fix login\",\"url\":\"https://linear.app/acme/issue/ENG-12\",\"state\":{\"name\":\"Done\"}}}}")) });
        ask(tool == u"linear_comment_on_issue" ? u"comment on ENG-12 that it is fixed"_s : u"mark ENG-12 done"_s, tool, input);
        QTRY_VERIFY2_WITH_TIMEOUT(stage() == u"review"_s, where().constData(), patience);
        QTRY_VERIFY_WITH_TIMEOUT(control(button), patience);
        if (tool == u"linear_comment_on_issue") {
            QQuickItem *editor = control(u"linearCommentEditor"_s);
            QVERIFY(editor);
            QVERIFY(QMetaObject::invokeMethod(editor, "edited", Q_ARG(QString, u"  Fixed on main.\n"_s)));
            // The ledger keeps the edit as typed; the send trims it.
            QCOMPARE(ReviewDraftCoding::decodeLinearDraft(record().recovery.value_or(QByteArray()))->body,
                u"  Fixed on main.\n"_s);
        } else {
            QCOMPARE(control(u"linearChangeLines"_s)->property("count").toInt(), 1);
            QCOMPARE(cardModel()->changeLines(), QStringList { u"State → Done"_s });
        }
        QVERIFY(press(control(button)));
        QVERIFY2(turnEndedWith(told), qPrintable(m_linear->operations().join(u' ')));
        const QList<QJsonObject> writes = operation.isEmpty() ? QList<QJsonObject>() : inputsOf(operation);
        QCOMPARE(writes.size(), operation.isEmpty() ? 0 : 1);
        if (tool == u"linear_comment_on_issue")
            QCOMPARE(writes.first()[u"input"_s][u"body"_s].toString(), u"Fixed on main."_s);
        if (operation == u"QuorvelIssueUpdate")
            QCOMPARE(writes.first()[u"input"_s][u"stateId"_s].toString(), u"s-done"_s);
        QVERIFY(!m_linear->operations().contains(u"QuorvelIssueCreate"_s));
        QCOMPARE(int(m_ledger->records().first().state), state);
        QTRY_VERIFY_WITH_TIMEOUT(!m_panel->center->panel()->isShown(), patience);
    }
};

QTEST_MAIN(LinearDeckTest)
#include "lineardecktest.moc"
