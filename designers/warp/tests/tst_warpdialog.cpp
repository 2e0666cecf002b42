// The warp dialog driven through its controls and the mouse: its texts and
// layout, strokes on the view, the tools and the size bar, the brush outline,
// Reset, and what OK and Cancel hand back.

#include "designers/warp/uWarp.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/ui/kivo_ui.h"

#include <QEnterEvent>
#include <QGroupBox>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

// Red rises by 1 a column, green by 1 a row; blue 200.
QImage Ramp(int w = 256, int h = 256)
{
    // Pixels are set with qRgb, so alpha is always 255. Channels wrap every 256 pixels, so in a
    // 300-wide ramp column 260 has red 4. Tests can then read a pixel's source column and row back
    // from its red and green.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, 200));
    return img;
}

// Gives the bounding box of every pixel that differs between the two images, scanning the size of
// a. It is null when they match, so callers test isEmpty or isValid. b must be at least as large
// as a.
QRect Changed(const QImage &a, const QImage &b)
{
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

// A drag on the view with the left button, in steps of a few pixels.
void Drag(QWidget *view, QPoint from, QPoint to, int steps = 8)
{
    // Each move is interpolated from the start, and QPoint division rounds. With the default 8
    // steps from (100,128) to (140,128), the moves land 5 pixels apart at 105, 110, … 140. The
    // last move is exactly at the release point.
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(view, from + (to - from) * i / steps);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

// A click on a radio button's indicator.
void ClickItem(QWidget *item)
{
    // The click lands 8 pixels from the left edge at mid height. It hits the indicator rather than
    // the label, whatever the text width.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
}

void Enter(QWidget *w, QPoint at)
{
    // Builds the enter event with the local, window and global positions of the same point and
    // sends it directly. The view's enter handling then runs without moving the real cursor.
    QEnterEvent e{QPointF(at), QPointF(w->mapTo(w->window(), at)), QPointF(w->mapToGlobal(at))};
    QCoreApplication::sendEvent(w, &e);
}

void Leave(QWidget *w)
{
    // Pairs with Enter; sent directly so the view's leave handling runs at once.
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// QtTest runs each private slot as a test. init runs before every one, and a slot named with _data
// supplies the rows that its namesake fetches with QFETCH.
class TestWarpDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void creation();
    void layout();
    void strokeWithMouse();
    void movesWithoutButtonDoNotWarp();
    void otherButtonsDoNotStroke();
    void toolGroupSelectsTool_data();
    void toolGroupSelectsTool();
    void sizeBarChangesBrush();
    void outlineFollowsPointer();
    void viewShowsEveryStep_data();
    void viewShowsEveryStep();
    void resetButtonRestores();
    void okReturnsWarpedPicture();
    void edgeKeepsThePicture_data();
    void edgeKeepsThePicture();
    void cancelReturnsNothing_data();
    void cancelReturnsNothing();
    void smallPictureAtTopLeft();
    void largePictureKeepsItsSize();
    void emptyPicture();
};

void TestWarpDialog::initTestCase()
{
    // Runs once before the first test. The modal tests below rely on it, since they queue
    // callbacks through UiScript and expect ShowModal to run them.
    UiScript::Enable();
}

void TestWarpDialog::init()
{
    // Runs before each test. Callbacks queued or dialogs recorded by one test would otherwise
    // carry into the next, and okReturnsWarpedPicture expects exactly one recorded name.
    UiScript::Reset();
}

// Checks the defaults a new dialog starts from. The outline radius of 25 is half the brush size of
// 50. The view hides the system cursor because the outline stands in for it.
void TestWarpDialog::creation()
{
    const QImage pic = Ramp();
    auto dlg = TWarpFrm::CreateWithBitmap(nullptr, pic);
    QCOMPARE(dlg->windowTitle(), rsWarpThePicture);
    QCOMPARE(dlg->OkBtn->text(), rsOK);
    QCOMPARE(dlg->CancelBtn->text(), rsCancel);
    QCOMPARE(dlg->SpTBXButton1->text(), rsReset);
    QCOMPARE(dlg->SizeBar->toolTip(), rsSetBrushSize);
    const QString items[4] = {rsWarp, rsZoom, rsTwirlRight, rsTwirlLeft};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(dlg->ToolItem(i));
        QCOMPARE(dlg->ToolItem(i)->text(), items[i]);
        QCOMPARE(dlg->ToolItem(i)->parentWidget(), dlg->ToolGroup);
    }
    QCOMPARE(dlg->ToolIndex(), 0);
    QCOMPARE(dlg->SizeBar->minimum(), 10);
    QCOMPARE(dlg->SizeBar->maximum(), 200);
    QCOMPARE(dlg->SizeBar->value(), 50);
    QCOMPARE(dlg->Model().BrushSize(), 50);
    QCOMPARE(dlg->Model().Tool(), TWarpTool::Warp);
    QCOMPARE(dlg->ToolParameter(), 0.0f);
    QCOMPARE(dlg->Model().Brush().Pressure(), 0.5f);
    QCOMPARE(dlg->Model().Brush().Feather(), 0.12f);
    QCOMPARE(dlg->BrushOutline()->Radius(), 25);
    QVERIFY(!dlg->BrushOutline()->Visible());
    QCOMPARE(dlg->Bitmap(), pic);
    QCOMPARE(dlg->DstImg->cursor().shape(), Qt::BlankCursor);
}

void TestWarpDialog::layout()
{
    // Equal minimum and maximum sizes mean the dialog cannot be resized. QRect right and bottom
    // are inclusive, so a 445×325 dialog ends at 444 and 324. Cancel and OK split the toolbar's
    // contents width evenly, Cancel first.
    TWarpFrm dlg(nullptr, Ramp());
    QCOMPARE(dlg.size(), QSize(445, 325));
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    QCOMPARE(dlg.font().family(), QString("Comic Sans MS"));
    QCOMPARE(dlg.font().pixelSize(), 16);
    QCOMPARE(dlg.DstImg->size(), QSize(256, 256));
    QCOMPARE(dlg.DstImg->ScaleMode(), TImageView::TScaleMode::TopLeft);
    QCOMPARE(dlg.RightPanel->width(), 180);
    QCOMPARE(dlg.RightPanel->geometry().right(), 444);
    QVERIFY(dlg.DstImg->geometry().right() < dlg.RightPanel->x());
    const int half = dlg.BottomToolbar->contentsRect().width() / 2;
    QCOMPARE(dlg.CancelBtn->width(), half);
    QCOMPARE(dlg.OkBtn->width(), half);
    QCOMPARE(dlg.CancelBtn->x(), 0);
    QCOMPARE(dlg.OkBtn->x(), half);
    QCOMPARE(dlg.OkBtn->iconSize(), QSize(48, 48));
    QCOMPARE(dlg.SpTBXButton1->iconSize(), QSize(48, 48));
    QCOMPARE(dlg.BottomToolbar->geometry().bottom(), 324);
}

// The drag makes 8 moves of 5 pixels along row 128. With brush 50 each step's square reaches 25
// either side, so changes must fit in x 75–164 and y 103–152. The final check compares with a
// fresh ramp to show the dialog worked on its own copy.
void TestWarpDialog::strokeWithMouse()
{
    const QImage pic = Ramp();
    TWarpFrm dlg(nullptr, pic);
    dlg.show();
    Drag(dlg.DstImg, {100, 128}, {140, 128});
    QVERIFY(!dlg.Stroking());
    const QRect changed = Changed(dlg.Bitmap(), pic);
    QVERIFY(!changed.isEmpty());
    // Every step touched only its brush square, along the drag.
    QVERIFY(QRect(100 - 25, 128 - 25, 40 + 50, 50).contains(changed));
    // Dragging right pulls the picture along: under the end point the
    // colour comes from the left.
    QVERIFY(qRed(dlg.Bitmap().pixel(135, 128)) < 135);
    QCOMPARE(qGreen(dlg.Bitmap().pixel(135, 128)), 128);
    // The picture handed in is untouched.
    QCOMPARE(pic, Ramp());
}

// Twenty moves from x 60 to 193 with no button held. The second loop checks that releasing the
// button ends the stroke.
void TestWarpDialog::movesWithoutButtonDoNotWarp()
{
    const QImage pic = Ramp();
    TWarpFrm dlg(nullptr, pic);
    dlg.show();
    for (int x = 60; x < 200; x += 7)
        QTest::mouseMove(dlg.DstImg, {x, 100});
    QCOMPARE(dlg.Bitmap(), pic);
    // And after a stroke has ended, neither.
    Drag(dlg.DstImg, {100, 60}, {120, 60});
    const QImage after = dlg.Bitmap();
    for (int x = 60; x < 200; x += 7)
        QTest::mouseMove(dlg.DstImg, {x, 180});
    QCOMPARE(dlg.Bitmap(), after);
}

// Zoom is selected so that a stroke, had it started, would still be a tool that changes pixels.
// Right button press, move and release must leave the picture equal to the input.
void TestWarpDialog::otherButtonsDoNotStroke()
{
    const QImage pic = Ramp();
    TWarpFrm dlg(nullptr, pic);
    dlg.show();
    dlg.SetToolIndex(1);
    QTest::mousePress(dlg.DstImg, Qt::RightButton, {}, {128, 128});
    QVERIFY(!dlg.Stroking());
    QTest::mouseMove(dlg.DstImg, {130, 128});
    QTest::mouseRelease(dlg.DstImg, Qt::RightButton, {}, {130, 128});
    QCOMPARE(dlg.Bitmap(), pic);
}

void TestWarpDialog::toolGroupSelectsTool_data()
{
    // Each row pairs a tool item index with the parameter the dialog is expected to report for
    // that tool.
    QTest::addColumn<int>("item");
    QTest::addColumn<float>("parameter");
    QTest::newRow("Warp") << 0 << 0.0f;
    QTest::newRow("Zoom") << 1 << 0.8f;
    QTest::newRow("Twirl right") << 2 << 0.2f;
    QTest::newRow("Twirl left") << 3 << 0.2f;
}

// The test clicks another item first so that the click under test is a real change of selection.
// Item 1 is avoided for Zoom itself: for Warp the away click goes to 1, for Zoom to 2.
void TestWarpDialog::toolGroupSelectsTool()
{
    QFETCH(int, item);
    QFETCH(float, parameter);
    TWarpFrm dlg(nullptr, Ramp());
    dlg.show();
    // Away from the first item and back, by clicking.
    ClickItem(dlg.ToolItem(item == 1 ? 2 : 1));
    ClickItem(dlg.ToolItem(item));
    QCOMPARE(dlg.ToolIndex(), item);
    QCOMPARE(dlg.Model().Tool(), TWarpTool(item));
    QCOMPARE(dlg.ToolParameter(), parameter);
    // The brush vectors are those of the tool.
    TVectorMap expected;
    TGenericBrush brush;
    brush.SetPressure(0.5f);
    brush.SetFeather(0.12f);
    BuildBrushField(expected, 50, TWarpTool(item), brush);
    QCOMPARE(dlg.Model().BrushField().At(30, 20), expected.At(30, 20));
    QCOMPARE(dlg.Model().BrushField().At(12, 40), expected.At(12, 40));
}

// Size 21 gives radius 10 by integer halving. With the pointer not yet in the view, the outline is
// centred in the 256-pixel view at (128,128).
void TestWarpDialog::sizeBarChangesBrush()
{
    const QImage pic = Ramp();
    TWarpFrm dlg(nullptr, pic);
    dlg.show();
    dlg.SizeBar->setValue(21);
    QCOMPARE(dlg.Model().BrushSize(), 21);
    QCOMPARE(dlg.Model().Tool(), TWarpTool::Warp);
    QCOMPARE(dlg.BrushOutline()->Radius(), 10);
    QVERIFY(dlg.BrushOutline()->Visible());
    QCOMPARE(dlg.BrushOutline()->Center(), QPoint(128, 128));
    // The very next stroke uses the new size.
    QTest::mousePress(dlg.DstImg, Qt::LeftButton, {}, {60, 60});
    QTest::mouseMove(dlg.DstImg, {64, 60});
    QTest::mouseRelease(dlg.DstImg, Qt::LeftButton, {}, {64, 60});
    const QRect changed = Changed(dlg.Bitmap(), pic);
    QVERIFY(!changed.isEmpty());
    QVERIFY(QRect(54, 50, 21, 21).contains(changed));
    // By the keyboard too.
    dlg.SizeBar->setFocus();
    // One Right key is a single slider step: size 22, radius 11.
    QTest::keyClick(dlg.SizeBar, Qt::Key_Right);
    QCOMPARE(dlg.Model().BrushSize(), 22);
    QCOMPARE(dlg.BrushOutline()->Radius(), 11);
}

// With radius 25 around (100,90), points (125,90) and (100,65) lie on the circle and must differ
// in the view's buffer. The centre and (112,90), 12 pixels in, must match the picture.
void TestWarpDialog::outlineFollowsPointer()
{
    TWarpFrm dlg(nullptr, Ramp());
    dlg.show();
    Enter(dlg.DstImg, {40, 50});
    QVERIFY(dlg.BrushOutline()->Visible());
    QTest::mouseMove(dlg.DstImg, {100, 90});
    QCOMPARE(dlg.BrushOutline()->Center(), QPoint(100, 90));
    // The dashed circle is drawn over the picture, the centre is left clear.
    const QImage &buffer = dlg.DstImg->Buffer();
    QVERIFY(buffer.pixel(125, 90) != dlg.Bitmap().pixel(125, 90));
    QVERIFY(buffer.pixel(100, 65) != dlg.Bitmap().pixel(100, 65));
    QCOMPARE(buffer.pixel(100, 90), dlg.Bitmap().pixel(100, 90));
    QCOMPARE(buffer.pixel(112, 90), dlg.Bitmap().pixel(112, 90));
    Leave(dlg.DstImg);
    QVERIFY(!dlg.BrushOutline()->Visible());
    // After Leave the outline is no longer drawn, so the point on the circle shows the picture
    // again.
    QCOMPARE(dlg.DstImg->Buffer().pixel(125, 90), dlg.Bitmap().pixel(125, 90));
    // The outline only shows the brush; the picture stays as it was.
    QCOMPARE(dlg.Bitmap(), Ramp());
}

void TestWarpDialog::viewShowsEveryStep_data()
{
    // Rows cover a normal brush, a brush of 200 almost as wide as the view, and one dragged from
    // inside the picture across its left edge to negative x.
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("brush 50 in the middle") << 50 << QPoint(100, 128) << QPoint(150, 110);
    QTest::newRow("brush 200") << 200 << QPoint(120, 120) << QPoint(140, 150);
    QTest::newRow("brush 30 over the edge") << 30 << QPoint(5, 250) << QPoint(-20, 200);
}

// Each mouse move redraws only the brush square of the view; what it shows is
// what composing the whole view again shows.
void TestWarpDialog::viewShowsEveryStep()
{
    QFETCH(int, size);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    // The size is set before show and the pointer entered first, so the outline is part of every
    // buffer compared.
    TWarpFrm dlg(nullptr, Ramp());
    dlg.SizeBar->setValue(size);
    dlg.show();
    Enter(dlg.DstImg, from);
    QTest::mousePress(dlg.DstImg, Qt::LeftButton, {}, from);
    QImage before = dlg.DstImg->Buffer().copy();
    for (int i = 1; i <= 6; ++i) {
        QTest::mouseMove(dlg.DstImg, from + (to - from) * i / 6);
        const QImage shown = dlg.DstImg->Buffer().copy();
        // Forces a full recompose of the view. The partial update after a move must give the same
        // pixels as a full redraw, outline included. The first move must also change what is
        // shown.
        dlg.DstImg->Changed();
        QCOMPARE(shown, dlg.DstImg->Buffer());
        if (i == 1)
            QVERIFY(shown != before);
        before = shown;
    }
    QTest::mouseRelease(dlg.DstImg, Qt::LeftButton, {}, to);
    // isValid holds only if at least one picture pixel changed.
    QVERIFY(Changed(dlg.Bitmap(), Ramp()).isValid());
}

void TestWarpDialog::resetButtonRestores()
{
    const QImage pic = Ramp();
    TWarpFrm dlg(nullptr, pic);
    dlg.show();
    // Each tool strokes its own spot, 30 pixels further right each time, so all four leave marks
    // before Reset.
    for (int item = 0; item < 4; ++item) {
        ClickItem(dlg.ToolItem(item));
        Drag(dlg.DstImg, {60 + 30 * item, 80}, {90 + 30 * item, 150});
    }
    dlg.SizeBar->setValue(80);
    QVERIFY(dlg.Bitmap() != pic);
    // Reset restores the picture but keeps the tool (Twirl left, index 3) and the size of 80.
    QTest::mouseClick(dlg.SpTBXButton1, Qt::LeftButton);
    QCOMPARE(dlg.Bitmap(), pic);
    QCOMPARE(dlg.ToolIndex(), 3);
    QCOMPARE(dlg.Model().BrushSize(), 80);
    // And strokes start afresh.
    Drag(dlg.DstImg, {127, 128}, {128, 128}, 1);
    QVERIFY(dlg.Bitmap() != pic);
}

void TestWarpDialog::okReturnsWarpedPicture()
{
    const QImage pic = Ramp();
    auto dlg = TWarpFrm::CreateWithBitmap(nullptr, pic);
    // The callback fills seen by reference. A non-TWarpFrm dialog makes it return 2 without
    // clicking OK, so the result-code check fails.
    QImage seen;
    UiScript::QueueDialog([&](QDialog *d) {
        auto *w = qobject_cast<TWarpFrm *>(d);
        if (!w)
            return 2;
        ClickItem(w->ToolItem(1));
        // Zoom with a 4-pixel drag, then the bitmap is captured just before OK so the returned
        // result can be compared to it.
        Drag(w->DstImg, {128, 128}, {132, 128}, 4);
        seen = w->Bitmap();
        w->OkBtn->click();
        return -1;
    });
    // 1 is the OK result; cancelReturnsNothing expects 2.
    QCOMPARE(ShowModal(dlg.get()), 1);
    QCOMPARE(UiScript::Dialogs(), QStringList({"TWarpFrm"}));
    const QImage result = dlg->ResultBitmap();
    QCOMPARE(result.size(), pic.size());
    QCOMPARE(result, seen);
    QVERIFY(result != pic);
    QCOMPARE(pic, Ramp());
}

void TestWarpDialog::edgeKeepsThePicture_data()
{
    QTest::addColumn<bool>("stroke");
    QTest::newRow("untouched") << false;
    QTest::newRow("zoomed at the corner") << true;
}

// The picture's edge pixels come out as they went in, and where the brush
// reaches them they are still taken from the picture: opaque.
void TestWarpDialog::edgeKeepsThePicture()
{
    QFETCH(bool, stroke);
    const QImage pic = Ramp(100, 80);
    auto dlg = TWarpFrm::CreateWithBitmap(nullptr, pic);
    // stroke is captured by value, as the lambda is queued for later.
    UiScript::QueueDialog([stroke](QDialog *d) {
        auto *w = static_cast<TWarpFrm *>(d);
        if (stroke) {
            // Zoom steps with the brush square over the top-left corner.
            ClickItem(w->ToolItem(1));
            Drag(w->DstImg, {10, 10}, {16, 10}, 6);
        }
        QTest::mouseClick(w->OkBtn, Qt::LeftButton);
        return -1;
    });
    QCOMPARE(ShowModal(dlg.get()), 1);
    const QImage result = dlg->ResultBitmap();
    QCOMPARE(result.size(), pic.size());
    // The brush squares of the steps: 50 pixels from (11 - 25, 10 - 25) to
    // (16 - 25, 10 - 25).
    const QRect brushed = stroke ? QRect(-14, -15, 55, 50) : QRect();
    int moved = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            const QRgb got = result.pixel(x, y), was = pic.pixel(x, y);
            const bool edge = x == 0 || y == 0 || x == 99 || y == 79;
            if (brushed.contains(x, y)) {
                if (edge) {
                    QVERIFY2(qAlpha(got) == 255, qPrintable(QString("%1, %2: %3").arg(x).arg(y).arg(got, 8, 16)));
                    moved += got != was;
                }
                continue;
            }
            QCOMPARE(got, was);
        }
    QCOMPARE(moved > 0, stroke);
}

