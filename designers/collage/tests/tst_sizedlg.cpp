// The collage size dialog: captions, the grid size from the two bars, the
// preview with its grid and background, the name check, Enter in the name,
// the help sound and the results of its buttons.

#include "platform/ui/kivo_colorpalette.h"
#include "designers/collage/uSizeDlg.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/bitmap/kivo_imageview.h"
#include "platform/ui/kivo_ui.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QtTest>

using namespace collage;

class TestSizeDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void captions();
    void startsAtFourByFour();
    void gridSize_data();
    void gridSize();
    void verticalBarTopIsSixRows();
    void preview_data();
    void preview();
    void paletteRedrawsPreview();
    void okNeedsName();
    void enterInNameIsSwallowed();
    void buttonsGiveResults_data();
    void buttonsGiveResults();
    void scriptedRun();
    void helpSound();
    void editorBuild();
    void swatchLeavesTheCaptionWhole_data();
    void swatchLeavesTheCaptionWhole();
};

void TestSizeDlg::initTestCase()
{
    // Enabled once for the run. scriptedRun resets the script itself just before queueing.
    UiScript::Enable();
}

void TestSizeDlg::captions()
{
    // Given the program folder, the dialog finds the button pictures, so the OK and Cancel icons
    // are not null; the tests that pass an empty QString never check icons.
    TSizeDlg dlg(nullptr, QStringLiteral(KIVO_PROGRAM_DIR));
    QCOMPARE(dlg.windowTitle(), rsSetTheSizeForTheNewMat);
    QCOMPARE(dlg.btnOK->text(), rsOK);
    QCOMPARE(dlg.btnCancel->text(), rsCancel);
    QCOMPARE(dlg.btnBgnd->text(), rsBackground);
    QCOMPARE(dlg.gb1->title(), QString(" 1. Set the number of grid squares "));
    QCOMPARE(dlg.gb2->title(), QString(" 2. Enter a name for the new mat "));
    QCOMPARE(dlg.font().family(), QString("Comic Sans MS"));
    QCOMPARE(dlg.font().pixelSize(), 16);
    QVERIFY(!dlg.btnOK->icon().isNull());
    QVERIFY(!dlg.btnCancel->icon().isNull());
}

void TestSizeDlg::startsAtFourByFour()
{
    TSizeDlg dlg(nullptr, QString());
    // Both bars run from 2 to 6 and start at 4, and the background starts white.
    for (QSlider *bar : {dlg.XHsb, dlg.YHsb}) {
        QCOMPARE(bar->minimum(), 2);
        QCOMPARE(bar->maximum(), 6);
        QCOMPARE(bar->value(), 4);
    }
    int cols = 0, rows = 0;
    dlg.GetGridSize(cols, rows);
    QCOMPARE(cols, 4);
    QCOMPARE(rows, 4);
    QCOMPARE(dlg.BackgroundColour(), 0xFFFFFFu);
}

void TestSizeDlg::gridSize_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    // The rows are 8 minus the vertical bar's value, its minimum plus maximum less the value: 2
    // gives 6, 6 gives 2, 5 gives 3 and 3 gives 5. The columns equal the horizontal bar's value.
    QTest::newRow("vertical bar at its top") << 4 << 2 << 4 << 6;
    QTest::newRow("vertical bar at its bottom") << 4 << 6 << 4 << 2;
    QTest::newRow("2 across") << 2 << 5 << 2 << 3;
    QTest::newRow("6 across") << 6 << 3 << 6 << 5;
}

void TestSizeDlg::gridSize()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, cols);
    QFETCH(int, rows);
    TSizeDlg dlg(nullptr, QString());
    dlg.XHsb->setValue(x);
    dlg.YHsb->setValue(y);
    int c = 0, r = 0;
    dlg.GetGridSize(c, r);
    QCOMPARE(c, cols);
    QCOMPARE(r, rows);
}

void TestSizeDlg::verticalBarTopIsSixRows()
{
    // The thumb at the top of the shown bar is the bar's minimum: moving the
    // thumb up adds rows.
    TSizeDlg dlg(nullptr, QString());
    dlg.show();
    // Shown and focused so that the keys reach the bar. Home sets the minimum 2, that is 6 rows,
    // and End sets the maximum 6, that is 2 rows.
    QVERIFY(dlg.YHsb->invertedAppearance());
    dlg.YHsb->setValue(4);
    dlg.YHsb->setFocus();
    QTest::keyClick(dlg.YHsb, Qt::Key_Home);
    int c = 0, r = 0;
    dlg.GetGridSize(c, r);
    QCOMPARE(r, 6);
    QTest::keyClick(dlg.YHsb, Qt::Key_End);
    dlg.GetGridSize(c, r);
    QCOMPARE(r, 2);
}

void TestSizeDlg::preview_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("4 x 4") << 4 << 4;
    QTest::newRow("6 x 6") << 6 << 2;
    QTest::newRow("2 x 3") << 2 << 5;
}

