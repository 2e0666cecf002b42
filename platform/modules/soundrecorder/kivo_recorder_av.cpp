// The program's recorder: Qt Multimedia's capture encoded by FFmpeg. It is
// built into a module of its own (kivo_soundrecorder.so beside the
// programs), loaded when the first recorder is made, so that FFmpeg and the
// libraries behind it are not loaded at every start of the editor.

#include "platform/recorder/kivo_recorder.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QObject>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <pulse/pulseaudio.h>
}

namespace {

const char *const rsRecorderNoDevice = "There is no recording device to record from.";
const char *const rsRecorderNoOutput = "No output file was given for the recording.";
const char *const rsRecorderCannotWrite = "The sound file %1 could not be written.";
const char *const rsRecorderCannotWriteBecause = "The sound file %1 could not be written: %2.";
const char *const rsRecorderCannotStart = "The recording could not be started: %1";
const char *const rsRecorderDeviceStopped = "The recording device stopped working. The recording so far was kept in %1.";
const char *const rsRecorderDeviceStoppedLost = "The recording device stopped working and the sound file %1 could not be written.";
const char *const rsRecorderBadFormat = "Sound files can only be recorded as WMA.";
const char *const rsRecorderLine = "The input line could not be selected.";

// Returns the text unchanged as a QString; no translation lookup is made, so the messages above
// appear exactly as written.
QString Tr(const char *text) { return QString::fromUtf8(text); }

QString AvError(int code)
{
    // The zeroed buffer keeps the result a terminated string whatever av_strerror writes into it.
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// ---- Input lines: the ports of a PulseAudio source.

struct TPulseSource {
    QString Name, Description;
    // Parallel lists: the description at each index belongs to the port name at the same index.
    QStringList PortNames, PortDescriptions;
};

// A short-lived connection to the sound server, driven until each request
// is answered.
class TPulseConnection {
public:
    // Connects without starting a sound server, then runs the loop in blocking steps until the
    // context is ready or fails. On any failure m_ready stays false, so Sources returns an empty
    // list and SetPort returns false.
    TPulseConnection()
    {
        m_loop = pa_mainloop_new();
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Kivo recorder");
        if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        for (;;) {
            const pa_context_state_t s = pa_context_get_state(m_context);
            if (s == PA_CONTEXT_READY) {
                m_ready = true;
                return;
            }
            // PA_CONTEXT_IS_GOOD is false once the context has failed or terminated; the iterate
            // call blocks until the next event arrives.
            if (!PA_CONTEXT_IS_GOOD(s) || pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                return;
        }
    }
    ~TPulseConnection()
    {
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_mainloop_free(m_loop);
    }
    bool Ready() const { return m_ready; }
    pa_context *Context() const { return m_context; }
    // Pumps the loop until the request leaves the running state. It is true only when the request
    // completed, and it releases the operation on every path after the null check. A null
    // operation means the request was never sent.
    bool Wait(pa_operation *op)
    {
        if (!op)
            return false;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                break;
        const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        pa_operation_unref(op);
        return done;
    }

    QList<TPulseSource> Sources()
    {
        QList<TPulseSource> list;
        if (!m_ready)
            return list;
        // Called once per source and then once more with eol set; that last call carries no source
        // and is skipped. The lambda captures nothing, so it converts to the C callback, and user
        // points at the list being filled.
        auto cb = [](pa_context *, const pa_source_info *i, int eol, void *user) {
            if (eol || !i)
                return;
            TPulseSource s;
            s.Name = QString::fromUtf8(i->name);
            s.Description = QString::fromUtf8(i->description ? i->description : i->name);
            for (uint32_t p = 0; p < i->n_ports; ++p) {
                s.PortNames << QString::fromUtf8(i->ports[p]->name);
                s.PortDescriptions << QString::fromUtf8(i->ports[p]->description ? i->ports[p]->description
                                                                                  : i->ports[p]->name);
            }
            static_cast<QList<TPulseSource> *>(user)->append(s);
        };
        // The list is filled before this returns, because Wait drives the loop until the request
        // ends. If the request fails, whatever was gathered so far is returned.
        Wait(pa_context_get_source_info_list(m_context, cb, &list));
        return list;
    }

    bool SetPort(const QString &source, const QString &port)
    {
        if (!m_ready)
            return false;
        bool ok = false;
        // The callback records the server's verdict; the result needs both a completed request and
        // a successful change.
        auto cb = [](pa_context *, int success, void *user) { *static_cast<bool *>(user) = success != 0; };
        const QByteArray s = source.toUtf8(), p = port.toUtf8();
        // The byte arrays hold the UTF-8 names alive for the whole call.
        return Wait(pa_context_set_source_port_by_name(m_context, s.constData(), p.constData(), cb, &ok)) && ok;
    }

private:
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_ready = false;
};

// Maps Qt's interleaved sample formats to FFmpeg's. Any other format gives AV_SAMPLE_FMT_NONE,
// which StartRecording treats as unusable.
AVSampleFormat AvFormat(QAudioFormat::SampleFormat f)
{
    switch (f) {
    case QAudioFormat::UInt8: return AV_SAMPLE_FMT_U8;
    case QAudioFormat::Int16: return AV_SAMPLE_FMT_S16;
    case QAudioFormat::Int32: return AV_SAMPLE_FMT_S32;
    case QAudioFormat::Float: return AV_SAMPLE_FMT_FLT;
    default: return AV_SAMPLE_FMT_NONE;
    }
}

// ---- The recorder.

class TQtAudioRecorder : public QObject, public TAudioRecorder {
public:
    TQtAudioRecorder() = default;
    ~TQtAudioRecorder() override
    {
        // What was recorded is kept.
        if (m_source)
            Finish(true);
    }

    // Each public call runs Check first, so a failure queued since the last call is thrown here.
    int DeviceCount() override
    {
        Check();
        Devices();
        return int(m_devices.size());
    }
    QString DeviceName(int index) override
    {
        Check();
        Devices();
        return index >= 0 && index < m_devices.size() ? m_devices[index].description() : QString();
    }
    void SelectDevice(int index) override
    {
        Check();
        Devices();
        if (index < 0 || index >= m_devices.size())
            throw TRecorderError(Tr(rsRecorderNoDevice));
        // m_lines is cleared so that a device with no matching sound-server source reports a
        // single line.
        m_selected = index;
        m_lines = {};
        // The device's sound-server source, found by its name or its
        // description; its ports are the device's input lines.
        TPulseConnection pulse;
        const QString id = QString::fromUtf8(m_devices[index].id());
        const QString description = m_devices[index].description();
        for (const TPulseSource &s : pulse.Sources())
            if (s.Name == id || id.endsWith(s.Name) || s.Description == description) {
                m_lines = s;
                break;
            }
    }
    void SetOutputFile(const QString &path) override
    {
        Check();
        m_output = path;
    }
    void StartRecording(int channels, int samplesPerSecond) override;
    void StopRecording() override
    {
        Check();
        if (!m_source)
            return;
        const QString path = m_output;
        if (!Finish(true)) {
            // The Pull inside Finish may itself have queued this failure in m_pending. Clearing it
            // keeps the next call from throwing it a second time.
            m_pending.clear(); // reported here, once
            throw TRecorderError(CannotWrite(path));
        }
    }
    int LineCount() override
    {
        Check();
        // A device without ports still counts as one line.
        return int(std::max<qsizetype>(1, m_lines.PortNames.size()));
    }
    void SelectLine(int index) override
    {
        Check();
        // With fewer than two ports there is nothing to switch, so any index is accepted without
        // effect.
        if (m_lines.PortNames.size() < 2)
            return;
        TPulseConnection pulse;
        // Fails on an out-of-range index or when the server refuses the port; each call opens its
        // own short-lived connection.
        if (index < 0 || index >= m_lines.PortNames.size() || !pulse.SetPort(m_lines.Name, m_lines.PortNames[index]))
            throw TRecorderError(Tr(rsRecorderLine));
    }
    QString LineName(int index) override
    {
        Check();
        if (m_lines.PortNames.isEmpty())
            return m_selected >= 0 ? m_devices[m_selected].description() : QString();
        return m_lines.PortDescriptions.value(index);
    }
    void SetLevelHold(int ms) override
    {
        Check();
        // A negative hold becomes 0, which clears the held peak at every read.
        m_hold = std::max(0, ms);
    }
    void SetFileFormat(int format) override
    {
        Check();
        // Only format code 2 is accepted and nothing is stored, since the encoder is always WMA
        // v2.
        if (format != 2)
            throw TRecorderError(Tr(rsRecorderBadFormat));
    }
    int LeftLevel() override
    {
        // Only the left meter polls the device's state; reading RightLevel alone never ends a
        // failed recording.
        Watch();
        return Level(m_left);
    }
    int RightLevel() override { return Level(m_right); }
    void SetBufferLength(int ms) override
    {
        Check();
        // Used at the next StartRecording for the source's buffer and for Watch's stall limit.
        m_bufferMs = std::clamp(ms, 20, 10000);
    }
    void SetBitRate(int bitsPerSecond) override
    {
        Check();
        // A value of 0 or below leaves StartRecording to pick 64000 bits per second per channel.
        m_bitRate = bitsPerSecond;
    }
    void SetVolume(int volume) override
    {
        Check();
        // Maps 0..100 to a gain of 0..2, with 50 as unity: 75 gives 1.5.
        m_gain = std::clamp(volume, 0, 100) / 50.0f;
    }
    void PauseRecording() override
    {
        Check();
        if (!m_source)
            return;
        // Pulls first, so the sound up to the pause is still encoded.
        Pull();
        m_paused = true;
        ClearMeters();
    }
    void ResumeRecording() override
    {
        Watch();
        // Watch runs before Check, so a device failure found now is thrown at once.
        Check();
        if (!m_source)
            return;
        // What arrived while paused is not part of the recording (Pull
        // only counts it as delivered).
        Pull();
        // Restarting this clock keeps the pause itself from counting as a stall.
        m_lastData.start();
        m_paused = false;
    }
    // Truncated to whole milliseconds.
    int CapturedMs() const override { return int(m_deliveredUs / 1000); }

private:
    struct TPeak {
        // The held peak, 0..32768; Since is when it was last raised.
        int Value = 0;
        QElapsedTimer Since;
    };

    void Devices()
    {
        // The list is read once; devices added later are not listed by this recorder.
        if (!m_listed) {
            m_devices = QMediaDevices::audioInputs();
            m_listed = true;
        }
    }
    // A failure that ended the recording since the last call is reported
    // by the next one, once.
    void Check()
    {
        if (!m_pending.isEmpty()) {
            const QString text = m_pending;
            m_pending.clear();
            throw TRecorderError(text);
        }
    }
    // AdvanceMeters may raise the peak first. The value is returned, then reset once the hold has
    // run out. With a hold of 500 and a peak set at 0 ms, a read at 200 ms keeps it, while a read
    // at 600 ms returns it and then clears it.
    int Level(TPeak &peak)
    {
        Check();
        AdvanceMeters();
        const int v = peak.Value;
        if (m_hold == 0 || !peak.Since.isValid() || peak.Since.elapsed() >= m_hold)
            peak.Value = 0;
        return v;
    }
    // Ends the recording when its device has gone: unplugged or removed
    // from the sound server (which may move the capture elsewhere without
    // a word), or no longer delivering.
    void Watch()
    {
        if (!m_source)
            return;
        const QList<QAudioDevice> now = QMediaDevices::audioInputs();
        // The device is recognised by the id captured when the recording started.
        const bool present = std::any_of(now.begin(), now.end(), [&](const QAudioDevice &d) { return d.id() == m_recordingId; });
        // A source may deliver in bursts, ahead of time and then nothing
        // for a while: it has stalled only when nothing came for a while
        // and what it delivered no longer covers the time since the start.
        const qint64 limitMs = std::max(3000, 3 * m_bufferMs);
        // Example: 10 s since the start, 6 s delivered, nothing for 4 s, limit 3 s. The 4 s
        // shortfall exceeds 3 s, so the source has stalled. Had 8 s been delivered, the 2 s
        // shortfall would not count.
        const bool stalled = !m_paused && m_lastData.isValid() && m_lastData.elapsed() > limitMs &&
                             m_captureClock.isValid() &&
                             m_captureClock.nsecsElapsed() / 1000 - m_deliveredUs > limitMs * 1000;
        // Any of the three ends the recording through DeviceFailed, which keeps the file and
        // queues the message.
        if (!present || stalled || m_source->error() != QAudio::NoError)
            DeviceFailed();
    }
    // The meters follow the sound's own time: what arrives in a burst is
    // shown as it would have sounded, not all at once and then nothing.
    // Each block is ~10 ms of sound with its peak.
    struct TMeterBlock {
        // Microseconds of sound still to be shown from this block.
        int64_t Us;
        int Peak;
    };
    // The first block starts the meter clock at 0; m_meterBacklogUs sums the sound not yet shown.
    void QueueMeterBlock(int64_t us, int peak)
    {
        if (!m_meterClock.isValid()) {
            m_meterClock.start();
            m_meterAt = 0;
        }
        m_meterBlocks.push_back({us, peak});
        m_meterBacklogUs += us;
    }
    // Spends the wall-clock time since the last call on the queued blocks, in order. Every block
    // touched raises the meters with its peak, even when only part of it is used.
    void AdvanceMeters()
    {
        if (!m_meterClock.isValid())
            return;
        const int64_t now = m_meterClock.nsecsElapsed() / 1000;
        int64_t step = std::max<int64_t>(0, now - m_meterAt);
        m_meterAt = now;
        // A source that runs ahead of time builds up a backlog: beyond a
        // few seconds (a burst) it is shown faster, so the meters never lag
        // far behind.
        constexpr int64_t burstUs = 3000000;
        if (m_meterBacklogUs > burstUs)
            step += step * (m_meterBacklogUs - burstUs) / burstUs;
        while (!m_meterBlocks.empty() && step > 0) {
            TMeterBlock &b = m_meterBlocks.front();
            Peak(b.Peak);
            const int64_t take = std::min(step, b.Us);
            b.Us -= take;
            step -= take;
            m_meterBacklogUs -= take;
            if (b.Us <= 0)
                m_meterBlocks.pop_front();
        }
    }
    void ClearMeters()
    {
        m_meterBlocks.clear();
        m_meterBacklogUs = 0;
        m_meterClock.invalidate();
        m_left = m_right = TPeak();
    }

    // Both meters get the same value, the peak over all channels. An equal value restarts the
    // hold.
    void Peak(int v)
    {
        for (TPeak *p : {&m_left, &m_right})
            if (v >= p->Value) {
                p->Value = v;
                p->Since.start();
            }
    }

    void Pull();
    bool Convert(const uint8_t *data, int frames);
    bool EncodeFrames(bool last);
    bool WritePackets();
    bool Finish(bool keep);
    // The file could not be written: why, by the file's own error when it
    // had one, else by the other reason given.
    QString CannotWrite(const QString &path, const QString &otherReason = QString()) const;
    void DeviceFailed();
    void Release();

    // The muxer's write callback. The first failure's system message is kept, and EIO is returned.
    // Because the muxer buffers its writes, callers also check m_writeFailed after their calls
    // succeed.
    static int WritePacket(void *opaque, uint8_t *buf, int size)
    {
        auto *self = static_cast<TQtAudioRecorder *>(opaque);
        if (self->m_file->write(reinterpret_cast<const char *>(buf), size) != size) {
            if (!self->m_writeFailed)
                self->m_fileError = self->m_file->errorString();
            self->m_writeFailed = true;
            return AVERROR(EIO);
        }
        return size;
    }
    // The muxer's seek callback. AVSEEK_SIZE reports the file's size, and the force flag is
    // ignored. It returns the new position, or -1.
    static int64_t Seek(void *opaque, int64_t offset, int whence)
    {
        auto *self = static_cast<TQtAudioRecorder *>(opaque);
        QSaveFile *f = self->m_file.get();
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return f->size();
        case SEEK_SET: break;
        case SEEK_CUR: offset += f->pos(); break;
        case SEEK_END: offset += f->size(); break;
        default: return -1;
        }
        return f->seek(offset) ? offset : -1;
    }

    QByteArray m_recordingId;
    // Restarted whenever non-empty data arrives; Watch measures silence from it.
    QElapsedTimer m_lastData;
    // Since the capture started, and the sound delivered in that time
    // (paused or not).
    QElapsedTimer m_captureClock;
    int64_t m_deliveredUs = 0;
    // Started by the first meter block and invalid after ClearMeters; m_meterAt is its reading, in
    // microseconds, at the last advance.
    QElapsedTimer m_meterClock;
    int64_t m_meterAt = 0, m_meterBacklogUs = 0;
    std::deque<TMeterBlock> m_meterBlocks;
    QList<QAudioDevice> m_devices;
    bool m_listed = false;
    // Index into m_devices, or -1 while none is chosen.
    int m_selected = -1;
    TPulseSource m_lines;
    // m_pending holds a failure message that the next Check throws.
    QString m_output, m_pending;
    // Why the file failed, in the system's words ('' while it did not).
    QString m_fileError;
    // Milliseconds for the hold and buffer; m_bitRate -1 means the default.
    int m_hold = 0, m_bufferMs = 1000, m_bitRate = -1;
    float m_gain = 1.0f;
    TPeak m_left, m_right;

    // Non-null exactly while a recording runs; every method tests it to know.
    std::unique_ptr<QAudioSource> m_source;
    // The device returned by start(), owned by the source.
    QIODevice *m_io = nullptr;
    // The format actually captured, which may differ from the one asked for.
    QAudioFormat m_format;
    bool m_paused = false, m_writeFailed = false;
    std::unique_ptr<QSaveFile> m_file;
    AVFormatContext *m_mux = nullptr;
    AVCodecContext *m_enc = nullptr;
    AVStream *m_stream = nullptr;
    SwrContext *m_swr = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    std::vector<float> m_samples; // converted, waiting for a whole frame
    // The encoder's channel count, 1 or 2.
    int m_channels = 1;
    // The next frame's timestamp, counted in samples.
    int64_t m_pts = 0;
};

void TQtAudioRecorder::StartRecording(int channels, int samplesPerSecond)
{
    Check();
    // A running recording is finished and kept first; its result is not reported.
    if (m_source)
        Finish(true);
    Devices();
    if (m_selected < 0 && !m_devices.isEmpty())
        m_selected = 0;
    if (m_selected < 0 || m_selected >= m_devices.size())
        throw TRecorderError(Tr(rsRecorderNoDevice));
    if (m_output.isEmpty())
        throw TRecorderError(Tr(rsRecorderNoOutput));
    // Example: 6 channels asked become 2.
    channels = std::clamp(channels, 1, 2);
    m_channels = channels;
    const QAudioDevice &device = m_devices[m_selected];
    QAudioFormat want;
    want.setSampleRate(samplesPerSecond);
    want.setChannelCount(channels);
    want.setSampleFormat(QAudioFormat::Int16);
    // The asked Int16 format is preferred, then the device's own. If that is unusable in FFmpeg,
    // the asked format is used anyway.
    m_format = device.isFormatSupported(want) ? want : device.preferredFormat();
    if (AvFormat(m_format.sampleFormat()) == AV_SAMPLE_FMT_NONE || m_format.channelCount() < 1 ||
        m_format.sampleRate() < 1)
        m_format = want;

    // Frees everything built so far and drops the unfinished file before throwing. A failed start
    // leaves the output file untouched and no half-built state.
    auto fail = [this](const QString &text) {
        Release();
        if (m_file)
            m_file->cancelWriting();
        m_file.reset();
        throw TRecorderError(text);
    };

    // The encoder and the file.
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec)
        fail(Tr(rsRecorderCannotStart).arg(QStringLiteral("no WMA encoder")));
    int rc = avformat_alloc_output_context2(&m_mux, nullptr, "asf", nullptr);
    if (rc < 0 || !m_mux)
        fail(Tr(rsRecorderCannotStart).arg(AvError(rc)));
    m_stream = avformat_new_stream(m_mux, nullptr);
    m_enc = avcodec_alloc_context3(codec);
    if (!m_stream || !m_enc)
        fail(Tr(rsRecorderCannotStart).arg(AvError(AVERROR(ENOMEM))));
    // Planar float at the asked rate goes to the encoder; the resampler bridges any difference
    // with the device's rate.
    m_enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_enc->sample_rate = samplesPerSecond;
    av_channel_layout_default(&m_enc->ch_layout, channels);
    // Example: stereo with no bit rate set gives 128000.
    m_enc->bit_rate = m_bitRate > 0 ? m_bitRate : 64000 * channels;
    // With one sample per tick, m_pts counts samples.
    m_enc->time_base = AVRational{1, samplesPerSecond};
    if (m_mux->oformat->flags & AVFMT_GLOBALHEADER)
        m_enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(m_enc, codec, nullptr)) < 0)
        fail(Tr(rsRecorderCannotStart).arg(AvError(rc)));
    avcodec_parameters_from_context(m_stream->codecpar, m_enc);
    m_stream->time_base = m_enc->time_base;

    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, m_format.channelCount());
    // Produces interleaved float at the encoder's rate and channels, as m_samples holds it;
    // EncodeFrames later splits it into planes.
    rc = swr_alloc_set_opts2(&m_swr, &m_enc->ch_layout, AV_SAMPLE_FMT_FLT, samplesPerSecond, &inLayout,
                             AvFormat(m_format.sampleFormat()), m_format.sampleRate(), 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (rc < 0 || !m_swr || (rc = swr_init(m_swr)) < 0)
        fail(Tr(rsRecorderCannotStart).arg(AvError(rc)));
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet)
        fail(Tr(rsRecorderCannotStart).arg(AvError(AVERROR(ENOMEM))));

    // Written under a temporary name; the output file is replaced only
    // when the recording has been finished (QSaveFile).
    m_writeFailed = false;
    m_fileError.clear();
    m_file = std::make_unique<QSaveFile>(m_output);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_fileError = m_file->errorString();
        fail(CannotWrite(m_output));
    }
    // Allocated with av_malloc because the I/O context may reallocate the buffer; Release frees
    // whichever buffer it then holds.
    const int bufSize = 64 * 1024;
    auto *buf = static_cast<unsigned char *>(av_malloc(bufSize));
    // Write mode, with this recorder as the opaque pointer that WritePacket and Seek cast back.
    m_mux->pb = avio_alloc_context(buf, bufSize, 1, this, nullptr, &TQtAudioRecorder::WritePacket,
                                   &TQtAudioRecorder::Seek);
    if (!m_mux->pb) {
        av_free(buf);
        fail(Tr(rsRecorderCannotStart).arg(AvError(AVERROR(ENOMEM))));
    }
    // Marks the I/O as the caller's, so freeing the muxer leaves pb for Release to free.
    m_mux->flags |= AVFMT_FLAG_CUSTOM_IO;
    // A failed write during the header may show only in m_writeFailed.
    if ((rc = avformat_write_header(m_mux, nullptr)) < 0 || m_writeFailed)
        fail(CannotWrite(m_output, rc < 0 ? AvError(rc) : QString()));

    // The capture.
    m_samples.clear();
    m_pts = 0;
    m_paused = false;
    ClearMeters();
    m_deliveredUs = 0;
    m_source = std::make_unique<QAudioSource>(device, m_format);
    // Example: 1000 ms of 44100 Hz stereo Int16 is 176400 bytes.
    m_source->setBufferSize(m_format.bytesForDuration(qint64(m_bufferMs) * 1000));
    // Queued: the source is not freed inside its own signal.
    QObject::connect(
        m_source.get(), &QAudioSource::stateChanged, this,
        [this](QAudio::State) {
            // Only a stop that carries an error ends the recording.
            if (m_source && m_source->state() == QAudio::StoppedState && m_source->error() != QAudio::NoError)
                DeviceFailed();
        },
        Qt::QueuedConnection);
    m_recordingId = device.id();
    // Both clocks start before the capture does, so the stall watch covers a source that never
    // delivers.
    m_lastData.start();
    m_captureClock.start();
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError)
        fail(Tr(rsRecorderCannotStart).arg(device.description()));
    // Each readyRead pulls what has arrived.
    QObject::connect(m_io, &QIODevice::readyRead, this, [this] { Pull(); });
}

