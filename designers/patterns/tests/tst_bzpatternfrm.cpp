// The pattern generator's window, driven through its controls and the mouse:
// the first opening, handle drags on the preview, the palettes, the shape
// list and its buttons, the two bars, painting onto a canvas and the three
// results.

#include "platform/ui/kivo_picturebox.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/base/kivo_bitmap.h"
#include "platform/ui/kivo_colorpalette.h"
#include "platform/ui/kivo_ui.h"
#include "designers/patterns/uBezierPatterns.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

// Used only to work out the expected angles and corner positions below.
constexpr double Pi = 3.14159265358979323846;

// Compares red, green and blue only, each within tol, and ignores alpha, because antialiased edges
// move pixels a few steps off the exact colour.
bool IsColour(QRgb px, QRgb want, int tol = 8)
{
    return std::abs(qRed(px) - qRed(want)) <= tol && std::abs(qGreen(px) - qGreen(want)) <= tol &&
           std::abs(qBlue(px) - qBlue(want)) <= tol;
}

// Black outlines count as dark; the white background and light fills do not.
bool Dark(QRgb px)
{
    return qRed(px) < 0xA0 && qGreen(px) < 0xA0 && qBlue(px) < 0xA0;
}

// Any dark pixel within d of (x, y).
bool DarkNear(const QImage &img, int x, int y, int d = 2)
{
    // Looks at a (2d + 1)-pixel square so that rounding the outline by a pixel does not fail a
    // check; positions off the image are skipped.
    for (int yy = y - d; yy <= y + d; ++yy)
        for (int xx = x - d; xx <= x + d; ++xx)
            if (img.valid(xx, yy) && Dark(img.pixel(xx, yy)))
                return true;
    return false;
}

// A click at the centre of the cell cannot land on the border of the cell next to it.
QPoint CellCentre(TColorPalette *palette, int i)
{
    return palette->CellRect(i).center();
}

} // namespace

// Each test gets a newly built window from init. cleanup destroys it and then requires that no
// scripted dialog action is left waiting.
class TestBzPatternFrm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void creation();
    void paletteColours();
    void shippedButtonPictures_data();
    void shippedButtonPictures();
    void firstPreview();
    void dragVertexWithMouse();
    void dragCurveWithMouse();
    void dragHeldInsidePreview_data();
    void dragHeldInsidePreview();
    void pressOffHandleDragsNothing();
    void handCursorOverHandles();
    void leftClickSetsLineColour_data();
    void leftClickSetsLineColour();
    void rightClickFills();
    void backgroundPalette();
    void newShape();
    void listClickSelects();
    void barsDoNotFollowSelection();
    void deleteThirdOfFive();
    void deleteFirst();
    void deleteOnlyShape();
    void moveUpAndDown();
    void clearAll();
    void symmetryResetsShape();
    void symmetryPreview_data();
    void symmetryPreview();
    void lineWidthBar_data();
    void lineWidthBar();
    void renderPatternOnly();
    void renderPatternAndBackground();
    void renderWithoutShapes();
    void results_data();
    void results();
    void escapeCancels();
    void stateLastsBetweenUses();
    void thumbnail();
    void thumbnailOfFlatShape();

private:
    // Mouse events go to the preview pic in its own pixels. These match pattern coordinates,
    // because the preview bitmap is 450 wide and the pattern Size is 450.
    void Press(int x, int y) { QTest::mousePress(m_frm->pic, Qt::LeftButton, {}, QPoint(x, y)); }
    void Move(int x, int y) { QTest::mouseMove(m_frm->pic, QPoint(x, y)); }
    void Release(int x, int y) { QTest::mouseRelease(m_frm->pic, Qt::LeftButton, {}, QPoint(x, y)); }
    // Clicks the middle of the row's drawn rectangle in the viewport, so the list's own click
    // handling makes the selection.
    void ClickRow(int row)
    {
        QListWidget *l = m_frm->Listbox;
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
    }
    std::unique_ptr<TbzPatternFrm> m_frm;
};

void TestBzPatternFrm::initTestCase()
{
    // Switched on once for the run; init clears it before each test.
    UiScript::Enable();
}

void TestBzPatternFrm::init()
{
    UiScript::Reset();
    // The program folder given here is also where shippedButtonPictures reads the expected button
    // pictures from.
    m_frm = std::make_unique<TbzPatternFrm>(nullptr, QStringLiteral(KIVO_PROGRAM_DIR));
    m_frm->show();
    // Waits until the window is on screen, so painting has happened and mouse positions map onto
    // the widgets.
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
}

void TestBzPatternFrm::cleanup()
{
    // The window is destroyed first, so any dialog script queued but never used shows up as
    // pending.
    m_frm.reset();
    QCOMPARE(UiScript::Pending(), 0);
}

