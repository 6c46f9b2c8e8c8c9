// The workspaces' mirror: one "UserWorkspace" record per workspace in the private cloud database.
// The local file is the working copy; at a launch's reconciliation the remote copy wins whole.
#include "organizer/WorkspaceStore.h"

#include "base/json/JsonCoding.h"
#include "base/text/TextHelpers.h"
#include "platform/cloud/CloudDatabase.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString workspaceRecordType = u"UserWorkspace"_s;

} // namespace

// Built only from the user and the workspace id, so uploading a renamed workspace reaches the same
// record and deleteRecord() can find it without a query.
QString WorkspaceStore::recordName(const QString &userRecordID, const QUuid &id)
{
    return u"ws-"_s + userRecordID + u'-' + JsonCoding::uuidText(id);
}

// None switches the mirror off for the call: upload, deletion and reconciliation all return early
// and leave the local list as it is.
std::optional<QString> WorkspaceStore::cloudUser() const
{
    if (!m_services.account || !m_services.cloud || !m_services.account->isAvailable())
        return std::nullopt;
    return m_services.account->userRecordID();
}

// Takes the workspace by value because the coroutine suspends, and a reference could outlive the
// caller's object.
QCoro::Task<void> WorkspaceStore::upload(Workspace workspace)
{
    const std::optional<QString> user = cloudUser();
    if (!user)
        co_return;
    CloudDatabase &database = m_services.cloud();
    const QString name = recordName(*user, workspace.id);
    CloudRecord record;
    try {
        // An existing record is fetched and updated in place, so only its name and payload change.
        // Any CloudError here, not just a missing record, leads to a new record under the same
        // name.
        record = co_await database.fetchRecord(name);
    } catch (const CloudError &) {
        record = CloudRecord { workspaceRecordType, name, {} };
    }
    record.recordType = workspaceRecordType;
    record.recordName = name;
    record.set(u"name"_s, CloudValue(workspace.name));
    record.set(u"payload"_s, CloudValue(QString::fromUtf8(WorkspaceCoding::payload(workspace))));
    QString failure;
    try {
        QList<CloudRecord> records { record };
        const QList<CloudRecordResult> results = co_await database.saveRecords(std::move(records));
        // A save can fail in two ways: the whole call throws, or one result carries an error. Both
        // end in the same log line, and the caller is not told.
        for (const CloudRecordResult &result : results) {
            if (result.error)
                failure = QString::fromUtf8(CloudError(*result.error).what());
        }
    } catch (const CloudError &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isEmpty())
        qCWarning(lcWorkspaces, "Workspace save FAILED: %s", qUtf8Printable(failure));
}

QCoro::Task<void> WorkspaceStore::uploadAll()
{
    // Iterates over a copy because m_workspaces may change while an upload is suspended. The
    // guarded pointer ends the loop if the store is destroyed between two uploads.
    const QList<Workspace> snapshot = m_workspaces;
    QPointer<WorkspaceStore> self(this);
    for (const Workspace &workspace : snapshot) {
        if (!self)
            co_return;
        co_await upload(workspace);
    }
}

QCoro::Task<void> WorkspaceStore::deleteRecord(QUuid id)
{
    const std::optional<QString> user = cloudUser();
    if (!user)
        co_return;
    try {
        co_await m_services.cloud().deleteRecord(recordName(*user, id));
    } catch (const CloudError &) {
        // The record survives; the next launch's merge brings the workspace back.
    }
}

QCoro::Task<void> WorkspaceStore::reconcileWithCloud()
{
    const std::optional<QString> user = cloudUser();
    if (!user)
        co_return;
    QPointer<WorkspaceStore> self(this);
    CloudQueryPage page;
    try {
        page = co_await m_services.cloud().query(CloudQuery { workspaceRecordType, std::nullopt, true }, reconcileLimit);
    } catch (const CloudError &error) {
        qCWarning(lcWorkspaces, "Workspace sync FAILED: %s — using the local copy.", error.what());
        co_return;
    }
    // The store may have been destroyed during the query, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    QList<Workspace> remote;
    // Records that carry an error, lack a payload or fail to decode are skipped one by one, so a
    // bad record does not stop the others from being merged.
    for (const CloudRecordResult &match : page.matches.mid(0, reconcileLimit)) {
        if (match.error || !match.record)
            continue;
        const std::optional<QString> payload = match.record->text(u"payload"_s);
        if (!payload)
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(payload->toUtf8());
        if (!document.isObject())
            continue;
        try {
            remote.append(Workspace::fromJson(document.object()));
        } catch (const JsonDecodeError &) {
            // Not a workspace: skipped.
        }
    }
    // With no decodable remote workspace there is nothing to merge, so the local list is sent up
    // instead.
    if (remote.isEmpty()) {
        co_await uploadAll();
        co_return;
    }
    // The merged list has to be in place before save(), which would otherwise run on the list from
    // before the merge.
    setWorkspaces(merged(m_workspaces, remote));
    save();
    qCInfo(lcWorkspaces, "Reconciled workspaces with the synced folder: %ld total.",
        static_cast<long>(m_workspaces.size()));
}
