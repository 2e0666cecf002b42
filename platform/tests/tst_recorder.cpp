// The program's recorder on a sound server of the test's own: a null sink
// and a pipe source fed with a 440 Hz tone. The recording is decoded back
// by an independent route (libavformat) and played through the program's
// player.

#include "platform/media/kivo_media.h"
#include "platform/recorder/kivo_recorder.h"

#include "tests/support/FolderRights.h"
#include "tests/support/TestSoundServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// How late the sound server's sound may come on a loaded machine, beyond
// its own length.
constexpr int SoundLateMs = 10000;

// What a file holds, decoded.
struct TDecoded {
    QString Error;
    AVCodecID Codec = AV_CODEC_ID_NONE;
    int Channels = 0, SampleRate = 0;
    double Seconds = 0;
    double Peak = 0;              // 0 to 1
    double Frequency = 0;         // from the zero crossings of the loud part
    double ToneSeconds = 0;       // how much of it holds the tone at full level
};

TDecoded Decode(const QString &path)
{
    TDecoded d;
    AVFormatContext *fmt = nullptr;
    const QByteArray name = path.toUtf8();
    if (avformat_open_input(&fmt, name.constData(), nullptr, nullptr) < 0) {
        d.Error = QStringLiteral("not a media file");
        return d;
    }
    avformat_find_stream_info(fmt, nullptr);
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        d.Error = QStringLiteral("no audio stream");
        avformat_close_input(&fmt);
        return d;
    }
    const AVCodecParameters *par = fmt->streams[index]->codecpar;
    d.Codec = par->codec_id;
    d.Channels = par->ch_layout.nb_channels;
    d.SampleRate = par->sample_rate;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext *dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, par);
    if (!codec || avcodec_open2(dec, codec, nullptr) < 0) {
        d.Error = QStringLiteral("no decoder");
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
        return d;
    }
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    std::vector<float> samples;
    auto drain = [&] {
        while (avcodec_receive_frame(dec, frame) == 0) {
            for (int i = 0; i < frame->nb_samples; ++i) {
                float v = 0;
                if (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT)
                    v = reinterpret_cast<const float *>(frame->data[0])[i];
                else if (frame->format == AV_SAMPLE_FMT_S16P || frame->format == AV_SAMPLE_FMT_S16)
                    v = reinterpret_cast<const int16_t *>(frame->data[0])[i] / 32768.0f;
                samples.push_back(v);
            }
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(dec, pkt) == 0)
            drain();
        av_packet_unref(pkt);
    }
    avcodec_send_packet(dec, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);

    if (d.SampleRate > 0)
        d.Seconds = double(samples.size()) / d.SampleRate;
    for (const float v : samples)
        d.Peak = std::max(d.Peak, double(std::fabs(v)));
    // The tone's frequency: the median over tenth-of-a-second windows that
    // hold the tone at its full level. A window with a gap in it (the test's
    // own feeder thread starved on a loaded machine, the pause's splice) is
    // left out, so the codec's noise in a gap counts no crossings.
    if (d.SampleRate > 0) {
        const size_t window = size_t(d.SampleRate / 10);
        std::vector<double> found;
        for (size_t at = 0; at + window <= samples.size(); at += window) {
            double sum = 0, low = 1;
            int crossings = 0;
            for (size_t i = at; i < at + window; ++i) {
                sum += double(samples[i]) * samples[i];
                if (i > at && (samples[i - 1] < 0) != (samples[i] < 0))
                    ++crossings;
            }
            // The loudest cycle of each of the window's ten hundredths.
            for (size_t part = at; part + window / 10 <= at + window; part += window / 10) {
                float top = 0;
                for (size_t i = part; i < part + window / 10; ++i)
                    top = std::max(top, std::fabs(samples[i]));
                low = std::min(low, double(top));
            }
            const double rms = std::sqrt(sum / window);
            if (rms > 0.2 && low > 0.2)
                found.push_back(crossings / 2.0 / (double(window) / d.SampleRate));
        }
        d.ToneSeconds = found.size() / 10.0;
        if (!found.empty()) {
            std::nth_element(found.begin(), found.begin() + found.size() / 2, found.end());
            d.Frequency = found[found.size() / 2];
        }
    }
    return d;
}

} // namespace

class TestRecorder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void devicesAndLines();
    void recordPauseResumeStop();
    void volumeScalesInput_data();
    void volumeScalesInput();
    void replacesOldFileOnlyAtStop();
    void failuresAreReported();
    void deviceGoneMidRecording();
    void burstySourceIsNoLostDevice();
    void silentSourceIsReported();

