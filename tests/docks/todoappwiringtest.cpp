// The to-do list through the application's own wiring, signed in, against a local server standing in
// for the models and a private keyring: "@todos" files a note without a model, a question about the
// list offers the tools with their guidance, a model without tools gets the open list in the turn,
// and deleting all local data empties it.
// test-timeout: 180
#include "app/AppDelegate.h"

#include "account/KeychainStore.h"
#include "base/AppPaths.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/ConversationTestSupport.h"
#include "conversation/SpotlightViewModel.h"
#include "docks/todos/TodoLogic.h"
#include "docks/todos/TodoStore.h"
#include "platform/PrivateKeyring.h"
#include "settings/LocalDataWipe.h"
#include "support/AccountTestFixture.h"
#include "support/FakeHttpServer.h"

#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray anthropicReply
    = "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"m\"}}\n\n"
      "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,"
      "\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n"
      "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
      "\"delta\":{\"type\":\"text_delta\",\"text\":\"One call.\"}}\n\n"
      "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}\n\n"
      "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";

const QByteArray sonarReply = "data: {\"id\":\"c1\",\"model\":\"sonar\",\"choices\":[{\"index\":0,\"delta\":{\"role\":"
                              "\"assistant\",\"content\":\"You have one.\"}}]}\n\ndata: [DONE]\n\n";

QJsonObject body(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

class TodoAppWiringTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // A home of its own: deleting all local data empties the whole data folder.
        qputenv("HOME", m_dir.path().toUtf8());
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void theListThroughTheApp()
    {
        AccountTestFixture account;
        QVERIFY(account.start());
        const auto stop = qScopeGuard([&] { account.stop(); });
        const QString user = account.signIn(3600);
        FakeHttpServer server;
        QVERIFY(server.start());
        const Endpoints::ScopedOverride anthropic(&Endpoints::anthropic, server.baseUrl());
        const Endpoints::ScopedOverride perplexity(&Endpoints::perplexity, server.baseUrl());
        server.on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse({ anthropicReply }));
        server.on("POST", u"/chat/completions"_s).reply(FakeHttpResponse::sse({ sonarReply }));
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        KeychainStore::saveString(u"pplx-own-key"_s, KeychainStore::perplexityAPIKeyItem);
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
        TodoStore &store = TodoStore::shared();
        QCOMPARE(store.accountID(), std::optional<QString>(user));

        // "@todos" files the note at once, without a model.
        const QDateTime before = QDateTime::currentDateTime();
        model.setQuery(u"@todos call mom tomorrow at 3"_s);
        model.send();
        QCOMPARE(model.query(), QString());
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(store.notes().size(), 1);
        const TodoItem note = store.notes().first();
        QCOMPARE(note.text, u"Call mom"_s);
        QVERIFY(note.dueHasTime);
        const QDateTime tomorrowAtThree
            = *TodoLogic::wallTime(before.date().addDays(1), QTime(15, 0), QTimeZone::systemTimeZone());
        QCOMPARE(note.dueAt, std::optional<QDateTime>(tomorrowAtThree));
        // Kept in the to-dos' sealed file, not in the settings.
        QVERIFY(!Settings::shared().contains(TodoStore::key(user)));
        QTRY_VERIFY(QFileInfo::exists(AppPaths::dataFile(u"todos.dat"_s)));

        // A question about the list is no capture: the turn offers the tools with their guidance.
        model.setQuery(u"@todos what's on my list"_s);
        model.send();
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isStreaming(), 20000);
        const QJsonObject offered = body(server.requests().at(0));
        QStringList tools;
        for (const QJsonValue &tool : offered[u"tools"_s].toArray())
            tools.append(tool[u"name"_s].toString());
        QVERIFY2(tools.contains(u"add_todo"_s) && tools.contains(u"list_todos"_s) && tools.contains(u"complete_todo"_s),
            qPrintable(tools.join(u", "_s)));
        QVERIFY(QJsonDocument(offered).toJson().contains("The user keeps a to-do list inside Quorvel"));
        QCOMPARE(store.notes().size(), 1);
        model.endConversation();
        QCoro::waitFor(model.waitForEndOfConversation());

        // A model that takes no tools gets the open list in the turn.
        model.setSelectedModel(AIModel::sonar);
        model.setQuery(u"what do i need to do tomorrow?"_s);
        model.send();
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isStreaming(), 20000);
        const QByteArray carried = server.requests().at(1).body;
        QVERIFY2(carried.contains("<todos>") && carried.contains("Call mom (due "), carried.constData());
        QCoro::waitFor(model.waitForEndOfConversation());

        // "Delete all local data" empties every account's list.
        Settings::shared().setStoredValue(TodoStore::key(u"someone-else"_s), QByteArray("[]"));
        QCoro::waitFor(LocalDataWipe::shared().run());
        QVERIFY(store.notes().isEmpty());
        for (const QString &name : Settings::shared().names())
            QVERIFY2(!name.startsWith(SettingsKeys::quorvelTodoNotes), qPrintable(name));
    }
};

QTEST_MAIN(TodoAppWiringTest)
#include "todoappwiringtest.moc"
