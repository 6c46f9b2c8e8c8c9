// The user's private cloud record database, as the stores see it.
#pragma once

#include "platform/cloud/CloudRecord.h"

#include <QCoroTask>

#include <memory>
#include <optional>

/// Which records a query returns: all records of one type, optionally sorted by one field.
struct CloudQuery {
    QString recordType;
    /// The field to sort by; none leaves the order unspecified.
    std::optional<QString> sortField;
    bool descending = true;
};

/// Where a query continues; opaque to callers.
struct CloudQueryCursor {
    /// The names of the records the query still has to return, in query order.
    QStringList remaining;
    QString recordType;
};

/// One page of a query: the matches in query order and, when more remain, the cursor.
struct CloudQueryPage {
    QList<CloudRecordResult> matches;
    std::optional<CloudQueryCursor> cursor;
};

/// @brief The private cloud database: records by name, saved whole, queried by type.
///
/// Every operation runs on the calling thread's event loop and throws CloudError on failure; a
/// record that does not exist gives CloudError::Code::unknownItem to fetch and delete.
class CloudDatabase {
public:
    CloudDatabase() = default;
    CloudDatabase(const CloudDatabase &) = delete;
    CloudDatabase &operator=(const CloudDatabase &) = delete;
    virtual ~CloudDatabase();

    /// The account's state.
    virtual QCoro::Task<CloudAccountStatus> accountStatus() = 0;
    /// The name of the user's own record; none while it is not known.
    virtual QCoro::Task<std::optional<QString>> userRecordName() = 0;

    /// Saves each record, replacing every field of a stored record of the same name whatever it
    /// held; not atomic: each record has its own result. Throws only when nothing could be tried.
    virtual QCoro::Task<QList<CloudRecordResult>> saveRecords(QList<CloudRecord> records) = 0;
    /// The record of that name.
    virtual QCoro::Task<CloudRecord> fetchRecord(QString recordName) = 0;
    /// Deletes the record of that name.
    virtual QCoro::Task<void> deleteRecord(QString recordName) = 0;
    /// The first `limit` (at least 1) matches of a query.
    virtual QCoro::Task<CloudQueryPage> query(CloudQuery query, int limit) = 0;
    /// The next `limit` matches after a cursor.
    virtual QCoro::Task<CloudQueryPage> queryMore(CloudQueryCursor cursor, int limit) = 0;

    /// The database the stores use: unavailable unless one was installed.
    static CloudDatabase &shared();
    /// Installs the database shared() returns (the folder database of a synced folder, a test's);
    /// null puts the unavailable one back.
    static void setShared(std::shared_ptr<CloudDatabase> database);
    /// The public database of the same container (sign-up registry); unavailable unless installed.
    static CloudDatabase &sharedPublic();
    /// Installs the database sharedPublic() returns; null puts the unavailable one back.
    static void setSharedPublic(std::shared_ptr<CloudDatabase> database);
    /// Whether a database was installed (shared() is not the unavailable one).
    [[nodiscard]] static bool isInstalled();
};

/// @brief The database of a system without a private cloud: no account, every operation fails
/// with CloudError::Code::notAuthenticated.
class UnavailableCloudDatabase final : public CloudDatabase {
public:
    QCoro::Task<CloudAccountStatus> accountStatus() override;
    QCoro::Task<std::optional<QString>> userRecordName() override;
    QCoro::Task<QList<CloudRecordResult>> saveRecords(QList<CloudRecord> records) override;
    QCoro::Task<CloudRecord> fetchRecord(QString recordName) override;
    QCoro::Task<void> deleteRecord(QString recordName) override;
    QCoro::Task<CloudQueryPage> query(CloudQuery query, int limit) override;
    QCoro::Task<CloudQueryPage> queryMore(CloudQueryCursor cursor, int limit) override;
};

/// @brief What the stores know of the cloud account: its status and the user's record name, both
/// read by refresh(). Until then the cloud counts as unavailable. Main thread.
class CloudAccount {
public:
    [[nodiscard]] static CloudAccount &shared();

    [[nodiscard]] CloudAccountStatus accountStatus() const { return m_status; }
    [[nodiscard]] const std::optional<QString> &userRecordID() const { return m_userRecordID; }
    /// Available with a known user record.
    [[nodiscard]] bool isAvailable() const;

    /// Reads both from the database; any failure leaves the account unavailable. A status that
    /// cannot be read keeps the earlier status; a user record that cannot be read keeps the new one.
    QCoro::Task<void> refresh(CloudDatabase &database);

private:
    CloudAccountStatus m_status = CloudAccountStatus::couldNotDetermine;
    std::optional<QString> m_userRecordID;
};