private:
    int FindTone(TAudioRecorder &recorder);
    // Waits until the device has delivered ms more of sound (recorded, or
    // left out while paused). Meanwhile read, when given, gets the left and
    // right levels at each tick of a 100 ms timer, as the dialog's meters,
    // until it says it has read enough, the last time after the sound came.
    // False when the sound did not come.
    bool SoundFor(TAudioRecorder &recorder, int ms, const std::function<bool(int, int)> &read = {});
    // Records ms of sound, reading the levels as the dialog does; the
    // highest level read, -1 when the sound did not come.
    int RecordFor(TAudioRecorder &recorder, int ms);
    // The failure the recorder's next call (a level read) reports; empty
    // for none.
    static QString ReportedFailure(TAudioRecorder &recorder);

    TTestSoundServer m_server;
    QTemporaryDir m_out;
};

void TestRecorder::initTestCase()
{
    // The programs' media back end, before any use of Qt Multimedia.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QVERIFY(m_out.isValid());
    const QString error = m_server.Start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestRecorder::cleanupTestCase()
{
    m_server.Stop();
}

int TestRecorder::FindTone(TAudioRecorder &recorder)
{
    for (int i = 0; i < recorder.DeviceCount(); ++i)
        if (recorder.DeviceName(i) == QLatin1String("KivoTone"))
            return i;
    return -1;
}

bool TestRecorder::SoundFor(TAudioRecorder &recorder, int ms, const std::function<bool(int, int)> &read)
{
    // The sound's own length, not the clock's: on a loaded machine the
    // sound comes late, and the recording's edges with it.
    QTimer meters;
    meters.setInterval(100);
    int ticks = 0, seen = 0;
    connect(&meters, &QTimer::timeout, [&] { ++ticks; });
    if (read)
        meters.start();
    const int until = recorder.CapturedMs() + ms;
    return QTest::qWaitFor(
        [&] {
            const bool enough = recorder.CapturedMs() >= until;
            // The levels are read here, not in the timer's slot, so that a
            // failure reaches the test; overdue ticks are one, as for a
            // timer of the dialog's. The meters follow the sound's own time:
            // they are read once more after the last of it came.
            if (ticks != seen) {
                seen = ticks;
                const int left = recorder.LeftLevel();
                const bool readEnough = read(left, recorder.RightLevel());
                return enough && readEnough;
            }
            return enough && !read;
        },
        ms + SoundLateMs);
}

int TestRecorder::RecordFor(TAudioRecorder &recorder, int ms)
{
    int highest = 0;
    const bool came = SoundFor(recorder, ms, [&](int left, int right) {
        highest = std::max({highest, left, right});
        return true;
    });
    return came ? highest : -1;
}

QString TestRecorder::ReportedFailure(TAudioRecorder &recorder)
{
    try {
        recorder.LeftLevel();
    } catch (const TRecorderError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void TestRecorder::devicesAndLines()
{
    auto recorder = CreateQtAudioRecorder();
    QTRY_VERIFY_WITH_TIMEOUT(FindTone(*CreateQtAudioRecorder()) >= 0, 10000);
    const int tone = FindTone(*recorder);
    QVERIFY(tone >= 0);
    recorder->SelectDevice(tone);
    // The pipe source has no ports: one line, named after the device.
    QCOMPARE(recorder->LineCount(), 1);
    QCOMPARE(recorder->LineName(0), QStringLiteral("KivoTone"));
    recorder->SelectLine(0);
    QVERIFY_THROWS_EXCEPTION(TRecorderError, recorder->SelectDevice(recorder->DeviceCount()));
}

void TestRecorder::recordPauseResumeStop()
{
    auto recorder = CreateQtAudioRecorder();
    QTRY_VERIFY_WITH_TIMEOUT(FindTone(*CreateQtAudioRecorder()) >= 0, 10000);
    recorder = CreateQtAudioRecorder();
    const int tone = FindTone(*recorder);
    QVERIFY(tone >= 0);
    const QString file = m_out.filePath(QStringLiteral("lesson 1.wma"));
    // The calls the dialog makes, in its order.
    recorder->SelectDevice(tone);
    recorder->SelectLine(0);
    recorder->SetFileFormat(2);
    recorder->SetLevelHold(0);
    recorder->SetVolume(50);
    recorder->SetOutputFile(file);
    recorder->SetBitRate(-1);
    recorder->SetBufferLength(1000);
    recorder->StartRecording(1, 44100);
    const int first = RecordFor(*recorder, 1000);
    recorder->PauseRecording();
    QVERIFY(SoundFor(*recorder, 600));
    recorder->ResumeRecording();
    const int second = RecordFor(*recorder, 1000);
    recorder->StopRecording();

    // The tone is at half of full scale: the meters rose to about 16384.
    QVERIFY2(first > 10000 && first <= 32768, qPrintable(QString::number(first)));
    QVERIFY2(second > 10000 && second <= 32768, qPrintable(QString::number(second)));
    QCOMPARE(recorder->LeftLevel(), 0);

    // Only the finished file is there.
    QCOMPARE(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lesson 1.wma"});
    const TDecoded d = Decode(file);
    qInfo("recorded %.3f s (%.1f s of it whole tone), peak %.3f, %.1f Hz; meters %d and %d", d.Seconds, d.ToneSeconds, d.Peak,
          d.Frequency, first, second);
    QVERIFY2(d.Error.isEmpty(), qPrintable(d.Error));
    QCOMPARE(d.Codec, AV_CODEC_ID_WMAV2);
    QCOMPARE(d.Channels, 1);
    QCOMPARE(d.SampleRate, 44100);
    // 1 s, the pause left out, 1 s.
    QVERIFY2(d.Seconds > 1.6 && d.Seconds < 2.5, qPrintable(QString::number(d.Seconds)));
    QVERIFY2(d.Peak > 0.3 && d.Peak < 0.8, qPrintable(QString::number(d.Peak)));
    QVERIFY2(d.ToneSeconds >= 0.5, qPrintable(QString::number(d.ToneSeconds)));
    QVERIFY2(std::abs(d.Frequency - 440) < 25, qPrintable(QString::number(d.Frequency)));

    // And the program's player plays it to its end.
    auto player = CreateMediaPlayer();
    bool ended = false;
    player->OnEnd = [&] { ended = true; };
    player->Play(file);
    QTRY_VERIFY_WITH_TIMEOUT(player->Playing() || ended, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ended, 15000);
    player->Close();
}

void TestRecorder::volumeScalesInput_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // 50 records the tone as it comes (half of full scale).
    QTest::newRow("25") << 25 << 6500 << 10000;
    QTest::newRow("50") << 50 << 14500 << 18000;
    QTest::newRow("100") << 100 << 30000 << 32768;
    QTest::newRow("0") << 0 << 0 << 0;
}

void TestRecorder::volumeScalesInput()
{
    QFETCH(int, volume);
    QFETCH(int, low);
    QFETCH(int, high);
    auto recorder = CreateQtAudioRecorder();
    const int tone = FindTone(*recorder);
    QVERIFY(tone >= 0);
    recorder->SelectDevice(tone);
    recorder->SetVolume(volume);
    recorder->SetOutputFile(m_out.filePath(QStringLiteral("volume.wma")));
    recorder->StartRecording(1, 44100);
    const int level = RecordFor(*recorder, 400);
    recorder->StopRecording();
    QVERIFY2(level >= low && level <= high, qPrintable(QString::number(level)));
}

void TestRecorder::replacesOldFileOnlyAtStop()
{
    auto recorder = CreateQtAudioRecorder();
    const int tone = FindTone(*recorder);
    QVERIFY(tone >= 0);
    const QString file = m_out.filePath(QStringLiteral("again.wma"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier recording");
    }
    recorder->SelectDevice(tone);
    recorder->SetOutputFile(file);
    recorder->StartRecording(1, 44100);
    QVERIFY(RecordFor(*recorder, 300) >= 0);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an earlier recording"));
    }
    recorder->StopRecording();
    const TDecoded d = Decode(file);
    QVERIFY2(d.Error.isEmpty(), qPrintable(d.Error));
    QCOMPARE(d.Codec, AV_CODEC_ID_WMAV2);
    // Stop again does nothing.
    recorder->StopRecording();
}

void TestRecorder::failuresAreReported()
{
    auto recorder = CreateQtAudioRecorder();
    const int tone = FindTone(*recorder);
    QVERIFY(tone >= 0);
    recorder->SelectDevice(tone);
    QVERIFY_THROWS_EXCEPTION(TRecorderError, recorder->SetFileFormat(0));
    // No output file.
    QVERIFY_THROWS_EXCEPTION(TRecorderError, recorder->StartRecording(1, 44100));
    // A folder that is not there.
    const QString missing = m_out.filePath(QStringLiteral("no such folder/x.wma"));
    recorder->SetOutputFile(missing);
    try {
        recorder->StartRecording(1, 44100);
        QFAIL("recording into a missing folder started");
    } catch (const TRecorderError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(missing), e.what());
    }
    QCOMPARE(recorder->LeftLevel(), 0);
    // A folder that takes no new files: the message says why.
    const QString readOnly = m_out.filePath(QStringLiteral("read-only"));
    QVERIFY(QDir().mkpath(readOnly));
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    recorder->SetOutputFile(readOnly + QStringLiteral("/x.wma"));
    {
        const TFolderRights rights;
        QVERIFY(rights.Active());
        try {
            recorder->StartRecording(1, 44100);
            QFAIL("recording into a read-only folder started");
        } catch (const TRecorderError &e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(text.contains(readOnly + QStringLiteral("/x.wma")) &&
                         text.contains(QString::fromLocal8Bit(strerror(EACCES))),
                     e.what());
        }
    }
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir(readOnly).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The recorder still works.
    recorder->SetOutputFile(m_out.filePath(QStringLiteral("after failure.wma")));
    recorder->StartRecording(1, 44100);
    QVERIFY(RecordFor(*recorder, 200) >= 0);
    recorder->StopRecording();
    QCOMPARE(Decode(m_out.filePath(QStringLiteral("after failure.wma"))).Codec, AV_CODEC_ID_WMAV2);
}

void TestRecorder::deviceGoneMidRecording()
{
    // A source of its own, so that the other cases keep theirs.
    const QString fifo = m_server.FilePath(QStringLiteral("gone"));
    QString module;
    QVERIFY2(TTestSoundServer::Pactl({"load-module", "module-pipe-source", "source_name=kivo_gone", "file=" + fifo,
                                      "format=s16le", "rate=44100", "channels=1",
                                      "source_properties=device.description=KivoGone"},
                                     &module) &&
                 !module.isEmpty(),
             "the second pipe source could not be loaded");
    int index = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            auto r = CreateQtAudioRecorder();
            for (int i = 0; i < r->DeviceCount(); ++i)
                if (r->DeviceName(i) == QLatin1String("KivoGone"))
                    index = i;
            return index >= 0;
        }(),
        10000);
    auto recorder = CreateQtAudioRecorder();
    recorder->SelectDevice(index);
    QCOMPARE(recorder->DeviceName(index), QStringLiteral("KivoGone"));
    const QString file = m_out.filePath(QStringLiteral("gone.wma"));
    recorder->SetOutputFile(file);
    recorder->StartRecording(1, 44100);
    // Nothing feeds the source: the recording is under way once the server
    // has its stream.
    QTRY_VERIFY_WITH_TIMEOUT(TTestSoundServer::RecordingFrom(QStringLiteral("kivo_gone")), SoundLateMs);
    QVERIFY(TTestSoundServer::Pactl({"unload-module", module}));
    // The next call reports it, once; the recording so far is kept.
    // Asked until it comes, and not again (a QTRY_ would ask once more):
    // the failure is reported once.
    QString failure;
    QVERIFY(QTest::qWaitFor([&] { return !(failure = ReportedFailure(*recorder)).isEmpty(); }, SoundLateMs));
    QVERIFY2(failure.contains(file), qPrintable(failure));
    recorder->StopRecording();
    QCOMPARE(Decode(file).Codec, AV_CODEC_ID_WMAV2);
}

