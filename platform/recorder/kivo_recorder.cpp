#include "platform/recorder/kivo_recorder.h"

#include "platform/media/kivo_module.h"

// The program's recorder, from kivo_recorder_av.cpp: linked into a program
// (then this is its address) or built as the module that is loaded.
extern "C" TAudioRecorder *KivoNewAudioRecorder() __attribute__((weak));

// ---- The fake.

void TFakeAudioRecorder::Call(const QString &entry, const QString &word, bool logged)
{
    if (logged)
        Log << entry;
    else
        ++LevelReads;
    if (DeviceLost) {
        DeviceLost = false;
        Recording = Paused = false;
        throw TRecorderError(FailText);
    }
    if (!FailOn.isEmpty() && FailOn == (word.isEmpty() ? entry : word)) {
        FailOn.clear();
        throw TRecorderError(FailText);
    }
}

void TFakeAudioRecorder::StopRecording()
{
    Call(QStringLiteral("stop"));
    if (Recording && !Output.isEmpty()) {
        QFile f(Output);
        if (f.open(QIODevice::WriteOnly))
            f.write("fake recording");
    }
    Recording = Paused = false;
}

namespace {

using TNewRecorder = TAudioRecorder *(*)();

const char *const rsRecorderNotInstalled = "The sound recorder is not installed: %1 could not be loaded.";

QString Tr(const char *text) { return QString::fromUtf8(text); }

const QString RecorderModule = QStringLiteral("kivo_soundrecorder.so");

std::function<std::unique_ptr<TAudioRecorder>()> &Factory()
{
    static std::function<std::unique_ptr<TAudioRecorder>()> f;
    return f;
}

} // namespace

std::unique_ptr<TAudioRecorder> CreateQtAudioRecorder()
{
    // Linked in (the recorder's own tests), else from the module beside
    // the program, loaded once and kept.
    if (KivoNewAudioRecorder)
        return std::unique_ptr<TAudioRecorder>(KivoNewAudioRecorder());
    static const auto loaded = reinterpret_cast<TNewRecorder>(ProgramModuleEntry(RecorderModule, "KivoNewAudioRecorder"));
    if (!loaded)
        throw TRecorderError(Tr(rsRecorderNotInstalled).arg(ProgramModulePath(RecorderModule)));
    return std::unique_ptr<TAudioRecorder>(loaded());
}

std::unique_ptr<TAudioRecorder> CreateAudioRecorder()
{
    if (Factory())
        return Factory()();
    return CreateQtAudioRecorder();
}

void SetAudioRecorderFactory(std::function<std::unique_ptr<TAudioRecorder>()> factory)
{
    Factory() = std::move(factory);
}
