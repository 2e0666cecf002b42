// A whole run in the shown window on a shipped mat: commands from the
// navigation buttons, Go, the robot reaching its square, the reward and the
// score.

#include "KivoTestWindow.h"

#include "kv_StrConstants.h"
#include "media/kivo_media.h"
#include "scene/kivo_scene.h"
#include "scene/kivo_viewer.h"
#include "ui/kivo_ui.h"
#include "uKVActivityCheck.h"
#include "uKVMain.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>
#include <QtTest>

class TestKivoRunShipped : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }

    void wholeRun()
    {
        TKivoStartup s;
        s.ProgramFolder = QStringLiteral(KIVO_PROGRAM_DIR "/");
        TKivoFrm w(s);
        w.Cadencer->SetInterval(1000000); // every tick comes from the test
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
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

        w.MoveFwdBtn->click();
        QCOMPARE(w.Listbox->count(), 1);
        w.Execute2btn->click();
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
        const QRect pic = w.RewardPic->geometry();
        QVERIFY(pic.width() > 0 && pic.height() > 0);
        QCOMPARE(w.ScoreLabel->text(), QString::asprintf("Score: 1/%d", int(mat->ActivityCount())));
        auto *player = dynamic_cast<TFakeMediaPlayer *>(w.MediaPlayer());
        QVERIFY(player);
        const QStringList played = player->Log.filter(QRegularExpression(QStringLiteral("^play ")));
        QCOMPARE(played.size(), w.sndWelldone->isChecked() ? 1 : 0);
        if (w.sndWelldone->isChecked())
            QVERIFY(played.value(0).endsWith(QStringLiteral("audio/welldone.mp3")));
        QTRY_VERIFY_WITH_TIMEOUT(!w.RewardPic->isVisible(), 5000); // the timer hides it
    }
};

QTEST_MAIN(TestKivoRunShipped)
#include "tst_gl_kivorunshipped.moc"
