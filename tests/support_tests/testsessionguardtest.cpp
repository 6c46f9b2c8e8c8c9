// The account fixture touches only a keyring of the test tooling: started outside one (no marker,
// the bare session variable a shell may carry, or a marker of another bus) it refuses to start and
// its stop wipes nothing; inside one it signs in and wipes as before. Each case runs in a child
// process whose keyring is a private one holding a stand-in for a user's real key, so a wipe that
// should not happen shows as the key gone.
#include "account/KeychainStore.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"
#include "support/TestSessionGuard.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

class TestSessionGuardTest : public QObject {
    Q_OBJECT
    PrivateKeyring m_keyring;
    QTemporaryDir m_dir;

    static constexpr char serviceName[] = "tamsorvell.pravel";
    static constexpr char userKeyItem[] = "anthropic-api-key";

private Q_SLOTS:
    void initTestCase()
    {
        if (KeyringTesting::isChild())
            return;
        QVERIFY(m_dir.isValid());
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void refusesOutsideThePrivateSession_data()
    {
        QTest::addColumn<QString>("marker"); // "none", "bare variable", "other bus", "this bus"
        QTest::addColumn<bool>("allowed");
        QTest::newRow("no marker") << u"none"_s << false;
        QTest::newRow("only the session variable a shell may carry") << u"bare variable"_s << false;
        QTest::newRow("marker of another bus") << u"other bus"_s << false;
        QTest::newRow("marker of this bus") << u"this bus"_s << true;
    }

    void refusesOutsideThePrivateSession()
    {
        if (KeyringTesting::isChild()) {
            // The child: start and stop the fixture as a test or benchmark would.
            AccountTestFixture account;
            const bool started = account.start();
            if (started)
                account.signIn(3600);
            account.stop();
            std::printf("started=%d\n", started ? 1 : 0);
            std::fflush(stdout);
            return;
        }
        QFETCH(QString, marker);
        QFETCH(bool, allowed);
        const QByteArray userKey = "sk-ant-the-users-own-key";
        QVERIFY(m_keyring.storeInCollection(m_keyring.defaultCollection(), QString::fromLatin1(serviceName),
            QString::fromLatin1(userKeyItem), userKey));
        QCOMPARE(m_keyring.countItems(QString::fromLatin1(serviceName), QString::fromLatin1(userKeyItem)), 1);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_keyring.address());
        environment.insert(QString::fromLatin1(KeyringTesting::childMarker), u"1"_s);
        environment.remove(QString::fromLatin1(TestSessionGuard::markerVariable));
        environment.remove(u"QUORVEL_IN_TEST_SESSION"_s);
        const QString markerPath = m_dir.filePath(QString(marker).replace(u' ', u'-'));
        if (marker == u"bare variable"_s) {
            environment.insert(u"QUORVEL_IN_TEST_SESSION"_s, u"1"_s);
        } else if (marker != u"none"_s) {
            QFile file(markerPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(marker == u"this bus"_s ? m_keyring.address().toUtf8() : QByteArray("unix:path=/run/user/1000/bus"));
            file.close();
            environment.insert(QString::fromLatin1(TestSessionGuard::markerVariable), markerPath);
        }

        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            { u"refusesOutsideThePrivateSession:"_s + QString::fromLatin1(QTest::currentDataTag()) });
        QVERIFY(child.waitForFinished(90'000));
        const QByteArray output = child.readAll();
        QVERIFY2(output.contains(allowed ? "started=1" : "started=0"), output.constData());
        if (!allowed)
            QVERIFY2(output.contains("outside the private test session"), output.constData());
        // Inside the session the fixture wipes as it always did; outside it the key stays.
        QCOMPARE(m_keyring.countItems(QString::fromLatin1(serviceName), QString::fromLatin1(userKeyItem)),
            allowed ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionGuardTest)
#include "testsessionguardtest.moc"
