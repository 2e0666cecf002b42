// The collage mat maker driven through its controls and the mouse: new and
// opened pictures, fitting the view, the grid, selecting, Ctrl-drag swaps,
// copy and paste by buttons and keys, colour fills, clearing, pictures
// through the open-picture and crop dialogs, texts through the text dialog,
// the help sound and the failure paths. Pixels of the result are checked.

#include "platform/ui/kivo_colorpalette.h"
#include "designers/collage/uAddText.h"
#include "designers/collage/uCollageMain.h"
#include "designers/collage/uLoadPicture.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uKVStream.h"
#include "common/dialogs/uSharedDialogs.h"
#include "platform/ui/kivo_ui.h"

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QStandardPaths>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace collage;

namespace {

// Every pixel different, so copies show where they came from.
QImage Pattern(int w, int h)
{
    // Pixel (x, y) gets red x % 256, green y % 256 and a blue part from the 256-pixel blocks, so
    // (300, 10) becomes qRgb(44, 10, 40); in a 1000 × 800 picture no two pixels share a colour,
    // and a wrong copy or shift shows up in a pixel comparison.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40 + (y / 256) * 7));
    return img;
}

// Every pixel of the rectangle is the colour.
bool AllOf(const QImage &img, const QRect &r, QRgb colour)
{
    // Both edges are inclusive because QRect::bottom() and right() name the last row and column.
    // The first pixel that differs ends the scan with false.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) != colour)
                return false;
    return true;
}

// The centre of square (c, r) in view coordinates.
QPoint Centre(const TCollageMainFrm &w, int c, int r)
{
    // The square size is in picture pixels and ViewScale turns it into view pixels. With
    // SquareSize 512 and ViewScale 0.25 the cell is 128, so square (1, 1) has its centre at (192,
    // 192).
    const double cell = w.SquareSize * double(w.ViewScale);
    return QPoint(int((c + 0.5) * cell), int((r + 0.5) * cell));
}

// Clicks the centre of the palette cell that holds the colour. The colour must be one of the
// palette's own cells, or IndexOf gives a negative index and the check fails.
void ClickCell(TColorPalette *palette, uint32_t colour)
{
    // Colours here are given in blue-green-red order, as the fills below show: 0x0000FF paints
    // 0xFFFF0000 into the picture.
    const int i = palette->IndexOf(colour);
    QVERIFY(i >= 0);
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->CellRect(i).center());
}

// Scripts the open-picture dialog to choose the file.
void QueueOpenPicture(const QString &file)
{
    // The callback gets whichever dialog opens next. Any dialog that is not a file dialog is
    // closed with 2, the cancel result, so the test fails visibly instead of picking a file in the
    // wrong place.
    UiScript::QueueDialog([file](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd)
            return 2;
        // Returning 1 after selecting the file accepts the dialog as if Open were pressed.
        fd->selectFile(file);
        return 1;
    });
}

// Scripts the crop dialog: move the frame by dx view pixels, Crop, then OK
// (or Cancel).
void QueueCrop(double dx, bool ok)
{
    // The callback drives the crop dialog's own buttons and returns -1 rather than a result code,
    // so the dialog closes through OkBtn or CancelBtn as it would for a user.
    UiScript::QueueDialog([dx, ok](QDialog *d) {
        auto *crop = qobject_cast<TLoadPicFrm *>(d);
        if (!crop)
            return 2;
        // With no shift the frame stays where the dialog first placed it. The move is proposed
        // through the band in dsMove mode, so it goes through the same path as a mouse drag of the
        // frame.
        if (dx != 0)
            crop->Band()->ProposeLocation(crop->Band()->Location().translated(dx, 0), TBandLayer::dsMove);
        // Crop runs before OK or Cancel, so the cancelled case covers backing out after a crop has
        // already been made.
        QTest::mouseClick(crop->CropBtn, Qt::LeftButton);
        QTest::mouseClick(ok ? crop->OkBtn : crop->CancelBtn, Qt::LeftButton);
        return -1;
    });
}

} // namespace

// Each slot builds its own collage window, so no window state carries over from one test to the
// next. The scripted dialogs and messages are cleared before each test in init().
class TestCollageMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void captions();
    void newCollage_data();
    void newCollage();
    void openPicture_data();
    void openPicture();
    void openPictureKeepsExtraPixels();
    void openPictureFailures_data();
    void openPictureFailures();
    void fitView_data();
    void fitView();
    void gridOnScreenOnly();
    void pressSelects_data();
    void pressSelects();
    void ctrlDragSwaps();
    void ctrlDragOntoItself();
    void ctrlDragReleasedOutside();
    void releaseWithoutCtrlPressDoesNotSwap();
    void copyPasteButtons();
    void copyPasteKeys();
    void pasteWithNothingCopied();
    void copyMarkNamesAPosition();
    void colourFillFromPalettes_data();
    void colourFillFromPalettes();
    void moreColours();
    void moreColoursCancel();
    void clearSquareKeepsTextSettings();
    void pictureIntoSquare();
    void pictureCancelled_data();
    void pictureCancelled();
    void unreadablePicture();
    void openPictureDialogShared();
    void colourDialogShared();
    void textIntoSquare();
    void textCancelled();
    void textAfterFillUsesArial();
    void popupPasteState();
    void applyAndCancel_data();
    void applyAndCancel();
    void helpSound();
    void editorBuild();

private:
    // Gives the path of a file in the temporary folder that initTestCase fills with test pictures.
    QString File(const QString &name) const { return m_dir.filePath(name); }
    // Passed to every window that is built here.
    QString m_program = QStringLiteral(KIVO_PROGRAM_DIR);
    // Holds the generated pictures for the whole run. QTemporaryDir deletes the folder when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

