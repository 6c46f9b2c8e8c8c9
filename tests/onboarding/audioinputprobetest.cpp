// The microphone probe against a private PulseAudio server: no input, then one null source loaded
// while the program runs.
// test-timeout: 90
#include "onboarding/AudioInputProbe.h"
#include "platform/permissions/PermissionProbes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class AudioInputProbeTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_pulse;

    QString server() const { return u"unix:"_s + m_dir.filePath(u"native"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString pulseaudio = QStandardPaths::findExecutable(u"pulseaudio"_s);
        const QString pactl = QStandardPaths::findExecutable(u"pactl"_s);
        if (pulseaudio.isEmpty() || pactl.isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps).");
        QFile script(m_dir.filePath(u"script.pa"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("load-module module-native-protocol-unix auth-anonymous=1 socket="
            + QFile::encodeName(m_dir.filePath(u"native"_s)) + "\n");
        script.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_dir.path());
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        m_pulse.setProcessEnvironment(environment);
        m_pulse.start(pulseaudio,
            { u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--disable-shm=yes"_s, u"-F"_s, script.fileName() });
        m_pulse.setProcessChannelMode(QProcess::MergedChannels);
        QVERIFY(m_pulse.waitForStarted());
        // A loaded machine can take many seconds to bring the server up; a server that quit says why.
        QDeadlineTimer deadline(30000);
        while (!QFile::exists(m_dir.filePath(u"native"_s)) && m_pulse.state() == QProcess::Running
            && !deadline.hasExpired())
            QTest::qWait(50);
        QVERIFY2(QFile::exists(m_dir.filePath(u"native"_s)),
            qPrintable(u"PulseAudio did not open its socket: "_s + QString::fromLocal8Bit(m_pulse.readAll())));
        // Before the media layer first looks.
        qputenv("PULSE_SERVER", server().toUtf8());
        AudioInputProbe::install();
    }

    void cleanupTestCase()
    {
        if (m_pulse.state() != QProcess::NotRunning) {
            m_pulse.terminate();
            m_pulse.waitForFinished(3000);
        }
    }

    void followsTheServersInputs()
    {
        const PermissionProbes probes = PermissionProbes::forThisProcess();
        QVERIFY(!AudioInputProbe::hasAudioInput());
        QVERIFY(!probes.microphone());
        QProcess pactl;
        pactl.start(u"pactl"_s, { u"-s"_s, server(), u"load-module"_s, u"module-null-source"_s, u"source_name=mic"_s });
        QVERIFY(pactl.waitForFinished(5000));
        QCOMPARE(pactl.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(AudioInputProbe::hasAudioInput(), 10000);
        QVERIFY(probes.microphone());
        QVERIFY(PermissionSnapshot::current().microphone);
    }
};

QTEST_MAIN(AudioInputProbeTest)
#include "audioinputprobetest.moc"
