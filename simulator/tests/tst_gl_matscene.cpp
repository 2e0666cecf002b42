// The mat scene and the robot of the main window: square materials and
// tiles, grid, labels, markers, placed objects, odd grid sizes, the robot's
// shell and a picture of the started window.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "designers/shells/kvDesignerObj.h"
#include "platform/media/kivo_media.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "simulator/uWorkFile.h"
#include "tests/support/ViewerIdle.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

using namespace kt;
using namespace kscene;

namespace {

// The shipped robot model and its textures, from the build's content.
void LinkRobot(const TProgramFolder &folder)
{
    // Each listed folder of the build's program content that exists is linked into the test folder
    // under the same name. `folder.Path()` is joined to the name with no separator added, so it is
    // expected to end with one. A folder missing from the build is skipped without error. The
    // robot tests then see `MeshObjectCount() == 0` and skip.
    for (const char *sub : {"3ds", "kvtexture", "landmarks", "Texture", "IndexPics"}) {
        const QString from = QStringLiteral(KIVO_PROGRAM_DIR "/") + QLatin1String(sub);
        // Only an existing directory is linked. The result of `QFile::link` is not checked, so a
        // failed link shows up later as a missing robot model.
        if (QFileInfo(from).isDir())
            QFile::link(from, folder.Path() + QLatin1String(sub));
    }
}

// Every test builds its window here on its own folder. The window is always resized to 1280 x 900,
// so the pixel counts and screen checks below start from the same viewer size. `robotsEyeView`
// resizes it again afterwards.
std::unique_ptr<TKivoFrm> MakeWindow(const TProgramFolder &folder)
{
    auto w = kt::MakeKivoWindow(folder.Path());
    w->resize(1280, 900);
    return w;
}

// Counts only direct children whose `Visible()` is true. Hidden children and grandchildren are not
// counted. The tests use it to count the axis labels that are shown.
int VisibleChildren(const Node *n)
{
    int v = 0;
    for (int i = 0; i < n->Count(); ++i)
        v += n->Child(i)->Visible() ? 1 : 0;
    return v;
}

// Compares positions by Euclidean distance with a tolerance of 1e-3. Positions derived from float
// products such as `-0.5f * 7 * cols` need not match exactly.
bool Near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-3f;
}

// Adds a mat of cols x rows with a picture of width x height to the list file.
void AddMat(TProgramFolder &folder, int32_t id, int32_t cols, int32_t rows, int width, int height)
{
    // The mat list file is read, extended and written back. AddMat must therefore run before
    // `MakeWindow`, so that the window loads the new mat.
    TMatList list = ReadMatListFile(folder.Path() + QStringLiteral("mats/default.kvm"), QStringLiteral("bad"));
    auto m = Mat(id, mkBuiltIn, cols, rows, QStringLiteral("Test"));
    // The whole picture is dark and only its top-left square is painted red. Example: 5 x 5 at
    // 2560 x 2560 gives a red rectangle of 2560/5 x 2560/5 = 512 x 512. `std::max(1, …)` keeps
    // zero and negative counts from dividing by zero or by a negative number. With cols = -4 the
    // divisor is 1, so the whole picture turns red.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    if (width >= 2 && height >= 2) {
        QPainter p(&picture);
        p.fillRect(0, 0, width / std::max(1, cols), height / std::max(1, rows), QColor(250, 0, 0));
    }
    // The picture is saved under the file name the new mat carries, read before `m` is moved into
    // the list.
    picture.save(folder.Path() + QStringLiteral("mats/") + m->Picture);
    list.push_back(std::move(m));
    WriteMatListFile(folder.Path() + QStringLiteral("mats/default.kvm"), list);
}

} // namespace

