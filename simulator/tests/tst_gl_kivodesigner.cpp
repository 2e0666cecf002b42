// The simulator with its real shell designer: the designer button opens it,
// the user colours the body, draws and fills, Apply dresses the robot in the
// 3D view; closing with unsaved work stores the shell in the gallery and the
// drawing in the user's pictures.

#include "tests/support/KivoTestWindow.h"

#include "designers/shells/kvUserPicObjects.h"
#include "designers/shelldesigner/uColors.h"
#include "designers/shelldesigner/uKVCanvasView.h"
#include "designers/shelldesigner/uKVDesign.h"
#include "designers/shells/uKVGallery.h"
#include "common/kv_StrConstants.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "simulator/uExitFrm.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "tests/support/WindowFocus.h"

#include <QCheckBox>
#include <QFrame>
#include <QToolButton>
#include <QStandardPaths>
#include <QtTest>

using namespace kt;

namespace {

void Stroke(TKVDesignFrm &d, QPoint from, QPoint to)
{
    QWidget *s = d.pic->Surface();
    QTest::mousePress(s, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 6; ++i)
        QTest::mouseMove(s, from + (to - from) * i / 6);
    QTest::mouseRelease(s, Qt::LeftButton, {}, to);
}

// The designer as a user works in it: a red body from the colour dialog, a
// thick stroke, a blue fill of the white around it, the canvas laid on the
// robot, then Apply.
int DressTheRobot(QDialog *dialog)
{
    auto *d = qobject_cast<TKVDesignFrm *>(dialog);
    if (!d)
        return 99;
    UiScript::QueueDialog([](QDialog *c) {
        auto *colours = qobject_cast<TKVColorFrm *>(c);
        colours->Part = 0;
        colours->ColorPaletteChange(0x0000FF);
        return mrOk;
    });
    d->KVColorBtn->click();
    d->SDPenSizeTB->setValue(8);
    Stroke(*d, QPoint(150, 60), QPoint(210, 110));
    d->sdFillBtn->click();
    d->ColorPaletteMouseDown(0xFF0000);
    QTest::mouseClick(d->pic->Surface(), Qt::LeftButton, {}, QPoint(3, 3));
    d->ApplyTextureBtn->click();
    d->ApplyBtn->click();
    return -1;
}

} // namespace

