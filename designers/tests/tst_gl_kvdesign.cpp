// The shell designer window on the shipped content: its buttons' states as
// the user works, the pen and the fill through the mouse, the shells it
// stores, the thumbnail while hidden, the user's picture library with its
// grid, a damaged library, the camera and the canvas zoom.

#include "common/kv_StrConstants.h"
#include "designers/uColors.h"
#include "designers/uKVCanvasView.h"
#include "designers/uKVDesign.h"
#include "designers/uKVJacket.h"
#include "designers/uKVRobotDress.h"
#include "help/kivo_help.h"
#include "scene/kivo_scene.h"
#include "scene/kivo_viewer.h"
#include "system/kivo_settings.h"
#include "ui/kivo_ui.h"

#include "ui/kivo_colorpalette.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QtMath>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScrollBar>
#include <QGroupBox>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

namespace {

// A missing or unreadable file comes back as an empty array, so a comparison fails instead of
// aborting the run.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first; a file that cannot be opened stops the whole run.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// A left-button drag in eight equal steps. QPoint division rounds, so (150, 60) to (200, 90) first
// moves to (156, 64), since 50/8 and 30/8 round to 6 and 4.
void Stroke(TKVDesignFrm &w, QPoint from, QPoint to)
{
    QWidget *s = w.pic->Surface();
    QTest::mousePress(s, Qt::LeftButton, {}, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(s, from + (to - from) * i / steps);
    QTest::mouseRelease(s, Qt::LeftButton, {}, to);
}

void Click(QWidget *w, QPoint p)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, p);
}

// Clicks a drop-down button as a user does; while its menu is open, pick
// acts on it (and clicks an item). False when no menu opened.
bool PickFromDropDown(QToolButton *button, const std::function<void(QMenu *)> &pick)
{
    // The click does not return while the button's menu is open, so a timer polling every 5 ms
    // finds the popup from inside the menu's own event loop and runs pick there.
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before pick, so pick runs once even if it spins an event loop of its own.
        poll.stop();
        opened = true;
        pick(menu);
        // A pick that missed leaves the menu open: close it so the test goes on.
        if (QApplication::activePopupWidget() == menu)
            menu->close();
    });
    poll.start();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8));
    // Stopped again for the case where no menu ever opened, before the lambda's captured locals go
    // out of scope.
    poll.stop();
    return opened;
}

// Clicks the centre of the action with that object name; an unknown name clicks nothing, and
// PickFromDropDown then closes the menu.
void ClickAction(QMenu *menu, const QString &objectName)
{
    for (QAction *a : menu->actions())
        if (a->objectName() == objectName)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
}

// Requires an exact ARGB match on every pixel; an empty image passes for any colour.
bool AllPixels(const QImage &img, QRgb colour)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != colour)
                return false;
    return true;
}

