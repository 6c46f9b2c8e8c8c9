// A connected vault on disk with its real index, indexer and recall, and the writer's services
// over them, for the note and folder tests.
#pragma once

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "vault/ObsidianIndex.h"
#include "vault/ObsidianIndexer.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecall.h"
#include "vault/notes/ObsidianWriter.h"

#include "VaultFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QCoroTask>

#include <memory>

namespace NoteFixtures {

/// 2025-03-07 09:41:05 UTC.
inline QDateTime fixedNow()
{
    return QDateTime(QDate(2025, 3, 7), QTime(9, 41, 5), QTimeZone::utc());
}

/// The task's value, or the writer's error sentence prefixed by "!". (Waiting on a task that threw
/// before suspending never returns, so the error is caught inside a coroutine.)
template <typename T>
QCoro::Task<std::pair<std::optional<T>, QString>> attempt(QCoro::Task<T> task)
{
    try {
        T value = co_await task;
        co_return std::pair<std::optional<T>, QString> { std::move(value), QString() };
    } catch (const ObsidianWriter::WriteError &error) {
        co_return std::pair<std::optional<T>, QString> { std::nullopt, u'!' + error.text() };
    }
}

inline QString failureOf(QCoro::Task<void> task)
{
    const auto wrapped = [](QCoro::Task<void> inner) -> QCoro::Task<QString> {
        try {
            co_await inner;
        } catch (const ObsidianWriter::WriteError &error) {
            co_return error.text();
        }
        co_return QString();
    };
    return QCoro::waitFor(wrapped(std::move(task)));
}

class TestVault {
public:
    TestVault()
    {
        Settings::useIsolatedStorageForTests(dir.filePath(QStringLiteral("settings.json")));
        root = dir.filePath(QStringLiteral("Vault"));
        QDir().mkpath(root);
        index = std::make_unique<ObsidianIndex>(dir.filePath(QStringLiteral("index.sqlite3")));
        vault = std::make_unique<ObsidianVault>();
        vault->connectTo(root);
        indexer = std::make_unique<ObsidianIndexer>(*vault, [this]() -> ObsidianIndex & { return *index; }, clock);
        recall = std::make_unique<VaultRecall>(*vault, [this]() -> ObsidianIndex & { return *index; },
            VaultSpelling::least(), [] { return RecallExclusion::none(); }, [] { return fixedNow(); });
        services.vault = vault.get();
        services.indexer = indexer.get();
        services.recall = recall.get();
        services.zone = QTimeZone::utc();
        services.now = [] { return fixedNow(); };
    }

    /// A refresh a write started ends before the index goes.
    ~TestVault() { QCoro::waitFor(indexer->settled()); }
    TestVault(const TestVault &) = delete;
    TestVault &operator=(const TestVault &) = delete;

    bool write(const QString &relative, const QByteArray &text) const
    {
        return VaultFixtures::writeNote(root, relative, text);
    }
    [[nodiscard]] QByteArray read(const QString &relative) const
    {
        QFile file(root + u'/' + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    [[nodiscard]] bool exists(const QString &relative) const { return QFileInfo::exists(root + u'/' + relative); }
    /// Indexes the vault as it is now.
    bool crawl() { return ObsidianIndexer::crawl(*index, root, false, true, {}).listed.has_value(); }

    QTemporaryDir dir;
    QString root;
    ManualClock clock;
    std::unique_ptr<ObsidianIndex> index;
    std::unique_ptr<ObsidianVault> vault;
    std::unique_ptr<ObsidianIndexer> indexer;
    std::unique_ptr<VaultRecall> recall;
    ObsidianWriter::Services services;
};

} // namespace NoteFixtures