class TestKivoDesigner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TWindowTest::InitTestCase(); }
    void init()
    {
        TWindowTest::Init();
        // The user's gallery and pictures of an earlier run.
        const QString user = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                             QLatin1Char('/') + rsUserSubFolder + QLatin1Char('/');
        QFile::remove(user + QStringLiteral("gallery/usergallery.ksg"));
        QDir(user + QStringLiteral("texture")).removeRecursively();
    }
    void cleanup() { TWindowTest::Cleanup(); }

    void applyDressesTheRobot()
    {
        auto w = MakeKivoWindow(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        UiScript::QueueDialog(DressTheRobot);
        w->KVColorBtn->trigger();
        QCOMPARE(UiScript::Dialogs(), (QStringList{"TKVDesignFrm", "TKVColorFrm"}));
        QVERIFY(!w->DefaultShell);
        QVERIFY(w->ColorScheme->BodyTextured);
        QVERIFY(w->ColorScheme->StripesTextured);
        QCOMPARE(w->ColorScheme->Body, TColor(0x0000FF));
        const kscene::LibMaterial *body = w->KivoLib->Find(QStringLiteral("yellow1"));
        QVERIFY(body->TextureEnabled);
        // The robot wears the drawing: blue where the fill went.
        QCOMPARE(body->TextureImage().pixel(3, 3), 0xFF0000FFu);
        QCOMPARE(w->FileState, uint8_t(1));
        // The designer keeps its work for the next use.
        auto *d = static_cast<TKVDesignFrm *>(w->KVDesignFrm.get());
        QCOMPARE(d->Pic.Bitmap.pixel(3, 3), 0xFF0000FFu);
        QVERIFY(d->SchemeUnsaved());
        QVERIFY(d->DrawingChanged());
        // The 3D view shows the robot in the shell's picture.
        w->GLViewer->RequestFrame();
        const QImage shot = w->GLViewer->grabFramebuffer();
        int blue = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                if (c.blue() > 150 && c.red() < 80 && c.green() < 80)
                    ++blue;
            }
        QVERIFY2(blue > 20, qPrintable(QString::number(blue)));
        const QString out = qEnvironmentVariable("KIVO_SCREENSHOT_DIR");
        if (!out.isEmpty())
            shot.save(out + QStringLiteral("/simulator-dressed.png"));

        // Closing with the unsaved shell and drawing: both stored.
        UiScript::QueueDialog([](QDialog *dlg) {
            auto *exit = static_cast<TExitFrm *>(dlg);
            if (exit->ShellPanel->isHidden() || exit->DrawingPanel->isHidden())
                return 99;
            exit->ChkSaveFile->setChecked(false);
            exit->ChkShell->setChecked(true);
            exit->ChkDrawing->setChecked(true);
            exit->btnYes->click();
            return -1;
        });
        QVERIFY(w->close());
        TKVGallery g;
        g.LoadFromFile(TGalleryFrm::UserGalleryFile());
        QCOMPARE(g.Count(), 1);
        QVERIFY(g.Items(0)->BodyTextured);
        QCOMPARE(g.Items(0)->Texture->pixel(3, 3), 0xFF0000FFu);
        QCOMPARE(g.Items(0)->Thumbnail->size(), QSize(64, 64));
        TUserTextureLib lib;
        lib.LoadFromFile(UserFolder + QStringLiteral("texture/") + UserLibFileName);
        QCOMPARE(lib.Count(), 1);
        const QImage kept(UserFolder + QStringLiteral("texture/mykivo0.png"));
        QCOMPARE(kept.size(), QSize(256, 256));
        QCOMPARE(kept.pixel(3, 3), 0xFF0000FFu);
    }

    // A drawing cleared away and brought back by Undo is a drawing the exit
    // offers to keep; cleared and left so, it is not.
    void undoneDrawingIsOfferedAtExit_data()
    {
        QTest::addColumn<bool>("undo");
        QTest::newRow("clear, undo") << true;
        QTest::newRow("clear") << false;
    }
    void undoneDrawingIsOfferedAtExit()
    {
        QFETCH(bool, undo);
        auto w = MakeKivoWindow(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        UiScript::QueueDialog([undo](QDialog *dialog) {
            auto *d = qobject_cast<TKVDesignFrm *>(dialog);
            if (!d)
                return 99;
            d->SDPenSizeTB->setValue(8);
            Stroke(*d, QPoint(150, 60), QPoint(210, 110));
            const QImage drawn = d->Pic.Bitmap.copy();
            d->ClearBtn->trigger();
            if (undo) {
                QTest::mouseClick(d->UndoBtn, Qt::LeftButton);
                if (d->Pic.Bitmap != drawn)
                    return 98;
            }
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
            return -1;
        });
        w->KVColorBtn->trigger();
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TKVDesignFrm")});
        QCOMPARE(w->Designer->DrawingChanged(), undo);
        w->FileState = 0;
        if (undo) {
            UiScript::QueueDialog([](QDialog *dlg) {
                auto *exit = qobject_cast<TExitFrm *>(dlg);
                if (!exit || exit->DrawingPanel->isHidden())
                    return 99;
                exit->btnNo->click();
                return -1;
            });
        } else {
            UiScript::QueueAnswer(mrYes); // the plain question
        }
        w->Exit1->trigger();
        QVERIFY(!w->isVisible());
        QCOMPARE(UiScript::Dialogs().contains(QStringLiteral("TExitFrm")), undo);
    }

    void closeKeepsTheDesignersWork()
    {
        auto w = MakeKivoWindow(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        UiScript::QueueDialog([](QDialog *dialog) {
            auto *d = qobject_cast<TKVDesignFrm *>(dialog);
            d->SetRobotColours(0x00FF00, 0, KivoYellow);
            d->CancelBtn->click();
            return -1;
        });
        w->KVColorBtn->trigger();
        QVERIFY(w->DefaultShell);
        // The next Apply hands the earlier colours over.
        UiScript::QueueDialog([](QDialog *dialog) {
            qobject_cast<TKVDesignFrm *>(dialog)->ApplyBtn->click();
            return -1;
        });
        w->KVColorBtn->trigger();
        QVERIFY(!w->DefaultShell);
        QCOMPARE(w->ColorScheme->Body, TColor(0x00FF00));
        // Only colours: nothing asks to be stored on close.
        QVERIFY(!w->Designer->HasUnsavedWork());
        w->FileState = 0;
    }
};

QTEST_MAIN(TestKivoDesigner)
#include "tst_gl_kivodesigner.moc"
