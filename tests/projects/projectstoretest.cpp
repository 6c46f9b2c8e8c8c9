// The project store on real sealed files and its mirror against the folder cloud database: the
// changes and the active project, the stored form, unreadable files and a locked keyring, and the
// start-up merge with its limit.
#include "projects/ProjectStore.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/cloud/CloudDatabase.h"
#include "platform/cloud/FolderCloudDatabase.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <openssl/rand.h>

using namespace Qt::StringLiterals;

namespace {

AtRestKey randomKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

template <typename T> T run(QCoro::Task<T> task)
{
    Outcome<T> outcome = QCoro::waitFor(settle(std::move(task)));
    if constexpr (std::is_void_v<T>)
        outcome.value();
    else
        return std::move(outcome).value();
}

const QDateTime base = QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);

Project stored(const QString &name, int minutes)
{
    Project project;
    project.id = QUuid::createUuid();
    project.name = name;
    project.createdAt = base;
    project.updatedAt = base.addSecs(60 * minutes);
    return project;
}

QStringList namesOf(const QList<Project> &projects)
{
    QStringList names;
    for (const Project &project : projects)
        names.append(project.name);
    return names;
}

} // namespace

class ProjectStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
    AtRestKey m_key = randomKey();
    bool m_keyThere = true;
    QDateTime m_now = base.addDays(1);
    std::shared_ptr<FolderCloudDatabase> m_cloud;
    CloudAccount m_account;

    [[nodiscard]] QString path() const { return m_dir->filePath(u"projects.json"_s); }
    [[nodiscard]] QString cloudRoot() const { return m_dir->filePath(u"cloud"_s); }

    std::unique_ptr<ProjectStore> makeStore()
    {
        const AtRestKey key = m_key;
        ProjectStore::Services services;
        services.file = ProjectStore::sealedFile(
            path(), [key](QByteArrayView t) { return AtRestEnvelope::sealUtf8(t, key); },
            [key](QByteArrayView t) { return AtRestEnvelope::openUtf8(t, key); }, [this] { return m_keyThere; });
        services.cloud = [this]() -> CloudDatabase & { return *m_cloud; };
        services.account = &m_account;
        services.settings = m_settings.get();
        services.now = [this] { return m_now; };
        auto store = std::make_unique<ProjectStore>(std::move(services));
        run(store->load());
        return store;
    }

    void writeFile(const QByteArray &text)
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    [[nodiscard]] QByteArray fileText() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    [[nodiscard]] QStringList recordFiles() const
    {
        return QDir(cloudRoot()).entryList({ u"*.record.json"_s }, QDir::Files);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<Settings>(m_dir->filePath(u"settings.json"_s));
        m_cloud = std::make_shared<FolderCloudDatabase>(cloudRoot());
        m_account = CloudAccount();
        m_keyThere = true;
        m_now = base.addDays(1);
    }

    void changesActiveProjectAndStoredOrder()
    {
        auto store = makeStore();
        const Project first = store->create(u" \n "_s);
        QCOMPARE(first.name, u"Untitled Project"_s);
        QCOMPARE(store->activeProjectID(), first.id);
        QCOMPARE(m_settings->storedValue(SettingsKeys::activeProjectID).toString(), first.id.toString(QUuid::WithoutBraces).toUpper());
        m_now = m_now.addSecs(60);
        const Project second = store->create(u"Launch"_s);
        QCOMPARE(namesOf(store->projects()), (QStringList { u"Launch"_s, u"Untitled Project"_s }));

        m_now = m_now.addSecs(60);
        store->rename(first.id, u"   "_s);
        QCOMPARE(store->project(first.id)->updatedAt, first.updatedAt);
        store->rename(first.id, u"  Research  "_s);
        store->updateInstructions(first.id, u"  Be brief.  "_s);
        QCOMPARE(store->project(first.id)->name, u"Research"_s);
        QCOMPARE(store->project(first.id)->instructions, u"  Be brief.  "_s);
        QCOMPARE(store->project(first.id)->updatedAt, m_now);
        // A changed project keeps its place during the run.
        QCOMPARE(namesOf(store->projects()), (QStringList { u"Launch"_s, u"Research"_s }));

        ProjectFile file { QUuid::createUuid(), u"notes.md"_s, u"text"_s, m_now };
        store->addFile(file, first.id);
        store->addFile(file, first.id);
        store->removeFile(file.id, first.id);
        QVERIFY(store->project(first.id)->files.isEmpty());

        store->remove(first.id);
        QCOMPARE(store->activeProjectID(), second.id);
        store->remove(second.id);
        QCOMPARE(store->activeProjectID(), std::nullopt);
        QVERIFY(!m_settings->contains(SettingsKeys::activeProjectID));
        run(store->idle());
        QVERIFY(fileText().startsWith("enc1:"));
    }

    void restartOrdersNewestFirstAndRestoresTheActiveProject()
    {
        QUuid oldID;
        {
            auto store = makeStore();
            oldID = store->create(u"Old"_s).id;
            m_now = m_now.addSecs(60);
            store->create(u"New"_s);
            m_now = m_now.addSecs(60);
            store->updateInstructions(oldID, u"changed"_s);
            store->setActiveProjectID(oldID);
            run(store->idle());
        }
        auto reopened = makeStore();
        QCOMPARE(namesOf(reopened->projects()), (QStringList { u"Old"_s, u"New"_s }));
        QCOMPARE(reopened->activeProjectID(), oldID);
        QCOMPARE(reopened->activeProject()->instructions, u"changed"_s);

        // An id the file lacks is not restored, and stays in the settings.
        const QString stale = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_settings->setStoredValue(SettingsKeys::activeProjectID, stale);
        auto third = makeStore();
        QCOMPARE(third->activeProjectID(), std::nullopt);
        QCOMPARE(m_settings->storedValue(SettingsKeys::activeProjectID).toString(), stale);

        third->deleteAll();
        run(third->idle());
        QVERIFY(fileText().startsWith("enc1:"));
        QCOMPARE(AtRestEnvelope::openUtf8(fileText(), m_key), QByteArray("[]"));
        QVERIFY(!m_settings->contains(SettingsKeys::activeProjectID));
    }

    void storedForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("projects");
        QTest::addColumn<bool>("setAside");
        const QJsonObject file { { u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() },
            { u"filename"_s, u"a.md"_s }, { u"text"_s, u"x"_s }, { u"addedAt"_s, 10.5 } };
        const QJsonObject project { { u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() },
            { u"name"_s, u"P"_s }, { u"instructions"_s, QString() }, { u"files"_s, QJsonArray { file } },
            { u"createdAt"_s, 1.0 }, { u"updatedAt"_s, 2.0 } };
        QJsonObject incomplete = project;
        QJsonObject noAddedAt = file;
        noAddedAt.remove(u"addedAt"_s);
        incomplete.insert(u"files"_s, QJsonArray { noAddedAt });
        QTest::newRow("plain JSON") << QJsonDocument(QJsonArray { project }).toJson() << 1 << false;
        QTest::newRow("a file without addedAt") << QJsonDocument(QJsonArray { project, incomplete }).toJson() << 0
                                                << true;
        QTest::newRow("a box that does not open") << QByteArray("enc1:AAAA") << 0 << true;
    }

    void storedForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, projects);
        QFETCH(bool, setAside);
        writeFile(text);
        auto store = makeStore();
        QCOMPARE(store->projects().size(), projects);
        store->create(u"Next"_s);
        run(store->idle());
        QVERIFY(fileText().startsWith("enc1:"));
        const QStringList aside = QDir(m_dir->path()).entryList({ u"projects.json.unreadable-*"_s }, QDir::Files);
        QCOMPARE(aside.size(), setAside ? 1 : 0);
    }

    void lockedKeyringKeepsTheFileAndMergesLaterChanges()
    {
        {
            auto store = makeStore();
            store->create(u"Kept"_s);
            run(store->idle());
        }
        const QByteArray before = fileText();
        m_keyThere = false;
        auto store = makeStore();
        QVERIFY(!store->isLoaded());
        const Project made = store->create(u"Made while locked"_s);
        run(store->idle());
        QCOMPARE(fileText(), before);
        m_keyThere = true;
        store->keyringChanged();
        QTRY_VERIFY(store->isLoaded());
        run(store->idle());
        QCOMPARE(namesOf(store->projects()), (QStringList { u"Made while locked"_s, u"Kept"_s }));
        QCOMPARE(store->activeProjectID(), made.id);
        auto reopened = makeStore();
        QCOMPARE(reopened->projects().size(), 2);
    }

    void recordsRoundTripAndMalformedOnesAreSkipped()
    {
        Project project = stored(u"Round"_s, 3);
        project.instructions = u"Say hi"_s;
        project.files = { ProjectFile { QUuid::createUuid(), u"a.md"_s, u"alpha"_s, base } };
        QCOMPARE(ProjectStore::projectFromRecord(ProjectStore::recordOf(project)), project);

        CloudRecord bare { u"Project"_s, ProjectStore::recordName(project.id), {} };
        bare.set(u"name"_s, CloudValue(u"Bare"_s));
        bare.set(u"created_at"_s, CloudValue(base));
        bare.set(u"updated_at"_s, CloudValue(base));
        const std::optional<Project> fromBare = ProjectStore::projectFromRecord(bare);
        QVERIFY(fromBare);
        QCOMPARE(fromBare->instructions, QString());
        QVERIFY(fromBare->files.isEmpty());
        CloudRecord badFiles = bare;
        badFiles.set(u"files_json"_s, CloudValue(u"[{\"id\":1}]"_s));
        QVERIFY(ProjectStore::projectFromRecord(badFiles)->files.isEmpty());
        CloudRecord noUpdated = bare;
        noUpdated.set(u"updated_at"_s, std::nullopt);
        QCOMPARE(ProjectStore::projectFromRecord(noUpdated), std::nullopt);
        CloudRecord badName = bare;
        badName.recordName = u"proj-nothing"_s;
        QCOMPARE(ProjectStore::projectFromRecord(badName), std::nullopt);
    }

    void mirrorUploadsDeletesAndMergesByUpdateTime()
    {
        run(m_account.refresh(*m_cloud));
        auto store = makeStore();
        const Project kept = store->create(u"Kept local"_s);
        const Project gone = store->create(u"Gone"_s);
        store->remove(gone.id);
        run(store->idle());
        QCOMPARE(recordFiles(), QStringList { ProjectStore::recordName(kept.id) + u".record.json"_s });

        // Another machine: a later copy of one project, an equal-time copy, and one of its own.
        Project later = *store->project(kept.id);
        later.name = u"Renamed elsewhere"_s;
        later.updatedAt = later.updatedAt.addSecs(30);
        const Project equal = store->create(u"Equal"_s);
        Project equalRemote = equal;
        equalRemote.name = u"Equal remote"_s;
        const Project elsewhere = stored(u"Elsewhere"_s, 0);
        run(store->idle());
        for (const Project &remote : { later, equalRemote, elsewhere })
            QVERIFY(!run(m_cloud->saveRecords({ ProjectStore::recordOf(remote) })).first().error);
        // A record that is not one and a conflicted copy of a good one.
        QFile garbage(QDir(cloudRoot()).filePath(u"proj-broken.record.json"_s));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("{");
        garbage.close();
        const QString good = QDir(cloudRoot()).filePath(ProjectStore::recordName(elsewhere.id));
        QVERIFY(QFile::copy(good + u".record.json"_s, good + u" (conflicted copy).record.json"_s));

        run(store->syncFromCloud());
        QCOMPARE(store->project(kept.id)->name, u"Renamed elsewhere"_s);
        QCOMPARE(store->project(equal.id)->name, u"Equal"_s);
        QCOMPARE(store->project(elsewhere.id)->name, u"Elsewhere"_s);
        QCOMPARE(store->projects().size(), 3);
    }

    void mergeReadsTheTwoHundredNewest()
    {
        run(m_account.refresh(*m_cloud));
        for (int i = 0; i < ProjectStore::syncLimit + 5; ++i) {
            const Project remote = stored(u"Remote %1"_s.arg(i), i);
            QVERIFY(!run(m_cloud->saveRecords({ ProjectStore::recordOf(remote) })).first().error);
        }
        auto store = makeStore();
        run(store->syncFromCloud());
        QCOMPARE(store->projects().size(), ProjectStore::syncLimit);
        QCOMPARE(store->projects().first().name, u"Remote 204"_s);
        QCOMPARE(store->projects().last().name, u"Remote 5"_s);
    }

    void unavailableCloudStartsNoWork()
    {
        auto store = makeStore();
        const Project project = store->create(u"Local"_s);
        store->remove(project.id);
        run(store->syncFromCloud());
        run(store->idle());
        QVERIFY(recordFiles().isEmpty());
    }
};

QTEST_GUILESS_MAIN(ProjectStoreTest)
#include "projectstoretest.moc"
