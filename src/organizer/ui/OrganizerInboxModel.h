// The review inbox screen's state: the waiting plans newest first, the busy set, and the actions of
// its cards.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class MemoryOrganizer;
class OrganizerInbox;
class WorkspaceStore;

/// @brief Backs OrganizerInboxView. Filing and re-planning run as tasks; each item being worked on
/// is in the busy set until its task ends.
class OrganizerInboxModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// "<n> item(s) waiting. …" or "Nothing is waiting."
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    /// Cards: { id, title, confidence, processing, summary, destination, chips, reasons, busy,
    /// hasConflict, conflictTitle, basis, existingClaim, newClaim, moveTargets [{ id, name }] }.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    /// The ten category folder names "File as…" offers.
    Q_PROPERTY(QStringList categories READ categories CONSTANT)

public:
    explicit OrganizerInboxModel(QObject *parent = nullptr);
    OrganizerInboxModel(OrganizerInbox &inbox, WorkspaceStore &store, MemoryOrganizer &organizer, QObject *parent = nullptr);

    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] QVariantList cards() const;
    [[nodiscard]] QStringList categories() const;
    [[nodiscard]] bool isBusy(const QUuid &id) const { return m_busy.contains(id); }

    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void discard(const QString &id);
    Q_INVOKABLE void save(const QString &id);
    /// "keep", "update", "merge" or "archive".
    Q_INVOKABLE void resolve(const QString &id, const QString &resolution);
    Q_INVOKABLE void moveTo(const QString &id, const QString &workspaceID);
    /// A category folder name or raw name.
    Q_INVOKABLE void fileAs(const QString &id, const QString &category);

    /// Resumes once every started filing and re-plan has ended.
    [[nodiscard]] QCoro::Task<void> idle();

Q_SIGNALS:
    void changed();
    /// Every started filing and re-plan has ended (sent a turn of the event loop later).
    void settled();

private:
    QCoro::Task<void> fileItem(QUuid id, std::optional<int> resolution);
    QCoro::Task<void> replanItem(QUuid id, bool move, QString value);
    void setBusy(const QUuid &id, bool busy);
    void finished(const QUuid &id);

    OrganizerInbox &m_inbox;
    WorkspaceStore &m_store;
    MemoryOrganizer &m_organizer;
    QSet<QUuid> m_busy;
    int m_running = 0;
};