// The first opening: one 6-lobe shape selected, the symmetry bar on 6, the width bar on 1, no
// drag, a black line and a white background.
void TestBzPatternFrm::creation()
{
    TbzPatternFrm &f = *m_frm;
    QCOMPARE(f.windowTitle(), rsPatternGenerator);
    QCOMPARE(f.size(), QSize(790, 544));
    QCOMPARE(f.SpTBXLabel2->text(), QString("Drag the small blue boxes to create the pattern"));
    QCOMPARE(f.MoveUp->toolTip(), QString("Move up in the list"));
    QCOMPARE(f.MoveDn->toolTip(), QString("Move down in the list"));
    QCOMPARE(f.DeleteBtn->toolTip(), QString("Delete selected shape"));
    QCOMPARE(f.NewBtn->toolTip(), QString("Add a new shape"));
    QCOMPARE(f.ClearBtn->toolTip(), QString("Delete all shapes"));
    QCOMPARE(f.ColorPalette->toolTip(), QString("Left click for line colour; right click for fill colour"));
    QCOMPARE(f.BgndBtn->toolTip(), QString("Change the background colour"));
    QCOMPARE(f.bzTB->toolTip(), QString("Set the symmetry"));
    QCOMPARE(f.bzPenTB->toolTip(), QString("Set the line width"));
    QCOMPARE(f.Listbox->toolTip(), QString("Click to edit or delete a shape"));
    QCOMPARE(f.CancelBtn->text(), QString("Cancel"));
    QCOMPARE(f.OKBtn->text(), QString("Pattern only"));
    QCOMPARE(f.OKBgndBtn->text(), QString("Pattern + background"));
    for (QPushButton *b : {f.CancelBtn, f.OKBtn, f.OKBgndBtn}) {
        QCOMPARE(b->font().family(), QString("Comic Sans MS"));
        // Each of the three bottom buttons takes a third of the toolbar's inner width.
        QCOMPARE(b->width(), f.BottomToolbar->contentsRect().width() / 3);
    }
    QCOMPARE(f.pic->Bitmap().size(), QSize(450, 450));
    QCOMPARE(f.LinePic->Bitmap().size(), QSize(96, 23));
    QCOMPARE(f.SymPic->Bitmap().size(), QSize(40, 40));
    // The pattern area equals the preview bitmap, 450 pixels wide, which the mouse helpers rely
    // on.
    QCOMPARE(f.Pattern().Size, 450);
    QCOMPARE(f.Pattern().Count(), 1);
    QCOMPARE(f.Pattern().Selected, 0);
    QCOMPARE(f.Pattern().GetLobes(), 6);
    QCOMPARE(f.Listbox->count(), 1);
    QCOMPARE(f.Listbox->currentRow(), 0);
    QCOMPARE(f.bzTB->minimum(), 3);
    QCOMPARE(f.bzTB->maximum(), 10);
    QCOMPARE(f.bzTB->value(), 6);
    QCOMPARE(f.bzPenTB->minimum(), 1);
    QCOMPARE(f.bzPenTB->maximum(), 10);
    QCOMPARE(f.bzPenTB->value(), 1);
    // -1 means no drag is in progress.
    QCOMPARE(f.DragKind(), -1);
    QCOMPARE(f.CurrentLineColor(), 0xFF000000u);
    QCOMPARE(f.BackgroundColor(), 0xFFFFFFFFu);
    QCOMPARE(f.ColorPalette->width(), 200);
    QCOMPARE(f.ColorPalette->CellSize(), 20);
    QCOMPARE(f.ColorPalette->Columns(), 10);
    QVERIFY(f.DeleteBtn->isEnabled());
    // With a single shape, neither move is possible.
    QVERIFY(!f.MoveUp->isEnabled());
    QVERIFY(!f.MoveDn->isEnabled());
    QVERIFY(f.ClearBtn->isEnabled());
    QVERIFY(f.OKBtn->isEnabled());
    QVERIFY(f.OKBgndBtn->isEnabled());
}

void TestBzPatternFrm::paletteColours()
{
    const auto &c = TbzPatternFrm::PaletteColors();
    // Spot checks at the start, in the first row and at the end of the 100 entries.
    QCOMPARE(int(c.size()), 100);
    QCOMPARE(c[0], 0x000000u);         // clBlack
    QCOMPARE(c[3], 0x808080u);         // clGray
    QCOMPARE(c[6], 0xC0C0C0u);         // clSilver
    QCOMPARE(c[9], 0xFFFFFFu);         // clWhite
    QCOMPARE(c[13], 0x00FFFFu);        // clYellow
    QCOMPARE(c[14], 0x00003FEFu);
    QCOMPARE(c[96], 0x006F4F6Fu);
    QCOMPARE(c[97], 0x6363ABu);
    QCOMPARE(c[99], 0x2F0229u);
    // Both palettes show the same colour table.
    QCOMPARE(m_frm->ColorPalette->Colors(), c);
    QCOMPARE(m_frm->BgndPalette->Colors(), c);
    // Every cell of the 10 × 10 grid answers with its colour.
    QCOMPARE(m_frm->ColorPalette->CellAt(QPoint(199, 199)), 99);
    // With 20-pixel cells and 10 columns the cell is (y / 20)·10 + x / 20: (20, 0) gives 1, (0,
    // 20) gives 10 and (199, 199) gives 99.
    QCOMPARE(m_frm->ColorPalette->CellAt(QPoint(20, 0)), 1);
    QCOMPARE(m_frm->ColorPalette->CellAt(QPoint(0, 20)), 10);
}

void TestBzPatternFrm::shippedButtonPictures_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("size");
    // Each row gives the button's object name, the picture's name and its square icon size; the
    // file is buttons/<size>/<picture>.png under the program folder.
    QTest::newRow("NewBtn") << "NewBtn" << "newshape" << 48;
    QTest::newRow("ClearBtn") << "ClearBtn" << "clear" << 48;
    QTest::newRow("MoveUp") << "MoveUp" << "up" << 24;
    QTest::newRow("MoveDn") << "MoveDn" << "down" << 24;
    QTest::newRow("DeleteBtn") << "DeleteBtn" << "delete" << 24;
    QTest::newRow("OKBtn") << "OKBtn" << "ok" << 24;
    QTest::newRow("OKBgndBtn") << "OKBgndBtn" << "background" << 24;
    QTest::newRow("CancelBtn") << "CancelBtn" << "cancel" << 24;
}

