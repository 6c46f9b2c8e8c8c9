// The to-do store on a real sealed file (and the settings file an older version kept the lists in)
// with a hand-set account and a manual clock: list order, one list per account, the move of the
// old unsuffixed list and of the lists in the settings file, the wipe, damaged stored values and
// additions while nobody is signed in; the writes, sealed off the screen's thread and finished at
// quit; changes held back while the key is away; and, on a private keyring, the list following the
// sign-in.
#include "docks/todos/TodoStore.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "docks/todos/TodoFile.h"

#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "account/KeyringWait.h"
#include "base/async/ManualClock.h"
#include "base/async/PendingSaves.h"
#include "base/json/JsonCoding.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// A stored note: its text, and its other members as given.
QJsonObject storedNote(const QString &text, const QJsonObject &members = {})
{
    QJsonObject note = members;
    note.insert(u"text"_s, text);
    return note;
}

QByteArray storedList(const QList<QJsonObject> &notes)
{
    QJsonArray array;
    for (const QJsonObject &note : notes)
        array.append(note);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

AtRestKey fixedKey()
{
    return *AtRestKey::fromBytes(QByteArray(AtRestKey::size, '\x5a'));
}

std::shared_ptr<TodoFile> sealedTodoFile(const QString &path)
{
    const AtRestKey key = fixedKey();
    return std::make_shared<TodoFile>(path, [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
        [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); });
}

/// A seal that holds on a worker until it is let go, and tells which threads sealed. On the main
/// thread it never holds (that would only hang the test).
struct HeldSeal {
    QSemaphore gate;
    std::atomic<int> started = 0;
    std::atomic<int> onMainThread = 0;

    std::optional<QByteArray> operator()(QByteArrayView text)
    {
        ++started;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++onMainThread;
        else if (!gate.tryAcquire(1, 10'000))
            return std::nullopt;
        return AtRestEnvelope::sealUtf8(text, fixedKey());
    }
    void letGo() { gate.release(1000); }
};

std::shared_ptr<TodoFile> heldTodoFile(const QString &path, const std::shared_ptr<HeldSeal> &seal)
{
    const AtRestKey key = fixedKey();
    return std::make_shared<TodoFile>(path, [seal](QByteArrayView text) { return (*seal)(text); },
        [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); });
}

QStringList texts(const QList<TodoItem> &notes)
{
    QStringList list;
    for (const TodoItem &note : notes)
        list.append(note.text);
    return list;
}

} // namespace

class TodoStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    ManualClock m_clock;
    std::optional<QString> m_account;
    int m_accountReads = 0;

    [[nodiscard]] QString filePath() const { return m_dir.filePath(u"todos.dat"_s); }

    std::unique_ptr<TodoStore> makeStore(std::shared_ptr<TodoFile> file = {})
    {
        TodoStore::Services services;
        services.file = file ? std::move(file) : sealedTodoFile(filePath());
        services.settings = m_settings.get();
        services.clock = &m_clock;
        services.accountID = [this] {
            ++m_accountReads;
            return m_account;
        };
        return std::make_unique<TodoStore>(std::move(services));
    }

    /// What the sealed file holds under the name, once the writes under way have ended.
    [[nodiscard]] QByteArray storedValue(const QString &name) const
    {
        (void)PendingSaves::finishAll(std::chrono::seconds(10));
        const std::shared_ptr<TodoFile> file = sealedTodoFile(filePath());
        (void)file->load();
        return file->value(name);
    }

    [[nodiscard]] QByteArray stored(const QString &account) const { return storedValue(TodoStore::key(account)); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The old object goes first: it would write its values back over the removed file.
        m_settings.reset();
        QFile::remove(m_dir.filePath(u"settings.json"_s));
        QFile::remove(filePath());
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"settings.json"_s));
        m_account = u"user-a"_s;
        m_accountReads = 0;
    }

    void listOrder_data()
    {
        QTest::addColumn<QJsonObject>("first");
        QTest::addColumn<QJsonObject>("second");
        // Seconds since 2001: created 100 and 200, due 5000 and 6000, done at 300 and 400.
        QTest::newRow("open before done") << QJsonObject { { u"createdAt"_s, 100 } }
                                          << QJsonObject { { u"isDone"_s, true }, { u"completedAt"_s, 400 } };
        QTest::newRow("done: the later completion first")
            << QJsonObject { { u"isDone"_s, true }, { u"completedAt"_s, 400 } }
            << QJsonObject { { u"isDone"_s, true }, { u"completedAt"_s, 300 } };
        QTest::newRow("done without a completion time: its update time")
            << QJsonObject { { u"isDone"_s, true }, { u"updatedAt"_s, 500 } }
            << QJsonObject { { u"isDone"_s, true }, { u"completedAt"_s, 400 }, { u"updatedAt"_s, 900 } };
        QTest::newRow("a due before none") << QJsonObject { { u"createdAt"_s, 100 }, { u"dueAt"_s, 6000 } }
                                           << QJsonObject { { u"createdAt"_s, 200 } };
        QTest::newRow("the earlier due first") << QJsonObject { { u"createdAt"_s, 100 }, { u"dueAt"_s, 5000 } }
                                               << QJsonObject { { u"createdAt"_s, 200 }, { u"dueAt"_s, 6000 } };
        QTest::newRow("the same instant: the timed one first")
            << QJsonObject { { u"createdAt"_s, 100 }, { u"dueAt"_s, 5000 }, { u"dueHasTime"_s, true } }
            << QJsonObject { { u"createdAt"_s, 200 }, { u"dueAt"_s, 5000 } };
        QTest::newRow("the same due and flag: the newer first")
            << QJsonObject { { u"createdAt"_s, 200 }, { u"dueAt"_s, 5000 } }
            << QJsonObject { { u"createdAt"_s, 100 }, { u"dueAt"_s, 5000 } };
        QTest::newRow("no due: the newer first") << QJsonObject { { u"createdAt"_s, 200 } }
                                                 << QJsonObject { { u"createdAt"_s, 100 } };
    }
    void listOrder()
    {
        QFETCH(QJsonObject, first);
        QFETCH(QJsonObject, second);
        const QByteArray value = storedList({ storedNote(u"second"_s, second), storedNote(u"first"_s, first) });
        m_settings->setStoredValue(TodoStore::key(u"user-a"_s), value);
        auto store = makeStore();
        QCOMPARE(texts(store->notes()), (QStringList { u"first"_s, u"second"_s }));
        // Loading writes nothing back.
        QCOMPARE(stored(u"user-a"_s), value);
    }

    void loadingNormalisesWithoutWriting()
    {
        const QByteArray value = storedList({ storedNote(u"call\r\nmom\u200B"_s) });
        m_settings->setStoredValue(TodoStore::key(u"user-a"_s), value);
        auto store = makeStore();
        QCOMPARE(texts(store->notes()), QStringList { u"call\nmom"_s });
        QCOMPARE(stored(u"user-a"_s), value);
        store->setColor(store->notes().first().id, 2);
        QVERIFY(stored(u"user-a"_s).contains(R"("text":"call\nmom")"));
    }

    void changesKeepOrderAndStamps()
    {
        auto store = makeStore();
        m_clock.setWallNow(QDateTime(QDate(2026, 6, 10), QTime(9, 0), Qt::UTC));
        const TodoStore::Write first = store->add(u"older"_s, 3, std::nullopt, true, std::nullopt);
        QVERIFY(first.isAdded());
        QCOMPARE(first.added->colorIndex, 3);
        QVERIFY(!first.added->dueHasTime); // a time flag without a due is dropped
        m_clock.advance(60s);
        const QUuid newer = store->add(u"newer"_s, 0, std::nullopt, false, u"file:///x"_s).added->id;
        QCOMPARE(texts(store->notes()), (QStringList { u"newer"_s, u"older"_s }));
        QVERIFY(!store->notes().first().sourceURL);

        m_clock.advance(60s);
        store->toggle(newer);
        QCOMPARE(texts(store->notes()), (QStringList { u"older"_s, u"newer"_s }));
        const TodoItem done = store->notes().last();
        QCOMPARE(done.completedAt, std::optional<QDateTime>(m_clock.wallNow()));
        QCOMPARE(done.updatedAt, m_clock.wallNow());
        QCOMPARE(store->openNotes(), 1);
        m_clock.advance(60s);
        store->toggle(newer);
        QCOMPARE(texts(store->notes()), (QStringList { u"newer"_s, u"older"_s }));
        QVERIFY(!store->notes().first().completedAt);
        QCOMPARE(store->notes().first().updatedAt, m_clock.wallNow());

        store->setDue(first.added->id, std::nullopt, true);
        QVERIFY(!store->notes().last().dueHasTime);
        store->setDue(first.added->id, m_clock.wallNow().addDays(1), true);
        QCOMPARE(texts(store->notes()), (QStringList { u"older"_s, u"newer"_s }));
        QCOMPARE(store->updateText(QUuid::createUuid(), u"gone"_s), std::optional<QString>(TodoStore::missingNoteText));

        // What is stored is the list as it stands, in order.
        const TodoItemCoding::Decoded saved = TodoItemCoding::decode(stored(u"user-a"_s), {});
        QCOMPARE(saved.items, store->notes());
    }

    void theHundredthNoteIsTheLast()
    {
        QList<QJsonObject> notes;
        for (int i = 0; i < 100; ++i)
            notes.append(storedNote(u"note %1"_s.arg(i)));
        m_settings->setStoredValue(TodoStore::key(u"user-a"_s), storedList(notes));
        auto store = makeStore();
        QCOMPARE(store->notes().size(), 100);
        const TodoStore::Write refused = store->add(u"one more"_s, 0, std::nullopt, false, std::nullopt);
        QVERIFY(!refused.isAdded());
        QCOMPARE(refused.refusal,
            u"You've got 100 notes \u2014 the most Quorvel keeps here. Delete one to make room."_s);
        QCOMPARE(store->updateText(store->notes().first().id, u"edited"_s), std::nullopt);
        QCOMPARE(store->notes().size(), 100);
    }

    void oneListPerAccount()
    {
        m_settings->setStoredValue(SettingsKeys::quorvelTodoNotes, storedList({ storedNote(u"from before"_s) }));
        {
            auto first = makeStore();
            QCOMPARE(texts(first->notes()), QStringList { u"from before"_s });
            QVERIFY(!m_settings->contains(SettingsKeys::quorvelTodoNotes));
            m_clock.advance(1s);
            QVERIFY(first->add(u"mine"_s, 0, std::nullopt, false, std::nullopt).isAdded());
        }
        m_account = u"user-b"_s;
        {
            auto second = makeStore();
            QVERIFY(second->notes().isEmpty());
            QVERIFY(second->add(u"theirs"_s, 0, std::nullopt, false, std::nullopt).isAdded());
        }
        m_account = u"user-a"_s;
        auto again = makeStore();
        QCOMPARE(texts(again->notes()), (QStringList { u"mine"_s, u"from before"_s }));
        QCOMPARE(m_accountReads, 3); // once per store, none per operation
    }

    void wipeForgetsEveryAccount()
    {
        m_settings->setStoredValue(SettingsKeys::quorvelTodoNotes, storedList({ storedNote(u"old"_s) }));
        m_settings->setStoredValue(TodoStore::key(u"user-b"_s), storedList({ storedNote(u"b"_s) }));
        m_settings->setStoredValue(TodoStore::key(u"user-c"_s) + u":unreadable"_s, QByteArray("[{"));
        m_settings->setValue(SettingsKeys::edgeDockTodosEnabled, false);
        auto store = makeStore();
        QCOMPARE(store->notes().size(), 1);
        QSignalSpy changed(store.get(), &TodoStore::notesChanged);
        store->wipe();
        QCOMPARE(changed.size(), 1);
        QVERIFY(store->notes().isEmpty());
        for (const QString &name : m_settings->names())
            QVERIFY2(!name.startsWith(SettingsKeys::quorvelTodoNotes), qPrintable(name));
        QVERIFY(m_settings->contains(SettingsKeys::edgeDockTodosEnabled));
        QVERIFY(store->add(u"after"_s, 0, std::nullopt, false, std::nullopt).isAdded());
        QCOMPARE(TodoItemCoding::decode(stored(u"user-a"_s), {}).items.size(), 1);
    }

    void anUnreadableListIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("not JSON") << QByteArray("[{\"text\":") << QStringList();
        QTest::newRow("one note of a wrong shape")
            << storedList({ storedNote(u"good"_s), storedNote(u"bad"_s, { { u"isDone"_s, u"yes"_s } }) })
            << QStringList { u"good"_s };
        QTest::newRow("not a list") << QByteArray(R"({"text":"x"})") << QStringList();
    }
    void anUnreadableListIsSetAside()
    {
        QFETCH(QByteArray, value);
        QFETCH(QStringList, kept);
        const QString key = TodoStore::key(u"user-a"_s);
        m_settings->setStoredValue(key, value);
        const QRegularExpression warning(u"did not read wholly"_s);
        QTest::ignoreMessage(QtWarningMsg, warning);
        QTest::ignoreMessage(QtWarningMsg, warning);
        {
            auto store = makeStore();
            QCOMPARE(texts(store->notes()), kept);
            m_clock.advance(1s);
            QVERIFY(store->add(u"new"_s, 0, std::nullopt, false, std::nullopt).isAdded());
            QCOMPARE(texts(TodoItemCoding::decode(stored(u"user-a"_s), {}).items), QStringList { u"new"_s } + kept);
        }
        QCOMPARE(storedValue(key + u":unreadable"_s), value);
        // A second damaged value never replaces the first one set aside.
        {
            const std::shared_ptr<TodoFile> file = sealedTodoFile(filePath());
            (void)file->load();
            QCOMPARE(file->writeNow({ { key, QByteArray("garbage") } }), SealedFile::SaveResult::saved);
        }
        auto again = makeStore();
        QCOMPARE(storedValue(key + u":unreadable"_s), value);
        QCOMPARE(storedValue(key + u":unreadable-2"_s), QByteArray("garbage"));
    }

    void listsInTheSettingsFileMoveIntoTheSealedFile()
    {
        const QString marker = u"marker-typed-as-a-todo"_s;
        m_settings->setStoredValue(TodoStore::key(u"user-a"_s), storedList({ storedNote(marker) }));
        m_settings->setStoredValue(TodoStore::key(u"user-b"_s), storedList({ storedNote(u"b's"_s) }));
        m_settings->setValue(SettingsKeys::edgeDockTodosEnabled, false);
        {
            auto store = makeStore();
            QCOMPARE(texts(store->notes()), QStringList { marker });
        }
        m_settings->sync();
        for (const QString &name : m_settings->names())
            QVERIFY2(!name.startsWith(SettingsKeys::quorvelTodoNotes), qPrintable(name));
        QVERIFY(m_settings->contains(SettingsKeys::edgeDockTodosEnabled));
        // The settings file keeps no list, and the sealed file does not show the text.
        QFile settingsFile(m_dir.filePath(u"settings.json"_s));
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QVERIFY(!settingsFile.readAll().contains("quorvelTodoNotes"));
        QFile sealed(filePath());
        QVERIFY(sealed.open(QIODevice::ReadOnly));
        const QByteArray sealedBytes = sealed.readAll();
        QVERIFY(sealedBytes.startsWith("enc1:"));
        QVERIFY(!sealedBytes.contains(marker.toUtf8()));
        QCOMPARE(texts(TodoItemCoding::decode(stored(u"user-b"_s), {}).items), QStringList { u"b's"_s });

        // Moved once: a value an older version left behind later does not replace the file's.
        m_settings->setStoredValue(TodoStore::key(u"user-a"_s), storedList({ storedNote(u"stale"_s) }));
        auto again = makeStore();
        QCOMPARE(texts(again->notes()), QStringList { marker });
        QVERIFY(!m_settings->contains(TodoStore::key(u"user-a"_s)));
    }

    void signedOutAddsNothing()
    {
        m_account.reset();
        auto store = makeStore();
        const TodoStore::Write write = store->add(u"buy milk"_s, 0, std::nullopt, false, std::nullopt);
        QVERIFY(!write.isAdded());
        QCOMPARE(write.refusal, TodoStore::signedOutText);
        QVERIFY(store->notes().isEmpty());
        QVERIFY(m_settings->names().isEmpty());
        m_account = u""_s;
        QVERIFY(!makeStore()->accountID());
    }

    void changesAreSealedOffTheScreensThreadAndFinishedAtQuit()
    {
        auto seal = std::make_shared<HeldSeal>();
        auto store = makeStore(heldTodoFile(filePath(), seal));
        const QUuid first = store->add(u"first"_s, 0, std::nullopt, false, std::nullopt).added->id;
        // The write is under way (its seal holds); the changes made meanwhile wait for it.
        QTRY_COMPARE(seal->started.load(), 1);
        m_clock.advance(1s);
        store->toggle(first);
        store->setColor(first, 4);
        QVERIFY(store->add(u"second"_s, 0, std::nullopt, false, std::nullopt).isAdded());
        QVERIFY(PendingSaves::underWay() > 0);
        QVERIFY(!QFile::exists(filePath()));

        // Quitting waits for the write under way and the one after it, which carries the latest list.
        seal->letGo();
        QVERIFY(PendingSaves::finishAll(std::chrono::seconds(10)));
        QCOMPARE(seal->onMainThread.load(), 0);
        QCOMPARE(seal->started.load(), 2);
        store.reset();
        auto again = makeStore();
        QCOMPARE(texts(again->notes()), (QStringList { u"second"_s, u"first"_s }));
        QVERIFY(again->notes().last().isDone);
        QCOMPARE(again->notes().last().colorIndex, 4);
    }

    void aChangeWaitingBehindAWriteIsKeptWhenTheStoreGoes()
    {
        auto seal = std::make_shared<HeldSeal>();
        auto store = makeStore(heldTodoFile(filePath(), seal));
        const QUuid id = store->add(u"typed just before quitting"_s, 0, std::nullopt, false, std::nullopt).added->id;
        QTRY_COMPARE(seal->started.load(), 1);
        store->toggle(id);
        // No turn of the event loop: the store goes with one write under way and one waiting.
        seal->letGo();
        store.reset();
        auto again = makeStore();
        QCOMPARE(texts(again->notes()), QStringList { u"typed just before quitting"_s });
        QVERIFY(again->notes().first().isDone);
    }

    void changesWaitForTheKey_data()
    {
        QTest::addColumn<bool>("lockedAtStart");
        QTest::newRow("locked at start: held back, merged once read") << true;
        QTest::newRow("locked after start: the write waits, then goes") << false;
    }
    void changesWaitForTheKey()
    {
        QFETCH(bool, lockedAtStart);
        {
            const std::shared_ptr<TodoFile> file = sealedTodoFile(filePath());
            (void)file->load();
            const QByteArray list = storedList({ storedNote(u"stored"_s, { { u"createdAt"_s, 100 } }) });
            QCOMPARE(file->writeNow({ { TodoStore::key(u"user-a"_s), list } }), SealedFile::SaveResult::saved);
        }
        auto key = std::make_shared<std::atomic<bool>>(!lockedAtStart);
        const AtRestKey fixed = fixedKey();
        const auto file = std::make_shared<TodoFile>(
            filePath(), [fixed](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, fixed); },
            [fixed](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, fixed); },
            [key] { return key->load(); });
        auto store = makeStore(file);
        QCOMPARE(store->notes().size(), lockedAtStart ? 0 : 1);
        *key = false;
        m_clock.advance(1s);
        QVERIFY(store->add(u"meanwhile"_s, 0, std::nullopt, false, std::nullopt).isAdded());
        QTRY_COMPARE(KeyringWaitNotice::shared().heldBack(), QStringList { u"to-dos"_s });
        QCOMPARE(texts(TodoItemCoding::decode(stored(u"user-a"_s), {}).items), QStringList { u"stored"_s });

        *key = true;
        KeyringWaitNotice::shared().retryAll();
        QTRY_VERIFY(!KeyringWaitNotice::shared().hasHeldBack());
        const QStringList both { u"meanwhile"_s, u"stored"_s };
        QCOMPARE(texts(store->notes()), both);
        QCOMPARE(texts(TodoItemCoding::decode(stored(u"user-a"_s), {}).items), both);
    }