void TestCollageMain::initTestCase()
{
    // Maps the requested families to fonts that may be installed on the test machine. QFont still
    // reports the requested family, which the captions check relies on.
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QVERIFY(m_dir.isValid());
    // 1000 × 750 splits into whole 250-pixel squares as 4 × 3. 1000 × 800 leaves 50 rows below
    // that grid. The 3 × 3 picture is too small for any grid used here.
    QVERIFY(Pattern(1000, 750).save(File("p1000x750.png")));
    QVERIFY(Pattern(1000, 800).save(File("p1000x800.png")));
    QVERIFY(Pattern(3, 3).save(File("tiny.png")));
    // Left half red, right half blue: a crop shows which part it took.
    QImage halves(800, 600, QImage::Format_ARGB32);
    // QImage::fill and setPixel take 0xAARRGGBB here, so the left half is red and the right half
    // is blue.
    halves.fill(0xFFFF0000u);
    for (int y = 0; y < 600; ++y)
        for (int x = 400; x < 800; ++x)
            halves.setPixel(x, y, 0xFF0000FFu);
    QVERIFY(halves.save(File("halves.png")));
    QFile broken(File("broken.jpg"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Two JPEG start bytes followed by text, so the file exists and has a picture name but holds
    // no picture.
    broken.write("\xFF\xD8 not a picture");
    broken.close();
    // From here on, modal dialogs and message boxes are routed to the queued scripts instead of
    // waiting for a user.
    UiScript::Enable();
}

void TestCollageMain::init()
{
    // Empties the queues and records left by the previous test, so Dialogs(), Messages() and
    // Pending() count only this test's activity.
    UiScript::Reset();
}

void TestCollageMain::captions()
{
    // Only the constructor runs here. The caption checks need no collage to be set up.
    TCollageMainFrm w(nullptr, m_program);
    QCOMPARE(w.windowTitle(), rsCollageMatMaker);
    QCOMPARE(w.AddImage->text(), rsChooseAPictureForThisSquare);
    QCOMPARE(w.btnAddImage->toolTip(), rsChooseAPictureForTheSelectedSquare);
    QCOMPARE(w.FillColor->title(), rsSquareColour);
    QCOMPARE(w.btnFillColor->toolTip(), rsSquareColour);
    QCOMPARE(w.MoreColors->text(), rsMoreColours);
    QCOMPARE(w.MoreColors2->text(), rsMoreColours);
    QCOMPARE(w.CopySquare->text(), rsCopySquare);
    QCOMPARE(w.btnCopy->toolTip(), rsCopySelectedSquare);
    QCOMPARE(w.PasteSquare->text(), rsPasteSquare);
    QCOMPARE(w.btnPaste->toolTip(), rsPasteIntoSelectedSquare);
    QCOMPARE(w.ClearSquare->text(), rsClearSquare);
    QCOMPARE(w.btnClear->toolTip(), rsClearSelectedSquare);
    QCOMPARE(w.AddText->text(), rsAddOrEditText);
    QCOMPARE(w.btnAddText->toolTip(), rsAddOrEditTextInSelectedSquare);
    QCOMPARE(w.CollagePic->toolTip(), rsClickToSelectASquareControlClickToDragASquare);
    QCOMPARE(w.btnOK->text(), rsApply);
    QCOMPARE(w.btnCancel->text(), rsCancel);
    QCOMPARE(w.BottomToolbar->font().family(), QString("Comic Sans MS"));
    // Every toolbar button must have an icon. The button's object name is printed so that a
    // failure names the button.
    for (QToolButton *b : {w.btnAddImage, w.btnAddText, w.btnFillColor, w.btnCopy, w.btnPaste, w.btnClear,
                           w.btnSound, w.btnOK, w.btnCancel})
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
    // The pop-up menu in order, with the colour submenu.
    QStringList items;
    // Separators are written as "-", so the comparison checks their position as well as the order
    // of the item texts.
    for (QAction *a : w.PicPopup->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{rsChooseAPictureForThisSquare, rsSquareColour, rsCopySquare, rsPasteSquare,
                                 rsAddOrEditText, QStringLiteral("-"), rsClearSquare}));
    // The colour submenu has its own "More colours" action, separate from the toolbar's
    // MoreColors.
    QVERIFY(w.FillColor->actions().contains(w.MoreColors2));
    QVERIFY(w.minimumSize().width() >= 500 && w.minimumSize().height() >= 500);
}

void TestCollageMain::newCollage_data()
{
    // cols and rows are the grid size, colour is the blue-green-red input, size is the expected
    // picture size, and argb is the pixel value expected in the picture.
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<uint>("argb");
    QTest::newRow("2 x 2 white") << 2 << 2 << 0xFFFFFFu << QSize(1024, 1024) << 0xFFFFFFFFu;
    // 0x0000FF in blue-green-red order is red, so every pixel must be 0xFFFF0000.
    QTest::newRow("6 x 6 red") << 6 << 6 << 0x0000FFu << QSize(3072, 3072) << 0xFFFF0000u;
    // Five columns and three rows of 512-pixel squares make 2560 × 1536. The bytes of 0xFFCC99
    // come back reversed as 0xFF99CCFF.
    QTest::newRow("5 x 3 light blue") << 5 << 3 << 0xFFCC99u << QSize(2560, 1536) << 0xFF99CCFFu;
}

void TestCollageMain::newCollage()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(uint, colour);
    QFETCH(QSize, size);
    QFETCH(uint, argb);
    TCollageMainFrm w(nullptr, m_program);
    // A new collage always uses 512-pixel squares, so the expected size is cols × 512 by rows ×
    // 512.
    w.SetupNew(cols, rows, colour);
    QCOMPARE(w.Bitmap().size(), size);
    QVERIFY(AllOf(w.Bitmap(), w.Bitmap().rect(), argb));
    QCOMPARE(w.SquareSize, 512);
    QCOMPARE(w.BackgroundColor, QRgb(argb));
    QCOMPARE(w.CollageModel->Count(), cols * rows);
    // The starting font size is a tenth of the square size: 512 / 10 truncates to 51.
    QCOMPARE(w.CollageModel->GetSquare(0)->FontSize, 51);
    QCOMPARE(w.SelCol, 0);
    QCOMPARE(w.SelRow, 0);
    // CopyCol −1 means nothing has been copied yet, which is why Paste starts disabled.
    QCOMPARE(w.CopyCol, -1);
    QVERIFY(!w.btnPaste->isEnabled());
    QVERIFY(w.GridLayer);
}

void TestCollageMain::openPicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("squareSize");
    // The expected square sizes match the smaller of width / cols and height / rows.
    QTest::newRow("1000 x 750 as 4 x 3") << "p1000x750.png" << 4 << 3 << 250;
    // For this row, 1000 / 4 = 250 and 800 / 3 = 266, so 250 is expected and the bottom 50 rows
    // fall outside the grid.
    QTest::newRow("1000 x 800 as 4 x 3") << "p1000x800.png" << 4 << 3 << 250;
    QTest::newRow("1000 x 750 as 3 x 3") << "p1000x750.png" << 3 << 3 << 250;
    // 1000 / 8 and 750 / 6 are both 125.
    QTest::newRow("1000 x 750 as 8 x 6") << "p1000x750.png" << 8 << 6 << 125;
}

