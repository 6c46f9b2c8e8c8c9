/*
 * Runs local mail searches, message reads and vocabulary lookups as jobs on m_executor. Each job
 * first calls readyIndex, which checks the mail root, opens the index if needed and refreshes it,
 * then hands it to the matching LocalMailStore function. The index object is touched only inside
 * these jobs, which is why it has no lock of its own.
 */
#include "platform/mail/LocalMailService.h"

#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/mail/MaildirIndex.h"

#include <QtCore/QDir>

using namespace Qt::StringLiterals;

LocalMailService::LocalMailService(QString home, QString configuredRoot, QString indexPath)
    : m_home(std::move(home))
    , m_configuredRoot(std::move(configuredRoot))
    , m_indexPath(std::move(indexPath))
    , m_executor(u"local-mail"_s)
{
}

// Defined here because the unique_ptr member needs the complete MaildirIndex type to delete it.
LocalMailService::~LocalMailService() = default;

std::unique_ptr<LocalMailService> LocalMailService::forCurrentUser()
{
    const QString root = Settings::convert<QString>(Settings::shared().storedValue(SettingsKeys::localMailRoot))
                             .value_or(QString());
    return std::make_unique<LocalMailService>(QDir::homePath(), root, AppPaths::dataFile(u"mail-index.sqlite"_s));
}

LocalMailService &LocalMailService::shared()
{
    // Built on the first call, even when several threads arrive at once. The root setting is read
    // at that moment and kept for the life of the process.
    static const std::unique_ptr<LocalMailService> service = forCurrentUser();
    return *service;
}

LocalMailStore::Availability LocalMailService::availability() const
{
    // Reads only the two strings set at construction and never the index, so it needs no turn on
    // the worker.
    return LocalMailStore::availability(m_home, m_configuredRoot);
}

MaildirIndex &LocalMailService::readyIndex()
{
    const LocalMailStore::Availability available = availability();
    if (available.kind == LocalMailStore::Availability::Kind::accessDenied)
        throw LocalMailStore::StoreError::accessDenied();
    if (available.kind != LocalMailStore::Availability::Kind::ready)
        throw LocalMailStore::StoreError::noStore();
    if (m_indexPath.isEmpty())
        throw LocalMailStore::StoreError::indexUnavailable(u"the application's data folder is unavailable"_s);
    // The index object is kept between calls and replaced only when the resolved root differs from
    // the one it was opened for.
    if (!m_index || m_index->root() != available.root)
        m_index = std::make_unique<MaildirIndex>(m_indexPath, available.root);
    (void)m_index->refresh();
    return *m_index;
}

QCoro::Task<LocalMailStore::SearchResult> LocalMailService::search(LocalMailStore::Query query)
{
    // The job has its own copy of the query but holds `this`, so the service must outlive the
    // task.
    auto job = [this, query] { return LocalMailStore::search(readyIndex(), query); };
    co_return co_await m_executor.run(std::move(job));
}

QCoro::Task<MailText::MailMessage> LocalMailService::readMessage(QString id)
{
    auto job = [this, id] { return LocalMailStore::readMessage(readyIndex(), id); };
    co_return co_await m_executor.run(std::move(job));
}

QCoro::Task<QStringList> LocalMailService::vocabulary()
{
    auto job = [this]() -> QStringList {
        // Caught inside the job, so a StoreError from readyIndex also ends as an empty list; other
        // exception types are not caught here.
        try {
            return LocalMailStore::vocabulary(readyIndex());
        } catch (const LocalMailStore::StoreError &) {
            return {};
        }
    };
    co_return co_await m_executor.run(std::move(job));
}
