/*
 * Checks how a Maildir tree becomes index rows and how the rows follow later changes to the files.
 * The tests lay out folders and mails on disk, refresh an index kept beside the tree, and compare
 * the returned counts or read the tables with SQL of their own. Refreshing twice with changes in
 * between shows what counts as added, renamed or removed. Separate tests cover which folders are
 * recognised, a damaged index file, and how a mail root is looked for under a home folder.
 */
#include "platform/mail/LocalMailStore.h"
#include "platform/mail/MaildirIndex.h"
#include "platform/mail/MaildirLayout.h"

#include "support/MaildirFixture.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using Mail = MaildirFixture::Mail;
using LocalMailStore::Availability;

namespace {

/// Each message's subject, label, read and deleted flags, by subject.
QStringList indexedRows(MaildirIndex &index)
{
    // The left join keeps a message without a subject in the list; an inner join would hide it.
    // Each row ends in two digits, read then deleted, so "Trashed one [Gmail]/All Mail 11" is
    // both.
    SQLite::Statement statement(index.database(),
        "SELECT s.subject, mb.url, m.read, m.deleted FROM messages m LEFT JOIN subjects s ON s.id = m.subject"
        " JOIN mailboxes mb ON mb.id = m.mailbox ORDER BY s.subject");
    QStringList rows;
    while (statement.executeStep()) {
        rows.append(QString::fromUtf8(statement.getColumn(0).getText()) + u' '
            + LocalMailStore::mailboxLabel(QString::fromUtf8(statement.getColumn(1).getText())) + u' '
            + QString::number(statement.getColumn(2).getInt()) + QString::number(statement.getColumn(3).getInt()));
    }
    return rows;
}

// The other fields keep the fixture's defaults. readingDateAndThread() counts on the default date,
// 17 July 2024 09:30.
Mail subjectMail(const QByteArray &subject)
{
    Mail mail;
    mail.subject = subject;
    return mail;
}

} // namespace

class MaildirIndexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The root is created here, but each test makes its own index, because some have to prepare
    // the tree or a broken index file first.
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        QDir().mkpath(root());
    }
    void cleanup() { m_dir.reset(); }

    void foldersOfEveryLayout()
    {
        MaildirFixture tree(root());
        tree.makeFolder(QString());
        tree.makeFolder(u"[Gmail]/All Mail"_s);
        // A leading dot marks a folder of the flat layout, where further dots separate the levels:
        // ".Archive.2024" gets the label "Archive/2024".
        tree.makeFolder(u".Archive.2024"_s);
        tree.makeFolder(u"work/INBOX"_s);
        // A hidden folder without mail folders inside; it must not turn up in the list.
        QDir().mkpath(root() + u"/.notmuch/xapian"_s);
        QDir().mkpath(m_dir->path() + u"/outside/cur"_s);
        QDir().mkpath(m_dir->path() + u"/outside/new"_s);
        // The target has both cur and new and would pass as a mail folder, so its absence from the
        // list shows that links are not followed.
        QVERIFY(QFile::link(m_dir->path() + u"/outside"_s, root() + u"/linked"_s));

        QStringList labels;
        for (const MaildirLayout::Folder &folder : MaildirLayout::folders(root()))
            labels.append(folder.label + u'=' + folder.relativePath);
        // The root itself comes first as INBOX with an empty path. The comparison covers the order
        // as well as the names.
        QCOMPARE(labels, (QStringList { u"INBOX="_s, u"Archive/2024=.Archive.2024"_s,
                             u"[Gmail]/All Mail=[Gmail]/All Mail"_s, u"work/INBOX=work/INBOX"_s }));
    }

    void refreshFollowsTheTree()
    {
        MaildirFixture tree(root());
        tree.add(QString(), u"100.a"_s, subjectMail("Read one"), u"S"_s);
        tree.add(QString(), u"101.a"_s, subjectMail("Unread one"), QString(), true);
        tree.add(u"[Gmail]/All Mail"_s, u"102.a"_s, subjectMail("Trashed one"), u"ST"_s);
        tree.add(u".Archive"_s, u"103.a"_s, subjectMail("Moved one"), u"S"_s);
        // The length is given because the text begins with a NUL byte, where a plain C string
        // would end.
        tree.add(QString(), u"104.a"_s, QByteArray("\x00\x01 not a message", 17));
        QDir().mkpath(root() + u"/cur/105.a:2,S"_s); // a folder where a file should be: passed over

        MaildirIndex index(indexPath(), root());
        MaildirIndex::RefreshCounts counts = index.refresh();
        // Four proper mails and the junk file make five. Whether the junk is indexed or skipped is
        // left open; the folder named like a mail is in neither count.
        QCOMPARE(counts.added + counts.skipped, 5);
        QVERIFY(indexedRows(index).contains(u"Moved one Archive 10"_s));
        QVERIFY(indexedRows(index).contains(u"Read one INBOX 10"_s));
        QVERIFY(indexedRows(index).contains(u"Trashed one [Gmail]/All Mail 11"_s));
        QVERIFY(indexedRows(index).contains(u"Unread one INBOX 00"_s));
        // With nothing changed on disk, a second refresh must leave the rows alone.
        counts = index.refresh();
        QCOMPARE(counts.added + counts.removed + counts.renamed, 0);

        // A flag change renames, a removal drops, a move between folders re-adds.
        QVERIFY(QFile::rename(root() + u"/new/101.a"_s, root() + u"/cur/101.a:2,S"_s));
        QVERIFY(QFile::remove(root() + u"/cur/100.a:2,S"_s));
        QDir().mkpath(root() + u"/.Later/cur"_s);
        QDir().mkpath(root() + u"/.Later/new"_s);
        QVERIFY(QFile::rename(root() + u"/.Archive/cur/103.a:2,S"_s, root() + u"/.Later/cur/103.a:2,S"_s));
        counts = index.refresh();
        QCOMPARE(counts.renamed, 1);
        // One is the deleted 100.a, the other 103.a leaving .Archive. The same 103.a is the one
        // added, in .Later.
        QCOMPARE(counts.removed, 2);
        QCOMPARE(counts.added, 1);
        QStringList rows = indexedRows(index);
        // Keeps just the messages touched above. "Read" stays in the filter so that a row left
        // over from the deleted mail would show up and fail the comparison.
        rows.removeIf([](const QString &row) { return !row.startsWith(u"Moved"_s) && !row.startsWith(u"Unread"_s)
                                                    && !row.startsWith(u"Read"_s); });
        QCOMPARE(rows, (QStringList { u"Moved one Later 10"_s, u"Unread one INBOX 10"_s }));

        // Nothing in the tree was written.
        QCOMPARE(QDir(root() + u"/tmp"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void readingDateAndThread()
    {
        MaildirFixture tree(root());
        Mail first = subjectMail("Plan");
        first.messageId = "root@example.com";
        // Each mail server puts its line on top, so the first one is the last hop. Its time, 18
        // July 08:00, has to win over the older line and over the mail's own date of 17 July.
        first.headers = { "Received: from mx.example.com by mail.example.com; Thu, 18 Jul 2024 08:00:00 +0000",
            "Received: from a.example.com by mx.example.com; Wed, 17 Jul 2024 23:00:00 +0000" };
        Mail reply = subjectMail("Re: Plan");
        // Names the message id of the first mail, which is what puts both into one conversation.
        reply.headers = { "In-Reply-To: <root@example.com>" };
        Mail undated = subjectMail("No date");
        undated.date = QDateTime();
        tree.add(QString(), u"1.a"_s, first);
        tree.add(QString(), u"2.a"_s, reply);
        tree.add(QString(), u"3.a"_s, undated);
        QFile undatedFile(root() + u"/cur/3.a:2,S"_s);
        // setFileTime() works only on an open file. The time has to be set before the refresh,
        // which falls back on it for a mail without a date.
        QVERIFY(undatedFile.open(QIODevice::ReadWrite));
        const QDateTime mtime(QDate(2023, 1, 2), QTime(3, 4), QTimeZone::utc());
        QVERIFY(undatedFile.setFileTime(mtime, QFileDevice::FileModificationTime));
        undatedFile.close();

        MaildirIndex index(indexPath(), root());
        (void)index.refresh();
        // Sorted by unique name, so the positions 0, 1 and 2 are the files 1.a, 2.a and 3.a.
        SQLite::Statement statement(index.database(),
            "SELECT s.subject, m.date_received, m.conversation_id FROM messages m JOIN subjects s ON s.id = m.subject"
            " ORDER BY m.unique_name");
        QList<qint64> dates;
        QList<qint64> threads;
        while (statement.executeStep()) {
            dates.append(statement.getColumn(1).getInt64());
            threads.append(statement.getColumn(2).getInt64());
        }
        QCOMPARE(dates, (QList<qint64> { QDateTime(QDate(2024, 7, 18), QTime(8, 0), QTimeZone::utc()).toSecsSinceEpoch(),
                            QDateTime(QDate(2024, 7, 17), QTime(9, 30), QTimeZone::utc()).toSecsSinceEpoch(),
                            mtime.toSecsSinceEpoch() }));
        QCOMPARE(threads.at(0), threads.at(1));
        QVERIFY(threads.at(2) != threads.at(0));
    }

    void corruptIndexIsSetAsideAndRebuilt()
    {
        MaildirFixture tree(root());
        tree.add(QString(), u"1.a"_s, subjectMail("Kept"));
        QFile broken(indexPath());
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // A run of one letter is no SQLite header, so the file exists but cannot be opened as a
        // database.
        broken.write(QByteArray(4096, 'z'));
        broken.close();

        MaildirIndex index(indexPath(), root());
        // Registered after the index is constructed but before refresh(), which is where the file
        // is opened and the warning given. The test also fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"mail index did not open, set aside"_s));
        QCOMPARE(index.refresh().added, 1);
        QCOMPARE(indexedRows(index), QStringList { u"Kept INBOX 10"_s });
        // The damaged file is kept under a new name and not deleted, and exactly one such copy is
        // made.
        const QStringList aside = QDir(m_dir->path()).entryList({ u"mail-index.sqlite.broken-*"_s });
        QCOMPARE(aside.size(), 1);
        // The rebuilt index holds mail data, so neither the group nor others may read it.
        QCOMPARE(QFileInfo(indexPath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
    }

    // The layout column lists folders to create as "path:kind", separated by commas: "root" makes
    // the folder itself a Maildir, "sub" puts one inside it, and any other kind leaves it empty.
    void availability_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root is a Maildir") << u"Maildir:root"_s << QString() << u"ready ~/Maildir"_s;
        QTest::newRow("a direct sub-folder is one") << u"Mail:sub"_s << QString() << u"ready ~/Mail"_s;
        // Mail exists and ends the search although it holds no mail folder. The usable .mail after
        // it is not tried, so the answer is "not".
        QTest::newRow("first default that exists wins") << u"Mail:none,.mail:root"_s << QString() << u"not"_s;
        QTest::newRow("configured with a tilde") << u"elsewhere/box:root"_s << u"~/elsewhere/box"_s
                                                 << u"ready ~/elsewhere/box"_s;
        QTest::newRow("configured but missing") << QString() << u"~/nothing"_s << u"not"_s;
        QTest::newRow("nothing at all") << QString() << QString() << u"not"_s;
    }
    void availability()
    {
        QFETCH(QString, layout);
        QFETCH(QString, configured);
        QFETCH(QString, expected);
        const QString home = m_dir->path() + u"/home"_s;
        for (const QString &item : layout.split(u',', Qt::SkipEmptyParts)) {
            const QString folder = home + u'/' + item.section(u':', 0, 0);
            const QString kind = item.section(u':', 1);
            QDir().mkpath(folder);
            if (kind == u"root"_s)
                MaildirFixture(folder).makeFolder(QString());
            else if (kind == u"sub"_s)
                MaildirFixture(folder).makeFolder(u"INBOX"_s);
        }
        const Availability found = LocalMailStore::availability(home, configured);
        // The home is a temporary path that differs on each run, so it is shortened to a tilde
        // before comparing.
        const QString described = found.kind == Availability::Kind::ready ? u"ready "_s + QString(found.root).replace(home, u"~"_s)
            : found.kind == Availability::Kind::accessDenied        ? u"denied"_s
                                                                    : u"not"_s;
        QCOMPARE(described, expected);
    }

    // A folder that exists but may not be listed has to be told apart from one that is not there,
    // so the answer is accessDenied.
    void refusedListingIsDenied()
    {
        if (::geteuid() == 0)
            QSKIP("permissions do not refuse a listing to root");
        const QString home = m_dir->path() + u"/home"_s;
        MaildirFixture(home + u"/Maildir"_s).makeFolder(u"INBOX"_s);
        // Without the read and execute bits the owner can neither list the folder nor enter it.
        QFile::setPermissions(home + u"/Maildir"_s, QFileDevice::WriteOwner);
        // A guard, because a failing QCOMPARE returns early. Without the bits restored, the
        // temporary directory could not be cleared away.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(home + u"/Maildir"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        QCOMPARE(LocalMailStore::availability(home, QString()), Availability::accessDenied());
    }

private:
    [[nodiscard]] QString root() const { return m_dir->path() + u"/Maildir"_s; }
    // Next to the root and not inside it, so the index files never appear in the mail tree being
    // scanned.
    [[nodiscard]] QString indexPath() const { return m_dir->path() + u"/mail-index.sqlite"_s; }

    std::optional<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(MaildirIndexTest)
#include "maildirindextest.moc"