void TestCollageMain::openPicture()
{
    QFETCH(QString, file);
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, squareSize);
    TCollageMainFrm w(nullptr, m_program);
    // The opened picture's pixels become the collage itself, but the squares are new records with
    // no picture or text.
    w.SetupFromFile(cols, rows, File(file));
    QVERIFY(w.IsSetUp());
    QCOMPARE(w.SquareSize, squareSize);
    // The pixels stay; the squares start fresh.
    QCOMPARE(w.Bitmap(), QImage(File(file)).convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(w.CollageModel->Count(), cols * rows);
    for (const auto &s : w.CollageModel->Squares) {
        QVERIFY(s->PictureName.isEmpty());
        QVERIFY(s->Text.isEmpty());
        // As with new collages, the font size is a tenth of the square size, for example 250 / 10
        // = 25.
        QCOMPARE(s->FontSize, squareSize / 10);
    }
    // An opened picture always has a white background, which Clear paints back into a square.
    QCOMPARE(w.BackgroundColor, 0xFFFFFFFFu);
}

void TestCollageMain::openPictureKeepsExtraPixels()
{
    const QImage original = QImage(File("p1000x800.png")).convertToFormat(QImage::Format_ARGB32);
    TCollageMainFrm w(nullptr, m_program);
    // A fixed size makes the view scale, and with it the click position, predictable.
    w.resize(700, 700);
    w.SetupFromFile(4, 3, File("p1000x800.png"));
    w.show();
    // Fill and clear the bottom-right square: the rows below the grid stay.
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 3, 2));
    QCOMPARE(QPoint(w.SelCol, w.SelRow), QPoint(3, 2));
    ClickCell(w.ColorPalette2, 0xFF0000u);
    QVERIFY(AllOf(w.Bitmap(), QRect(750, 500, 250, 250), 0xFF0000FFu));
    // Rows 750–799 lie below the 4 × 3 grid. They must match the original picture after a fill,
    // after a clear, and in the saved size.
    QCOMPARE(w.Bitmap().copy(0, 750, 1000, 50), original.copy(0, 750, 1000, 50));
    QTest::mouseClick(w.btnClear, Qt::LeftButton);
    QVERIFY(AllOf(w.Bitmap(), QRect(750, 500, 250, 250), 0xFFFFFFFFu));
    QCOMPARE(w.Bitmap().copy(0, 750, 1000, 50), original.copy(0, 750, 1000, 50));
    QCOMPARE(w.Bitmap().size(), QSize(1000, 800));
    // The view shows the grid only: the panel is three squares high.
    QCOMPARE(w.PicPanel->height(), int(std::nearbyint(3 * 250 * double(w.ViewScale))));
}

void TestCollageMain::openPictureFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cols");
    // Each failure row throws EReadError: a missing file, a file that is not a picture, a picture
    // smaller than the grid, and a grid with no columns.
    QTest::newRow("missing") << "missing.jpg" << 4;
    QTest::newRow("not a picture") << "broken.jpg" << 4;
    QTest::newRow("smaller than the grid") << "tiny.png" << 4;
    QTest::newRow("no columns") << "p1000x750.png" << 0;
}

void TestCollageMain::openPictureFailures()
{
    QFETCH(QString, file);
    QFETCH(int, cols);
    TCollageMainFrm w(nullptr, m_program);
    // After a failed setup the window must not count as set up, and the checks below confirm that
    // nothing in it responds.
    QVERIFY_THROWS_EXCEPTION(EReadError, w.SetupFromFile(cols, 3, File(file)));
    QVERIFY(!w.IsSetUp());
    // The window is unusable but safe: nothing acts, Apply gives Cancel.
    w.show();
    // A click on the view, Copy and Add Text must open no dialogs, and Apply must close the window
    // with result 2, the Cancel result.
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(w.btnCopy, Qt::LeftButton);
    QTest::mouseClick(w.btnAddText, Qt::LeftButton);
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    QCOMPARE(w.result(), 2);
    QCOMPARE(UiScript::Dialogs(), QStringList());
}

void TestCollageMain::fitView_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("window");
    // The window sizes are chosen so that each row exercises one branch of the fit: width decides,
    // height decides, or a square grid.
    QTest::newRow("square grid") << 4 << 4 << QSize(700, 800);
    QTest::newRow("wide grid, width decides") << 6 << 2 << QSize(700, 700);
    QTest::newRow("tall grid, height decides") << 2 << 6 << QSize(800, 600);
}

void TestCollageMain::fitView()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(QSize, window);
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(cols, rows, 0xFFFFFF);
    w.resize(window);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The grey panel keeps a 4-pixel margin on each side, hence minus 8.
    const int pw = w.Panel->width() - 8, ph = w.Panel->height() - 8;
    // The test repeats the fit itself. It first sizes cells from the width; if the grid would then
    // be taller than the panel, it sizes them from the height. For example, pw 600 and ph 400 with
    // 2 × 6 squares give cell 300 and H 1800, so the height decides: cell 400 / 6 ≈ 66.7, H 400, W
    // 133.
    float cell = float(pw) / float(cols);
    int W = int(std::nearbyint(cols * cell)), H = int(std::nearbyint(rows * cell));
    if (ph < H) {
        cell = float(ph) / float(rows);
        H = ph;
        W = int(std::nearbyint(cols * cell));
    }
    // The comparison is exact between floats, so the test has to repeat the window's float
    // arithmetic step for step.
    QCOMPARE(w.ViewScale, cell / 512.0f);
    QCOMPARE(w.PicPanel->size(), QSize(W, H));
    QVERIFY(W <= pw && H <= ph);
    // Centred in the grey panel.
    QVERIFY(std::abs((w.PicPanel->x() - 4) - (pw - W) / 2) <= 1);
    QVERIFY(std::abs((w.PicPanel->y() - 4) - (ph - H) / 2) <= 1);
    // A resize fits the view again.
    const float before = w.ViewScale;
    w.resize(window + QSize(200, 200));
    // QTRY_VERIFY waits for the resize event to be handled before the new scale is read.
    QTRY_VERIFY(w.ViewScale > before);
}

void TestCollageMain::gridOnScreenOnly()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.resize(600, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Buffer() is what the view draws, grid and frame included, as opposed to Bitmap(), the
    // collage picture itself.
    const QImage screen = w.CollagePic->Buffer();
    const double c = 512 * double(w.ViewScale);
    // mid is where square 0 ends and square 1 begins, in view pixels.
    const int mid = int(std::nearbyint(c));
    // Grid lines in the grid colour across the view, inside a white square.
    QCOMPARE(screen.pixel(mid + mid / 2, mid), 0xFF3F3F3Fu);
    QCOMPARE(screen.pixel(mid, mid + mid / 2), 0xFF3F3F3Fu);
    QCOMPARE(screen.pixel(mid + mid / 2, mid + mid / 2), 0xFFFFFFFFu);
    // The selected top-left square is framed twice in black.
    QCOMPARE(screen.pixel(mid / 2, 0), 0xFF000000u);
    QCOMPARE(screen.pixel(mid / 2, 1), 0xFF000000u);
    QCOMPARE(screen.pixel(mid / 2, mid - 1), 0xFF000000u);
    QCOMPARE(screen.pixel(mid / 2, mid - 2), 0xFF000000u);
    QCOMPARE(screen.pixel(mid / 2, 2), 0xFFFFFFFFu);
    // Selecting another square moves the frame; the picture never gets lines.
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 1, 1));
    const QImage after = w.CollagePic->Buffer();
    // After square (1, 1) is selected, the old frame is gone and the new top edge is at mid and
    // mid + 1.
    QCOMPARE(after.pixel(mid / 2, 1), 0xFFFFFFFFu);
    QCOMPARE(after.pixel(mid + mid / 2, mid + 1), 0xFF000000u);
    // The grid and frame exist only on screen; the collage pixels stay all white.
    QVERIFY(AllOf(w.Bitmap(), w.Bitmap().rect(), 0xFFFFFFFFu));
}

