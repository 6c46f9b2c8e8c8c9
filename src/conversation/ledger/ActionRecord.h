// One outward action of the assistant, from its draft to its outcome, and its stored JSON form.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <optional>

/// @brief An action recorded in the ledger; equal when all fields are.
struct ActionRecord {
    enum class Service { slack, github, notes, tasks, email, linear };
    enum class State { drafted, awaiting, completed, failed, cancelled, submitting, uncertain };

    QUuid id;
    Service service = Service::notes;
    QString title;
    QString detail;
    State state = State::completed;
    /// Where the result opens.
    std::optional<QUrl> link;
    /// The page or item the action came from; opened when there is no link.
    std::optional<QUrl> source;
    /// The flow's own draft, while the draft can still be reviewed or retried.
    std::optional<QByteArray> recovery;
    /// The fingerprint of the connected account the action used.
    std::optional<QString> connectionID;
    /// The request of the user the record was made in.
    std::optional<QUuid> workflowID;
    QDateTime createdAt;
    QDateTime updatedAt;

    /// A fresh record: a new id, both times `now`.
    [[nodiscard]] static ActionRecord make(Service service, QString title, QString detail, State state, QDateTime now);

    /// It carries a draft, or waits for approval or for its result; the bound never drops it.
    [[nodiscard]] bool isOpen() const
    {
        return recovery.has_value() || state == State::awaiting || state == State::submitting;
    }

    /// Where the record opens: its link, else its source, and only an http, https, mailto or
    /// vault link (a source may come from a model); none otherwise.
    [[nodiscard]] std::optional<QUrl> destination() const;

    [[nodiscard]] static QString rawValue(Service service);
    [[nodiscard]] static QString rawValue(State state);
    /// Exact raw values only (case matters).
    [[nodiscard]] static std::optional<Service> serviceNamed(const QString &raw);
    [[nodiscard]] static std::optional<State> stateNamed(const QString &raw);

    friend bool operator==(const ActionRecord &, const ActionRecord &) = default;
};

Q_DECLARE_METATYPE(ActionRecord)

/// The stored form of the list: a UTF-8 JSON array of objects, keys in field order, absent
/// optional fields left out.
namespace ActionRecordCoding {

[[nodiscard]] QByteArray encode(const QList<ActionRecord> &records);
/// All or nothing: one record of a wrong shape gives none. Missing keys take their defaults (a new
/// id, notes, completed, `now` for the creation time, the creation time for the update time).
[[nodiscard]] std::optional<QList<ActionRecord>> decode(const QByteArray &json, const QDateTime &now);

} // namespace ActionRecordCoding
