#pragma once
// Sound recording behind a small interface, beside the player, so that the
// recording dialog can be tested without a sound device.
//
// The program's recorder captures with Qt Multimedia (44 100 Hz, mono,
// 16-bit; another format the device offers is converted) and encodes into
// a WMA file (wmav2 in an ASF container) with FFmpeg. The file is written
// under a temporary name beside the output file and takes its name only
// when Stop has finished it, so a failed recording never leaves a broken
// file and never damages the file it was to replace.
//
// Every call that fails throws TRecorderError with a text for the user. A
// device that fails while recording ends the recording (what was captured
// is kept when the file can still be finished) and the next call reports it.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

class TRecorderError : public std::runtime_error {
public:
    explicit TRecorderError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

class TAudioRecorder {
public:
    virtual ~TAudioRecorder() = default;

    // Recording devices; 0 means no microphone.
    virtual int DeviceCount() = 0;
    virtual QString DeviceName(int index) = 0;
    // The device the next recording uses; the line calls refer to it.
    virtual void SelectDevice(int index) = 0;
    // Full path of the file the next recording writes.
    virtual void SetOutputFile(const QString &path) = 0;
    // Starts writing the output file.
    virtual void StartRecording(int channels, int samplesPerSecond) = 0;
    // Ends the recording; the file is complete and closed when it returns.
    virtual void StopRecording() = 0;
    // Input lines of the selected device; a device with no lines of its
    // own has one.
    virtual int LineCount() = 0;
    virtual void SelectLine(int index) = 0;
    virtual QString LineName(int index) = 0;
    // 0: the levels are the peak of the samples received since the last
    // read; n > 0: a peak is held for n ms.
    virtual void SetLevelHold(int ms) = 0;
    // 2: WMA, the one file format written.
    virtual void SetFileFormat(int format) = 0;
    // Levels 0 to 32768 of the left and right channel (a mono recording
    // gives the same level on both).
    virtual int LeftLevel() = 0;
    virtual int RightLevel() = 0;
    // Capture buffer length in ms.
    virtual void SetBufferLength(int ms) = 0;
    // Encoder bit rate in bit/s; -1 the encoder's own choice.
    virtual void SetBitRate(int bitsPerSecond) = 0;
    // Input volume 0 to 100; 50 records the signal as it comes.
    virtual void SetVolume(int volume) = 0;
    virtual void PauseRecording() = 0;
    virtual void ResumeRecording() = 0;
    // How much sound the device has delivered since the recording started,
    // in ms: what came while paused, which is not recorded, too.
    virtual int CapturedMs() const = 0;
};

// A new recorder: the one the factory makes when one was installed, else
// the Qt Multimedia and FFmpeg recorder.
std::unique_ptr<TAudioRecorder> CreateAudioRecorder();
void SetAudioRecorderFactory(std::function<std::unique_ptr<TAudioRecorder>()> factory);

// The program's recorder, whatever factory is installed.
std::unique_ptr<TAudioRecorder> CreateQtAudioRecorder();

// A recorder for window tests: scripted devices, lines and levels; it logs
// every call and writes a small file at Stop.
class TFakeAudioRecorder : public TAudioRecorder {
public:
    struct TDevice {
        QString Name;
        QStringList Lines;
    };
    QList<TDevice> Devices;
    // Levels handed out by LeftLevel / RightLevel, one per read; the last
    // one stays once the list is used up.
    QList<int> LeftLevels, RightLevels;
    // The call (its log word, e.g. "start") that throws next, and its text.
    QString FailOn, FailText = QStringLiteral("The recorder failed");
    // Set to make every call from now on fail as if the device had gone.
    bool DeviceLost = false;
    QStringList Log;
    int Selected = -1;
    QString Output;
    bool Recording = false, Paused = false;

    int DeviceCount() override { Call(QStringLiteral("devices")); return int(Devices.size()); }
    QString DeviceName(int index) override
    {
        Call(QStringLiteral("device name %1").arg(index), QStringLiteral("device name"));
        return Devices.value(index).Name;
    }
    void SelectDevice(int index) override
    {
        Call(QStringLiteral("select device %1").arg(index), QStringLiteral("select device"));
        Selected = index;
    }
    void SetOutputFile(const QString &path) override
    {
        Call(QStringLiteral("output ") + path, QStringLiteral("output"));
        Output = path;
    }
    void StartRecording(int channels, int rate) override
    {
        Call(QStringLiteral("start %1 %2").arg(channels).arg(rate), QStringLiteral("start"));
        Recording = true;
        Paused = false;
    }
    void StopRecording() override;
    int LineCount() override
    {
        Call(QStringLiteral("lines"));
        return int(qMax<qsizetype>(1, Devices.value(Selected).Lines.size()));
    }
    void SelectLine(int index) override { Call(QStringLiteral("select line %1").arg(index), QStringLiteral("select line")); }
    QString LineName(int index) override
    {
        Call(QStringLiteral("line name %1").arg(index), QStringLiteral("line name"));
        const QStringList lines = Devices.value(Selected).Lines;
        return lines.isEmpty() ? Devices.value(Selected).Name : lines.value(index);
    }
    void SetLevelHold(int ms) override { Call(QStringLiteral("level hold %1").arg(ms), QStringLiteral("level hold")); }
    void SetFileFormat(int f) override { Call(QStringLiteral("file format %1").arg(f), QStringLiteral("file format")); }
    int LeftLevel() override { Call(QStringLiteral("left"), QString(), false); return Next(LeftLevels); }
    int RightLevel() override { Call(QStringLiteral("right"), QString(), false); return Next(RightLevels); }
    void SetBufferLength(int ms) override { Call(QStringLiteral("buffer %1").arg(ms), QStringLiteral("buffer")); }
    void SetBitRate(int b) override { Call(QStringLiteral("bit rate %1").arg(b), QStringLiteral("bit rate")); }
    void SetVolume(int v) override { Call(QStringLiteral("volume %1").arg(v), QStringLiteral("volume")); }
    void PauseRecording() override { Call(QStringLiteral("pause")); Paused = true; }
    void ResumeRecording() override { Call(QStringLiteral("resume")); Paused = false; }
    // Nothing is captured.
    int CapturedMs() const override { return 0; }

    // Level reads are counted, not logged.
    int LevelReads = 0;

private:
    void Call(const QString &entry, const QString &word = QString(), bool logged = true);
    static int Next(QList<int> &levels)
    {
        if (levels.isEmpty())
            return 0;
        return levels.size() > 1 ? levels.takeFirst() : levels.first();
    }
};