private:
    // One private keyring for the tests that need one: it starts once a process.
    bool startKeyring()
    {
        if (!m_keyringStarted) {
            m_keyringFailure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
            if (m_keyringFailure.isEmpty())
                m_keyring.useForThisProcess();
            m_keyringStarted = true;
        }
        return m_keyringFailure.isEmpty();
    }
    KeyringTesting::PrivateKeyring m_keyring;
    bool m_keyringStarted = false;
    QString m_keyringFailure;

private Q_SLOTS:
    void withoutAnAccountBackendTheListIsThisComputers()
    {
        QVERIFY2(startKeyring(), qPrintable(m_keyringFailure));
        AuthManager::Services authServices;
        authServices.publishableKey.clear(); // a build with no backend: nobody can sign in
        AuthManager auth(authServices);
        QVERIFY(!auth.isBackendConfigured());

        TodoStore::Services services;
        services.file = sealedTodoFile(filePath());
        services.settings = m_settings.get();
        services.clock = &m_clock;
        services.auth = &auth;
        {
            TodoStore store(services);
            QTest::qWait(0); // the sign-in state arrives on the next loop turn
            QCOMPARE(store.accountID(), std::optional<QString>(TodoStore::localAccountID.toString()));
            QVERIFY(store.add(u"buy milk"_s, 0, std::nullopt, false, std::nullopt).isAdded());
        }
        TodoStore again(services);
        QTest::qWait(0);
        QCOMPARE(texts(again.notes()), QStringList { u"buy milk"_s });
    }

    void followsTheSignedInAccount()
    {
        QVERIFY2(startKeyring(), qPrintable(m_keyringFailure));
        AccountTestFixture account;
        QVERIFY(account.start());
        const auto stop = qScopeGuard([&] { account.stop(); });
        const QString ada = account.signIn(3600);
        m_settings->setStoredValue(TodoStore::key(ada), storedList({ storedNote(u"Ada's"_s) }));

        TodoStore::Services services;
        services.file = sealedTodoFile(filePath());
        services.settings = m_settings.get();
        services.clock = &m_clock;
        services.auth = account.auth.get();
        TodoStore store(services);
        QCOMPARE(store.accountID(), std::optional<QString>(ada));
        QCOMPARE(texts(store.notes()), QStringList { u"Ada's"_s });

        account.auth->signOut();
        QTRY_VERIFY(!store.accountID());
        QVERIFY(store.notes().isEmpty());
        QVERIFY(!stored(ada).isEmpty());

        const QString grace = account.signIn(3600, u"grace@example.com"_s, u"Grace"_s);
        QTRY_COMPARE(store.accountID(), std::optional<QString>(grace));
        QVERIFY(store.notes().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TodoStoreTest)
#include "todostoretest.moc"
