// The square crop dialog: the first frame, keeping the frame square and on
// the picture, crop and reset, the button states and the OK / Cancel flows.

#include "common/strings/kv_StrConstants.h"
#include "platform/ui/kivo_ui.h"
#include "common/model/uKVStream.h"
#include "designers/collage/uLoadPicture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Every pixel different, so a crop shows where it came from.
QImage Fixture(int w, int h)
{
    // Each pixel's red is x mod 256 and its green is y mod 256, and the blue counts whole 256
    // blocks as 16 per x block plus 1 per y block, so no two pixels of an 800 × 600 picture match;
    // for example, (300, 100) is red 44, green 100, blue 16.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return img;
}

} // namespace

// initTestCase runs once before all the slots, and init runs before each slot, so every test
// starts from a reset UiScript.
class TestLoadPicture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void creation();
    void firstFrame_data();
    void firstFrame();
    void dragPastEdges_data();
    void dragPastEdges();
    void dragWithMouse();
    void wideBecomesSquare();
    void tooLargeDisablesCrop();
    void cropCopiesTheSquare();
    void cropThenResetThenCrop();
    void cropNeverPastPicture();
    void okOnlyAfterCrop();
    void cancelAfterCrop();
    void unreadableFileThrows_data();
    void unreadableFileThrows();
    void editorBuild();

private:
    // All the fixture files live in the one temporary folder, which lasts as long as the test
    // object and is removed with it.
    QString File(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestLoadPicture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // broken.png begins like a PNG but cannot be decoded, so together with a name that does not
    // exist it gives the two ways a load can fail.
    QVERIFY(Fixture(800, 600).save(File("wide.png")));
    QVERIFY(Fixture(300, 500).save(File("tall.png")));
    QVERIFY(Fixture(100, 100).save(File("small.png")));
    QFile f(File("broken.png"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG broken");
    f.close();
    UiScript::Enable();
}

void TestLoadPicture::init()
{
    // This reset lets unreadableFileThrows expect an empty Dialogs() list even after other slots
    // ran dialogs.
    UiScript::Reset();
}

void TestLoadPicture::creation()
{
    // A fresh dialog shows the whole picture with the frame on it: only Crop is enabled, and the
    // shown bitmap still equals the loaded picture.
    auto dlg = TLoadPicFrm::CreateForFile(nullptr, File("wide.png"));
    QCOMPARE(dlg->windowTitle(), rsChooseThePartOfThePictureToUse);
    QCOMPARE(dlg->CancelBtn->text(), rsCancel);
    QCOMPARE(dlg->OkBtn->text(), rsOK);
    QCOMPARE(dlg->CropBtn->text(), rsCrop);
    QCOMPARE(dlg->ResetBtn->text(), rsResetToStart);
    QVERIFY(dlg->CropBtn->isEnabled());
    QVERIFY(!dlg->ResetBtn->isEnabled());
    QVERIFY(!dlg->OkBtn->isEnabled());
    QVERIFY(dlg->Band()->Visible());
    QCOMPARE(dlg->Band()->HandleSize, 4);
    QCOMPARE(dlg->Bitmap().size(), QSize(800, 600));
    QCOMPARE(dlg->LoadedPicture(), dlg->Bitmap());
    // Buttons in order, a quarter of the toolbar each.
    const int quarter = dlg->Toolbar->contentsRect().width() / 4;
    // The four buttons sit side by side at quarter widths; with a 400 pixel contents width they
    // start at x 0, 100, 200 and 300, and any remainder from the integer division is left over at
    // the right.
    int x = 0;
    for (QToolButton *b : {dlg->CancelBtn, dlg->OkBtn, dlg->CropBtn, dlg->ResetBtn}) {
        QCOMPARE(b->width(), quarter);
        QCOMPARE(b->x(), x);
        x += quarter;
    }
    QCOMPARE(dlg->Image32->ScaleMode(), TImageView::TScaleMode::Resize);
    QCOMPARE(dlg->font().family(), QString("Comic Sans MS"));
}

void TestLoadPicture::firstFrame_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QPoint>("bottomRight");
    // The first frame is the largest centred square: 800 × 600 gives side 600 with a left edge of
    // (800 − 600) / 2 = 100, 300 × 500 gives side 300 with a top of 100, and 100 × 100 takes the
    // whole picture.
    QTest::newRow("800x600") << "wide.png" << QPoint(100, 0) << QPoint(700, 600);
    QTest::newRow("300x500") << "tall.png" << QPoint(0, 100) << QPoint(300, 400);
    QTest::newRow("100x100 grown to the view") << "small.png" << QPoint(0, 0) << QPoint(100, 100);
}

void TestLoadPicture::firstFrame()
{
    QFETCH(QString, file);
    QFETCH(QPoint, topLeft);
    QFETCH(QPoint, bottomRight);
    TLoadPicFrm dlg(nullptr, File(file));
    QCOMPARE(dlg.BandTopLeftInBitmap(), topLeft);
    QCOMPARE(dlg.BandBottomRightInBitmap(), bottomRight);
}

void TestLoadPicture::dragPastEdges_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QPoint>("bottomRight");
    // The 800 × 600 picture fills the 640 × 480 view at 0.8.
    QTest::newRow("past the left edge") << -200.0 << 0.0 << QPoint(0, 0) << QPoint(600, 600);
    QTest::newRow("past the right edge") << 200.0 << 0.0 << QPoint(200, 0) << QPoint(800, 600);
    QTest::newRow("past the top") << 0.0 << -50.0 << QPoint(100, 0) << QPoint(700, 600);
    QTest::newRow("past the bottom") << 40.0 << 80.0 << QPoint(150, 0) << QPoint(750, 600);
    QTest::newRow("inside") << -40.0 << 0.0 << QPoint(50, 0) << QPoint(650, 600);
}