// Takes what the device has delivered.
void TQtAudioRecorder::Pull()
{
    // After Finish has dropped m_io, late calls do nothing.
    if (!m_source || !m_io)
        return;
    const QByteArray data = m_io->readAll();
    if (!data.isEmpty()) {
        m_lastData.start();
        // Paused data is counted too, because Watch compares this with the time since the start.
        m_deliveredUs += m_format.durationForBytes(data.size());
    }
    // While paused, the data is read and dropped.
    if (m_paused || data.isEmpty())
        return;
    // Example: 4408 bytes of stereo Int16 are 1102 frames.
    const int frames = int(data.size() / m_format.bytesPerFrame());
    if (!Convert(reinterpret_cast<const uint8_t *>(data.constData()), frames) || !EncodeFrames(false)) {
        // The file cannot be written any further (a full disk): the
        // recording ends and nothing is left behind.
        const QString path = m_output;
        // Finish(false) drops the temporary file; the message is queued afterwards for the next
        // call to throw.
        Finish(false);
        m_pending = CannotWrite(path);
    }
}

// Converts to the encoder's rate and channels, applies the volume and
// keeps the peak for the meters.
bool TQtAudioRecorder::Convert(const uint8_t *data, int frames)
{
    // An upper bound on the output for this input plus what the resampler still holds. The space
    // is reserved, then trimmed to what was produced.
    const int room = swr_get_out_samples(m_swr, frames);
    if (room < 0)
        return false;
    const size_t old = m_samples.size();
    m_samples.resize(old + size_t(room) * m_channels);
    uint8_t *out = reinterpret_cast<uint8_t *>(m_samples.data() + old);
    const uint8_t *in = data;
    // Null data asks the resampler for what it still holds, as Finish does.
    const int got = swr_convert(m_swr, &out, room, data ? &in : nullptr, data ? frames : 0);
    if (got < 0) {
        m_samples.resize(old);
        return false;
    }
    m_samples.resize(old + size_t(got) * m_channels);
    // The peak of every 10 ms for the meters.
    const size_t block = size_t(std::max(1, m_enc->sample_rate / 100)) * m_channels;
    for (size_t at = old; at < m_samples.size(); at += block) {
        const size_t end = std::min(m_samples.size(), at + block);
        float peak = 0;
        for (size_t i = at; i < end; ++i) {
            float &s = m_samples[i];
            // The gain is applied after conversion and clipped to −1..1, so a gain of 2 clips
            // anything above half scale.
            s = std::clamp(s * m_gain, -1.0f, 1.0f);
            peak = std::max(peak, std::fabs(s));
        }
        // Example: 882 floats in stereo at 44100 Hz are 441 frames, or 10000 µs; the last block
        // may be shorter.
        const int64_t us = int64_t(end - at) / m_channels * 1000000 / std::max(1, m_enc->sample_rate);
        QueueMeterBlock(us, int(std::lround(peak * 32768.0f)));
    }
    return true;
}

