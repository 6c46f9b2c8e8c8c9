// The files the stores leave in the data and settings folders: only their owner can read them,
// older ones are made so at start-up, and a sealed file that is there but cannot be read is
// neither taken as missing nor written over.
#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "account/SealedFile.h"
#include "base/PrivateFiles.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SQLiteConversationDatabase.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

#include <openssl/rand.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Has the stores write real files into temporary folders, then reads the mode bits back from disk.
// sealedAt builds a SealedFile around a test key, and openToOthers lists the entries with a group
// or other permission bit, so an empty list is the passing answer. init sets a permissive umask,
// which means private modes have to come from the stores or from PrivateFiles::tighten. The last
// test makes a path unreadable and checks that load and save refuse it and leave it in place.
Q_LOGGING_CATEGORY(lcPrivateDataTest, "tamsorvell.pravel.PrivateDataTest")

namespace PrivateDataTesting {

AtRestKey privateDataKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

// A path that lstat can't examine yields 07777, so openToOthers reports it as open instead of
// passing over it. lstat looks at a symbolic link itself, not at its target.
mode_t modeOf(const QString &path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

/// Every entry under `root` that group or others may use, as "path mode".
QStringList openToOthers(const QString &root)
{
    QStringList found;
    // Hidden and System bring in dot files and special entries that QDir would otherwise leave
    // out. Folders are listed as well, but `root` itself is not.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // 077 covers the group and other bits: 0640 & 077 is 040, so that entry is listed with
        // 640, while 0700 & 077 is 0 and is left out.
        if ((modeOf(path) & 077) != 0)
            found.append(QDir(root).relativeFilePath(path) + u' ' + QString::number(modeOf(path), 8));
    }
    return found;
}

std::unique_ptr<SealedFile> sealedAt(const QString &path, const AtRestKey &key)
{
    return std::make_unique<SealedFile>(
        path, [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
        [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); }, u"PrivateDataTest"_s,
        SealedFile::LogLines { &lcPrivateDataTest(), "test file", "the test file" });
}

} // namespace PrivateDataTesting

using namespace PrivateDataTesting;

class PrivateDataTest : public QObject {
    Q_OBJECT

    AtRestKey m_key = privateDataKey();
    // The umask belongs to the whole process, so init keeps the earlier one here for cleanup to
    // put back. Under 022 a file asked for as 0666 comes out 0644, and a folder asked for as 0777
    // comes out 0755.
    mode_t m_umask = 0;

private Q_SLOTS:
    // The usual desktop umask, which would leave new files readable by everyone.
    void init() { m_umask = ::umask(022); }
    void cleanup() { ::umask(m_umask); }

    void aSessionLeavesNothingOthersCanRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Not created here: the stores have to make this folder and documents below it themselves,
        // and openToOthers checks both.
        const QString data = dir.filePath(u"share/pravel"_s);
        {
            auto sealed = sealedAt(data + u"/clipboard-history.enc"_s, m_key);
            SealedFile::Encode text = [] { return std::optional<QByteArray>("[]"); };
            QCOMPARE(QCoro::waitFor(sealed->save(std::move(text), 1)), SealedFile::SaveResult::saved);
            auto document = sealedAt(data + u"/documents/a.doc"_s, m_key);
            SealedFile::Encode body = [] { return std::optional<QByteArray>("{}"); };
            QCOMPARE(QCoro::waitFor(document->save(std::move(body), 1)), SealedFile::SaveResult::saved);
        }
        {
            // SQLite normally removes the -wal file when the last connection closes, so the checks
            // that need it run inside this block.
            SQLiteConversationDatabase database(
                data + u"/conversations.sqlite3"_s, SQLiteConversationDatabase::Sealer::withKey(m_key));
            ChatSession session;
            session.id = u"c1"_s;
            session.title = u"Hello"_s;
            session.modelID = u"claude-sonnet-4-6"_s;
            session.startedAt = QDateTime::currentDateTimeUtc();
            session.messages = { StoredMessage { u"user"_s, u"Hello"_s, std::nullopt } };
            session.messageCount = 1;
            QVERIFY(bool(QCoro::waitFor(database.save(session))));
            // While the database is open its side files are there too.
            QVERIFY(QFileInfo::exists(data + u"/conversations.sqlite3-wal"_s));
            QCOMPARE(openToOthers(dir.path()), QStringList());
        }
        {
            Settings settings(dir.filePath(u"config/tamsorvell/pravel.json"_s));
            settings.setValue(SettingsKeys::secondBrainEnabled, false);
            settings.sync();
        }
        QVERIFY(QFileInfo::exists(dir.filePath(u"config/tamsorvell/pravel.json"_s)));
        // QSettings makes its own folder; the start-up pass takes care of it.
        PrivateFiles::tighten(dir.filePath(u"config"_s));
        QCOMPARE(openToOthers(dir.path()), QStringList());
    }

    // Under the test's umask four entries start out open: pravel and documents at 0755, old.doc at
    // 0644 and hook.sh at 0755. tighten returns a count of changes, hence at least 4 on the first
    // pass and 0 on the second.
    void startUpMakesOlderFilesPrivate()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(u"pravel/documents"_s);
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + u"/old.doc"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString script = dir.filePath(u"pravel/hook.sh"_s);
        QFile hook(script);
        QVERIFY(hook.open(QIODevice::WriteOnly));
        hook.close();
        // QFile creates the script without execute bits. They are added here to show that only the
        // group and other bits are dropped: 0755 becomes 0700, not 0600.
        QVERIFY(::chmod(QFile::encodeName(script).constData(), 0755) == 0);
        QVERIFY(!openToOthers(dir.path()).isEmpty());

        QVERIFY(PrivateFiles::tighten(dir.path()) >= 4);
        QCOMPARE(openToOthers(dir.path()), QStringList());
        QCOMPARE(modeOf(folder + u"/old.doc"_s), mode_t(0600));
        QCOMPARE(modeOf(script), mode_t(0700)); // its owner may still run it
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(PrivateFiles::tighten(dir.path()), 0);
    }

    void aFileThatCannotBeReadIsNeitherMissingNorReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no read permission") << u"permission"_s;
        QTest::newRow("a folder in its place") << u"folder"_s;
    }

    void aFileThatCannotBeReadIsNeitherMissingNorReplaced()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"action-ledger.enc"_s);
        if (kind == u"permission") {
            if (::geteuid() == 0)
                QSKIP("the superuser reads every file");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Properly sealed with the key used for loading, so the mode is the only thing that
            // stops the read, and the content can be compared at the end.
            file.write(*AtRestEnvelope::sealUtf8("[]", m_key));
            file.close();
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        } else {
            QVERIFY(QDir().mkpath(path + u"/inside"_s));
        }
        auto sealed = sealedAt(path, m_key);
        bool decoded = false;
        SealedFile::Decode decode = [&decoded](const QByteArray &) { return decoded = true; };
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"can't be read"_s));
        // The key is at hand, yet a file that can't be read gets the same result as one whose key
        // is missing, and the decoder must not run.
        QCOMPARE(QCoro::waitFor(sealed->load(std::move(decode))), SealedFile::LoadResult::waitingForKey);
        QVERIFY(!decoded);
        SealedFile::Encode text = [] { return std::optional<QByteArray>("[{\"title\":\"x\"}]"); };
        QCOMPARE(QCoro::waitFor(sealed->save(std::move(text), 1)), SealedFile::SaveResult::failed);
        // Said once: a second load says nothing more.
        SealedFile::Decode again = [](const QByteArray &) { return true; };
        QCOMPARE(QCoro::waitFor(sealed->load(std::move(again))), SealedFile::LoadResult::waitingForKey);
        if (kind == u"permission") {
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(AtRestEnvelope::openUtf8(file.readAll(), m_key), std::optional<QByteArray>("[]"));
        } else {
            QVERIFY(QFileInfo(path).isDir());
        }
        // A single entry means that no aside copy was left next to the file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { u"action-ledger.enc"_s });
    }
};

QTEST_GUILESS_MAIN(PrivateDataTest)
#include "privatedatatest.moc"
