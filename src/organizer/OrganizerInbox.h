// The review inbox: plans the organizer would not file on its own, kept in the sealed file
// "organizer-inbox.dat" until the user files, re-routes or discards them.
#pragma once

#include "organizer/InboxState.h"

#include "account/SealedFile.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <functional>
#include <optional>

/// @brief The one inbox of the process. Main thread; every change is written through at once.
///
/// A file that does not open or decode is set aside before anything is written over it; a file
/// the keyring cannot open yet is left alone and the changes wait in memory until it can. A change
/// that cannot be sealed for want of the key is held back (KeyringWait) and written once the
/// keyring opens.
class KeyringWait;

class OrganizerInbox : public QObject {
    Q_OBJECT
    /// The number of plans waiting.
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY stateChanged)

public:
    struct Services {
        /// The file; empty: nothing is read or written.
        QString path;
        std::function<std::optional<QByteArray>(QByteArrayView)> seal;
        std::function<std::optional<QByteArray>(QByteArrayView)> open;
        /// Whether the at-rest key is there; unset: always.
        std::function<bool()> hasKey;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    /// Reads the file at once.
    explicit OrganizerInbox(Services services, QObject *parent = nullptr);
    [[nodiscard]] static OrganizerInbox &shared();
    [[nodiscard]] static Services applicationServices(const QString &path);

    [[nodiscard]] const InboxState &state() const { return m_state; }
    [[nodiscard]] int pendingCount() const { return int(m_state.pending.size()); }
    [[nodiscard]] QList<InboxItem> pendingItems() const { return m_state.pendingItems(); }

    void enqueue(const OrganizationPlan &plan);
    /// Removes the item and gives it back whole (id, plan, time); none when it is not pending.
    std::optional<InboxItem> takeItem(const QUuid &id);
    std::optional<OrganizationPlan> take(const QUuid &id);
    /// Puts a taken item back with its id and time (its filing failed); nothing when a plan of the
    /// same key has been queued meanwhile.
    void putBack(const InboxItem &item);
    void updatePlan(const QUuid &id, const OrganizationPlan &plan);
    void dismiss(const QUuid &id);
    void clearPending();
    /// Deleting all local data: the pending plans and the dismissed keys go, and the file.
    void wipe();
    /// Reads a file that waited for the key again, keeping what changed meanwhile, or writes a
    /// change that waited for it.
    void keyringChanged();

Q_SIGNALS:
    void stateChanged();

private:
    enum class Read { loaded, missing, setAside, waitingForKey };
    Read load();
    void publish(InboxState state);
    void save();
    void reloadWithKey();
    /// Seals and writes the state; what it answered.
    [[nodiscard]] SealedFile::SaveResult write();

    Services m_services;
    InboxState m_state;
    bool m_waitingForKey = false;
    KeyringWait *m_keyWait;
    /// Each pending item's JSON text, so a change re-encodes only what changed.
    QHash<QUuid, QByteArray> m_encoded;
};