void TestSizeDlg::preview()
{
    QFETCH(int, x);
    QFETCH(int, y);
    TSizeDlg dlg(nullptr, QString());
    dlg.XHsb->setValue(x);
    dlg.YHsb->setValue(y);
    int cols = 0, rows = 0;
    dlg.GetGridSize(cols, rows);
    // 33 keeps the 6 × 6 grid at 6 × 33 + 1 = 199 pixels, inside the 201 square view. A 4 × 4
    // grid, for example, gives a 133 × 133 bitmap with black lines at 0, 33, 66, 99 and 132.
    const int cell = 33; // 200 div 6
    QCOMPARE(dlg.pic->size(), QSize(201, 201));
    const QImage &bmp = dlg.pic->Bitmap();
    QCOMPARE(bmp.size(), QSize(cols * cell + 1, rows * cell + 1));
    for (int i = 0; i <= cols; ++i)
        QCOMPARE(bmp.pixel(i * cell, 5), 0xFF000000u);
    for (int j = 0; j <= rows; ++j)
        QCOMPARE(bmp.pixel(5, j * cell), 0xFF000000u);
    // The centre of the first cell and the last pixel before the right and bottom lines both show
    // the white background.
    QCOMPARE(bmp.pixel(cell / 2, cell / 2), 0xFFFFFFFFu);
    QCOMPARE(bmp.pixel(cols * cell - 1, rows * cell - 1), 0xFFFFFFFFu);
    // Normal scale mode shows the bitmap unstretched, so the one-pixel lines stay one pixel.
    QCOMPARE(dlg.pic->ScaleMode(), TImageView::TScaleMode::Normal);
}

void TestSizeDlg::paletteRedrawsPreview()
{
    TSizeDlg dlg(nullptr, QString());
    dlg.show();
    // A click on a palette cell: pure red is the ninth cell.
    const int red = dlg.ColorPalette->IndexOf(0x0000FFu);
    QVERIFY(red >= 0);
    QTest::mouseClick(dlg.ColorPalette, Qt::LeftButton, {}, dlg.ColorPalette->CellRect(red).center());
    // Colours are kept with red in the low byte, so 0x0000FF is red, while the bitmap's ARGB pixel
    // is 0xFFFF0000. Pixel (0, 10) lies on the left grid line and stays black.
    QCOMPARE(dlg.BackgroundColour(), 0x0000FFu);
    QCOMPARE(dlg.pic->Bitmap().pixel(10, 10), 0xFFFF0000u);
    QCOMPARE(dlg.pic->Bitmap().pixel(0, 10), 0xFF000000u);
    // The caller's first colour also shows.
    dlg.ColorPalette->SetColor(0x00FF00u);
    QCOMPARE(dlg.pic->Bitmap().pixel(10, 10), 0xFF00FF00u);
    // The button shows the colour as a swatch.
    const QImage face = dlg.btnBgnd->grab().toImage();
    // In the button face the swatch starts at x 4, where its edge is black, and its inside at x 14
    // has the colour.
    QCOMPARE(face.pixel(14, 25), 0xFF00FF00u);
    QCOMPARE(QColor(face.pixel(4, 25)), QColor(Qt::black));
}

void TestSizeDlg::okNeedsName()
{
    TSizeDlg dlg(nullptr, QString());
    dlg.show();
    // OK follows the name: one letter enables it, and deleting that letter disables it again.
    QVERIFY(!dlg.btnOK->isEnabled());
    QTest::keyClicks(dlg.NameEdit, QStringLiteral("A"));
    QVERIFY(dlg.btnOK->isEnabled());
    QTest::keyClick(dlg.NameEdit, Qt::Key_Backspace);
    QVERIFY(!dlg.btnOK->isEnabled());
}

void TestSizeDlg::enterInNameIsSwallowed()
{
    TSizeDlg dlg(nullptr, QString());
    dlg.show();
    dlg.NameEdit->setFocus();
    QTest::keyClicks(dlg.NameEdit, QStringLiteral("Zoo"));
    // Neither Return nor Enter closes the dialog or changes the text; the result stays 0.
    QTest::keyClick(dlg.NameEdit, Qt::Key_Return);
    QTest::keyClick(dlg.NameEdit, Qt::Key_Enter);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), 0);
    QCOMPARE(dlg.NameEdit->text(), QString("Zoo"));
    QCOMPARE(dlg.MatName(), QString("Zoo"));
}

void TestSizeDlg::buttonsGiveResults_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    // A name is set first so that OK is enabled. OK gives 1 and Cancel gives 2, and either hides
    // the dialog.
    QTest::newRow("OK") << true << 1;
    QTest::newRow("Cancel") << false << 2;
}

void TestSizeDlg::buttonsGiveResults()
{
    QFETCH(bool, ok);
    QFETCH(int, result);
    TSizeDlg dlg(nullptr, QString());
    dlg.show();
    dlg.NameEdit->setText(QStringLiteral("Mat"));
    QTest::mouseClick(ok ? dlg.btnOK : dlg.btnCancel, Qt::LeftButton);
    QCOMPARE(dlg.result(), result);
    QVERIFY(!dlg.isVisible());
}

