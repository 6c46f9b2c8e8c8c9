/*
 * Checks searching and reading over a Maildir tree that has been taken into an SQLite index. A
 * test writes mail files with the fixture, refreshes the index, parses a query text against a
 * fixed "now" and compares the subjects, rows or error that come back. Without a refresh the index
 * knows nothing of the files, so the order is tree, refresh, search. Some tests then change the
 * files or the database behind the index to see how the store answers.
 */
#include "platform/mail/LocalMailStore.h"
#include "platform/mail/MaildirIndex.h"

#include "support/MaildirFixture.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Mail = MaildirFixture::Mail;

namespace {

// A fixed clock keeps relative ages such as newer_than:3d from depending on the day the test runs.
const QDateTime storeTestNow(QDate(2024, 7, 20), QTime(12, 0), QTimeZone::utc());

// The mails share the time 09:30 UTC and differ by day of July 2024, so the day alone sets their
// order.
Mail storeMail(const QByteArray &subject, int day, const QByteArray &body, const QString &from = u"Ada Lovelace <ada@example.com>"_s)
{
    Mail mail;
    mail.subject = subject;
    mail.from = from;
    mail.date = QDateTime(QDate(2024, 7, day), QTime(9, 30), QTimeZone::utc());
    mail.body = body;
    return mail;
}

// Keeps the order of the result, so comparing the joined text checks the sorting along with the
// matches.
QString subjects(const LocalMailStore::SearchResult &result)
{
    QStringList out;
    for (const MailText::MailMessage &message : result.messages)
        out.append(message.subject);
    return out.join(u'|');
}

} // namespace

class LocalMailStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each table row too, so a row never sees the tree of another. The root folder
    // does not exist yet; fillStandardTree() or the test's own fixture creates it.
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_index = std::make_unique<MaildirIndex>(m_dir->path() + u"/mail-index.sqlite"_s, root());
    }
    // The index goes first because its database file lies inside the directory that is then
    // deleted.
    void cleanup()
    {
        m_index.reset();
        m_dir.reset();
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // Lunch (18 July) has the word only in its body, Quarterly budget (17 July) in its
        // subject. "Deleted budget" matches as well but is flagged as trashed and stays out.
        QTest::newRow("subject match and body-only match, newest first")
            << u"budget"_s << u"Lunch|Quarterly budget"_s;
        // Quarterly budget gets in by "budget" in its subject alone. Lunch has neither word in its
        // subject, but both are in its body.
        QTest::newRow("two terms: any in the subject, every one in a body")
            << u"budget friday"_s << u"Lunch|Quarterly budget"_s;
        // "friday" is in the body of Lunch and "holiday" nowhere, so the body rule fails, and no
        // subject has either word.
        QTest::newRow("two terms, one only in a body: not found") << u"friday holiday"_s << QString();
        QTest::newRow("sender name or address") << u"from:grace"_s << u"Lunch"_s;
        QTest::newRow("recipient") << u"to:team@"_s << u"100% done"_s;
        // As a wildcard the percent sign would also let "1000 done" through.
        QTest::newRow("percent is no wildcard") << u"subject:100%"_s << u"100% done"_s;
        // As a wildcard the underscore would match any one character, and so find both "100% done"
        // and "1000 done".
        QTest::newRow("underscore is no wildcard") << u"subject:1_0"_s << QString();
        QTest::newRow("quoted phrase matches its inner text") << u"\"board meeting\""_s << u"Board meeting notes"_s;
        QTest::newRow("attachment") << u"has:attachment"_s << u"Quarterly budget"_s;
        QTest::newRow("unread") << u"is:unread"_s << u"Unread note"_s;
        // Three days before 20 July 12:00 is 17 July 12:00. Quarterly budget, from 09:30 on the
        // 17th, just misses it; the mails of the 18th and 19th are in.
        QTest::newRow("age") << u"newer_than:3d"_s << u"Unread note|Lunch"_s;
        QTest::newRow("encoded subject reads decoded") << u"subject:Grüße"_s << u"Grüße aus Köln"_s;
        QTest::newRow("deleted never found") << u"subject:Deleted"_s << QString();
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        fillStandardTree();
        const LocalMailStore::SearchResult result
            = LocalMailStore::search(*m_index, LocalMailStore::parseQuery(query, 15, storeTestNow), QTimeZone::utc());
        QCOMPARE(subjects(result), expected);
        // This is the newest mail of the whole store, not of the result: it is 19 July even in the
        // rows that find nothing.
        QCOMPARE(result.storeNewest, QDateTime(QDate(2024, 7, 19), QTime(9, 30), QTimeZone::utc()));
        // The tree holds eight mails, few enough for the body scan to get through.
        QVERIFY(!result.bodyScanTruncated);
    }

    // Terms past the bounds are dropped and long ones cut, so SQLite never refuses the statement
    // (a pattern too complex, an expression tree too deep).
    void outsizedQueriesStillSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QStringList many { u"budget"_s };
        for (int i = 0; i < 5000; ++i)
            many.append(u"w"_s + QString::number(i));
        // "budget" comes first and so survives the cut. Quarterly budget needs only that one word
        // in its subject; Lunch drops out, because its body would need every kept term and has no
        // "w0".
        QTest::newRow("5,000 terms: the first ones count") << many.join(u' ') << u"Quarterly budget"_s;
        QTest::newRow("a 200 KB term") << QString(200'000, u'x') << QString();
        QTest::newRow("a 200 KB sender") << u"from:"_s + QString(200'000, u'x') << QString();
        // The percent signs must stay plain characters even when the term is cut. Taken as
        // wildcards they would match every subject.
        QTest::newRow("a 200 KB subject") << u"subject:"_s + QString(200'000, u'%') << QString();
        QTest::newRow("a 200 KB recipient") << u"to:"_s + QString(200'000, u'y') << QString();
    }
    void outsizedQueriesStillSearch()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        fillStandardTree();
        // Caught here so that a refused statement shows its own description in the failure and not
        // just an unexpected exception.
        try {
            const LocalMailStore::SearchResult result = LocalMailStore::search(
                *m_index, LocalMailStore::parseQuery(query, 15, storeTestNow), QTimeZone::utc());
            QCOMPARE(subjects(result), expected);
        } catch (const LocalMailStore::StoreError &error) {
            QFAIL(qPrintable(error.description()));
        }
    }

    void aFailedSearchSpeaksForItself()
    {
        fillStandardTree();
        // A damaged index: the statement cannot be prepared.
        QVERIFY(LocalMailStore::search(*m_index, LocalMailStore::parseQuery(u"budget"_s, 15, storeTestNow)).messages.size() > 0);
        // The search just before has succeeded on the same index, so the failure that follows can
        // only come from the dropped table.
        m_index->database().exec("DROP TABLE subjects");
        try {
            (void)LocalMailStore::search(*m_index, LocalMailStore::parseQuery(u"budget"_s, 15, storeTestNow));
            // QFAIL records the failure and returns; it does not throw, so the handler below
            // cannot swallow it.
            QFAIL("the search did not fail");
        } catch (const LocalMailStore::StoreError &error) {
            QCOMPARE(error.kind(), LocalMailStore::StoreError::Kind::searchFailed);
            QCOMPARE(error.description(),
                u"Couldn't search the local mail. Try again with fewer or shorter search words."_s);
        }
    }

    // Lunch comes first as the newer mail. Its row shows the date in the zone passed to the
    // search, and the snippet drops the leading spaces and shrinks the two blank lines of the body
    // to one.
    void searchRowsAndSnippets()
    {
        fillStandardTree();
        const LocalMailStore::SearchResult result
            = LocalMailStore::search(*m_index, LocalMailStore::parseQuery(u"budget"_s, 15, storeTestNow), QTimeZone::utc());
        QCOMPARE(result.messages.size(), 2);
        const MailText::MailMessage &lunch = result.messages.at(0);
        QCOMPARE(lunch.from, u"Grace Hopper <grace@example.com>"_s);
        QCOMPARE(lunch.date, u"Thu, 18 Jul 2024 09:30"_s);
        QCOMPARE(lunch.labels, QStringList { u"[Gmail]/All Mail"_s });
        QCOMPARE(lunch.snippet, u"The budget meeting moved to Friday.\n\nSee you there."_s);
        QCOMPARE(result.messages.at(1).snippet, QString()); // found by the SQL, not the scan
        QCOMPARE(result.messages.at(1).from, u"ada@example.com"_s);
    }

    // The header ends in an empty pair of angle brackets; the row has to show the bare name
    // without them.
    void aSenderWithoutAddressShowsItsName()
    {
        MaildirFixture tree(root());
        tree.add(QString(), u"1.a"_s, storeMail("Undeliverable: budget", 17, "Delivery failed.", u"MAILER DAEMON <>"_s));
        (void)m_index->refresh();
        const LocalMailStore::SearchResult result
            = LocalMailStore::search(*m_index, LocalMailStore::parseQuery(u"undeliverable"_s, 15, storeTestNow), QTimeZone::utc());
        QCOMPARE(result.messages.size(), 1);
        QCOMPARE(result.messages.at(0).from, u"MAILER DAEMON"_s);
    }

    // The flag tells whether an older match may have been missed. With the limit of 5, "needle"
    // fills the result from the newest mails and nothing is left open. "thread" gives only three,
    // so the unscanned rest could hold more.
    void scanTruncation_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("found");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("five found, all newer than the scan's oldest") << u"needle"_s << 5 << false;
        QTest::newRow("three found") << u"thread"_s << 3 << true;
    }
    void scanTruncation()
    {
        QFETCH(QString, term);
        QFETCH(int, found);
        QFETCH(bool, truncated);
        MaildirFixture tree(root());
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
        // 405 mails lie one hour apart, the last one newest. "needle" is in the ten newest (395 to
        // 404), "thread" in 300 to 302. The scan thus has to reach back to the 105th newest mail
        // to find all three, and still stop before the oldest.
        for (int i = 0; i < 405; ++i) {
            Mail mail;
            mail.subject = "Filler " + QByteArray::number(i);
            mail.date = start.addSecs(3600LL * i);
            mail.body = i >= 395 ? "a needle here" : (i >= 300 && i < 303 ? "a thread here" : "hay");
            tree.add(QString(), u"f"_s + QString::number(i), mail);
        }
        (void)m_index->refresh();
        const LocalMailStore::SearchResult result
            = LocalMailStore::search(*m_index, LocalMailStore::parseQuery(term, 5, storeTestNow), QTimeZone::utc());
        QCOMPARE(result.messages.size(), found);
        QCOMPARE(result.bodyScanTruncated, truncated);
    }

    void readMessage()
    {
        fillStandardTree();
        // Search hides this trashed mail, but reading it by its id still works.
        const QString id = idOf("Deleted budget");
        const MailText::MailMessage message = LocalMailStore::readMessage(*m_index, id, QTimeZone::utc());
        QCOMPARE(message.subject, u"Deleted budget"_s);
        QCOMPARE(message.body, std::optional<QString>(u"Old budget numbers."_s));

        // Renamed by a flag change after the refresh: found by its unique name.
        const QString lunch = idOf("Lunch");
        // The index still holds the name with the flags "S". Only the part before the colon,
        // "2.a", is unchanged, and the file has to be found by that.
        QVERIFY(QFile::rename(root() + u"/[Gmail]/All Mail/cur/2.a:2,S"_s, root() + u"/[Gmail]/All Mail/cur/2.a:2,RS"_s));
        QVERIFY(LocalMailStore::readMessage(*m_index, lunch).body->startsWith(u"The budget meeting"_s));
    }

    // "Lunch" in the id column is not an id but a marker: the test swaps it for the real number,
    // which is known only after the tree is indexed. The second column names what is done to the
    // files before the read.
    void readMessageRefuses_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("change");
        QTest::newRow("no number") << u"abc"_s << QString();
        QTest::newRow("not indexed") << u"99999"_s << QString();
        QTest::newRow("file gone") << u"Lunch"_s << u"remove"_s;
        QTest::newRow("folder outside the root") << u"Lunch"_s << u"escape"_s;
    }
    void readMessageRefuses()
    {
        QFETCH(QString, id);
        QFETCH(QString, change);
        fillStandardTree();
        QString asked = id;
        if (id == u"Lunch"_s)
            asked = idOf("Lunch");
        if (change == u"remove"_s)
            QVERIFY(QFile::remove(root() + u"/[Gmail]/All Mail/cur/2.a:2,S"_s));
        if (change == u"escape"_s) {
            // The same file outside the root: a tampered index must not reach it.
            QDir().mkpath(m_dir->path() + u"/outside/cur"_s);
            // The file is really there at the outside path, so a refusal comes from the folder's
            // position and not from a missing file.
            QVERIFY(QFile::copy(root() + u"/[Gmail]/All Mail/cur/2.a:2,S"_s, m_dir->path() + u"/outside/cur/2.a:2,S"_s));
            // Relative to the root, "../outside" is the folder just made next to it. The pattern
            // picks only the mailbox that holds Lunch.
            m_index->database().exec("UPDATE mailboxes SET path = '../outside' WHERE url LIKE '%Gmail%'");
        }
        try {
            (void)LocalMailStore::readMessage(*m_index, asked);
            QFAIL("the message was read");
        } catch (const LocalMailStore::StoreError &error) {
            // All four rows end in the same kind and wording, with the id repeated as it was
            // asked, so "abc" is named in the text just like a real number.
            QCOMPARE(error.kind(), LocalMailStore::StoreError::Kind::messageNotFound);
            QCOMPARE(error.description(), u"Message "_s + asked
                    + u" is in the mail index but its file is missing — your mail client may be mid-sync."_s);
        }
    }

    // The first two checks run on an index that was never refreshed, over a root that does not
    // exist: no date comes back and nothing is thrown.
    void vocabularyAndEmptyStore()
    {
        QCOMPARE(LocalMailStore::newestReceived(*m_index), std::nullopt);
        QCOMPARE(LocalMailStore::search(*m_index, LocalMailStore::parseQuery(u"x"_s, 5, storeTestNow)).storeNewest,
            std::nullopt);
        fillStandardTree();
        const QStringList words = LocalMailStore::vocabulary(*m_index);
        // One word of each sort: a sender's address, a sender's name, a recipient's address and a
        // subject.
        for (const QString &word : { u"ada@example.com"_s, u"Grace Hopper"_s, u"team@example.com"_s, u"Lunch"_s })
            QVERIFY2(words.contains(word), qPrintable(word));
    }