void TestCollageMain::pressSelects_data()
{
    // Positions are in square units and are multiplied by the cell size in view pixels.
    QTest::addColumn<QPointF>("at"); // in squares
    QTest::addColumn<QPoint>("square");
    QTest::newRow("top left") << QPointF(0.1, 0.1) << QPoint(0, 0);
    QTest::newRow("(2, 1)") << QPointF(2.5, 1.2) << QPoint(2, 1);
    QTest::newRow("bottom right") << QPointF(3.99, 2.99) << QPoint(3, 2);
    // A press past the right and bottom of the grid clamps to the last column and row.
    QTest::newRow("beside the grid takes the last square") << QPointF(4.3, 3.5) << QPoint(3, 2);
}

void TestCollageMain::pressSelects()
{
    QFETCH(QPointF, at);
    QFETCH(QPoint, square);
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(4, 3, 0xFFFFFF);
    w.show();
    const double cell = 512 * double(w.ViewScale);
    // A press alone selects the square and gives the view keyboard focus, which the Ctrl+C and
    // Ctrl+V tests rely on.
    QTest::mousePress(w.CollagePic, Qt::LeftButton, {}, QPoint(int(at.x() * cell), int(at.y() * cell)));
    QCOMPARE(QPoint(w.SelCol, w.SelRow), square);
    QCOMPARE(w.focusWidget(), w.CollagePic);
    // The release ends the press so that no drag state is left over.
    QTest::mouseRelease(w.CollagePic, Qt::LeftButton, {}, QPoint(int(at.x() * cell), int(at.y() * cell)));
}

void TestCollageMain::ctrlDragSwaps()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(3, 3, 0xFFFFFF);
    w.show();
    // Square (0, 0) red with a text record, square (2, 1) blue.
    ClickCell(w.ColorPalette2, 0x0000FFu);
    // The text is set after the fill, because a fill empties the square's text.
    w.CollageModel->GetSquare(0)->Text = QStringLiteral("red");
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 2, 1));
    ClickCell(w.ColorPalette2, 0xFF0000u);
    // In a 3-column grid, square (2, 1) is index 1 × 3 + 2 = 5. Keeping the pointers shows that a
    // swap moves the square records themselves and does not copy their fields.
    TSquare *red = w.CollageModel->GetSquare(0), *blue = w.CollageModel->GetSquare(5);
    QTest::mousePress(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, Centre(w, 0, 0));
    // A Ctrl press starts a drag, shown by the move cursor, and the release restores the arrow.
    QCOMPARE(w.CollagePic->cursor().shape(), Qt::DragMoveCursor);
    QTest::mouseRelease(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, Centre(w, 2, 1));
    QCOMPARE(w.CollagePic->cursor().shape(), Qt::ArrowCursor);
    // The pixels swap with the records: red is now at (2, 1) and blue at (0, 0).
    QVERIFY(AllOf(w.Bitmap(), SquareRect(0, 0, 512), 0xFF0000FFu));
    QVERIFY(AllOf(w.Bitmap(), SquareRect(2, 1, 512), 0xFFFF0000u));
    QCOMPARE(w.CollageModel->GetSquare(5), red);
    QCOMPARE(w.CollageModel->GetSquare(0), blue);
    QCOMPARE(w.CollageModel->GetSquare(5)->Text, QString("red"));
    // The selection stays where the press put it.
    QCOMPARE(QPoint(w.SelCol, w.SelRow), QPoint(0, 0));
}

void TestCollageMain::ctrlDragOntoItself()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    ClickCell(w.ColorPalette2, 0x00C000u);
    const QImage before = w.Bitmap();
    TSquare *first = w.CollageModel->GetSquare(0);
    QTest::mousePress(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, Centre(w, 0, 0));
    // The release is still inside square (0, 0), 10 pixels from its centre, so dropping onto the
    // same square changes neither the pixels nor the record.
    QTest::mouseRelease(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, Centre(w, 0, 0) + QPoint(10, 10));
    QCOMPARE(w.Bitmap(), before);
    QCOMPARE(w.CollageModel->GetSquare(0), first);
}

void TestCollageMain::ctrlDragReleasedOutside()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    ClickCell(w.ColorPalette2, 0x00C000u);
    const QImage before = w.Bitmap();
    const double cell = 512 * double(w.ViewScale);
    QTest::mousePress(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, Centre(w, 0, 0));
    // 2.5 cells is past the right edge of a 2-column grid. Unlike a press, a drop outside the grid
    // swaps nothing.
    QTest::mouseRelease(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, QPoint(int(2.5 * cell), 10));
    QCOMPARE(w.Bitmap(), before);
    QTest::mousePress(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, Centre(w, 0, 0));
    // A drop at a negative x, left of the view, is ignored in the same way, and the cursor still
    // returns to the arrow.
    QTest::mouseRelease(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, QPoint(-20, 10));
    QCOMPARE(w.Bitmap(), before);
    QCOMPARE(w.CollagePic->cursor().shape(), Qt::ArrowCursor);
}

void TestCollageMain::releaseWithoutCtrlPressDoesNotSwap()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    ClickCell(w.ColorPalette2, 0x00C000u);
    const QImage before = w.Bitmap();
    // A plain press, then Ctrl held only at the release.
    QTest::mousePress(w.CollagePic, Qt::LeftButton, {}, Centre(w, 1, 1));
    QTest::mouseRelease(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, Centre(w, 0, 0));
    QCOMPARE(w.Bitmap(), before);
    // A Ctrl press, then Ctrl let go before the release.
    QTest::mousePress(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, Centre(w, 1, 1));
    QTest::mouseRelease(w.CollagePic, Qt::LeftButton, {}, Centre(w, 0, 0));
    QCOMPARE(w.Bitmap(), before);
}