// Each slot makes its own program folder and window, so no test sees the files or scene of
// another. `init()` runs before every slot.
class TestScene : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    void init() { kt::TWindowTest::Init(); }

    void fixedScene()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        QVERIFY(w->GLViewer);
        QCOMPARE(w->GLViewer->objectName(), QStringLiteral("GLViewer"));
        // The library is checked by position: entry 0 must be "red" and entry 14 must be "bmetal".
        // A library with fewer than 15 entries fails here before those lookups.
        QVERIFY(w->GenLib->Count() >= 15); // the landmark pictures follow the named colours
        QCOMPARE(w->GenLib->At(0)->Name, QStringLiteral("red"));
        QCOMPARE(w->GenLib->At(14)->Name, QStringLiteral("bmetal"));
        QVERIFY(w->GenLib->Find(QStringLiteral("boardbase")));
        QCOMPARE(w->GenLib->Find(QStringLiteral("bmetal"))->Shininess, 100.0f);
        QCOMPARE(w->AxisLib->Count(), 20);
        QCOMPARE(w->AxisLabels->Count(), 20);
        QCOMPARE(w->AxisLib->Find(QStringLiteral("10"))->Alpha, ImageAlpha::SuperBlackTransparent);
        QVERIFY(!w->SkyDome->Visible());
        QVERIFY(!w->Ground->Visible());
        QCOMPARE(w->GLCamera->FocalLength, 200.0f);
        QCOMPARE(w->KivoFF->Tag, 1);
        // The arrows of the object library are always there.
        QVERIFY(w->FindLibObject(600));
        QVERIFY(!w->FindLibObject(-5));
    }

    // `squarePixels` is `width / cols` in integer division. Examples: 2560/5 = 512, 2000/3 = 666
    // (the remainder is dropped) and 400/4 = 100.
    void squareMaterialsAndTiles_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("squarePixels");
        QTest::newRow("5 x 5 of 2560") << 5 << 5 << 2560 << 512;
        QTest::newRow("3 columns of 2000") << 3 << 3 << 2000 << 666;
        QTest::newRow("4 x 3") << 4 << 3 << 400 << 100;
    }
    void squareMaterialsAndTiles()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, width);
        QFETCH(int, squarePixels);
        TProgramFolder folder;
        // The height is `width / cols * rows`, so every square of the picture is square in pixels.
        // Example: 2000/3*3 = 1998 high for 2000 wide, giving squares of 666 x 666.
        AddMat(folder, 77, cols, rows, width, width / cols * rows);
        auto w = MakeWindow(folder);
        w->SelectMat(77);
        QCOMPARE(w->CurrentMatId, 77);
        // The test expects one material per square after a first entry that is not a square. This
        // holds a 5 x 5 mat to 26 entries.
        QCOMPARE(w->MatLib->Count(), 1 + cols * rows);
        const LibMaterial *first = w->MatLib->At(1);
        QCOMPARE(first->TextureImage().size(), QSize(squarePixels, squarePixels));
        QCOMPARE(first->Mode, TextureMode::Decal);
        QCOMPARE(first->Minification, MinFilter::LinearMipmapNearest);
        QVERIFY(first->TextureEnabled);
        // The top-left square of the picture (painted red) is tile (0, rows - 1).
        QCOMPARE(QColor(first->TextureImage().pixel(1, 1)), QColor(250, 0, 0));
        QCOMPARE(w->TilePlane->Tile(0, rows - 1), 1);
        QCOMPARE(w->TilePlane->Tile(cols - 1, 0), cols * rows);
        QCOMPARE(QColor(w->MatLib->At(cols * rows)->TextureImage().pixel(1, 1)), QColor(10, 20, 30));
        // The plane is shifted by half the board so that the board is centred on the origin. Each
        // square is 7 units. Example: 5 x 5 gives (-17.5, 0, 17.5).
        QVERIFY(Near(w->TilePlane->Position(), QVector3D(-0.5f * 7 * cols, 0, 0.5f * 7 * rows)));
        QCOMPARE(w->BoardBase->CubeWidth(), 7.0f * cols);
        QCOMPARE(w->BoardBase->CubeDepth(), 7.0f * rows);
        QVERIFY(!(w->BoardBase->Parts() & Cube::Top));
        QCOMPARE(w->Grid->XMax, 7.0f * cols);
        QCOMPARE(w->Grid->YMax, 7.0f * rows);
        QCOMPARE(w->Grid->LineWidth, 2.0f);
        // One label is shown per column and one per row, so a 4 x 3 mat shows 7 of the labels.
        QCOMPARE(VisibleChildren(w->AxisLabels), cols + rows);
    }

    // Labels 0 to 9 belong to the columns and labels 10 to 19 to the rows. This matches the 20
    // entries `fixedScene` expects in `AxisLabels`.
    void labelsOfA4x3Mat()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->ShowAxisLabels(4, 3);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(w->AxisLabels->Child(i)->Visible(), i < 4);
            QCOMPARE(w->AxisLabels->Child(10 + i)->Visible(), i < 3);
        }
        // The label group sits at the board's corner: (-0.5·7·4, 0, 0.5·7·3) = (-14, 0, 10.5). The
        // first column label is half a square, 3.5, along x. The first row label is half a square,
        // -3.5, along z.
        QVERIFY(Near(w->AxisLabels->Position(), QVector3D(-14.0f, 0, 10.5f)));
        QVERIFY(Near(w->AxisLabels->Child(0)->Position(), QVector3D(3.5f, 0, 1.0f)));
        QVERIFY(Near(w->AxisLabels->Child(10)->Position(), QVector3D(-1.0f, 0, -3.5f)));
    }

    void oddGridSizes_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        // The rows cover zero, negative and very large counts. The assertions below expect the
        // window to keep each count within 1 to 10.
        QTest::newRow("0 x 0") << 0 << 0;
        QTest::newRow("0 x 5") << 0 << 5;
        QTest::newRow("12 x 12") << 12 << 12;
        QTest::newRow("huge") << 100000 << 3;
        QTest::newRow("negative") << -4 << -4;
    }
    void oddGridSizes()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        TProgramFolder folder;
        AddMat(folder, 78, cols, rows, 64, 64);
        auto w = MakeWindow(folder);
        w->SelectMat(78);
        QCOMPARE(w->CurrentMatId, 78);
        // Examples: 100000 x 3 gives c = 10 and r = 3, so 13 labels. -4 x -4 gives 1 x 1, so 2
        // labels. 0 x 5 gives 1 x 5. The material count is only bounded from above, not fixed.
        const int c = std::clamp(cols, 1, 10), r = std::clamp(rows, 1, 10);
        QVERIFY(w->MatLib->Count() <= 1 + c * r);
        QCOMPARE(VisibleChildren(w->AxisLabels), c + r);
        // A marker on such a mat does no harm either.
        TSquare sq;
        sq.Marker = msSquare;
        // The marker is made with the unclamped counts, and the window is then shown and drawn
        // once. This checks that building and drawing such a mat yields an image.
        w->MakeTargetMarker(cols, rows, &sq);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QVERIFY(!w->GLViewer->Snapshot().isNull());
        // A "yes" answer is queued for any question the window may ask on closing. Otherwise a
        // modal prompt could hold up the test.
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    void markers()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        QCOMPARE(w->MarkerDC->Count(), 0);
        QVERIFY(!w->btnMarker->isEnabled());
        // Before the next activity there are no markers and the marker button is disabled.
        // Stepping to it both adds the markers and enables the button.
        w->NextActClick();
        // Two of the activity's three squares carry a marker.
        QCOMPARE(w->MarkerDC->Count(), 2);
        QVERIFY(w->btnMarker->isEnabled());
        // The cross's single contour of 12 points and the ring's two contours of 30 points agree
        // with the "cross" and "ring" rows of `markerShapes`.
        auto *cross = dynamic_cast<MultiPolygon *>(w->MarkerDC->Child(0));
        QVERIFY(cross);
        QVERIFY(Near(cross->Position(), QVector3D(-14.0f, 0.02f, 14.0f)));
        QCOMPARE(cross->Contours.size(), size_t(1));
        QCOMPARE(cross->Contours[0].size(), size_t(12));
        QCOMPARE(cross->OwnMaterial().Diffuse, QVector4D(1, 0, 0, 1));
        auto *ring = dynamic_cast<MultiPolygon *>(w->MarkerDC->Child(1));
        QCOMPARE(ring->Contours.size(), size_t(2));
        QCOMPARE(ring->Contours[0].size(), size_t(30));
        QVERIFY(qAbs(ring->Contours[1][0].x() - 3.15f) < 1e-4f);
        // The markers button hides the group.
        w->btnMarker->trigger();
        QVERIFY(!w->MarkerDC->Visible());
        w->btnMarker->trigger();
        QVERIFY(w->MarkerDC->Visible());
    }

    void markerShapes_data()
    {
        // The shape number is cast straight to `TMarkerShape`. Value 9 is outside the named shapes
        // and yields a marker node with no contours rather than no node. The tick's points are 6 +
        // 11 + 11 + 6 = 34.
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("contours");
        QTest::addColumn<int>("points");
        QTest::newRow("square frame") << 1 << 2 << 4;
        QTest::newRow("ring") << 2 << 2 << 30;
        QTest::newRow("cross") << 3 << 1 << 12;
        QTest::newRow("tick") << 4 << 1 << 6 + 11 + 11 + 6;
        QTest::newRow("unknown") << 9 << 0 << 0;
    }
    void markerShapes()
    {
        QFETCH(int, shape);
        QFETCH(int, contours);
        QFETCH(int, points);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // The group is emptied first so that `Child(0)` is the marker made by this test.
        w->MarkerDC->DeleteChildren();
        TSquare sq;
        sq.Marker = TMarkerShape(shape);
        w->MakeTargetMarker(5, 5, &sq);
        QCOMPARE(w->MarkerDC->Count(), 1);
        auto *m = static_cast<MultiPolygon *>(w->MarkerDC->Child(0));
        QCOMPARE(int(m->Contours.size()), contours);
        if (contours)
            QCOMPARE(int(m->Contours[0].size()), points);
        // After the call with `msNone` the group still holds a single child, so repeated calls do
        // not pile up nodes.
        sq.Marker = msNone;
        w->MakeTargetMarker(5, 5, &sq);
        QCOMPARE(w->MarkerDC->Count(), 1);
    }

    void placedObjects()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        // The mat's own arrow.
        QCOMPARE(w->ExtraDC->Count(), 1);
        // The mat's arrow is a proxy of the library object with tag 600. Its `TagObject` points at
        // the mat's first scene object, which links the drawn node back to the stored one.
        auto *proxy = dynamic_cast<Proxy *>(w->ExtraDC->Child(0));
        QVERIFY(proxy);
        QCOMPARE(proxy->Tag, 600);
        QCOMPARE(proxy->TagFloat, 1.0f);
        QCOMPARE(proxy->TagObject, static_cast<void *>(w->CurrentMat()->SceneObjects[0].get()));
        QCOMPARE(proxy->Master(), w->FindLibObject(600));
        // An activity without objects shows none, not the mat's.
        w->CurrentMat()->ActivityIndex = 0;
        w->BuildSceneObjects(w->CurrentMat());
        QCOMPARE(w->ExtraDC->Count(), 0);
        // An object the library does not know is skipped and kept.
        w->CurrentMat()->ActivityIndex = -1;
        // The tag 99999 is unknown to the library, so building makes no node for it. The mat still
        // stores it, giving two stored objects against one drawn.
        w->CurrentMat()->AddSceneObject(99999, 0, TVector());
        w->BuildSceneObjects(w->CurrentMat());
        QCOMPARE(w->ExtraDC->Count(), 1);
        QCOMPARE(w->CurrentMat()->SceneObjectCount(), 2);
    }

    void gridOptions()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        // Hiding the grid is stored on the mat as well as applied to the scene node. `FileState`
        // becomes 1.
        w->Grid2->trigger();
        QVERIFY(!w->CurrentMat()->GridVisible);
        QVERIFY(!w->Grid->Visible());
        QCOMPARE(w->FileState, uint8_t(1));
        // The palette value is read with its low byte as red. 0x0000FF becomes (1, 0, 0, 1), and
        // the same colour reaches the grid node.
        w->GridColorPalette->setProperty("colour", uint(0x0000FF));
        w->ShowAxes1Click(w->GridColorPalette);
        QCOMPARE(w->CurrentMat()->GridColour, TVector(1, 0, 0, 1));
        QCOMPARE(w->Grid->LineColor, QVector4D(1, 0, 0, 1));
        w->ShowAxes1->trigger();
        QVERIFY(w->AxisLabels->Visible());
        QVERIFY(w->CurrentMat()->ShowAxes);
        w->BackColorClick(w->Blue3D);
        // `ViewBackground` uses the same byte order. 0x843D00 has red 0x00, green 0x3D and blue
        // 0x84, which is why the viewer reports `QColor(0, 0x3D, 0x84)`.
        QCOMPARE(w->ViewBackground, 0x843D00u);
        QCOMPARE(w->GLViewer->BackgroundColor(), QColor(0, 0x3D, 0x84));
        w->Background3DClick();
        // Re-clicking the background action leaves only Blue3D ticked, the colour chosen above.
        QVERIFY(w->Blue3D->isChecked() && !w->Black3D->isChecked() && !w->BackColor->isChecked());
    }

    // Every grid line of a new mat shows whole on the screen in the 3D view,
    // none hidden by the tiles under it: dark pixels at the middle of each
    // side of every square that the view shows.
    void gridLinesWholeOnScreen_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::newRow("2 x 6") << 2 << 6;
        QTest::newRow("6 x 2") << 6 << 2;
        QTest::newRow("4 x 5") << 4 << 5;
        QTest::newRow("3 x 3") << 3 << 3;
    }
    void gridLinesWholeOnScreen()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        TProgramFolder folder;
        // The robot content is linked so that the scene matches the shipped one, with whatever the
        // robot covers.
        LinkRobot(folder);
        {
            TMatList list = ReadMatListFile(folder.Path() + QStringLiteral("mats/default.kvm"), QStringLiteral("bad"));
            auto m = Mat(79, mkBuiltIn, cols, rows, QStringLiteral("Grid"));
            // The mat picture is plain white at 64 pixels per square. Any dark pixel found later
            // must therefore come from the grid lines.
            QImage picture(64 * cols, 64 * rows, QImage::Format_RGB32);
            picture.fill(Qt::white);
            picture.save(folder.Path() + QStringLiteral("mats/") + m->Picture);
            TBoardFrm::SetNewMatStart(*m, 1080);
            list.push_back(std::move(m));
            WriteMatListFile(folder.Path() + QStringLiteral("mats/default.kvm"), list);
        }
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->SelectMat(79);
        QVERIFY(w->CurrentMat()->GridVisible);
        // `MouseMode` returning to 0 is taken as the first frame having been drawn.
        QTRY_COMPARE(w->MouseMode, 0); // drawn once
        SceneViewer *v = w->GLViewer;
        // The screen shows the last frame asked for.
        QVERIFY(kt::WaitViewerIdle(v));
        // The pixels are grabbed from the screen rather than from `Snapshot()`, so the check
        // judges what is actually displayed.
        const QPoint at = v->mapToGlobal(QPoint(0, 0));
        const QImage screen =
            v->screen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage().convertToFormat(QImage::Format_RGB32);
        if (const QString out = qEnvironmentVariable("KIVO_SCREENSHOT_DIR"); !out.isEmpty())
            screen.save(QDir(out).filePath(QStringLiteral("grid-%1x%2.png").arg(cols).arg(rows)));
        const float s = 7.0f;
        const QMatrix4x4 base = w->SceneBase->AbsoluteMatrix();
        // A point in board coordinates is mapped by `SceneBase`'s absolute matrix into the world
        // and then to the viewer. `WorldToScreen` counts y from the bottom, hence the flip to
        // `height - y`. A point within 3 pixels of the border, or off the view, passes. Otherwise
        // any pixel with grey below 140 in the 5 x 5 block around the point counts as a line.
        auto darkNear = [&](const QVector3D &local) {
            const QVector3D p = v->WorldToScreen(base.map(local));
            const int x = int(std::lround(p.x())), y = int(std::lround(v->height() - p.y()));
            // Only what the view shows is judged.
            if (!screen.rect().adjusted(3, 3, -3, -3).contains(x, y))
                return true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (screen.rect().contains(x + dx, y + dy) && qGray(screen.pixel(x + dx, y + dy)) < 140)
                        return true;
            return false;
        };
        QStringList missing;
        // `x0` and `z0` are the board's corner. Example: 2 x 6 gives x0 = -7 and z0 = 21. Column
        // line i is sampled at x = x0 + 7i in the middle of each row, and row line j at z = z0 -
        // 7j in the middle of each column. The height of 0.025 keeps the samples just above the
        // tiles.
        const float x0 = -0.5f * s * cols, z0 = 0.5f * s * rows;
        for (int i = 0; i <= cols; ++i)
            for (int j = 0; j < rows; ++j)
                if (!darkNear(QVector3D(x0 + s * i, 0.025f, z0 - s * (j + 0.5f))))
                    missing << QStringLiteral("column line %1 at row %2").arg(i).arg(j + 1);
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i < cols; ++i)
                if (!darkNear(QVector3D(x0 + s * (i + 0.5f), 0.025f, z0 - s * j)))
                    missing << QStringLiteral("row line %1 at column %2").arg(j).arg(i + 1);
        // Every missing line is collected before the check, so a failure names them all instead of
        // only the first.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // The background submenu ticks the colour the viewer shows: the robot's
    // eye view has its own, whatever colour is stored.
    void backgroundMenuFollowsTheViewer_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("black") << "Black3D";
        QTest::newRow("blue") << "Blue3D";
    }
    void backgroundMenuFollowsTheViewer()
    {
        QFETCH(QString, choice);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // The stored background is set through the chosen action before any tick is read.
        QAction *chosen = choice == QStringLiteral("Black3D") ? w->Black3D : w->Blue3D;
        chosen->trigger();
        auto ticks = [&] {
            // Opening the submenu sets its ticks.
            w->Background3D->popup(w->mapToGlobal(QPoint(40, 40)));
            const QString t = QStringLiteral("%1%2%3")
                                  .arg(int(w->Black3D->isChecked()))
                                  .arg(int(w->Blue3D->isChecked()))
                                  .arg(int(w->BackColor->isChecked()));
            w->Background3D->hide();
            return t;
        };
        // The tick string reads Black3D, Blue3D, BackColor in that order. In the robot's-eye view
        // the viewer turns white and only BackColor is ticked. Returning to the free view restores
        // the stored choice.
        const QString stored = chosen == w->Black3D ? QStringLiteral("100") : QStringLiteral("010");
        QCOMPARE(ticks(), stored);
        w->ViewBtn->trigger();
        QVERIFY(w->ViewBtn->isChecked());
        QCOMPARE(w->GLViewer->BackgroundColor(), QColor(Qt::white));
        QCOMPARE(ticks(), QStringLiteral("001"));
        w->FreeBtn->trigger();
        QCOMPARE(ticks(), stored);
    }

    void robotShell()
    {
        TProgramFolder folder;
        LinkRobot(folder);
        auto w = MakeWindow(folder);
        if (w->KivoFF->MeshObjectCount() == 0)
            QSKIP("The robot model is not in the build's content");
        // After loading, every material of the robot's library shares shininess 20 and a grey
        // specular of 0.5.
        for (int i = 0; i < w->KivoLib->Count(); ++i) {
            QCOMPARE(w->KivoLib->At(i)->Shininess, 20.0f);
            QCOMPARE(w->KivoLib->At(i)->Specular, QVector4D(0.5f, 0.5f, 0.5f, 1));
        }
        QVERIFY(w->KivoLib->Find(QStringLiteral("yellow1")));
        QVERIFY(w->KivoLib->Find(QStringLiteral("black1")));
        QVERIFY(w->KivoLib->Find(QStringLiteral("yellow")));
        QVERIFY(w->KivoFF->HasOctree());

        TKVColorScheme scheme;
        scheme.Stripe = 0x00FF00;
        scheme.Head = 0xFF0000;
        QImage texture(8, 8, QImage::Format_ARGB32);
        texture.fill(Qt::cyan);
        scheme.SetTexture(texture);
        scheme.BodyTextured = true;
        scheme.ButtonsVisible = false;
        // With the same byte order as the grid colour, stripe 0x00FF00 becomes green and head
        // 0xFF0000 becomes blue ambient on "yellow". A textured body switches "yellow1" to
        // modulate over a light grey diffuse. Hidden buttons hide exactly the meshes
        // `IsButtonMesh` names. Any change marks the shell as not default, enables Reset and sets
        // `FileState` to 1.
        w->ApplyColorScheme(scheme);
        const LibMaterial *body = w->KivoLib->Find(QStringLiteral("yellow1"));
        QVERIFY(body->TextureEnabled);
        QCOMPARE(body->Mode, TextureMode::Modulate);
        QCOMPARE(body->Diffuse, QVector4D(0.9f, 0.9f, 0.9f, 1));
        const LibMaterial *stripes = w->KivoLib->Find(QStringLiteral("black1"));
        QVERIFY(!stripes->TextureEnabled);
        QCOMPARE(stripes->Diffuse, QVector4D(0, 1, 0, 1));
        QCOMPARE(w->KivoLib->Find(QStringLiteral("yellow"))->Ambient, QVector4D(0, 0, 1, 1));
        for (int i = 0; i < w->KivoFF->MeshObjectCount(); ++i)
            QCOMPARE(w->KivoFF->MeshObjects[size_t(i)]->Visible, !TKivoFrm::IsButtonMesh(i));
        QVERIFY(!w->DefaultShell);
        QVERIFY(w->KivoReset->isEnabled());
        QCOMPARE(w->FileState, uint8_t(1));

        // `body` and `stripes` were taken before the reset and are read after it. The reset is
        // therefore expected to change the library's materials in place, switching off the
        // texture, restoring a diffuse green of 219/255, black stripes and every mesh visible.
        w->KivoReset->trigger();
        QVERIFY(w->DefaultShell);
        QVERIFY(!w->KivoReset->isEnabled());
        QVERIFY(!body->TextureEnabled);
        QVERIFY(qAbs(body->Diffuse.y() - 219 / 255.0f) < 1e-5f);
        QCOMPARE(stripes->Diffuse, QVector4D(0, 0, 0, 1));
        for (int i = 0; i < w->KivoFF->MeshObjectCount(); ++i)
            QVERIFY(w->KivoFF->MeshObjects[size_t(i)]->Visible);
    }

    // A shell may hold system colours (the colour of an element of the
    // desktop): the robot wears the colour they stand for.
    void systemColoursInAShell_data()
    {
        // Each row pairs a colour with its high bit set with the plain RGB that the robot is
        // expected to show for it.
        QTest::addColumn<uint32_t>("system");
        QTest::addColumn<uint32_t>("rgb");
        QTest::newRow("button face") << 0x8000000Fu << 0xF0F0F0u;
        QTest::newRow("window") << 0x80000005u << 0xFFFFFFu;
        QTest::newRow("highlight") << 0x8000000Du << 0xD77800u;
        QTest::newRow("tooltip background") << 0x80000018u << 0xE1FFFFu;
        QTest::newRow("window text") << 0x80000008u << 0x000000u;
    }
    void systemColoursInAShell()
    {
        QFETCH(uint32_t, system);
        QFETCH(uint32_t, rgb);
        TProgramFolder folder;
        LinkRobot(folder);
        auto w = MakeWindow(folder);
        if (w->KivoFF->MeshObjectCount() == 0)
            QSKIP("The robot model is not in the build's content");
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Body, stripe and head all get the one colour, a frame is requested, and the snapshot is
        // returned. If the frame never finishes, a null image comes back, which is caught at the
        // combined check below.
        auto wear = [&](TColor colour) -> QImage {
            TKVColorScheme scheme;
            scheme.Body = colour;
            scheme.Stripe = colour;
            scheme.Head = colour;
            w->ApplyColorScheme(scheme);
            w->GLViewer->RequestFrame();
            if (!QTest::qWaitFor([&] { return w->MouseMode == 0; })) // drawn once
                return QImage();
            return w->GLViewer->Snapshot();
        };
        const QImage plain = wear(rgb);
        const QImage shot = wear(system);
        // The expected materials are built from the plain RGB's channels, and all three robot
        // materials must match in diffuse and ambient.
        const QVector4D expected(ColorRed(rgb) / 255.0f, ColorGreen(rgb) / 255.0f, ColorBlue(rgb) / 255.0f, 1);
        for (const char *name : {"yellow1", "black1", "yellow"}) {
            const LibMaterial *m = w->KivoLib->Find(QLatin1String(name));
            QVERIFY(m);
            QVERIFY2(Near(m->Diffuse.toVector3D(), expected.toVector3D()), name);
            QVERIFY2(Near(m->Ambient.toVector3D(), expected.toVector3D()), name);
        }
        QVERIFY(!shot.isNull() && !plain.isNull());
        // The two images must be equal as wholes, so the system colour has to render exactly like
        // its plain RGB.
        QVERIFY(shot == plain);
    }

    // The robot's-eye view, chosen with its toolbar button, shows what the
    // robot has ahead of it: the sky above, the board below, not the robot.
    void robotsEyeView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("window") << QSize(1280, 900);
        QTest::newRow("small window") << QSize(800, 600);
        QTest::newRow("tall window") << QSize(900, 1000);
    }
    void robotsEyeView()
    {
        QFETCH(QSize, size);
        TProgramFolder folder;
        LinkRobot(folder);
        auto w = MakeWindow(folder);
        w->resize(size);
        if (w->KivoFF->MeshObjectCount() == 0)
            QSKIP("The robot model is not in the build's content");
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QTRY_COMPARE(w->MouseMode, 0);
        // `widgetForAction` can return a widget that is hidden when the toolbar is too narrow. In
        // that case the action itself is triggered.
        QWidget *button = w->MainToolbar->widgetForAction(w->ViewBtn);
        QVERIFY(button);
        // A toolbar too wide for the window offers the button in its
        // overflow menu instead.
        if (button->isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
        else
            w->ViewBtn->trigger();
        QVERIFY(w->ViewBtn->isChecked());
        w->GLViewer->RequestFrame();
        QVERIFY(kt::WaitViewerIdle(w->GLViewer));
        const QImage shot = w->GLViewer->Snapshot().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!shot.isNull());
        if (!qEnvironmentVariableIsEmpty("KIVO_SAVE_SHOT"))
            shot.save(qEnvironmentVariable("KIVO_SAVE_SHOT") + QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height()));
        // Sky: white at the horizon to deep blue overhead. Board: the
        // fixture's blue-heavy squares; ground: green. The robot: yellow,
        // black, white and grey.
        auto sky = [](QColor c) { return c.blue() >= c.red() && c.blue() >= c.green() && c.blue() > 100; };
        auto ground = [](QColor c) {
            return (c.blue() > c.red() + 20 && c.blue() > c.green() + 20) || (c.green() > c.red() && c.green() > c.blue());
        };
        auto robot = [](QColor c) {
            const int lo = std::min({c.red(), c.green(), c.blue()}), hi = std::max({c.red(), c.green(), c.blue()});
            const bool yellow = c.red() > 120 && c.green() > 90 && c.blue() < c.green() * 6 / 10;
            const bool grey = hi - lo < 16; // black, white, grey
            return yellow || grey;
        };
        // Every second pixel of every second row is sampled. Rows above a quarter of the height
        // are judged as sky, and rows from two thirds down as the board. Example: h = 600 judges y
        // < 150 and y ≥ 400, and leaves the middle band unjudged.
        const int h = shot.height(), wd = shot.width();
        int skyTop = 0, top = 0, groundLow = 0, robotLow = 0, low = 0;
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < wd; x += 2) {
                const QColor c = shot.pixelColor(x, y);
                if (y < h / 4) {
                    ++top;
                    skyTop += sky(c) ? 1 : 0;
                } else if (y >= h * 2 / 3) {
                    ++low;
                    groundLow += ground(c) ? 1 : 0;
                    robotLow += robot(c) ? 1 : 0;
                }
            }
        const QString counts = QStringLiteral("sky %1/%2, board %3/%4, robot %5").arg(skyTop).arg(top).arg(groundLow).arg(low).arg(robotLow);
        // Over 90% of the top samples must look like sky and over 80% of the low samples like the
        // board or ground. Fewer than 5% of the low samples may have the robot's colours.
        QVERIFY2(skyTop > top * 9 / 10, qPrintable(counts));
        QVERIFY2(groundLow > low * 8 / 10, qPrintable(counts));
        QVERIFY2(robotLow < low / 20, qPrintable(counts));
    }

    void shellFromWorkFile()
    {
        TProgramFolder folder;
        LinkRobot(folder);
        const QString path = folder.Path() + QStringLiteral("shell.kv4");
        TKVColorScheme scheme;
        scheme.Body = 0x0000FF;
        {
            TMatList mats;
            mats.push_back(Mat(30, mkBuiltIn, 3, 3, QStringLiteral("Zoo")));
            // The scheme is written into the work file through the callback, after the mat list
            // with mat 30 selected.
            WriteWorkFileToFile(path, mats, 30, false, [&](QIODevice &d) { scheme.SaveToStream(d); });
        }
        auto w = MakeWindow(folder);
        w->OpenWorkFile(path);
        QVERIFY(!w->DefaultShell);
        QCOMPARE(w->ColorScheme->Body, TColor(0x0000FF));
        QVERIFY(w->KivoReset->isEnabled());
        // Opening a work file whose shell differs from the default leaves `FileState` at 2. Body
        // 0x0000FF reads as red, as with the other colours.
        QCOMPARE(w->FileState, uint8_t(2));
        // Without the robot model the material may be absent, so its colour is checked only when
        // found.
        if (const LibMaterial *body = w->KivoLib->Find(QStringLiteral("yellow1")))
            QCOMPARE(body->Diffuse, QVector4D(1, 0, 0, 1));
    }

    void startedWindowShowsBoardAndRobot()
    {
        TProgramFolder folder;
        LinkRobot(folder);
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QTRY_COMPARE(w->MouseMode, 0); // drawn once
        const QImage shot = w->GLViewer->Snapshot();
        QVERIFY(!shot.isNull());
        if (!qEnvironmentVariableIsEmpty("KIVO_SAVE_SHOT"))
            shot.save(qEnvironmentVariable("KIVO_SAVE_SHOT"));
        const QImage window = w->grab().toImage();
        QVERIFY(!window.isNull());
        // The board's tiles (blue-heavy squares of the fixture picture) and,
        // with the model in the content, the yellow robot.
        int tiles = 0, yellow = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                // Blue-heavy samples count as tiles and bright yellow ones as robot. Samples are
                // taken at every second pixel, so these counts are about a quarter of the matching
                // area.
                if (c.blue() > 150 && c.red() < 180 && c.green() < 180)
                    ++tiles;
                if (c.red() > 180 && c.green() > 140 && c.blue() < 90)
                    ++yellow;
            }
        QVERIFY2(tiles > 500, qPrintable(QString::number(tiles)));
        // The yellow count is required only when the model was loaded, so the test still runs on
        // builds without the robot content.
        if (w->KivoFF->MeshObjectCount() > 0)
            QVERIFY2(yellow > 20, qPrintable(QString::number(yellow)));
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // The tiles' and labels' textures of the first frame are made on helper
    // threads while the window is built: the frame is the one they give
    // when made at upload.
    void texturesMadeAheadDrawAsMadeAtUpload()
    {
        TProgramFolder folder;
        LinkRobot(folder);
        auto w = MakeWindow(folder);
        QVERIFY(w->MatLib->Count() > 1);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QTRY_COMPARE(w->MouseMode, 0);
        const QImage first = w->GLViewer->Snapshot();
        // Every tile and label material is flagged as changed, which has the viewer make its
        // texture again from the image. The second snapshot must then equal the first in every
        // pixel.
        for (MaterialLibrary *lib : {w->MatLib, w->AxisLib})
            for (int i = 0; i < lib->Count(); ++i)
                lib->At(i)->NotifyImageChanged();
        const QImage again = w->GLViewer->Snapshot();
        QVERIFY(!first.isNull());
        QCOMPARE(again.size(), first.size());
        int differ = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                differ += first.pixel(x, y) != again.pixel(x, y);
        QCOMPARE(differ, 0);
        UiScript::QueueAnswer(mrYes);
        w->close();
    }
};

// Runs with the default screen scale, unlike the library drop test, which sets a scale factor of
// two before creating the application.
QTEST_MAIN(TestScene)
#include "tst_gl_matscene.moc"
