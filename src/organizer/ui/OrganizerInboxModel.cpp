/*
 * Presents the pending inbox items to a user interface as variant maps and turns its actions,
 * given as text, into calls on the inbox and the organizer. Changes in the inbox or the workspace
 * store are passed on as one changed signal, after which cards can be read afresh. Filing and
 * replanning run as coroutines that mark their item busy and raise m_running at the start, and
 * both end in finished, which undoes this. Code that needs all such work done can await idle.
 */
#include "organizer/ui/OrganizerInboxModel.h"

#include "base/json/JsonCoding.h"
#include "organizer/MemoryOrganizer.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/OrganizerInboxLogic.h"
#include "organizer/WorkspaceStore.h"

#include <QtCore/QPointer>

#include <QCoroSignal>

using namespace Qt::StringLiterals;

OrganizerInboxModel::OrganizerInboxModel(QObject *parent)
    : OrganizerInboxModel(OrganizerInbox::shared(), WorkspaceStore::shared(), MemoryOrganizer::shared(), parent)
{
}

// The three services are held by reference, so they must outlive the model.
OrganizerInboxModel::OrganizerInboxModel(
    OrganizerInbox &inbox, WorkspaceStore &store, MemoryOrganizer &organizer, QObject *parent)
    : QObject(parent)
    , m_inbox(inbox)
    , m_store(store)
    , m_organizer(organizer)
{
    connect(&m_inbox, &OrganizerInbox::stateChanged, this, &OrganizerInboxModel::changed);
    connect(&m_store, &WorkspaceStore::workspacesChanged, this, &OrganizerInboxModel::changed);
    connect(&m_store, &WorkspaceStore::isLoadedChanged, this, &OrganizerInboxModel::changed);
}

QString OrganizerInboxModel::subtitle() const
{
    return OrganizerInboxLogic::subtitle(m_inbox.pendingCount());
}

bool OrganizerInboxModel::isEmpty() const
{
    return m_inbox.pendingCount() == 0;
}

QStringList OrganizerInboxModel::categories() const
{
    return MemoryCategories::folderNames();
}

// Builds the whole list from the current state on each call. The conflict texts are empty strings
// when a plan has no conflict, so hasConflict is the key to test.
QVariantList OrganizerInboxModel::cards() const
{
    QVariantList cards;
    for (const InboxItem &item : m_inbox.pendingItems()) {
        const OrganizationPlan &p = item.plan;
        QVariantList targets;
        for (const Workspace &w : OrganizerInboxLogic::moveTargets(p, m_store.workspaces()))
            targets.append(QVariantMap { { u"id"_s, JsonCoding::uuidText(w.id) }, { u"name"_s, w.name } });
        cards.append(QVariantMap { { u"id"_s, JsonCoding::uuidText(item.id) },
            { u"title"_s, OrganizerInboxLogic::title(p) }, { u"confidence"_s, OrganizerInboxLogic::confidenceChip(p) },
            { u"processing"_s, OrganizerInboxLogic::processingChip(p.processing) }, { u"summary"_s, p.item.summary },
            { u"destination"_s, OrganizerInboxLogic::destination(p) }, { u"chips"_s, OrganizerInboxLogic::chips(p) },
            { u"reasons"_s, OrganizerInboxLogic::reasons(p) }, { u"busy"_s, m_busy.contains(item.id) },
            { u"hasConflict"_s, p.conflict.has_value() },
            { u"conflictTitle"_s, p.conflict ? u"This contradicts "_s + p.conflict->title : QString() },
            { u"basis"_s, p.conflict ? p.conflict->basis : QString() },
            { u"existingClaim"_s, p.conflict ? p.conflict->existingClaim : QString() },
            { u"newClaim"_s, p.conflict ? p.conflict->newClaim : QString() }, { u"moveTargets"_s, targets } });
    }
    return cards;
}

// Emits changed even if the set stays the same, because busy is part of what cards returns.
void OrganizerInboxModel::setBusy(const QUuid &id, bool busy)
{
    if (busy)
        m_busy.insert(id);
    else
        m_busy.remove(id);
    Q_EMIT changed();
}

void OrganizerInboxModel::clearAll()
{
    m_inbox.clearPending();
}

// Text that is not a UUID is ignored without a signal, as in the other actions.
void OrganizerInboxModel::discard(const QString &id)
{
    if (const std::optional<QUuid> uuid = JsonCoding::uuidFromText(id))
        m_inbox.dismiss(*uuid);
}

void OrganizerInboxModel::save(const QString &id)
{
    if (const std::optional<QUuid> uuid = JsonCoding::uuidFromText(id)) {
        // A QCoro task starts at once and keeps running after its handle is gone, so the local
        // variable can be dropped here.
        auto filing = fileItem(*uuid, std::nullopt);
        (void)filing;
    }
}