void TestBzPatternFrm::shippedButtonPictures()
{
    QFETCH(QString, control);
    QFETCH(QString, picture);
    QFETCH(int, size);
    auto *b = m_frm->findChild<QAbstractButton *>(control);
    QVERIFY(b);
    QCOMPARE(b->iconSize(), QSize(size, size));
    const QImage shipped(QStringLiteral(KIVO_PROGRAM_DIR "/buttons/%1/%2.png").arg(size).arg(picture));
    // A missing file would give a null image and hide a wrong comparison, so it fails here first.
    QVERIFY(!shipped.isNull());
    // Both sides are converted to ARGB32, so only the pixels are compared and not the storage
    // format.
    QCOMPARE(b->icon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32),
             shipped.convertToFormat(QImage::Format_ARGB32));
}

void TestBzPatternFrm::firstPreview()
{
    const QImage &img = m_frm->pic->Bitmap();
    // The corners and the right edge carry the frame colour, while (5, 5) is already background.
    QCOMPARE(img.pixel(0, 0), 0xFF3F3F3Fu);
    QCOMPARE(img.pixel(449, 449), 0xFF3F3F3Fu);
    QCOMPARE(img.pixel(449, 200), 0xFF3F3F3Fu);
    QCOMPARE(img.pixel(225, 225), 0xFFFFFFFFu);
    QCOMPARE(img.pixel(5, 5), 0xFFFFFFFFu);
    // The black hexagon: its corners at radius 202.5.
    for (int i = 0; i < 6; ++i) {
        // The corners lie at 225 + 202.5·(cos, sin) of i·60°; i = 0 gives (427.5, 225), which
        // truncates to (427, 225).
        const double a = i * Pi / 3;
        QVERIFY2(DarkNear(img, int(225 + 202.5 * std::cos(a)), int(225 + 202.5 * std::sin(a))),
                 qPrintable(QString::number(i)));
    }
    // The blue vertex handle to the right of the centre.
    const QRgb h = img.pixel(423, 225);
    QVERIFY2(qBlue(h) > 180 && qRed(h) < 100, qPrintable(QString::number(h, 16)));
}

void TestBzPatternFrm::dragVertexWithMouse()
{
    // (427, 225) lies inside the vertex box, which runs from 423.5 to 431.5 across and 221 to 229
    // down, so the press starts a vertex drag and confines the pointer.
    Press(427, 225);
    QCOMPARE(m_frm->DragKind(), 0);
    QVERIFY(m_frm->PointerConfined());
    Move(350, 225);
    // Only the last position counts: point 0 ends at (300, 225), 75 pixels right of the centre.
    Move(300, 225);
    const TBzInfo *s = m_frm->Pattern().SelectedShape();
    QCOMPARE(s->Points[0], (TFloatPoint{300, 225}));
    for (int i = 1; i <= 6; ++i) {
        const TFloatPoint p = s->Points[size_t(3 * i)];
        // Every vertex keeps that 75-pixel radius, because rotation keeps distances.
        QVERIFY(std::abs(std::hypot(p.X - 225, p.Y - 225) - 75) < 0.01);
    }
    // The preview shows the smaller star.
    QVERIFY(DarkNear(m_frm->pic->Bitmap(), 300, 225));
    // The old corner at radius 202.5 is no longer drawn.
    QVERIFY(!DarkNear(m_frm->pic->Bitmap(), 427, 225));
    Release(300, 225);
    QCOMPARE(m_frm->DragKind(), -1);
    QVERIFY(!m_frm->PointerConfined());
    // Moving after the release drags nothing.
    Move(200, 200);
    QCOMPARE(s->Points[0], (TFloatPoint{300, 225}));
}

void TestBzPatternFrm::dragCurveWithMouse()
{
    // The curve handle sits on the middle of the first side.
    Press(377, 313);
    QCOMPARE(m_frm->DragKind(), 1);
    Move(420, 340);
    Release(420, 340);
    const TBzInfo *s = m_frm->Pattern().SelectedShape();
    QCOMPARE(s->Points[1], (TFloatPoint{420, 340}));
    // The expected control points lie at radius r from the centre, at a0 plus i·60°.
    const double r = std::hypot(420 - 225, 340 - 225), a0 = std::atan2(340 - 225, 420 - 225);
    for (int i = 0; i < 6; ++i) {
        const TFloatPoint p = s->Points[size_t(3 * i + 2)];
        QVERIFY(std::abs(p.X - (225 + r * std::cos(a0 + i * Pi / 3))) < 0.01);
        QVERIFY(std::abs(p.Y - (225 + r * std::sin(a0 + i * Pi / 3))) < 0.01);
    }
    // After the drag the curve box is centred on the new point, so a hit test there finds it.
    QCOMPARE(m_frm->Pattern().HitTest(420, 340), 1);
}

void TestBzPatternFrm::dragHeldInsidePreview_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPoint>("held");
    // The drag position is held to 5 … 444 on each axis: 600 becomes 444, -40 becomes 5, and (440,
    // 6) is already inside.
    QTest::newRow("right") << QPoint(600, 225) << QPoint(444, 225);
    QTest::newRow("left above") << QPoint(-40, -40) << QPoint(5, 5);
    QTest::newRow("below") << QPoint(225, 470) << QPoint(225, 444);
    QTest::newRow("inside") << QPoint(440, 6) << QPoint(440, 6);
}

