/*
 * Keeps the list of plans awaiting review in memory and mirrors each change to one sealed file.
 * Apart from wipe(), a change builds a new InboxState and hands it to publish(), which stores it,
 * saves it and then signals. load() decides whether that file may be written over: while
 * m_waitingForKey is set, save() writes nothing and changes stay in memory. KeyringWait calls back
 * into reloadWithKey() for a file that still has to be read and into save() for a change that
 * still has to be written.
 */
#include "organizer/OrganizerInbox.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "account/KeyringWait.h"
#include "account/SealedFile.h"
#include "base/AppPaths.h"
#include "base/PrivateFiles.h"
#include "organizer/WorkspaceStore.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

using namespace Qt::StringLiterals;

OrganizerInbox::OrganizerInbox(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_keyWait(new KeyringWait({ [this] { reloadWithKey(); }, [this] { save(); }, u"the review inbox"_s }, this))
{
    // A missing file and one set aside both count as loaded here, since neither leaves anything to
    // read again later.
    m_keyWait->noteLoad(load() == Read::waitingForKey ? SealedFile::LoadResult::waitingForKey
                                                      : SealedFile::LoadResult::loaded);
}

OrganizerInbox::Services OrganizerInbox::applicationServices(const QString &path)
{
    Services services;
    services.path = path;
    services.seal = [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); };
    services.open = [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); };
    services.hasKey = [] { return atRestKey().has_value(); };
    return services;
}

OrganizerInbox &OrganizerInbox::shared()
{
    // Allocated once and never deleted, so it outlives every static object that might still use it
    // at exit; the first call reads the file.
    static OrganizerInbox *inbox = new OrganizerInbox(applicationServices(AppPaths::dataFile(u"organizer-inbox.dat"_s)));
    return *inbox;
}

// Replaces m_state only when it returns loaded; on the other results the caller's state stands,
// which reloadWithKey() relies on.
OrganizerInbox::Read OrganizerInbox::load()
{
    m_waitingForKey = false;
    if (m_services.path.isEmpty())
        return Read::missing;
    QFile file(m_services.path);
    if (!file.exists())
        return Read::missing;
    // peek() leaves the read position at the start, so readAll() below still gets the prefix. A
    // failed open also yields false here and is caught by the isOpen() test that follows.
    const bool sealed = [&file] {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        return file.peek(5) == "enc1:";
    }();
    if (!file.isOpen() || (sealed && m_services.hasKey && !m_services.hasKey())) {
        // Not nothing: a save now would destroy what the key will open.
        m_waitingForKey = true;
        return Read::waitingForKey;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Bytes without the prefix are decoded as they stand. A failed open and a failed decode both
    // end as an empty state and share the set-aside path below.
    std::optional<QByteArray> text = sealed ? (m_services.open ? m_services.open(bytes) : std::nullopt) : bytes;
    std::optional<InboxState> state = text ? InboxState::decode(*text) : std::nullopt;
    if (state) {
        m_state = std::move(*state);
        return Read::loaded;
    }
    const QString aside = SealedFile::asideName(m_services.path);
    if (QFile::rename(m_services.path, aside)) {
        qCWarning(lcWorkspaces).noquote() << u"Unreadable organizer inbox set aside as %1."_s.arg(QFileInfo(aside).fileName());
        return Read::setAside;
    }
    // It could not be moved: leave it, and write nothing over it.
    m_waitingForKey = true;
    return Read::waitingForKey;
}

void OrganizerInbox::keyringChanged()
{
    m_keyWait->keyringChanged();
}

void OrganizerInbox::reloadWithKey()
{
    if (!m_waitingForKey)
        return;
    // The changes made while waiting are kept apart and m_state is emptied, so that a missing or
    // set-aside file gives an empty base for the merge. If the file still cannot be read, they are
    // put back untouched.
    const InboxState meanwhile = m_state;
    m_state = {};
    if (load() == Read::waitingForKey) {
        m_state = meanwhile;
        return;
    }
    m_keyWait->noteLoad(SealedFile::LoadResult::loaded);
    InboxState merged = m_state;
    for (const QString &key : meanwhile.dismissed) {
        if (!merged.dismissed.contains(key))
            merged.dismissed.append(key);
    }
    // Re-queued with their original time and id, so an id handed out before the reload can stay
    // valid.
    for (const InboxItem &item : meanwhile.pending)
        merged = merged.enqueue(item.plan, item.queuedAt, item.id);
    m_state = {};
    publish(std::move(merged));
}

// The state is replaced first because write() encodes m_state. The signal follows even when the
// save failed or was held back: memory is what listeners read.
void OrganizerInbox::publish(InboxState state)
{
    m_state = std::move(state);
    save();
    Q_EMIT stateChanged();
}

void OrganizerInbox::save()
{
    if (m_services.path.isEmpty() || !m_services.seal)
        return;
    if (m_waitingForKey) {
        // Kept in memory until the file the key will open has been read.
        m_keyWait->noteHeldBack();
        return;
    }
    m_keyWait->noteSave(write());
}

SealedFile::SaveResult OrganizerInbox::write()
{
    // Checked before encoding, so a missing key is reported as a wait and not as a failure.
    if (m_services.hasKey && !m_services.hasKey()) {
        qCInfo(lcWorkspaces, "Not saving the organizer inbox yet: waiting for the keyring.");
        return SealedFile::SaveResult::waitingForKey;
    }
    QList<QByteArray> items;
    // The cache is rebuilt from the pending items alone, which drops the text of those removed.
    // With A and B cached and C new, only C is encoded. Entries are found by id, so a plan changed
    // under the same id must lose its entry first, as updatePlan() does.
    QHash<QUuid, QByteArray> encoded;
    for (const InboxItem &item : std::as_const(m_state.pending)) {
        const auto cached = m_encoded.constFind(item.id);
        const QByteArray text = cached != m_encoded.cend() ? *cached : InboxState::encodeItem(item);
        encoded.insert(item.id, text);
        items.append(text);
    }
    m_encoded = std::move(encoded);
    const std::optional<QByteArray> sealed = m_services.seal(m_state.encode(items));
    if (!sealed) {
        // The key went between the check and the seal: the same wait.
        if (m_services.hasKey && !m_services.hasKey())
            return SealedFile::SaveResult::waitingForKey;
        qCCritical(lcWorkspaces, "Couldn't save the organizer inbox: it could not be sealed");
        return SealedFile::SaveResult::failed;
    }
    if (!PrivateFiles::makeFolder(QFileInfo(m_services.path).absolutePath())) {
        qCCritical(lcWorkspaces, "Couldn't save the organizer inbox: the folder could not be made");
        return SealedFile::SaveResult::failed;
    }
    // QSaveFile writes to a temporary file and replaces the real one at commit(), so a failure at
    // any of these steps leaves the previous inbox in place. The restriction comes before the
    // first byte is written.
    QSaveFile file(m_services.path);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(*sealed) != sealed->size()
        || !file.commit()) {
        qCCritical(lcWorkspaces, "Couldn't save the organizer inbox: %s", qPrintable(file.errorString()));
        file.cancelWriting();
        return SealedFile::SaveResult::failed;
    }
    return SealedFile::SaveResult::saved;
}

