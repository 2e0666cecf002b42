// The recording dialog with the program's own recorder and player on a
// sound server of the test's own: the user records, pauses, resumes and
// stops with the buttons, watches the meters, plays the take to its end and
// applies it.

#include "platform/media/kivo_media.h"
#include "platform/recorder/kivo_recorder.h"
#include "tests/support/FolderRights.h"
#include "tests/support/TestSoundServer.h"
#include "platform/ui/kivo_ui.h"
#include "editor/uSoundRecord.h"

#include <QComboBox>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <cstring>

class TestSoundRecordLive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordPlayAndApply();
    void readOnlyFolderSaysWhy();

private:
    TTestSoundServer m_server;
    QTemporaryDir m_dir;
};

void TestSoundRecordLive::initTestCase()
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QVERIFY(m_dir.isValid());
    const QString error = m_server.Start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    UiScript::Enable();
}

void TestSoundRecordLive::cleanupTestCase()
{
    m_server.Stop();
}

void TestSoundRecordLive::recordPlayAndApply()
{
    auto player = CreateMediaPlayer();
    const QString folder = m_dir.path() + QStringLiteral("/audio/");
    QVERIFY(QDir().mkpath(folder));
    // The tone source shows up once the server has announced it.
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            auto r = CreateQtAudioRecorder();
            for (int i = 0; i < r->DeviceCount(); ++i)
                if (r->DeviceName(i) == QLatin1String("KivoTone"))
                    return true;
            return false;
        }(),
        10000);
    TSoundFrm dlg(nullptr, folder);
    dlg.SetMediaPlayer(player.get());
    dlg.show();
    UiScript::QueueDialog([&](QDialog *fd) {
        qobject_cast<QFileDialog *>(fd)->selectFile(m_dir.filePath(QStringLiteral("turn right.mp3")));
        return int(mrOk);
    });
    QTest::mouseClick(dlg.btnFileName, Qt::LeftButton);
    QTest::mouseClick(dlg.Btn2, Qt::LeftButton);
    const int tone = dlg.DeviceCB->findText(QStringLiteral("KivoTone"));
    QVERIFY(tone >= 0);
    dlg.DeviceCB->setFocus();
    while (dlg.DeviceCB->currentIndex() != tone)
        QTest::keyClick(dlg.DeviceCB, dlg.DeviceCB->currentIndex() < tone ? Qt::Key_Down : Qt::Key_Up);
    QVERIFY(dlg.btnRecord->isEnabled());
    QTest::mouseClick(dlg.btnRecord, Qt::LeftButton);
    // The meters follow the tone (half of full scale: 50).
    QTRY_VERIFY_WITH_TIMEOUT(dlg.pbLeft->value() >= 40, 5000);
    // The sound's own length, however late it comes: 600 ms recorded, 300
    // paused, 600 more.
    TAudioRecorder *recorder = dlg.Recorder();
    const auto soundFor = [&](int ms) {
        const int until = recorder->CapturedMs() + ms;
        return QTest::qWaitFor([&] { return recorder->CapturedMs() >= until; }, ms + 10000);
    };
    QVERIFY(soundFor(600));
    QTest::mouseClick(dlg.btnPause, Qt::LeftButton);
    QCOMPARE(dlg.btnPause->text(), QStringLiteral("Resume"));
    QVERIFY(soundFor(300));
    QTest::mouseClick(dlg.btnPause, Qt::LeftButton);
    QVERIFY(soundFor(600));
    // The meters as read after it came.
    QSignalSpy meterRead(dlg.Timer1, &QTimer::timeout);
    QVERIFY(meterRead.wait());
    QVERIFY2(dlg.pbLeft->value() >= 40 && dlg.pbLeft->value() <= 60, qPrintable(QString::number(dlg.pbLeft->value())));
    QVERIFY(dlg.pbRight->value() >= 40 && dlg.pbRight->value() <= 60);
    QTest::mouseClick(dlg.btnStop, Qt::LeftButton);
    QCOMPARE(dlg.pbLeft->value(), 0);
    QVERIFY(dlg.Btn3->isEnabled());
    QVERIFY(dlg.btnApply->isEnabled());
    QTest::mouseClick(dlg.Btn3, Qt::LeftButton);
    QTest::mouseClick(dlg.btnPlayBack, Qt::LeftButton);
    QCOMPARE(int(dlg.PlayState), 1);
    // Played to its end by the program's player.
    QTRY_VERIFY_WITH_TIMEOUT(dlg.PlayState == 0, 15000);
    QVERIFY(dlg.btnPlayBack->isEnabled());
    QVERIFY(!dlg.btnPlayPause->isEnabled());
    QVERIFY(!dlg.btnPlayStop->isEnabled());
    QTest::mouseClick(dlg.btnApply, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(mrOk));
    QCOMPARE(dlg.OutputFile, folder + QStringLiteral("turn right.wma"));
    QCOMPARE(UiScript::Messages().size(), 0);
    // An ASF file: its header object's identifier.
    QFile f(folder + QStringLiteral("turn right.wma"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(16).toHex(), QByteArray("3026b2758e66cf11a6d900aa0062ce6c"));
    QVERIFY(f.size() > 8000);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"turn right.wma"});
}

// Recording into an audio folder that takes no new files: the message names
// the file the user chose and the system's reason, and the dialog stays
// ready to record.
void TestSoundRecordLive::readOnlyFolderSaysWhy()
{
    const QString folder = m_dir.path() + QStringLiteral("/read-only audio/");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        const TFolderRights rights;
        QVERIFY(rights.Active());
        TSoundFrm dlg(nullptr, folder);
        dlg.show();
        UiScript::QueueDialog([&](QDialog *fd) {
            qobject_cast<QFileDialog *>(fd)->selectFile(m_dir.filePath(QStringLiteral("go home")));
            return int(mrOk);
        });
        QTest::mouseClick(dlg.btnFileName, Qt::LeftButton);
        QTest::mouseClick(dlg.Btn2, Qt::LeftButton);
        QVERIFY(dlg.DeviceCB->count() > 0);
        const qsizetype before = UiScript::Messages().size();
        UiScript::QueueAnswer(mrOk);
        QTest::mouseClick(dlg.btnRecord, Qt::LeftButton);
        QCOMPARE(UiScript::Messages().size(), before + 1);
        const UiScript::TShownMessage shown = UiScript::Messages().last();
        QCOMPARE(shown.Type, TMsgDlgType::mtError);
        QVERIFY2(shown.Text.contains(folder + QStringLiteral("go home.wma")) &&
                     shown.Text.contains(QString::fromLocal8Bit(strerror(EACCES))),
                 qPrintable(shown.Text));
        QCOMPARE(int(dlg.RecordState), 1);
        QVERIFY(dlg.btnRecord->isEnabled());
        QVERIFY(!dlg.btnApply->isEnabled());
        QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
    }
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

QTEST_MAIN(TestSoundRecordLive)
#include "tst_soundrecord_live.moc"