void TestCollageMain::copyPasteButtons()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(3, 2, 0xFFFFFF);
    w.show();
    // This text is emptied by the fill on the next line, so it is set again after the fill.
    w.CollageModel->GetSquare(0)->Text = QStringLiteral("copied");
    ClickCell(w.ColorPalette2, 0x00FFFFu);
    w.CollageModel->GetSquare(0)->Text = QStringLiteral("copied");
    QVERIFY(!w.btnPaste->isEnabled());
    // Copy records the selected position in CopyCol and CopyRow and enables Paste.
    QTest::mouseClick(w.btnCopy, Qt::LeftButton);
    QVERIFY(w.btnPaste->isEnabled());
    QCOMPARE(QPoint(w.CopyCol, w.CopyRow), QPoint(0, 0));
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 2, 1));
    QTest::mouseClick(w.btnPaste, Qt::LeftButton);
    // Paste paints the copied fill into (2, 1). Cyan in blue-green-red order, 0x00FFFF, comes out
    // as 0xFFFFFF00. The neighbouring square stays white.
    QVERIFY(AllOf(w.Bitmap(), SquareRect(2, 1, 512), 0xFFFFFF00u));
    QVERIFY(AllOf(w.Bitmap(), SquareRect(1, 1, 512), 0xFFFFFFFFu));
    QCOMPARE(w.CollageModel->GetSquare(5)->Text, QString("copied"));
    // Paste gives square 5 a record of its own carrying the copied text, not a second pointer to
    // square 0's record.
    QVERIFY(w.CollageModel->GetSquare(5) != w.CollageModel->GetSquare(0));
}

void TestCollageMain::copyPasteKeys()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    ClickCell(w.ColorPalette2, 0x0000FFu);
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 0, 0));
    // The view handles Ctrl+C and Ctrl+V itself. They reach it because the click gave it focus.
    QTest::keyClick(w.CollagePic, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QPoint(w.CopyCol, w.CopyRow), QPoint(0, 0));
    QVERIFY(w.btnPaste->isEnabled());
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 1, 1));
    QTest::keyClick(w.CollagePic, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(AllOf(w.Bitmap(), SquareRect(1, 1, 512), 0xFFFF0000u));
    // Other Ctrl keys do nothing.
    const QImage before = w.Bitmap();
    // Ctrl+X is not bound, so the picture must not change.
    QTest::keyClick(w.CollagePic, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.Bitmap(), before);
}

void TestCollageMain::pasteWithNothingCopied()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    ClickCell(w.ColorPalette2, 0x0000FFu);
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 1, 0));
    const QImage before = w.Bitmap();
    QTest::keyClick(w.CollagePic, Qt::Key_V, Qt::ControlModifier);
    // Both the key and the direct call are tried. With CopyCol still −1, both must leave the
    // picture and the Paste button as they were.
    w.PasteSquareClick();
    QCOMPARE(w.Bitmap(), before);
    QVERIFY(!w.btnPaste->isEnabled());
}

void TestCollageMain::copyMarkNamesAPosition()
{
    // Copy (1, 1), swap (1, 1) with (2, 2): Paste takes what is now at (1, 1).
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(3, 3, 0xFFFFFF);
    w.show();
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 1, 1));
    ClickCell(w.ColorPalette2, 0x0000FFu);
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 2, 2));
    ClickCell(w.ColorPalette2, 0x00C000u);
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 1, 1));
    QTest::mouseClick(w.btnCopy, Qt::LeftButton);
    QTest::mousePress(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, Centre(w, 1, 1));
    QTest::mouseRelease(w.CollagePic, Qt::LeftButton, Qt::ControlModifier, Centre(w, 2, 2));
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 0, 0));
    QTest::mouseClick(w.btnPaste, Qt::LeftButton);
    QVERIFY(AllOf(w.Bitmap(), SquareRect(0, 0, 512), 0xFF00C000u));
}

void TestCollageMain::colourFillFromPalettes_data()
{
    QTest::addColumn<bool>("popup");
    QTest::newRow("toolbar palette") << false;
    QTest::newRow("pop-up palette") << true;
}

void TestCollageMain::colourFillFromPalettes()
{
    QFETCH(bool, popup);
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 1, 0));
    TSquare *s = w.CollageModel->GetSquare(1);
    s->Text = QStringLiteral("gone");
    s->FontName = QStringLiteral("Comic Sans MS");
    s->FontSize = 40;
    s->FontStyle = fsBold;
    s->TextColor = 0x123456u;
    s->PictureName = QStringLiteral("x.jpg");
    // Both palettes fill the selected square the same way, whether it is the pop-up menu's palette
    // or the toolbar's.
    ClickCell(popup ? w.ColorPalette : w.ColorPalette2, 0x00C000u);
    QVERIFY(AllOf(w.Bitmap(), SquareRect(1, 0, 512), 0xFF00C000u));
    QVERIFY(AllOf(w.Bitmap(), SquareRect(0, 0, 512), 0xFFFFFFFFu));
    // The fill empties the text and resets the font, keeping style and colour.
    QVERIFY(s->Text.isEmpty());
    QVERIFY(s->PictureName.isEmpty());
    QCOMPARE(s->FontName, QString("arial"));
    QCOMPARE(s->FontSize, 16);
    QCOMPARE(s->FontStyle, TFontStyles(fsBold));
    QCOMPARE(s->TextColor, 0x123456u);
    // BackColor is stored in the same 0xAARRGGBB form as the pixels.
    QCOMPARE(s->BackColor, 0xFF00C000u);
}

void TestCollageMain::moreColours()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 0, 1));
    // The callback sets the colour and accepts the dialog with 1; any other dialog is refused with
    // 2.
    UiScript::QueueDialog([](QDialog *d) {
        auto *c = qobject_cast<QColorDialog *>(d);
        if (!c)
            return 2;
        c->setCurrentColor(QColor(10, 20, 30));
        return 1;
    });
    w.MoreColors->trigger();
    // Dialogs() lists the class name of each dialog that opened, so exactly one colour dialog must
    // have opened.
    QCOMPARE(UiScript::Dialogs(), QStringList{"QColorDialog"});
    // QColor(10, 20, 30) is 0x0A, 0x14, 0x1E in hex, so the square becomes 0xFF0A141E. In a
    // 2-column grid, square (0, 1) is index 2.
    QVERIFY(AllOf(w.Bitmap(), SquareRect(0, 1, 512), 0xFF0A141Eu));
    QCOMPARE(w.CollageModel->GetSquare(2)->BackColor, 0xFF0A141Eu);
}

