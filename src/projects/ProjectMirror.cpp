// The projects' mirror: one "Project" record per project in the private cloud database. The local
// file stays the main copy: the start-up merge adds records without a local project and replaces a
// local project only with a record updated later.
#include "projects/ProjectStore.h"

#include "base/json/JsonCoding.h"
#include "platform/cloud/CloudDatabase.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString projectRecordType = u"Project"_s;

// Fetches the record, lays the prepared fields over it and saves the result. The parameters are
// taken by value because they must live in the coroutine's frame across the awaits; nothing here
// touches the store, so it may go away meanwhile.
QCoro::Task<void> saveRecord(std::function<CloudDatabase &()> cloud, CloudRecord prepared)
{
    CloudDatabase &database = cloud();
    CloudRecord record;
    try {
        record = co_await database.fetchRecord(prepared.recordName);
    } catch (const CloudError &) {
        // Any CloudError from the fetch, such as one for a project's first upload, leads to
        // starting from an empty record.
        record = CloudRecord { prepared.recordType, prepared.recordName, {} };
    }
    record.recordType = prepared.recordType;
    record.recordName = prepared.recordName;
    // Same keys are overwritten, and fields that only the fetched record has are kept.
    for (auto it = prepared.fields.cbegin(); it != prepared.fields.cend(); ++it)
        record.fields.insert(it.key(), it.value());
    try {
        QList<CloudRecord> records { record };
        (void)co_await database.saveRecords(std::move(records));
    } catch (const CloudError &) {
        // Dropped: the next change uploads the project whole.
    }
}

QCoro::Task<void> removeRecord(std::function<CloudDatabase &()> cloud, QString name)
{
    try {
        co_await cloud().deleteRecord(name);
    } catch (const CloudError &) {
        // A missing record, or one that stays until the next deletion.
    }
}

} // namespace

// projectFromRecord cuts the name at its first dash, so the prefix must hold no dash but its last
// character.
QString ProjectStore::recordName(const QUuid &id)
{
    return u"proj-"_s + JsonCoding::uuidText(id);
}

bool ProjectStore::cloudIsReady() const
{
    // Both services may be unset, so they are tested before isAvailable() is called.
    return m_services.account && m_services.cloud && m_services.account->isAvailable();
}

CloudRecord ProjectStore::recordOf(const Project &project)
{
    CloudRecord record { projectRecordType, recordName(project.id), {} };
    record.set(u"name"_s, CloudValue(project.name));
    record.set(u"instructions"_s, CloudValue(project.instructions));
    // The files travel as one JSON text inside a single field, read back by projectFromRecord.
    record.set(u"files_json"_s, CloudValue(QString::fromUtf8(ProjectCoding::encodeFiles(project.files))));
    record.set(u"created_at"_s, CloudValue(project.createdAt));
    record.set(u"updated_at"_s, CloudValue(project.updatedAt));
    return record;
}

std::optional<Project> ProjectStore::projectFromRecord(const CloudRecord &record)
{
    const std::optional<QString> name = record.text(u"name"_s);
    const std::optional<QDateTime> created = record.date(u"created_at"_s);
    const std::optional<QDateTime> updated = record.date(u"updated_at"_s);
    // A project cannot be built without its name and both times, the later of which decides the
    // merge. Instructions and files may be absent and then read as empty.
    if (!name || !created || !updated)
        return std::nullopt;
    // In "proj-1234…" the first dash is at 4, so the id starts at 5. Later dashes stay in the id,
    // and a name without a dash is tried whole.
    const qsizetype dash = record.recordName.indexOf(u'-');
    const QString tail = dash < 0 ? record.recordName : record.recordName.mid(dash + 1);
    // Upper-cased first, so that an id written in lower case reads the same.
    const std::optional<QUuid> id = JsonCoding::uuidFromText(tail.toUpper());
    if (!id)
        return std::nullopt;
    Project project;
    project.id = *id;
    project.name = *name;
    project.instructions = record.text(u"instructions"_s).value_or(QString());
    project.files = ProjectCoding::decodeFiles(record.text(u"files_json"_s).value_or(u"[]"_s).toUtf8())
                        .value_or(QList<ProjectFile>());
    project.createdAt = *created;
    project.updatedAt = *updated;
    return project;
}

void ProjectStore::upload(const Project &project)
{
    if (!cloudIsReady())
        return;
    // Built now, from the project as it is at the call, so a later edit cannot change what this
    // task uploads.
    CloudRecord prepared = recordOf(project);
    std::function<CloudDatabase &()> cloud = m_services.cloud;
    m_tasks.track(TaskHandle::start([cloud, prepared = std::move(prepared)](std::stop_token) {
        return saveRecord(cloud, prepared);
    }));
}

void ProjectStore::deleteRecord(const QUuid &id)
{
    if (!cloudIsReady())
        return;
    std::function<CloudDatabase &()> cloud = m_services.cloud;
    const QString name = recordName(id);
    m_tasks.track(TaskHandle::start([cloud, name](std::stop_token) { return removeRecord(cloud, name); }));
}

QCoro::Task<void> ProjectStore::syncFromCloud()
{
    if (!cloudIsReady())
        co_return;
    // The store may be destroyed during either await below, so self is tested after each.
    QPointer<ProjectStore> self(this);
    // Merged over what the file holds, never over the empty list before the read.
    co_await load();
    // load() also returns when the file still waits for its key. The list is then incomplete, and
    // the merge is left out.
    if (!self || !m_isLoaded)
        co_return;
    CloudQueryPage page;
    try {
        page = co_await m_services.cloud().query(CloudQuery { projectRecordType, u"updated_at"_s, true }, syncLimit);
    } catch (const CloudError &) {
        co_return;
    }
    if (!self)
        co_return;
    QList<Project> fetched;
    // The cap holds even if the page brings more matches than were asked for.
    for (const CloudRecordResult &match : page.matches.mid(0, syncLimit)) {
        if (match.error || !match.record)
            continue;
        if (std::optional<Project> project = projectFromRecord(*match.record))
            fetched.append(std::move(*project));
    }
    if (fetched.isEmpty())
        co_return;
    // Copied after the last await, so changes made while the query ran take part in the merge.
    QList<Project> merged = m_projects;
    for (const Project &incoming : fetched) {
        const auto found = std::find_if(
            merged.begin(), merged.end(), [&incoming](const Project &p) { return p.id == incoming.id; });
        // The comparison is strict: with both at 10:00 the local project stays, and a record from
        // 10:01 replaces it whole, files included.
        if (found == merged.end())
            merged.append(incoming);
        else if (found->updatedAt < incoming.updatedAt)
            *found = incoming;
    }
    // Projects new to this list were appended at the end, so the sort has to bring them to their
    // place by time.
    setProjects(sortNewestFirst(std::move(merged)));
    // Writes only the local file; what came from the cloud is not uploaded again.
    save();
}
