/*
 * Holds the projects in memory, writes the whole list to a sealed file after a change to them and
 * sends the changed project to the mirror. An edit copies the list, changes the copy, publishes it
 * with setProjects, then saves and uploads. Until load has read the file, save only notes that it
 * was asked and removals are remembered, so that load can merge memory over the stored list and
 * write once. Code that resumes after a wait checks a QPointer before touching the store again.
 */
#include "projects/ProjectStore.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/AppPaths.h"
#include "base/json/JsonCoding.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/cloud/CloudDatabase.h"
#include "account/KeyringWait.h"

#include <QtCore/QPointer>

#include <QCoroSignal>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcProjects, "tamsorvell.pravel.Projects")

ProjectStore::ProjectStore(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_keyWait(new KeyringWait({ [this] {
                                     // A read already under way would only be waited for, so no
                                     // second task is started. Once the projects are loaded, load
                                     // returns at once.
                                     if (!m_loading)
                                         m_tasks.track(TaskHandle::start([this](std::stop_token) { return load(); }));
                                 },
                                    [this] { save(); }, u"projects"_s },
          this))
{
}

ProjectStore::~ProjectStore() = default;

std::shared_ptr<SealedFile> ProjectStore::sealedFile(
    QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey)
{
    return std::make_shared<SealedFile>(std::move(path), std::move(seal), std::move(open), u"ProjectsFile"_s,
        SealedFile::LogLines { &lcProjects(), "projects", "projects" }, std::move(hasKey));
}

ProjectStore &ProjectStore::shared()
{
    // Held by pointer and not deleted, so no destructor of the store runs at exit.
    static ProjectStore *store = [] {
        Services services;
        services.file = sealedFile(AppPaths::dataFile(u"projects.json"_s),
            [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
            [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); },
            [] { return atRestKey().has_value(); });
        services.cloud = []() -> CloudDatabase & { return CloudDatabase::shared(); };
        services.account = &CloudAccount::shared();
        services.settings = &Settings::shared();
        services.now = [] { return QDateTime::currentDateTimeUtc(); };
        auto *created = new ProjectStore(std::move(services));
        created->m_tasks.track(TaskHandle::start([created](std::stop_token) { return created->load(); }));
        return created;
    }();
    return *store;
}

QDateTime ProjectStore::now() const
{
    return m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc();
}

// --- Loading ---------------------------------------------------------------------------------

QCoro::Task<void> ProjectStore::load()
{
    QPointer<ProjectStore> self(this);
    if (m_isLoaded)
        co_return;
    // A second caller waits for the running read instead of starting its own. The attempt may have
    // ended still waiting for the key, so callers check m_isLoaded afterwards.
    if (m_loading) {
        co_await qCoro(this, &ProjectStore::loadAttemptEnded);
        co_return;
    }
    m_loading = true;
    // The decode function can only answer true or false, so the list comes out through this shared
    // pointer, which also keeps it alive for as long as the function is held. It stays empty when
    // decoding fails.
    auto read = std::make_shared<QList<Project>>();
    SealedFile::Decode decode = [read](const QByteArray &json) {
        std::optional<QList<Project>> decoded = ProjectCoding::decode(json);
        if (decoded)
            *read = std::move(*decoded);
        return decoded.has_value();
    };
    std::shared_ptr<SealedFile> file = m_services.file;
    // Without a file the store goes on as if the file were missing, and so still becomes loaded.
    const SealedFile::LoadResult result
        = file ? co_await file->load(std::move(decode)) : SealedFile::LoadResult::missing;
    if (!self)
        co_return;
    // Cleared before the early return below, or a retry after a keyring change would wait for a
    // read that has already ended.
    m_loading = false;
    m_keyWait->noteLoad(result);
    // m_isLoaded stays false on this path, so save goes on holding back.
    if (result == SealedFile::LoadResult::waitingForKey) {
        // Changes meanwhile stay in memory; nothing is written over the file the key will open.
        qCInfo(lcProjects) << "The projects wait for the keyring";
        // Callers waiting in load resume on this signal, so it has to be sent on this path too.
        Q_EMIT loadAttemptEnded();
        co_return;
    }
    // After a deleteAll before the read, nothing stored may come back. Otherwise only the ids
    // removed one by one are filtered out.
    QList<Project> stored = m_clearedBeforeLoad ? QList<Project>() : sortNewestFirst(std::move(*read));
    stored.removeIf([this](const Project &project) { return m_removedBeforeLoad.contains(project.id); });
    // Projects made or changed before the read win over their stored copies.
    QList<Project> merged = m_projects;
    // With C and an edited A in memory, and A and B stored, the result is C, the edited A, then B.
    for (Project &project : stored) {
        const bool known = std::any_of(
            merged.cbegin(), merged.cend(), [&project](const Project &p) { return p.id == project.id; });
        if (!known)
            merged.append(std::move(project));
    }
    // Set before setProjects signals, so a slot that changes a project in answer saves directly
    // instead of being noted as a change before the load. The notes below have been applied by now
    // and are cleared.
    m_isLoaded = true;
    m_clearedBeforeLoad = false;
    m_removedBeforeLoad.clear();
    setProjects(std::move(merged));
    // A project activated before the read ended wins over the stored id.
    if (!m_activeProjectID && m_services.settings) {
        const QVariant stored = m_services.settings->storedValue(SettingsKeys::activeProjectID);
        const std::optional<QUuid> id = stored.typeId() == QMetaType::QString
            ? JsonCoding::uuidFromText(stored.toString().toUpper())
            : std::nullopt;
        // An id whose project no longer exists is not activated.
        if (id && project(*id)) {
            m_activeProjectID = id;
            // Writes the id back in uuidText's form, which may differ from the text that was read.
            persistActiveProjectID();
            Q_EMIT activeProjectIDChanged();
        }
    }
    Q_EMIT isLoadedChanged();
    // Sent after m_isLoaded and the list are set, so resumed callers see the finished state.
    Q_EMIT loadAttemptEnded();
    // However many saves were held back, one write covers them, since it takes the whole merged
    // list.
    if (std::exchange(m_saveAfterLoad, false))
        save();
}

void ProjectStore::keyringChanged()
{
    m_keyWait->keyringChanged();
}

// --- State -----------------------------------------------------------------------------------

void ProjectStore::setProjects(QList<Project> projects)
{
    m_projects = std::move(projects);
    Q_EMIT projectsChanged();
}

void ProjectStore::setActiveProjectID(const std::optional<QUuid> &id)
{
    // Compared before the assignment below. The setting is written even when the id is the same,
    // but the signal goes out only for a real change.
    const bool changed = id != m_activeProjectID;
    m_activeProjectID = id;
    persistActiveProjectID();
    if (changed)
        Q_EMIT activeProjectIDChanged();
}

void ProjectStore::persistActiveProjectID()
{
    if (!m_services.settings)
        return;
    if (m_activeProjectID)
        m_services.settings->setStoredValue(SettingsKeys::activeProjectID, JsonCoding::uuidText(*m_activeProjectID));
    else
        m_services.settings->remove(SettingsKeys::activeProjectID);
}

std::optional<Project> ProjectStore::activeProject() const
{
    return m_activeProjectID ? project(*m_activeProjectID) : std::nullopt;
}

std::optional<Project> ProjectStore::project(const QUuid &id) const
{
    for (const Project &project : m_projects) {
        if (project.id == id)
            return project;
    }
    return std::nullopt;
}

// --- Changes ---------------------------------------------------------------------------------

Project ProjectStore::create(const QString &name)
{
    Project project;
    project.id = QUuid::createUuid();
    // "  Trip " becomes "Trip", and a name of spaces alone becomes "Untitled Project".
    project.name = name.trimmed().isEmpty() ? u"Untitled Project"_s : name.trimmed();
    project.createdAt = now();
    // Copied rather than read from the clock again, so a new project has two equal times.
    project.updatedAt = project.createdAt;
    QList<Project> projects = m_projects;
    projects.prepend(project);
    setProjects(std::move(projects));
    setActiveProjectID(project.id);
    save();
    upload(project);
    return project;
}

void ProjectStore::rename(const QUuid &id, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    updateProject(id, [&trimmed](Project &project) { project.name = trimmed; });
}

void ProjectStore::updateInstructions(const QUuid &id, const QString &instructions)
{
    updateProject(id, [&instructions](Project &project) { project.instructions = instructions; });
}

// Every edit of an existing project comes through here. An unknown id does nothing. For a known
// one the time moves and an upload starts even if `change` altered nothing, so callers should
// filter out edits without effect. The project keeps its place in the list.
void ProjectStore::updateProject(const QUuid &id, const std::function<void(Project &)> &change)
{
    const auto found
        = std::find_if(m_projects.cbegin(), m_projects.cend(), [&id](const Project &p) { return p.id == id; });
    if (found == m_projects.cend())
        return;
    // An index, because the iterator belongs to m_projects and not to the copy edited below.
    const qsizetype index = found - m_projects.cbegin();
    QList<Project> projects = m_projects;
    change(projects[index]);
    // Stamped after `change`, so the edit cannot leave an older time behind; the mirror's merge
    // compares this value.
    projects[index].updatedAt = now();
    // Taken before the list is moved away, since the upload still needs the project.
    const Project changed = projects[index];
    setProjects(std::move(projects));
    save();
    upload(changed);
}

void ProjectStore::addFile(const ProjectFile &file, const QUuid &projectID)
{
    updateProject(projectID, [&file](Project &project) { project.files.append(file); });
}

void ProjectStore::removeFile(const QUuid &fileID, const QUuid &projectID)
{
    updateProject(projectID,
        [&fileID](Project &project) { project.files.removeIf([&fileID](const ProjectFile &f) { return f.id == fileID; }); });
}

void ProjectStore::remove(const QUuid &id)
{
    QList<Project> projects = m_projects;
    projects.removeIf([&id](const Project &project) { return project.id == id; });
    // Remembered even when the id is not in memory: the project may be in the file not yet read,
    // and load would bring it back.
    if (!m_isLoaded)
        m_removedBeforeLoad.insert(id);
    setProjects(std::move(projects));
    if (m_activeProjectID == id)
        setActiveProjectID(std::nullopt);
    save();
    deleteRecord(id);
}

void ProjectStore::deleteAll()
{
    // Collected before the list is emptied, since the records are deleted by id afterwards.
    QList<QUuid> ids;
    for (const Project &project : m_projects)
        ids.append(project.id);
    // The stored projects are not known yet, so load is told to drop them all.
    if (!m_isLoaded)
        m_clearedBeforeLoad = true;
    setProjects({});
    setActiveProjectID(std::nullopt);
    save();
    for (const QUuid &id : ids)
        deleteRecord(id);
}

QList<Project> ProjectStore::sortNewestFirst(QList<Project> projects)
{
    std::stable_sort(projects.begin(), projects.end(),
        [](const Project &a, const Project &b) { return a.updatedAt > b.updatedAt; });
    return projects;
}

void ProjectStore::save()
{
    if (!m_services.file)
        return;
    if (!m_isLoaded) {
        // Written once the read has ended, with what it found merged in.
        m_saveAfterLoad = true;
        m_keyWait->noteHeldBack();
        return;
    }
    // Numbers the saves in the order they were asked for; write uses the number to tell whether
    // its save is still the latest.
    const qint64 generation = ++m_saveGeneration;
    std::shared_ptr<SealedFile> file = m_services.file;
    // The snapshot shares its data with m_projects until one of them changes, so it costs little
    // and still encodes the list as it was at this call.
    SealedFile::Encode encode = [snapshot = m_projects]() -> std::optional<QByteArray> {
        return ProjectCoding::encode(snapshot);
    };
    m_tasks.track(TaskHandle::start([self = QPointer<ProjectStore>(this), file, encode = std::move(encode),
                                        generation](std::stop_token) { return write(self, file, encode, generation); }));
}

// Static, with the file and the encoder passed by value, so the write itself does not need the
// store; self serves only to report the result.
QCoro::Task<void> ProjectStore::write(
    QPointer<ProjectStore> self, std::shared_ptr<SealedFile> file, SealedFile::Encode encode, qint64 generation)
{
    const SealedFile::SaveResult result = co_await file->save(std::move(encode), generation);
    // Only the latest save's answer counts: an older one refused may have been overtaken.
    if (self && generation == self->m_saveGeneration)
        self->m_keyWait->noteSave(result);
}