void TestBzPatternFrm::dragHeldInsidePreview()
{
    QFETCH(QPoint, to);
    QFETCH(QPoint, held);
    Press(427, 225);
    Move(to.x(), to.y());
    const TBzInfo *s = m_frm->Pattern().SelectedShape();
    QCOMPARE(s->Points[0], (TFloatPoint{float(held.x()), float(held.y())}));
    Release(to.x(), to.y());
}

void TestBzPatternFrm::pressOffHandleDragsNothing()
{
    const std::vector<TFloatPoint> before = m_frm->Pattern().SelectedShape()->Points;
    // The centre is far from both boxes, so no drag starts and the pointer stays free.
    Press(225, 225);
    QCOMPARE(m_frm->DragKind(), -1);
    QVERIFY(!m_frm->PointerConfined());
    Move(300, 300);
    Release(300, 300);
    QVERIFY(m_frm->Pattern().SelectedShape()->Points == before);
}

void TestBzPatternFrm::handCursorOverHandles()
{
    // No button is held; the cursor alone reports whether a handle is under the mouse.
    Move(427, 225);
    QCOMPARE(m_frm->pic->cursor().shape(), Qt::PointingHandCursor);
    Move(200, 200);
    QCOMPARE(m_frm->pic->cursor().shape(), Qt::ArrowCursor);
    Move(377, 313);
    QCOMPARE(m_frm->pic->cursor().shape(), Qt::PointingHandCursor);
}

void TestBzPatternFrm::leftClickSetsLineColour_data()
{
    QTest::addColumn<int>("cell");
    QTest::newRow("red-ish") << 14;
    QTest::newRow("yellow") << 13;
    QTest::newRow("last") << 99;
}

void TestBzPatternFrm::leftClickSetsLineColour()
{
    QFETCH(int, cell);
    // A 6-pixel pen makes the outline wide enough for the pixel checked at (376, 312) to lie on
    // it.
    m_frm->bzPenTB->setValue(6);
    QTest::mouseClick(m_frm->ColorPalette, Qt::LeftButton, {}, CellCentre(m_frm->ColorPalette, cell));
    // The expected colour is the palette entry for the cell, converted with WinColorToArgb.
    const QRgb want = WinColorToArgb(TbzPatternFrm::PaletteColors()[size_t(cell)]);
    QCOMPARE(m_frm->CurrentLineColor(), want);
    const TBzInfo *s = m_frm->Pattern().SelectedShape();
    QCOMPARE(s->LineColor, want);
    // A left click changes the line only; the shape stays unfilled.
    QVERIFY(!s->Filled);
    // The line preview and the shape's outline in the new colour.
    QCOMPARE(m_frm->LinePic->Bitmap().pixel(48, 11), want);
    QVERIFY(IsColour(m_frm->pic->Bitmap().pixel(376, 312), want));
}

void TestBzPatternFrm::rightClickFills()
{
    QTest::mouseClick(m_frm->ColorPalette, Qt::RightButton, {}, CellCentre(m_frm->ColorPalette, 12));
    // The expected fill is palette entry 12's value, converted with WinColorToArgb.
    const QRgb want = WinColorToArgb(0x004F9000);
    const TBzInfo *s = m_frm->Pattern().SelectedShape();
    QVERIFY(s->Filled);
    QCOMPARE(s->FillColor, want);
    // A right click leaves both the shape's line colour and the current line colour as they were.
    QCOMPARE(s->LineColor, 0xFF000000u);
    QCOMPARE(m_frm->CurrentLineColor(), 0xFF000000u);
    QCOMPARE(m_frm->pic->Bitmap().pixel(225, 225), want);
    // (5, 5) is outside the hexagon, so it keeps the background.
    QCOMPARE(m_frm->pic->Bitmap().pixel(5, 5), 0xFFFFFFFFu);
}

void TestBzPatternFrm::backgroundPalette()
{
    QTest::mouseClick(m_frm->BgndPalette, Qt::LeftButton, {}, CellCentre(m_frm->BgndPalette, 63));
    const QRgb want = WinColorToArgb(0x0060C0FF);
    QCOMPARE(m_frm->BackgroundColor(), want);
    QCOMPARE(m_frm->pic->Bitmap().pixel(5, 5), want);
    QCOMPARE(m_frm->pic->Bitmap().pixel(225, 225), want);
    // The frame at (0, 0) keeps its own colour when the background changes.
    QCOMPARE(m_frm->pic->Bitmap().pixel(0, 0), 0xFF3F3F3Fu);
    // The button carries a swatch of the colour.
    const QImage icon = m_frm->BgndBtn->icon().pixmap(48, 48).toImage();
    // The icon is scaled to 48 × 48, so its middle pixel is checked with a tolerance of 2.
    QVERIFY(IsColour(icon.pixel(24, 24), want, 2));
}

