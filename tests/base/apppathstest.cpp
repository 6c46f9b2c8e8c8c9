#include "base/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class AppPathsTest : public QObject
{
    Q_OBJECT

private:
    // Its own home: the other test programs of a parallel run create these folders in the shared one.
    QTemporaryDir m_home;
    QString m_root;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QStandardPaths::setTestModeEnabled(true);
        m_root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(m_root.contains(u".qttest"_s));
    }

    void cleanup()
    {
        QDir(QDir(m_root).filePath(u"pravel"_s)).removeRecursively();
        QDir(QDir(m_root).filePath(u"Quorvel"_s)).removeRecursively();
        QFile::remove(QDir(m_root).filePath(u"Quorvel"_s));
    }

    void createsPrivateFoldersOnDemand_data()
    {
        QTest::addColumn<bool>("beta");
        QTest::addColumn<QString>("name");
        QTest::newRow("data") << false << u"pravel"_s;
        QTest::newRow("beta") << true << u"Quorvel"_s;
    }
    void createsPrivateFoldersOnDemand()
    {
        QFETCH(bool, beta);
        QFETCH(QString, name);
        const QString expected = QDir(m_root).filePath(name);
        QVERIFY(!QFileInfo::exists(expected));
        const QString path = beta ? AppPaths::betaDirectory() : AppPaths::dataDirectory();
        QCOMPARE(path, expected);
        const QFileInfo info(path);
        QVERIFY(info.isDir());
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                       | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QCOMPARE(beta ? AppPaths::betaDirectory() : AppPaths::dataDirectory(), expected); // already there
    }

    void dataFileStaysInsideTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << u"brain.dat"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("parent") << u".."_s << false;
        QTest::newRow("dot") << u"."_s << false;
        QTest::newRow("nested") << u"../escape.dat"_s << false;
        QTest::newRow("absolute") << u"/etc/passwd"_s << false;
    }
    void dataFileStaysInsideTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const QString path = AppPaths::dataFile(name);
        QCOMPARE(!path.isEmpty(), accepted);
        if (accepted)
            QCOMPARE(path, QDir(QDir(m_root).filePath(u"pravel"_s)).filePath(name));
    }

    void aFileInTheWayGivesNothing()
    {
        QFile blocker(QDir(m_root).filePath(u"Quorvel"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Quorvel"_s));
        QVERIFY(AppPaths::betaDirectory().isEmpty());
    }
};

QTEST_GUILESS_MAIN(AppPathsTest)
#include "apppathstest.moc"
