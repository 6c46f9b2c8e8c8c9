// The user's projects and the active one: a sealed local file, the active id in the settings, and a
// mirror through the private cloud database.
#pragma once

#include "projects/Project.h"

#include "account/SealedFile.h"
#include "base/async/RunningTasks.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <QCoroTask>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcProjects)

class CloudAccount;
class CloudDatabase;
struct CloudRecord;
class Settings;

/// @brief The main-thread store of projects, in display order, and of the active project.
///
/// The file ("projects.json") is read once when the store is made; changes made before that read
/// ends are kept and merged over it, and nothing is written until then. A file the keyring cannot
/// open yet is loaded again when the keyring changes. Every change saves the whole list and
/// uploads the changed project; nothing the mirror lacks is ever removed here.
class KeyringWait;

class ProjectStore : public QObject {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<SealedFile> file;
        std::function<CloudDatabase &()> cloud;
        /// The account state the mirror is gated on (null: never available).
        const CloudAccount *account = nullptr;
        /// Where "activeProjectID" lives (null: nowhere).
        Settings *settings = nullptr;
        std::function<QDateTime()> now;
    };

    explicit ProjectStore(Services services, QObject *parent = nullptr);
    ~ProjectStore() override;

    [[nodiscard]] static ProjectStore &shared();
    [[nodiscard]] static std::shared_ptr<SealedFile> sealedFile(
        QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey = {});

    [[nodiscard]] const QList<Project> &projects() const { return m_projects; }
    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }
    [[nodiscard]] const std::optional<QUuid> &activeProjectID() const { return m_activeProjectID; }
    /// Sets and persists the active project (none: no project).
    void setActiveProjectID(const std::optional<QUuid> &id);
    /// The project the active id names; none for no id or a stale one.
    [[nodiscard]] std::optional<Project> activeProject() const;
    [[nodiscard]] std::optional<Project> project(const QUuid &id) const;

    /// Makes a project (blank names become "Untitled Project"), lists it first and activates it.
    Project create(const QString &name);
    /// A blank name is ignored.
    void rename(const QUuid &id, const QString &name);
    void updateInstructions(const QUuid &id, const QString &instructions);
    void updateProject(const QUuid &id, const std::function<void(Project &)> &change);
    void addFile(const ProjectFile &file, const QUuid &projectID);
    void removeFile(const QUuid &fileID, const QUuid &projectID);
    /// Removes the project (clearing the active id when it named it) and its record.
    void remove(const QUuid &id);
    /// Removes every project, the active id and every record; the file then holds an empty list.
    void deleteAll();

    /// Reads the file (once; again after waiting for the key); resumes when the read has ended.
    QCoro::Task<void> load();
    void keyringChanged();
    /// Merges the records (at most 200, newest first) into the list: a record wins only when it was
    /// updated later; projects without a record stay.
    QCoro::Task<void> syncFromCloud();
    /// Resumes once every save and mirror task started so far has ended.
    [[nodiscard]] QCoro::Task<void> idle() const { return m_tasks.idle(); }

    static constexpr int syncLimit = 200;
    [[nodiscard]] static QString recordName(const QUuid &id);
    [[nodiscard]] static std::optional<Project> projectFromRecord(const CloudRecord &record);
    [[nodiscard]] static CloudRecord recordOf(const Project &project);
    /// Stable: equal times keep their order.
    [[nodiscard]] static QList<Project> sortNewestFirst(QList<Project> projects);

Q_SIGNALS:
    void projectsChanged();
    void activeProjectIDChanged();
    void isLoadedChanged();
    /// A read of the file ended (loaded, or waiting for the key).
    void loadAttemptEnded();

private:
    void setProjects(QList<Project> projects);
    void save();
    static QCoro::Task<void> write(
        QPointer<ProjectStore> self, std::shared_ptr<SealedFile> file, SealedFile::Encode encode, qint64 generation);
    void upload(const Project &project);
    void deleteRecord(const QUuid &id);
    void persistActiveProjectID();
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] bool cloudIsReady() const;

    Services m_services;
    QList<Project> m_projects;
    std::optional<QUuid> m_activeProjectID;
    bool m_isLoaded = false;
    bool m_loading = false;
    bool m_saveAfterLoad = false;
    bool m_clearedBeforeLoad = false;
    QSet<QUuid> m_removedBeforeLoad;
    qint64 m_saveGeneration = 0;
    RunningTasks m_tasks;
    KeyringWait *m_keyWait;
};