void TestBzPatternFrm::newShape()
{
    // Cell 11 becomes the current line colour before the new shape is made.
    QTest::mouseClick(m_frm->ColorPalette, Qt::LeftButton, {}, CellCentre(m_frm->ColorPalette, 11));
    m_frm->bzPenTB->setValue(4);
    QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    TBzPattern &p = m_frm->Pattern();
    QCOMPARE(p.Count(), 2);
    QCOMPARE(p.Selected, 1);
    const TBzInfo *s = p.Shape(1);
    // The new shape takes the current line colour and the bar's lobe count, but its pen width is
    // 0, not the bar's 4.
    QCOMPARE(s->LineColor, WinColorToArgb(0x00DF8F00));
    QCOMPARE(s->Lobes, 6);
    QCOMPARE(s->PenWidth, 0);
    QCOMPARE(m_frm->Listbox->count(), 2);
    QCOMPARE(m_frm->Listbox->currentRow(), 1);
    QVERIFY(m_frm->MoveUp->isEnabled());
    // The new shape is the last one, so only moving up is possible.
    QVERIFY(!m_frm->MoveDn->isEnabled());
    QVERIFY(m_frm->DeleteBtn->isEnabled());
    // The first shape keeps what it had.
    QCOMPARE(p.Shape(0)->PenWidth, 4);
}

void TestBzPatternFrm::listClickSelects()
{
    QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    QCOMPARE(m_frm->Pattern().Selected, 2);
    ClickRow(0);
    QCOMPARE(m_frm->Pattern().Selected, 0);
    QCOMPARE(m_frm->Listbox->currentRow(), 0);
    QVERIFY(!m_frm->MoveUp->isEnabled());
    QVERIFY(m_frm->MoveDn->isEnabled());
    ClickRow(1);
    QCOMPARE(m_frm->Pattern().Selected, 1);
    QVERIFY(m_frm->MoveUp->isEnabled());
    QVERIFY(m_frm->MoveDn->isEnabled());
    // The handles drawn are the selected shape's.
    m_frm->Pattern().DragHandle(100, 100, 0);
    m_frm->Redraw(true);
    QCOMPARE(m_frm->Pattern().HitTest(100, 100), 0);
    ClickRow(0);
    // After row 0 is selected, the hit test uses shape 0's boxes, and none of them is at (100,
    // 100).
    QCOMPARE(m_frm->Pattern().HitTest(100, 100), -1);
}

void TestBzPatternFrm::barsDoNotFollowSelection()
{
    m_frm->bzTB->setValue(4);
    m_frm->bzPenTB->setValue(7);
    QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    m_frm->bzTB->setValue(8);
    QCOMPARE(m_frm->Pattern().Shape(0)->Lobes, 4);
    QCOMPARE(m_frm->Pattern().Shape(1)->Lobes, 8);
    ClickRow(0);
    // Selecting another row does not load that shape's values into the bars.
    QCOMPARE(m_frm->bzTB->value(), 8);
    QCOMPARE(m_frm->bzPenTB->value(), 7);
    // Nor does it push the bars' values onto that shape: shape 0 keeps its 4 lobes and the width 7
    // it got while it was selected.
    QCOMPARE(m_frm->Pattern().Shape(0)->Lobes, 4);
    QCOMPARE(m_frm->Pattern().Shape(0)->PenWidth, 7);
}

void TestBzPatternFrm::deleteThirdOfFive()
{
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    std::vector<TBzInfo *> shapes;
    for (int i = 0; i < 5; ++i)
        shapes.push_back(m_frm->Pattern().Shape(i));
    ClickRow(2);
    QTest::mouseClick(m_frm->DeleteBtn, Qt::LeftButton);
    QCOMPARE(m_frm->Pattern().Count(), 4);
    QCOMPARE(m_frm->Listbox->count(), 4);
    // The deleted shape 2 hands the selection to shape 1.
    QCOMPARE(m_frm->Pattern().Selected, 1);
    QCOMPARE(m_frm->Listbox->currentRow(), 1);
    QCOMPARE(m_frm->Pattern().Shape(1), shapes[1]);
    // The pointers compare equal, which shows the remaining shapes moved down and were not
    // rebuilt.
    QCOMPARE(m_frm->Pattern().Shape(2), shapes[3]);
}

void TestBzPatternFrm::deleteFirst()
{
    QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    TBzInfo *second = m_frm->Pattern().Shape(1);
    ClickRow(0);
    QTest::mouseClick(m_frm->DeleteBtn, Qt::LeftButton);
    QCOMPARE(m_frm->Pattern().Count(), 1);
    // With the first shape deleted, the selection stays at 0, which now names the former second
    // shape.
    QCOMPARE(m_frm->Pattern().Selected, 0);
    QCOMPARE(m_frm->Listbox->currentRow(), 0);
    QCOMPARE(m_frm->Pattern().Shape(0), second);
}

void TestBzPatternFrm::deleteOnlyShape()
{
    QTest::mouseClick(m_frm->DeleteBtn, Qt::LeftButton);
    QCOMPARE(m_frm->Pattern().Count(), 0);
    QCOMPARE(m_frm->Pattern().Selected, -1);
    QCOMPARE(m_frm->Listbox->count(), 0);
    QCOMPARE(m_frm->Listbox->currentRow(), -1);
    // With no shape left, only New stays enabled.
    for (QWidget *w : std::initializer_list<QWidget *>{m_frm->DeleteBtn, m_frm->ClearBtn, m_frm->MoveUp,
                                                       m_frm->MoveDn, m_frm->OKBtn, m_frm->OKBgndBtn})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(m_frm->NewBtn->isEnabled());
    // The bars and the palette change nothing now, but still show their values.
    m_frm->bzTB->setValue(4);
    m_frm->bzPenTB->setValue(3);
    // A right click on the palette with nothing selected.
    QTest::mouseClick(m_frm->ColorPalette, Qt::RightButton, {}, CellCentre(m_frm->ColorPalette, 5));
    Press(427, 225);
    // The press at the old vertex position starts no drag, because there is no selected shape to
    // hit.
    QCOMPARE(m_frm->DragKind(), -1);
    Release(427, 225);
    QCOMPARE(m_frm->Pattern().Count(), 0);
    // The line preview still draws, in black and at the bar's new width of 3.
    QCOMPARE(m_frm->LinePic->Bitmap().pixel(48, 10), 0xFF000000u);
    // An empty preview: the background inside its frame.
    QCOMPARE(m_frm->pic->Bitmap().pixel(427, 225), 0xFFFFFFFFu);
    // A new shape takes the bar's count and brings the buttons back.
    QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    // The new shape takes the bar's count of 4.
    QCOMPARE(m_frm->Pattern().GetLobes(), 4);
    QCOMPARE(m_frm->Listbox->currentRow(), 0);
    QVERIFY(m_frm->OKBtn->isEnabled());
    QVERIFY(m_frm->DeleteBtn->isEnabled());
}