void TestCollageMain::moreColoursCancel()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    UiScript::QueueDialog([](QDialog *d) {
        // The colour is changed before the dialog is cancelled with 2, so the check shows that
        // Cancel discards the choice.
        qobject_cast<QColorDialog *>(d)->setCurrentColor(Qt::red);
        return 2;
    });
    w.MoreColors2->trigger();
    QVERIFY(AllOf(w.Bitmap(), w.Bitmap().rect(), 0xFFFFFFFFu));
    QCOMPARE(w.CollageModel->GetSquare(0)->BackColor, 0xFFFFFFFFu);
}

void TestCollageMain::clearSquareKeepsTextSettings()
{
    TCollageMainFrm w(nullptr, m_program);
    // 0xCCFFFF in blue-green-red order gives the pixel 0xFFFFFFCC, which Clear paints back.
    w.SetupNew(2, 2, 0xCCFFFF); // light yellow background
    w.show();
    // The text dialog's OK applies the text "Sun" in red, so the square's pixels differ from the
    // plain background.
    UiScript::QueueDialog([](QDialog *d) {
        auto *t = qobject_cast<TAddTextFrm *>(d);
        QTest::keyClicks(t->Memo, QStringLiteral("Sun"));
        const int red = t->FontColor->IndexOf(0x0000FFu);
        QTest::mouseClick(t->FontColor, Qt::LeftButton, {}, t->FontColor->CellRect(red).center());
        QTest::mouseClick(t->btnOK, Qt::LeftButton);
        return -1;
    });
    QTest::mouseClick(w.btnAddText, Qt::LeftButton);
    QVERIFY(!AllOf(w.Bitmap(), SquareRect(0, 0, 512), 0xFFFFFFCCu));
    // Clear repaints only the background. The text and its colour stay in the square record, as
    // the next dialog shows.
    QTest::mouseClick(w.btnClear, Qt::LeftButton);
    QVERIFY(AllOf(w.Bitmap(), SquareRect(0, 0, 512), 0xFFFFFFCCu));
    const TSquare *s = w.CollageModel->GetSquare(0);
    QCOMPARE(s->Text, QString("Sun"));
    QCOMPARE(s->TextColor, 0x0000FFu);
    // The next text dialog shows the old text and colours.
    QString shown;
    uint32_t colour = 0;
    // The callback captures by reference to read what the dialog shows when it opens, then cancels
    // it with 2.
    UiScript::QueueDialog([&](QDialog *d) {
        auto *t = qobject_cast<TAddTextFrm *>(d);
        shown = t->Memo->toPlainText();
        colour = t->MemoFontColor();
        return 2;
    });
    QTest::mouseClick(w.btnAddText, Qt::LeftButton);
    QCOMPARE(shown, QString("Sun"));
    QCOMPARE(colour, 0x0000FFu);
}

void TestCollageMain::pictureIntoSquare()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 1, 1));
    // The 800 × 600 picture: the first frame is its centred 600 × 600
    // square, x 100 to 700, half red and half blue.
    QueueOpenPicture(File("halves.png"));
    QueueCrop(0, true);
    QTest::mouseClick(w.btnAddImage, Qt::LeftButton);
    QCOMPARE(UiScript::Dialogs(), (QStringList{"QFileDialog", "TLoadPicFrm"}));
    const QRect sq = SquareRect(1, 1, 512);
    // Scaling the 600-pixel frame to 512 makes each colour 256 pixels wide. Only 240 pixels on
    // each side are checked, which leaves 32 pixels around the seam at 256 where scaling blends
    // the colours.
    QVERIFY(AllOf(w.Bitmap(), QRect(sq.left(), sq.top(), 240, 512), 0xFFFF0000u));
    QVERIFY(AllOf(w.Bitmap(), QRect(sq.left() + 272, sq.top(), 240, 512), 0xFF0000FFu));
    QVERIFY(AllOf(w.Bitmap(), SquareRect(0, 0, 512), 0xFFFFFFFFu));
    QVERIFY(AllOf(w.Bitmap(), SquareRect(0, 1, 512), 0xFFFFFFFFu));
    // The square record keeps the chosen file's full path.
    QCOMPARE(w.CollageModel->GetSquare(3)->PictureName, File("halves.png"));

    // The frame moved to the left edge (x 0 to 600): two thirds red.
    QueueOpenPicture(File("halves.png"));
    // −200 view pixels moves the frame to x 0–600: 400 red and 200 blue, so red ends near 341 of
    // 512. The checks stop at 320 and start again at 360.
    QueueCrop(-200, true);
    // The menu action runs the same path as the toolbar button.
    w.AddImage->trigger();
    QVERIFY(AllOf(w.Bitmap(), QRect(sq.left(), sq.top(), 320, 512), 0xFFFF0000u));
    QVERIFY(AllOf(w.Bitmap(), QRect(sq.left() + 360, sq.top(), 152, 512), 0xFF0000FFu));
}

void TestCollageMain::pictureCancelled_data()
{
    QTest::addColumn<bool>("inCrop");
    QTest::newRow("open-picture dialog") << false;
    QTest::newRow("crop dialog after a crop") << true;
}

void TestCollageMain::pictureCancelled()
{
    QFETCH(bool, inCrop);
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    if (inCrop) {
        QueueOpenPicture(File("halves.png"));
        QueueCrop(0, false);
    } else {
        // The first dialog, the file dialog, is cancelled with 2, so no crop dialog may follow.
        UiScript::QueueDialog([](QDialog *) { return 2; });
    }
    QTest::mouseClick(w.btnAddImage, Qt::LeftButton);
    // Pending() 0 means every queued script was used, so in the crop case the crop dialog really
    // opened.
    QCOMPARE(UiScript::Pending(), 0);
    QVERIFY(AllOf(w.Bitmap(), w.Bitmap().rect(), 0xFFFFFFFFu));
    QVERIFY(w.CollageModel->GetSquare(0)->PictureName.isEmpty());
}

void TestCollageMain::unreadablePicture()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    ClickCell(w.ColorPalette2, 0x0000FFu);
    const QImage before = w.Bitmap();
    QueueOpenPicture(File("broken.jpg"));
    // Answers the error message box that the failed load shows.
    UiScript::QueueAnswer(mrOk);
    QTest::mouseClick(w.btnAddImage, Qt::LeftButton);
    // The loader's message is shown; no crop dialog; the square is unchanged.
    const auto shown = UiScript::Messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].Text.contains(QStringLiteral("broken.jpg")));
    // The message names the file and is an error.
    QCOMPARE(shown[0].Type, TMsgDlgType::mtError);
    // Only the file dialog opened: a picture that cannot be read never reaches the crop dialog.
    QCOMPARE(UiScript::Dialogs(), QStringList{"QFileDialog"});
    QCOMPARE(w.Bitmap(), before);
    QVERIFY(w.CollageModel->GetSquare(0)->PictureName.isEmpty());
}