void TestWarpDialog::cancelReturnsNothing_data()
{
    // The three rows close the dialog by the Cancel button, the Escape key, and closing the
    // window.
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("closing the window") << 2;
}

void TestWarpDialog::cancelReturnsNothing()
{
    QFETCH(int, how);
    // The canvas is non-const and compared with a deep copy afterwards. The drag before closing
    // must not reach the caller's image.
    QImage canvas = Ramp();
    const QImage before = canvas.copy();
    auto dlg = TWarpFrm::CreateWithBitmap(nullptr, canvas);
    UiScript::QueueDialog([&](QDialog *d) {
        auto *w = static_cast<TWarpFrm *>(d);
        Drag(w->DstImg, {60, 60}, {200, 180});
        if (how == 0)
            QTest::mouseClick(w->CancelBtn, Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->close();
        return -1;
    });
    // 2 is the cancel result, and no picture is handed back.
    QCOMPARE(ShowModal(dlg.get()), 2);
    QVERIFY(dlg->ResultBitmap().isNull());
    QCOMPARE(canvas, before);
}

void TestWarpDialog::smallPictureAtTopLeft()
{
    const QImage pic = Ramp(100, 80);
    TWarpFrm dlg(nullptr, pic);
    dlg.show();
    QCOMPARE(dlg.Bitmap().size(), QSize(100, 80));
    // A 100×80 picture is drawn at the view's top-left, so picture and view coordinates match.
    QCOMPARE(dlg.DstImg->BitmapToControl(QPointF(0, 0)), QPointF(0, 0));
    // Size 20 gives radius 10. Only the move to (50,40) warps, so changes fit in x 40–59 and y
    // 30–49.
    dlg.SizeBar->setValue(20);
    QTest::mousePress(dlg.DstImg, Qt::LeftButton, {}, {46, 40});
    QTest::mouseMove(dlg.DstImg, {50, 40});
    QTest::mouseRelease(dlg.DstImg, Qt::LeftButton, {}, {50, 40});
    const QRect changed = Changed(dlg.Bitmap(), pic);
    QVERIFY(!changed.isEmpty());
    QVERIFY(QRect(40, 30, 20, 20).contains(changed));
    // Past the picture, in the view's empty part, nothing happens.
    const QImage before = dlg.Bitmap();
    // (200,200) to (240,240) lies wholly past the 100×80 picture, even with the brush reach.
    Drag(dlg.DstImg, {200, 200}, {240, 240});
    QCOMPARE(dlg.Bitmap(), before);
    QCOMPARE(dlg.Bitmap().size(), QSize(100, 80));
}

void TestWarpDialog::largePictureKeepsItsSize()
{
    // At 300×290 the picture is larger than the 256-pixel view, and warping must not crop or
    // resize it. Changes fit within 175–274 on both axes.
    const QImage pic = Ramp(300, 290);
    TWarpFrm dlg(nullptr, pic);
    dlg.show();
    Drag(dlg.DstImg, {200, 200}, {250, 250});
    QCOMPARE(dlg.Bitmap().size(), QSize(300, 290));
    QVERIFY(QRect(200 - 25, 200 - 25, 100, 100).contains(Changed(dlg.Bitmap(), pic)));
}

void TestWarpDialog::emptyPicture()
{
    // A null picture must survive enter, a drag, a size change, Reset and OK. OK still gives
    // result 1 with a null picture.
    TWarpFrm dlg(nullptr, QImage());
    dlg.show();
    Enter(dlg.DstImg, {10, 10});
    Drag(dlg.DstImg, {100, 100}, {150, 150});
    dlg.SizeBar->setValue(100);
    QTest::mouseClick(dlg.SpTBXButton1, Qt::LeftButton);
    QVERIFY(dlg.Bitmap().isNull());
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
    QCOMPARE(dlg.result(), 1);
    QVERIFY(dlg.ResultBitmap().isNull());
}

// Supplies main, creating the application and running the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestWarpDialog)
#include "tst_warpdialog.moc"
