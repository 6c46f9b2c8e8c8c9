// The quick intents and the to-do capture behind the slash-command router, on a real view model and
// a real settings file: which messages they consume, the dock reveals posted, the e-mail flow for a
// Google account that may send, the to-dos filed and the sentences shown.
#include "composer/commands/QuickIntents.h"
#include "composer/commands/SlashCommandRouter.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/SpotlightViewModel.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include "support/TestMetaTypes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString sendScope = u"https://www.googleapis.com/auth/gmail.send"_s;

} // namespace

class QuickIntentTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    ManualClock m_clock;
    EventBus m_bus;
    std::optional<KeychainStore::GoogleAccount> m_account;
    QStringList m_emails; ///< the argument of each compose start
    QStringList m_todos; ///< each capture text handed to the to-do store
    std::optional<QString> m_todoRefusal;
    bool m_withTodoStore = true;

    QuickIntentPorts ports()
    {
        QuickIntentPorts p;
        p.settings = m_settings.get();
        p.bus = &m_bus;
        p.googleAccount = [this] { return m_account; };
        p.startEmail = [this](SpotlightViewModel &, const QString &argument) { m_emails << argument; };
        if (m_withTodoStore) {
            p.addTodo = [this](const QString &text) {
                if (!m_todoRefusal)
                    m_todos << text;
                return m_todoRefusal;
            };
        }
        return p;
    }

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        auto viewModel = std::make_unique<SpotlightViewModel>(environment);
        QList<SpotlightViewModel::Interceptor> interceptors { SlashCommandRouter::interceptor({}) };
        interceptors += QuickIntents::interceptors(ports());
        viewModel->setInterceptors(interceptors);
        m_interceptors = interceptors;
        return viewModel;
    }

    /// Offers the query to the interceptors in order, as the request entry does.
    bool offer(SpotlightViewModel &viewModel)
    {
        for (const auto &interceptor : std::as_const(m_interceptors)) {
            if (interceptor(viewModel))
                return true;
        }
        return false;
    }
    QList<SpotlightViewModel::Interceptor> m_interceptors;