void TestBzPatternFrm::moveUpAndDown()
{
    QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    TBzPattern &p = m_frm->Pattern();
    TBzInfo *a = p.Shape(0), *b = p.Shape(1), *c = p.Shape(2);
    // The list starts as [a, b, c] with c selected. Up gives [a, c, b] with the selection on 1,
    // and up again gives [c, a, b] with the selection on 0.
    QTest::mouseClick(m_frm->MoveUp, Qt::LeftButton);
    QCOMPARE(p.Shape(1), c);
    QCOMPARE(p.Shape(2), b);
    QCOMPARE(p.Selected, 1);
    QCOMPARE(m_frm->Listbox->currentRow(), 1);
    QTest::mouseClick(m_frm->MoveUp, Qt::LeftButton);
    QCOMPARE(p.Shape(0), c);
    QCOMPARE(p.Shape(1), a);
    QCOMPARE(p.Selected, 0);
    QVERIFY(!m_frm->MoveUp->isEnabled());
    // The disabled MoveUp ignores this click, so c stays first.
    QTest::mouseClick(m_frm->MoveUp, Qt::LeftButton);
    QCOMPARE(p.Shape(0), c);
    // Down gives [a, c, b], and the selection follows c to 1.
    QTest::mouseClick(m_frm->MoveDn, Qt::LeftButton);
    QCOMPARE(p.Shape(0), a);
    QCOMPARE(p.Shape(1), c);
    QCOMPARE(p.Selected, 1);
    QCOMPARE(m_frm->Listbox->currentRow(), 1);
    QCOMPARE(m_frm->Listbox->count(), 3);
}

void TestBzPatternFrm::clearAll()
{
    QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    QTest::mouseClick(m_frm->ClearBtn, Qt::LeftButton);
    QCOMPARE(m_frm->Pattern().Count(), 0);
    QCOMPARE(m_frm->Pattern().Selected, -1);
    QCOMPARE(m_frm->Listbox->count(), 0);
    QCOMPARE(m_frm->Listbox->currentRow(), -1);
    QVERIFY(!m_frm->ClearBtn->isEnabled());
    QVERIFY(!m_frm->OKBtn->isEnabled());
    const QImage &img = m_frm->pic->Bitmap();
    // Every seventh pixel inside the 1-pixel frame is background.
    for (int y = 1; y < 449; y += 7)
        for (int x = 1; x < 449; x += 7)
            QCOMPARE(img.pixel(x, y), 0xFFFFFFFFu);
}

void TestBzPatternFrm::symmetryResetsShape()
{
    // A line colour, a fill and a width are set, and the shape is bent by a curve drag, so the
    // lobe change can be seen to keep some of these and drop others.
    QTest::mouseClick(m_frm->ColorPalette, Qt::LeftButton, {}, CellCentre(m_frm->ColorPalette, 14));
    QTest::mouseClick(m_frm->ColorPalette, Qt::RightButton, {}, CellCentre(m_frm->ColorPalette, 12));
    m_frm->bzPenTB->setValue(3);
    Press(377, 313);
    Move(420, 360);
    Release(420, 360);
    // Changing the symmetry rebuilds the shape with 5 lobes: it is no longer filled and loses the
    // drag, but keeps its line colour and width.
    m_frm->bzTB->setValue(5);
    const TBzInfo *s = m_frm->Pattern().SelectedShape();
    QCOMPARE(s->Lobes, 5);
    QVERIFY(!s->Filled);
    QCOMPARE(s->LineColor, WinColorToArgb(0x00003FEF));
    QCOMPARE(s->PenWidth, 3);
    // Straight sides again, and the preview's centre is background.
    QCOMPARE(s->Points[1], s->Points[2]);
    // The control point lies back on the middle of the first side.
    QVERIFY(std::abs(s->Points[1].X - (s->Points[0].X + s->Points[3].X) / 2) < 1e-3);
    QCOMPARE(m_frm->pic->Bitmap().pixel(225, 225), 0xFFFFFFFFu);
}

void TestBzPatternFrm::symmetryPreview_data()
{
    QTest::addColumn<int>("n");
    // One row for every value the bar allows.
    for (int n = 3; n <= 10; ++n)
        QTest::addRow("%d", n) << n;
}

