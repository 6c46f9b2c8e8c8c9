// The folder-backed private cloud database and the unavailable default.
#include "platform/cloud/FolderCloudDatabase.h"

#include "base/async/Outcome.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs a task to its end, with an event loop turning meanwhile, and hands back its value or its
// exception as an Outcome. Tests can then check a failure through errorOf instead of catching it
// themselves.
template <typename T> Outcome<T> attempt(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

// The stored exception has to be rethrown to learn its type. One that is not a CloudError passes
// through and fails the test; a success gives nullopt.
template <typename T> std::optional<CloudError::Code> errorOf(const Outcome<T> &outcome)
{
    try {
        if (outcome.error())
            std::rethrow_exception(outcome.error());
    } catch (const CloudError &error) {
        return error.code();
    }
    return std::nullopt;
}

// The order is stored as a date that many seconds after the epoch, so sorting by date sorts by the
// number.
CloudRecord note(const QString &name, qint64 order)
{
    CloudRecord record;
    record.recordType = u"Note"_s;
    record.recordName = name;
    record.set(u"order"_s, QDateTime::fromSecsSinceEpoch(order, Qt::UTC));
    return record;
}

// Keeps the order of the matches, so comparing the list also checks the sorting.
QStringList names(const QList<CloudRecordResult> &matches)
{
    QStringList list;
    for (const CloudRecordResult &match : matches)
        list.append(match.recordName);
    return list;
}

} // namespace