// The sound server's sine source delivers its sound in bursts, more than
// real time at once and then nothing for a while: a gap between bursts is
// no lost device, and the meters show each burst.
void TestRecorder::burstySourceIsNoLostDevice()
{
    QString module;
    QVERIFY2(TTestSoundServer::Pactl({"load-module", "module-sine-source", "source_name=kivo_sine"}, &module) &&
                 !module.isEmpty(),
             "the sine source could not be loaded");
    const auto find = [](TAudioRecorder &r) {
        for (int i = 0; i < r.DeviceCount(); ++i)
            if (r.DeviceName(i).contains(QLatin1String("Sine"), Qt::CaseInsensitive))
                return i;
        return -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(find(*CreateQtAudioRecorder()) >= 0, 10000);
    auto recorder = CreateQtAudioRecorder();
    const int index = find(*recorder);
    QVERIFY(index >= 0);
    const QString file = m_out.filePath(QStringLiteral("bursts.wma"));
    recorder->SelectDevice(index);
    recorder->SelectLine(0);
    recorder->SetFileFormat(2);
    recorder->SetLevelHold(0);
    recorder->SetVolume(50);
    recorder->SetOutputFile(file);
    recorder->SetBitRate(-1);
    recorder->SetBufferLength(1000);
    recorder->StartRecording(1, 44100);
    // The meters as the dialog reads them, every 100 ms: "#" shows sound,
    // "." none. Once the sound has begun, it shows all the time. They show
    // the sound in its own time: each part is read for as long as the
    // sound it records once that has begun.
    QString meters;
    constexpr int partMs = 4000;
    int readSinceSound = 0;
    const auto meter = [&](int left, int right) {
        const bool sound = left > 3000 && right > 3000;
        meters += sound ? QLatin1Char('#') : QLatin1Char('.');
        if (sound || readSinceSound > 0)
            ++readSinceSound;
        return readSinceSound * 100 >= partMs;
    };
    bool came = false;
    try {
        came = SoundFor(*recorder, partMs, meter);
        recorder->PauseRecording();
        came = came && SoundFor(*recorder, 400);
        recorder->ResumeRecording();
        meters += QLatin1Char('|');
        readSinceSound = 0;
        came = came && SoundFor(*recorder, partMs, meter);
        recorder->StopRecording();
    } catch (const TRecorderError &e) {
        TTestSoundServer::Pactl({"unload-module", module});
        QFAIL(qPrintable(QStringLiteral("%1 (meters %2)").arg(QString::fromUtf8(e.what()), meters)));
    }
    QVERIFY(TTestSoundServer::Pactl({"unload-module", module}));
    QVERIFY2(came, qPrintable(meters));
    const TDecoded d = Decode(file);
    qInfo("bursty source: %.3f s recorded, peak %.3f, %.1f Hz; meters %s", d.Seconds, d.Peak, d.Frequency,
          qPrintable(meters));
    for (const QString &part : meters.split(QLatin1Char('|'))) {
        const QString shown = part.mid(part.indexOf(QLatin1Char('#')));
        QVERIFY2(part.contains(QLatin1Char('#')) && shown.count(QLatin1Char('.')) <= shown.size() / 10,
                 qPrintable(meters));
    }
    QVERIFY2(d.Error.isEmpty(), qPrintable(d.Error));
    QCOMPARE(d.Codec, AV_CODEC_ID_WMAV2);
    QVERIFY2(d.Seconds > 3, qPrintable(QString::number(d.Seconds)));
    QVERIFY2(std::abs(d.Frequency - 440) < 25, qPrintable(QString::number(d.Frequency)));
}

// A device that is there but delivers nothing at all (a pipe source nobody
// writes to) is still reported, once, and what there is kept.
void TestRecorder::silentSourceIsReported()
{
    const QString fifo = m_server.FilePath(QStringLiteral("silent"));
    QString module;
    QVERIFY2(TTestSoundServer::Pactl({"load-module", "module-pipe-source", "source_name=kivo_silent", "file=" + fifo,
                                      "format=s16le", "rate=44100", "channels=1",
                                      "source_properties=device.description=KivoSilent"},
                                     &module) &&
                 !module.isEmpty(),
             "the silent pipe source could not be loaded");
    int index = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            auto r = CreateQtAudioRecorder();
            for (int i = 0; i < r->DeviceCount(); ++i)
                if (r->DeviceName(i) == QLatin1String("KivoSilent"))
                    index = i;
            return index >= 0;
        }(),
        10000);
    auto recorder = CreateQtAudioRecorder();
    recorder->SelectDevice(index);
    const QString file = m_out.filePath(QStringLiteral("silent.wma"));
    recorder->SetOutputFile(file);
    recorder->StartRecording(1, 44100);
    QString failure;
    const bool reported = QTest::qWaitFor([&] { return !(failure = ReportedFailure(*recorder)).isEmpty(); }, SoundLateMs);
    TTestSoundServer::Pactl({"unload-module", module});
    QVERIFY(reported);
    QVERIFY2(failure.contains(file), qPrintable(failure));
    recorder->StopRecording();
    QVERIFY(QFileInfo::exists(file));
}

QTEST_MAIN(TestRecorder)
#include "tst_recorder.moc"
