// The Slack screens built offscreen from the QML module: the section shows its connected view, its
// sign-in row or its token form as the controller says, and the review card shows the form for a
// new post, the thread row for a reply and the failed view.
#include "base/async/ManualClock.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/ledger/ActionLedger.h"
#include "integrations/ServiceConnection.h"
#include "integrations/slack/SlackConnection.h"
#include "integrations/slack/ui/SlackReviewCard.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Builds Slack QML screens in a bare engine with real model objects behind them, then reads the
// named child items to see what the user would get. One test makes a fresh connection and section
// view per data row. The other keeps one card and view alive while it pushes flow states into the
// model's Slack post slot, so each check depends on the states set before it. Items are found by
// object name, which ties these tests to the names in the QML.
class SlackScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slot of the same name once per row. The rows fix the precedence: connected
    // wins even when sign-in is available, and asking for token entry replaces the sign-in row.
    // Without sign-in the token form shows although nobody asked for it.
    void theSectionShowsOneView_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<bool>("tokenEntry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("connected") << true << true << false << u"connectedView"_s;
        QTest::newRow("sign-in") << false << true << false << u"signInRow"_s;
        QTest::newRow("pasting") << false << true << true << u"tokenForm"_s;
        QTest::newRow("no sign-in") << false << false << false << u"tokenForm"_s;
    }
    void theSectionShowsOneView()
    {
        QFETCH(bool, connected);
        QFETCH(bool, signIn);
        QFETCH(bool, tokenEntry);
        QFETCH(QString, shown);
        ServiceConnection::Service service;
        service.texts = SlackConnection::texts();
        // Both callbacks capture their flag by value, so they don't depend on the fetched locals.
        service.signInAvailable = [signIn] { return signIn; };
        service.connectedName
            = [connected]() -> std::optional<QString> { return connected ? std::optional(u"ada"_s) : std::nullopt; };
        ServiceConnection connection(service);
        connection.setShowTokenEntry(tokenEntry);
        // The engine and connection are declared before the view, so reverse destruction order
        // removes the view while both still exist.
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"SettingsSlackSection.qml"_s));
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { u"connection"_s, QVariant::fromValue<QObject *>(&connection) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        // Hidden parts must exist too, so a renamed item fails the lookup instead of passing as
        // invisible. Comparing with the expected name checks that one part shows and the other two
        // don't.
        for (const QString &part : { u"connectedView"_s, u"signInRow"_s, u"tokenForm"_s }) {
            QObject *item = view->findChild<QObject *>(part);
            QVERIFY2(item, qPrintable(part));
            QCOMPARE(item->property("visible").toBool(), part == shown);
        }
    }

    void theCardFollowsTheFlow()
    {
        // The clock, ledger and model are passed on by address, so they are declared in dependency
        // order and outlive the card and view that use them.
        ManualClock clock;
        ActionLedger ledger(nullptr, clock);
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &clock;
        environment.summaries = nullptr;
        environment.ledger = &ledger;
        SpotlightViewModel model(environment);
        SlackReviewCard card;
        // The loader succeeds with an empty list, which is what leads to the fallback text checked
        // below. The lambda captures nothing, so the coroutine has no captured state that could
        // dangle.
        card.setChannelLoader(
            []() -> QCoro::Task<QList<SlackClient::Channel>> { co_return QList<SlackClient::Channel> {}; });
        card.setViewModel(&model);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"SlackMessageReviewSheet.qml"_s));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({ { u"card"_s, QVariant::fromValue<QObject *>(&card) } }));
        QVERIFY2(view, qPrintable(component.errorString()));

        // Writing to the slot directly stands in for the tool that would start a review, so no
        // Slack request is needed.
        auto &slot = model.reviewFlows()->slackPost();
        slot.set(SlackPostFlowState::approval({ u"C1"_s, u"#eng"_s, u"hi"_s, std::nullopt }));
        QVERIFY(view->findChild<QObject *>(u"channelMenuButton"_s)->property("visible").toBool());
        QVERIFY(!view->findChild<QObject *>(u"threadRow"_s)->property("visible").toBool());
        QCOMPARE(view->findChild<QObject *>(u"postButton"_s)->property("text").toString(), u"Post"_s);
        // The channel list arrives through a coroutine, so this check retries while events run.
        // The others read the view straight after the slot changes and thus need it to update
        // synchronously.
        QTRY_COMPARE(card.menuFallback(), u"Couldn't list your channels"_s);

        // This draft has a thread timestamp, yet the title is still the one about posting.
        slot.set(SlackPostFlowState::failed(u"Slack is having trouble."_s, { u"C1"_s, u"#eng"_s, u"hi"_s, u"1.2"_s }));
        QCOMPARE(view->findChild<QObject *>(u"failureMessage"_s)->property("text").toString(),
            u"Slack is having trouble."_s);
        QCOMPARE(card.headerTitle(), u"Couldn't post"_s);

        // Emptying the slot ends the failed flow, so the reply starts as a new review and not as a
        // change of the old one.
        slot.set(std::nullopt);
        slot.set(SlackPostFlowState::approval({ u"C1"_s, u"#eng"_s, u"hi"_s, u"1.2"_s }));
        QVERIFY(view->findChild<QObject *>(u"threadRow"_s)->property("visible").toBool());
        QCOMPARE(view->findChild<QObject *>(u"postButton"_s)->property("text").toString(), u"Reply"_s);
        // Three spaces count as no text, so the button must be disabled although the string isn't
        // empty.
        card.setText(u"   "_s);
        QVERIFY(!view->findChild<QObject *>(u"postButton"_s)->property("enabled").toBool());
    }
};

QTEST_MAIN(SlackScreensTest)
#include "slackscreenstest.moc"
