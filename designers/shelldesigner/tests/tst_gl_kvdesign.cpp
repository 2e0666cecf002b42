// The shell designer window on the shipped content: its buttons' states as
// the user works, the pen and the fill through the mouse, the shells it
// stores, the thumbnail while hidden, the user's picture library with its
// grid, a damaged library, the camera and the canvas zoom.

#include "designers/shelldesigner/tests/KVDesignTest.h"

#include "platform/base/kivo_resample.h"
#include "designers/shelldesigner/uColors.h"
#include "designers/shelldesigner/uKVCanvasView.h"
#include "designers/shelldesigner/uKVDesign.h"
#include "designers/jacket/uKVJacket.h"
#include "designers/patterns/uBezierPatterns.h"
#include "designers/warp/uWarp.h"
#include "designers/shells/uKVRobotDress.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"

#include "tests/support/TextContrast.h"
#include "platform/ui/kivo_colorpalette.h"
#include "tests/support/GrabWithViewers.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ViewerIdle.h"
#include "tests/support/WindowFocus.h"

#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScreen>
#include <cmath>
#include <QRadioButton>
#include <QScrollBar>
#include <QGroupBox>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace kvd;

// Each slot builds its own designer on the shipped program folder and works it through the widgets
// a user touches. Message boxes and dialogs are answered from UiScript queues that the slot fills
// beforehand, and cleanup checks those queues are empty.
class TestKVDesign : public QObject {
    Q_OBJECT
private:
    // Holds the config and user folders for the whole run; init empties the user folders before
    // each slot.
    QTemporaryDir m_home;
    // The designer has no parent, so the unique_ptr alone destroys it, at the end of the slot that
    // made it.
    std::unique_ptr<TKVDesignFrm> Make()
    {
        auto w = std::make_unique<TKVDesignFrm>(nullptr, QStringLiteral(KIVO_PROGRAM_DIR));
        return w;
    }
    // Both paths hang off UserFolder, which init sets, so they hold only once init has run.
    QString GalleryFile() const { return UserFolder + QStringLiteral("gallery/usergallery.ksg"); }
    QString TextureFolder() const { return UserFolder + QStringLiteral("texture/"); }

private slots:
    // Scripted dialogs are switched on once, and the XDG config home points into the temporary
    // directory, so settings that follow it are written there and not in the real home.
    void initTestCase()
    {
        UiScript::Enable();
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    }
    // Each slot starts with cleared settings and with no gallery, picture list or older texture
    // folder; only the empty texture and gallery folders are made again.
    void init()
    {
        UiScript::Reset();
        OpenUserSettings()->clear();
        QDir(m_home.filePath(QStringLiteral("user"))).removeRecursively();
        QDir(m_home.filePath(QStringLiteral("old"))).removeRecursively();
        // Both folders end in a slash because file names are appended to them directly.
        UserFolder = m_home.filePath(QStringLiteral("user/"));
        DocTextureFolder = m_home.filePath(QStringLiteral("old/texture/"));
        QDir().mkpath(TextureFolder());
        QDir().mkpath(UserFolder + QStringLiteral("gallery"));
    }
    // A dialog or answer that was queued but never asked for means the expected box did not
    // appear, and the slot fails here.
    void cleanup()
    {
        QCOMPARE(UiScript::Pending(), 0);
    }

    // A fresh designer has all eight buttons off and nothing drawn or unsaved. It shows a 256 by
    // 256 canvas and the built-in gallery on its tab, with a symmetric pen of size 2 and 6
    // repeats.
    void startsAsCreated()
    {
        auto w = Make();
        QCOMPARE(w->windowTitle(), rsKivoShellDesigner);
        QCOMPARE(States(*w), QStringLiteral("00000000"));
        QVERIFY(!w->DrawingChanged());
        QVERIFY(!w->SchemeUnsaved());
        QCOMPARE(w->Pic.Bitmap.size(), QSize(256, 256));
        QVERIFY(w->grid->rowCount() > 0);
        QVERIFY(CellHoldsObject(w->grid, 0, 0));
        QCOMPARE(w->GalleryPC->currentIndex(), 0);
        QCOMPARE(w->ApplyBtn->text(), rsApply);
        QCOMPARE(w->CancelBtn->text(), rsClose);
        QCOMPARE(w->SDPenSizeTB->value(), 2);
        QCOMPARE(w->SDStepTB->value(), 6);
        QVERIFY(w->sdCheck->isChecked());
        QVERIFY(w->sdPenBtn->isChecked());
        QCOMPARE(w->PrintRepeat, 6);
        // More than 21 mesh objects shows that the shipped robot was read.
        QVERIFY(w->KivoFF->MeshObjectCount() > 21);
    }

    // Buttons: Undo, Tile, ApplyTexture, Warp, RemoveTex, Apply, Reset, Save.
    void enablingTable_data()
    {
        // The switch in enablingTable reads steps one letter at a time; states lists the buttons
        // in the order States reads them.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("states");
        QTest::addColumn<bool>("drawingChanged");
        // A stroke enables the first four buttons: Undo, Tile, ApplyTexture and Warp.
        QTest::newRow("a stroke") << "p" << "11110000" << true;
        // Undo brings back the blank canvas with its unchanged state.
        QTest::newRow("stroke, undo") << "pu" << "00000000" << false;
        // Clear empties the canvas but can be undone itself, so only Undo stays on.
        QTest::newRow("stroke, clear") << "pc" << "10000000" << false;
        QTest::newRow("stroke, clear, undo") << "pcu" << "11110000" << true;
        // Putting the texture on also enables RemoveTex, Apply, Reset and Save.
        QTest::newRow("stroke, texture on") << "pa" << "11111111" << true;
        // Taking the texture off again leaves Reset as the only one of the last four that is
        // enabled.
        QTest::newRow("texture on and off") << "par" << "11110010" << true;
        // Reset puts the robot back; the drawing stays on the canvas, unstored.
        QTest::newRow("texture on, reset") << "pax" << "11110000" << true;
        // New colours alone enable Apply, Reset and Save; setting them back ("kd") turns Save off
        // but keeps Apply and Reset on.
        QTest::newRow("colours") << "k" << "00000111" << false;
        QTest::newRow("colours back") << "kd" << "00000110" << false;
        // A fill counts as a drawing, just as a stroke does.
        QTest::newRow("fill on white") << "f" << "11110000" << true;
    }
    void enablingTable()
    {
        QFETCH(QString, steps);
        QFETCH(QString, states);
        QFETCH(bool, drawingChanged);
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // The steps run in the row's order, each as its own action on the shown window.
        for (QChar c : steps) {
            switch (c.toLatin1()) {
            case 'p': Stroke(*w, QPoint(150, 60), QPoint(200, 90)); break;
            case 'f':
                Click(w->sdFillBtn, QPoint(10, 10));
                Click(w->pic->Surface(), QPoint(30, 30));
                break;
            case 'u': Click(w->UndoBtn, QPoint(5, 5)); break;
            // Clear is triggered directly, not through a click on a widget.
            case 'c': w->ClearBtn->trigger(); break;
            case 'a': Click(w->ApplyTextureBtn, QPoint(5, 5)); break;
            case 'r': Click(w->RemoveTexBtn, QPoint(5, 5)); break;
            case 'x': Click(w->ResetKivoBtn, QPoint(5, 5)); break;
            case 'k': w->SetRobotColours(0x0000FF, 0, KivoYellow); break;
            case 'd': w->SetRobotColours(KivoYellow, 0, KivoYellow); break;
            }
        }
        QCOMPARE(States(*w), states);
        QCOMPARE(w->DrawingChanged(), drawingChanged);
    }

