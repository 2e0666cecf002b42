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
#include "common/strings/kv_StrConstants.h"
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
#include <QtEndian>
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

// The body colours of the shells of a gallery file, read from its bytes:
// version, count, then records of 23 bytes and their two pictures.
QList<TColor> GalleryFileBodies(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    auto i32 = [&b](qsizetype at) { return qFromLittleEndian<int32_t>(b.constData() + at); };
    QList<TColor> bodies;
    if (b.size() < 8 || i32(0) != 3142)
        return {};
    qsizetype at = 8;
    for (int i = 0; i < i32(4); ++i) {
        if (at + 23 > b.size())
            return {};
        bodies << TColor(i32(at));
        at += 15;
        at += 4 + i32(at);
        at += 4 + i32(at);
    }
    return at == b.size() ? bodies : QList<TColor>{};
}

QString UserGalleryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
           rsUserSubFolder + QStringLiteral("/gallery/");
}

// In the designer: the body coloured so, and the shell saved to the gallery.
void SaveShell(QDialog *dialog, TColor body)
{
    auto *d = qobject_cast<TKVDesignFrm *>(dialog);
    d->SetRobotColours(body, 0, KivoYellow);
    QTest::mouseClick(d->SaveBtn, Qt::LeftButton);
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

    // A drawing the canvas still holds unstored is one the exit offers to
    // keep: brought back by Undo after clearing, or left on the canvas when
    // the robot's colours are reset; cleared and left so, it is not.
    void drawingIsOfferedAtExit_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("offered");
        QTest::newRow("clear, undo") << "cu" << true;
        QTest::newRow("clear") << "c" << false;
        QTest::newRow("texture, reset") << "ax" << true;
    }
    void drawingIsOfferedAtExit()
    {
        QFETCH(QString, steps);
        QFETCH(bool, offered);
        auto w = MakeKivoWindow(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QImage drawn;
        UiScript::QueueDialog([steps, &drawn](QDialog *dialog) {
            auto *d = qobject_cast<TKVDesignFrm *>(dialog);
            if (!d)
                return 99;
            d->SDPenSizeTB->setValue(8);
            Stroke(*d, QPoint(150, 60), QPoint(210, 110));
            drawn = d->Pic.Bitmap.copy();
            for (QChar step : steps) {
                switch (step.toLatin1()) {
                case 'c': d->ClearBtn->trigger(); break;
                case 'u': QTest::mouseClick(d->UndoBtn, Qt::LeftButton); break;
                case 'a': QTest::mouseClick(d->ApplyTextureBtn, Qt::LeftButton); break;
                case 'x': QTest::mouseClick(d->ResetKivoBtn, Qt::LeftButton); break;
                }
            }
            if (steps.endsWith(QLatin1Char('u')) || steps.endsWith(QLatin1Char('x')))
                if (d->Pic.Bitmap != drawn)
                    return 98;
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
            return -1;
        });
        w->KVColorBtn->trigger();
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TKVDesignFrm")});
        QCOMPARE(w->Designer->DrawingChanged(), offered);
        w->FileState = 0;
        if (offered) {
            // Only the drawing is offered, ticked; "Save and close" keeps it.
            UiScript::QueueDialog([](QDialog *dlg) {
                auto *exit = qobject_cast<TExitFrm *>(dlg);
                if (!exit || exit->DrawingPanel->isHidden() || !exit->ShellPanel->isHidden() ||
                    !exit->ChkDrawing->isChecked())
                    return 99;
                QTest::mouseClick(exit->btnYes, Qt::LeftButton);
                return -1;
            });
        } else {
            UiScript::QueueAnswer(mrYes); // the plain question
        }
        w->Exit1->trigger();
        QVERIFY(!w->isVisible());
        QCOMPARE(UiScript::Dialogs().contains(QStringLiteral("TExitFrm")), offered);
        const QString stored = UserFolder + QStringLiteral("texture/mykivo0.png");
        QCOMPARE(QFile::exists(stored), offered);
        if (offered)
            QCOMPARE(QImage(stored).convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32));
    }

    // Shells read from a gallery cut in the middle of its second shell stay
    // in the user's gallery from one opening of the gallery to the next, and
    // the designer's next save writes them with the new shell.
    void shellsOfACutGalleryStayUntilSaved()
    {
        for (const QString &old : QDir(UserGalleryFolder()).entryList({QStringLiteral("usergallery damaged *")}))
            QFile::remove(UserGalleryFolder() + old);
        auto w = MakeKivoWindow(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        UiScript::QueueDialog([](QDialog *d) {
            SaveShell(d, 0x0000FF);
            SaveShell(d, 0x00FF00);
            QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("CancelBtn")), Qt::LeftButton);
            return -1;
        });
        w->KVColorBtn->trigger();
        const QString file = TGalleryFrm::UserGalleryFile();
        QCOMPARE(GalleryFileBodies(file), (QList<TColor>{0x0000FF, 0x00FF00}));
        QByteArray bytes;
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        // Both records are the same size: cut the second in the middle.
        const qsizetype record = (bytes.size() - 8) / 2;
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes.left(8 + record + record / 2));
        }

        // The gallery twice: the first time says what could be read, the
        // second shows it again without a word.
        auto look = [](QList<TColor> &shown) {
            return [&shown](QDialog *d) {
                auto *g = qobject_cast<TGalleryFrm *>(d);
                if (!g || g->PC->currentIndex() != 1)
                    return 99;
                for (int c = 0; c < TGalleryFrm::Columns; ++c)
                    if (const TKVColorScheme *s = g->SchemeAt(g->UserGrid, 0, c))
                        shown << s->Body;
                QTest::mouseClick(g->CancelBtn, Qt::LeftButton);
                return -1;
            };
        };
        QList<TColor> first, second;
        UiScript::QueueAnswer(mrOk);
        UiScript::QueueDialog(look(first));
        w->GalleryBtn->trigger();
        QCOMPARE(first, QList<TColor>{0x0000FF});
        QCOMPARE(UiScript::Messages().size(), 1);
        const QStringList lines = UiScript::Messages()[0].Text.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), rsShellGalleryFirstShellRead);
        QVERIFY2(!UiScript::Messages()[0].Text.contains(QStringLiteral("cannot be read")),
                 qPrintable(UiScript::Messages()[0].Text));
        UiScript::QueueDialog(look(second));
        w->GalleryBtn->trigger();
        QCOMPARE(second, QList<TColor>{0x0000FF});
        QCOMPARE(UiScript::Messages().size(), 1);

        // The next shell the designer saves goes after the first.
        UiScript::QueueDialog([](QDialog *d) {
            SaveShell(d, 0xFF0000);
            QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("CancelBtn")), Qt::LeftButton);
            return -1;
        });
        w->KVColorBtn->trigger();
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(GalleryFileBodies(file), (QList<TColor>{0x0000FF, 0xFF0000}));
        // Once written, the gallery is the file's again.
        QList<TColor> third;
        UiScript::QueueDialog(look(third));
        w->GalleryBtn->trigger();
        QCOMPARE(third, (QList<TColor>{0x0000FF, 0xFF0000}));
        w->FileState = 0;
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