void TestBzPatternFrm::symmetryPreview()
{
    QFETCH(int, n);
    // The bar is first set to some other value, so setting n always changes it and redraws the
    // symmetry picture.
    m_frm->bzTB->setValue(n == 6 ? 7 : 6);
    m_frm->bzTB->setValue(n);
    const QImage &img = m_frm->SymPic->Bitmap();
    QCOMPARE(img.pixel(0, 0), 0xFF3F3F3Fu);
    QCOMPARE(img.pixel(39, 39), 0xFF3F3F3Fu);
    for (int i = 0; i < n; ++i) {
        // The 40 × 40 picture is centred on (20, 20). A spoke is dark at radius 12, and halfway
        // between spokes at radius 16 is not. With n = 4 the first spoke point is (32, 20) and the
        // first gap point is (31, 31).
        const double a = i * 2 * Pi / n;
        // On the spoke, and between two spokes.
        QVERIFY2(DarkNear(img, int(std::nearbyint(20 + 12 * std::cos(a))), int(std::nearbyint(20 + 12 * std::sin(a))), 1),
                 qPrintable(QString("spoke %1").arg(i)));
        const double b = a + Pi / n;
        QVERIFY2(!Dark(img.pixel(int(std::nearbyint(20 + 16 * std::cos(b))), int(std::nearbyint(20 + 16 * std::sin(b))))),
                 qPrintable(QString("gap %1").arg(i)));
    }
}

void TestBzPatternFrm::lineWidthBar_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    // The rows from top up to, but not including, bottom carry the colour in column 40. Width 1
    // gives row 11 only, and width 10 gives rows 6 to 15.
    QTest::newRow("1") << 1 << 11 << 12;
    QTest::newRow("2") << 2 << 10 << 12;
    QTest::newRow("5") << 5 << 9 << 13;
    QTest::newRow("10") << 10 << 6 << 16;
}

void TestBzPatternFrm::lineWidthBar()
{
    QFETCH(int, width);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QTest::mouseClick(m_frm->ColorPalette, Qt::LeftButton, {}, CellCentre(m_frm->ColorPalette, 14));
    const QRgb colour = WinColorToArgb(0x00003FEF);
    // As with the symmetry bar, an intermediate value makes every row a real change.
    m_frm->bzPenTB->setValue(width == 2 ? 3 : 2);
    m_frm->bzPenTB->setValue(width);
    QCOMPARE(m_frm->Pattern().GetPenWidth(), width);
    const QImage &img = m_frm->LinePic->Bitmap();
    for (int y = 1; y < 22; ++y)
        QCOMPARE(img.pixel(40, y), (y >= top && y < bottom) ? colour : 0xFFFFFFFFu);
    // The first and last columns are the frame.
    QCOMPARE(img.pixel(0, 11), 0xFF3F3F3Fu);
    QCOMPARE(img.pixel(95, 11), 0xFF3F3F3Fu);
}

void TestBzPatternFrm::renderPatternOnly()
{
    // A fill is set, so the centre pixel of the canvas shows it.
    QTest::mouseClick(m_frm->ColorPalette, Qt::RightButton, {}, CellCentre(m_frm->ColorPalette, 14));
    m_frm->bzPenTB->setValue(8);
    QImage canvas(256, 256, QImage::Format_ARGB32);
    canvas.fill(0xFFFFFF00u);
    m_frm->RenderTo(canvas, false);
    // Scaled by 256 / 450: the outline's right corner near x = 243.
    QVERIFY(DarkNear(canvas, 241, 128, 1));
    QVERIFY(!DarkNear(canvas, 252, 128, 1));
    QCOMPARE(canvas.pixel(128, 128), WinColorToArgb(0x00003FEF));
    // The drawing outside the shape stays.
    QCOMPARE(canvas.pixel(2, 2), 0xFFFFFF00u);
    QCOMPARE(canvas.pixel(250, 250), 0xFFFFFF00u);
    // No handles.
    for (int y = 120; y < 136; ++y)
        for (int x = 235; x < 250; ++x)
            QVERIFY(!(qBlue(canvas.pixel(x, y)) > 180 && qRed(canvas.pixel(x, y)) < 100 && qGreen(canvas.pixel(x, y)) < 100));
}

void TestBzPatternFrm::renderPatternAndBackground()
{
    QTest::mouseClick(m_frm->BgndPalette, Qt::LeftButton, {}, CellCentre(m_frm->BgndPalette, 28));
    QImage canvas(256, 256, QImage::Format_ARGB32);
    canvas.fill(0xFF00FFFFu);
    m_frm->RenderTo(canvas, true);
    const QRgb bg = WinColorToArgb(0x00C07000);
    // With the background the whole canvas takes its colour, including the unfilled centre of the
    // shape.
    QCOMPARE(canvas.pixel(2, 2), bg);
    QCOMPARE(canvas.pixel(128, 128), bg);
    QVERIFY(DarkNear(canvas, 242, 128, 2));
}

void TestBzPatternFrm::renderWithoutShapes()
{
    QTest::mouseClick(m_frm->ClearBtn, Qt::LeftButton);
    QImage canvas(256, 256, QImage::Format_ARGB32);
    canvas.fill(0xFF00FFFFu);
    const QImage before = canvas.copy();
    m_frm->RenderTo(canvas, true);
    // With no shapes the canvas is left as it was, even when the background is asked for.
    QCOMPARE(canvas, before);
    QImage none;
    QTest::mouseClick(m_frm->NewBtn, Qt::LeftButton);
    m_frm->RenderTo(none, true);
    // A null image stays null even when a shape exists.
    QVERIFY(none.isNull());
}

void TestBzPatternFrm::results_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    // The results ShowModal returns: 1 for pattern only, 6 for pattern and background, and 2 for
    // Cancel.
    QTest::newRow("pattern only") << "OKBtn" << 1;
    QTest::newRow("pattern + background") << "OKBgndBtn" << 6;
    QTest::newRow("cancel") << "CancelBtn" << 2;
}