void TestLoadPicture::dragPastEdges()
{
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(QPoint, topLeft);
    QFETCH(QPoint, bottomRight);
    TLoadPicFrm dlg(nullptr, File("wide.png"));
    // The frame's location is in view coordinates. A move keeps Crop enabled and also enables
    // Reset, because the frame has left its first place.
    dlg.Band()->ProposeLocation(dlg.Band()->Location().translated(dx, dy), TBandLayer::dsMove);
    QCOMPARE(dlg.BandTopLeftInBitmap(), topLeft);
    QCOMPARE(dlg.BandBottomRightInBitmap(), bottomRight);
    QVERIFY(dlg.CropBtn->isEnabled());
    QVERIFY(dlg.ResetBtn->isEnabled());
}

void TestLoadPicture::dragWithMouse()
{
    TLoadPicFrm dlg(nullptr, File("wide.png"));
    dlg.show();
    // In the view the frame spans x 80 to 560, so the press at 300 is inside it and moving to 100
    // is the −200 drag traced above.
    QTest::mousePress(dlg.Image32, Qt::LeftButton, {}, QPoint(300, 240));
    QTest::mouseMove(dlg.Image32, QPoint(100, 240));
    QTest::mouseRelease(dlg.Image32, Qt::LeftButton, {}, QPoint(100, 240));
    QCOMPARE(dlg.BandTopLeftInBitmap(), QPoint(0, 0));
    QCOMPARE(dlg.BandBottomRightInBitmap(), QPoint(600, 600));
    // A corner pulled in makes a smaller square.
    QTest::mousePress(dlg.Image32, Qt::LeftButton, {}, QPoint(480, 480));
    QTest::mouseMove(dlg.Image32, QPoint(400, 300));
    QTest::mouseRelease(dlg.Image32, Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(dlg.BandTopLeftInBitmap(), QPoint(0, 0));
    QCOMPARE(dlg.BandBottomRightInBitmap(), QPoint(375, 375));
}

void TestLoadPicture::wideBecomesSquare()
{
    TLoadPicFrm dlg(nullptr, File("wide.png"));
    // The proposed 320 × 200 view rectangle becomes a square on its smaller side, 200 / 0.8 = 250,
    // with its top-left at 80 / 0.8 = 100.
    dlg.Band()->ProposeLocation(QRectF(QPointF(80, 0), QPointF(400, 200)), TBandLayer::dsSizeBR);
    QCOMPARE(dlg.BandTopLeftInBitmap(), QPoint(100, 0));
    QCOMPARE(dlg.BandBottomRightInBitmap(), QPoint(350, 250));
}

void TestLoadPicture::tooLargeDisablesCrop()
{
    TLoadPicFrm dlg(nullptr, File("wide.png"));
    // An 800 pixel frame cannot fit the 640 × 480 view, so both buttons go off, and a 400 pixel
    // frame at the origin turns them back on.
    dlg.Band()->ProposeLocation(QRectF(-100, -100, 800, 800), TBandLayer::dsSizeBR);
    QVERIFY(!dlg.CropBtn->isEnabled());
    QVERIFY(!dlg.ResetBtn->isEnabled());
    dlg.Band()->ProposeLocation(QRectF(0, 0, 400, 400), TBandLayer::dsSizeBR);
    QVERIFY(dlg.CropBtn->isEnabled());
    QVERIFY(dlg.ResetBtn->isEnabled());
    // A frame pulled down to nothing has nothing to crop.
    dlg.Band()->ProposeLocation(QRectF(10, 10, 0.2, 0.2), TBandLayer::dsSizeBR);
    QVERIFY(!dlg.CropBtn->isEnabled());
}

void TestLoadPicture::cropCopiesTheSquare()
{
    TLoadPicFrm dlg(nullptr, File("wide.png"));
    // Crop hides the frame and enables OK and Reset. LoadedPicture keeps the 800 × 600 original,
    // which Reset brings back.
    dlg.CropBtn->click();
    QCOMPARE(dlg.Bitmap().size(), QSize(600, 600));
    QCOMPARE(dlg.Bitmap(), Fixture(800, 600).copy(100, 0, 600, 600));
    QVERIFY(!dlg.Band()->Visible());
    QVERIFY(!dlg.CropBtn->isEnabled());
    QVERIFY(dlg.ResetBtn->isEnabled());
    QVERIFY(dlg.OkBtn->isEnabled());
    QCOMPARE(dlg.LoadedPicture().size(), QSize(800, 600));
}

void TestLoadPicture::cropThenResetThenCrop()
{
    TLoadPicFrm dlg(nullptr, File("wide.png"));
    // 200 view pixels are 250 bitmap pixels. Reset brings back the states and the centred first
    // frame, so a second crop gives the 600 square.
    dlg.Band()->ProposeLocation(QRectF(0, 0, 200, 200), TBandLayer::dsSizeBR);
    dlg.CropBtn->click();
    QCOMPARE(dlg.Bitmap(), Fixture(800, 600).copy(0, 0, 250, 250));
    dlg.ResetBtn->click();
    QCOMPARE(dlg.Bitmap().size(), QSize(800, 600));
    QVERIFY(dlg.Band()->Visible());
    QVERIFY(dlg.CropBtn->isEnabled());
    QVERIFY(!dlg.ResetBtn->isEnabled());
    QVERIFY(!dlg.OkBtn->isEnabled());
    QCOMPARE(dlg.BandTopLeftInBitmap(), QPoint(100, 0));
    dlg.CropBtn->click();
    QCOMPARE(dlg.Bitmap(), Fixture(800, 600).copy(100, 0, 600, 600));
}

void TestLoadPicture::cropNeverPastPicture()
{
    TLoadPicFrm dlg(nullptr, File("wide.png"));
    // A frame set without the square keeping (as no user drag can).
    dlg.Band()->SetLocation(QRectF(-50, 400, 300, 300));
    // In the bitmap the frame spans −62.5 to 312.5 across and 500 to 875 down. Clipped to the
    // picture, that is x 0 to 312 and y 500 to 600.
    dlg.ApplyCropClick();
    QCOMPARE(dlg.Bitmap(), Fixture(800, 600).copy(0, 500, 312, 100));
    // Entirely off the picture: nothing to crop, nothing changes.
    TLoadPicFrm off(nullptr, File("wide.png"));
    // 700 and 500 in the view are 875 and 625 in the bitmap, past both edges of the 800 × 600
    // picture.
    off.Band()->SetLocation(QRectF(700, 500, 50, 50));
    off.ApplyCropClick();
    QCOMPARE(off.Bitmap().size(), QSize(800, 600));
    QVERIFY(!off.OkBtn->isEnabled());
}

void TestLoadPicture::okOnlyAfterCrop()
{
    // The script runs on the next modal dialog. A first OK click while OK is disabled must leave
    // the dialog open, and then Crop followed by OK must close it with result 1.
    UiScript::QueueDialog([](QDialog *d) {
        auto *dlg = qobject_cast<TLoadPicFrm *>(d);
        dlg->OkBtn->click(); // disabled: nothing happens
        if (!dlg->isVisible())
            return 99;
        dlg->CropBtn->click();
        dlg->OkBtn->click();
        return -1;
    });
    TLoadPicFrm dlg(nullptr, File("tall.png"));
    QCOMPARE(ShowModal(&dlg), 1);
    // tall.png's first frame is the 300 square at top 100.
    QCOMPARE(dlg.Bitmap(), Fixture(300, 500).copy(0, 100, 300, 300));
    QCOMPARE(UiScript::Dialogs(), QStringList{"TLoadPicFrm"});
}

void TestLoadPicture::cancelAfterCrop()
{
    // Cancel gives 2 even after a crop has enabled OK.
    UiScript::QueueDialog([](QDialog *d) {
        auto *dlg = qobject_cast<TLoadPicFrm *>(d);
        dlg->CropBtn->click();
        dlg->CancelBtn->click();
        return -1;
    });
    TLoadPicFrm dlg(nullptr, File("wide.png"));
    QCOMPARE(ShowModal(&dlg), 2);
    // Escape, or closing the window, is a cancel too.
    UiScript::QueueDialog([](QDialog *d) {
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    });
    TLoadPicFrm again(nullptr, File("wide.png"));
    QCOMPARE(ShowModal(&again), 2);
}

void TestLoadPicture::unreadableFileThrows_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "nowhere.jpg";
    QTest::newRow("broken") << "broken.png";
}

