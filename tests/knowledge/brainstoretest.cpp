// The second-brain store on real sealed files over the real memory store: load, backfill, changes
// made before the load ends, unreadable files, digest rewrites through the real OpenAI client
// against a local server, private workspaces, and search_brain through the dispatcher.
// test-timeout: 180
// test-lock: memory-files
#include "knowledge/brain/BrainStore.h"
#include "knowledge/brain/BrainTools.h"
#include "knowledge/memory/CloudKitManager.h"

#include "context/ToolScopeFixture.h"
#include "support/ClientServerFixture.h"

#include "account/AtRestEnvelope.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/tools/ToolDispatcher.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using ClientTesting::ClientServerFixture;
using MemoryRecordLogic::Predicate;
using MemoryRecordLogic::Record;

namespace {

// Runs the store through whole life cycles: a test seeds facts in a fresh memory store, builds a
// BrainStore over it, waits for its coroutines, then checks the snapshot, the file and the
// recorded HTTP requests. State between stores passes through one brain file and the backfilled
// setting, so a second store built on the same path stands for a restart. Saves end later than the
// calls that cause them, so settle() has to come before the file is examined or another store
// takes over. The init() slot resets files, settings and server before each test, and backfill
// starts out as still to be done.
Record brainFact(const QString &key, const QString &subject, Predicate predicate, const QString &object,
    const QString &conversation = u"c1"_s)
{
    Record record;
    record.key = key;
    record.subject = subject;
    record.predicate = predicate;
    record.object = object;
    record.title = key;
    record.summary = subject + u' ' + MemoryRecordLogic::predicateName(predicate) + u' ' + object;
    record.evidence = { { conversation, 0, u"q"_s } };
    record.createdAt = record.updatedAt = MemoryTime::now();
    return record;
}

// Builds the smallest chat reply the tests need, with the text at choices[0].message.content.
QByteArray brainCompletion(const QString &content)
{
    const QJsonObject message { { u"role"_s, u"assistant"_s }, { u"content"_s, content } };
    return QJsonDocument(QJsonObject { { u"choices"_s, QJsonArray { QJsonObject { { u"message"_s, message } } } } })
        .toJson(QJsonDocument::Compact);
}

// A file that cannot be opened gives an empty array, so a check such as startsWith("enc1:") also
// fails when the file is missing.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY in a helper returns from the helper alone, so the calling test runs on after a failed
// open. The file closes on return, which flushes the bytes before a store reads them.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Each test keeps its stores in local variables, because they refer to m_memories, which cleanup()
// destroys. m_account is declared before m_memories so that it outlives the manager built on it.
class BrainStoreTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::openAI };
    QTemporaryDir m_dir;
    CloudAccount m_account;
    std::unique_ptr<CloudKitManager> m_memories;

    // The fixed name lets each store in a test open the same file, and the brain prefix is what
    // init() deletes by.
    QString brainPath() const { return m_dir.filePath(u"brain.dat"_s); }

    // The on-device model answers null here, so the digest rewrites in these tests go over HTTP to
    // the local server.
    std::unique_ptr<BrainStore> makeBrain()
    {
        auto brain = std::make_unique<BrainStore>(brainPath(), *m_memories);
        brain->setOnDeviceModel([] { return nullptr; });
        return brain;
    }

    // Returns after the save has finished, so a brain loaded next finds the fact in the memory
    // store. The record's own key and summary are the saved key and text, which keeps the two in
    // step.
    void remember(const Record &record)
    {
        QCoro::waitFor(m_memories->saveMemory(record.key, record.summary, u"extracted"_s, {}, record));
    }

    // Runs the event loop until the queued saves are done or the QTRY timeout passes. Call it
    // before looking at the file and before another store opens the same path.
    static void settle(BrainStore &brain)
    {
        QTRY_COMPARE(brain.pendingSaves(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        // Moves QStandardPaths to its test locations before init() begins to delete files.
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    // Runs before each test and each data row. The old files go first, so the new manager starts
    // with no memories.
    void init()
    {
        QVERIFY(m_net.startServer());
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        // The pattern covers brain.dat and the copies named brain.dat.unreadable, but leaves
        // settings.json, which lives in the same folder.
        for (const QString &name : QDir(m_dir.path()).entryList({ u"brain*"_s }, QDir::Files))
            QFile::remove(m_dir.filePath(name));
        // With no shared cloud database and an account that is never refreshed, the memories stay
        // in local files.
        CloudDatabase::setShared(nullptr);
        m_memories = std::make_unique<CloudKitManager>(m_account);
        Settings::shared().setValue(SettingsKeys::secondBrainEnabled, true);
        // A load in this state backfills from the memory store. Tests that need to start from an
        // empty brain, or from a file they wrote, set this to true before they make the store.
        Settings::shared().setValue(SettingsKeys::secondBrainBackfilled, false);
    }

    void cleanup()
    {
        m_memories.reset();
        m_net.stopServer();
    }

    // Backfill has to happen once per installation, not once per empty brain. After clear() the
    // memories k1 and k2 still exist, and only the setting keeps the next load from bringing their
    // things back.
    void firstLoadBackfillsOnceAndClearKeepsItEmpty()
    {
        remember(brainFact(u"k1"_s, u"Mira"_s, Predicate::worksOn, u"Atlas"_s));
        remember(brainFact(u"k2"_s, u"user"_s, Predicate::uses, u"Figma"_s, u"c2"_s));
        {
            auto brain = makeBrain();
            // Two callers during the first load both return after it.
            bool first = false;
            bool second = false;
            // Neither call is waited for here, so the second load() is made while the first may
            // still be reading.
            QCoro::connect(brain->load(), brain.get(), [&] { first = true; });
            QCoro::connect(brain->load(), brain.get(), [&] { second = true; });
            // The read runs on a worker; on a busy machine it can end before the first caller waits
            // for it, and then both callers have already returned.
            QVERIFY(!brain->isLoaded() || (first && second));
            QTRY_VERIFY(first && second);
            // Two facts name four parties, but the subject "user" gets no thing of its own, which
            // leaves atlas, figma and mira. The two episodes come from the two conversations, c1
            // and c2.
            QCOMPARE(brain->snapshot().entities.keys(), (QStringList { u"atlas"_s, u"figma"_s, u"mira"_s }));
            QCOMPARE(brain->snapshot().episodes.size(), 2);
            QVERIFY(Settings::shared().value(SettingsKeys::secondBrainBackfilled));
            settle(*brain);
        }
        const QByteArray raw = fileBytes(brainPath());
        // The saved file is one sealed line: the envelope prefix, then text without a line break.
        QVERIFY(raw.startsWith("enc1:"));
        QVERIFY(!raw.contains('\n'));
        // The lambda destroys this store before the next one opens the file, and hands back the
        // snapshot by value.
        const BrainLogic::Snapshot saved = [&] {
            auto again = makeBrain();
            QCoro::waitFor(again->load());
            return again->snapshot();
        }();
        QCOMPARE(saved.entities.size(), 3);

        auto brain = makeBrain();
        QCoro::waitFor(brain->load());
        brain->clear();
        settle(*brain);
        // Clearing removes the file itself; it does not save an empty snapshot.
        QVERIFY(!QFile::exists(brainPath()));
        auto restarted = makeBrain();
        QCoro::waitFor(restarted->load());
        QVERIFY(restarted->snapshot().isEmpty());
    }

    // Calls made before load() must not be lost or overwritten by what the file holds. The first
    // block only writes a file with mira and atlas for the later ones to load.
    void changesBeforeTheLoadEndsApplyToTheLoadedSnapshot()
    {
        remember(brainFact(u"k1"_s, u"Mira"_s, Predicate::worksOn, u"Atlas"_s));
        {
            auto brain = makeBrain();
            QCoro::waitFor(brain->load());
            settle(*brain);
        }
        {
            auto brain = makeBrain();
            // Nothing is loaded yet, so both calls refer to ids that are known only from the file.
            // They take effect on the snapshot once it has been read.
            brain->setPinned(true, u"mira"_s);
            brain->remove(u"atlas"_s);
            QCoro::waitFor(brain->load());
            QVERIFY(brain->snapshot().entities.value(u"mira"_s).pinned);
            QVERIFY(!brain->snapshot().entities.contains(u"atlas"_s));
            // Removing a thing also takes its id out of the episodes: the one from c1 named mira
            // and atlas and now names mira alone.
            QCOMPARE(brain->snapshot().episodes.first().entityIDs, QStringList { u"mira"_s });
            settle(*brain);
        }
        {
            // A third store shows that both changes reached the file, and that loading does not
            // bring atlas back although memory k1 still mentions it.
            auto brain = makeBrain();
            QCoro::waitFor(brain->load());
            QVERIFY(brain->snapshot().entities.value(u"mira"_s).pinned);
            QVERIFY(!brain->snapshot().entities.contains(u"atlas"_s));
        }
        {
            auto brain = makeBrain();
            // The order matters: the pin change comes after the clear and names a thing that is
            // gone by then. It must neither recreate mira nor cause a save that puts the file
            // back.
            brain->clear();
            brain->setPinned(false, u"mira"_s);
            QCoro::waitFor(brain->load());
            QVERIFY(brain->snapshot().isEmpty());
            settle(*brain);
            QVERIFY(!QFile::exists(brainPath()));
        }
    }

    void unreadableFilesAreSetAside_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // The prefix promises an envelope, but the space and the exclamation mark are not base64
        // characters.
        QTest::newRow("bad base64") << QByteArray("enc1:not base64!");
        // This is valid JSON with one unknown kind, which is enough to reject the whole file
        // instead of skipping the entry.
        QTest::newRow("unknown kind") << QByteArray(R"({"entities":{"x":{"id":"x","name":"X","kind":"animal"}}})");
        // Nothing but the version number is wrong here, so the row fails on that check alone.
        QTest::newRow("another version") << QByteArray(R"({"version":2,"entities":{}})");
    }

    void unreadableFilesAreSetAside()
    {
        QFETCH(QByteArray, contents);
        // Without this the load would backfill from k1, and the empty snapshot expected below
        // could not show that the contents were rejected.
        Settings::shared().setValue(SettingsKeys::secondBrainBackfilled, true);
        writeBytes(brainPath(), contents);
        remember(brainFact(u"k1"_s, u"Mira"_s, Predicate::worksOn, u"Atlas"_s));
        auto brain = makeBrain();
        QCoro::waitFor(brain->load());
        QVERIFY(brain->snapshot().isEmpty());
        const QStringList aside = QDir(m_dir.path()).entryList({ u"brain.dat.unreadable*"_s }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The file is moved aside byte for byte, so its contents can still be recovered.
        QCOMPARE(fileBytes(m_dir.filePath(aside.first())), contents);
        // The result lists the ids the update touched, the fact's subject before its object. It
        // also shows that the store goes on working after a failed read and saves under the usual
        // name.
        QCOMPARE(QCoro::waitFor(brain->update({ brainFact(u"k1"_s, u"Mira"_s, Predicate::worksOn, u"Atlas"_s) },
                     u"c9"_s, u"Hi"_s, MemoryTime::now())),
            (QStringList { u"mira"_s, u"atlas"_s }));
        settle(*brain);
        QVERIFY(fileBytes(brainPath()).startsWith("enc1:"));
    }

    void plainJsonIsReadAndSealedOnTheNextSave()
    {
        Settings::shared().setValue(SettingsKeys::secondBrainBackfilled, true);
        remember(brainFact(u"k1"_s, u"Mira"_s, Predicate::worksOn, u"Atlas"_s));
        // The digest "x" does not match fact k1, which the memory store holds. That gives the load
        // something to rebuild, and so a reason to save, without a change made by the test.
        writeBytes(brainPath(),
            R"({"entities":{"mira":{"id":"mira","name":"Mira","kind":"person","factKeys":["k1"],"digest":"x"}}})");
        auto brain = makeBrain();
        QCoro::waitFor(brain->load());
        QCOMPARE(brain->snapshot().entities.value(u"mira"_s).kind, BrainLogic::Kind::person);
        // The load's reconciliation rebuilt the digest and saved it sealed.
        settle(*brain);
        QVERIFY(fileBytes(brainPath()).startsWith("enc1:"));
        // Pinning an id that does not exist changes nothing, so no save may be queued. The count
        // is checked at once, since settle() would hide a save that was queued and finished.
        brain->setPinned(true, u"nobody"_s);
        QCOMPARE(brain->pendingSaves(), 0);
    }

    // While the setting is off, update() returns an empty list without even loading the file, and
    // turnBlock() offers no text for the prompt.
    void updatesWhileOffChangeNothing()
    {
        Settings::shared().setValue(SettingsKeys::secondBrainEnabled, false);
        auto brain = makeBrain();
        QVERIFY(QCoro::waitFor(brain->update({ brainFact(u"k1"_s, u"Mira"_s, Predicate::worksOn, u"Atlas"_s) }, u"c"_s,
                                   {}, MemoryTime::now()))
                    .isEmpty());
        QVERIFY(!brain->isLoaded());
        QVERIFY(!QCoro::waitFor(brain->turnBlock(u"Mira"_s, std::nullopt)));
    }

    void consolidationRewritesDueDigests()
    {
        Settings::shared().setValue(SettingsKeys::secondBrainBackfilled, true);
        // The OpenAI client needs a key before it can send the rewrites to the test server.
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
        QList<Record> records;
        for (const QString &name : { u"Alpha"_s, u"Bravo"_s, u"Charlie"_s }) {
            // Keys count from 0 and releases from 1, so alpha0 holds "Alpha shipped release 1" and
            // alpha2 holds release 3. The numbers make the order of facts in the prompt visible.
            for (int i = 0; i < 3; ++i) {
                Record record = brainFact(name.toLower() + QString::number(i), name, Predicate::decided, u"x"_s);
                record.summary = name + u" shipped release "_s + QString::number(i + 1);
                remember(record);
                records.append(record);
            }
        }
        // Replies by the thing the prompt names; Bravo's call fails at first, then comes back as a list.
        auto bravoFails = std::make_shared<bool>(true);
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply([bravoFails](const RecordedRequest &request) {
            const QString body = QString::fromUtf8(request.body);
            // The body is searched as raw JSON, where the quote before the name is escaped. The
            // pattern therefore contains a backslash and a quote.
            if (body.contains(u"about \\\"Bravo"_s))
                return *bravoFails ? FakeHttpResponse::json(brainCompletion({}), 400)
                                   : FakeHttpResponse::json(brainCompletion(u"- Bravo shipped 1, 2, 3"_s));
            const QString name = body.contains(u"about \\\"Alpha"_s) ? u"Alpha"_s : u"Charlie"_s;
            return FakeHttpResponse::json(brainCompletion(name + u" shipped releases 1, 2 and 3, in that order."_s));
        });
        // Counts the recorded requests whose prompt is about this name. The count starts again
        // after clearRequests().
        const auto asked = [this](const QString &name) {
            int count = 0;
            for (const RecordedRequest &request : m_net.server->requests())
                count += QString::fromUtf8(request.body).contains(u"about \\\""_s + name) ? 1 : 0;
            return count;
        };
        auto brain = makeBrain();
        QCoro::waitFor(brain->ingestConversation(records, u"c1"_s, u"Releases"_s));
        // Charlie gets no request in the run in which Bravo's call fails, and is left for the next
        // run.
        QCOMPARE(asked(u"Charlie"_s), 0);
        const QString prompt = QJsonDocument::fromJson(m_net.server->requests().first().body)
                                   .object()[u"messages"_s].toArray().last()[u"content"_s].toString();
        QVERIFY(prompt.startsWith(u"Rewrite these facts about \"Alpha\""_s));
        // The facts stand newest first in the prompt: release 3, then 2, then 1.
        QVERIFY(prompt.endsWith(u"- Alpha shipped release 3\n- Alpha shipped release 2\n- Alpha shipped release 1"_s));
        QCOMPARE(brain->snapshot().entities[u"alpha"_s].digestSource, BrainLogic::DigestSource::model);
        // An accepted rewrite empties the pending keys, so Alpha is no longer due. Bravo's call
        // failed, so its three keys stay and it is tried again.
        QVERIFY(brain->snapshot().entities[u"alpha"_s].pendingKeys.isEmpty());
        QCOMPARE(brain->snapshot().entities[u"bravo"_s].pendingKeys.size(), 3);

        // The next run: Bravo's list is rejected and keeps the fact join, Charlie is rewritten.
        *bravoFails = false;
        m_net.server->clearRequests();
        QCoro::waitFor(brain->consolidateDigests());
        QCOMPARE(asked(u"Alpha"_s), 0);
        QCOMPARE(asked(u"Bravo"_s), 1);
        const BrainLogic::Snapshot &after = brain->snapshot();
        QCOMPARE(after.entities[u"bravo"_s].digestSource, BrainLogic::DigestSource::facts);
        // A rejected reply counts like a failed call here: the keys stay pending and the digest is
        // still the joined facts.
        QCOMPARE(after.entities[u"bravo"_s].pendingKeys.size(), 3);
        QCOMPARE(after.entities[u"charlie"_s].digest, u"Charlie shipped releases 1, 2 and 3, in that order."_s);

        // A rewrite for facts that changed meanwhile is dropped.
        brain->applyDigest(u"Stale rewrite of Bravo's releases."_s, u"bravo"_s, { u"bravo0"_s });
        QCOMPARE(brain->snapshot().entities[u"bravo"_s].digestSource, BrainLogic::DigestSource::facts);
        settle(*brain);
    }

    // One private fact is enough to hold back the whole thing. Only s0 is placed in the private
    // workspace, yet Skunkworks, with s1 and s2 unplaced, must not reach the server, a prompt or
    // the search results.
    void privateFactsStayOnThisComputer()
    {
        Settings::shared().setValue(SettingsKeys::secondBrainBackfilled, true);
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
        const QUuid privateSpace = QUuid::createUuid();
        QList<Record> records;
        // Three facts make a thing due for a rewrite, as with Alpha above, so the absence of
        // requests is due to privacy and not to too few facts.
        for (int i = 0; i < 3; ++i) {
            records.append(brainFact(u"s"_s + QString::number(i), u"Skunkworks"_s, Predicate::decided, u"x"_s));
            remember(records.last());
        }
        QCoro::waitFor(m_memories->updatePlacement({ privateSpace, std::nullopt, std::nullopt }, u"s0"_s));
        // The server would accept a request, so one sent by mistake is recorded and makes the
        // check below fail.
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply([](const RecordedRequest &) {
            return FakeHttpResponse::json(brainCompletion(u"Skunkworks decided x three times over."_s));
        });
        auto brain = makeBrain();
        brain->setPrivateWorkspaces([privateSpace] { return QSet<QUuid> { privateSpace }; });
        QCoro::waitFor(brain->ingestConversation(records, u"c1"_s, u"Skunkworks plans"_s));
        QVERIFY(m_net.server->requests().isEmpty());
        QVERIFY(brain->snapshot().entities.contains(u"skunkworks"_s));
        QVERIFY(!QCoro::waitFor(brain->turnBlock(u"How is Skunkworks going?"_s, std::nullopt)));
        const BrainSearchOutcome found = QCoro::waitFor(brain->search(u"skunkworks"_s, 6));
        QVERIFY(found.items.isEmpty());
        // The totals still count the hidden thing and its moment, while the item list stays empty.
        // The object "x" of a decision does not count as a thing.
        QVERIFY(found.text.contains(u"(1 things, 1 moments in total)"_s));
        settle(*brain);
    }

    void searchBrainThroughTheDispatcher()
    {
        Settings::shared().setValue(SettingsKeys::secondBrainBackfilled, true);
        const Record record = brainFact(u"k1"_s, u"Mira"_s, Predicate::worksOn, u"Atlas"_s);
        remember(record);
        auto brain = makeBrain();
        QCoro::waitFor(brain->update({ record }, u"c1"_s, u"Atlas planning"_s, MemoryTime::now()));
        ToolDispatcher dispatcher;
        // The executor refers to the brain, so the dispatcher is declared after it and destroyed
        // before it.
        QVERIFY(dispatcher.add(ToolOrder::brain, std::make_unique<BrainSearchExecutor>(*brain)));
        RecordingToolScope scope;
        DispatchedTool answer
            = QCoro::waitFor(dispatcher.dispatch({ u"id1"_s, u"search_brain"_s, uR"({"query":"atlas","limit":0})"_s }, scope));
        QVERIFY(!answer.result.isError);
        QVERIFY(answer.result.content.startsWith(u"1 of 2 things match “atlas”, strongest first:\n- Atlas (project"_s));
        QCOMPARE(answer.activity, u"Searched your second brain for “atlas”"_s);
        // Compared before the later calls, which use the same scope.
        QCOMPARE(scope.labels, QStringList { u"Searching your second brain…"_s });
        QVERIFY(answer.capture);
        QCOMPARE(answer.capture->source, TurnContext::Source::memory);
        // The capture holds the thing and also the conversation it came up in, under the title
        // that was passed to update().
        QCOMPARE(answer.capture->items.size(), 2);
        QCOMPARE(answer.capture->items[0].id, u"thing:atlas"_s);
        QCOMPARE(answer.capture->items[1].id, u"moment:conv:c1"_s);
        QCOMPARE(answer.capture->items[1].title, u"Atlas planning"_s);

        answer = QCoro::waitFor(dispatcher.dispatch({ u"id2"_s, u"search_brain"_s, uR"({"query":"zebra"})"_s }, scope));
        QCOMPARE(answer.activity, u"Searched your second brain for “zebra” — nothing matched"_s);
        // A search without matches still has a capture, with no items in it, unlike the failed
        // call at the end.
        QVERIFY(answer.capture && answer.capture->items.isEmpty());
        // Leaving out the query is allowed and lists what is active. Arguments that are not a JSON
        // object, as in the next call, are an error and leave no activity line.
        answer = QCoro::waitFor(dispatcher.dispatch({ u"id3"_s, u"search_brain"_s, u"{}"_s }, scope));
        QCOMPARE(answer.activity, u"Listed what's active in your second brain"_s);
        answer = QCoro::waitFor(dispatcher.dispatch({ u"id4"_s, u"search_brain"_s, u"[1]"_s }, scope));
        QVERIFY(answer.result.isError);
        QVERIFY(!answer.activity);
        settle(*brain);
    }
};

// Starts a QCoreApplication without a GUI; its event loop is what the waits above run on.
QTEST_GUILESS_MAIN(BrainStoreTest)
#include "brainstoretest.moc"