// Encodes every whole frame waiting; with last, the rest too (padded
// with silence to a whole frame), then drains the encoder.
bool TQtAudioRecorder::EncodeFrames(bool last)
{
    // Uses 2048 when the encoder does not fix a frame size.
    const int frameSize = m_enc->frame_size > 0 ? m_enc->frame_size : 2048;
    size_t at = 0;
    while (m_samples.size() - at >= size_t(frameSize) * m_channels ||
           (last && m_samples.size() > at)) {
        // Each frame gets a fresh buffer, since the encoder may still hold a reference to the last
        // one.
        av_frame_unref(m_frame);
        m_frame->nb_samples = frameSize;
        m_frame->format = m_enc->sample_fmt;
        m_frame->sample_rate = m_enc->sample_rate;
        if (av_channel_layout_copy(&m_frame->ch_layout, &m_enc->ch_layout) < 0 || av_frame_get_buffer(m_frame, 0) < 0)
            return false;
        // Example with last: 5000 stereo floats and frames of 2048. The first frame takes 2048,
        // and the second takes 452 and is padded with 1596 zeros.
        const size_t have = std::min(m_samples.size() - at, size_t(frameSize) * m_channels) / m_channels;
        for (int c = 0; c < m_channels; ++c) {
            auto *plane = reinterpret_cast<float *>(m_frame->data[c]);
            for (size_t i = 0; i < size_t(frameSize); ++i)
                plane[i] = i < have ? m_samples[at + i * m_channels + c] : 0.0f;
        }
        at += have * m_channels;
        // Timestamps advance by a whole frame, padding included.
        m_frame->pts = m_pts;
        m_pts += frameSize;
        if (avcodec_send_frame(m_enc, m_frame) < 0 || !WritePackets())
            return false;
    }
    // Consumed samples are erased once, after the loop, rather than per frame.
    m_samples.erase(m_samples.begin(), m_samples.begin() + qsizetype(at));
    // A null frame starts the drain, and WritePackets reads until the end.
    if (last && (avcodec_send_frame(m_enc, nullptr) < 0 || !WritePackets()))
        return false;
    return !m_writeFailed;
}

