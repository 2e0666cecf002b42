// An activity made in the editor's dialog with real clicks, applied and
// saved, then the saved list opened in the simulator's window, where a run
// of its solution passes the activity check and a wrong one does not.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "platform/html/kivo_htmlview.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/bitmap/kivo_imageview.h"
#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_ui.h"
#include "editor/uDialogIcons.h"
#include "editor/uEditActivity.h"
#include "editor/uKVEditMain.h"
#include "simulator/uKVMain.h"
#include "editor/uSquareProps.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

QPoint Centre(const TActivityDlg &dlg, int col, int row)
{
    const TRectI r = dlg.SquareTable()[size_t(row * dlg.Mat()->Cols + col)].Rect;
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void ClickTool(QToolBar *tb, QAction *a)
{
    QWidget *b = tb->widgetForAction(a);
    QVERIFY(b && b->isVisible() && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestActivityRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    void init() { kt::TWindowTest::Init(); }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    void madeInTheEditorSolvedInTheSimulator()
    {
        QTemporaryDir common;
        kt::TProgramFolder folder(QStringLiteral("[programdata]\ndir=%1\n[filemenu]\nshowmenu=1\n").arg(common.path()),
                                  true);
        QDir().mkpath(folder.Path() + QStringLiteral("bitmaps"));
        QFile::copy(QStringLiteral(KIVO_PROGRAM_DIR "/bitmaps/kivotop.png"), folder.Path() + QStringLiteral("bitmaps/kivotop.png"));
        const QString list = folder.Path() + QStringLiteral("mats/default.kvm");
        {
            TKVEditFrm ed(folder.Path());
            // The shipped button pictures, for a look at the dialog.
            SetDialogIconFolder(QStringLiteral(KIVO_PROGRAM_DIR "/"));
            ed.show();
            QVERIFY(kt::WaitExposed(&ed));
            QCOMPARE(ed.MatFileName, list);
            ed.SelectMatRow(0);
            QCOMPARE(ed.SelectedMat()->Name, QStringLiteral("Farm"));
            QCOMPARE(ed.ActivityLB->count(), 3);
            // The new activity: in sequence, B1 then C1 (a tick on C1),
            // the robot on A1 facing +x, instructions typed in.
            UiScript::QueueDialog([](QDialog *d) {
                auto *n = qobject_cast<TNewTaskFrm *>(d);
                if (!n || !n->IsUsable())
                    return 0;
                n->Sequence1->trigger();
                QTest::mouseClick(n->ToolBar->widgetForAction(n->RotateCW), Qt::LeftButton);
                QTest::mouseClick(n->Pic, Qt::LeftButton, {}, Centre(*n, 1, 0));
                QTest::mouseClick(n->Pic, Qt::LeftButton, {}, Centre(*n, 2, 0));
                UiScript::QueueDialog([](QDialog *p) {
                    auto *props = qobject_cast<TSquarePropsFrm *>(p);
                    if (!props)
                        return 0;
                    QAbstractButton *tick = props->MarkerRB->button(int(msTick));
                    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(6, tick->height() / 2));
                    QTest::mouseClick(props->SpTBXButton1, Qt::LeftButton);
                    return -1;
                });
                QTest::mouseClick(n->Pic, Qt::RightButton, {}, Centre(*n, 2, 0));
                QTest::mouseClick(n->memo->viewport(), Qt::LeftButton);
                QTest::keyClicks(n->memo, QStringLiteral("Drive to"));
                QTest::keyClick(n->memo, Qt::Key_Return);
                QTest::keyClicks(n->memo, QStringLiteral("the tick"));
                // The robot on A1 faces +x: drawn across its square.
                n->Pic->grab();
                if (n->RobotRect().width() <= n->RobotRect().height())
                    return 0;
                if (const QString shots = qEnvironmentVariable("KIVO_SCREENSHOT_DIR"); !shots.isEmpty())
                    n->grab().save(QDir(shots).filePath(QStringLiteral("new_activity.png")));
                QTest::mouseClick(n->ApplyBtn, Qt::LeftButton);
                return -1;
            });
            ClickTool(ed.ActTB, ed.NewActBtn);
            QCOMPARE(ed.ActivityLB->count(), 4);
            QCOMPARE(ed.TaskListbox->count(), 2);
            QCOMPARE(ed.MarkerDC->Count(), 1);
            QVERIFY(ed.Modified);
            ClickTool(ed.MainToolbar, ed.SaveBtn);
            QVERIFY(!ed.Modified);
            // The line break is stored as CR LF (strings are UTF-16).
            QFile saved(list);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            const QByteArray bytes = saved.readAll();
            const QString typed = QStringLiteral("Drive to\r\nthe tick");
            QVERIFY(bytes.contains(QByteArray(reinterpret_cast<const char *>(typed.utf16()), typed.size() * 2)));
            UiScript::QueueAnswer(mrYes); // "Close program"
            QVERIFY(ed.close());
        }

        // The simulator reads the saved list.
        auto k = kt::MakeKivoWindow(folder.Path());
        k->Cadencer->SetInterval(1000000); // the test drives every tick
        k->SelectMat(12);
        TKVMat *mat = k->CurrentMat();
        QVERIFY(mat);
        QCOMPARE(mat->ActivityCount(), 3);
        TActivity *a = mat->GetActivity(2);
        QCOMPARE(a->Text, QStringLiteral("Drive to\r\nthe tick"));
        QCOMPARE(a->ActivityType, atSequence);
        QCOMPARE(a->Heading, 0);
        QCOMPARE(a->SquareCount(), 2);
        QCOMPARE(a->GetSquare(0)->Col, 1);
        QCOMPARE(a->GetSquare(1)->Col, 2);
        QCOMPARE(a->GetSquare(1)->Marker, msTick);
        QCOMPARE(a->GetSquare(1)->Colour.W, 1.0f);
        // The activity's page shows the instructions on two lines.
        mat->ActivityIndex = 1;
        k->NextAct->trigger();
        QCOMPARE(mat->ActivityIndex, 2);
        QTRY_COMPARE(k->InfoEWB->LocationName(), QStringLiteral("activity"));
        QVERIFY2(k->InfoEWB->toPlainText().contains(QStringLiteral("Drive to\nthe tick")),
                 qPrintable(k->InfoEWB->toPlainText()));
        k->ResetRun();
        auto run = [&](int forwards) {
            mat->ClearCommands();
            for (int i = 0; i < forwards; ++i)
                k->MoveFwdBtn->click();
            k->ExecuteBtnClick();
            for (int n = 0; k->Running() && n < 10000; ++n)
                k->Cadencer->Progress(0.05);
        };
        // One step reaches B1 only: no success.
        run(1);
        QVERIFY(!a->Done);
        // Two steps visit B1 then C1: the activity is done.
        run(2);
        QVERIFY(a->Done);
        QCOMPARE(k->ScoreLabel->text(), QStringLiteral("Score: 1/3"));
    }
};

QTEST_MAIN(TestActivityRun)
#include "tst_gl_activityrun.moc"