void TestCollageMain::openPictureDialogShared()
{
    // Canonical paths compare folders regardless of how the path is spelled, for example through
    // symbolic links.
    auto same = [](const QString &a, const QString &b) {
        return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
    };
    // Another window of the program chose a picture in a folder of its own.
    const QString other = File("elsewhere");
    QVERIFY(QDir().mkpath(other));
    QVERIFY(Pattern(64, 64).save(other + "/p.png"));
    QueueOpenPicture(other + "/p.png");
    // Running the program-wide dialog directly leaves it remembering a file in a folder that no
    // window has used yet.
    QCOMPARE(TSharedDialogs::Program().OpenPicDlg.Execute(nullptr), other + "/p.png");

    QString startedIn, filterShown;
    QStringList filters;
    // The callback records where the file dialog opened, its filters and its selected filter. It
    // can pick a filter by index. An empty file name cancels the dialog with 2.
    auto queue = [&](const QString &file, int filter = -1) {
        UiScript::QueueDialog([&startedIn, &filterShown, &filters, file, filter](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            if (!fd)
                return 2;
            startedIn = fd->directory().absolutePath();
            filters = fd->nameFilters();
            filterShown = fd->selectedNameFilter();
            if (filter >= 0)
                fd->selectNameFilter(filters.value(filter));
            if (file.isEmpty())
                return 2;
            fd->selectFile(file);
            return 1;
        });
    };
    {
        // A window handed dialogs of its own starts, the first time, in the
        // user's pictures folder, and leaves the program's dialog alone.
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(QDir().mkpath(pictures));
        TSharedDialogs own;
        // With its own TSharedDialogs, the window's file dialog is separate from the program-wide
        // one, so neither's remembered file affects the other.
        TCollageMainFrm w(nullptr, m_program, TBuild::Simulator, {}, &own);
        w.SetupNew(2, 2, 0xFFFFFF);
        w.show();
        // Cancelling the crop still leaves the file dialog remembering tiny.png, as the next check
        // shows.
        queue(File("tiny.png"));
        QueueCrop(0, false);
        QTest::mouseClick(w.btnAddImage, Qt::LeftButton);
        QVERIFY2(same(startedIn, pictures), qPrintable(startedIn));
        QCOMPARE(filterShown, QString("All (*.png *.jpg *.jpeg *.bmp)"));
        QCOMPARE(own.OpenPicDlg.FileName(), File("tiny.png"));
        // The program-wide dialog still remembers the file chosen at the start.
        QCOMPARE(TSharedDialogs::Program().OpenPicDlg.FileName(), other + "/p.png");
    }
    {
        TCollageMainFrm w(nullptr, m_program);
        w.SetupNew(2, 2, 0xFFFFFF);
        w.show();
        // Filter 1 is the PNG filter in the list checked below. Choosing it makes it the filter
        // remembered for the next opening.
        queue(File("halves.png"), 1);
        QueueCrop(0, false);
        QTest::mouseClick(w.btnAddImage, Qt::LeftButton);
        QVERIFY2(same(startedIn, other), qPrintable(startedIn));
        QCOMPARE(filters, (QStringList{"All (*.png *.jpg *.jpeg *.bmp)", "Portable Network Graphics (*.png)",
                                       "JPEG Image File (*.jpg)", "JPEG Image File (*.jpeg)", "Bitmaps (*.bmp)"}));
    }
    // The next maker window, the editor's too, opens where the last picture
    // was chosen, with the picture type chosen then; Cancel there leaves both
    // as they were.
    for (int i = 0; i < 2; ++i) {
        // Each editor window uses the program-wide dialog. Both openings start in the folder of
        // halves.png with the PNG filter, so the first cancel changed neither.
        TCollageMainFrm w(nullptr, m_program, TBuild::Editor);
        w.SetupNew(2, 2, 0xFFFFFF);
        w.show();
        startedIn.clear();
        queue(QString());
        w.AddImage->trigger();
        QVERIFY2(same(startedIn, m_dir.path()), qPrintable(startedIn));
        QCOMPARE(filterShown, QString("Portable Network Graphics (*.png)"));
    }
    QCOMPARE(UiScript::Pending(), 0);
    // Seven dialogs in order: the direct call, file and crop for the own-dialogs window, file and
    // crop for the second window, then one file dialog for each editor window.
    QCOMPARE(UiScript::Dialogs(), (QStringList{"QFileDialog", "QFileDialog", "TLoadPicFrm", "QFileDialog",
                                               "TLoadPicFrm", "QFileDialog", "QFileDialog"}));
}

void TestCollageMain::colourDialogShared()
{
    {
        TCollageMainFrm w(nullptr, m_program);
        w.SetupNew(2, 2, 0xFFFFFF);
        w.show();
        UiScript::QueueDialog([](QDialog *d) {
            auto *c = qobject_cast<QColorDialog *>(d);
            if (!c)
                return 2;
            c->setCurrentColor(QColor(200, 100, 50));
            return 1;
        });
        QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 1, 0));
        w.MoreColors->trigger();
        // QColor(200, 100, 50) is 0xC8, 0x64, 0x32 in hex, painted as 0xFFC86432.
        QVERIFY(AllOf(w.Bitmap(), SquareRect(1, 0, 512), 0xFFC86432u));
    }
    // The next window's colour dialog starts at the colour chosen last, not
    // at the square's; Cancel changes nothing.
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    QColor start;
    // The callback records the colour the dialog opens with and cancels it.
    UiScript::QueueDialog([&start](QDialog *d) {
        if (auto *c = qobject_cast<QColorDialog *>(d))
            start = c->currentColor();
        return 2;
    });
    w.MoreColors2->trigger();
    QCOMPARE(start, QColor(200, 100, 50));
    QVERIFY(AllOf(w.Bitmap(), w.Bitmap().rect(), 0xFFFFFFFFu));
    QCOMPARE(UiScript::Dialogs(), (QStringList{"QColorDialog", "QColorDialog"}));
    // The shared dialog stores the colour in blue-green-red order, so the same red 200, green 100,
    // blue 50 reads 0x3264C8.
    QCOMPARE(TSharedDialogs::Program().ColorDlg.Color(), 0x3264C8u);
}

