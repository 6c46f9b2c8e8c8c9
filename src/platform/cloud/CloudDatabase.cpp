/*
 * Keeps two process-wide databases, private and public, in separate slots under one mutex. A slot
 * is never empty: until something is installed, or once null is, it holds a database whose record
 * operations fail. CloudAccount caches what refresh() learned from a database, so isAvailable()
 * answers without asking again.
 */
#include "platform/cloud/CloudDatabase.h"

#include <mutex>

CloudDatabase::~CloudDatabase() = default;

namespace {

std::mutex sharedMutex;

// Built on first use, so it does not depend on the initialisation order of other statics. The
// functions below hold sharedMutex while they touch the slot.
std::shared_ptr<CloudDatabase> &sharedSlot()
{
    static std::shared_ptr<CloudDatabase> slot = std::make_shared<UnavailableCloudDatabase>();
    return slot;
}

std::shared_ptr<CloudDatabase> &sharedPublicSlot()
{
    static std::shared_ptr<CloudDatabase> slot = std::make_shared<UnavailableCloudDatabase>();
    return slot;
}

} // namespace

CloudDatabase &CloudDatabase::sharedPublic()
{
    std::lock_guard lock(sharedMutex);
    return *sharedPublicSlot();
}

void CloudDatabase::setSharedPublic(std::shared_ptr<CloudDatabase> database)
{
    std::lock_guard lock(sharedMutex);
    sharedPublicSlot() = database ? std::move(database) : std::make_shared<UnavailableCloudDatabase>();
}

CloudDatabase &CloudDatabase::shared()
{
    std::lock_guard lock(sharedMutex);
    return *sharedSlot();
}

void CloudDatabase::setShared(std::shared_ptr<CloudDatabase> database)
{
    std::lock_guard lock(sharedMutex);
    // Null is replaced here, which is what lets shared() dereference the slot without a check.
    sharedSlot() = database ? std::move(database) : std::make_shared<UnavailableCloudDatabase>();
}

bool CloudDatabase::isInstalled()
{
    std::lock_guard lock(sharedMutex);
    return dynamic_cast<UnavailableCloudDatabase *>(sharedSlot().get()) == nullptr;
}

QCoro::Task<CloudAccountStatus> UnavailableCloudDatabase::accountStatus()
{
    co_return CloudAccountStatus::noAccount;
}

QCoro::Task<std::optional<QString>> UnavailableCloudDatabase::userRecordName()
{
    co_return std::nullopt;
}

QCoro::Task<QList<CloudRecordResult>> UnavailableCloudDatabase::saveRecords(QList<CloudRecord>)
{
    throw CloudError(CloudError::Code::notAuthenticated);
    // The co_return makes this function a coroutine, so the error is kept in the task and surfaces
    // at co_await instead of at the call. The same holds for the operations below.
    co_return {};
}

QCoro::Task<CloudRecord> UnavailableCloudDatabase::fetchRecord(QString)
{
    throw CloudError(CloudError::Code::notAuthenticated);
    co_return {};
}

QCoro::Task<void> UnavailableCloudDatabase::deleteRecord(QString)
{
    throw CloudError(CloudError::Code::notAuthenticated);
    co_return;
}

QCoro::Task<CloudQueryPage> UnavailableCloudDatabase::query(CloudQuery, int)
{
    throw CloudError(CloudError::Code::notAuthenticated);
    co_return {};
}

QCoro::Task<CloudQueryPage> UnavailableCloudDatabase::queryMore(CloudQueryCursor, int)
{
    throw CloudError(CloudError::Code::notAuthenticated);
    co_return {};
}

CloudAccount &CloudAccount::shared()
{
    static CloudAccount account;
    return account;
}

bool CloudAccount::isAvailable() const
{
    // Both parts are needed: refresh() can leave the status available with no user record when
    // reading the name fails.
    return m_status == CloudAccountStatus::available && m_userRecordID.has_value();
}

// Exceptions from the database end here, so callers learn of a failure from isAvailable(), not
// from a throw.
QCoro::Task<void> CloudAccount::refresh(CloudDatabase &database)
{
    CloudAccountStatus status = m_status;
    try {
        status = co_await database.accountStatus();
    } catch (...) {
        // Dropping the name is enough to make isAvailable() false, even if the kept status is
        // still available.
        m_userRecordID.reset();
        co_return;
    }
    m_status = status;
    // Cleared before the next co_await, so that code running while this is suspended cannot see
    // the new status paired with the old user.
    m_userRecordID.reset();
    if (status != CloudAccountStatus::available)
        co_return;
    try {
        std::optional<QString> user = co_await database.userRecordName();
        m_userRecordID = std::move(user);
    } catch (...) {
        m_userRecordID.reset();
    }
}