private:
    [[nodiscard]] QString root() const { return m_dir->path() + u"/Maildir"_s; }

    // The search table counts on these exact mails, one per day between 10 and 19 July. Adding
    // one, or changing a subject, body or day, can change the expected lists, and a mail newer
    // than the 19th also changes storeNewest. The closing refresh is part of the job, since
    // callers search at once.
    void fillStandardTree()
    {
        MaildirFixture tree(root());
        Mail budget = storeMail("Quarterly budget", 17, "Numbers are attached.\r\n", u"ada@example.com"_s);
        budget.contentType = "multipart/mixed; boundary=\"m\"";
        // Replaces the plain body given above. The boundary "m" has to be the one named in the
        // content type, or the parts would not be told apart and has:attachment would find
        // nothing.
        budget.body = MaildirFixture::multipart("m",
            { MaildirFixture::part({ "Content-Type: text/plain" }, "Numbers are attached."),
                MaildirFixture::part({ "Content-Type: application/pdf", "Content-Disposition: attachment; filename=q3.pdf",
                                         "Content-Transfer-Encoding: base64" },
                    "JVBERi0xLjQK") });
        tree.add(QString(), u"1.a"_s, budget);
        tree.add(u"[Gmail]/All Mail"_s, u"2.a"_s,
            storeMail("Lunch", 18, "  The budget meeting moved to Friday.\r\n\r\n\r\nSee you there.\r\n",
                u"Grace Hopper <grace@example.com>"_s));
        Mail done = storeMail("100% done", 16, "Progress report.");
        done.to = u"Team <team@example.com>"_s;
        tree.add(QString(), u"3.a"_s, done);
        tree.add(QString(), u"4.a"_s, storeMail("1000 done", 15, "Another report."));
        // S marks the mail as seen and T as trashed. The T is what keeps it out of every search
        // row.
        tree.add(QString(), u"5.a"_s, storeMail("Deleted budget", 14, "Old budget numbers."), u"ST"_s);
        // No flags, and delivered as new: the only mail in the tree that is:unread may find.
        tree.add(QString(), u"6.a"_s, storeMail("Unread note", 19, "Read me."), QString(), true);
        tree.add(u".Archive"_s, u"7.a"_s, storeMail("Board meeting notes", 12, "Minutes."));
        Mail encoded = storeMail("=?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=", 10, "Hallo.");
        tree.add(QString(), u"8.a"_s, encoded);
        (void)m_index->refresh();
    }

    // Reads the number straight from the tables, so the read tests do not depend on search. The
    // result is empty when no mail has the subject; the subjects in the standard tree are unique,
    // so the first row is the one meant.
    QString idOf(const QByteArray &subject)
    {
        SQLite::Statement statement(m_index->database(),
            "SELECT m.id FROM messages m JOIN subjects s ON s.id = m.subject WHERE s.subject = ?");
        statement.bind(1, subject.toStdString());
        return statement.executeStep() ? QString::number(statement.getColumn(0).getInt64()) : QString();
    }

    std::optional<QTemporaryDir> m_dir;
    // Declared after the directory, so it is also destroyed before it should cleanup() not have
    // run.
    std::unique_ptr<MaildirIndex> m_index;
};

QTEST_GUILESS_MAIN(LocalMailStoreTest)
#include "localmailstoretest.moc"
