// test-env: display
// test-timeout: 300
// A Linear write through the approval deck of the running program: the model (a local stand-in)
// asks to file an issue, the card shows in the deck's window, a click into its title gives that
// window the keyboard, and the panel stays with its conversation while the user edits the title
// and files it with Ctrl+Return or closes the card with Escape; the model's answer that follows
// lands in the panel still on screen, and Linear (a local GraphQL stand-in) sees only what was
// approved.
#include "desktop/DesktopRoad.h"

#include "linear/LinearFakes.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

const QJsonObject teamsData = parsed(
    R"({"teams":{"nodes":[{"id":"t-eng","key":"ENG","name":"Engineering","states":{"nodes":[{"id":"s-todo","name":"Todo","type":"unstarted","position":0},{"id":"s-done","name":"Done","type":"completed","position":1}]}}]}})");
const QJsonObject optionsData = parsed(
    R"({"viewer":{"id":"u-ada"},"teams":{"nodes":[{"id":"t-eng","key":"ENG","name":"Engineering"}]},"team":{"id":"t-eng","key":"ENG","name":"Engineering","defaultIssueState":{"id":"s-todo"},"states":{"nodes":[{"id":"s-todo","name":"Todo","type":"unstarted","position":0,"color":"#bbbbbb"}]},"members":{"nodes":[{"id":"u-ada","name":"Ada","displayName":"ada","active":true}]}},"issueLabels":{"nodes":[]},"projects":{"nodes":[]}})");
const QByteArray createdAnswer
    = R"({"data":{"issueCreate":{"success":true,"issue":{"id":"x","identifier":"ENG-106","title":"Fix login now","url":"https://linear.app/acme/issue/ENG-106"}}}})";

/// The events of one streamed tool call.
QList<QByteArray> toolCall(const QString &name, const QJsonObject &input)
{
    return {
        streamEvent({ { u"type"_s, u"message_start"_s },
            { u"message"_s,
                QJsonObject { { u"id"_s, u"m"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } }),
        streamEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
            { u"content_block"_s,
                QJsonObject { { u"type"_s, u"tool_use"_s }, { u"id"_s, u"toolu_1"_s }, { u"name"_s, name },
                    { u"input"_s, QJsonObject() } } } }),
        streamEvent({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
            { u"delta"_s,
                QJsonObject { { u"type"_s, u"input_json_delta"_s },
                    { u"partial_json"_s,
                        QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)) } } } }),
        streamEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } }),
        streamEvent(
            { { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, u"tool_use"_s } } } }),
        streamEvent({ { u"type"_s, u"message_stop"_s } })
    };
}

/// Whether the panel's window (not the deck's) is on screen.
bool panelShows(const App &app)
{
    const QList<ScreenWindow> own = app.windows();
    return std::any_of(
        own.cbegin(), own.cend(), [](const ScreenWindow &w) { return w.isOnScreen && w.title == u"Quorvel"_s; });
}

} // namespace

class LinearDeckRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void theCardKeepsThePanelAndItsAnswer_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("creates");
        QTest::addColumn<QString>("answer");
        QTest::newRow("Ctrl+Return files the edited issue") << u"ctrl+Return"_s << 1 << u"Filed ENG-106 for you."_s;
        QTest::newRow("Escape closes the card unfiled") << u"Escape"_s << 0 << u"Alright, nothing filed."_s;
    }
    void theCardKeepsThePanelAndItsAnswer()
    {
        QFETCH(QString, keys);
        QFETCH(int, creates);
        QFETCH(QString, answer);
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        KeychainStore::saveLinearAccount(u"lin_api_desktop"_s);

        FakeLinear linear;
        QVERIFY(linear.start());
        linear.onData(u"QuorvelTeams"_s, teamsData);
        linear.onData(u"QuorvelIssueOptions"_s, optionsData);
        linear.on(u"QuorvelIssueCreate"_s, { FakeLinear::json(createdAnswer) });

        App app;
        app.endpoints.insert(u"linear"_s, linear.server.baseUrl());
        app.prepare([](Settings &settings) {
            settings.setStoredValue(SettingsKeys::linearOrganizationName, u"Acme"_s);
            settings.setStoredValue(SettingsKeys::linearUserName, u"Ada"_s);
            settings.setStoredValue(SettingsKeys::linearUserID, u"u-ada"_s);
            settings.setStoredValue(SettingsKeys::linearURLKey, u"acme"_s);
        });
        // The request asks for the issue; once the card has been answered the model says so.
        app.provider.on("POST", u"/v1/messages"_s).reply([answer](const RecordedRequest &request) {
            if (!asksForStream(request))
                return FakeHttpResponse::json(textMessage(u"Login issue"_s));
            if (request.body.contains("tool_result"))
                return FakeHttpResponse::sse(streamedText({ answer }), std::chrono::milliseconds(10));
            return FakeHttpResponse::sse(toolCall(u"linear_create_issue"_s,
                { { u"team"_s, u"ENG"_s }, { u"title"_s, u"Fix login"_s }, { u"description"_s, u"Steps"_s } }));
        });
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"file the login bug in linear"_s));
        QVERIFY2(app.waitForText(u"file the login bug in linear"_s, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));

        // The card's title field, once the team's options have come.
        std::optional<Element> title;
        QVERIFY2(waitFor(
                     [&] {
                         const QList<Element> fields = elements(app.pid(), [](const Element &e) {
                             return e.role == u"AXTextField"_s && e.text.contains(u"Fix login"_s);
                         });
                         title = fields.isEmpty() ? std::nullopt : std::optional(fields.constFirst());
                         return title && !title->frame.isEmpty() && app.element(u"Create issue"_s).has_value()
                             && linear.calls.value(u"QuorvelIssueOptions"_s) > 0;
                     },
                     30000),
            qPrintable(QString::fromUtf8(describe(app.pid()) + '\n' + app.tail())));
        QTest::qWait(400); // the card's entrance
        // The test display has no compositor: the deck's window draws only its rounded surface,
        // and its margin shows what lies behind, not the surface's own grey.
        const QList<ScreenWindow> own = app.windows();
        const auto deck = std::find_if(own.cbegin(), own.cend(), [](const ScreenWindow &w) {
            return w.isOnScreen && w.title.startsWith(u"Approvals"_s);
        });
        QVERIFY2(deck != own.cend(), describe(app.pid()).constData());
        const QImage corner = screenArea(QRect(deck->frame.topLeft().toPoint() + QPoint(3, 3), QSize(1, 1)));
        QVERIFY(!corner.isNull());
        QVERIFY2(corner.pixel(0, 0) != qRgb(12, 13, 17),
            "the approval deck's margin is drawn in the surface's grey over the window behind");
        // A click into the card off its fields gives the keyboard back to the composer: the keys
        // typed next land there, not nowhere.
        QVERIFY(click(QPointF(deck->frame.left() + 40, deck->frame.top() + 18)));
        QTest::qWait(300); // a person's pause before the next key
        QVERIFY(type(u"zqx"_s));
        QVERIFY2(app.waitForText(u"zqx"_s, 5000),
            qPrintable(u"the keys typed after a click into the card off its fields went nowhere\n"_s
                + QString::fromUtf8(describe(app.pid()))));
        QVERIFY(click(QPointF(title->frame.right() - 4, title->frame.center().y())));
        QVERIFY(key(u"End"_s));
        QVERIFY(type(u" now"_s));
        QVERIFY2(waitFor(
                     [&] {
                         return !elements(app.pid(), [](const Element &e) {
                             return e.role == u"AXTextField"_s && e.text.contains(u"Fix login now"_s);
                         }).isEmpty();
                     },
                     5000),
            qPrintable(u"the keys typed after a click into the card went elsewhere\n"_s
                + QString::fromUtf8(describe(app.pid()))));
        QVERIFY2(panelShows(app), app.tail().constData());

        QVERIFY(key(keys));
        QVERIFY2(app.waitForText(answer), qPrintable(QString::fromUtf8(describe(app.pid()) + '\n' + app.tail())));
        shot(u"linear-deck-"_s + keys);
        // The answer is in the panel on screen, which never went: no reopening needed to read it.
        QVERIFY2(panelShows(app) && !app.log().contains("The panel goes"), app.tail().constData());
        QVERIFY(app.element(u"file the login bug in linear"_s).has_value()
            || !containing(app.pid(), u"file the login bug in linear"_s).isEmpty());
        QCOMPARE(linear.calls.value(u"QuorvelIssueCreate"_s), creates);
        if (creates > 0) {
            const QList<QJsonObject> bodies = linear.bodies();
            const auto create = std::find_if(bodies.cbegin(), bodies.cend(), [](const QJsonObject &body) {
                return FakeLinear::operationName(body[u"query"_s].toString()) == u"QuorvelIssueCreate"_s;
            });
            QVERIFY(create != bodies.cend());
            QCOMPARE((*create)[u"variables"_s][u"input"_s][u"title"_s].toString(), u"Fix login now"_s);
        }
        // The card has gone with its answer.
        QVERIFY2(waitFor([&] { return !app.element(u"Create issue"_s).has_value(); }, 10000),
            describe(app.pid()).constData());
    }
};

QTEST_MAIN(LinearDeckRoadTest)
#include "lineardeckroadtest.moc"
