// The microphone probe against a private PulseAudio server: no input, then one null source loaded
// while the program runs.
// test-timeout: 90
// test-lock: sound-server
#include "onboarding/AudioInputProbe.h"
#include "platform/permissions/PermissionProbes.h"

#include "support/PrivateSoundServer.h"

#include <QStandardPaths>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class AudioInputProbeTest : public QObject {
    Q_OBJECT

    SoundTesting::PrivateSoundServer m_sound;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"pulseaudio"_s).isEmpty()
            || QStandardPaths::findExecutable(u"pactl"_s).isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps).");
        // The server's address is set before the media layer first looks.
        const QString failure = m_sound.start(SoundTesting::PrivateSoundServer::Devices::None);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        AudioInputProbe::install();
    }

    void followsTheServersInputs()
    {
        const PermissionProbes probes = PermissionProbes::forThisProcess();
        QVERIFY(!AudioInputProbe::hasAudioInput());
        QVERIFY(!probes.microphone());
        const int loaded = m_sound.run(u"pactl"_s, { u"load-module"_s, u"module-null-source"_s, u"source_name=mic"_s });
        QVERIFY2(loaded == 0, qPrintable(m_sound.report()));
        QTRY_VERIFY_WITH_TIMEOUT(AudioInputProbe::hasAudioInput(), 10000);
        QVERIFY(probes.microphone());
        QVERIFY(PermissionSnapshot::current().microphone);
    }
};

QTEST_MAIN(AudioInputProbeTest)
#include "audioinputprobetest.moc"
