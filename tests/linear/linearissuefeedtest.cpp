// The dock's Linear feed with the real client against a local GraphQL stand-in, a real settings
// file, a real keyring and the action ledger on a sealed file: the stored choices, the read each
// choice sends, freshness, local re-filtering, late answers after a scope change or a disconnect,
// detail loads and the inline edits with their roll-back and ledger record.
// test-timeout: 180
#include "integrations/linear/LinearIssueFeed.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "account/KeychainStore.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearTokenStore.h"
#include "integrations/linear/LinearWorkspace.h"
#include "platform/PrivateKeyring.h"

#include "linear/LinearFakes.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <openssl/rand.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using LinearClient::IssueSummary;

namespace {

/// One issue node as Linear sends it.
QJsonObject feedIssue(const QString &number, const QString &state, const QString &type, const QString &assignee = {},
    const QString &updated = u"2025-05-01T10:00:00Z"_s, const QString &project = {})
{
    // With number "1" the row is id "id-1", identifier "ENG-1" and title "Issue 1"; the tests rely
    // on this link when they look up a row by id and compare identifiers. Every row carries the
    // team key ENG, which is what ties it to a team's workflow states, and the label Urgent unless
    // a test overwrites it.
    QJsonObject node { { u"id"_s, QString(u"id-"_s + number) }, { u"identifier"_s, QString(u"ENG-"_s + number) },
        { u"title"_s, QString(u"Issue "_s + number) }, { u"url"_s, QString(u"https://linear.app/acme/issue/ENG-"_s + number) },
        { u"updatedAt"_s, updated }, { u"priorityLabel"_s, u"Urgent"_s },
        { u"state"_s, QJsonObject { { u"name"_s, state }, { u"type"_s, type } } },
        { u"team"_s, QJsonObject { { u"key"_s, u"ENG"_s } } } };
    // An empty name leaves the whole key out instead of sending an empty one. That is how the
    // tests build an unassigned row, and the project below follows the same rule.
    if (!assignee.isEmpty())
        node.insert(u"assignee"_s, QJsonObject { { u"name"_s, assignee } });
    if (!project.isEmpty())
        node.insert(u"project"_s, QJsonObject { { u"name"_s, project } });
    return node;
}

// Wraps the items in the "nodes" list that GraphQL connections use here. It serves top-level lists
// and nested ones alike, such as the states inside a team, and an empty list gives an empty
// "nodes" array, not an absent one.
QJsonObject nodesOf(const QList<QJsonObject> &items)
{
    QJsonArray array;
    for (const QJsonObject &item : items)
        array.append(item);
    return QJsonObject { { u"nodes"_s, array } };
}

/// The data of an issue listing `operation` holding `items`.
QJsonObject listing(const QString &operation, const QList<QJsonObject> &items)
{
    // Each read finds its rows at a different depth: team.issues, project.issues,
    // viewer.assignedIssues, or plain issues for every other operation name. The last case is the
    // one the whole-workspace read QuorvelRecentIssues uses, so a misspelt name also ends up
    // there.
    const QJsonObject issues { { u"issues"_s, nodesOf(items) } };
    if (operation == u"QuorvelTeamIssues")
        return { { u"team"_s, issues } };
    if (operation == u"QuorvelProjectIssues")
        return { { u"project"_s, issues } };
    if (operation == u"QuorvelAssignedIssues")
        return { { u"viewer"_s, QJsonObject { { u"assignedIssues"_s, nodesOf(items) } } } };
    return issues;
}

QJsonObject feedTeams()
{
    const auto state = [](const QString &id, const QString &name, const QString &type, double position) {
        return QJsonObject { { u"id"_s, id }, { u"name"_s, name }, { u"type"_s, type }, { u"position"_s, position } };
    };
    const QJsonObject eng { { u"id"_s, u"t-eng"_s }, { u"key"_s, u"ENG"_s }, { u"name"_s, u"engineering"_s },
        { u"states"_s,
            nodesOf({ state(u"s-done"_s, u"Done"_s, u"completed"_s, 3), state(u"s-todo"_s, u"Todo"_s, u"unstarted"_s, 1),
                state(u"s-prog"_s, u"In progress"_s, u"started"_s, 2) }) } };
    const QJsonObject design { { u"id"_s, u"t-des"_s }, { u"key"_s, u"DES"_s }, { u"name"_s, u"Design"_s },
        { u"states"_s, nodesOf({}) } };
    const QJsonObject shadow { { u"id"_s, u"t-eng2"_s }, { u"key"_s, u"ENG"_s }, { u"name"_s, u"Another"_s },
        { u"states"_s, nodesOf({ state(u"s-x"_s, u"Other"_s, u"started"_s, 1) }) } };
    return { { u"teams"_s, nodesOf({ eng, design, shadow }) } };
}

// Beta (planned) is sent before Alpha (started), with a completed project between them. The feed
// is expected to drop the completed one and put the started one first, so a plain copy of this
// list would fail the check.
QJsonObject feedProjects()
{
    const auto project = [](const QString &id, const QString &name, const QString &state) {
        return QJsonObject { { u"id"_s, id }, { u"name"_s, name },
            { u"status"_s, QJsonObject { { u"type"_s, state } } } };
    };
    return { { u"projects"_s,
        nodesOf({ project(u"p-b"_s, u"Beta"_s, u"planned"_s), project(u"p-old"_s, u"Old"_s, u"completed"_s),
            project(u"p-a"_s, u"Alpha"_s, u"started"_s) }) } };
}

// The lower-case "bob" is there for the sort: ignoring case the order is Ada, bob, Cy, while a
// comparison by character code would put bob last. The e-mail is sent so that the tests can show
// that the feed's members hold only id and name.
QJsonObject feedUsers()
{
    const auto user = [](const QString &id, const QString &name) {
        return QJsonObject { { u"id"_s, id }, { u"name"_s, name }, { u"email"_s, QString(name.toLower() + u"@acme.test"_s) } };
    };
    return { { u"users"_s, nodesOf({ user(u"u-bob"_s, u"bob"_s), user(u"u-ada"_s, u"Ada Lovelace"_s), user(u"u-cy"_s, u"Cy"_s) }) } };
}

// An accepted edit of ENG-1. Its link ends in "/receipt", unlike the link of the listed row, so a
// test can tell which of the two the ledger record took. Without the link, the record has to fall
// back on the row's own.
FakeLinear::Answer updated(bool withURL = true)
{
    QJsonObject issue { { u"id"_s, u"id-1"_s }, { u"identifier"_s, u"ENG-1"_s }, { u"title"_s, u"Issue 1"_s } };
    if (withURL)
        issue.insert(u"url"_s, u"https://linear.app/acme/issue/ENG-1/receipt"_s);
    return FakeLinear::data({ { u"issueUpdate"_s, QJsonObject { { u"success"_s, true }, { u"issue"_s, issue } } } });
}

// A GraphQL error answer: the body holds an "errors" list and no "data", so the failure has to be
// read from the body.
FakeLinear::Answer graphQLFailure(const QString &message)
{
    return FakeLinear::json(QJsonDocument(QJsonObject { { u"errors"_s, QJsonArray { QJsonObject { { u"message"_s, message } } } } })
            .toJson(QJsonDocument::Compact));
}

/// Holds the answer after its headers until the server is told to go on.
FakeLinear::Answer stalled(FakeLinear::Answer answer)
{
    // The wrapped answer is captured by copy because the returned function runs later, when the
    // request arrives, and by then the parameter is gone. Stalling after zero chunks means that
    // none of the body is sent before releaseStalled, which gives a test time to look at the feed
    // while a request is in flight.
    return [answer](const QJsonObject &body) {
        FakeHttpResponse response = answer(body);
        response.stallAfterChunks = 0;
        return response;
    };
}

// Keeps the order of the rows, so comparing the result checks sorting as well as membership.
QStringList feedIds(const QList<IssueSummary> &rows)
{
    QStringList ids;
    for (const IssueSummary &row : rows)
        ids.append(row.identifier);
    return ids;
}

AtRestKey feedLedgerKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

/// The messages of the feed's log category.
QStringList &feedLog()
{
    // A local static is created on first use, so the message handler can append to it whenever it
    // is first called.
    static QStringList lines;
    return lines;
}

// Kept outside the test class because a Qt message handler is a plain function and cannot carry
// state of its own.
QtMessageHandler previousHandler = nullptr;

void captureFeedLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Feed messages are collected and not printed; everything else goes on to the handler that was
    // there before. The category must match to the letter, or the tests that count feed log lines
    // would find none. It is checked for null first because a message context need not name a
    // category.
    if (context.category && QByteArrayView(context.category) == "tamsorvell.pravel.linear-feed") {
        feedLog().append(message);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class LinearIssueFeedTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    // Holds the settings file for the whole run, so a choice stored by one test would reach the
    // next if init did not remove it.
    QTemporaryDir m_dir;
    // One key for all ledgers of the run: a second ledger opened on the same file can then read
    // what the first one sealed.
    AtRestKey m_key = feedLedgerKey();
    // Shared by the feed, the client and the ledger, so time moves only when a test advances it.
    // It is not set back between tests; they therefore count from their own first load and do not
    // expect a fixed time.
    ManualClock m_clock { {}, QDateTime(QDate(2025, 5, 20), QTime(12, 0), Qt::UTC) };
    // New for each test, so every ledger starts without records.
    std::unique_ptr<QTemporaryDir> m_ledgerDir;
    std::unique_ptr<FakeLinear> m_linear;
    // Sends the client to the local server for as long as this object lives. It takes the server's
    // address when it is made, so the server has to be started before it and is destroyed after
    // it.
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
    std::unique_ptr<LinearWorkspace> m_workspace;
    std::unique_ptr<ActionLedger> m_ledger;

    // Creates a feed and connects it to the workspace, which asks it to refresh or reset through
    // the two hooks. Making another feed replaces the hooks, so the workspace talks only to the
    // newest one.
    std::unique_ptr<LinearIssueFeed> makeFeed()
    {
        auto feed = std::make_unique<LinearIssueFeed>(
            LinearIssueFeed::Dependencies { &Settings::shared(), &m_clock, m_ledger.get(), m_workspace.get() });
        LinearIssueFeed *raw = feed.get();
        // The hooks hold a bare pointer and do not keep the feed alive. Cleanup therefore clears
        // them before it disconnects the workspace; otherwise the disconnect could call reset on a
        // feed that the finished test has already destroyed.
        m_workspace->setFeedHooks({ [raw](bool force) { raw->refresh(force); }, [raw] { raw->reset(); } });
        return feed;
    }

    /// A feed over `scope` and `filter` that has loaded `items` with the teams and menus.
    std::unique_ptr<LinearIssueFeed> loadedFeed(const LinearWorkScope &scope, LinearWorkAssignee filter,
        const QString &operation, const QList<QJsonObject> &items)
    {
        // The choices have to be stored before the feed is made, because it reads them on
        // creation. Storing them first also means that no change of scope or filter starts a load
        // of its own, so the request counts in the tests begin with exactly one load.
        Settings::shared().setStoredValue(SettingsKeys::workDockLinearScope, scope.id());
        Settings::shared().setStoredValue(SettingsKeys::workDockLinearAssignee, LinearWorkAssignees::rawValue(filter));
        m_linear->onData(operation, listing(operation, items));
        auto feed = makeFeed();
        feed->refresh(false);
        // The feed is busy until the issues, teams, projects and users have all been answered, so
        // four requests have been sent by the time it returns. A timeout only prints a warning
        // here, since the QVERIFY macros return without a value and cannot be used in a function
        // that has to return one; the caller's own checks then fail.
        const bool settled = QTest::qWaitFor([&] { return !feed->isBusy(); }, 10000);
        if (!settled)
            qWarning("the feed's first load did not end");
        return feed;
    }

    void settle(const LinearIssueFeed &feed)
    {
        // On a timeout the macro marks the test as failed but leaves only this helper, so the
        // calling test still runs its next lines.
        QTRY_VERIFY_WITH_TIMEOUT(!feed.isBusy(), 10000);
    }

    /// The ledger on its sealed file, read.
    std::unique_ptr<ActionLedger> openLedger()
    {
        // The key is copied into a local so that the two functions own their copy and do not
        // depend on the test object. Waiting for the load means that the records can be read as
        // soon as this returns. Called a second time within a test, it opens the same file again,
        // which shows what was really written.
        const AtRestKey key = m_key;
        auto ledger = std::make_unique<ActionLedger>(
            ActionLedger::sealedFile(m_ledgerDir->filePath(QString(ActionLedger::fileName)),
                [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
                [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); }),
            m_clock);
        QCoro::waitFor(ledger->load());
        return ledger;
    }

    // Counts every request for the operation since the test's server was started, the first load
    // included. An expected value of 2 therefore means one more read after loadedFeed.
    int calls(const QString &operation) const { return int(m_linear->operations().count(operation)); }

    // Its stored form is "team:t-eng:ENG:Engineering": the id goes into the read, and the key ENG
    // is the one that the issue rows carry.
    static LinearWorkScope engTeam() { return LinearWorkScope::team(u"t-eng"_s, u"ENG"_s, u"Engineering"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        // The private keyring has to run and be chosen for this process before init saves an
        // account, so that the tests do not touch the user's own keyring. If it cannot start, Qt
        // Test skips the test functions.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        previousHandler = qInstallMessageHandler(captureFeedLog);
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void init()
    {
        feedLog().clear();
        m_linear = std::make_unique<FakeLinear>();
        // The steps build on each other: the server must listen before its address is known, the
        // address must be in place before anything sends, and the account must be saved before a
        // feed looks for a connection.
        QVERIFY(m_linear->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::linear, m_linear->server.baseUrl());
        LinearClient::setClock(&m_clock);
        LinearTokenStore::shared().invalidate();
        // Saved again for each test because the cleanup of the one before it disconnected the
        // workspace.
        KeychainStore::saveLinearAccount(u"lin_api_feed"_s);
        // With both keys gone a new feed starts from its defaults, everywhere and mine.
        Settings::shared().remove(SettingsKeys::workDockLinearScope);
        Settings::shared().remove(SettingsKeys::workDockLinearAssignee);
        m_workspace = std::make_unique<LinearWorkspace>(&Settings::shared());
        // Gives the workspace the user whose name the "mine" filter compares with. No feed is
        // hooked up yet, so this sends no request.
        m_workspace->update({ u"u-ada"_s, u"Ada Lovelace"_s, u"Acme"_s, u"acme"_s });
        // Default answers for the reads that accompany a load. A test that needs a failure sets
        // another answer for the same operation afterwards.
        m_linear->onData(u"QuorvelTeams"_s, feedTeams());
        m_linear->onData(u"QuorvelProjects"_s, feedProjects());
        m_linear->onData(u"QuorvelUsers"_s, feedUsers());
        m_ledgerDir = std::make_unique<QTemporaryDir>();
        m_ledger = openLedger();
    }

    void cleanup()
    {
        // The order matters. The hooks go first because the feed they point to no longer exists,
        // then the workspace is disconnected and destroyed. The ledger is flushed before it is
        // destroyed so that waiting writes reach its file while the directory still exists. The
        // client's clock pointer is cleared, and the address override ends before the server it
        // points to.
        m_workspace->setFeedHooks({});
        m_workspace->disconnect();
        m_workspace.reset();
        QCoro::waitFor(m_ledger->flush());
        m_ledger.reset();
        LinearClient::setClock(nullptr);
        m_endpoint.reset();
        m_linear.reset();
    }

    void storedChoicesReadBack_data()
    {
        QTest::addColumn<QVariant>("storedScope");
        QTest::addColumn<QVariant>("storedFilter");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("filter");

        // The fallback for each choice: everywhere for the scope, mine for the filter. The two are
        // read independently, so in the rows below a damaged value on one side leaves the other
        // side as stored.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << u"everywhere"_s << u"mine"_s;
        // Outer spaces are trimmed and only the first three colons separate fields, so the name
        // keeps its own colon: "Eng: Core".
        QTest::newRow("team and anyone") << QVariant(u" team:t-eng:ENG:Eng: Core "_s) << QVariant(u"anyone"_s)
                                         << u"team:t-eng:ENG:Eng: Core"_s << u"anyone"_s;
        QTest::newRow("project and unassigned") << QVariant(u"project:p-a:Alpha"_s) << QVariant(u"unassigned"_s)
                                                << u"project:p-a:Alpha"_s << u"unassigned"_s;
        // The filter word is matched by exact case, so "Anyone" is unknown and becomes mine.
        QTest::newRow("capitalised filter") << QVariant(u"everywhere"_s) << QVariant(u"Anyone"_s) << u"everywhere"_s
                                            << u"mine"_s;
        QTest::newRow("damaged scope") << QVariant(u"Project:p-a:Alpha"_s) << QVariant(u"anyone"_s) << u"everywhere"_s
                                       << u"anyone"_s;
        // A number or a boolean can be in the file if it was edited by hand; neither is turned
        // into text, and both choices fall back to their defaults.
        QTest::newRow("values that are not text") << QVariant(7) << QVariant(true) << u"everywhere"_s << u"mine"_s;
    }
    void storedChoicesReadBack()
    {
        QFETCH(QVariant, storedScope);
        QFETCH(QVariant, storedFilter);
        QFETCH(QString, scope);
        QFETCH(QString, filter);
        Settings::shared().setStoredValue(SettingsKeys::workDockLinearScope, storedScope);
        Settings::shared().setStoredValue(SettingsKeys::workDockLinearAssignee, storedFilter);
        auto feed = makeFeed();
        QCOMPARE(feed->scopeID(), scope);
        QCOMPARE(feed->assigneeFilterRaw(), filter);
        QVERIFY(m_linear->server.requests().isEmpty()); // creation requests nothing

        // A choice is written back as its stored form.
        feed->setScope(LinearWorkScope::project(u"p-b"_s, u"Beta: 2"_s));
        // Picks a filter that differs from the current one, so that there is a change to store:
        // anyone becomes unassigned, and mine or unassigned becomes anyone.
        feed->setAssigneeFilter(
            feed->assigneeFilter() == LinearWorkAssignee::anyone ? LinearWorkAssignee::unassigned : LinearWorkAssignee::anyone);
        // The name "Beta: 2" contains the separator on purpose; the second feed below must read
        // back the same scope from this text.
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::workDockLinearScope).toString(), u"project:p-b:Beta: 2"_s);
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::workDockLinearAssignee).toString(), feed->assigneeFilterRaw());
        // The scope change started a load. It has to end before the second feed is made and takes
        // over the workspace's hooks.
        settle(*feed);
        auto again = makeFeed();
        QVERIFY(again->scope() == feed->scope());
        QVERIFY(again->assigneeFilter() == feed->assigneeFilter());
    }

    void eachChoiceSendsItsRead_data()
    {
        QTest::addColumn<LinearWorkScope>("scope");
        QTest::addColumn<LinearWorkAssignee>("filter");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("id");

        // A project or team scope decides the read by itself and the filter is applied to the
        // answer, so mine still uses the project read here. Only for the whole workspace does the
        // filter choose the read: mine asks for the assigned issues, the others for the recent
        // ones.
        QTest::newRow("project") << LinearWorkScope::project(u"p-a"_s, u"Alpha"_s) << LinearWorkAssignee::mine
                                 << u"QuorvelProjectIssues"_s << u"p-a"_s;
        QTest::newRow("team") << engTeam() << LinearWorkAssignee::unassigned << u"QuorvelTeamIssues"_s << u"t-eng"_s;
        QTest::newRow("everywhere, mine") << LinearWorkScope::everywhere() << LinearWorkAssignee::mine
                                          << u"QuorvelAssignedIssues"_s << QString();
        QTest::newRow("everywhere, unassigned") << LinearWorkScope::everywhere() << LinearWorkAssignee::unassigned
                                                << u"QuorvelRecentIssues"_s << QString();
    }
    void eachChoiceSendsItsRead()
    {
        QFETCH(LinearWorkScope, scope);
        QFETCH(LinearWorkAssignee, filter);
        QFETCH(QString, operation);
        QFETCH(QString, id);
        auto feed = loadedFeed(scope, filter, operation,
            { feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s, u"ada lovelace"_s), feedIssue(u"2"_s, u"Todo"_s, u"unstarted"_s) });
        QCOMPARE(calls(operation), 1);
        QCOMPARE(calls(u"QuorvelTeams"_s), 1);
        QCOMPARE(calls(u"QuorvelProjects"_s), 1);
        QCOMPARE(calls(u"QuorvelUsers"_s), 1);
        // One issue read and three supporting reads; a repeated or additional request of any kind
        // breaks this count.
        QCOMPARE(m_linear->server.requests().size(), 4);
        for (const QJsonObject &body : m_linear->bodies()) {
            const QString name = FakeLinear::operationName(body.value(u"query"_s).toString());
            const QJsonObject variables = body.value(u"variables"_s).toObject();
            if (name == operation) {
                QCOMPARE(variables.value(u"first"_s).toInt(), 50);
                // The whole-workspace reads have no id to send. An absent variable reads as an
                // empty string, which equals the empty id in their data rows.
                QCOMPARE(variables.value(u"id"_s).toString(), id);
            } else if (name == u"QuorvelUsers") {
                QCOMPARE(variables.value(u"first"_s).toInt(), 100);
            } else {
                QCOMPARE(variables.value(u"first"_s).toInt(), 50);
            }
        }
        // Teams by name (case-insensitive), states in state order, the first team of a key winning.
        QStringList teamNames;
        for (const LinearClient::Team &team : feed->teams())
            teamNames.append(team.name);
        QCOMPARE(teamNames, (QStringList { u"Another"_s, u"Design"_s, u"engineering"_s }));
        QStringList stateNames;
        for (const LinearClient::WorkflowState &state : feed->statesByTeam().value(u"ENG"_s))
            stateNames.append(state.name);
        QCOMPARE(stateNames, (QStringList { u"Todo"_s, u"In progress"_s, u"Done"_s }));
        // Open projects, started first; members by name without their e-mail.
        QCOMPARE(feed->projects().size(), 2);
        QCOMPARE(feed->projects().first().name, u"Alpha"_s);
        QCOMPARE(feed->members(),
            (QList<LinearIssueFeed::Member> { { u"u-ada"_s, u"Ada Lovelace"_s }, { u"u-bob"_s, u"bob"_s }, { u"u-cy"_s, u"Cy"_s } }));
        QVERIFY(!feed->isLoading());
        QVERIFY(!feed->problem());
    }

    void freshReadsAndMenusAreNotAskedAgain()
    {
        // Timeline of this test in seconds: first load at 0, nothing at 30, forced load at 30,
        // issues only at 150, issues and menus at 1050. Each age is counted from the last load, so
        // the forced one restarts both periods.
        auto feed = loadedFeed(engTeam(), LinearWorkAssignee::anyone, u"QuorvelTeamIssues"_s,
            { feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s) });
        QCOMPARE(m_linear->server.requests().size(), 4);

        m_clock.advance(30s);
        feed->refresh(false);
        // Checked right after the call and without waiting: a refresh that finds fresh rows does
        // not even become busy.
        QVERIFY(!feed->isBusy());
        QCOMPARE(m_linear->server.requests().size(), 4);

        // Rows already on screen: a forced load runs without the loading flag, menus and all.
        QSignalSpy loading(feed.get(), &LinearIssueFeed::isLoadingChanged);
        feed->refresh(true);
        settle(*feed);
        QCOMPARE(calls(u"QuorvelTeamIssues"_s), 2);
        QCOMPARE(calls(u"QuorvelProjects"_s), 2);
        QCOMPARE(loading.count(), 0);

        // 120 seconds after the last load the issues are read again, the menus not before 900.
        m_clock.advance(120s);
        // Exactly 120 seconds have passed since the forced load, so the limit itself already
        // counts as stale.
        feed->refresh(false);
        settle(*feed);
        QCOMPARE(calls(u"QuorvelTeamIssues"_s), 3);
        QCOMPARE(calls(u"QuorvelProjects"_s), 2);
        m_clock.advance(900s);
        feed->refresh(false);
        settle(*feed);
        QCOMPARE(calls(u"QuorvelProjects"_s), 3);
        QCOMPARE(calls(u"QuorvelUsers"_s), 3);
    }

    void filtersKeepingTheReadFilterLocally()
    {
        // Under mine only ENG-1 remains: ENG-2 belongs to "Ada", which is not the full name, ENG-3
        // and ENG-5 have no assignee, and ENG-4 is completed. Under unassigned, ENG-3 comes before
        // ENG-5 although it is older, because started work sorts ahead of the backlog.
        QList<QJsonObject> items {
            feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s, u"ada lovelace"_s),
            feedIssue(u"2"_s, u"Todo"_s, u"unstarted"_s, u"Ada"_s),
            feedIssue(u"3"_s, u"In progress"_s, u"started"_s),
            feedIssue(u"4"_s, u"Done"_s, u"completed"_s, u"Ada Lovelace"_s),
            feedIssue(u"5"_s, u"Backlog"_s, u"backlog"_s, QString(), u"2025-05-02T10:00:00Z"_s),
        };
        // Fourteen more open rows make 18 open ones with the first five, since ENG-4 is closed.
        // That is enough to show the cut at 12.
        for (int number = 10; number < 24; ++number)
            items.append(feedIssue(QString::number(number), u"Todo"_s, u"unstarted"_s, u"Bob"_s));
        auto feed = loadedFeed(engTeam(), LinearWorkAssignee::mine, u"QuorvelTeamIssues"_s, items);
        // Mine matches the user's name without regard to case; closed rows never show.
        QCOMPARE(feedIds(feed->issues()), QStringList { u"ENG-1"_s });
        QCOMPARE(feed->assigneeLabel(), u"Yours  1"_s);
        QCOMPARE(feedIds(feed->visibleIssues(LinearWorkAssignee::unassigned)), (QStringList { u"ENG-3"_s, u"ENG-5"_s }));
        QCOMPARE(feed->filterLabel(LinearWorkAssignee::unassigned), u"Unassigned  2"_s);

        QSignalSpy issues(feed.get(), &LinearIssueFeed::issuesChanged);
        // Remembers how many requests were sent so far. In a team scope the same read serves every
        // filter, so the change below must leave this number alone and announce the new rows once.
        const qsizetype sent = m_linear->server.requests().size();
        feed->setAssigneeFilter(LinearWorkAssignee::anyone);
        QCOMPARE(m_linear->server.requests().size(), sent);
        QCOMPARE(issues.count(), 1);
        // Work order (started first), at most 12 rows.
        QCOMPARE(feed->issues().size(), 12);
        QCOMPARE(feed->issues().first().identifier, u"ENG-3"_s);
        QCOMPARE(feed->filterLabel(u"anyone"_s), u"Anyone  12"_s);

        // Without the user's name, mine keeps every row.
        m_workspace->update({ u"u-ada"_s, QString(), u"Acme"_s, u"acme"_s });
        settle(*feed);
        // The count comes from all 18 open rows, cut to 12. The active filter is still anyone:
        // visibleIssues works out the rows for whichever filter it is given.
        QCOMPARE(feed->visibleIssues(LinearWorkAssignee::mine).size(), 12);
    }

    void wholeWorkspaceFilterChanges()
    {
        auto feed = loadedFeed(LinearWorkScope::everywhere(), LinearWorkAssignee::anyone, u"QuorvelRecentIssues"_s,
            { feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s, u"Bob"_s), feedIssue(u"2"_s, u"Todo"_s, u"unstarted"_s) });
        QCOMPARE(feed->issues().size(), 2);
        // Mine would need another read: the menu entry has no count.
        QVERIFY(feed->visibleIssues(LinearWorkAssignee::mine).isEmpty());
        QCOMPARE(feed->filterLabel(LinearWorkAssignee::mine), u"Yours"_s);

        // Anyone and unassigned share the recent-issues read, so this change only filters the rows
        // already held and the count stays at one.
        feed->setAssigneeFilter(LinearWorkAssignee::unassigned);
        QCOMPARE(feedIds(feed->issues()), QStringList { u"ENG-2"_s });
        QCOMPARE(calls(u"QuorvelRecentIssues"_s), 1);

        // Held back so that the state between the two reads can be seen: the old rows are gone at
        // once, the loading flag is up and the text says what is being checked.
        m_linear->on(u"QuorvelAssignedIssues"_s,
            { stalled(FakeLinear::data(listing(u"QuorvelAssignedIssues"_s, { feedIssue(u"7"_s, u"Todo"_s, u"unstarted"_s) }))) });
        feed->setAssigneeFilter(LinearWorkAssignee::mine);
        QVERIFY(feed->issues().isEmpty());
        QVERIFY(feed->isLoading());
        QCOMPARE(feed->emptyText(), u"Checking Linear\u2026"_s);
        QVERIFY(m_linear->server.waitForStalled(1));
        m_linear->server.releaseStalled();
        settle(*feed);
        // Linear already chose the user's issues: kept whatever their assignee.
        QCOMPARE(feedIds(feed->issues()), QStringList { u"ENG-7"_s });
        QVERIFY(!feed->isLoading());
    }

    void aScopeChangeVoidsTheRunningLoad()
    {
        // Both issue reads are held on the server, so the test decides when each may end. The team
        // scope is stored before the feed is made and becomes its first scope.
        Settings::shared().setStoredValue(SettingsKeys::workDockLinearScope, engTeam().id());
        m_linear->on(u"QuorvelTeamIssues"_s,
            { stalled(FakeLinear::data(listing(u"QuorvelTeamIssues"_s, { feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s) }))) });
        m_linear->on(u"QuorvelProjectIssues"_s,
            { stalled(FakeLinear::data(listing(u"QuorvelProjectIssues"_s, { feedIssue(u"2"_s, u"Todo"_s, u"unstarted"_s) }))) });
        auto feed = makeFeed();
        feed->setAssigneeFilter(LinearWorkAssignee::anyone);
        feed->refresh(false);
        QVERIFY(feed->isLoading());
        QVERIFY(m_linear->server.waitForStalled(1));

        feed->setScope(LinearWorkScope::project(u"p-a"_s, u"Alpha"_s));
        // The new scope starts its own load at once and does not wait for the team read to finish.
        QTRY_COMPARE(calls(u"QuorvelProjectIssues"_s), 1);
        QVERIFY(m_linear->server.waitForStalled(1));
        // Gives the abandoned team load a turn to finish. If it still cleared the loading flag on
        // its way out, the check below would catch it.
        QCoreApplication::processEvents();
        // The team load ended without touching the flag the project load raised.
        QVERIFY(feed->isLoading());
        QCOMPARE(feed->emptyText(), u"Checking Alpha\u2026"_s);
        m_linear->server.releaseStalled();
        settle(*feed);
        QCOMPARE(feedIds(feed->issues()), QStringList { u"ENG-2"_s });
        QVERIFY(!feed->isLoading());
        // The text depends on the scope and on whether a load is running, not on the rows: it
        // reads like this although ENG-2 is listed.
        QCOMPARE(feed->emptyText(), u"No open issues in Alpha."_s);
    }

    void aFailedTeamReadKeepsTheLastGoodRows()
    {
        auto feed = loadedFeed(engTeam(), LinearWorkAssignee::anyone, u"QuorvelTeamIssues"_s,
            { feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s) });
        // The issue read succeeds with ENG-9 while the team read fails. A load counts only as a
        // whole, so ENG-9 must appear neither in the list nor among the fetched issues, and ENG-1
        // and the three teams stay.
        m_linear->onData(
            u"QuorvelTeamIssues"_s, listing(u"QuorvelTeamIssues"_s, { feedIssue(u"9"_s, u"Todo"_s, u"unstarted"_s) }));
        m_linear->on(u"QuorvelTeams"_s, { graphQLFailure(u"Teams are down"_s) });
        m_clock.advance(30s);
        feed->refresh(true);
        settle(*feed);
        QVERIFY(feed->problem());
        QVERIFY(feed->problem()->contains(u"Teams are down"_s));
        QCOMPARE(feedIds(feed->issues()), QStringList { u"ENG-1"_s });
        QVERIFY(!feed->fetchedIssue(u"id-9"_s));
        QCOMPARE(feed->teams().size(), 3);
        QCOMPARE(feedLog().size(), 1);
        QVERIFY(feedLog().first().startsWith(u"Issue load failed: "_s));

        // The failed load did not count as fresh; the last success still does until 120 s.
        const int reads = calls(u"QuorvelTeamIssues"_s);
        // Now 60 seconds after the good load and 30 after the failed one: nothing is sent, and the
        // problem stays visible because only another load attempt could clear it.
        m_clock.advance(30s);
        feed->refresh(false);
        QCOMPARE(calls(u"QuorvelTeamIssues"_s), reads);
        QVERIFY(feed->problem());
        // Brings the age of the last success to 30 + 30 + 60 = 120 seconds, so an unforced refresh
        // reads again, and this time the team read works as well.
        m_clock.advance(60s);
        m_linear->onData(u"QuorvelTeams"_s, feedTeams());
        feed->refresh(false);
        settle(*feed);
        QCOMPARE(calls(u"QuorvelTeamIssues"_s), reads + 1);
        QVERIFY(!feed->problem());
        QCOMPARE(feedIds(feed->issues()), QStringList { u"ENG-9"_s });
    }

    void menuReadsNeverFailTheFeed()
    {
        // The projects and users are extras: a failure leaves that list empty and sets no problem
        // on the feed.
        m_linear->on(u"QuorvelUsers"_s, { graphQLFailure(u"no users"_s) });
        auto feed = loadedFeed(engTeam(), LinearWorkAssignee::anyone, u"QuorvelTeamIssues"_s, {});
        QCOMPARE(feed->projects().size(), 2);
        QVERIFY(feed->members().isEmpty());
        QVERIFY(!feed->problem());
        // Loaded (there are projects): not asked again within 900 s.
        feed->loadMenus(false);
        QCOMPARE(calls(u"QuorvelUsers"_s), 1);

        // Both lists empty: the next expanded row tries again at once.
        m_linear->on(u"QuorvelProjects"_s, { graphQLFailure(u"no projects"_s) });
        // This forced read is the second request for projects. It fails as well, which leaves both
        // lists empty, so the unforced call after it sends a third without any time having passed.
        feed->loadMenus(true);
        settle(*feed);
        QVERIFY(feed->projects().isEmpty());
        feed->loadMenus(false);
        settle(*feed);
        QCOMPARE(calls(u"QuorvelProjects"_s), 3);
    }

    void detailsLoadOnce()
    {
        auto feed = loadedFeed(engTeam(), LinearWorkAssignee::anyone, u"QuorvelTeamIssues"_s,
            { feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s) });
        const IssueSummary row = feed->issues().first();
        QJsonObject full = feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s);
        full.insert(u"description"_s, u"Steps"_s);
        // The answers are used in order: the first request for the detail fails and the second
        // succeeds.
        m_linear->on(u"QuorvelIssue"_s,
            { graphQLFailure(u"try later"_s), FakeLinear::data({ { u"issue"_s, full } }) });

        feed->loadDetail(row);
        // A second call while the first is in flight must not send another request; the count of
        // one below confirms it.
        feed->loadDetail(row);
        QVERIFY(feed->loadingDetail().contains(row.id));
        settle(*feed);
        QCOMPARE(calls(u"QuorvelIssue"_s), 1);
        // The detail is asked for by the identifier ENG-1, while the feed's own tables of details
        // and problems are keyed by the row's id.
        QCOMPARE(m_linear->bodies().last().value(u"variables"_s).toObject().value(u"id"_s).toString(), u"ENG-1"_s);
        // A failed detail load is kept with its row. It is neither shown as a problem of the whole
        // feed nor logged.
        QVERIFY(feed->detailProblem().value(row.id).contains(u"try later"_s));
        QVERIFY(!feed->problem());
        QVERIFY(feedLog().isEmpty());

        feed->loadDetail(row);
        // A new attempt removes the old message right away, before its answer is known.
        QVERIFY(!feed->detailProblem().contains(row.id));
        settle(*feed);
        QCOMPARE(feed->details().value(row.id).description, std::optional(u"Steps"_s));
        // The description is already held, so the total stays at two requests.
        feed->loadDetail(row);
        QCOMPARE(calls(u"QuorvelIssue"_s), 2);
    }

    void lateAnswersAfterAResetLeaveNoOldRows_data()
    {
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("scope change") << false;
        QTest::newRow("disconnect and connect again") << true;
    }
    void lateAnswersAfterAResetLeaveNoOldRows()
    {
        QFETCH(bool, disconnect);
        auto feed = loadedFeed(engTeam(), LinearWorkAssignee::mine, u"QuorvelTeamIssues"_s,
            { feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s, u"Ada Lovelace"_s) });
        const IssueSummary row = feed->issues().first();
        m_linear->on(u"QuorvelIssue"_s, { stalled(FakeLinear::data({ { u"issue"_s, feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s) } })) });
        // The edit will be refused, and a refusal normally puts the old row back. Arriving after
        // the reset, it must not bring ENG-1 into the new list.
        m_linear->on(u"QuorvelIssueUpdate"_s,
            { stalled(FakeLinear::data({ { u"issueUpdate"_s, QJsonObject { { u"success"_s, false } } } })) });
        feed->loadDetail(row);
        feed->setAssignee(u"u-bob"_s, u"bob"_s, row);
        QVERIFY(feed->issues().isEmpty()); // assigned away from the user
        // Both the detail read and the edit must have reached the server before the reset;
        // otherwise there would be no late answers to test.
        QVERIFY(m_linear->server.waitForStalled(2));

        // After a disconnect the stored team scope is still in force, so the same read is sent
        // again; a scope change moves on to the project read.
        const QString next = disconnect ? u"QuorvelTeamIssues"_s : u"QuorvelProjectIssues"_s;
        m_linear->onData(next, listing(next, { feedIssue(u"5"_s, u"Todo"_s, u"unstarted"_s, u"Ada Lovelace"_s) }));
        if (disconnect) {
            m_workspace->disconnect();
            QVERIFY(feed->teams().isEmpty());
            QVERIFY(feed->members().isEmpty());
            // The disconnect ended the connection, so an account is saved again before the
            // workspace gets its user. The update then makes the feed load without a call from the
            // test.
            KeychainStore::saveLinearAccount(u"lin_api_feed"_s);
            m_workspace->update({ u"u-ada"_s, u"Ada Lovelace"_s, u"Acme"_s, u"acme"_s });
        } else {
            feed->setScope(LinearWorkScope::project(u"p-a"_s, u"Alpha"_s));
        }
        // The new rows have to arrive while the old answers are still held, so that those are
        // certain to come last.
        QTRY_COMPARE_WITH_TIMEOUT(feedIds(feed->issues()), QStringList { u"ENG-5"_s }, 10000);
        m_linear->server.releaseStalled();
        settle(*feed);

        QCOMPARE(feedIds(feed->issues()), QStringList { u"ENG-5"_s });
        QVERIFY(!feed->fetchedIssue(row.id));
        QVERIFY(feed->details().isEmpty());
        QVERIFY(feed->loadingDetail().isEmpty());
        // The reset also forgets which rows had an edit or a detail load running, so no row stays
        // marked as busy.
        QVERIFY(feed->updating().isEmpty());
        QVERIFY(m_ledger->records().isEmpty());
        // The menus came back with the new connection without waiting 900 s.
        QCOMPARE(feed->members().size(), 3);
    }

    void inlineEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<LinearWorkScope>("scope");
        QTest::addColumn<LinearWorkAssignee>("filter");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("change");
        // The rows shown while the answer is held, and those shown once it has arrived. An edit is
        // applied to the list at once, so the two differ only when Linear refuses it and the row
        // comes back.
        QTest::addColumn<QStringList>("shownMeanwhile");
        QTest::addColumn<QStringList>("shownAfter");

        const LinearWorkScope alpha = LinearWorkScope::project(u"p-a"_s, u"Alpha"_s);
        const QStringList both { u"ENG-1"_s, u"ENG-2"_s };
        const QStringList second { u"ENG-2"_s };
        // A completed row is no longer open and leaves the list before the server has answered.
        QTest::newRow("state to done") << u"state"_s << engTeam() << LinearWorkAssignee::anyone << true
                                       << QJsonObject { { u"stateId"_s, u"s-done"_s } } << u"ENG-1 \u2192 Done"_s
                                       << second << second;
        QTest::newRow("priority") << u"priority"_s << engTeam() << LinearWorkAssignee::anyone << true
                                  << QJsonObject { { u"priority"_s, 2 } } << u"ENG-1 priority \u2192 High"_s << both
                                  << both;
        QTest::newRow("assignee away from mine") << u"assignee"_s << engTeam() << LinearWorkAssignee::mine << true
                                                 << QJsonObject { { u"assigneeId"_s, u"u-bob"_s } }
                                                 << u"ENG-1 \u2192 bob"_s << second << second;
        // Under mine the row vanishes when it is given to bob and returns after the refusal. The
        // change text is empty because a refused edit leaves no record.
        QTest::newRow("assignee refused") << u"assignee"_s << engTeam() << LinearWorkAssignee::mine << false
                                          << QJsonObject { { u"assigneeId"_s, u"u-bob"_s } } << QString() << second
                                          << both;
        QTest::newRow("assignee under anyone") << u"assignee"_s << engTeam() << LinearWorkAssignee::anyone << true
                                               << QJsonObject { { u"assigneeId"_s, u"u-bob"_s } }
                                               << u"ENG-1 \u2192 bob"_s << both << both;
        QTest::newRow("project out of the scope") << u"project"_s << alpha << LinearWorkAssignee::anyone << true
                                                  << QJsonObject { { u"projectId"_s, u"p-b"_s } }
                                                  << u"ENG-1 \u2192 Beta"_s << second << second;
        QTest::newRow("project refused") << u"project"_s << alpha << LinearWorkAssignee::anyone << false
                                         << QJsonObject { { u"projectId"_s, u"p-b"_s } } << QString() << second
                                         << both;
        // The target project p-a2 is not the scope's p-a but has the same name. The row stays in
        // the list because the feed compares a row's project with the scope by name.
        QTest::newRow("another project of the same name")
            << u"sameName"_s << alpha << LinearWorkAssignee::anyone << true
            << QJsonObject { { u"projectId"_s, u"p-a2"_s } } << u"ENG-1 \u2192 Alpha"_s << both << both;
    }
    void inlineEdits()
    {
        QFETCH(QString, edit);
        QFETCH(LinearWorkScope, scope);
        QFETCH(LinearWorkAssignee, filter);
        QFETCH(bool, accepted);
        QFETCH(QJsonObject, input);
        QFETCH(QString, change);
        QFETCH(QStringList, shownMeanwhile);
        QFETCH(QStringList, shownAfter);
        const QString operation = scope.asProject() ? u"QuorvelProjectIssues"_s : u"QuorvelTeamIssues"_s;
        // The row to move into another project named like the scope's carries no project name.
        const QString firstProject = edit == u"sameName" ? QString() : u"Alpha"_s;
        // Both rows have the same state, so the later update time, 3 May against 2 May, puts ENG-1
        // first; the test then edits the first row. In the same-name case that row starts without
        // a project, because moving it from Alpha to another Alpha would count as no change and
        // send nothing.
        auto feed = loadedFeed(scope, filter, operation,
            { feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s, u"Ada Lovelace"_s, u"2025-05-03T10:00:00Z"_s, firstProject),
                feedIssue(u"2"_s, u"Todo"_s, u"unstarted"_s, u"Ada Lovelace"_s, u"2025-05-02T10:00:00Z"_s, u"Alpha"_s) });
        QCOMPARE(feedIds(feed->issues()), (QStringList { u"ENG-1"_s, u"ENG-2"_s }));
        const IssueSummary row = feed->issues().first();
        m_linear->on(u"QuorvelIssueUpdate"_s,
            { stalled(accepted ? updated() : FakeLinear::data({ { u"issueUpdate"_s, QJsonObject { { u"success"_s, false } } } })) });

        // The states are sorted by position, so the last one is Done with the id s-done.
        if (edit == u"state")
            feed->setState(row, feed->statesByTeam().value(u"ENG"_s).last());
        else if (edit == u"priority")
            feed->setPriority(row, LinearClientLogic::Priority::high);
        else if (edit == u"assignee")
            feed->setAssignee(u"u-bob"_s, u"bob"_s, row);
        else if (edit == u"project")
            feed->setProject({ u"p-b"_s, u"Beta"_s, {}, {}, {} }, row);
        else
            feed->setProject({ u"p-a2"_s, u"Alpha"_s, {}, {}, {} }, row);
        QVERIFY(feed->updating().contains(row.id));
        QCOMPARE(feedIds(feed->issues()), shownMeanwhile);
        QVERIFY(m_linear->server.waitForStalled(1));
        // A second choice on the same row while the first is in flight is dropped.
        feed->setPriority(row, LinearClientLogic::Priority::low);

        // The last request is still the first edit, since the second choice was dropped. Comparing
        // the whole variables object also proves that the input holds the changed field and
        // nothing else.
        const QJsonObject body = m_linear->bodies().last();
        QCOMPARE(FakeLinear::operationName(body.value(u"query"_s).toString()), u"QuorvelIssueUpdate"_s);
        QCOMPARE(body.value(u"variables"_s).toObject(), (QJsonObject { { u"id"_s, u"id-1"_s }, { u"input"_s, input } }));
        m_linear->server.releaseStalled();
        settle(*feed);
        QCOMPARE(calls(u"QuorvelIssueUpdate"_s), 1);
        QVERIFY(feed->updating().isEmpty());
        QCOMPARE(feedIds(feed->issues()), shownAfter);
        if (accepted) {
            QVERIFY(!feed->problem());
            QCOMPARE(m_ledger->records().size(), 1);
            const ActionRecord &record = m_ledger->records().first();
            QCOMPARE(record.title, change);
            QCOMPARE(record.detail, u"Issue 1"_s);
            QVERIFY(record.service == ActionRecord::Service::linear);
            QVERIFY(record.state == ActionRecord::State::completed);
            // The link with "/receipt" comes from the answer to the edit and is preferred to the
            // link of the listed row.
            QCOMPARE(record.link, std::optional(QUrl(u"https://linear.app/acme/issue/ENG-1/receipt"_s)));
            QCoro::waitFor(m_ledger->flush());
            // Opens the file a second time and compares, after the flush has made sure that the
            // write is finished.
            QCOMPARE(openLedger()->records(), m_ledger->records()); // saved to the sealed file
            QVERIFY(feedLog().isEmpty());
            if (edit == u"state") {
                const std::optional<IssueSummary> moved = feed->fetchedIssue(row.id);
                QVERIFY(moved);
                QCOMPARE(moved->stateType, std::optional(u"completed"_s));
                // The feed does not read the issue again after an edit: it sets the new state
                // itself and takes the update time from its clock.
                QVERIFY(moved->updatedAt == std::optional(m_clock.wallNow()));
            }
        } else {
            QCOMPARE(feed->problemText(), u"Linear didn't apply the update. Nothing was changed."_s);
            // The whole row must equal the one from before the edit, so every field that was
            // changed ahead of the answer has been put back.
            QCOMPARE(feed->fetchedIssue(row.id), std::optional(row));
            QVERIFY(m_ledger->records().isEmpty());
            QCOMPARE(feedLog(), QStringList { u"Issue edit failed: Linear didn't apply the update. Nothing was changed."_s });
        }
    }

    void editsThatChangeNothingSendNothing_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("same state") << u"state"_s;
        QTest::newRow("same priority in another case") << u"priority"_s;
        QTest::newRow("same assignee") << u"assignee"_s;
        QTest::newRow("same project") << u"project"_s;
    }
    void editsThatChangeNothingSendNothing()
    {
        QFETCH(QString, edit);
        QJsonObject node = feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s, u"bob"_s, u"2025-05-03T10:00:00Z"_s, u"Alpha"_s);
        // The row's label is lower-case while the feed names the priority "Urgent", so the
        // comparison has to ignore case to see that nothing changes.
        node.insert(u"priorityLabel"_s, u"urgent"_s);
        auto feed = loadedFeed(engTeam(), LinearWorkAssignee::anyone, u"QuorvelTeamIssues"_s, { node });
        const IssueSummary row = feed->issues().first();
        QSignalSpy issues(feed.get(), &LinearIssueFeed::issuesChanged);
        if (edit == u"state") {
            QCOMPARE(feed->currentState(row)->id, u"s-todo"_s);
            feed->setState(row, *feed->currentState(row));
        } else if (edit == u"priority") {
            feed->setPriority(row, LinearClientLogic::Priority::urgent);
        } else if (edit == u"assignee") {
            feed->setAssignee(u"u-bob"_s, u"bob"_s, row);
        } else {
            // The id is different but the name is the same, and the name decides: this counts as
            // the project the row already has.
            feed->setProject({ u"p-other"_s, u"Alpha"_s, {}, {}, {} }, row);
        }
        QVERIFY(feed->updating().isEmpty());
        // Nothing was applied and then undone either, as that would have announced a change of the
        // rows.
        QCOMPARE(issues.count(), 0);
        QCOMPARE(calls(u"QuorvelIssueUpdate"_s), 0);
    }

    void editCornerCases()
    {
        QJsonObject node = feedIssue(u"1"_s, u"In Progress"_s, u"started"_s, u"Ada Lovelace"_s);
        node.remove(u"url"_s);
        auto feed = loadedFeed(engTeam(), LinearWorkAssignee::anyone, u"QuorvelTeamIssues"_s, { node });
        const IssueSummary row = feed->issues().first();
        // The team's state is "In progress": the row's current state is not found by letter case.
        QVERIFY(!feed->currentState(row));
        // The row's own state is unknown, yet all three states of its team are still offered.
        QCOMPARE(feed->states(row).size(), 3);

        // A project without an id is refused before anything is sent.
        feed->setProject({ QString(), u"Nameless"_s, {}, {}, {} }, row);
        settle(*feed);
        // The refusal comes from the client's side, but the user sees the same text as for a
        // refusal by Linear, and the row is unchanged.
        QCOMPARE(calls(u"QuorvelIssueUpdate"_s), 0);
        QCOMPARE(feed->problemText(), u"Linear didn't apply the update. Nothing was changed."_s);
        QCOMPARE(feed->fetchedIssue(row.id), std::optional(row));

        // A receipt without a link: the record links to the row's own link, absent here.
        m_linear->on(u"QuorvelIssueUpdate"_s, { updated(false) });
        feed->setPriority(row, LinearClientLogic::Priority::low);
        QVERIFY(!feed->problem()); // the start of an edit clears it
        settle(*feed);
        QCOMPARE(m_ledger->records().size(), 1);
        // Neither the answer nor the row has a link here, so the record is kept without one.
        QCOMPARE(m_ledger->records().first().link, std::nullopt);

        // A row not among the fetched ones, and no connection: nothing happens.
        IssueSummary stranger = row;
        stranger.id = u"id-404"_s;
        feed->setPriority(stranger, LinearClientLogic::Priority::high);
        QVERIFY(feed->updating().isEmpty());
        // With the hooks removed, the disconnect does not reset the feed and the row stays known.
        // The edit and the detail load after it are therefore stopped by the lack of a connection
        // and not by an unknown row.
        m_workspace->setFeedHooks({});
        m_workspace->disconnect();
        feed->setPriority(row, LinearClientLogic::Priority::high);
        feed->loadDetail(row);
        QVERIFY(!feed->isBusy());
        QCOMPARE(calls(u"QuorvelIssueUpdate"_s), 1);
    }

    void withoutAConnectionARefreshResets()
    {
        auto feed = loadedFeed(engTeam(), LinearWorkAssignee::anyone, u"QuorvelTeamIssues"_s,
            { feedIssue(u"1"_s, u"Todo"_s, u"unstarted"_s) });
        QVERIFY(!feed->issues().isEmpty());
        // Without the hooks the feed is not told about the disconnect, so the refresh has to
        // notice it alone and clear everything it holds.
        m_workspace->setFeedHooks({});
        m_workspace->disconnect();
        const qsizetype sent = m_linear->server.requests().size();
        feed->refresh(false);
        QVERIFY(!feed->isBusy());
        QVERIFY(feed->issues().isEmpty());
        QVERIFY(feed->teams().isEmpty());
        QVERIFY(feed->projects().isEmpty());
        QVERIFY(feed->members().isEmpty());
        // Even a forced load of the menus sends nothing without a connection.
        feed->loadMenus(true);
        QCOMPARE(m_linear->server.requests().size(), sent);
    }
};

// Starts an application with an event loop but no GUI, which is enough for network answers and
// signals. The include after it is needed because a class with Q_OBJECT declared in a source file
// has its generated code in the matching moc file.
QTEST_GUILESS_MAIN(LinearIssueFeedTest)
#include "linearissuefeedtest.moc"