// Each test uses a subfolder of its own in the shared temporary directory, so records of one do
// not turn up in another's queries.
class CloudFolderDatabaseTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void recordsRoundTripAndSavesReplaceEveryField()
    {
        FolderCloudDatabase db(m_dir.filePath(u"roundtrip"_s));
        QCOMPARE(attempt(db.accountStatus()).value(), CloudAccountStatus::available);
        QVERIFY(attempt(db.userRecordName()).value().has_value());

        CloudRecord record;
        record.recordType = u"ChatSession"_s;
        record.recordName = u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s;
        record.set(u"text"_s, u"héllo \"quoted\"\n"_s);
        // This is 2^53 + 1, which a double cannot hold: stored as a floating-point JSON number it
        // would come back as 9007199254740992.
        record.set(u"big"_s, qint64(9007199254740993));
        record.set(u"ratio"_s, 0.25);
        // The 123 milliseconds at the end must survive; a format with whole seconds would lose
        // them.
        record.set(u"when"_s, QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC));
        // The length is given because the leading zero byte would otherwise end the string at
        // once.
        record.set(u"bytes"_s, QByteArray("\x00\xff", 2));
        record.set(u"list"_s, QStringList { u"a"_s, u"b"_s });
        record.set(u"project_id"_s, u"p"_s);
        // Errors are reported on two levels: value() covers the call as a whole, and each result
        // carries the error of its own record.
        const QList<CloudRecordResult> saved = attempt(db.saveRecords({ record })).value();
        QCOMPARE(saved.size(), 1);
        QVERIFY(!saved.first().error);
        QCOMPARE(attempt(db.fetchRecord(record.recordName)).value(), record);

        // Saving under the same name must replace the stored record. If fields were merged, the
        // old project_id would still be there.
        record.set(u"project_id"_s, std::nullopt);
        QVERIFY(!attempt(db.saveRecords({ record })).value().first().error);
        const CloudRecord back = attempt(db.fetchRecord(record.recordName)).value();
        QVERIFY(!back.fields.contains(u"project_id"_s));
        QCOMPARE(back.text(u"project_id"_s), std::nullopt);
        // A field of another type reads as absent; it is not converted.
        QCOMPARE(back.integer(u"text"_s), std::nullopt);
    }

    void missingRecordsAndBadNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << u"nothing-here"_s << int(CloudError::Code::unknownItem);
        QTest::newRow("parent") << u"../outside"_s << int(CloudError::Code::invalidArguments);
        QTest::newRow("separator") << u"a/b"_s << int(CloudError::Code::invalidArguments);
        QTest::newRow("hidden") << u".hidden"_s << int(CloudError::Code::invalidArguments);
        QTest::newRow("empty") << QString() << int(CloudError::Code::invalidArguments);
        QTest::newRow("link leading out") << u"linked"_s << int(CloudError::Code::invalidArguments);
    }
    void missingRecordsAndBadNames()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        const QString root = m_dir.filePath(u"names"_s);
        FolderCloudDatabase db(root);
        // The folder must exist before the link below can be made in it, as nothing has been saved
        // yet.
        QVERIFY(QDir().mkpath(root));
        QFile outside(m_dir.filePath(u"outside.record.json"_s));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        // The target is a valid record with the matching name, so a fetch that followed the link
        // would succeed instead of failing on its content.
        outside.write(FolderCloudDatabase::encode(note(u"linked"_s, 1)));
        outside.close();
        // From the second row on the link is already there and this call fails, which does no
        // harm: the earlier link serves.
        QFile::link(outside.fileName(), root + u"/linked.record.json"_s);

        QCOMPARE(errorOf(attempt(db.fetchRecord(name))), std::optional(CloudError::Code(code)));
        // Fetch and delete come before the save, since saving "nothing-here" could create the very
        // record that the "missing" row expects to be absent.
        QCOMPARE(errorOf(attempt(db.deleteRecord(name))), std::optional(CloudError::Code(code)));
        CloudRecord record = note(name, 1);
        const QList<CloudRecordResult> saved = attempt(db.saveRecords({ record })).value();
        // A bad name is refused in the record's own result, while the call itself succeeds. The
        // "missing" row has a valid name, so no error is expected of it here.
        if (code == int(CloudError::Code::invalidArguments))
            QCOMPARE(saved.first().error, std::optional(CloudError::Code::invalidArguments));
        QVERIFY(!QFile::exists(m_dir.filePath(u"outside"_s)));
        QCOMPARE(outside.size(), FolderCloudDatabase::encode(note(u"linked"_s, 1)).size());
    }

    void queriesSortAndContinueWhileRecordsGo()
    {
        FolderCloudDatabase db(m_dir.filePath(u"query"_s));
        QList<CloudRecord> records;
        for (int i = 0; i < 7; ++i)
            records.append(note(u"n%1"_s.arg(i), 100 + i));
        // With order 500 this record would lead the descending result if the query did not filter
        // by type.
        CloudRecord other = note(u"other"_s, 500);
        other.recordType = u"Else"_s;
        records.append(other);
        QVERIFY(attempt(db.saveRecords(records)).has_value());
        // The file has the suffix of a record but does not parse; queries must pass over it
        // instead of failing.
        QFile junk(m_dir.filePath(u"query/junk.record.json"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not json");
        junk.close();

        const CloudQuery query { u"Note"_s, u"order"_s, true };
        CloudQueryPage page = attempt(db.query(query, 3)).value();
        QCOMPARE(names(page.matches), (QStringList { u"n6"_s, u"n5"_s, u"n4"_s }));
        QVERIFY(page.cursor);
        // Deleting what was returned does not make the next page skip anything.
        for (const QString &name : names(page.matches))
            QVERIFY(attempt(db.deleteRecord(name)).has_value());
        // Four records are left, n3 to n0. A cursor that merely counted three returned records
        // would skip n3, n2 and n1 and give only n0.
        page = attempt(db.queryMore(*page.cursor, 3)).value();
        QCOMPARE(names(page.matches), (QStringList { u"n3"_s, u"n2"_s, u"n1"_s }));
        page = attempt(db.queryMore(*page.cursor, 3)).value();
        QCOMPARE(names(page.matches), QStringList { u"n0"_s });
        // The last page held the one remaining record, so there is nothing to continue from.
        QVERIFY(!page.cursor);

        // Only n6, n5 and n4 were deleted; the later pages were just read, so four records remain,
        // fewer than the limit of 10.
        const CloudQueryPage ascending = attempt(db.query(CloudQuery { u"Note"_s, u"order"_s, false }, 10)).value();
        QCOMPARE(names(ascending.matches), (QStringList { u"n0"_s, u"n1"_s, u"n2"_s, u"n3"_s }));
    }

    void unavailableDatabaseRefusesEverything()
    {
        UnavailableCloudDatabase db;
        // The status is a normal answer even without an account; the operations below fail
        // instead.
        QCOMPARE(attempt(db.accountStatus()).value(), CloudAccountStatus::noAccount);
        const auto refused = std::optional(CloudError::Code::notAuthenticated);
        // Here the whole call fails, unlike the folder database, which reports a bad name per
        // record.
        QCOMPARE(errorOf(attempt(db.saveRecords({ note(u"a"_s, 1) }))), refused);
        QCOMPARE(errorOf(attempt(db.fetchRecord(u"a"_s))), refused);
        QCOMPARE(errorOf(attempt(db.deleteRecord(u"a"_s))), refused);
        QCOMPARE(errorOf(attempt(db.query(CloudQuery { u"Note"_s, std::nullopt, true }, 1))), refused);

        // One account object is refreshed against both databases, so its availability must follow
        // the latest refresh and not stick to the first.
        CloudAccount account;
        attempt(account.refresh(db)).value();
        QVERIFY(!account.isAvailable());
        FolderCloudDatabase folder(m_dir.filePath(u"account"_s));
        attempt(account.refresh(folder)).value();
        QVERIFY(account.isAvailable());
    }
};

QTEST_GUILESS_MAIN(CloudFolderDatabaseTest)
#include "cloudfolderdatabasetest.moc"
