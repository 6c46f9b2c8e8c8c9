// A private cloud database kept as files in a folder (a synced folder, or a test's).
#pragma once

#include "platform/cloud/CloudDatabase.h"

#include <QtCore/QDir>

/// @brief Records as JSON files in one folder, one file per record name, written atomically.
///
/// A record name must be one plain file name (no separators, not starting with "."); the resolved
/// path must stay inside the folder, symbolic links included. Anything else fails with
/// CloudError::Code::invalidArguments. A file that does not read as a record is a match with an
/// error in queries and is never overwritten by a query. The account is available as long as the
/// folder exists or can be made.
class FolderCloudDatabase final : public CloudDatabase {
public:
    /// `userRecordName` is what userRecordName() answers.
    explicit FolderCloudDatabase(QString root, QString userRecordName = QStringLiteral("_folder_user"));

    [[nodiscard]] QString root() const { return m_root; }

    QCoro::Task<CloudAccountStatus> accountStatus() override;
    QCoro::Task<std::optional<QString>> userRecordName() override;
    QCoro::Task<QList<CloudRecordResult>> saveRecords(QList<CloudRecord> records) override;
    QCoro::Task<CloudRecord> fetchRecord(QString recordName) override;
    QCoro::Task<void> deleteRecord(QString recordName) override;
    QCoro::Task<CloudQueryPage> query(CloudQuery query, int limit) override;
    QCoro::Task<CloudQueryPage> queryMore(CloudQueryCursor cursor, int limit) override;

    /// The JSON text of a record as stored in its file, and back (none when it is not a record).
    [[nodiscard]] static QByteArray encode(const CloudRecord &record);
    [[nodiscard]] static std::optional<CloudRecord> decode(const QByteArray &json);

private:
    /// The file of a record name; throws invalidArguments for a name that is not one plain component
    /// or resolves outside the folder.
    [[nodiscard]] QString pathFor(const QString &recordName) const;
    [[nodiscard]] bool ensureRoot() const;
    void saveOne(const CloudRecord &record) const;
    [[nodiscard]] CloudRecord readOne(const QString &recordName) const;
    [[nodiscard]] CloudQueryPage page(const QString &recordType, QStringList names, int limit) const;

    QString m_root;
    QString m_userRecordName;
};