private Q_SLOTS:
    void initTestCase() { Settings::useIsolatedStorageForTests(m_dir.filePath(u"shared.json"_s)); }
    // The standard environment's summary store reads its file in the background: let it finish.
    void cleanupTestCase() { QTRY_VERIFY(ConversationSummaryStore::shared().isLoaded()); }

    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath(u"defaults.json"_s));
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"defaults.json"_s));
        m_account.reset();
        m_emails.clear();
        m_todos.clear();
        m_todoRefusal.reset();
        m_withTodoStore = true;
    }

    void consumesWhatItNames_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("scheduleDock");
        QTest::addColumn<bool>("todoDock");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QString>("revealed"); // the dock posted, "" for none
        QTest::addColumn<QString>("filed"); // the to-do handed over, "" for none

        QTest::newRow("calendar alone, capitals and spaces") << u"  @Calendar \n"_s << true << true << true
                                                             << u"schedule"_s << QString();
        QTest::newRow("calendar with its dock off") << u"@calendar"_s << false << true << false << QString() << QString();
        QTest::newRow("calendar and more words") << u"@calendar tomorrow"_s << true << true << false << QString()
                                                 << QString();
        QTest::newRow("todos alone") << u"@todos"_s << true << true << true << u"todos"_s << QString();
        QTest::newRow("todos alias with trailing spaces") << u"@tasks  "_s << true << true << true << u"todos"_s
                                                          << QString();
        QTest::newRow("todos alone with its dock off") << u"@todos"_s << true << false << false << QString()
                                                       << QString();
        QTest::newRow("a task") << u"@todo  buy oat milk  "_s << true << true << true << u"todos"_s
                                << u"buy oat milk"_s;
        QTest::newRow("a question mark") << u"@todos buy milk?"_s << true << true << false << QString() << QString();
        QTest::newRow("a question word") << u"@todos What is due"_s << true << true << false << QString()
                                         << QString();
        QTest::newRow("an apostrophe after a question word") << u"@todos what's on my list"_s << true << true << false
                                                             << QString() << QString();
        QTest::newRow("a show word") << u"@todos list mine"_s << true << true << false << QString() << QString();
        QTest::newRow("a task naming the calendar") << u"@todos book @calendar slot"_s << true << true << false
                                                    << QString() << QString();
        QTest::newRow("another source first") << u"@slack buy milk"_s << true << true << false << QString()
                                              << QString();
        QTest::newRow("a mention inside the text") << u"please @todos buy milk"_s << true << true << false
                                                   << QString() << QString();
        QTest::newRow("memory alone") << u"@memory"_s << true << true << false << QString() << QString();
    }
    void consumesWhatItNames()
    {
        QFETCH(QString, message);
        QFETCH(bool, scheduleDock);
        QFETCH(bool, todoDock);
        QFETCH(bool, consumed);
        QFETCH(QString, revealed);
        QFETCH(QString, filed);
        m_settings->setValue(SettingsKeys::edgeDockScheduleEnabled, scheduleDock);
        m_settings->setValue(SettingsKeys::edgeDockTodosEnabled, todoDock);
        auto viewModel = makeViewModel();
        QSignalSpy posted(&m_bus, &EventBus::posted);
        viewModel->setQuery(message);

        QCOMPARE(offer(*viewModel), consumed);
        QCOMPARE(viewModel->query(), consumed ? QString() : message);
        QCOMPARE(posted.size(), revealed.isEmpty() ? 0 : 1);
        if (!revealed.isEmpty()) {
            QCOMPARE(posted.first().at(0).toString(), EventNames::edgeDockRevealRequested);
            QCOMPARE(posted.first().at(1).toString(), revealed);
        }
        QCOMPARE(m_todos, filed.isEmpty() ? QStringList() : QStringList { filed });
        QCOMPARE(viewModel->property("documentError").toString(), QString());
    }

    void aTaskThatCannotBeFiledSaysWhy_data()
    {
        QTest::addColumn<bool>("todoDock");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dock off") << false << QString() << QuickIntents::todoDockOffText();
        QTest::newRow("store refuses") << true << u"That to-do is too long."_s << u"That to-do is too long."_s;
    }
    void aTaskThatCannotBeFiledSaysWhy()
    {
        QFETCH(bool, todoDock);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        m_settings->setValue(SettingsKeys::edgeDockTodosEnabled, todoDock);
        if (!refusal.isEmpty())
            m_todoRefusal = refusal;
        auto viewModel = makeViewModel();
        QSignalSpy posted(&m_bus, &EventBus::posted);
        viewModel->setQuery(u"@todos call the bank"_s);

        QVERIFY(offer(*viewModel));
        QCOMPARE(viewModel->property("documentError").toString(), shown);
        QCOMPARE(viewModel->query(), u"@todos call the bank"_s);
        QCOMPARE(posted.size(), 0);
        QVERIFY(m_todos.isEmpty());
    }

    void withoutATodoStoreATaskGoesToTheModel()
    {
        m_withTodoStore = false;
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"@todos call the bank"_s);
        QVERIFY(!offer(*viewModel));
        QCOMPARE(viewModel->query(), u"@todos call the bank"_s);
    }

    void gmailAloneComposesWhenTheAccountMaySend_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<std::optional<QString>>("scopes");
        QTest::addColumn<bool>("consumed");
        QTest::newRow("no account") << false << std::optional<QString>() << false;
        QTest::newRow("scopes never recorded") << true << std::optional<QString>() << true;
        QTest::newRow("send scope granted") << true << std::optional<QString>(u"openid "_s + sendScope) << true;
        QTest::newRow("send scope lacking")
            << true << std::optional<QString>(u"https://www.googleapis.com/auth/gmail.readonly"_s) << false;
    }
    void gmailAloneComposesWhenTheAccountMaySend()
    {
        QFETCH(bool, stored);
        QFETCH(std::optional<QString>, scopes);
        QFETCH(bool, consumed);
        if (stored)
            m_account = KeychainStore::GoogleAccount { u"a"_s, u"r"_s, {}, u"ana@example.com"_s, scopes };
        auto viewModel = makeViewModel();
        viewModel->setQuery(u" @Gmail "_s);
        QCOMPARE(offer(*viewModel), consumed);
        QCOMPARE(m_emails, consumed ? QStringList { QString() } : QStringList());
    }
};

QTEST_GUILESS_MAIN(QuickIntentTest)
#include "quickintenttest.moc"
