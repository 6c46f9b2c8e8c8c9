// Turns through the application's own wiring (memory, taste, tool catalogs, routing), signed in,
// with a Google account and the user's own Anthropic key, against a local server and a real GNOME
// Keyring on a private bus: once the first turn has read what it keeps, each turn asks the keyring
// once, for the key its request sends.
// test-timeout: 120
#include "app/AppDelegate.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "conversation/ConversationTestSupport.h"
#include "conversation/SpotlightViewModel.h"
#include "platform/PrivateKeyring.h"
#include "platform/secrets/SecretServiceWatch.h"
#include "platform/secrets/SecretStorage.h"
#include "support/AccountTestFixture.h"
#include "support/FakeHttpServer.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray reply = "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"m\"}}\n\n"
                         "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,"
                         "\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n"
                         "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
                         "\"delta\":{\"type\":\"text_delta\",\"text\":\"Noted.\"}}\n\n"
                         "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":"
                         "\"end_turn\"}}\n\n"
                         "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";

// Start-up and the account fixture write items of their own (the at-rest key, the profile); each
// such change rightly makes the next turn read what it keeps again. Measured turns start once the
// keyring has been quiet for a while.
void waitForQuietKeyring()
{
    QElapsedTimer sinceChange;
    sinceChange.start();
    QElapsedTimer total;
    total.start();
    const QMetaObject::Connection connection
        = QObject::connect(&SecretServiceWatch::shared(), &SecretServiceWatch::changed, [&] { sinceChange.restart(); });
    while (sinceChange.elapsed() < 800 && total.elapsed() < 10'000)
        QTest::qWait(50);
    QObject::disconnect(connection);
}

} // namespace

class AppTurnTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void aTurnAsksTheKeyringOnce()
    {
        AccountTestFixture account;
        QVERIFY(account.start());
        account.signIn(3600);
        FakeHttpServer server;
        QVERIFY(server.start());
        const Endpoints::ScopedOverride endpoint(&Endpoints::anthropic, server.baseUrl());
        std::optional<quint64> callsAtArrival;
        server.on("POST", u"/v1/messages"_s).reply([&](const RecordedRequest &) {
            callsAtArrival = SecretStorage::callCount();
            return FakeHttpResponse::sse({ reply });
        });
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        KeychainStore::GoogleAccount google;
        google.accessToken = u"ya29.test"_s;
        google.refreshToken = u"1//refresh"_s;
        google.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
        google.email = u"ada@example.org"_s;
        google.grantedScopes = u"openid https://www.googleapis.com/auth/gmail.send"_s;
        QVERIFY(KeychainStore::save(google.toJson(), KeychainStore::googleAccountItem));
        ConversationTestSupport::StoreOnFile conversations(systemClock());

        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = account.auth.get();
        services.conversations = &conversations.store;
        QQmlApplicationEngine engine;
        AppDelegate delegate(engine, services);
        delegate.applicationDidFinishLaunching();
        SpotlightViewModel &model = *delegate.viewModel();
        model.setSelectedModel(AIModel::claudeSonnet);
        model.setWebSearchEnabled(false);

        // A turn is measured when no keyring change came in since the turn before it began: a change
        // (our own at-rest key, the fixture's profile) rightly makes the next turn read again.
        quint64 keyringChanges = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &SecretServiceWatch::shared(), &SecretServiceWatch::changed, [&] { ++keyringChanges; });
        quint64 changesAtPreviousStart = 0;
        int measured = 0;
        for (int turn = 0; turn < 8 && measured < 2; ++turn) {
            QTest::qWait(100);
            waitForQuietKeyring();
            const bool settled = turn > 0 && keyringChanges == changesAtPreviousStart;
            changesAtPreviousStart = keyringChanges;
            callsAtArrival.reset();
            model.setQuery(u"What should the launch plan say?"_s);
            const quint64 before = SecretStorage::callCount();
            model.send();
            QTRY_VERIFY_WITH_TIMEOUT(callsAtArrival.has_value(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!model.isStreaming(), 20000);
            if (!settled)
                continue;
            QCOMPARE(*callsAtArrival - before, quint64(1));
            QCOMPARE(SecretStorage::callCount() - before, quint64(1));
            ++measured;
        }
        QObject::disconnect(counting);
        QCOMPARE(measured, 2);
        QCoro::waitFor(model.waitForEndOfConversation());
        account.stop();
    }
};

QTEST_MAIN(AppTurnTest)
#include "appturntest.moc"