bool TQtAudioRecorder::WritePackets()
{
    for (;;) {
        const int rc = avcodec_receive_packet(m_enc, m_packet);
        // EAGAIN means the encoder wants more input; EOF comes after the drain. Neither is an
        // error.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // The muxer may change the stream's time base when it writes the header, so packets are
        // rescaled.
        av_packet_rescale_ts(m_packet, m_enc->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        if (av_interleaved_write_frame(m_mux, m_packet) < 0 || m_writeFailed)
            return false;
    }
}

// Ends the capture; with keep, finishes the file and gives it its name.
bool TQtAudioRecorder::Finish(bool keep)
{
    // When paused, the final pull is skipped, so sound arriving during the pause stays out.
    if (keep && !m_paused)
        Pull();
    // Signals are cut before stop, so no readyRead or stateChanged arrives during teardown.
    if (m_io)
        m_io->disconnect(this);
    m_io = nullptr; // stop() frees it
    if (m_source) {
        m_source->disconnect(this);
        m_source->stop();
    }
    // Fails without trying when the muxer is already gone, as after an earlier failed write.
    bool ok = keep && m_file && m_mux;
    if (ok) {
        // What the converter still holds, then the encoder's rest.
        ok = Convert(nullptr, 0) && EncodeFrames(true) && av_write_trailer(m_mux) >= 0;
        // Pushes buffered bytes to the file so that their write errors show up, even on the
        // failing path.
        avio_flush(m_mux->pb);
        ok = ok && !m_writeFailed && m_mux->pb->error >= 0;
    }
    // The FFmpeg objects and the capture are freed before the file is committed or dropped.
    Release();
    if (m_file) {
        if (ok) {
            // Only here is the output file replaced by the finished recording.
            ok = m_file->commit();
            if (!ok && m_fileError.isEmpty())
                m_fileError = m_file->errorString();
        } else {
            m_file->cancelWriting();
        }
        m_file.reset();
    }
    ClearMeters();
    return ok;
}

QString TQtAudioRecorder::CannotWrite(const QString &path, const QString &otherReason) const
{
    // The file's own message wins over otherReason; with neither, the message names only the path.
    const QString reason = !m_fileError.isEmpty() ? m_fileError : otherReason;
    return reason.isEmpty() ? Tr(rsRecorderCannotWrite).arg(path)
                            : Tr(rsRecorderCannotWriteBecause).arg(path, reason);
}

void TQtAudioRecorder::DeviceFailed()
{
    // Only the first report of a failure counts, whether it came from Watch or from the source's
    // signal.
    if (!m_source)
        return;
    const QString path = m_output;
    // What was recorded is kept if possible; the message says whether it could be.
    m_pending = Tr(Finish(true) ? rsRecorderDeviceStopped : rsRecorderDeviceStoppedLost).arg(path);
}

void TQtAudioRecorder::Release()
{
    // Signals are cut while both exist, then the source is destroyed with its device.
    if (m_io && m_source)
        m_io->disconnect(this);
    m_io = nullptr;
    m_source.reset();
    if (m_mux) {
        if (m_mux->pb) {
            // Frees the buffer pb holds now, which may not be the one first allocated.
            av_freep(&m_mux->pb->buffer);
            avio_context_free(&m_mux->pb);
        }
        avformat_free_context(m_mux);
        m_mux = nullptr;
    }
    // The stream belongs to the muxer and went with it.
    m_stream = nullptr;
    avcodec_free_context(&m_enc);
    swr_free(&m_swr);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    m_samples.clear();
    m_paused = false;
}

} // namespace

// The module's one entry: a new recorder, owned by the caller.
extern "C" __attribute__((visibility("default"))) TAudioRecorder *KivoNewAudioRecorder()
{
    // Nothing is opened here: devices are listed on first use, and the file at StartRecording.
    return new TQtAudioRecorder();
}
