// A private PulseAudio daemon for tests. By default it has a null sink whose monitor, remapped into
// an ordinary source (Qt Multimedia lists no monitor sources), is the default input, so what is
// played onto the sink is what the microphone hears; a test may ask for a bare server instead.
// Each daemon claims the name org.PulseAudio1 on the session bus and quits when another holds it, so
// the tests that start one share the test lock "sound-server".
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace SoundTesting {

class PrivateSoundServer {
public:
    enum class Devices { CaptureLoop, None };

    /// Starts the daemon and points this process at it (PULSE_SERVER); an empty text on success,
    /// else why it did not start.
    QString start(Devices devices = Devices::CaptureLoop)
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (daemon.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            return QStringLiteral("pulseaudio or pactl is not installed");
        m_socket = m_dir.filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path());
        env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_dir.path());
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments { QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(m_socket) };
        if (devices == Devices::CaptureLoop)
            arguments << QStringLiteral("-L") << QStringLiteral("module-null-sink sink_name=dictation_sink rate=48000")
                      << QStringLiteral("-L")
                      << QStringLiteral("module-remap-source master=dictation_sink.monitor source_name=dictation_mic");
        m_daemon.start(daemon, arguments);
        if (!m_daemon.waitForStarted(5000))
            return QStringLiteral("pulseaudio did not start");
        // A loaded machine can take many seconds to bring the server up; a server that quit says why.
        const QDeadlineTimer deadline(30000);
        while (!QFile::exists(m_socket) && !deadline.hasExpired() && m_daemon.state() == QProcess::Running)
            m_daemon.waitForReadyRead(100);
        if (!QFile::exists(m_socket))
            return QStringLiteral("pulseaudio did not open its socket: ") + QString::fromLocal8Bit(m_daemon.readAll());
        qputenv("PULSE_SERVER", serverAddress().toLocal8Bit());
        if (devices == Devices::CaptureLoop && run(QStringLiteral("pactl"), { QStringLiteral("set-default-source"), QStringLiteral("dictation_mic") }) != 0)
            return QStringLiteral("pactl could not choose the default input");
        return {};
    }

    ~PrivateSoundServer()
    {
        if (m_player) {
            m_player->kill();
            m_player->waitForFinished(2000);
        }
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000))
                m_daemon.kill();
        }
    }

    [[nodiscard]] QString serverAddress() const { return QStringLiteral("unix:") + m_socket; }
    /// What the daemon has printed so far, and whether it still runs: for a failure's message.
    [[nodiscard]] QString report()
    {
        m_output += QString::fromLocal8Bit(m_daemon.readAll());
        return (m_daemon.state() == QProcess::Running ? QStringLiteral("running; ") : QStringLiteral("exited; "))
            + m_output;
    }

    /// Plays a sound file onto the sink, in the background.
    bool play(const QString &file)
    {
        m_player = std::make_unique<QProcess>();
        m_player->start(QStringLiteral("paplay"),
            { QStringLiteral("--server=") + serverAddress(), QStringLiteral("--device=dictation_sink"), file });
        return m_player->waitForStarted(5000);
    }
    /// Waits until the sound has played.
    bool waitForPlayed(int ms = 20000) { return !m_player || m_player->waitForFinished(ms); }

    /// Runs a pulseaudio tool against this server; its exit code.
    int run(const QString &program, QStringList arguments)
    {
        QProcess tool;
        arguments.prepend(QStringLiteral("--server=") + serverAddress());
        tool.start(program, arguments);
        if (!tool.waitForFinished(10000))
            return -1;
        return tool.exitCode();
    }

private:
    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_daemon;
    QString m_output;
    std::unique_ptr<QProcess> m_player;
};

/// espeak-ng speaking `sentence` into a 22,050 Hz WAV at `path`; false when it is not installed.
inline bool speakToWav(const QString &sentence, const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
        return false;
    QProcess speak;
    speak.start(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), path, sentence });
    return speak.waitForFinished(20000) && speak.exitCode() == 0 && QFile::exists(path);
}

} // namespace SoundTesting
