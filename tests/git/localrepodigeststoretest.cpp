// The repository descriptions: one checkout at a time, most active first, once per fingerprint;
// a refresh that meets a checkout in flight skips it; a cancel stops before the next; the sealed
// file is written after each checkout, and a broken file gives an empty cache and is set aside.
#include "integrations/git/LocalRepoDigestStore.h"

#include "account/AtRestEnvelope.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "suggestions/ScriptedOnDeviceModel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using LocalRepoLogic::LocalRepo;

namespace {

// Has the "summary | stack" shape the reply parser accepts; the tests later look for "Rust" as the
// stack.
const QString kAnswer = u"A command-line tool that syncs notes between folders | Rust"_s;

// Replaces the content of an existing file and does not create parent folders, so the folder must
// be there first. Returns false when the file can't be opened.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return true;
}

} // namespace

// Drives the store through real files in a temporary folder, with a scripted model in place of the
// on-device one. Two counters carry most of the proof: the model's recorded calls show what was
// described, and m_seals shows how often the file was written. All tests share m_dir, so folder,
// settings and cache file names are built from the running test's name to keep them apart.
class LocalRepoDigestStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The store gets this as a raw pointer, so it must outlive each store. That holds because
    // stores are locals of a test function and init() replaces the settings only before the next
    // test.
    std::unique_ptr<Settings> m_settings;
    // A fixed key lets fileJson() open what the stores sealed. The "other key" row below uses
    // different bytes so that opening fails.
    AtRestKey m_key = *AtRestKey::fromBytes(QByteArray(AtRestKey::size, '\x5a'));
    // Counts calls to the seal function, one for each save, so an unchanged count means nothing
    // was written.
    int m_seals = 0;
    QString m_file;

    // Each store made within one test uses the same file, key and counter, so a second one behaves
    // like a restart of the program over the saved cache. The lambdas capture this, so a store
    // must not outlive the test object.
    std::unique_ptr<LocalRepoDigestStore> makeStore()
    {
        return std::make_unique<LocalRepoDigestStore>(
            m_file,
            [this](QByteArrayView text) {
                ++m_seals;
                return AtRestEnvelope::sealUtf8(text, m_key);
            },
            [this](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, m_key); }, SealedFile::HasKey(),
            m_settings.get());
    }

    /// A checkout folder with `names` (a README.md when `readme`), active `hoursAgo` hours ago.
    LocalRepo checkout(const QString &name, int hoursAgo, bool readme = true, QStringList names = { u"src"_s, u"Cargo.toml"_s, u"LICENSE"_s })
    {
        // The test's name is part of the path, so two tests can both use a folder called "a"
        // without seeing each other's files.
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'/' + name);
        QDir().mkpath(path);
        for (const QString &file : names)
            writeFile(path + u'/' + file, "x");
        if (readme)
            writeFile(path + u"/README.md"_s, "# " + name.toUtf8() + "\n\nSyncs notes between folders.\n");
        LocalRepo repo;
        repo.path = path;
        // Activity is set only in this struct; the files on disk keep their real times. The order
        // of description can therefore be tested without changing file dates.
        repo.lastActivity = QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo);
        return repo;
    }

    // Opens the cache with the test key, bypassing the store, to see what really reached the disk.
    // A missing file and one that can't be opened both give an empty object, so tests expecting
    // emptiness also check m_seals.
    QJsonObject fileJson() const
    {
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const std::optional<QByteArray> opened = AtRestEnvelope::openUtf8(file.readAll(), m_key);
        return opened ? QJsonDocument::fromJson(*opened).object() : QJsonObject();
    }

    // Runs one refresh to its end by spinning the event loop, so callers can check the results
    // straight after. The optional arguments record the folder names in the order they were
    // applied, or request a stop from inside the callback.
    static void refreshNow(LocalRepoDigestStore &store, QList<LocalRepo> repos, QStringList *applied = nullptr,
        std::stop_source *stopAfterFirst = nullptr)
    {
        std::stop_source stop;
        // Without a caller's source the local one is used; nothing ever triggers it, so the
        // refresh runs through.
        std::stop_source &source = stopAfterFirst ? *stopAfterFirst : stop;
        QCoro::waitFor(store.refresh(
            std::move(repos),
            [applied, stopAfterFirst](QString path, RepoDigest) {
                if (applied)
                    applied->append(QFileInfo(path).fileName());
                // The request comes while the refresh is still working on this checkout, so it
                // tests that the current one is finished and saved before the stop takes effect.
                if (stopAfterFirst)
                    stopAfterFirst->request_stop();
            },
            source.get_token()));
    }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"settings-%1.json"_s.arg(QString::fromLatin1(QTest::currentTestFunction()))));
        // Tests start with the model marked as installed, because a refresh does nothing without
        // this key.
        m_settings->setValue(SettingsKeys::localLLMInstalled, true);
        // Data-driven tests run init() once per row, so the row's name goes into the file name as
        // well. For tests without rows the tag is empty.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        m_file = m_dir.filePath(
            u"%1%2-repo-digests.json"_s.arg(QString::fromLatin1(QTest::currentTestFunction()), tag));
        m_seals = 0;
    }

    void nothingWithoutTheModel()
    {
        ScriptedOnDeviceModel model;
        // The scripted model exists and could answer, so zero calls proves that the setting alone
        // holds the refresh back.
        m_settings->remove(SettingsKeys::localLLMInstalled);
        auto store = makeStore();
        refreshNow(*store, { checkout(u"a"_s, 1) });
        QCOMPARE(model.calls.size(), 0);
        QVERIFY(!QFile::exists(m_file));
    }

    void describesChangedCheckoutsMostActiveFirst()
    {
        ScriptedOnDeviceModel model;
        // One scripted answer is enough for several calls: "old" is described third and still gets
        // the stack "Rust".
        model.answers = { kAnswer };
        // Listed with ages of 30, 1 and 5 hours, so input order and activity order differ. The
        // expected result is new, mid, old.
        const QList<LocalRepo> repos { checkout(u"old"_s, 30), checkout(u"new"_s, 1), checkout(u"mid"_s, 5) };
        auto store = makeStore();
        QStringList applied;
        QLoggingCategory::setFilterRules(u"tamsorvell.pravel.LocalRepoDigest.info=true"_s);
        // QTest fails the test if this message never arrives, so the line also proves that the
        // count of three is logged. The info level has to be switched on first.
        QTest::ignoreMessage(QtInfoMsg, "Describing 3 repositories on device");
        refreshNow(*store, repos, &applied);
        QCOMPARE(applied, (QStringList { u"new"_s, u"mid"_s, u"old"_s }));
        // Three checkouts give three saves, not one at the end, so an interrupted refresh keeps
        // what it has finished.
        QCOMPARE(m_seals, 3);
        QCOMPARE(model.calls.size(), 3);
        QCOMPARE(model.calls.first().maxTokens, 64);
        QCOMPARE(model.calls.first().temperature, 0.2f);
        const QJsonObject saved = fileJson().value(repos.at(1).path).toObject();
        QVERIFY(saved.value(u"fingerprint"_s).toString().startsWith(u"new@"_s));
        QCOMPARE(saved.value(u"digest"_s).toObject().value(u"stack"_s).toString(), u"Rust"_s);

        // Unchanged fingerprints: no log, no call, no write, also from a new store over the file.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        refreshNow(*store, repos);
        // The new store has nothing in memory, so zero further calls means it read the
        // fingerprints back from the sealed file.
        auto reopened = makeStore();
        refreshNow(*reopened, repos);
        QCOMPARE(model.calls.size(), 3);
        QCOMPARE(m_seals, 3);
        // A path without an entry is left out of the result; it doesn't appear with an empty
        // digest.
        const QHash<QString, RepoDigest> stored = QCoro::waitFor(reopened->stored({ repos.at(0).path, u"/nowhere"_s }));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.value(repos.at(0).path).stack, std::optional<QString>(u"Rust"_s));
    }

    void sparseCheckoutCostsNoCallUntilItChanges()
    {
        ScriptedOnDeviceModel model;
        model.answers = { kAnswer };
        // Two plain files and no README are too little evidence, so the model isn't asked. An
        // entry without a digest is stored all the same.
        LocalRepo sparse = checkout(u"sparse"_s, 1, false, { u"a.txt"_s, u"b.txt"_s });
        auto store = makeStore();
        refreshNow(*store, { sparse });
        QCOMPARE(model.calls.size(), 0);
        QVERIFY(store->entries().contains(sparse.path));
        QVERIFY(!store->entries().value(sparse.path).digest);
        // The stored fingerprint still matches, so this refresh neither asks the model nor saves,
        // and the seal count stays at 1.
        refreshNow(*store, { sparse });
        QCOMPARE(m_seals, 1);
        // A README changes the fingerprint.
        QVERIFY(writeFile(sparse.path + u"/README.md"_s, "# sparse\n\nNow described.\n"));
        refreshNow(*store, { sparse });
        QCOMPARE(model.calls.size(), 1);
        QVERIFY(store->entries().value(sparse.path).digest);
    }

    void modelFailureIsStoredWithoutDigest()
    {
        ScriptedOnDeviceModel model;
        // The scripted model treats this answer as a failure to load, which must end as a warning
        // and not stop the refresh.
        model.answers = { u"!fail"_s };
        const LocalRepo repo = checkout(u"broken"_s, 1);
        auto store = makeStore();
        QTest::ignoreMessage(QtWarningMsg, "Digest failed for broken: model failed to load");
        refreshNow(*store, { repo });
        // The entry is kept so that the failed attempt is remembered along with its fingerprint.
        QVERIFY(store->entries().contains(repo.path));
        QVERIFY(!store->entries().value(repo.path).digest);
        // The key must be absent altogether; a JSON null would not count as undefined.
        QVERIFY(fileJson().value(repo.path).toObject().value(u"digest"_s).isUndefined());
    }

    void cancelStopsBeforeTheNext()
    {
        ScriptedOnDeviceModel model;
        model.answers = { kAnswer };
        QList<LocalRepo> repos;
        // repo0 is one hour old and repo4 five, so repo0 is described first and is the one entry
        // that remains.
        for (int i = 0; i < 5; ++i)
            repos.append(checkout(u"repo%1"_s.arg(i), i + 1));
        auto store = makeStore();
        std::stop_source stop;
        refreshNow(*store, repos, nullptr, &stop);
        QCOMPARE(store->entries().size(), 1);
        QVERIFY(store->entries().contains(repos.at(0).path));
        QCOMPARE(fileJson().size(), 1);
    }

    void concurrentRefreshSkipsThePathInFlight()
    {
        ScriptedOnDeviceModel model;
        model.answers = { kAnswer };
        // With the gate closed, calls are recorded but not answered, which holds both refreshes at
        // a known point.
        model.closeGate();
        const QList<LocalRepo> repos { checkout(u"first"_s, 1), checkout(u"second"_s, 2) };
        auto store = makeStore();
        QObject anchor;
        bool firstDone = false;
        bool secondDone = false;
        std::stop_source stop;
        QCoro::connect(store->refresh(repos, {}, stop.get_token()), &anchor, [&] { firstDone = true; });
        // Waiting for the first call matters: the second refresh must start while "first" is in
        // flight, or there would be nothing to skip.
        QTRY_COMPARE(model.calls.size(), 1); // the first refresh waits on "first"
        QCoro::connect(store->refresh(repos, {}, stop.get_token()), &anchor, [&] { secondDone = true; });
        QTRY_COMPARE(model.calls.size(), 2); // the second skipped "first" and waits on "second"
        QVERIFY(model.calls.at(1).prompt.contains(u"Folder: second"_s));
        // Both pending calls are released together. From here the first refresh may reach "second"
        // before or after the other has stored it, so the exact call total isn't checked.
        model.openGate();
        QTRY_VERIFY(firstDone && secondDone);
        // "first" was never described twice; "second" may be, once the other refresh had finished it.
        int firstCalls = 0;
        for (const auto &call : std::as_const(model.calls))
            firstCalls += call.prompt.contains(u"Folder: first\n"_s) ? 1 : 0;
        QCOMPARE(firstCalls, 1);
        QCOMPARE(store->entries().size(), 2);
    }

    void fileForms()
    {
        const LocalRepo kept = checkout(u"kept"_s, 1);
        // Plain JSON is read; the next save seals it; a digest without stack has no "stack".
        QVERIFY(writeFile(m_file,
            QJsonDocument(QJsonObject { { kept.path, QJsonObject { { u"fingerprint"_s, u"kept@0"_s },
                                                       { u"digest"_s, QJsonObject { { u"summary"_s, u"Notes"_s } } } } },
                              { u"/gone"_s, QJsonObject { { u"fingerprint"_s, u"gone@0"_s } } } })
                .toJson()));
        auto store = makeStore();
        // Asking for stored digests loads the file, and a plain one is accepted without the sealed
        // prefix.
        const auto stored = QCoro::waitFor(store->stored({ kept.path }));
        QCOMPARE(stored.value(kept.path), (RepoDigest { u"Notes"_s, std::nullopt }));
        // The list names the paths to keep, not those to remove. "/gone" stays while it is listed,
        // even though no such folder was created.
        QCoro::waitFor(store->prune({ kept.path, u"/gone"_s }));
        QCOMPARE(m_seals, 0); // nothing pruned, nothing written
        // Now "/gone" is dropped, and because something changed the cache is saved, this time
        // sealed.
        QCoro::waitFor(store->prune({ kept.path }));
        QCOMPARE(m_seals, 1);
        QFile sealed(m_file);
        QVERIFY(sealed.open(QIODevice::ReadOnly));
        QVERIFY(sealed.readAll().startsWith("enc1:"));
        const QJsonObject digest = fileJson().value(kept.path).toObject().value(u"digest"_s).toObject();
        QVERIFY(!digest.contains(u"stack"_s));
        // An empty list keeps nothing. The file is still written, now holding an empty object,
        // which is why the seal count rises to 2.
        QCoro::waitFor(store->prune({}));
        QCOMPARE(m_seals, 2);
        QCOMPARE(fileJson(), QJsonObject());
    }

    void brokenFileGivesAnEmptyCacheAndIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The prefix and base64 are well formed, but 20 bytes inside don't open as a sealed text.
        QTest::newRow("short box") << QByteArray("enc1:") + QByteArray(20, 'A').toBase64();
        QTest::newRow("other key") << *AtRestEnvelope::sealUtf8(
            "{}", *AtRestKey::fromBytes(QByteArray(AtRestKey::size, '\x11')));
        // Without the "enc1:" prefix the content is taken as plain JSON, and here it breaks off in
        // the middle.
        QTest::newRow("not JSON") << QByteArray("{\"a\":");
        // Valid JSON with one entry lacking its fingerprint condemns the whole file, so "/a" isn't
        // returned either.
        QTest::newRow("entry without fingerprint") << QByteArray("{\"/a\":{\"digest\":{\"summary\":\"x\"}}}");
    }
    void brokenFileGivesAnEmptyCacheAndIsSetAside()
    {
        QFETCH(QByteArray, content);
        QVERIFY(writeFile(m_file, content));
        auto store = makeStore();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Unreadable repository descriptions set aside"_s));
        QVERIFY(QCoro::waitFor(store->stored({ u"/a"_s })).isEmpty());
        QVERIFY(store->entries().isEmpty());
        QVERIFY(!QFile::exists(m_file));
        // The file is renamed beside its old place and its content kept. Exactly one match is
        // expected because each row has its own cache file name.
        const QStringList aside = QDir(m_dir.path()).entryList({ QFileInfo(m_file).fileName() + u".unreadable-*"_s });
        QCOMPARE(aside.size(), 1);
    }
};

QTEST_GUILESS_MAIN(LocalRepoDigestStoreTest)
#include "localrepodigeststoretest.moc"