void TestBzPatternFrm::results()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    // The window is hidden so ShowModal can open it; the queued script then clicks the button
    // inside the modal loop.
    m_frm->hide();
    UiScript::QueueDialog([button](QDialog *d) {
        QTest::mouseClick(d->findChild<QPushButton *>(button), Qt::LeftButton);
        return -1;
    });
    QCOMPARE(ShowModal(m_frm.get()), result);
    QVERIFY(!m_frm->isVisible());
    // The modal window is recorded once, under its class name.
    QCOMPARE(UiScript::Dialogs(), QStringList{"TbzPatternFrm"});
}

void TestBzPatternFrm::escapeCancels()
{
    m_frm->hide();
    UiScript::QueueDialog([](QDialog *d) {
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    });
    // Escape closes the window with 2, the same result as Cancel.
    QCOMPARE(ShowModal(m_frm.get()), 2);
}

void TestBzPatternFrm::stateLastsBetweenUses()
{
    m_frm->hide();
    // First use: add a shape, set 9 lobes, pick background cell 1 and close with the pattern.
    UiScript::QueueDialog([](QDialog *d) {
        auto *f = static_cast<TbzPatternFrm *>(d);
        QTest::mouseClick(f->NewBtn, Qt::LeftButton);
        f->bzTB->setValue(9);
        QTest::mouseClick(f->BgndPalette, Qt::LeftButton, {}, CellCentre(f->BgndPalette, 1));
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        return -1;
    });
    QCOMPARE(ShowModal(m_frm.get()), 1);
    UiScript::QueueDialog([](QDialog *d) {
        auto *f = static_cast<TbzPatternFrm *>(d);
        // Everything as it was left.
        if (f->Pattern().Count() != 2 || f->bzTB->value() != 9 || f->Pattern().GetLobes() != 9 ||
            f->BackgroundColor() != WinColorToArgb(0x004F4F50) || f->Listbox->currentRow() != 1)
            return 99;
        QTest::mouseClick(f->CancelBtn, Qt::LeftButton);
        return -1;
    });
    QCOMPARE(ShowModal(m_frm.get()), 2);
}

void TestBzPatternFrm::thumbnail()
{
    QImage row(112, 64, QImage::Format_ARGB32);
    // Grey rows let both the red frame and its absence be seen at the corners.
    row.fill(0xFF808080u);
    {
        QPainter p(&row);
        m_frm->ListboxDrawItem(p, 0, QRect(0, 0, 112, 64), true);
    }
    // Highlighted: the corner pixels are red with no green, which is the frame.
    QCOMPARE(qRed(row.pixel(0, 0)), 255);
    QCOMPARE(qGreen(row.pixel(0, 0)), 0);
    QCOMPARE(qRed(row.pixel(111, 63)), 255);
    // The hexagon's bounds start at the box's top-left, 60 pixels high.
    int minX = 999, minY = 999, maxY = -1, maxX = -1;
    for (int y = 1; y < 63; ++y)
        for (int x = 1; x < 111; ++x)
            if (Dark(row.pixel(x, y))) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    // The thumbnail is fitted to the box: the dark outline starts within a few pixels of its
    // top-left corner and is about 60 pixels high.
    QVERIFY2(minX >= 1 && minX <= 3, qPrintable(QString::number(minX)));
    QVERIFY2(minY >= 1 && minY <= 3, qPrintable(QString::number(minY)));
    QVERIFY2(maxY >= 60 && maxY <= 62, qPrintable(QString::number(maxY)));
    // Width by the hexagon's proportion: 405 / 350.7 of the height.
    QVERIFY2(std::abs((maxX - minX) - 60 * 405 / 350.7) <= 2, qPrintable(QString::number(maxX - minX)));
    // Not highlighted: no red frame.
    QImage plain(112, 64, QImage::Format_ARGB32);
    {
        QPainter p(&plain);
        m_frm->ListboxDrawItem(p, 0, QRect(0, 0, 112, 64), false);
    }
    // Not highlighted: the corner keeps the grey, whose green is 128.
    QVERIFY(qGreen(plain.pixel(0, 0)) > 100);
}

void TestBzPatternFrm::thumbnailOfFlatShape()
{
    // Both handles on the centre: the shape shrinks to a point.
    Press(427, 225);
    // The vertex is dragged to the centre and the curve handle is then put there too, so every
    // point sits on (225, 225) and the bounds have no height.
    Move(225, 225);
    Release(225, 225);
    m_frm->Pattern().DragHandle(225, 225, 1);
    m_frm->Redraw(true);
    QCOMPARE(m_frm->Pattern().GetBounds(0).Height, 0.0f);
    QImage row(112, 64, QImage::Format_ARGB32);
    {
        QPainter p(&row);
        m_frm->ListboxDrawItem(p, 0, QRect(0, 0, 112, 64), false);
    }
    const QRgb window = m_frm->palette().color(QPalette::Window).rgba();
    // Such a shape draws nothing in its row; every sampled pixel is the window colour.
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 112; x += 3)
            QCOMPARE(row.pixel(x, y), window);
    // The list also paints its own rows with the flat shape.
    m_frm->Listbox->viewport()->repaint();
}

// Builds the application and runs every private slot as a test, each between init and cleanup.
QTEST_MAIN(TestBzPatternFrm)
#include "tst_bzpatternfrm.moc"