void TestCollageMain::textIntoSquare()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    QTest::mouseClick(w.CollagePic, Qt::LeftButton, {}, Centre(w, 1, 0));
    // The red fill resets the font size to 16, so the dialog must open at 16, not at the starting
    // 51.
    ClickCell(w.ColorPalette2, 0x0000FFu); // red first: the text replaces it
    int shownSize = 0;
    UiScript::QueueDialog([&](QDialog *d) {
        auto *t = qobject_cast<TAddTextFrm *>(d);
        shownSize = int(t->FontSizeSE->value());
        QTest::keyClicks(t->Memo, QStringLiteral("Big cat"));
        QTest::mouseClick(t->BoldBtn, Qt::LeftButton);
        // The spin box is set directly, and the background colour is picked by clicking the
        // palette cell of the colour given in blue-green-red order.
        t->FontSizeSE->setValue(80);
        const int yellow = t->BgndColor->IndexOf(0x00FFFFu);
        QTest::mouseClick(t->BgndColor, Qt::LeftButton, {}, t->BgndColor->CellRect(yellow).center());
        QTest::mouseClick(t->btnOK, Qt::LeftButton);
        return -1;
    });
    w.AddText->trigger();
    // A fill resets the size to 16.
    QCOMPARE(shownSize, 16);
    const TSquare *s = w.CollageModel->GetSquare(1);
    QCOMPARE(s->Text, QString("Big cat"));
    QCOMPARE(s->FontName, QString("arial"));
    QCOMPARE(s->FontSize, 80);
    QCOMPARE(s->FontStyle, TFontStyles(fsBold));
    // No text colour was chosen, so the text colour is 0.
    QCOMPARE(s->TextColor, 0u);
    QCOMPARE(s->BackColor, 0xFFFFFF00u);
    // The square now holds exactly the rendered text.
    QCOMPARE(w.Bitmap().copy(SquareRect(1, 0, 512)), RenderText(*s, 512));
    // Pixel (512, 0) is the top-left corner of square (1, 0). It shows the yellow background
    // there.
    QCOMPARE(w.Bitmap().pixel(512, 0), 0xFFFFFF00u);
    QVERIFY(AllOf(w.Bitmap(), SquareRect(0, 0, 512), 0xFFFFFFFFu));
}

void TestCollageMain::textCancelled()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    UiScript::QueueDialog([](QDialog *d) {
        auto *t = qobject_cast<TAddTextFrm *>(d);
        QTest::keyClicks(t->Memo, QStringLiteral("no"));
        // The dialog is closed through its own Cancel button, so the typed "no" must reach neither
        // the record nor the picture.
        QTest::mouseClick(t->btnCancel, Qt::LeftButton);
        return -1;
    });
    QTest::mouseClick(w.btnAddText, Qt::LeftButton);
    QVERIFY(AllOf(w.Bitmap(), w.Bitmap().rect(), 0xFFFFFFFFu));
    QVERIFY(w.CollageModel->GetSquare(0)->Text.isEmpty());
    // The record keeps the starting font size of a tenth of 512.
    QCOMPARE(w.CollageModel->GetSquare(0)->FontSize, 51);
}

void TestCollageMain::textAfterFillUsesArial()
{
    // A new collage's squares start at size 51, shown in the size box.
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    double box = 0;
    QString font;
    // The dialog opens with the square's size and font, read before the dialog is cancelled.
    UiScript::QueueDialog([&](QDialog *d) {
        auto *t = qobject_cast<TAddTextFrm *>(d);
        box = t->FontSizeSE->value();
        font = t->MemoFont().family();
        return 2;
    });
    QTest::mouseClick(w.btnAddText, Qt::LeftButton);
    QCOMPARE(box, 51.0);
    QCOMPARE(font, QString("arial"));
}

void TestCollageMain::popupPasteState()
{
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    // Opening the pop-up refreshes Paste from the copy state, so it is disabled before Copy and
    // enabled after it.
    w.PicPopupPopup();
    QVERIFY(!w.PasteSquare->isEnabled());
    w.CopySquare->trigger();
    w.PicPopupPopup();
    QVERIFY(w.PasteSquare->isEnabled());
}

void TestCollageMain::applyAndCancel_data()
{
    QTest::addColumn<bool>("apply");
    QTest::addColumn<int>("result");
    QTest::newRow("Apply") << true << 1;
    QTest::newRow("Cancel") << false << 2;
}

void TestCollageMain::applyAndCancel()
{
    QFETCH(bool, apply);
    QFETCH(int, result);
    TCollageMainFrm w(nullptr, m_program);
    w.SetupNew(2, 3, 0xFFFFFF);
    // ShowModal opens the window itself as the next dialog. The callback fills a square and
    // presses Apply or Cancel, returning −1 so that the button decides the result.
    UiScript::QueueDialog([apply](QDialog *d) {
        auto *m = qobject_cast<TCollageMainFrm *>(d);
        ClickCell(m->ColorPalette2, 0x0000FFu);
        QTest::mouseClick(apply ? m->btnOK : m->btnCancel, Qt::LeftButton);
        return -1;
    });
    // Apply gives 1 and Cancel gives 2. Either way the window object survives the modal run.
    QCOMPARE(ShowModal(&w), result);
    // The caller reads the picture after the window closed.
    QCOMPARE(w.Bitmap().size(), QSize(1024, 1536));
    QVERIFY(AllOf(w.Bitmap(), SquareRect(0, 0, 512), 0xFFFF0000u));
}

void TestCollageMain::helpSound()
{
    QStringList played;
    // The last constructor argument takes the place of sound playback and records each sound name
    // instead.
    TCollageMainFrm w(nullptr, m_program, TBuild::Simulator, [&](const QString &n) { played << n; });
    w.SetupNew(2, 2, 0xFFFFFF);
    QTest::mouseClick(w.btnSound, Qt::LeftButton);
    QCOMPARE(played, QStringList{"add-pictures.mp3"});
}

void TestCollageMain::editorBuild()
{
    TCollageMainFrm w(nullptr, m_program, TBuild::Editor);
    // The editor build has no sound button at all, so the pointer is null.
    QVERIFY(!w.btnSound);
    QCOMPARE(w.TopToolbar->iconSize(), QSize(24, 24));
    QCOMPARE(w.TopToolbar->height(), 34);
    QCOMPARE(w.BottomToolbar->height(), 34);
    // The last item of the top toolbar is the Clear button: no separator.
    QCOMPARE(w.TopToolbar->widgetForAction(w.TopToolbar->actions().last()), w.btnClear);
    QCOMPARE(w.windowTitle(), rsCollageMatMaker);
    // It works the same.
    w.SetupNew(2, 2, 0xFFFFFF);
    w.show();
    QueueOpenPicture(File("halves.png"));
    QueueCrop(0, true);
    // In the editor build, a full picture pass with no crop shift fills square (0, 0) from the red
    // left half of the picture.
    QTest::mouseClick(w.btnAddImage, Qt::LeftButton);
    // Pixel (10, 10) lies well inside the red part, away from the seam.
    QCOMPARE(w.Bitmap().pixel(10, 10), 0xFFFF0000u);
}

QTEST_MAIN(TestCollageMain)
#include "tst_collagemain.moc"
