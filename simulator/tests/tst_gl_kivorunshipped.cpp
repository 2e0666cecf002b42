// A whole run in the shown window on a shipped mat: commands from the
// navigation buttons, Go, the robot reaching its square, the reward and the
// score.

#include "tests/support/KivoTestWindow.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/run/uKVActivityCheck.h"
#include "simulator/uKVMain.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// How many pixels of the screen in rect differ from picture by more than
// tolerance in any colour.
int ScreenDiffers(const QRect &rect, const QImage &picture, int tolerance = 8)
{
    QApplication::sync();
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (shot.size() != picture.size())
        return -1;
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb a = shot.pixel(x, y), b = picture.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) > tolerance || qAbs(qGreen(a) - qGreen(b)) > tolerance ||
                qAbs(qBlue(a) - qBlue(b)) > tolerance)
                ++n;
        }
    return n;
}

// The simulator on the shipped content, shown; its cadencer ticks only when
// the test calls it.
struct ShippedWindow {
    TKivoStartup Startup = [] {
        TKivoStartup s;
        s.ProgramFolder = QStringLiteral(KIVO_PROGRAM_DIR "/");
        return s;
    }();
    TKivoFrm W{Startup};
    ShippedWindow()
    {
        W.Cadencer->SetInterval(1000000);
        W.show();
    }
};

} // namespace

class TestKivoRunShipped : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }

    // While the robot drives, the frames drawn over the board's kept
    // picture show on the screen what a whole frame draws, pixel for pixel.
    void runFramesOverTheKeptBoard()
    {
        ShippedWindow shipped;
        TKivoFrm &w = shipped.W;
        QVERIFY(kt::WaitExposed(&w));
        QVERIFY(MatList && !MatList->empty());
        w.SelectMat(MatList->front()->Id);
        w.ResetRun();
        w.ExtraDC->DeleteChildren(); // nothing in the way
        for (QToolButton *b : {w.MoveFwdBtn, w.TurnRightBtn, w.MoveFwdBtn})
            QTest::mouseClick(b, Qt::LeftButton);
        QTest::mouseClick(w.Execute2btn, Qt::LeftButton);
        QVERIFY(w.Running());
        const int reused = w.GLViewer->StillFramesReused();
        for (int tick = 0; tick < 40 && w.Running(); ++tick) {
            const int frames = w.GLViewer->FramesDrawn();
            w.Cadencer->Progress(1.0 / 30);
            QTRY_VERIFY_WITH_TIMEOUT(w.GLViewer->FramesDrawn() > frames, kt::LoadedMachineWaitMs);
            if (tick % 10 != 9)
                continue;
            const QRect view(w.GLViewer->mapToGlobal(QPoint(0, 0)), w.GLViewer->size());
            QCOMPARE(ScreenDiffers(view, w.GLViewer->Snapshot().convertToFormat(QImage::Format_RGB32), 0), 0);
        }
        QVERIFY2(w.GLViewer->StillFramesReused() - reused >= 30,
                 qPrintable(QString::number(w.GLViewer->StillFramesReused() - reused)));
    }

    void wholeRun()
    {
        ShippedWindow shipped;
        TKivoFrm &w = shipped.W;
        QVERIFY(kt::WaitExposed(&w));
        QVERIFY(!w.WhatsNewPending);
        QVERIFY(MatList && !MatList->empty());
        TKVMat *mat = nullptr;
        for (const auto &m : *MatList)
            if (m->ActivityCount() >= 2) {
                mat = m.get();
                break;
            }
        QVERIFY(mat);
        w.SelectMat(mat->Id);
        QCOMPARE(w.CurrentMat(), mat);
        mat->ActivityIndex = 0;
        TActivity *a = mat->CurrentActivity();
        QVERIFY(a);
        // One target: the square one move ahead of the start square.
        TRunPose start;
        StartPose(*mat, start.Position, start.Heading);
        start.Code = ccMoveForward;
        int32_t col = 0, row = 0;
        SquareAfterCommand(mat, start, col, row);
        a->ActivityType = atAnyOrder;
        a->Squares.clear();
        auto target = std::make_unique<TSquare>();
        target->Col = col;
        target->Row = row;
        a->AddSquare(std::move(target));
        w.ResetRun();
        w.ExtraDC->DeleteChildren(); // nothing in the way

        QTest::mouseClick(w.MoveFwdBtn, Qt::LeftButton);
        QCOMPARE(w.Listbox->count(), 1);
        QTest::mouseClick(w.Execute2btn, Qt::LeftButton);
        QVERIFY(w.Running());
        for (int i = 0; i < 1000 && w.Running(); ++i)
            w.Cadencer->Progress(1.0 / 60);
        QVERIFY(!w.Running());
        const QVector3D at = w.KivoDC->Position();
        int32_t c = -1, r = -1;
        SquareOfPose(mat, TVector(at.x(), at.y(), at.z(), 0), c, r);
        QCOMPARE(c, col);
        QCOMPARE(r, row);
        QVERIFY(a->Done);
        QVERIFY(w.RewardPic->isVisible());
        QVERIFY(!w.RewardPic->pixmap().isNull());
        QVERIFY(w.Timer1->isActive());
        // The picture on the screen itself, centred over the 3D view (held
        // there while the screen is read).
        w.Timer1->stop();
        const QImage reward = w.RewardPic->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect view(w.GLViewer->mapToGlobal(QPoint(0, 0)), w.GLViewer->size());
        const QRect pic(w.RewardPic->mapToGlobal(QPoint(0, 0)), w.RewardPic->size());
        QCOMPARE(pic.size(), reward.size());
        QVERIFY(qAbs(pic.center().x() - view.center().x()) <= 1 && qAbs(pic.center().y() - view.center().y()) <= 1);
        QTRY_COMPARE_WITH_TIMEOUT(ScreenDiffers(pic, reward), 0, 5000);
        QCOMPARE(w.ScoreLabel->text(), QString::asprintf("Score: 1/%d", int(mat->ActivityCount())));
        auto *player = dynamic_cast<TFakeMediaPlayer *>(w.MediaPlayer());
        QVERIFY(player);
        const QStringList played = player->Log.filter(QRegularExpression(QStringLiteral("^play ")));
        QCOMPARE(played.size(), w.sndWelldone->isChecked() ? 1 : 0);
        if (w.sndWelldone->isChecked())
            QVERIFY(played.value(0).endsWith(QStringLiteral("audio/welldone.mp3")));
        w.Timer1->start();
        QTRY_VERIFY_WITH_TIMEOUT(!w.RewardPic->isVisible(), 5000); // the timer hides it
        // and the screen shows the view there again.
        QTRY_VERIFY_WITH_TIMEOUT(ScreenDiffers(pic, reward) > reward.width() * reward.height() / 2, 5000);
    }
};

QTEST_MAIN(TestKivoRunShipped)
#include "tst_gl_kivorunshipped.moc"