// Alpha is ignored; red, green and blue may each differ by up to tolerance.
bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The bounding box of the pixels of one colour.
QRect ColourBox(const QImage &img, QRgb colour)
{
    // A null QRect grows by union with each matching pixel; alpha is masked off on both sides, and
    // no match leaves the box null.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Angles of a camera position about the origin, in degrees: the turn about
// the vertical (from +z towards +x) and the height above the ground plane.
double Azimuth(const QVector3D &c)
{
    // atan2(x, z): a camera on +z gives 0 degrees and one on +x gives 90.
    return qRadiansToDegrees(std::atan2(double(c.x()), double(c.z())));
}
double Elevation(const QVector3D &c)
{
    // asin of y over the distance: level with the origin gives 0 and straight above gives 90.
    return qRadiansToDegrees(std::asin(double(c.y()) / double(c.length())));
}
// Brings a difference into -180 to 180, so 350 against 10 gives -20 rather than 340.
double AngleDiff(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

void SendWheel(QWidget *w, int delta)
{
    // A vertical wheel turn at the widget's centre, sent straight to the widget, which must accept
    // it.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    QVERIFY(e.isAccepted());
}

// One character per button, '1' when enabled, in the order listed; "00000111" means only Apply,
// Reset and Save are on.
QString States(const TKVDesignFrm &w)
{
    QString s;
    for (const QToolButton *b : {w.UndoBtn, w.TileBtn, w.ApplyTextureBtn, w.WarpBtn, w.RemoveTexBtn, w.ApplyBtn,
                                 w.ResetKivoBtn, w.SaveBtn})
        s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

} // namespace

class TestKVDesign : public QObject {
    Q_OBJECT
private:
    // A single temporary home for the whole run: the config, the user folder and the older texture
    // folder all live under it, and it is removed at the end.
    QTemporaryDir m_home;
    std::unique_ptr<TKVDesignFrm> Make()
    {
        // Each designer reads the shipped content from the program folder.
        auto w = std::make_unique<TKVDesignFrm>(nullptr, QStringLiteral(KIVO_PROGRAM_DIR));
        return w;
    }
    // The same path the gallery dialog builds for the user's shells.
    QString GalleryFile() const { return UserFolder + QStringLiteral("gallery/usergallery.ksg"); }
    QString TextureFolder() const { return UserFolder + QStringLiteral("texture/"); }

private slots:
    void initTestCase()
    {
        // UiScript::Enable lets tests queue answers and dialog scripts. The config home points
        // into the temporary folder, so on platforms that use XDG_CONFIG_HOME the settings stay
        // out of the real profile.
        UiScript::Enable();
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    }
    void init()
    {
        // Each test starts from empty settings, no user files and no older folder; only the empty
        // texture and gallery folders are made again.
        UiScript::Reset();
        OpenUserSettings()->clear();
        QDir(m_home.filePath(QStringLiteral("user"))).removeRecursively();
        QDir(m_home.filePath(QStringLiteral("old"))).removeRecursively();
        UserFolder = m_home.filePath(QStringLiteral("user/"));
        DocTextureFolder = m_home.filePath(QStringLiteral("old/texture/"));
        QDir().mkpath(TextureFolder());
        QDir().mkpath(UserFolder + QStringLiteral("gallery"));
    }
    void cleanup()
    {
        // OnShow may capture a finished test's locals, so it is cleared; every queued answer or
        // dialog must also have been used up.
        THelpRouter::Instance().OnShow = nullptr;
        QCOMPARE(UiScript::Pending(), 0);
    }

    void startsAsCreated()
    {
        auto w = Make();
        QCOMPARE(w->windowTitle(), rsKivoShellDesigner);
        QCOMPARE(States(*w), QStringLiteral("00000000"));
        QVERIFY(!w->DrawingChanged());
        QVERIFY(!w->SchemeUnsaved());
        // The canvas is 256 x 256 even before it is shown, and the mesh has more than 21 objects,
        // so every button mesh up to 21 exists.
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
        QVERIFY(w->KivoFF->MeshObjectCount() > 21);
    }

    // Buttons: Undo, Tile, ApplyTexture, Warp, RemoveTex, Apply, Reset, Save.
    void enablingTable_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("states");
        QTest::addColumn<bool>("drawingChanged");
        // Each letter is one action in the switch below. For example, "pc" is a stroke then Clear:
        // Undo stays on to take back the clear, but the drawing no longer counts as changed.
        QTest::newRow("a stroke") << "p" << "11110000" << true;
        QTest::newRow("stroke, undo") << "pu" << "00000000" << true;
        QTest::newRow("stroke, clear") << "pc" << "10000000" << false;
        QTest::newRow("stroke, texture on") << "pa" << "11111111" << true;
        QTest::newRow("texture on and off") << "par" << "11110010" << true;
        QTest::newRow("texture on, reset") << "pax" << "11110000" << false;
        // Colours alone turn on only Apply, Reset and Save; going back to the default colours in
        // "kd" turns Save off while Apply and Reset stay on.
        QTest::newRow("colours") << "k" << "00000111" << false;
        QTest::newRow("colours back") << "kd" << "00000110" << false;
        // A fill click on the white canvas counts as drawing, just as a stroke does.
        QTest::newRow("fill on white") << "f" << "11110000" << true;
    }
    void enablingTable()
    {
        QFETCH(QString, steps);
        QFETCH(QString, states);
        QFETCH(bool, drawingChanged);
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (QChar c : steps) {
            switch (c.toLatin1()) {
            case 'p': Stroke(*w, QPoint(150, 60), QPoint(200, 90)); break;
            case 'f':
                Click(w->sdFillBtn, QPoint(10, 10));
                Click(w->pic->Surface(), QPoint(30, 30));
                break;
            case 'u': Click(w->UndoBtn, QPoint(5, 5)); break;
            case 'c': w->ClearBtn->trigger(); break;
            case 'a': Click(w->ApplyTextureBtn, QPoint(5, 5)); break;
            case 'r': Click(w->RemoveTexBtn, QPoint(5, 5)); break;
            case 'x': Click(w->ResetKivoBtn, QPoint(5, 5)); break;
            // 'k' and 'd' differ only in the body colour, 0x0000FF against the default KivoYellow,
            // so "kd" ends on the default look.
            case 'k': w->SetRobotColours(0x0000FF, 0, KivoYellow); break;
            case 'd': w->SetRobotColours(KivoYellow, 0, KivoYellow); break;
            }
        }
        QCOMPARE(States(*w), states);
        QCOMPARE(w->DrawingChanged(), drawingChanged);
    }

    void penDrawsSixStrokes()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->SDPenSizeTB->setValue(6);
        Stroke(*w, QPoint(188, 128), QPoint(218, 128));
        // The stroke runs 60 to 90 pixels right of the centre (128, 128) and the step is 6, so its
        // copies cross radius 75 every 60 degrees. For i = 1 the check is at (166, 193), from
        // 165.5 and 192.95 rounded.
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3;
            const int x = int(std::lround(128 + 75 * std::cos(a))), y = int(std::lround(128 + 75 * std::sin(a)));
            QCOMPARE(QColor(w->Pic.Bitmap.pixel(x, y)).value() < 64, true);
        }
        // (128, 20) lies 108 pixels straight above the centre, at an angle no copy takes, so it
        // stays white.
        QCOMPARE(w->Pic.Bitmap.pixel(128, 20), 0xFFFFFFFFu);
        // Without symmetry the controls hide and one stroke is drawn.
        w->sdCheck->setChecked(false);
        QVERIFY(!w->sdGroupBox->isVisible());
        Stroke(*w, QPoint(128, 20), QPoint(128, 40));
        QCOMPARE(QColor(w->Pic.Bitmap.pixel(128, 30)).value() < 64, true);
        // Without symmetry nothing reaches (128, 226), the point opposite the stroke.
        QCOMPARE(w->Pic.Bitmap.pixel(128, 226), 0xFFFFFFFFu);
    }

    void paletteSetsThePenAndTheFill()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect cell = w->mbColorPalette->CellRect(13); // yellow
        QTest::mousePress(w->mbColorPalette, Qt::LeftButton, {}, cell.center());
        // With the pen tool chosen, a press on a palette cell sets the pen colour, and the pen's
        // sample picture shows it at (90, 14).
        QCOMPARE(w->PenColor32, 0xFFFFFF00u);
        QCOMPARE(w->sdLinePic->pixmap().toImage().pixel(90, 14), 0xFFFFFF00u);
        Click(w->sdFillBtn, QPoint(10, 10));
        // With the fill tool chosen, the palette sets the fill colour and leaves the pen alone.
        QTest::mousePress(w->mbColorPalette, Qt::LeftButton, {}, w->mbColorPalette->CellRect(0).center());
        QCOMPARE(w->FillColor32, 0xFF000000u);
        QCOMPARE(w->PenColor32, 0xFFFFFF00u);
        QTest::mouseClick(w->pic->Surface(), Qt::LeftButton, {}, QPoint(5, 5));
        // The click floods the whole white canvas, so the far corner turns black too.
        QCOMPARE(w->Pic.Bitmap.pixel(250, 250), 0xFF000000u);
    }

    void wheelZoomsTheCanvasAndTheCamera()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Forty notches up stop at zoom 5, where the 256-pixel canvas is drawn 1280 wide; eighty
        // notches down stop at 1.
        for (int i = 0; i < 40; ++i)
            w->picWheel(120);
        QCOMPARE(w->Zoom(), 5.0);
        QCOMPARE(w->pic->Surface()->width(), 1280);
        for (int i = 0; i < 80; ++i)
            w->picWheel(-120);
        QCOMPARE(w->Zoom(), 1.0);
        const float before = w->GLCamera->DistanceToTarget();
        QWheelEvent e(QPointF(100, 100), w->GLViewer->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->GLViewer, &e);
        // One notch on the 3-D view puts the camera 1.05 times further from its target.
        QVERIFY(std::abs(w->GLCamera->DistanceToTarget() / before - 1.05f) < 1e-4f);
    }

    void saveTwiceAppendsTwoShells()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        UiScript::QueueDialog([](QDialog *d) {
            auto *c = qobject_cast<TKVColorFrm *>(d);
            // The scripted colour dialog picks part 0, the body, gives it 0x0000FF and answers OK.
            c->Part = 0;
            c->ColorPaletteChange(0x0000FF);
            return mrOk;
        });
        Click(w->KVColorBtn, QPoint(5, 5));
        QCOMPARE(w->Look.BodyColor, TColor(0x0000FF));
        QVERIFY(w->SaveBtn->isEnabled());
        // The first save stores the colours only; the second, after a stroke and Apply Texture,
        // stores a textured shell, so the file ends with two items in that order.
        Click(w->SaveBtn, QPoint(5, 5));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        Click(w->ApplyTextureBtn, QPoint(5, 5));
        QVERIFY(w->SchemeUnsaved());
        Click(w->SaveBtn, QPoint(5, 5));
        QVERIFY(!w->SchemeUnsaved());
        TKVGallery g;
        g.LoadFromFile(GalleryFile());
        QCOMPARE(g.Count(), 2);
        QCOMPARE(g.Items(0)->Body, TColor(0x0000FF));
        QVERIFY(!g.Items(0)->BodyTextured);
        QVERIFY(g.Items(1)->BodyTextured && g.Items(1)->Texture);
        // Each stored shell carries a 64 x 64 thumbnail.
        QCOMPARE(g.Items(1)->Thumbnail->size(), QSize(64, 64));
        QVERIFY(UiScript::Messages().isEmpty());
    }

    // A gallery file that cannot be read is kept aside, never overwritten,
    // and the shell goes into a new gallery.
    void saveBesideADamagedGallery()
    {
        const QByteArray junk("this is not a shell gallery");
        WriteAll(GalleryFile(), junk);
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->SetRobotColours(0x0000FF, 0, KivoYellow);
        UiScript::QueueAnswer(mrOk);
        Click(w->SaveBtn, QPoint(5, 5));
        // One message reports the damage and takes the queued OK. The junk file moves, unchanged,
        // to a name matching the pattern below, and the new gallery holds only this shell.
        QCOMPARE(UiScript::Messages().size(), 1);
        QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("damaged")));
        const QStringList kept = QDir(UserFolder + QStringLiteral("gallery")).entryList({QStringLiteral("usergallery damaged *.ksg")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(ReadAll(UserFolder + QStringLiteral("gallery/") + kept.first()), junk);
        TKVGallery g;
        g.LoadFromFile(GalleryFile());
        QCOMPARE(g.Count(), 1);
        QCOMPARE(g.Items(0)->Body, TColor(0x0000FF));
        // After a successful save nothing is left to store, so Save turns off.
        QVERIFY(!w->SaveBtn->isEnabled());
        QVERIFY(!w->SchemeUnsaved());
    }

    void thumbnailWhileHidden()
    {
        auto w = Make();
        // Never shown: a picture from the colours.
        w->SetRobotColours(0x0000FF, 0x00FF00, KivoYellow);
        // Never shown, the thumbnail is drawn from the colours: the body 0x0000FF appears as red
        // 0xFFFF0000 at (32, 45).
        QImage t = w->MakeThumbnail();
        QCOMPARE(t.size(), QSize(64, 64));
        QCOMPARE(t.pixel(32, 45), 0xFFFF0000u);
        // Shown once, then hidden: the view drawn offscreen.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->hide();
        t = w->MakeThumbnail();
        QCOMPARE(t.size(), QSize(64, 64));
        // The dark blue background fills the corners.
        const QColor corner = t.pixelColor(1, 1);
        QVERIFY2(corner.blue() > 100 && corner.red() < 30, qPrintable(corner.name()));
    }

    void drawingsGoToMyTextures()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->GalleryPC->setCurrentWidget(w->MyTexuresTab);
        for (int i = 0; i < 5; ++i) {
            Stroke(*w, QPoint(150, 60 + 10 * i), QPoint(200, 90 + 10 * i));
            // Each stroke marks the drawing as changed, which enables adding; adding stores the
            // drawing and clears the changed state.
            QVERIFY(w->tnAddFromPic->isEnabled());
            Click(w->tnAddFromPic, QPoint(5, 5));
            QVERIFY(!w->DrawingChanged());
        }
        QCOMPARE(w->UserLib.Count(), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!QImage(TextureFolder() + QStringLiteral("mykivo%1.png").arg(i)).isNull());
        // The fifth picture lands in row 1, column 0, and becomes the current cell.
        QCOMPARE(w->UserGrid->rowCount(), 2);
        QVERIFY(CellHoldsObject(w->UserGrid, 1, 0));
        QCOMPARE(w->UserGrid->currentRow(), 1);
        QVERIFY(w->TnDelete->isEnabled());
        // Delete the second picture: the later ones move one cell back.
        w->UserGrid->setCurrentCell(0, 1);
        UiScript::QueueAnswer(mrYes);
        Click(w->TnDelete, QPoint(5, 5));
        // Deleting asks first; the queued Yes confirms, and the picture file goes from disk.
        QCOMPARE(UiScript::Messages().last().Text, rsDeleteThisThumbnailThisCannotBeUndone);
        QVERIFY(!QFile::exists(TextureFolder() + QStringLiteral("mykivo1.png")));
        QCOMPARE(w->UserLib.Count(), 4);
        // With four pictures left, the last sits in row 0, column 3, and the row count stays at 2.
        QVERIFY(CellHoldsObject(w->UserGrid, 0, 3));
        QVERIFY(!CellHoldsObject(w->UserGrid, 1, 0));
        QCOMPARE(w->UserGrid->rowCount(), 2);
        // The library file read back on its own.
        TUserTextureLib lib;
        lib.LoadFromFile(TextureFolder() + UserLibFileName);
        QCOMPARE(lib.Count(), 4);
        QCOMPARE(lib.Items(1)->FileName, QStringLiteral("mykivo2.png"));
        // NextID stays 5 after the deletion rather than falling back to the freed 1.
        QCOMPARE(lib.NextID(), 5);
        // "No" deletes nothing.
        UiScript::QueueAnswer(mrNo);
        Click(w->TnDelete, QPoint(5, 5));
        QCOMPARE(w->UserLib.Count(), 4);
        // A new designer shows them again; a double click loads one.
        w.reset();
        auto again = Make();
        QCOMPARE(again->UserLib.Count(), 4);
        QVERIFY(CellHoldsObject(again->UserGrid, 0, 3));
        // true picks the user's grid. The loaded picture counts as a drawing that has not changed
        // but can still be applied.
        again->LoadGridPicture(true, 0, 0);
        QVERIFY(again->HasDrawing());
        QVERIFY(!again->DrawingChanged());
        QVERIFY(again->ApplyTextureBtn->isEnabled());
    }

    void traversalNamesAreNeverTouched()
    {
        // A picture outside the texture folder, one level up, which the library's first name
        // reaches through "..".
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
        // The entry with that name leaves its cell empty, while the valid picture still shows at
        // column 1.
        QVERIFY(!CellHoldsObject(w->UserGrid, 0, 0));
        QVERIFY(CellHoldsObject(w->UserGrid, 0, 1));
        // Even a cell that pointed at it could not delete it.
        SetPictureCell(w->UserGrid, 0, 0, victim, QImage(), quintptr(w->UserLib.Items(0)));
        w->GalleryPC->setCurrentWidget(w->MyTexuresTab);
        w->UserGrid->setCurrentCell(0, 0);
        UiScript::QueueAnswer(mrYes);
        w->DeleteSelectedPicture();
        // Deleting drops the library entry but leaves the file outside the folder in place.
        QVERIFY(QFile::exists(victim));
        QCOMPARE(w->UserLib.Count(), 1);
    }

    void damagedLibraryIsKept()
    {
        WriteAll(TextureFolder() + UserLibFileName, QByteArray("not a library at all"));
        auto w = Make();
        // An unreadable library puts the designer in read-only mode, with its message held back
        // and no pictures.
        QVERIFY(w->UserLibReadOnly());
        QVERIFY(!w->PendingLibraryMessage.isEmpty());
        QCOMPARE(w->UserLib.Count(), 0);
        UiScript::QueueAnswer(mrOk);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The held message appears only once the window is shown, so the test waits for it.
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("could not be read")));
        w->GalleryPC->setCurrentWidget(w->MyTexuresTab);
        QVERIFY(w->LibraryNote->isVisible());
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        QVERIFY(!w->tnAddFromPic->isEnabled());
        // Saving into a read-only library throws EWriteError; the damaged file keeps its bytes,
        // and the drawing still counts as changed.
        QVERIFY_THROWS_EXCEPTION(EWriteError, w->SaveDrawing());
        QCOMPARE(ReadAll(TextureFolder() + UserLibFileName), QByteArray("not a library at all"));
        QVERIFY(w->DrawingChanged());
    }

    void olderLibraryImportedOnce()
    {
        TUserTextureLib old;
        old.Add(QStringLiteral("mykivo0.png"), 0);
        QDir().mkpath(DocTextureFolder);
        {
            // The older form: single-byte names.
            QByteArray b;
            // Appends each value as four raw bytes; the last of the four is the name's length, 11,
            // for the 11 characters of mykivo0.png.
            auto i32 = [&b](int32_t v) { b.append(reinterpret_cast<const char *>(&v), 4); };
            i32(0xF067);
            i32(1);
            i32(0);
            i32(11);
            b.append("mykivo0.png");
            WriteAll(DocTextureFolder + UserLibFileName, b);
        }
        QImage img(256, 256, QImage::Format_ARGB32);
        img.fill(0xFFFF8000u);
        img.save(DocTextureFolder + QStringLiteral("mykivo0.png"));
        {
            auto w = Make();
            // The first designer finds the older library and shows its picture.
            QCOMPARE(w->UserLib.Count(), 1);
            QVERIFY(CellHoldsObject(w->UserGrid, 0, 0));
        }
        // The library is written again in the user's texture folder with a different leading
        // marker, and the import is recorded in the settings.
        QCOMPARE(ReadAll(TextureFolder() + UserLibFileName).left(4), QByteArray::fromHex("68F00000"));
        QVERIFY(IsTextureImported(*OpenUserSettings()));
        // Not read again.
        QFile::remove(TextureFolder() + UserLibFileName);
        auto w = Make();
        // With the import recorded the older folder is not read again, so with the new library
        // removed no pictures remain.
        QCOMPARE(w->UserLib.Count(), 0);
    }

    void spaceOnTheCanvasAppliesAndCloses()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        w->pic->setFocus();
        // Space on the canvas acts as Apply: the result is OK, the drawing goes on the body and
        // the window closes.
        QTest::keyClick(w->pic, Qt::Key_Space);
        QCOMPARE(w->result(), int(mrOk));
        QVERIFY(w->GetColorScheme()->BodyTextured);
        QVERIFY(!w->isVisible());
    }

    void handOffsToTheOtherDialogs()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        const QImage drawn = w->Pic.Bitmap.copy();
        // A cropped picture: drawn over the canvas, no snapshot of its own.
        const QString file = m_home.filePath(QStringLiteral("photo.png"));
        QImage photo(300, 200, QImage::Format_ARGB32);
        photo.fill(0xFF00A000u);
        photo.save(file);
        // The first queued dialog is the file dialog, given the photo; the second, the crop
        // dialog, takes OK as it stands.
        UiScript::QueueDialog([&](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(file);
            return mrOk;
        });
        UiScript::QueueDialog([](QDialog *) { return mrOk; });
        const size_t undoBefore = w->Pic.UndoList.size();
        Click(w->AddPicBtn, QPoint(5, 5));
        QCOMPARE(UiScript::Dialogs(), (QStringList{"QFileDialog", "TLoadPicFrm"}));
        // The cropped photo adds no undo snapshot, yet its green now covers the canvas centre.
        QCOMPARE(w->Pic.UndoList.size(), undoBefore);
        QCOMPARE(QColor(w->Pic.Bitmap.pixel(128, 128)).green() > 120, true);
        QVERIFY(w->TileBtn->isEnabled());
        // Undo goes back past the picture to before the stroke.
        Click(w->UndoBtn, QPoint(5, 5));
        QVERIFY(!w->HasDrawing());
        QCOMPARE(w->Pic.Bitmap.pixel(128, 128), 0xFFFFFFFFu);
        // The stroke is put back by hand for the checks that follow.
        w->Pic.Bitmap = drawn;
        // The pattern generator cancelled changes nothing.
        UiScript::QueueDialog([](QDialog *) { return mrCancel; });
        Click(w->bzPatternBtn, QPoint(5, 5));
        QCOMPARE(w->Pic.Bitmap, drawn);
        // The warp tool's OK takes its picture with a snapshot first.
        UiScript::QueueDialog([](QDialog *) { return mrOk; });
        const size_t undoWarp = w->Pic.UndoList.size();
        // Enabled directly, so the click reaches the warp tool.
        w->WarpBtn->setEnabled(true);
        Click(w->WarpBtn, QPoint(5, 5));
        QCOMPARE(w->Pic.UndoList.size(), undoWarp + 1);
        QVERIFY(w->DrawingChanged());
        // The shell print keeps its repeat and offset from one use to the next.
        UiScript::QueueDialog([](QDialog *d) {
            auto *j = static_cast<TKVJacketFrm *>(d);
            // The first use must open with the repeat 6 the designer starts with; the repeat 4 and
            // the offset set here are kept even though the dialog is cancelled.
            if (j->GetRepeat() != 6)
                return 99;
            j->SetRepeat(4);
            j->YOffsetHsb->setValue(j->YOffsetHsb->minimum() + 1);
            return mrCancel;
        });
        Click(w->PrintBtn, QPoint(5, 5));
        QCOMPARE(w->PrintRepeat, 4);
        const int offset = w->PrintOffset;
        UiScript::QueueDialog([offset](QDialog *d) {
            auto *j = static_cast<TKVJacketFrm *>(d);
            // The second use must open with the repeat and offset kept from the first.
            return j->GetRepeat() == 4 && j->YOffsetHsb->value() == offset ? mrCancel : 99;
        });
        Click(w->PrintBtn, QPoint(5, 5));
        QCOMPARE(w->PrintRepeat, 4);
    }

    void gridPictureOnTheRobot()
    {
        auto w = Make();
        // A built-in cell can be put on the robot but not deleted.
        w->grid->setCurrentCell(0, 0);
        QVERIFY(w->tnAddTexBtn->isEnabled());
        QVERIFY(!w->TnDelete->isEnabled());
        Click(w->tnAddTexBtn, QPoint(5, 5));
        // Putting a grid picture on the robot textures the body without touching the canvas.
        QVERIFY(w->Look.BodyTextured);
        QVERIFY(w->SchemeUnsaved());
        QVERIFY(w->ApplyBtn->isEnabled());
        QVERIFY(!w->HasDrawing());
        // Double click on a cell loads it into the canvas.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect cell = w->grid->visualItemRect(w->grid->item(0, 1));
        QVERIFY(cell.isValid());
        // A single click selects the cell before the double click, as a user's would.
        QTest::mouseClick(w->grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w->grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(w->HasDrawing());
        QVERIFY(!w->DrawingChanged());
    }

    void hiddenButtonsOnThePreviewAndTheShell()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // ShowButtons is a checkable item of the Options drop-down; picking it unchecks it.
        QVERIFY(PickFromDropDown(w->OptionsBtn, [](QMenu *menu) { ClickAction(menu, QStringLiteral("ShowButtons")); }));
        QVERIFY(!w->ShowButtons->isChecked());
        for (int i = 0; i < w->KivoFF->MeshObjectCount(); ++i)
            QCOMPARE(w->KivoFF->MeshObjects[size_t(i)]->Visible, !IsRobotButtonMesh(i));
        QVERIFY(!w->GetColorScheme()->ButtonsVisible);
        QVERIFY(w->ApplyBtn->isEnabled());
        Click(w->ResetKivoBtn, QPoint(5, 5));
        // The hidden-buttons choice survives Reset.
        QVERIFY(!w->GetColorScheme()->ButtonsVisible);
    }


    // The pen and fill buttons: their picture 4 pixels above where a plain
    // tool button of the same size and state has it, and the 24 x 8 swatch
    // of their colour from (m - 12, b - 14) to (m + 12, b - 6).
    void toolButtonPictureAndSwatch_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::addColumn<int>("cell");
        QTest::newRow("pen, yellow") << false << 13;
        QTest::newRow("fill, orange red") << true << 14;
        QTest::newRow("pen, black") << false << 0;
    }
    void toolButtonPictureAndSwatch()
    {
        QFETCH(bool, fill);
        QFETCH(int, cell);
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QToolButton *b = fill ? w->sdFillBtn : w->sdPenBtn;
        Click(b, QPoint(10, 10));
        QVERIFY(b->isChecked());
        QTest::mousePress(w->mbColorPalette, Qt::LeftButton, {}, w->mbColorPalette->CellRect(cell).center());
        const uint32_t win = w->mbColorPalette->Colors()[size_t(cell)];
        // The palette holds TColor values; their channels are rebuilt into a QRgb without alpha,
        // to compare with the grab.
        const QRgb colour = qRgb(ColorRed(win), ColorGreen(win), ColorBlue(win)) & 0xFFFFFFu;
        QCOMPARE(fill ? w->FillColor32 : w->PenColor32, colour | 0xFF000000u);

        // A picture of a colour no face or swatch has.
        const QRgb magenta = qRgb(255, 0, 255);
        QPixmap picture(48, 48);
        picture.fill(QColor(magenta));
        b->setIcon(QIcon(picture));
        // A plain tool button with the same size, icon and checked state, on the same parent,
        // shows where the picture normally sits.
        auto *plain = new QToolButton(b->parentWidget());
        plain->setIcon(QIcon(picture));
        plain->setIconSize(b->iconSize());
        plain->setCheckable(true);
        plain->setChecked(true);
        plain->setFixedSize(b->size());
        plain->move(0, 0);
        plain->show();
        const QImage shot = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage ref = plain->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), b->size());
        // On the plain button the magenta box is the whole 48 x 48 picture; on the pen or fill
        // button it must be the same box moved 4 pixels up.
        const QRect normal = ColourBox(ref, magenta);
        QCOMPARE(normal.size(), QSize(48, 48));
        QCOMPARE(ColourBox(shot, magenta), normal.translated(0, -4));

        const int m = b->width() / 2, bottom = b->height();
        // A QRect made from two corners includes both, so right m + 11 and bottom b - 7 give 24 x
        // 8; a button 40 wide gives columns 8 to 31.
        const QRect swatch(QPoint(m - 12, bottom - 14), QPoint(m + 11, bottom - 7));
        QCOMPARE(swatch.size(), QSize(24, 8));
        for (int y = swatch.top(); y <= swatch.bottom(); ++y)
            for (int x = swatch.left(); x <= swatch.right(); ++x)
                QCOMPARE(shot.pixel(x, y) & 0xFFFFFFu, colour);
        // Nothing of the colour around it: no frame, no wider swatch.
        for (const QPoint &p : {QPoint(swatch.left() - 1, swatch.center().y()), QPoint(swatch.right() + 1, swatch.center().y()),
                                QPoint(swatch.center().x(), swatch.top() - 1), QPoint(swatch.center().x(), swatch.bottom() + 1)})
            QVERIFY2((shot.pixel(p) & 0xFFFFFFu) != colour, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        // The other button keeps its own colour.
        const QImage other = (fill ? w->sdPenBtn : w->sdFillBtn)->grab().toImage();
        // Row bottom - 10 falls inside the swatch, which runs from bottom - 14 to bottom - 7.
        QCOMPARE(other.pixel(m, bottom - 10) & 0xFFFFFFu, (fill ? w->PenColor32 : w->FillColor32) & 0xFFFFFFu);
    }

    // Every item of the Clear drop-down through the real menu: "White" and
    // each colour of its palette.
    void clearDropDownItems()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        const QImage drawn = w->Pic.Bitmap.copy();
        const size_t undo = w->Pic.UndoList.size();
        QVERIFY(PickFromDropDown(w->Clear1, [&](QMenu *menu) {
            // The first item is White, whose object name is ClearBtn.
            QCOMPARE(menu->actions().first()->text(), QStringLiteral("White"));
            ClickAction(menu, QStringLiteral("ClearBtn"));
        }));
        QVERIFY(AllPixels(w->Pic.Bitmap, 0xFFFFFFFFu));
        // Clear takes one undo snapshot and leaves the drawing unchanged, and the buttons that act
        // on a drawing turn off.
        QCOMPARE(w->Pic.UndoList.size(), undo + 1);
        QVERIFY(!w->DrawingChanged());
        for (const QToolButton *b : {w->ApplyTextureBtn, w->WarpBtn, w->tnAddFromPic, w->TileBtn})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        Click(w->UndoBtn, QPoint(5, 5));
        // Undo brings the stroke back exactly.
        QCOMPARE(w->Pic.Bitmap, drawn);

        const std::vector<uint32_t> colours = w->ClearPalette->Colors();
        QVERIFY(colours.size() >= 40);
        for (size_t i = 0; i < colours.size(); ++i) {
            // A fresh stroke before each colour marks the drawing as changed again, so each
            // clear's reset can be seen; i % 40 shifts the stroke a little each time.
            Stroke(*w, QPoint(20, 20 + int(i) % 40), QPoint(60, 30 + int(i) % 40));
            QVERIFY(w->DrawingChanged());
            const size_t before = w->Pic.UndoList.size();
            QVERIFY(PickFromDropDown(w->Clear1, [&](QMenu *) {
                // A click on a palette cell picks the colour, and the check below requires that it
                // also closes the menu.
                QTest::mouseClick(w->ClearPalette, Qt::LeftButton, {}, w->ClearPalette->CellRect(int(i)).center());
            }));
            QVERIFY(!QApplication::activePopupWidget());
            const QRgb expected = 0xFF000000u | qRgb(ColorRed(colours[i]), ColorGreen(colours[i]), ColorBlue(colours[i]));
            QVERIFY2(AllPixels(w->Pic.Bitmap, expected), qPrintable(QString::number(i)));
            // The undo list grows by one until it reaches TKVCanvas::MaxUndo, where it stays.
            QCOMPARE(w->Pic.UndoList.size(), std::min<size_t>(before + 1, TKVCanvas::MaxUndo));
            QVERIFY(!w->DrawingChanged());
            QVERIFY(!w->ApplyTextureBtn->isEnabled());
            QVERIFY(!w->TileBtn->isEnabled());
        }
    }

    // The Tile menu's items through the real menu, on a picture whose left
    // half is red and right half blue.
    void tileMenuItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("n");
        QTest::newRow("2 x 2") << "Tile2x2" << 2;
        QTest::newRow("4 x 4") << "tile4x4" << 4;
        QTest::newRow("8 x 8") << "Tile8x8" << 8;
    }
    void tileMenuItems()
    {
        QFETCH(QString, item);
        QFETCH(int, n);
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // false picks the built-in grid; its first picture gives the canvas a drawing, so Tile is
        // enabled.
        w->LoadGridPicture(false, 0, 0);
        QVERIFY(w->TileBtn->isEnabled());
        QVERIFY(!w->DrawingChanged());
        QImage halves(256, 256, QImage::Format_ARGB32);
        halves.fill(0xFFFF0000u);
        {
            QPainter p(&halves);
            p.fillRect(128, 0, 128, 256, QColor(0, 0, 255));
        }
        // The loaded picture is swapped for the two halves, and the canvas is redrawn.
        w->Pic.Bitmap = halves;
        w->RefreshCanvas();
        QString caption;
        QVERIFY(PickFromDropDown(w->TileBtn, [&](QMenu *menu) {
            for (QAction *a : menu->actions())
                if (a->objectName() == item)
                    caption = a->text();
            // The object names differ in case, as "tile4x4" shows, and are matched exactly as
            // stored.
            ClickAction(menu, item);
        }));
        QCOMPARE(caption, QStringLiteral("%1 x %1").arg(n));
        QVERIFY(w->DrawingChanged());
        QCOMPARE(w->Pic.Bitmap.size(), QSize(256, 256));
        // Each tile is s pixels wide: n = 4 gives s = 64, so tile (1, 2) is sampled at (80, 160)
        // for red and at (112, 160) for blue, with 24 allowed per channel.
        const int s = 256 / n;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const QRgb left = w->Pic.Bitmap.pixel(s * i + s / 4, s * j + s / 2);
                const QRgb right = w->Pic.Bitmap.pixel(s * i + 3 * s / 4, s * j + s / 2);
                QVERIFY2(Near(left, 0xFFFF0000u, 24) && Near(right, 0xFF0000FFu, 24),
                         qPrintable(QStringLiteral("tile %1,%2").arg(i).arg(j)));
            }
        Click(w->UndoBtn, QPoint(5, 5));
        // Undo restores the halves exactly.
        QCOMPARE(w->Pic.Bitmap, halves);
    }

    // Dragging with the left button turns the camera about its target by
    // the pitch LastY - y and the turn LastX - x, in degrees.
    void orbitDrag()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QWidget *v = w->GLViewer;
        const QVector3D c0 = w->GLCamera->Position();
        QTest::mousePress(v, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(v, QPoint(110, 95));
        // Moving from (100, 100) to (110, 95) gives turn 100 - 110 = -10 and pitch 100 - 95 = 5,
        // so the azimuth falls by 10 and the elevation by 5 while the distance stays the same.
        const QVector3D c1 = w->GLCamera->Position();
        QVERIFY(std::abs(c1.length() - c0.length()) < 1e-3f * c0.length());
        QVERIFY2(std::abs(AngleDiff(Azimuth(c1), Azimuth(c0)) - -10.0) < 0.01,
                 qPrintable(QString::number(AngleDiff(Azimuth(c1), Azimuth(c0)))));
        // A positive pitch (the mouse going up) lowers the camera.
        QVERIFY2(std::abs(Elevation(c1) - Elevation(c0) - -5.0) < 0.01,
                 qPrintable(QString::number(Elevation(c1) - Elevation(c0))));
        // The next move counts from the last position.
        QTest::mouseMove(v, QPoint(104, 97));
        const QVector3D c2 = w->GLCamera->Position();
        // From (110, 95) to (104, 97) the turn is 6 and the pitch -2, so the elevation rises by 2.
        QVERIFY(std::abs(AngleDiff(Azimuth(c2), Azimuth(c1)) - 6.0) < 0.01);
        QVERIFY(std::abs(Elevation(c2) - Elevation(c1) - 2.0) < 0.01);
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(104, 97));
        // Orbiting moves the camera, never the robot's base.
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
        // Moves without a button only follow the mouse.
        QTest::mouseMove(v, QPoint(200, 200));
        QCOMPARE(w->GLCamera->Position(), c2);
        // LastX and LastY follow the mouse even with no button held.
        QCOMPARE(w->LastX, 200.0f);
        QCOMPARE(w->LastY, 200.0f);
    }

    // Dragging with the right button moves the robot's base by
    // r * dx * k + u * dy * k: k = distance * 0.12 / the camera's focal length,
    // r = unit((0, 1, 0) x c), u = unit(c x r).
    void panDrag()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QWidget *v = w->GLViewer;
        const QVector3D c = w->GLCamera->Position();
        // The camera's focal length is the one the view's field of view gives.
        QVERIFY(w->GLCamera->FocalLength > 0);
        const float k = c.length() * 0.12f / w->GLCamera->FocalLength;
        const QVector3D r = QVector3D::crossProduct(QVector3D(0, 1, 0), c).normalized();
        const QVector3D u = QVector3D::crossProduct(c, r).normalized();
        QTest::mousePress(v, Qt::RightButton, {}, QPoint(100, 100));
        QTest::mouseMove(v, QPoint(110, 95));
        // The first move gives dx = 110 - 100 = 10 and dy = 100 - 95 = 5, so moving up the screen
        // counts as positive.
        const QVector3D expected = r * 10 * k + u * 5 * k;
        QVERIFY2((w->SceneBase->Position() - expected).length() < 1e-4f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(w->SceneBase->Position().x()).arg(w->SceneBase->Position().y()).arg(w->SceneBase->Position().z())));
        QTest::mouseMove(v, QPoint(90, 105));
        // The second move, from (110, 95) to (90, 105), gives dx = -20 and dy = -10, added to the
        // first.
        const QVector3D expected2 = expected + r * -20 * k + u * -10 * k;
        QVERIFY((w->SceneBase->Position() - expected2).length() < 1e-4f);
        QTest::mouseRelease(v, Qt::RightButton, {}, QPoint(90, 105));
        // Panning moves only the base; the camera stays where it was.
        QCOMPARE(w->GLCamera->Position(), c);
        // Reset puts the robot back in the middle.
        w->ResetCamera();
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
    }

    // The wheel multiplies the camera's distance by 1.05^(delta / 120).
    void wheelZoom_data()
    {
        QTest::addColumn<int>("delta");
        QTest::newRow("one notch away") << 120;
        QTest::newRow("two notches nearer") << -240;
        QTest::newRow("three notches") << 360;
        QTest::newRow("half a notch") << 60;
    }
    void wheelZoom()
    {
        QFETCH(int, delta);
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const float before = w->GLCamera->DistanceToTarget();
        SendWheel(w->GLViewer, delta);
        // For example, -240 is two notches nearer, 1.05^-2 ≈ 0.907, and 60 is half a notch,
        // 1.05^0.5 ≈ 1.025.
        const double factor = std::pow(1.05, delta / 120.0);
        QVERIFY2(std::abs(w->GLCamera->DistanceToTarget() / before - factor) < 1e-4,
                 qPrintable(QString::number(w->GLCamera->DistanceToTarget() / before)));
        // The same turn over the canvas zooms it, from 1.0 and never below.
        // A sent wheel event is not passed on to parents as a real one is, so
        // it goes to the view's port; tst_gl_kvdesignpointer turns the real
        // wheel over the picture.
        QCOMPARE(w->Zoom(), 1.0);
        SendWheel(w->pic->viewport(), delta);
        // Canvas zoom never falls below 1: -240 leaves it at 1.0, while 360 gives about 1.158.
        QVERIFY(std::abs(w->Zoom() - std::max(1.0, factor)) < 1e-4);
        // The canvas wheel does not move the camera; the distance ratio is still the single factor
        // from before.
        QCOMPARE(w->GLCamera->DistanceToTarget() / before, float(factor));
    }

    // Before the window is first shown the viewer's moves do nothing.
    void viewerMovesIgnoredUntilShown()
    {
        auto w = Make();
        // Starting is true before the first show, and drags in the viewer then leave the camera
        // where it was.
        QVERIFY(w->Starting);
        const QVector3D c = w->GLCamera->Position();
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(w->GLViewer, QPoint(140, 60));
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, QPoint(140, 60));
        QCOMPARE(w->GLCamera->Position(), c);
    }

    void helpButtonOpensTheDesignersTopic()
    {
        THelpRouter &router = THelpRouter::Instance();
        // The router needs the shipped help file; OnShow then receives the page name, and no help
        // window exists afterwards.
        QVERIFY(router.SetHelpFile(QStringLiteral(KIVO_PROGRAM_DIR "/Help/Kivo4.chm")));
        QStringList pages;
        router.OnShow = [&](const QString &page) { pages << QFileInfo(page).fileName(); };
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->HelpBtn->toolTip(), QStringLiteral("Help"));
        Click(w->HelpBtn, QPoint(5, 5));
        QCOMPARE(pages, QStringList{QStringLiteral("shell-designer.html")});
        QVERIFY(!router.Window());
        QVERIFY(w->isVisible());
    }

    // The designer's modal result: 1 for Apply and Space on the canvas, 2
    // for Close, Escape and closing the window.
    void modalResults_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Apply") << "apply" << 1;
        QTest::newRow("Space") << "space" << 1;
        QTest::newRow("Close") << "close" << 2;
        QTest::newRow("Escape") << "escape" << 2;
        QTest::newRow("window closed") << "window" << 2;
    }
    void modalResults()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        auto w = Make();
        w->SetRobotColours(0x0000FF, 0, KivoYellow);
        // ShowDesigner runs the window modally, and this queued callback runs inside it, closes it
        // by this row's route and returns -1.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *f = static_cast<TKVDesignFrm *>(d);
            if (!QTest::qWaitForWindowExposed(f))
                return 99;
            if (how == QLatin1String("apply"))
                Click(f->ApplyBtn, QPoint(5, 5));
            else if (how == QLatin1String("space")) {
                f->pic->setFocus();
                QTest::keyClick(f->pic, Qt::Key_Space);
            } else if (how == QLatin1String("close"))
                Click(f->CancelBtn, QPoint(5, 5));
            else if (how == QLatin1String("escape"))
                QTest::keyClick(f, Qt::Key_Escape);
            else
                f->close();
            return -1;
        });
        // Apply and Space give 1, the other three routes give 2, and every route hides the window.
        QCOMPARE(w->ShowDesigner(), result);
        QVERIFY(!w->isVisible());
        // Whatever closed it, the colours stay for the next time.
        QCOMPARE(w->Look.BodyColor, TColor(0x0000FF));
    }

    // Ctrl+Z undoes from whichever control has the keyboard.
    void ctrlZUndoes()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Shortcuts need an active window, so the test waits for activation first.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const QImage blank = w->Pic.Bitmap.copy();
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        const QImage one = w->Pic.Bitmap.copy();
        Stroke(*w, QPoint(30, 200), QPoint(90, 230));
        w->pic->setFocus();
        // From the canvas, Ctrl+Z removes only the second stroke.
        QTest::keyClick(w->pic, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Pic.Bitmap, one);
        w->grid->setFocus();
        // From the grid it still undoes, taking away the first stroke.
        QTest::keyClick(w->grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Pic.Bitmap, blank);
        QVERIFY(!w->UndoBtn->isEnabled());
        // With nothing left to undo, another Ctrl+Z changes nothing.
        QTest::keyClick(w->grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Pic.Bitmap, blank);
    }

    // A new colour on both textured parts shows the plain colours but the
    // picture is still counted on the robot until it is removed.
    void recolouredTextureStaysRemovable()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        Click(w->ApplyTextureBtn, QPoint(5, 5));
        w->SetRobotColours(0x0000FF, 0x00FF00, KivoYellow);
        // The new colours turn off both of the scheme's textured flags, yet Look still carries
        // ssTextured, so Remove stays enabled.
        QVERIFY(!w->GetColorScheme()->BodyTextured);
        QVERIFY(!w->GetColorScheme()->StripesTextured);
        QVERIFY(w->Look.Has(ssTextured));
        QVERIFY(w->RemoveTexBtn->isEnabled());
        Click(w->RemoveTexBtn, QPoint(5, 5));
        QVERIFY(!w->Look.Has(ssTextured));
        QVERIFY(!w->RemoveTexBtn->isEnabled());
        // Removing clears ssTextured, after which the drawing can be applied again.
        QVERIFY(w->ApplyTextureBtn->isEnabled());
    }

    // A drawing can be stored in "My Textures" from either tab; the tab
    // change then follows the thumbnail buttons' rule (user tab only).
    void addToMyTexturesFromEitherTab()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->GalleryPC->currentIndex(), 0);
        QVERIFY(!w->tnAddFromPic->isEnabled());
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        QVERIFY(w->tnAddFromPic->isEnabled());
        // Adding from the built-in tab stores the drawing and switches to the user's tab.
        Click(w->tnAddFromPic, QPoint(5, 5));
        QCOMPARE(w->UserLib.Count(), 1);
        QCOMPARE(w->GalleryPC->currentWidget(), w->MyTexuresTab);
        QVERIFY(!w->DrawingChanged());
        QVERIFY(w->tnAddFromPic->isEnabled());
        w->GalleryPC->setCurrentIndex(0);
        // Back on the built-in tab the add button turns off.
        QVERIFY(!w->tnAddFromPic->isEnabled());
    }

    // The colour dialog as the user works it: each swatch's drop-down, its
    // palette and "Default colours", the swatch painted in the part's
    // colour, OK handing the colours to the robot.
    void colourDialogThroughItsDropDowns()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->SetRobotColours(KivoYellow, 0x00FF00, KivoYellow);
        QVERIFY(w->SaveBtn->isEnabled());
        int failedStep = 0;
        UiScript::QueueDialog([&](QDialog *d) {
            // The inner lambda returns a code from 99 down to 95 naming the first check that
            // failed, or -1 when all pass; on a failure the dialog answers Cancel, so the designer
            // keeps its colours.
            const int r = [&]() -> int {
            auto *c = static_cast<TKVColorFrm *>(d);
            if (!QTest::qWaitForWindowExposed(c) || c->windowTitle() != QStringLiteral("Change Kivo's colours"))
                return 99;
            const std::vector<uint32_t> &colours = c->ColorPalette->Colors();
            // IndexOf finds the palette cell holding 0x0000FF, the red the swatch must show; a
            // negative index means the palette lacks it.
            const int red = c->ColorPalette->IndexOf(0x0000FF);
            if (red < 0)
                return 98;
            // Body: a palette colour.
            PickFromDropDown(c->BodyBtn, [&](QMenu *) {
                QTest::mouseClick(c->ColorPalette, Qt::LeftButton, {}, c->ColorPalette->CellRect(red).center());
            });
            // Picking from the body's drop-down makes the body, part 0, the current part.
            if (c->Part != 0 || c->Body != colours[size_t(red)])
                return 97;
            const QImage face = c->BodyBtn->grab().toImage();
            // The swatch is red at (4, 4) and (27, 27) but not at (28, 16) or (16, 28), so it ends
            // before column 28 and row 28.
            if ((face.pixel(4, 4) & 0xFFFFFFu) != 0xFF0000u || (face.pixel(27, 27) & 0xFFFFFFu) != 0xFF0000u ||
                (face.pixel(28, 16) & 0xFFFFFFu) == 0xFF0000u || (face.pixel(16, 28) & 0xFFFFFFu) == 0xFF0000u)
                return 96;
            // Stripes: back to the default black.
            PickFromDropDown(c->StripeBtn, [&](QMenu *menu) {
                for (QAction *a : menu->actions())
                    if (a->text() == QStringLiteral("Default colours"))
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            });
            // Default colours on the stripes sets them to 0 and leaves the body's red as it was.
            if (c->Part != 1 || c->Stripe != 0 || c->Body != 0x0000FF)
                return 95;
            Click(c->OKBtn, QPoint(5, 5));
            return -1;
            }();
            failedStep = r;
            return r < 0 ? -1 : mrCancel;
        });
        Click(w->KVColorBtn, QPoint(5, 5));
        QCOMPARE(failedStep, -1);
        QCOMPARE(w->Look.BodyColor, TColor(0x0000FF));
        QCOMPARE(w->Look.StripeColor, TColor(0));
        QCOMPARE(w->Look.HeadColor, KivoYellow);
        // The colours that differ from the defaults mark the look as coloured.
        QVERIFY(w->Look.Has(ssColoured));
        // Defaults chosen again: nothing left to store.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *c = static_cast<TKVColorFrm *>(d);
            QTest::qWaitForWindowExposed(c);
            PickFromDropDown(c->BodyBtn, [&](QMenu *menu) {
                for (QAction *a : menu->actions())
                    if (a->text() == QStringLiteral("Default colours"))
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            });
            Click(c->OKBtn, QPoint(5, 5));
            return -1;
        });
        Click(w->KVColorBtn, QPoint(5, 5));
        // Default on the body, with the stripes already at their default and the head yellow,
        // leaves the look uncoloured and turns Save off.
        QCOMPARE(w->Look.BodyColor, KivoYellow);
        QVERIFY(!w->Look.Has(ssColoured));
        QVERIFY(!w->SaveBtn->isEnabled());
        // Cancel changes nothing.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *c = static_cast<TKVColorFrm *>(d);
            c->Part = 2;
            // The head, part 2, changes inside the dialog, but Cancel discards it.
            c->ColorPaletteChange(0x00FF00);
            Click(c->CancelBtn, QPoint(5, 5));
            return -1;
        });
        Click(w->KVColorBtn, QPoint(5, 5));
        QCOMPARE(w->Look.HeadColor, KivoYellow);
    }

    void screenshot()
    {
        auto w = Make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->SetRobotColours(0x3050FF, 0x802000, 0x20C0FF);
        Stroke(*w, QPoint(150, 60), QPoint(210, 100));
        Click(w->sdFillBtn, QPoint(10, 10));
        Click(w->ApplyTextureBtn, QPoint(5, 5));
        // The wait gives the view time to draw before it is grabbed.
        QTest::qWait(200);
        const QString out = qEnvironmentVariable("KIVO_SCREENSHOT_DIR");
        const QImage shot = w->grab().toImage();
        QVERIFY(!shot.isNull());
        if (!out.isEmpty())
            shot.save(out + QStringLiteral("/designer.png"));
        // The preview shows the robot, not only the background.
        const QImage view = w->GLViewer->grabFramebuffer();
        // Every fourth pixel each way is sampled; more than 100 samples that differ from the
        // background colour show that the robot was drawn.
        int other = 0;
        for (int y = 0; y < view.height(); y += 4)
            for (int x = 0; x < view.width(); x += 4)
                if (view.pixelColor(x, y).name() != QStringLiteral("#003d84"))
                    ++other;
        QVERIFY2(other > 100, qPrintable(QString::number(other)));
        // The rest only saves pictures and runs only when KIVO_SCREENSHOT_DIR is set.
        if (out.isEmpty())
            return;
        // The drop-downs, the colour dialog and the user's pictures, to look at.
        for (QToolButton *b : {w->Clear1, w->TileBtn, w->OptionsBtn})
            QVERIFY(PickFromDropDown(b, [&](QMenu *menu) {
                menu->grab().save(out + QStringLiteral("/designer-menu-%1.png").arg(b->objectName()));
            }));
        UiScript::QueueDialog([&](QDialog *d) {
            QTest::qWaitForWindowExposed(d);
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
        // Six drawings fill the user's grid for the picture.
        for (int i = 0; i < 6; ++i) {
            Stroke(*w, QPoint(30, 30 + 20 * i), QPoint(220, 40 + 20 * i));
            Click(w->tnAddFromPic, QPoint(5, 5));
        }
        w->sdCheck->setChecked(false);
        for (int i = 0; i < 8; ++i)
            w->picWheel(120);
        w->resize(1100, 760);
        QTest::qWait(100);
        w->grab().save(out + QStringLiteral("/designer-mytextures.png"));
    }
};

QTEST_MAIN(TestKVDesign)
#include "tst_gl_kvdesign.moc"
