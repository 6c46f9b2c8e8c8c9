// The entry point of local mail for the tools, the catalog and the settings: one index writer on a
// worker thread, refreshed before every call.
#pragma once

#include "base/async/SerialExecutor.h"
#include "platform/mail/LocalMailStore.h"

#include <QCoroTask>
#include <QtCore/QString>

#include <memory>

class MaildirIndex;

/// @brief Searches and reads the mail kept on this computer. Every call runs on the service's
/// SerialExecutor: the index is refreshed from the Maildir tree, then the store call runs. Calls
/// throw LocalMailStore::StoreError (noStore, accessDenied when the root is not ready).
class LocalMailService {
public:
    /// `configuredRoot` as the setting "localMailRoot" holds it (may be empty); `indexPath` the index
    /// file (by default "mail-index.sqlite" in the application's data folder).
    LocalMailService(QString home, QString configuredRoot, QString indexPath);
    ~LocalMailService();
    LocalMailService(const LocalMailService &) = delete;
    LocalMailService &operator=(const LocalMailService &) = delete;

    /// The service for this user: home folder, the stored root setting and the data folder's index.
    [[nodiscard]] static std::unique_ptr<LocalMailService> forCurrentUser();
    /// That service, made once per process: the one writer of the index file for every caller.
    [[nodiscard]] static LocalMailService &shared();

    /// One listing of the root; cheap, callable on any thread.
    [[nodiscard]] LocalMailStore::Availability availability() const;

    [[nodiscard]] QCoro::Task<LocalMailStore::SearchResult> search(LocalMailStore::Query query);
    [[nodiscard]] QCoro::Task<MailText::MailMessage> readMessage(QString id);
    /// Empty when the store is not ready or the vocabulary fails.
    [[nodiscard]] QCoro::Task<QStringList> vocabulary();

private:
    /// On the worker: the ready index, refreshed. Throws StoreError.
    MaildirIndex &readyIndex();

    QString m_home;
    QString m_configuredRoot;
    QString m_indexPath;
    // Used only on the worker; destroyed after it (declared before the executor).
    std::unique_ptr<MaildirIndex> m_index;
    SerialExecutor m_executor;
};
