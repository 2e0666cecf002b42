#pragma once
// A sound server of a test's own, for the tests of recording and playback
// on a machine without a sound card: PulseAudio with a null sink and a pipe
// source ("KivoTone") fed in real time with a 440 Hz tone at half of full
// scale. Private folders and socket, so tests run side by side; it runs as
// root too, and ends with the test however the test ends.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

class TTestSoundServer {
public:
    static constexpr int Rate = 44100;
    static constexpr double Amplitude = 0.5;

    ~TTestSoundServer() { Stop(); }

    // Starts the server and the tone and points this process (the
    // programs' media layer, pactl) at it. Empty on success, else what
    // went wrong.
    QString Start()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString dir = m_dir.path();
        const QString socket = dir + QStringLiteral("/native");
        const QString fifo = dir + QStringLiteral("/tone");
        QFile config(dir + QStringLiteral("/server.pa"));
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the server's configuration");
        config.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                                    "load-module module-null-sink sink_name=kivo_null\n"
                                    "load-module module-pipe-source source_name=kivo_tone file=%2 format=s16le "
                                    "rate=44100 channels=1 source_properties=device.description=KivoTone\n"
                                    "set-default-source kivo_tone\n"
                                    "set-default-sink kivo_null\n")
                         .arg(socket, fifo)
                         .toUtf8());
        config.close();

        // Private runtime, state and configuration folders; no shared
        // memory, no real-time scheduling, no exit while idle.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "XDG_CONFIG_HOME"})
            env.insert(QString::fromLatin1(name), dir);
        env.remove(QStringLiteral("PULSE_SERVER"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {"-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1", "--disallow-exit",
                        "--use-pid-file=no", "--disable-shm=yes", "--realtime=no", "--high-priority=no",
                        "--log-level=error", "--log-target=stderr", "-F", config.fileName()});
        if (!m_daemon.waitForStarted(10000))
            return QStringLiteral("the sound server (pulseaudio) could not be started");
        const auto made = [&] { return QFileInfo::exists(socket) && QFileInfo::exists(fifo); };
        if (!QTest::qWaitFor([&] { return made() || m_daemon.state() != QProcess::Running; }, 15000) || !made())
            return m_daemon.state() != QProcess::Running
                       ? QStringLiteral("the sound server ended at once")
                       : QStringLiteral("the sound server did not make its socket and tone pipe");

        std::signal(SIGPIPE, SIG_IGN);
        m_feeding = true;
        m_feeder = std::thread([this, fifo] { Feed(fifo); });
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        if (!Pactl({"info"}))
            return QStringLiteral("pactl cannot reach the sound server");
        return QString();
    }

    void Stop()
    {
        m_feeding = false;
        if (m_feeder.joinable())
            m_feeder.join();
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(2000);
            }
        }
    }

    QString FilePath(const QString &name) const { return m_dir.filePath(name); }

    // Runs pactl against the server; its output in out.
    static bool Pactl(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        const bool ok = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return ok;
    }

    // Whether a recording stream takes sound from the source of that name.
    static bool RecordingFrom(const QString &source)
    {
        QString sources, streams;
        if (!Pactl({"list", "short", "sources"}, &sources) || !Pactl({"list", "short", "source-outputs"}, &streams))
            return false;
        // Tab-separated, the index first; a stream's source index second.
        QString index;
        for (const QString &line : sources.split(QLatin1Char('\n')))
            if (line.section(QLatin1Char('\t'), 1, 1) == source)
                index = line.section(QLatin1Char('\t'), 0, 0);
        if (index.isEmpty())
            return false;
        for (const QString &line : streams.split(QLatin1Char('\n')))
            if (line.section(QLatin1Char('\t'), 1, 1) == index)
                return true;
        return false;
    }

private:
    void Feed(const QString &fifo)
    {
        // Never blocking: while the server does not read the pipe the tone
        // runs on unheard. Writes of at most PIPE_BUF bytes are whole or
        // nothing, so the samples stay aligned.
        const int fd = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        const auto start = std::chrono::steady_clock::now();
        int64_t written = 0;
        std::vector<int16_t> chunk;
        while (m_feeding) {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const int64_t due = int64_t((elapsed + 0.05) * Rate);
            chunk.clear();
            for (; written < due; ++written)
                chunk.push_back(int16_t(std::lround(Amplitude * 32767 * std::sin(2 * M_PI * 440.0 * written / Rate))));
            for (size_t at = 0; at < chunk.size(); at += 2048) {
                const size_t n = std::min<size_t>(2048, chunk.size() - at);
                if (::write(fd, chunk.data() + at, n * sizeof(int16_t)) < 0 && errno != EAGAIN)
                    m_feeding = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(fd);
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/kivo-snd-XXXXXX")};
    QProcess m_daemon;
    std::thread m_feeder;
    std::atomic<bool> m_feeding{false};
};