void OrganizerInboxModel::resolve(const QString &id, const QString &resolution)
{
    const std::optional<QUuid> uuid = JsonCoding::uuidFromText(id);
    const std::optional<OrganizedNoteLogic::ConflictResolution> r = OrganizedNoteLogic::resolutionFromRawValue(resolution);
    // Both texts must be understood. Otherwise nothing starts, so an unknown resolution cannot
    // turn into a plain save.
    if (!uuid || !r)
        return;
    auto filing = fileItem(*uuid, int(*r));
    (void)filing;
}

void OrganizerInboxModel::moveTo(const QString &id, const QString &workspaceID)
{
    if (const std::optional<QUuid> uuid = JsonCoding::uuidFromText(id)) {
        // The flag tells replanItem how to read the text: true for a workspace id, false for a
        // category.
        auto replanning = replanItem(*uuid, true, workspaceID);
        (void)replanning;
    }
}

void OrganizerInboxModel::fileAs(const QString &id, const QString &category)
{
    if (const std::optional<QUuid> uuid = JsonCoding::uuidFromText(id)) {
        auto replanning = replanItem(*uuid, false, category);
        (void)replanning;
    }
}

// Returns at once when nothing is running, since settled would then not be emitted and the wait
// could last forever.
QCoro::Task<void> OrganizerInboxModel::idle()
{
    if (m_running > 0)
        co_await qCoro(this, &OrganizerInboxModel::settled);
}

// Lowers the count before setBusy, whose changed signal may lead a listener to start new work. The
// count is therefore tested after it, and once more in the queued call, so settled is emitted only
// if still nothing runs. The queued call is dropped if the model is destroyed first.
void OrganizerInboxModel::finished(const QUuid &id)
{
    --m_running;
    setBusy(id, false);
    if (m_running == 0)
        QMetaObject::invokeMethod(
            this, [this] { if (m_running == 0) Q_EMIT settled(); }, Qt::QueuedConnection);
}

QCoro::Task<void> OrganizerInboxModel::fileItem(QUuid id, std::optional<int> resolution)
{
    // The model may be destroyed during an await. The guard and the local service pointers let the
    // rest of the coroutine run without touching members of a dead object.
    QPointer<OrganizerInboxModel> self(this);
    ++m_running;
    setBusy(id, true);
    OrganizerInbox *inbox = &m_inbox;
    MemoryOrganizer *organizer = &m_organizer;
    // The item is taken before the await and the copy kept, so that it can be put back if filing
    // gives no path.
    const std::optional<InboxItem> taken = inbox->takeItem(id);
    if (taken) {
        auto filing = organizer->file(taken->plan,
            resolution ? std::optional<OrganizedNoteLogic::ConflictResolution>(OrganizedNoteLogic::ConflictResolution(*resolution))
                       : std::nullopt);
        const std::optional<QString> path = co_await filing;
        // A plan whose note was not written goes back, so nothing is lost. Keep writes nothing.
        if (!path && resolution != int(OrganizedNoteLogic::ConflictResolution::keep))
            inbox->putBack(*taken);
    }
    // Checked only after the item was put back, so a failed filing returns to the inbox even if
    // the model is gone.
    if (!self)
        co_return;
    finished(id);
}

QCoro::Task<void> OrganizerInboxModel::replanItem(QUuid id, bool move, QString value)
{
    QPointer<OrganizerInboxModel> self(this);
    ++m_running;
    setBusy(id, true);
    // A copy of the plan, because the pending list may change during the awaits below.
    std::optional<OrganizationPlan> current;
    for (const InboxItem &item : m_inbox.state().pending) {
        if (item.id == id)
            current = item.plan;
    }
    // Stays empty if the id is not pending or the text cannot be parsed. The item then keeps its
    // plan and only its busy mark is cleared.
    std::optional<OrganizerInboxLogic::Replan> inputs;
    if (current) {
        if (move) {
            if (const std::optional<QUuid> workspaceID = JsonCoding::uuidFromText(value))
                inputs = OrganizerInboxLogic::moveTo(*current, *workspaceID);
        } else if (const std::optional<MemoryCategory> category = MemoryCategories::parse(value)) {
            inputs = OrganizerInboxLogic::fileAs(*current, *category);
        }
    }
    WorkspaceStore *store = &m_store;
    MemoryOrganizer *organizer = &m_organizer;
    OrganizerInbox *inbox = &m_inbox;
    if (inputs) {
        if (!store->isLoaded())
            co_await store->ensureLoaded();
        // Tested after loading, since an unloaded store could look empty. Without any workspace
        // there is nothing to route to, so the old plan stays.
        if (!store->workspaces().isEmpty()) {
            auto gathering = organizer->routingContext({ current->item });
            const MemoryOrganizer::RoutingContext context = co_await gathering;
            auto planning = organizer->plan(current->item, inputs->defaultCategory, inputs->workspaceID,
                inputs->category, inputs->choice, context);
            const std::optional<OrganizationPlan> made = co_await planning;
            // If planning gives no result, the earlier plan is left in place.
            if (made)
                inbox->updatePlan(id, *made);
        }
    }
    if (!self)
        co_return;
    finished(id);
}