void TestLoadPicture::unreadableFileThrows()
{
    QFETCH(QString, name);
    // Both cases must throw EReadError from the constructor with the file name in the message, and
    // no dialog must have been recorded.
    bool thrown = false;
    try {
        TLoadPicFrm dlg(nullptr, File(name));
    } catch (const EReadError &e) {
        thrown = true;
        QVERIFY(e.Message().contains(name));
    }
    QVERIFY(thrown);
    QVERIFY(UiScript::Dialogs().isEmpty());
}

void TestLoadPicture::editorBuild()
{
    // Both dialogs are built from the same picture, one for each build, so that only the build
    // differs.
    TLoadPicFrm sim(nullptr, File("wide.png"));
    TLoadPicFrm ed(nullptr, File("wide.png"), TBuild::Editor);
    QCOMPARE(ed.Image32->height(), sim.Image32->height() + 24);
    QCOMPARE(ed.font().family(), QString("Tahoma"));
    QCOMPARE(ed.CropBtn->iconSize(), QSize(24, 24));
    QCOMPARE(sim.CropBtn->iconSize(), QSize(48, 48));
    // The first frame is still the largest centred square.
    QCOMPARE(ed.BandBottomRightInBitmap().y() - ed.BandTopLeftInBitmap().y(), 600);
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLoadPicture)
#include "tst_loadpicture.moc"