void OrganizerInbox::enqueue(const OrganizationPlan &plan)
{
    // A dismissed key is the one case that changes nothing.
    if (m_state.dismissed.contains(InboxItem { {}, plan, {} }.dedupeKey()))
        return;
    InboxState next = m_state.enqueue(plan, m_services.now(), QUuid::createUuid());
    publish(std::move(next));
    qCInfo(lcWorkspaces, "Queued a plan for review.");
}

std::optional<InboxItem> OrganizerInbox::takeItem(const QUuid &id)
{
    const auto found = std::find_if(
        m_state.pending.cbegin(), m_state.pending.cend(), [&id](const InboxItem &item) { return item.id == id; });
    if (found == m_state.pending.cend())
        return std::nullopt;
    // A copy, because publish() replaces the list that the iterator points into. The removal is
    // saved before the caller gets the item, so a caller whose filing fails has to hand it to
    // putBack().
    const InboxItem item = *found;
    publish(m_state.remove(id));
    return item;
}

std::optional<OrganizationPlan> OrganizerInbox::take(const QUuid &id)
{
    const std::optional<InboxItem> item = takeItem(id);
    return item ? std::optional<OrganizationPlan>(item->plan) : std::nullopt;
}

void OrganizerInbox::putBack(const InboxItem &item)
{
    const QString key = item.dedupeKey();
    for (const InboxItem &pending : std::as_const(m_state.pending)) {
        if (pending.id == item.id || pending.dedupeKey() == key)
            return;
    }
    InboxState next = m_state;
    next.pending.append(item);
    // Sorting by queue time returns the item to its old place instead of the end; among equal
    // times it comes last, as it was appended last.
    std::stable_sort(next.pending.begin(), next.pending.end(),
        [](const InboxItem &a, const InboxItem &b) { return a.queuedAt < b.queuedAt; });
    // Drops from the oldest end: one item over the limit becomes mid(1). The item just put back
    // can be the one that goes.
    if (next.pending.size() > InboxState::pendingLimit)
        next.pending = next.pending.mid(next.pending.size() - InboxState::pendingLimit);
    publish(std::move(next));
}

void OrganizerInbox::updatePlan(const QUuid &id, const OrganizationPlan &plan)
{
    InboxState next = m_state;
    for (InboxItem &item : next.pending) {
        if (item.id == id) {
            item.plan = plan;
            // Without this, write() would find the old text under the unchanged id and store the
            // old plan.
            m_encoded.remove(id);
            // This moves from the list being looped over, so the return must follow at once.
            publish(std::move(next));
            return;
        }
    }
}

void OrganizerInbox::dismiss(const QUuid &id)
{
    InboxState next = m_state.dismiss(id);
    // An unchanged state is neither written nor signalled.
    if (next == m_state)
        return;
    publish(std::move(next));
}

// Bypasses publish(), which would write a new file holding an empty state. Clearing the flag lets
// later changes be saved again, even if the removed file was still waiting for its key.
void OrganizerInbox::wipe()
{
    m_state = {};
    m_encoded.clear();
    m_waitingForKey = false;
    if (!m_services.path.isEmpty())
        QFile::remove(m_services.path);
    m_keyWait->noteSave(SealedFile::SaveResult::saved);
    Q_EMIT stateChanged();
}

void OrganizerInbox::clearPending()
{
    // Starts from a copy so that the dismissed keys survive, unlike in wipe().
    InboxState next = m_state;
    next.pending.clear();
    publish(std::move(next));
}
