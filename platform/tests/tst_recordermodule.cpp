// The program's recorder comes from the module beside the programs: a
// program without it reports that clearly instead of failing, and the
// module's recorder and its errors work across the module boundary.

#include "platform/recorder/kivo_recorder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>

class TestRecorderModule : public QObject {
    Q_OBJECT
private slots:
    void missingModuleIsReported();
    void moduleMakesWorkingRecorders();
};

void TestRecorderModule::missingModuleIsReported()
{
    // The tests' folder holds no module: both ways to the recorder say so.
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/kivo_soundrecorder.so");
    QVERIFY(!QFileInfo::exists(expected));
    for (int round = 0; round < 2; ++round) {
        try {
            auto r = round == 0 ? CreateQtAudioRecorder() : CreateAudioRecorder();
            QFAIL("a recorder without its module");
        } catch (const TRecorderError &e) {
            const QString text = QString::fromStdString(e.what());
            QVERIFY2(text.contains(expected), qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("not installed")), qPrintable(text));
        }
    }
    // An installed factory still comes first.
    SetAudioRecorderFactory([] { return std::make_unique<TFakeAudioRecorder>(); });
    QVERIFY(dynamic_cast<TFakeAudioRecorder *>(CreateAudioRecorder().get()));
    SetAudioRecorderFactory(nullptr);
}

void TestRecorderModule::moduleMakesWorkingRecorders()
{
    const QByteArray path = QByteArrayLiteral(KIVO_PROGRAM_DIR) + "/kivo_soundrecorder.so";
    QVERIFY2(QFileInfo(QString::fromLocal8Bit(path)).isFile(), path.constData());
    void *module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    QVERIFY2(module, dlerror());
    using TNew = TAudioRecorder *(*)();
    auto make = reinterpret_cast<TNew>(dlsym(module, "KivoNewAudioRecorder"));
    QVERIFY(make);
    std::unique_ptr<TAudioRecorder> recorder(make());
    QVERIFY(recorder);
    QVERIFY(recorder->DeviceCount() >= 0);
    // An error thrown inside the module is caught here as the recorder's own.
    QTemporaryDir dir;
    bool caught = false;
    try {
        recorder->SetFileFormat(1); // only WMA can be recorded
        recorder->StartRecording(1, 44100);
    } catch (const TRecorderError &e) {
        caught = !QString::fromStdString(e.what()).isEmpty();
    }
    QVERIFY(caught);
    recorder.reset();
}

QTEST_GUILESS_MAIN(TestRecorderModule)
#include "tst_recordermodule.moc"
