// A stored conversation restored into the view model, the stop of a running turn that the restore
// and a resent prompt cause, and the edited last prompt sent in place of the old one. Turns run
// through the real Anthropic client against a local server.
// test-timeout: 180
#include "conversation/SpotlightViewModel.h"

#include "conversation/ChatSession.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/AnthropicClient.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"

#include "ClockDriving.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QUuid>)

namespace {

QByteArray sseEvent(const QJsonObject &data)
{
    return "event: " + data[u"type"_s].toString().toUtf8()
        + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

/// A streamed answer of `pieces`, one chunk each, then its end.
QList<QByteArray> textReply(const QStringList &pieces)
{
    QList<QByteArray> events { sseEvent({ { u"type"_s, u"message_start"_s },
        { u"message"_s,
            QJsonObject { { u"id"_s, u"m"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } }) };
    events.append(sseEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
        { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } } } }));
    for (const QString &piece : pieces)
        events.append(sseEvent({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
            { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, piece } } } }));
    events.append(sseEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } }));
    events.append(sseEvent(
        { { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, u"end_turn"_s } } } }));
    events.append(sseEvent({ { u"type"_s, u"message_stop"_s } }));
    return events;
}

/// The roles and texts of a request's messages, as "role: text" lines.
QStringList sentMessages(const RecordedRequest &request)
{
    QStringList lines;
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object()[u"messages"_s].toArray();
    for (const QJsonValue &value : messages) {
        const QJsonObject message = value.toObject();
        QString text;
        const QJsonValue content = message[u"content"_s];
        if (content.isString()) {
            text = content.toString();
        } else {
            for (const QJsonValue &block : content.toArray())
                text += block.toObject()[u"text"_s].toString();
        }
        // The notes wrapped around the newest request are not what the user wrote.
        const QString notesEnd = u"</quorvel_turn_notes>\n\n"_s;
        if (const qsizetype end = text.indexOf(notesEnd); end >= 0)
            text = text.mid(end + notesEnd.size());
        lines.append(message[u"role"_s].toString() + u": "_s + text);
    }
    return lines;
}

QStringList roleAndText(const QList<AnthropicClient::Message> &messages)
{
    QStringList lines;
    for (const AnthropicClient::Message &message : messages)
        lines.append(message.role + u": "_s + message.content);
    return lines;
}

QStringList roleAndText(const QList<ConversationTurn> &turns)
{
    QStringList lines;
    for (const ConversationTurn &turn : turns)
        lines.append((turn.role == ConversationTurn::Role::user ? u"user: "_s : u"assistant: "_s) + turn.content);
    return lines;
}

/// Counts the screen reads abandoned; reads nothing.
class CountingScreen : public TurnScreenSource {
public:
    int cancelled = 0;
    void cancelCapture() override { ++cancelled; }
};

const QString docA = u"9f1c2b7e-54aa-4c1e-8a0b-3d2e1f0a9b8c"_s;
const QString docB = u"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"_s;

QString withDocument(const QString &text, const QString &id)
{
    return text + u"\n[indexed document id="_s + id + u" pages=12]"_s;
}

ChatSession storedSession(QList<StoredMessage> messages, std::optional<QString> projectID = std::nullopt)
{
    ChatSession session;
    session.id = u"STORED-1"_s;
    session.title = u"Stored"_s;
    session.messages = std::move(messages);
    session.messageCount = session.messages.size();
    session.modelID = u"retired-model-7"_s;
    session.startedAt = QDateTime::currentDateTimeUtc();
    session.projectID = std::move(projectID);
    return session;
}

StoredMessage user(const QString &text)
{
    return { u"user"_s, text, std::nullopt };
}

StoredMessage answer(const QString &text)
{
    return { u"assistant"_s, text, std::nullopt };
}

/// Suspends until `slot`'s card is decided; the answer lands in the returned holder.
template <typename State, typename Outcome>
std::shared_ptr<std::optional<Outcome>> waitOn(ReviewFlowSlot<State, Outcome> &slot)
{
    auto result = std::make_shared<std::optional<Outcome>>();
    auto body = [](QCoro::Task<Outcome> running, std::shared_ptr<std::optional<Outcome>> into) -> QCoro::Task<void> {
        *into = co_await running;
    };
    body(slot.wait(), result);
    return result;
}

} // namespace

class RestoreSessionTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
    ManualClock m_clock;
    CountingScreen m_screen;

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.screen = &m_screen;
        environment.summaries = nullptr;
        auto viewModel = std::make_unique<SpotlightViewModel>(environment);
        viewModel->setSelectedModel(AIModel::claudeSonnet);
        viewModel->setWebSearchEnabled(false);
        return viewModel;
    }

    /// Sends `prompt` and waits until the server holds its stream after the first answer chunk.
    void startStalledTurn(SpotlightViewModel &viewModel, const QString &prompt)
    {
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(textReply({ u"Half an "_s, u"answer."_s })).withStallAfterChunks(3));
        viewModel.setQuery(prompt);
        viewModel.send();
        QVERIFY(m_server->waitForStalled(1));
        // The reveal runs on the manual clock.
        QElapsedTimer elapsed;
        elapsed.start();
        while (!viewModel.hasStreamingText() && elapsed.elapsed() < 10000) {
            QTest::qWait(1);
            m_clock.advance(std::chrono::milliseconds(5));
        }
        QVERIFY(viewModel.isStreaming());
        QVERIFY(viewModel.hasStreamingText());
    }

    /// Runs the event loop and the manual clock until the running turn has ended.
    void drive(SpotlightViewModel &viewModel)
    {
        QVERIFY(
            driveWithClock(viewModel.waitForTurn(), m_clock, std::chrono::milliseconds(5), std::chrono::seconds(60)));
    }

    /// Runs the turn of an edited last prompt, resumed after "Plan a trip" answered "Where to?": the
    /// one request and the rows hold that answered exchange, then `prompt` answered `reply`.
    void expectTheEditAfterTheAnsweredHistory(SpotlightViewModel &viewModel, const QString &prompt, const QString &reply)
    {
        drive(viewModel);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(sentMessages(m_server->lastRequest()),
            (QStringList { u"user: Plan a trip"_s, u"assistant: Where to?"_s, u"user: "_s + prompt }));
        QCOMPARE(roleAndText(viewModel.turns()),
            (QStringList { u"user: Plan a trip"_s, u"assistant: Where to?"_s, u"user: "_s + prompt,
                u"assistant: "_s + reply }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, false);
    }

    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, m_server->baseUrl());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        m_screen.cancelled = 0;
        // Posts queued by an earlier test's view model are delivered before this one starts.
        QCoreApplication::processEvents();
    }

    void cleanup()
    {
        m_endpoint.reset();
        m_server.reset();
        KeychainStore::deleteAll();
    }

    void restoresTheStoredConversation()
    {
        StoredTurnDisplay display;
        display.content = u"Drawn from the stored display"_s;
        display.modelName = u"Claude Sonnet"_s;
        StoredMessage displayed = answer(u"Model-facing answer [Google actions taken this turn: none]"_s);
        displayed.display = display;
        const QString firstPrompt = withDocument(u"Summarise the contract"_s, docA);
        const QString lastPrompt = withDocument(withDocument(u"Compare the two"_s, docB), docA.toUpper());
        const ChatSession session
            = storedSession({ user(firstPrompt), displayed, user(lastPrompt), answer(u"They differ in clause 4."_s) },
                u"6c1f1e2a-0b7d-4f3e-9a2b-1c0d9e8f7a6b"_s);

        auto viewModel = makeViewModel();
        viewModel->setShowingHistory(true);
        viewModel->loadSession(session);

        // The rows: the stored display where there is one, else the text under the stored model id.
        const QList<ConversationTurn> &turns = viewModel->turns();
        QCOMPARE(turns.size(), 4);
        QCOMPARE(turns.at(0).role, ConversationTurn::Role::user);
        QCOMPARE(turns.at(1).content, u"Drawn from the stored display"_s);
        QCOMPARE(turns.at(1).modelName, std::optional(u"Claude Sonnet"_s));
        QCOMPARE(turns.at(3).content, u"They differ in clause 4."_s);
        QCOMPARE(turns.at(3).modelName, std::optional(u"retired-model-7"_s));
        QCOMPARE(viewModel->selectedModel(), AIModel(AIModel::claudeSonnet));

        // The model-facing history keeps the texts as they were saved, markers and notes included.
        QCOMPARE(roleAndText(viewModel->apiMessages()),
            roleAndText(QList<AnthropicClient::Message> { AnthropicClient::Message::plain(u"user"_s, firstPrompt),
                AnthropicClient::Message::plain(u"assistant"_s, displayed.content),
                AnthropicClient::Message::plain(u"user"_s, lastPrompt),
                AnthropicClient::Message::plain(u"assistant"_s, u"They differ in clause 4."_s) }));
        QVERIFY(viewModel->apiMessages().at(1).display);
        QCOMPARE(*viewModel->apiMessages().at(1).display, display);
        QVERIFY(!viewModel->apiMessages().at(3).display);

        QCOMPARE(viewModel->recentPromptTitle(), turns.at(2).content);
        QCOMPARE(viewModel->loadedBaseMessageCount(), 4);
        QCOMPARE(viewModel->loadedSessionID(), std::optional(u"STORED-1"_s));
        QCOMPARE(viewModel->conversationSessionID(), u"STORED-1"_s);
        QCOMPARE(viewModel->conversationDocumentIDs(), (QStringList { docA.toUpper(), docB.toUpper() }));
        QCOMPARE(viewModel->conversationProjectID(), QUuid::fromString(u"6c1f1e2a-0b7d-4f3e-9a2b-1c0d9e8f7a6b"_s));
        QVERIFY(!viewModel->showingHistory());
    }

    void entersChatModeWithTwoTurnsOnly_data()
    {
        QTest::addColumn<int>("storedMessages");
        QTest::addColumn<bool>("fromChat"); // a two-turn conversation was on screen before
        QTest::addColumn<bool>("chatMode");
        QTest::addColumn<QStringList>("posted");
        const QString on = EventNames::chatModeActivated;
        const QString off = EventNames::chatModeDeactivated;
        QTest::newRow("one user message") << 1 << false << false << QStringList();
        QTest::newRow("a question and its answer") << 2 << false << true << QStringList { on };
        QTest::newRow("one message, leaving a chat") << 1 << true << false << QStringList { off };
        QTest::newRow("two turns, leaving a chat") << 2 << true << true << QStringList { off, on };
    }

    void entersChatModeWithTwoTurnsOnly()
    {
        QFETCH(int, storedMessages);
        QFETCH(bool, fromChat);
        QFETCH(bool, chatMode);
        QFETCH(QStringList, posted);
        auto viewModel = makeViewModel();
        if (fromChat) {
            viewModel->loadSession(storedSession({ user(u"Earlier"_s), answer(u"Yes"_s) }));
            QVERIFY(viewModel->isInChatMode());
            QCoreApplication::processEvents();
        }
        QStringList seen;
        connect(&EventBus::shared(), &EventBus::posted, viewModel.get(),
            [&seen](const QString &name) { seen.append(name); });

        viewModel->loadSession(
            storedSession(QList<StoredMessage> { user(u"Hello"_s), answer(u"Hi"_s) }.mid(0, storedMessages)));
        QCOMPARE(viewModel->turns().size(), storedMessages);
        QCOMPARE(viewModel->isInChatMode(), chatMode);
        // The activation is posted from the event loop, after the restore has returned, and once.
        QCOMPARE(seen.contains(EventNames::chatModeActivated), false);
        QTest::qWait(20);
        QCOMPARE(seen, posted);
    }

    void readsTheProjectIDAsAUUID_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<std::optional<QUuid>>("project");
        const QUuid id = QUuid::fromString(u"6c1f1e2a-0b7d-4f3e-9a2b-1c0d9e8f7a6b"_s);
        QTest::newRow("lower case") << std::optional(u"6c1f1e2a-0b7d-4f3e-9a2b-1c0d9e8f7a6b"_s) << std::optional(id);
        QTest::newRow("upper case") << std::optional(u"6C1F1E2A-0B7D-4F3E-9A2B-1C0D9E8F7A6B"_s) << std::optional(id);
        QTest::newRow("absent") << std::optional<QString>() << std::optional<QUuid>();
        QTest::newRow("not a UUID") << std::optional(u"project-7"_s) << std::optional<QUuid>();
        QTest::newRow("in braces") << std::optional(u"{6c1f1e2a-0b7d-4f3e-9a2b-1c0d9e8f7a6b}"_s)
                                   << std::optional<QUuid>();
    }

    void readsTheProjectIDAsAUUID()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(std::optional<QUuid>, project);
        auto viewModel = makeViewModel();
        viewModel->loadSession(storedSession({ user(u"Hello"_s) }, stored));
        QCOMPARE(viewModel->conversationProjectID(), project);
    }

    void aRestoreStopsTheRunningTurn()
    {
        auto viewModel = makeViewModel();
        startStalledTurn(*viewModel, u"tell me"_s);
        if (QTest::currentTestFailed())
            return;
        const int cancelledBefore = m_screen.cancelled;

        viewModel->loadSession(storedSession({ user(u"Plan a trip"_s), answer(u"Where to?"_s) }));
        QVERIFY(!viewModel->isStreaming());
        QVERIFY(!viewModel->activeRequestID());
        QVERIFY(!viewModel->hasStreamingText());
        QCOMPARE(m_screen.cancelled, cancelledBefore + 1);
        // The request under the stopped turn is aborted; nothing of it arrives later.
        QTRY_COMPARE(m_server->stalledCount(), 0);
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(1);
            m_clock.advance(std::chrono::milliseconds(50));
        }
        QCOMPARE(roleAndText(viewModel->turns()), (QStringList { u"user: Plan a trip"_s, u"assistant: Where to?"_s }));
        QCOMPARE(viewModel->apiMessages().size(), 2);
        QVERIFY(!viewModel->hasStreamingText());
    }

    void aRestoreLeavesWritesUnderWayAlone()
    {
        auto viewModel = makeViewModel();
        ReviewFlows &flows = *viewModel->reviewFlows();
        auto posting = waitOn(flows.slackPost());
        flows.slackPost().set(
            SlackPostFlowState::running(SlackMessageDraft { u"C1"_s, u"#general"_s, u"Shipped."_s, {} }));
        auto deleting = waitOn(flows.folderDelete());
        flows.folderDelete().set(FolderDeleteFlowState::running(ObsidianWriter::FolderRemoval { .folder = u"Old"_s }));
        auto linear = waitOn(flows.linear());
        flows.linear().set(LinearFlowState::approval(LinearWriteDraft { .title = u"Fix login"_s }));
        auto memory = waitOn(flows.memoryChange());
        flows.memoryChange().set(MemoryLifecycleLogic::Change { .newKey = u"coffee"_s, .newText = u"Black"_s });

        viewModel->loadSession(storedSession({ user(u"Hello"_s) }));
        QCoreApplication::processEvents();
        // The post keeps its card, its waiting call released; the deletion is not touched at all.
        QVERIFY(flows.slackPost().state());
        QCOMPARE(*posting, std::optional(SlackPostOutcome::cancelled()));
        QVERIFY(flows.folderDelete().state());
        QVERIFY(!deleting->has_value());
        // The cards awaiting a decision close, answering their calls.
        QVERIFY(!flows.linear().state());
        QCOMPARE(*linear, std::optional(LinearWriteOutcome::cancelled()));
        QVERIFY(!flows.memoryChange().state());
        QCOMPARE(*memory, std::optional(false));
        flows.folderDelete().resolve(FolderDeleteOutcome::cancelled());
    }

    void aBlankEditDoesNothing_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << u"   "_s;
        QTest::newRow("line breaks and tabs") << u"\n\t \r\n"_s;
    }

    void aBlankEditDoesNothing()
    {
        QFETCH(QString, edit);
        auto viewModel = makeViewModel();
        viewModel->loadSession(storedSession({ user(u"Plan a trip"_s), answer(u"Where to?"_s) }));
        viewModel->setQuery(u"draft"_s);
        ReviewFlows &flows = *viewModel->reviewFlows();
        auto review = waitOn(flows.linear());
        flows.linear().set(LinearFlowState::approval(LinearWriteDraft { .title = u"Fix login"_s }));
        const int cancelledBefore = m_screen.cancelled;

        viewModel->resendEditedPrompt(edit);
        QCoreApplication::processEvents();
        // Not even the stop: the card under review stays and its call waits on.
        QVERIFY(flows.linear().state());
        QVERIFY(!review->has_value());
        QCOMPARE(viewModel->turns().size(), 2);
        QCOMPARE(viewModel->apiMessages().size(), 2);
        QCOMPARE(viewModel->query(), u"draft"_s);
        QCOMPARE(m_screen.cancelled, cancelledBefore);
        QCOMPARE(m_server->requests().size(), 0);
        flows.linear().resolve(LinearWriteOutcome::cancelled());
    }

    void anEditReplacesTheLastPromptAndWhatFollows()
    {
        auto viewModel = makeViewModel();
        viewModel->loadSession(
            storedSession({ user(u"Plan a trip"_s), answer(u"Where to?"_s), user(u"Lisbon"_s), answer(u"In May?"_s) }));
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Porto is lovely."_s })));

        viewModel->resendEditedPrompt(u"  Porto instead \n"_s);
        expectTheEditAfterTheAnsweredHistory(*viewModel, u"Porto instead"_s, u"Porto is lovely."_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(viewModel->apiMessages().size(), 4);
        QCOMPARE(viewModel->apiMessages().at(2).content, u"Porto instead"_s);
        // The cut reached into the stored messages: the ended conversation counts as changed.
        QCOMPARE(viewModel->loadedBaseMessageCount(), 2);
    }

    void anEditWhileStreamingStopsTheTurnAndKeepsTheAnsweredHistory()
    {
        auto viewModel = makeViewModel();
        viewModel->loadSession(storedSession({ user(u"Plan a trip"_s), answer(u"Where to?"_s) }));
        startStalledTurn(*viewModel, u"Lisbon"_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(viewModel->turns().size(), 3);

        m_server->clearRoutes();
        m_server->clearRequests();
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Porto it is."_s })));
        const int cancelledBefore = m_screen.cancelled;
        viewModel->resendEditedPrompt(u"Porto"_s);
        QVERIFY(m_screen.cancelled > cancelledBefore);
        // The prompt cut off had no model-facing message yet: the answered exchange before it stays.
        expectTheEditAfterTheAnsweredHistory(*viewModel, u"Porto"_s, u"Porto it is."_s);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!viewModel->streamingBuffer()->text().contains(u"Half an"_s));
    }

    // The prompt of an answer that failed (here cut off before its end) has no model-facing
    // message: editing it keeps the answered exchange before it.
    void anEditAfterACutAnswerKeepsTheAnsweredHistory()
    {
        auto viewModel = makeViewModel();
        viewModel->loadSession(storedSession({ user(u"Plan a trip"_s), answer(u"Where to?"_s) }));
        QList<QByteArray> cut = textReply({ u"Half an "_s });
        cut.resize(3);
        m_server->on("POST", u"/v1/messages"_s).once().reply(FakeHttpResponse::sse(cut));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^The Anthropic stream ended early"_s));
        viewModel->setQuery(u"Lisbon"_s);
        viewModel->send();
        drive(*viewModel);
        QCOMPARE(viewModel->turns().size(), 4);
        QVERIFY(viewModel->turns().last().error);

        m_server->clearRequests();
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"Porto it is."_s })));
        viewModel->resendEditedPrompt(u"Porto"_s);
        expectTheEditAfterTheAnsweredHistory(*viewModel, u"Porto"_s, u"Porto it is."_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(viewModel->apiMessages().size(), 4);
    }

    // A failed turn stored with its mark comes back as it was left: its question, the text it showed
    // and its error (Try Again under it). Whatever follows (Try Again, a new question, an edit of its
    // prompt), the request carries neither its question nor its text as a finished exchange.
    void aResumedFailedTurnIsShownButNeverSent_data()
    {
        QTest::addColumn<QString>("cutText");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("asked");
        QTest::newRow("Try Again after a cut answer") << u"Lisbon has seven "_s << u"retry"_s << u"and the budget?"_s;
        QTest::newRow("a new question after a cut answer") << u"Lisbon has seven "_s << u"ask"_s << u"Porto?"_s;
        QTest::newRow("an edit of the failed prompt") << u"Lisbon has seven "_s << u"edit"_s << u"budget in euros"_s;
        QTest::newRow("Try Again after no text at all") << QString() << u"retry"_s << u"and the budget?"_s;
    }
    void aResumedFailedTurnIsShownButNeverSent()
    {
        QFETCH(QString, cutText);
        QFETCH(QString, action);
        QFETCH(QString, asked);
        const QString sentence = u"The response stopped partway through — the connection closed."_s;
        StoredTurnDisplay display;
        display.content = cutText;
        display.modelName = u"Claude Sonnet"_s;
        display.error = sentence;
        StoredMessage question = user(u"and the budget?"_s);
        question.interrupted = true;
        StoredMessage cut = answer(cutText);
        cut.display = display;
        cut.interrupted = true;
        auto viewModel = makeViewModel();
        viewModel->loadSession(storedSession({ user(u"Plan a trip"_s), answer(u"Where to?"_s), question, cut }));

        QCOMPARE(roleAndText(viewModel->turns()),
            (QStringList { u"user: Plan a trip"_s, u"assistant: Where to?"_s, u"user: and the budget?"_s,
                u"assistant: "_s + cutText }));
        QCOMPARE(viewModel->turns().last().error, std::optional(sentence));
        QCOMPARE(viewModel->turns().last().modelName, std::optional(u"Claude Sonnet"_s));
        QVERIFY(!viewModel->turns().at(1).error);
        QCOMPARE(
            roleAndText(viewModel->apiMessages()), (QStringList { u"user: Plan a trip"_s, u"assistant: Where to?"_s }));
        QCOMPARE(viewModel->loadedBaseMessageCount(), 2);
        QVERIFY(viewModel->isInChatMode());

        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(textReply({ u"About 900 euros."_s })));
        if (action == u"retry"_s) {
            viewModel->retryFailedTurn();
        } else if (action == u"edit"_s) {
            viewModel->resendEditedPrompt(asked);
        } else {
            viewModel->setQuery(asked);
            viewModel->send();
        }
        drive(*viewModel);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(sentMessages(m_server->lastRequest()),
            (QStringList { u"user: Plan a trip"_s, u"assistant: Where to?"_s, u"user: "_s + asked }));
        const QByteArray sent = m_server->lastRequest().body;
        QVERIFY(!sent.contains("stopped partway"));
        QVERIFY2(cutText.isEmpty() || !sent.contains(cutText.toUtf8()), sent.constData());
        QCOMPARE(viewModel->turns().last().content, u"About 900 euros."_s);
        // A new question leaves the failed turn on screen, above it; Try Again and the edit replace it.
        QCOMPARE(viewModel->turns().size(), action == u"ask"_s ? 6 : 4);
        QCOMPARE(bool(viewModel->turns().at(3).error), action == u"ask"_s);
        QCOMPARE(viewModel->apiMessages().size(), 4);
    }

    void theLastMessagesByRole()
    {
        auto viewModel = makeViewModel();
        QVERIFY(!viewModel->lastUserMessage());
        QVERIFY(!viewModel->lastAssistantMessage());
        viewModel->loadSession(
            storedSession({ user(u"one"_s), answer(u"two"_s), user(u"three"_s), { u"User"_s, u"four"_s, {} } }));
        QCOMPARE(viewModel->lastUserMessage()->content, u"three"_s);
        QCOMPARE(viewModel->lastAssistantMessage()->content, u"two"_s);
    }
};

QTEST_MAIN(RestoreSessionTest)
#include "restoresessiontest.moc"