void TestSizeDlg::scriptedRun()
{
    // A caller's run: white first, then the user's choices.
    TSizeDlg dlg(nullptr, QString());
    dlg.ColorPalette->SetColor(0xFFFFFF);
    // The reset comes after SetColor and just before queueing, so the queued script is the only
    // one.
    UiScript::Reset();
    UiScript::QueueDialog([](QDialog *d) {
        auto *s = qobject_cast<TSizeDlg *>(d);
        s->XHsb->setValue(5);
        // The vertical value 3 gives 8 − 3 = 5 rows.
        s->YHsb->setValue(3);
        QTest::keyClicks(s->NameEdit, QStringLiteral("Farm"));
        QTest::mouseClick(s->btnOK, Qt::LeftButton);
        return -1;
    });
    QCOMPARE(ShowModal(&dlg), 1);
    int cols = 0, rows = 0;
    dlg.GetGridSize(cols, rows);
    QCOMPARE(cols, 5);
    QCOMPARE(rows, 5);
    QCOMPARE(dlg.MatName(), QString("Farm"));
}

void TestSizeDlg::helpSound()
{
    QStringList played;
    // The fourth argument plays a sound by name; the simulator build has a sound button that asks
    // for "set-grid.mp3".
    TSizeDlg dlg(nullptr, QString(), TBuild::Simulator, [&](const QString &name) { played << name; });
    QVERIFY(dlg.btnSound);
    QTest::mouseClick(dlg.btnSound, Qt::LeftButton);
    QCOMPARE(played, QStringList{"set-grid.mp3"});
}

void TestSizeDlg::editorBuild()
{
    TSizeDlg dlg(nullptr, QStringLiteral(KIVO_PROGRAM_DIR), TBuild::Editor);
    // The editor build has no sound button and no OK icon, even with the program folder given; it
    // uses Tahoma at 13 pixels and keeps the same title.
    QVERIFY(!dlg.btnSound);
    QCOMPARE(dlg.font().family(), QString("Tahoma"));
    QCOMPARE(dlg.font().pixelSize(), 13);
    QVERIFY(dlg.btnOK->icon().isNull());
    QCOMPARE(dlg.windowTitle(), rsSetTheSizeForTheNewMat);
}

// The swatch of the background button stands beside its caption, never over
// it: the caption's letters, seen on the screen with the swatch left out,
// leave the swatch's square empty, and the swatch shows there when drawn.
void TestSizeDlg::swatchLeavesTheCaptionWhole_data()
{
    QTest::addColumn<int>("build");
    QTest::newRow("simulator") << int(TBuild::Simulator);
    QTest::newRow("editor") << int(TBuild::Editor);
}

void TestSizeDlg::swatchLeavesTheCaptionWhole()
{
    QFETCH(int, build);
    // The build goes through the data table as an int and is turned back into TBuild here.
    TSizeDlg dlg(nullptr, QStringLiteral(KIVO_PROGRAM_DIR), TBuild(build));
    dlg.ColorPalette->SetColor(0x0000FFu);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    TSwatchButton *button = dlg.btnBgnd;
    // The button is repainted and then grabbed from the screen, so the image is what is actually
    // shown there.
    const auto screenShot = [&] {
        button->repaint();
        QCoreApplication::processEvents();
        const QPoint at = button->mapToGlobal(QPoint(0, 0));
        return button->screen()->grabWindow(0, at.x(), at.y(), button->width(), button->height()).toImage();
    };
    const QRect swatch(4, 15, 20, 20);
    // With OnDraw cleared, only the caption is painted; OnDraw is then put back to paint the
    // swatch.
    const auto draw = button->OnDraw;
    button->OnDraw = nullptr;
    const QImage caption = screenShot();
    button->OnDraw = draw;
    const QImage face = screenShot();
    QVERIFY(face.width() >= swatch.right() + 1 && face.height() >= swatch.bottom() + 1);
    QCOMPARE(face.pixel(swatch.center()), 0xFFFF0000u);
    int letters = 0, under = 0;
    // Pixels darker than gray 100 count as letters, and any of them inside the swatch's 20 pixel
    // square counts as a letter under the swatch.
    for (int y = 0; y < caption.height(); ++y)
        for (int x = 0; x < caption.width(); ++x)
            if (qGray(caption.pixel(x, y)) < 100) {
                ++letters;
                if (swatch.contains(x, y))
                    ++under;
            }
    QVERIFY(letters > 0);
    QCOMPARE(under, 0);
    // The whole caption fits: its width stands right of the swatch.
    const int advance = button->fontMetrics().horizontalAdvance(rsBackground);
    QVERIFY2(button->width() >= swatch.right() + 1 + advance,
             qPrintable(QStringLiteral("%1 < %2").arg(button->width()).arg(swatch.right() + 1 + advance)));
}

QTEST_MAIN(TestSizeDlg)
#include "tst_sizedlg.moc"