    // The stroke runs from 60 to 90 pixels right of the centre (128, 128). Symmetry 6 repeats it
    // every 60 degrees, so each copy crosses radius 75: for i = 1 the check is at (166, 193), that
    // is 128 + 37.5 and 128 + 64.95, rounded.
    void penDrawsSixStrokes()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->SDPenSizeTB->setValue(6);
        Stroke(*w, QPoint(188, 128), QPoint(218, 128));
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3;
            const int x = int(std::lround(128 + 75 * std::cos(a))), y = int(std::lround(128 + 75 * std::sin(a)));
            QCOMPARE(QColor(w->Pic.Bitmap.pixel(x, y)).value() < 64, true);
        }
        // Straight up from the centre is 270 degrees, which lies between two copies, so that pixel
        // stays white.
        QCOMPARE(w->Pic.Bitmap.pixel(128, 20), 0xFFFFFFFFu);
        // Without symmetry the controls hide and one stroke is drawn.
        w->sdCheck->setChecked(false);
        QVERIFY(!w->sdGroupBox->isVisible());
        // With symmetry off, a stroke near the top gets no mirrored copy near the bottom at (128,
        // 226).
        Stroke(*w, QPoint(128, 20), QPoint(128, 40));
        QCOMPARE(QColor(w->Pic.Bitmap.pixel(128, 30)).value() < 64, true);
        QCOMPARE(w->Pic.Bitmap.pixel(128, 226), 0xFFFFFFFFu);
    }

    // A press on the palette sets the pen colour while the pen tool is chosen and the fill colour
    // once the fill tool is chosen; the other colour keeps its value.
    void paletteSetsThePenAndTheFill()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        const QRect cell = w->mbColorPalette->CellRect(13); // yellow
        QTest::mousePress(w->mbColorPalette, Qt::LeftButton, {}, cell.center());
        QCOMPARE(w->PenColor32, 0xFFFFFF00u);
        QCOMPARE(w->sdLinePic->pixmap().toImage().pixel(90, 14), 0xFFFFFF00u);
        Click(w->sdFillBtn, QPoint(10, 10));
        QTest::mousePress(w->mbColorPalette, Qt::LeftButton, {}, w->mbColorPalette->CellRect(0).center());
        QCOMPARE(w->FillColor32, 0xFF000000u);
        QCOMPARE(w->PenColor32, 0xFFFFFF00u);
        // Filling the blank canvas from (5, 5) reaches the far corner at (250, 250).
        QTest::mouseClick(w->pic->Surface(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(w->Pic.Bitmap.pixel(250, 250), 0xFF000000u);
    }

    // Forty notches up are more than enough to reach the top zoom of 5 (5 × 256 = 1280 pixels
    // wide), and eighty down bring it back to 1.
    void wheelZoomsTheCanvasAndTheCamera()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        for (int i = 0; i < 40; ++i)
            w->picWheel(120);
        QCOMPARE(w->Zoom(), 5.0);
        QCOMPARE(w->pic->Surface()->width(), 1280);
        for (int i = 0; i < 80; ++i)
            w->picWheel(-120);
        QCOMPARE(w->Zoom(), 1.0);
        // One wheel notch of 120 on the 3D view changes the camera's distance to its target by a
        // factor of 1.05.
        const float before = w->GLCamera->DistanceToTarget();
        QWheelEvent e(QPointF(100, 100), w->GLViewer->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->GLViewer, &e);
        QVERIFY(std::abs(w->GLCamera->DistanceToTarget() / before - 1.05f) < 1e-4f);
    }

    // The colour dialog is scripted to make part 0 blue, and the first save stores one plain
    // shell. A stroke with its texture then leaves the scheme unsaved until the second save
    // appends a textured shell.
    void saveTwiceAppendsTwoShells()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        UiScript::QueueDialog([](QDialog *d) {
            auto *c = qobject_cast<TKVColorFrm *>(d);
            c->Part = 0;
            c->ColorPaletteChange(0x0000FF);
            return mrOk;
        });
        Click(w->KVColorBtn, QPoint(5, 5));
        QCOMPARE(w->Look.BodyColor, TColor(0x0000FF));
        QVERIFY(w->SaveBtn->isEnabled());
        Click(w->SaveBtn, QPoint(5, 5));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        Click(w->ApplyTextureBtn, QPoint(5, 5));
        QVERIFY(w->SchemeUnsaved());
        Click(w->SaveBtn, QPoint(5, 5));
        QVERIFY(!w->SchemeUnsaved());
        // The gallery is read back on its own: two shells in save order, the textured one carrying
        // its picture and a 64 by 64 thumbnail, and no message box along the way.
        TKVGallery g;
        g.LoadFromFile(GalleryFile());
        QCOMPARE(g.Count(), 2);
        QCOMPARE(g.Items(0)->Body, TColor(0x0000FF));
        QVERIFY(!g.Items(0)->BodyTextured);
        QVERIFY(g.Items(1)->BodyTextured && g.Items(1)->Texture);
        QCOMPARE(g.Items(1)->Thumbnail->size(), QSize(64, 64));
        QVERIFY(UiScript::Messages().isEmpty());
    }

    // A gallery file that cannot be read is kept aside, never overwritten,
    // and the shell goes into a new gallery.
    void saveBesideADamagedGallery()
    {
        // The save meets unreadable bytes. It must raise one message box, answered OK, that
        // mentions the damage. The old file must survive byte for byte under a name that matches
        // the pattern below, and the new gallery holds just the one shell.
        const QByteArray junk("this is not a shell gallery");
        WriteAll(GalleryFile(), junk);
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->SetRobotColours(0x0000FF, 0, KivoYellow);
        UiScript::QueueAnswer(mrOk);
        Click(w->SaveBtn, QPoint(5, 5));
        QCOMPARE(UiScript::Messages().size(), 1);
        QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("damaged")));
        const QStringList kept = QDir(UserFolder + QStringLiteral("gallery")).entryList({QStringLiteral("usergallery damaged *.ksg")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(ReadAll(UserFolder + QStringLiteral("gallery/") + kept.first()), junk);
        TKVGallery g;
        g.LoadFromFile(GalleryFile());
        QCOMPARE(g.Count(), 1);
        QCOMPARE(g.Items(0)->Body, TColor(0x0000FF));
        // After the save, Save is off and nothing counts as unsaved.
        QVERIFY(!w->SaveBtn->isEnabled());
        QVERIFY(!w->SchemeUnsaved());
    }

    // MakeThumbnail is checked in two cases: before the window was ever shown, and after it was
    // shown and hidden again.
    void thumbnailWhileHidden()
    {
        auto w = Make();
        // Never shown: a picture from the colours.
        w->SetRobotColours(0x0000FF, 0x00FF00, KivoYellow);
        QImage t = w->MakeThumbnail();
        QCOMPARE(t.size(), QSize(64, 64));
        QCOMPARE(t.pixel(32, 45), 0xFFFF0000u);
        // Shown once, then hidden: the view drawn offscreen.
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->hide();
        t = w->MakeThumbnail();
        QCOMPARE(t.size(), QSize(64, 64));
        // The dark blue background fills the corners.
        const QColor corner = t.pixelColor(1, 1);
        QVERIFY2(corner.blue() > 100 && corner.red() < 30, qPrintable(corner.name()));
    }

    // The thumbnail stored with a shell is the view as the screen shows it,
    // upright: from the button while the designer shows, and from the exit
    // of the simulator while it is hidden.
    void storedThumbnailIsTheView()
    {
        // Each stored thumbnail is compared with the viewer's screen area shrunk to 64 by 64, and
        // with that image flipped top to bottom; it must be close to the first and clearly far
        // from the second.
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->SetRobotColours(0x0000FF, 0x00FF00, KivoYellow);
        // The robot moved up in the view, so that upside down is far off.
        w->GLViewerMouseDown(150, 200);
        // A right-button drag of 90 pixels upward on the view leaves the robot off centre, so a
        // flipped picture differs clearly from the upright one.
        w->GLViewerMouseMove(Qt::RightButton, 150, 110);
        w->GLViewer->RequestFrame();
        // The frame asked for is drawn and the X server has shown it.
        QVERIFY(kt::WaitViewerIdle(w->GLViewer));
        // The viewer's area is grabbed from the screen, as the user sees it, and must be
        // PreviewSize square.
        const QPoint at = w->GLViewer->mapToGlobal(QPoint(0, 0));
        const QImage screen = w->GLViewer->screen()
                                  ->grabWindow(0, at.x(), at.y(), w->GLViewer->width(), w->GLViewer->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(screen.size(), QSize(TKVDesignFrm::PreviewSize, TKVDesignFrm::PreviewSize));
        const QImage small = LanczosResample(screen, 64, 64);
        const QImage upsideDown = small.mirrored(false, true);
        // The distance is the mean absolute difference per channel over the 64 by 64 pixels, from
        // 0 to 255.
        auto distance = [](const QImage &a, const QImage &b) {
            qint64 d = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    d += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
                }
            return d / (64 * 64 * 3);
        };
        // The first shell is stored with the button while the window shows, and the second with
        // SaveSchemeToGallery after it is hidden, which gives two entries.
        Click(w->SaveBtn, QPoint(5, 5));
        w->hide();
        w->SaveSchemeToGallery(GalleryFile());
        TKVGallery g;
        g.LoadFromFile(GalleryFile());
        QCOMPARE(g.Count(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(g.Items(i)->Thumbnail);
            const QImage t = g.Items(i)->Thumbnail->convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(t.size(), QSize(64, 64));
            const qint64 near = distance(t, small), far = distance(t, upsideDown);
            // Near must be at most 12, and far must exceed three times near plus 10: with near at
            // 5, far must be over 25.
            QVERIFY2(near <= 12 && far > 3 * near + 10,
                     qPrintable(QStringLiteral("shell %1: %2 from the view, %3 from it upside down").arg(i).arg(near).arg(far)));
        }
    }

    // Five strokes are each stored with the add button. Each store clears the changed state, and
    // the files appear as mykivo0.png to mykivo4.png.
    void drawingsGoToMyTextures()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->GalleryPC->setCurrentWidget(w->MyTexuresTab);
        for (int i = 0; i < 5; ++i) {
            Stroke(*w, QPoint(150, 60 + 10 * i), QPoint(200, 90 + 10 * i));
            QVERIFY(w->tnAddFromPic->isEnabled());
            Click(w->tnAddFromPic, QPoint(5, 5));
            QVERIFY(!w->DrawingChanged());
        }
        QCOMPARE(w->UserLib.Count(), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!QImage(TextureFolder() + QStringLiteral("mykivo%1.png").arg(i)).isNull());
        // The grid has four cells to a row, as the later checks show: five pictures take two rows,
        // and the fifth, at (1, 0), is selected after the add.
        QCOMPARE(w->UserGrid->rowCount(), 2);
        QVERIFY(CellHoldsObject(w->UserGrid, 1, 0));
        QCOMPARE(w->UserGrid->currentRow(), 1);
        QVERIFY(w->TnDelete->isEnabled());
        // Delete the second picture: the later ones move one cell back.
        w->UserGrid->setCurrentCell(0, 1);
        // Cell (0, 1) holds the second picture. A Yes deletes its file and its entry, and the rest
        // close up so the last one sits at (0, 3), while row 1 is empty but still there.
        UiScript::QueueAnswer(mrYes);
        Click(w->TnDelete, QPoint(5, 5));
        QCOMPARE(UiScript::Messages().last().Text, rsDeleteThisThumbnailThisCannotBeUndone);
        QVERIFY(!QFile::exists(TextureFolder() + QStringLiteral("mykivo1.png")));
        QCOMPARE(w->UserLib.Count(), 4);
        QVERIFY(CellHoldsObject(w->UserGrid, 0, 3));
        QVERIFY(!CellHoldsObject(w->UserGrid, 1, 0));
        QCOMPARE(w->UserGrid->rowCount(), 2);
        // The library file read back on its own.
        TUserTextureLib lib;
        lib.LoadFromFile(TextureFolder() + UserLibFileName);
        QCOMPARE(lib.Count(), 4);
        QCOMPARE(lib.Items(1)->FileName, QStringLiteral("mykivo2.png"));
        // After a delete from five pictures, the list still gives 5 as its next id.
        QCOMPARE(lib.NextID(), 5);
        // "No" deletes nothing.
        UiScript::QueueAnswer(mrNo);
        Click(w->TnDelete, QPoint(5, 5));
        QCOMPARE(w->UserLib.Count(), 4);
        // A new designer shows them again; a double click loads one.
        w.reset();
        // The new designer reads the library from the texture folder again, as its count of 4
        // shows. Loading cell (0, 0) gives a drawing that does not count as changed, with
        // ApplyTexture enabled.
        auto again = Make();
        QCOMPARE(again->UserLib.Count(), 4);
        QVERIFY(CellHoldsObject(again->UserGrid, 0, 3));
        again->LoadGridPicture(true, 0, 0);
        QVERIFY(again->HasDrawing());
        QVERIFY(!again->DrawingChanged());
        QVERIFY(again->ApplyTextureBtn->isEnabled());
    }

    // A list entry whose name climbs out of the texture folder gets no cell, while the ordinary
    // entry after it sits at (0, 1).
    void traversalNamesAreNeverTouched()
    {
        const QString victim = m_home.filePath(QStringLiteral("user/victim.png"));
        QImage(8, 8, QImage::Format_ARGB32).save(victim);
        TUserTextureLib lib;
        lib.Add(QStringLiteral("../victim.png"), 0);
        lib.Add(QStringLiteral("mykivo1.png"), 1);
        lib.SaveToFile(TextureFolder() + UserLibFileName);
        QImage img(256, 256, QImage::Format_ARGB32);
        img.fill(0xFF00FF00u);
        img.save(TextureFolder() + QStringLiteral("mykivo1.png"));
        auto w = Make();
        QVERIFY(!CellHoldsObject(w->UserGrid, 0, 0));
        QVERIFY(CellHoldsObject(w->UserGrid, 0, 1));
        // Even a cell that pointed at it could not delete it.
        SetPictureCell(w->UserGrid, 0, 0, victim, QImage(), quintptr(w->UserLib.Items(0)));
        w->GalleryPC->setCurrentWidget(w->MyTexuresTab);
        w->UserGrid->setCurrentCell(0, 0);
        UiScript::QueueAnswer(mrYes);
        w->DeleteSelectedPicture();
        QVERIFY(QFile::exists(victim));
        QCOMPARE(w->UserLib.Count(), 1);
    }

    // A library file that cannot be read makes the designer read-only. Nothing is loaded, a
    // message is held until the window shows, a note appears on the user's tab and adding is
    // disabled. SaveDrawing throws EWriteError and leaves the file as it was.
    void damagedLibraryIsKept()
    {
        WriteAll(TextureFolder() + UserLibFileName, QByteArray("not a library at all"));
        auto w = Make();
        QVERIFY(w->UserLibReadOnly());
        QVERIFY(!w->PendingLibraryMessage.isEmpty());
        QCOMPARE(w->UserLib.Count(), 0);
        UiScript::QueueAnswer(mrOk);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("could not be read")));
        w->GalleryPC->setCurrentWidget(w->MyTexuresTab);
        QVERIFY(w->LibraryNote->isVisible());
        if (const QString out = qEnvironmentVariable("KIVO_SCREENSHOT_DIR"); !out.isEmpty())
            GrabWithViewers(w.get()).save(out + QStringLiteral("/designer-readonly.png"));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        QVERIFY(!w->tnAddFromPic->isEnabled());
        QVERIFY_THROWS_EXCEPTION(EWriteError, w->SaveDrawing());
        QCOMPARE(ReadAll(TextureFolder() + UserLibFileName), QByteArray("not a library at all"));
        // The failed save leaves the drawing marked as changed.
        QVERIFY(w->DrawingChanged());
    }

    // The box about a pictures list that cannot be read names the list's
    // file once, however the reading failed.
    void unreadableLibraryNamedOnce_data()
    {
        // The two rows are two ways to fail the read: bytes that are not a list, and a file one
        // byte longer than MaxUserLibBytes.
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("damaged") << false;
        QTest::newRow("larger than a list can be") << true;
    }
    void unreadableLibraryNamedOnce()
    {
        QFETCH(bool, tooLarge);
        const QString file = TextureFolder() + UserLibFileName;
        WriteAll(file, QByteArray("not a library at all"));
        if (tooLarge) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(MaxUserLibBytes + 1));
        }
        auto w = Make();
        UiScript::QueueAnswer(mrOk);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        const QString text = UiScript::Messages().first().Text;
        // rsPictureLibraryUnreadable with an empty argument is its text up to the file name, so
        // the message must start with that text and name the file only once.
        QVERIFY2(text.startsWith(rsPictureLibraryUnreadable.arg(QString())), qPrintable(text));
        QVERIFY2(text.count(QDir::toNativeSeparators(file)) == 1, qPrintable(text));
        // The file is never rewritten: 20 is the length of the text written above, and the grown
        // file keeps its size.
        QCOMPARE(QFileInfo(file).size(), tooLarge ? MaxUserLibBytes + 1 : qint64(20));
    }

    // A picture list whose first bytes were wiped: the note about it stands
    // beside the tabs, never in their place; on the screen the tab bar stays
    // clear of the preview, and both tabs can be chosen again and again.
    void damagedLibraryKeepsTheTabs()
    {
        // A library saved normally with one entry, then with its first four bytes set to zero.
        WriteDamagedLibrary(TextureFolder());
        auto w = Make();
        UiScript::QueueAnswer(mrOk);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        QTabBar *tabs = w->GalleryPC->tabBar();
        // Two rounds show that the tabs still work after the note has been shown once.
        for (int round = 0; round < 2; ++round) {
            Click(tabs, tabs->tabRect(1).center());
            QTRY_COMPARE(w->GalleryPC->currentWidget(), w->MyTexuresTab);
            QTRY_VERIFY(w->LibraryNote->isVisible());
            // The layout takes the note in, and the window is painted so.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            // The grid keeps at least one picture cell's height beside the note.
            QVERIFY(w->UserGrid->height() >= PictureCellSize);
            // The screen shows the tabs, none of the preview's dark blue.
            const QImage screen = w->screen()->grabWindow(0).toImage();
            if (const QString out = qEnvironmentVariable("KIVO_SCREENSHOT_DIR"); !out.isEmpty())
                screen.save(out + QStringLiteral("/designer-damaged-library.png"));
            // The tabs' area in global coordinates, shifted by the screen's origin so that it
            // indexes the grabbed image of that screen.
            const QRect tabsOnScreen = QRect(tabs->mapToGlobal(tabs->tabRect(0).topLeft()),
                                             tabs->mapToGlobal(tabs->tabRect(1).bottomRight()))
                                           .translated(-w->screen()->geometry().topLeft());
            int blue = 0;
            for (int y = tabsOnScreen.top(); y <= tabsOnScreen.bottom(); ++y)
                for (int x = tabsOnScreen.left(); x <= tabsOnScreen.right(); ++x) {
                    const QColor c = screen.pixelColor(x, y);
                    // A pixel counts as dark blue when its blue is above 100, its red below 40 and
                    // its green below 100.
                    blue += c.blue() > 100 && c.red() < 40 && c.green() < 100;
                }
            QCOMPARE(blue, 0);
            const QRect bar(tabs->mapToGlobal(QPoint(0, 0)), tabs->size());
            const QRect preview(w->GLViewer->mapToGlobal(QPoint(0, 0)), w->GLViewer->size());
            const QRect note(w->LibraryNote->mapToGlobal(QPoint(0, 0)), w->LibraryNote->size());
            QVERIFY(tabs->isVisible());
            QVERIFY2(!bar.intersects(preview), qPrintable(QStringLiteral("tab bar at y %1, preview down to %2")
                                                               .arg(bar.top()).arg(preview.bottom())));
            QVERIFY(!note.intersects(bar));
            Click(tabs, tabs->tabRect(0).center());
            QTRY_COMPARE(w->GalleryPC->currentWidget(), w->GalleryTab);
            QVERIFY(w->grid->isVisible());
        }
    }

    // A pattern warped, or only passed through the warp tool: the canvas's
    // edge rows and columns keep their pixels, none turns transparent.
    void warpKeepsTheCanvasEdges_data()
    {
        // The rows are the warp dialog accepted untouched, and a short twirl drag near the
        // canvas's left edge.
        QTest::addColumn<bool>("stroke");
        QTest::newRow("OK at once") << false;
        QTest::newRow("a twirl near the edge") << true;
    }
    void warpKeepsTheCanvasEdges()
    {
        QFETCH(bool, stroke);
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        UiScript::QueueDialog([](QDialog *d) {
            // The pattern dialog is accepted with its background OK button, so the canvas holds a
            // pattern to warp.
            QTest::mouseClick(static_cast<TbzPatternFrm *>(d)->OKBgndBtn, Qt::LeftButton);
            return -1;
        });
        Click(w->bzPatternBtn, QPoint(5, 5));
        // A copy of the pattern to compare the edge pixels against after the warp.
        const QImage pattern = w->Pic.Bitmap.copy();
        QVERIFY(w->HasDrawing());
        UiScript::QueueDialog([stroke](QDialog *d) {
            auto *warp = static_cast<TWarpFrm *>(d);
            if (stroke) {
                // Tool item 2 is clicked near its left end, then dragged 8 pixels along row 128,
                // from x 40 to 48.
                QTest::mouseClick(warp->ToolItem(2), Qt::LeftButton, {}, QPoint(8, warp->ToolItem(2)->height() / 2));
                // Over the hexagon's left corner, the brush inside the canvas.
                QTest::mousePress(warp->DstImg, Qt::LeftButton, {}, QPoint(40, 128));
                for (int i = 1; i <= 4; ++i)
                    QTest::mouseMove(warp->DstImg, QPoint(40 + 2 * i, 128));
                QTest::mouseRelease(warp->DstImg, Qt::LeftButton, {}, QPoint(48, 128));
            }
            QTest::mouseClick(warp->OkBtn, Qt::LeftButton);
            return -1;
        });
        Click(w->WarpBtn, QPoint(5, 5));
        QCOMPARE(UiScript::Dialogs(), (QStringList{"TbzPatternFrm", "TWarpFrm"}));
        const QImage &canvas = w->Pic.Bitmap;
        // All four edges, 256 pixels each, must match the pattern exactly, and the whole canvas
        // matches only when nothing was drawn in the warp.
        for (int i = 0; i < 256; ++i)
            for (const QPoint p : {QPoint(0, i), QPoint(255, i), QPoint(i, 0), QPoint(i, 255)})
                QVERIFY2(canvas.pixel(p) == pattern.pixel(p),
                         qPrintable(QStringLiteral("%1, %2: %3 for %4").arg(p.x()).arg(p.y())
                                        .arg(canvas.pixel(p), 8, 16).arg(pattern.pixel(p), 8, 16)));
        QCOMPARE(canvas == pattern, !stroke);
    }

    // In every skin the note that the pictures cannot be stored reads on
    // the face of its page, and each disabled button of the tool bars (Save,
    // Undo, Remove texture and the others of a fresh designer) is clearly
    // fainter than its enabled form, as the screen shows them: with the
    // designer made in that skin (one stored from the last run) and made in
    // another before the user chose this one (the designer lives from the
    // program's start).
    void skinReachesNoteAndDisabledButtons_data()
    {
        // skin is the skin chosen before showing and madeIn the one in force when the designer is
        // made; by the row names, 0, 1 and 2 are Blue, Black and Silver.
        QTest::addColumn<int>("skin");
        QTest::addColumn<int>("madeIn");
        QTest::newRow("Blue") << 0 << 0;
        QTest::newRow("Black") << 1 << 1;
        QTest::newRow("Silver") << 2 << 2;
        QTest::newRow("Black, made in Blue") << 1 << 0;
        QTest::newRow("Silver, made in Black") << 2 << 1;
    }
    void skinReachesNoteAndDisabledButtons()
    {
        QFETCH(int, skin);
        QFETCH(int, madeIn);
        // The designer is made under madeIn and the skin is switched afterwards, so rows with two
        // different values test a skin change reaching a live designer.
        ApplySkin(madeIn);
        WriteAll(TextureFolder() + UserLibFileName, QByteArray("not a library at all"));
        auto w = Make();
        ApplySkin(skin);
        UiScript::QueueAnswer(mrOk);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        QVERIFY(textcontrast::WaitSkinned(w->RightPanel, skin));
        // The page of the user's pictures, shown once the screen changes.
        const QRect page = textcontrast::OnScreen(w->GalleryPC, w->GalleryPC->rect());
        // The page is grabbed before the tab switch and polled until it changes, so the later
        // checks see the user's page.
        const QImage before = textcontrast::ScreenArea(page);
        w->GalleryPC->setCurrentWidget(w->MyTexuresTab);
        QVERIFY(w->LibraryNote->isVisible());
        QTRY_VERIFY(textcontrast::ScreenArea(page) != before);
        // These three buttons must be disabled, or the check for fainter disabled buttons would
        // not cover them.
        for (QToolButton *b : {w->SaveBtn, w->UndoBtn, w->RemoveTexBtn})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // Failures are gathered in bad and reported together at the end.
        QStringList bad;
        textcontrast::CheckArea(textcontrast::ScreenShot(),
                                textcontrast::OnScreen(w->LibraryNote, w->LibraryNote->contentsRect()),
                                QStringLiteral("the note"), textcontrast::TextMinimum, bad);
        bad += textcontrast::UndimmedControls(w.get());
        // The colour dialog stands on the skin's paper, its writing legible.
        UiScript::QueueDialog([&](QDialog *d) {
            if (!kt::WaitExposed(d) || !textcontrast::WaitSkinned(d, skin))
                bad << QStringLiteral("the colour dialog is not shown in the skin");
            const QImage screen = textcontrast::ScreenShot();
            bad += textcontrast::UnskinnedFace(d, screen, skin);
            bad += textcontrast::IllegibleTexts(d, screen);
            return mrCancel;
        });
        Click(w->KVColorBtn, QPoint(5, 5));
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TKVColorFrm")});
        // Skin 0 is restored before the final check, because a failing QVERIFY2 returns from the
        // slot and would leave the next slot in another skin.
        ApplySkin(0);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    }

    // A texture list in the older form in DocTextureFolder is read into the user's texture folder
    // once and stored in the current form. A setting then marks it as imported, so a later
    // designer does not read it again.
    void olderLibraryImportedOnce()
    {
        TUserTextureLib old;
        old.Add(QStringLiteral("mykivo0.png"), 0);
        QDir().mkpath(DocTextureFolder);
        {
            // The older form: single-byte names.
            QByteArray b;
            auto i32 = [&b](int32_t v) { b.append(reinterpret_cast<const char *>(&v), 4); };
            i32(0xF067);
            i32(1);
            i32(0);
            // 11 is the length of the name "mykivo0.png" that follows, one byte per character.
            i32(11);
            b.append("mykivo0.png");
            WriteAll(DocTextureFolder + UserLibFileName, b);
        }
        QImage img(256, 256, QImage::Format_ARGB32);
        img.fill(0xFFFF8000u);
        img.save(DocTextureFolder + QStringLiteral("mykivo0.png"));
        {
            auto w = Make();
            QCOMPARE(w->UserLib.Count(), 1);
            QVERIFY(CellHoldsObject(w->UserGrid, 0, 0));
        }
        // The stored list starts with four bytes that differ from the older file's, so it was
        // written anew.
        QCOMPARE(ReadAll(TextureFolder() + UserLibFileName).left(4), QByteArray::fromHex("68F00000"));
        QVERIFY(IsTextureImported(*OpenUserSettings()));
        // Not read again.
        QFile::remove(TextureFolder() + UserLibFileName);
        // With the new list removed, a fresh designer starts empty and skips the older list.
        auto w = Make();
        QCOMPARE(w->UserLib.Count(), 0);
    }

    // Space on the focused canvas acts as Apply: the dialog ends with mrOk, the drawing becomes
    // the body texture and the window hides.
    void spaceOnTheCanvasAppliesAndCloses()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        w->pic->setFocus();
        QTest::keyClick(w->pic, Qt::Key_Space);
        QCOMPARE(w->result(), int(mrOk));
        QVERIFY(w->GetColorScheme()->BodyTextured);
        QVERIFY(!w->isVisible());
    }

    // A picture too large to load says so, and how large one may be.
    void pictureTooLargeSaysSo()
    {
        // The file dialog is scripted to pick the file, and the message box is answered. The
        // message's first line gives the largest allowed square side, the square root of
        // MaxPicturePixels, then the file's stated size, and its second line gives the native
        // path.
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // The head of a 20000 x 20000 PNG: the picture is never decoded.
        const QByteArray png = testsupport::PngHead(20000, 20000);
        const QString file = m_home.filePath(QStringLiteral("huge.png"));
        WriteAll(file, png);
        UiScript::QueueDialog([&](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(file);
            return mrOk;
        });
        UiScript::QueueAnswer(mrOk);
        Click(w->AddPicBtn, QPoint(5, 5));
        QCOMPARE(UiScript::Dialogs(), QStringList{"QFileDialog"});
        QCOMPARE(UiScript::Messages().size(), 1);
        const QStringList lines = UiScript::Messages().first().Text.split(QLatin1Char('\n'));
        const int side = int(std::sqrt(double(MaxPicturePixels())));
        QVERIFY(side >= 1000);
        QCOMPARE(lines.value(0), rsPictureTooLarge.arg(side).arg(side).arg(20000).arg(20000));
        QCOMPARE(lines.value(1), QDir::toNativeSeparators(file));
        QVERIFY(!w->HasDrawing());
    }

    // Checks what the picture loader, the pattern generator, the warp tool and the shell print
    // dialog each leave behind on the canvas and in the designer.
    void handOffsToTheOtherDialogs()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        const QImage drawn = w->Pic.Bitmap.copy();
        // A cropped picture: drawn over the canvas, no snapshot of its own.
        const QString file = m_home.filePath(QStringLiteral("photo.png"));
        QImage photo(300, 200, QImage::Format_ARGB32);
        photo.fill(0xFF00A000u);
        photo.save(file);
        UiScript::QueueDialog([&](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(file);
            return mrOk;
        });
        UiScript::QueueDialog([](QDialog *) { return mrOk; });
        // The loaded picture takes no undo snapshot of its own, so the count stays the same and
        // one Undo goes back to before the stroke.
        const size_t undoBefore = w->Pic.UndoList.size();
        Click(w->AddPicBtn, QPoint(5, 5));
        QCOMPARE(UiScript::Dialogs(), (QStringList{"QFileDialog", "TLoadPicFrm"}));
        QCOMPARE(w->Pic.UndoList.size(), undoBefore);
        // The green photo now shows at the canvas centre.
        QCOMPARE(QColor(w->Pic.Bitmap.pixel(128, 128)).green() > 120, true);
        QVERIFY(w->TileBtn->isEnabled());
        // Undo goes back past the picture to before the stroke.
        Click(w->UndoBtn, QPoint(5, 5));
        QVERIFY(!w->HasDrawing());
        QCOMPARE(w->Pic.Bitmap.pixel(128, 128), 0xFFFFFFFFu);
        // The stroke's bitmap is put back directly, with no undo entry.
        w->Pic.Bitmap = drawn;
        // The pattern generator cancelled changes nothing.
        UiScript::QueueDialog([](QDialog *) { return mrCancel; });
        Click(w->bzPatternBtn, QPoint(5, 5));
        QCOMPARE(w->Pic.Bitmap, drawn);
        // The warp tool's OK takes its picture with a snapshot first.
        UiScript::QueueDialog([](QDialog *) { return mrOk; });
        const size_t undoWarp = w->Pic.UndoList.size();
        // After the undo the designer holds no drawing, and the enabling table shows that Warp is
        // then off, so it is enabled by hand.
        w->WarpBtn->setEnabled(true);
        Click(w->WarpBtn, QPoint(5, 5));
        QCOMPARE(w->Pic.UndoList.size(), undoWarp + 1);
        QVERIFY(w->DrawingChanged());
        // The shell print keeps its repeat and offset from one use to the next.
        UiScript::QueueDialog([](QDialog *d) {
            // The first opening must show the default repeat of 6. It sets the repeat to 4 and the
            // vertical offset to one above its minimum, then cancels, and the designer still keeps
            // both values.
            auto *j = static_cast<TKVJacketFrm *>(d);
            if (j->GetRepeat() != 6)
                return 99;
            j->SetRepeat(4);
            j->YOffsetHsb->setValue(j->YOffsetHsb->minimum() + 1);
            return mrCancel;
        });
        Click(w->PrintBtn, QPoint(5, 5));
        QCOMPARE(w->PrintRepeat, 4);
        const int offset = w->PrintOffset;
        // The second opening must show the stored repeat and offset.
        UiScript::QueueDialog([offset](QDialog *d) {
            auto *j = static_cast<TKVJacketFrm *>(d);
            return j->GetRepeat() == 4 && j->YOffsetHsb->value() == offset ? mrCancel : 99;
        });
        Click(w->PrintBtn, QPoint(5, 5));
        QCOMPARE(w->PrintRepeat, 4);
    }

    // Selecting a built-in gallery picture enables putting it on the robot but not deleting it.
    // Putting it on textures the body with no drawing on the canvas.
    void gridPictureOnTheRobot()
    {
        auto w = Make();
        w->grid->setCurrentCell(0, 0);
        QVERIFY(w->tnAddTexBtn->isEnabled());
        QVERIFY(!w->TnDelete->isEnabled());
        Click(w->tnAddTexBtn, QPoint(5, 5));
        QVERIFY(w->Look.BodyTextured);
        QVERIFY(w->SchemeUnsaved());
        QVERIFY(w->ApplyBtn->isEnabled());
        QVERIFY(!w->HasDrawing());
        // Double click on a cell loads it into the canvas.
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        const QRect cell = w->grid->visualItemRect(w->grid->item(0, 1));
        QVERIFY(cell.isValid());
        // The cell is clicked before the double click, so it is selected first, as after a user's
        // first press.
        QTest::mouseClick(w->grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w->grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(w->HasDrawing());
        QVERIFY(!w->DrawingChanged());
    }

    // Turning ShowButtons off from the options drop-down hides exactly the button meshes, records
    // the choice in the colour scheme, and keeps it through Reset.
    void hiddenButtonsOnThePreviewAndTheShell()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QVERIFY(PickFromDropDown(w->OptionsBtn, [](QMenu *menu) { ClickAction(menu, QStringLiteral("ShowButtons")); }));
        QVERIFY(!w->ShowButtons->isChecked());
        for (int i = 0; i < w->KivoFF->MeshObjectCount(); ++i)
            QCOMPARE(w->KivoFF->MeshObjects[size_t(i)]->Visible, !IsRobotButtonMesh(i));
        QVERIFY(!w->GetColorScheme()->ButtonsVisible);
        QVERIFY(w->ApplyBtn->isEnabled());
        Click(w->ResetKivoBtn, QPoint(5, 5));
        QVERIFY(!w->GetColorScheme()->ButtonsVisible);
    }


    // A new colour on both textured parts shows the plain colours but the
    // picture is still counted on the robot until it is removed.
    void recolouredTextureStaysRemovable()
    {
        // Plain colours on both parts clear the scheme's textured flags, while Look keeps
        // ssTextured, so RemoveTex stays enabled until it is clicked.
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        Click(w->ApplyTextureBtn, QPoint(5, 5));
        w->SetRobotColours(0x0000FF, 0x00FF00, KivoYellow);
        QVERIFY(!w->GetColorScheme()->BodyTextured);
        QVERIFY(!w->GetColorScheme()->StripesTextured);
        QVERIFY(w->Look.Has(ssTextured));
        QVERIFY(w->RemoveTexBtn->isEnabled());
        Click(w->RemoveTexBtn, QPoint(5, 5));
        QVERIFY(!w->Look.Has(ssTextured));
        QVERIFY(!w->RemoveTexBtn->isEnabled());
        QVERIFY(w->ApplyTextureBtn->isEnabled());
    }

    // A drawing can be stored in "My Textures" from either tab; the tab
    // change then follows the thumbnail buttons' rule (user tab only).
    void addToMyTexturesFromEitherTab()
    {
        // Adding from the gallery tab switches to the user's tab; back on the gallery tab, the add
        // button is off again.
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QCOMPARE(w->GalleryPC->currentIndex(), 0);
        QVERIFY(!w->tnAddFromPic->isEnabled());
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        QVERIFY(w->tnAddFromPic->isEnabled());
        Click(w->tnAddFromPic, QPoint(5, 5));
        QCOMPARE(w->UserLib.Count(), 1);
        QCOMPARE(w->GalleryPC->currentWidget(), w->MyTexuresTab);
        QVERIFY(!w->DrawingChanged());
        QVERIFY(w->tnAddFromPic->isEnabled());
        w->GalleryPC->setCurrentIndex(0);
        QVERIFY(!w->tnAddFromPic->isEnabled());
    }

    // The slot always checks that the preview shows more than its background. The rest, which
    // saves menus, the colour dialog, the user's pictures and two skins, runs only when
    // KIVO_SCREENSHOT_DIR is set.
    void screenshot()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->SetRobotColours(0x3050FF, 0x802000, 0x20C0FF);
        Stroke(*w, QPoint(150, 60), QPoint(210, 100));
        Click(w->sdFillBtn, QPoint(10, 10));
        Click(w->ApplyTextureBtn, QPoint(5, 5));
        // The view has drawn the filled and textured robot.
        QVERIFY(kt::WaitViewerIdle(w->GLViewer));
        const QString out = qEnvironmentVariable("KIVO_SCREENSHOT_DIR");
        const QImage shot = GrabWithViewers(w.get());
        QVERIFY(!shot.isNull());
        if (!out.isEmpty())
            shot.save(out + QStringLiteral("/designer.png"));
        // The preview shows the robot, not only the background.
        const QImage view = w->GLViewer->grabFramebuffer();
        // The view's context was made while the window was built.
        QVERIFY(w->GLViewer->ContextMadeAhead());
        int other = 0;
        // Every fourth pixel in each direction is sampled, and more than 100 samples must differ
        // from the background colour #003d84.
        for (int y = 0; y < view.height(); y += 4)
            for (int x = 0; x < view.width(); x += 4)
                if (view.pixelColor(x, y).name() != QStringLiteral("#003d84"))
                    ++other;
        QVERIFY2(other > 100, qPrintable(QString::number(other)));
        if (out.isEmpty())
            return;
        // The drop-downs, the colour dialog and the user's pictures, to look at.
        for (QToolButton *b : {w->Clear1, w->TileBtn, w->OptionsBtn})
            QVERIFY(PickFromDropDown(b, [&](QMenu *menu) {
                menu->grab().save(out + QStringLiteral("/designer-menu-%1.png").arg(b->objectName()));
            }));
        UiScript::QueueDialog([&](QDialog *d) {
            if (!kt::WaitExposed(d))
                return mrCancel;
            d->grab().save(out + QStringLiteral("/designer-colours.png"));
            auto *c = static_cast<TKVColorFrm *>(d);
            c->BodyBtn->setFocus();
            PickFromDropDown(c->BodyBtn, [&](QMenu *menu) {
                menu->grab().save(out + QStringLiteral("/designer-colours-menu.png"));
            });
            return mrCancel;
        });
        Click(w->KVColorBtn, QPoint(5, 5));
        w->GalleryPC->setCurrentWidget(w->MyTexuresTab);
        // Six strokes are stored as six pictures, which fill more than one row of the user's grid.
        for (int i = 0; i < 6; ++i) {
            Stroke(*w, QPoint(30, 30 + 20 * i), QPoint(220, 40 + 20 * i));
            Click(w->tnAddFromPic, QPoint(5, 5));
        }
        // Symmetry is turned off and the canvas zoomed in eight notches for the picture.
        w->sdCheck->setChecked(false);
        for (int i = 0; i < 8; ++i)
            w->picWheel(120);
        w->resize(1100, 760);
        // Laid out and drawn at the new size.
        QTRY_COMPARE(w->size(), QSize(1100, 760));
        QVERIFY(kt::WaitViewerIdle(w->GLViewer));
        GrabWithViewers(w.get()).save(out + QStringLiteral("/designer-mytextures.png"));
        for (int skin : {1, 2}) {
            ApplySkin(skin);
            QVERIFY(textcontrast::WaitSkinned(w->RightPanel, skin));
            GrabWithViewers(w.get()).save(out + QStringLiteral("/designer-skin%1.png").arg(skin));
        }
        // Skin 0 is restored for the slots that follow.
        ApplySkin(0);
    }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order.
QTEST_MAIN(TestKVDesign)
#include "tst_gl_kvdesign.moc"
