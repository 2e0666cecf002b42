// The home-square dialog: layout, rotation, robot size and place, the grid
// and robot layers, and the OK / Cancel flows driven through the scriptable
// dialog layer.

#include "common/strings/kv_StrConstants.h"
#include "platform/ui/kivo_ui.h"
#include "common/dialogs/uEditHome.h"
#include "common/model/uKVCommands.h"

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Pure green fills every fixture picture, so any pixel that is neither frame, marker nor robot
// should read back as this colour.
constexpr QRgb Green = 0xFF20C020;
constexpr QRgb RobotFront = 0xFFFF0000; // the robot's front (the top of its picture)
constexpr QRgb RobotBack = 0xFF0000FF;

// A robot seen from above, facing up: red front half, blue back half.
QImage FixtureRobot()
{
    // The picture is 40 wide and 50 high, so an unturned robot is taller than wide and its front
    // is the rows with y below 25; the size and rectangle checks further down rely on this 4 : 5
    // shape.
    QImage img(40, 50, QImage::Format_ARGB32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixel(x, y, y < 25 ? RobotFront : RobotBack);
    return img;
}

// Compares only the red, green and blue channels, each within the tolerance, and ignores alpha; it
// allows for scaling blur and JPEG loss where an exact pixel match would fail.
bool Near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// Each test builds a TEditHomeFrm on a mat from Mat() and checks its layout, its layers, its
// scratch copy, or what Run writes back through the scripted dialog layer.
class TestEditHome : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void layoutSize_data();
    void layoutSize();
    void dialogLayout_data();
    void dialogLayout();
    void rotation_data();
    void rotation();
    void robotSize_data();
    void robotSize();
    void gridAndRobotPixels();
    void robotTurnsWithHeading_data();
    void robotTurnsWithHeading();
    void clickMovesRobot();
    void clickOutsideSquaresDoesNothing();
    void okForMatWritesHomeOnly();
    void cancelLeavesMatUntouched();
    void okForActivityWritesHomeOnly();
    void activityWithStaleGridUsesMatGrid();
    void zeroGridRefused_data();
    void zeroGridRefused();
    void badActivityIndexRefused();
    void unreadablePictureReported_data();
    void unreadablePictureReported();
    void startSquareOffGrid();
    void targetsOffGridSkipped();
    void rulersPainted();
    void editorBuild();

private:
    // Returns a fresh built-in mat named "Test mat" with the given picture and grid, no activities
    // and default heading and home position; the caller owns it and must keep it alive while a
    // dialog uses it.
    std::unique_ptr<TKVMat> Mat(const QString &picture, int cols, int rows);
    // Holds the fixture pictures for the whole run; initTestCase checks that it was created.
    QTemporaryDir m_dir;
};

void TestEditHome::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Mat pictures are named relative to MatsFolder, so the trailing slash lets "farm.png" resolve
    // to a file in the temporary directory.
    MatsFolder = m_dir.path() + "/";
    QImage a(1000, 750, QImage::Format_RGB32);
    a.fill(Green);
    QVERIFY(a.save(m_dir.filePath("farm.png")));
    QImage b(1000, 700, QImage::Format_RGB32);
    b.fill(Green);
    // Saved as JPEG at quality 95, so its greens are only near Green, not equal to it.
    QVERIFY(b.save(m_dir.filePath("town.jpg"), "JPEG", 95));
    QImage c(600, 800, QImage::Format_RGB32);
    c.fill(Green);
    QVERIFY(c.save(m_dir.filePath("tall.png")));
    // A file with a .png name whose contents are not a valid image, used by the unreadable-picture
    // test.
    QFile f(m_dir.filePath("broken.png"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG not really");
    f.close();
    // Turns on scripting, so Run and ShowModal hand each dialog to a queued callback and message
    // boxes take queued answers instead of waiting for a user.
    UiScript::Enable();
}

void TestEditHome::init()
{
    // Clears queued callbacks, queued answers and the recorded dialogs and messages, so one test's
    // script cannot reach the next.
    UiScript::Reset();
}

std::unique_ptr<TKVMat> TestEditHome::Mat(const QString &picture, int cols, int rows)
{
    auto mat = std::make_unique<TKVMat>();
    mat->Kind = mkBuiltIn;
    mat->Picture = picture;
    mat->Cols = cols;
    mat->Rows = rows;
    mat->Name = "Test mat";
    return mat;
}

void TestEditHome::layoutSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("box");
    // Every expected box fits the picture's shape into 440 pixels on its longer side, then trims
    // each side down to a whole number of squares.
    QTest::newRow("1000x750 on 4x3") << QSize(1000, 750) << 4 << 3 << QSize(440, 330);
    // 1000 × 700 fits as 440 × 308; 440 / 6 gives 73, so the width trims to 6 × 73 = 438, while
    // 308 / 4 = 77 exactly, so the squares are 73 × 77 and not square.
    QTest::newRow("1000x700 on 6x4") << QSize(1000, 700) << 6 << 4 << QSize(438, 308);
    QTest::newRow("tall 750x1000 on 3x4") << QSize(750, 1000) << 3 << 4 << QSize(330, 440);
    // 440 / 7 is 62 in whole pixels, so both sides trim to 7 × 62 = 434.
    QTest::newRow("square on 7x7") << QSize(800, 800) << 7 << 7 << QSize(434, 434);
    // A picture smaller than the box is scaled up: 100 × 50 becomes 440 × 220, and both sides
    // already divide by 5.
    QTest::newRow("small picture grows") << QSize(100, 50) << 5 << 5 << QSize(440, 220);
    // A zero column count yields an empty box rather than a division by zero.
    QTest::newRow("no grid") << QSize(100, 50) << 0 << 5 << QSize(0, 0);
}

void TestEditHome::layoutSize()
{
    QFETCH(QSize, picture);
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(QSize, box);
    QCOMPARE(TEditHomeFrm::LayoutSize(picture, cols, rows), box);
}

void TestEditHome::dialogLayout_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QRect>("pic");
    QTest::addColumn<QSize>("square");
    // The picture is centred in the 497 × 491 panel, rounding down: (497 − 440) / 2 = 28 and (491
    // − 330) / 2 = 80; for town.jpg, (497 − 438) / 2 = 29 and (491 − 308) / 2 = 91.
    QTest::newRow("1000x750 on 4x3") << "farm.png" << 4 << 3 << QRect(28, 80, 440, 330) << QSize(110, 110);
    QTest::newRow("1000x700 on 6x4") << "town.jpg" << 6 << 4 << QRect(29, 91, 438, 308) << QSize(73, 77);
    QTest::newRow("600x800 on 3x4") << "tall.png" << 3 << 4 << QRect(83, 25, 330, 440) << QSize(110, 110);
}

void TestEditHome::dialogLayout()
{
    QFETCH(QString, picture);
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(QRect, pic);
    QFETCH(QSize, square);
    auto mat = Mat(picture, cols, rows);
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    QVERIFY(dlg.IsUsable());
    QCOMPARE(dlg.Panel->size(), QSize(497, 491));
    // The tall picture is narrower than it is high, so its left offset is (497 − 330) / 2 = 83 and
    // its top is (491 − 440) / 2 = 25.
    QCOMPARE(dlg.Pic->geometry(), pic);
    QCOMPARE(dlg.Pic->Bitmap().size(), pic.size());
    // The row ruler is a 20-pixel strip just left of the picture, and the column ruler a 20-pixel
    // strip just below it; QRect's bottom() is top + height − 1, so bottom() + 1 is the first row
    // under the picture.
    QCOMPARE(dlg.YPic->geometry(), QRect(pic.left() - 20, pic.top(), 20, pic.height()));
    QCOMPARE(dlg.XPic->geometry(), QRect(pic.left(), pic.bottom() + 1, pic.width(), 20));
    // Two layers: the grid with its target frames, and the robot.
    QCOMPARE(dlg.Pic->LayerCount(), 2);
    const TSquareArray &sq = dlg.SquareArray();
    QCOMPARE(int(sq.size()), cols * rows);
    // Row 0 is at the bottom of the picture.
    QCOMPARE(sq[0].Rect, (TRectI{0, (rows - 1) * square.height(), square.width(), rows * square.height()}));
    const int last = cols * rows - 1;
    // Squares are indexed row × cols + column, so the last one is the top-right square, {330, 0,
    // 440, 110} on 4 × 3.
    QCOMPARE(sq[last].Rect, (TRectI{(cols - 1) * square.width(), 0, cols * square.width(), square.height()}));
    for (const TSquareInfo &s : sq)
        QVERIFY(!s.IsTarget);
    QCOMPARE(dlg.windowTitle(), rsClickOnThePictureToSetTheHomeSquare);
    QCOMPARE(dlg.RotateCW->text(), rsRotate);
    QCOMPARE(dlg.RotateACW->text(), rsRotate);
    QCOMPARE(dlg.ApplyBtn->text(), rsOK);
    QCOMPARE(dlg.CancelBtn->text(), rsCancel);
    QCOMPARE(dlg.RotateCW->size(), QSize(125, 52));
    QCOMPARE(dlg.font().family(), QString("Comic Sans MS"));
    QCOMPARE(dlg.font().pixelSize(), 16);
    QCOMPARE(dlg.Pic->cursor().shape(), Qt::PointingHandCursor);
}

void TestEditHome::rotation_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<QList<int>>("headings");
    // Headings are in degrees, with 90 meaning the robot's front points up; clockwise subtracts 90
    // and wraps, so 90, 0, 270, 180 and back to 90, while anticlockwise adds 90.
    QTest::newRow("cw from 90") << 90 << true << QList<int>{0, 270, 180, 90};
    QTest::newRow("acw from 90") << 90 << false << QList<int>{180, 270, 0, 90};
    QTest::newRow("acw from 270") << 270 << false << QList<int>{0};
    QTest::newRow("cw from 0") << 0 << true << QList<int>{270};
}

void TestEditHome::rotation()
{
    QFETCH(int, start);
    QFETCH(bool, clockwise);
    QFETCH(QList<int>, headings);
    auto mat = Mat("farm.png", 4, 3);
    mat->Heading = start;
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    for (int want : headings) {
        (clockwise ? dlg.RotateCW : dlg.RotateACW)->click();
        // Each click changes only the dialog's scratch copy, which is read back after every step.
        QCOMPARE(dlg.Scratch()->GetHeading(), want);
    }
    QCOMPARE(mat->Heading, start); // nothing written before OK
}

void TestEditHome::robotSize_data()
{
    QTest::addColumn<int>("heading");
    QTest::addColumn<int>("square");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("turns");
    // The unturned robot is three quarters of a square high, 75 on 100, and keeps its 4 : 5 shape,
    // so it is 60 wide; heading 90 needs no quarter turns.
    QTest::newRow("90 on 100") << 90 << 100 << QSize(60, 75) << 0;
    QTest::newRow("0 on 100") << 0 << 100 << QSize(75, 60) << 1;
    // 110 × 0.75 = 82.5 gives the long side 82 and 82.5 × 0.8 = 66 the short one; heading 180
    // points left, so the sides swap and the picture takes three quarter turns.
    QTest::newRow("180 on 110") << 180 << 110 << QSize(82, 66) << 3; // 82.5 rounds to even
    // 73 × 0.75 = 54.75 rounds to 55 and 54.75 × 0.8 = 43.8 to 44; heading 270 points down, so the
    // robot stays upright in shape and is given two quarter turns.
    QTest::newRow("270 on 73") << 270 << 73 << QSize(44, 55) << 2;
    // A heading that is not a multiple of 90 is sized and turned as 90.
    QTest::newRow("odd heading as 90") << 45 << 100 << QSize(60, 75) << 0;
}

void TestEditHome::robotSize()
{
    QFETCH(int, heading);
    QFETCH(int, square);
    QFETCH(QSize, size);
    QFETCH(int, turns);
    QCOMPARE(TEditHomeFrm::RobotSize(heading, square), size);
    QCOMPARE(TEditHomeFrm::RobotQuarterTurns(heading), turns);
}

void TestEditHome::gridAndRobotPixels()
{
    auto mat = Mat("farm.png", 4, 3);
    auto act = std::make_unique<TActivity>();
    auto target = std::make_unique<TSquare>();
    target->Col = 1;
    target->Row = 0;
    target->Marker = msSquare;
    // A blue square marker; the test below reads back its frame colour and width.
    target->Colour = TVector(0, 0, 1, 1); // blue
    act->AddSquare(std::move(target));
    auto plain = std::make_unique<TSquare>(); // a target without a marker
    plain->Col = 3;
    plain->Row = 2;
    act->AddSquare(std::move(plain));
    mat->AddActivity(std::move(act));
    // Index 5 on the 4-column grid is row 1, column 1, as 1 × 4 + 1 = 5.
    mat->Activities[0]->SetHomeSquare(5); // column 1, row 1
    mat->Activities[0]->Heading = 90;

    TEditHomeFrm dlg(nullptr, mat.get(), 0, FixtureRobot());
    QVERIFY(dlg.IsUsable());
    const QImage &buf = dlg.Pic->Buffer();
    // The buffer is the picture at its laid-out size with both layers drawn on it.
    QCOMPARE(buf.size(), QSize(440, 330));
    // Plain squares: a one-pixel black frame over the picture.
    QCOMPARE(buf.pixel(0, 0), 0xFF000000u);
    // Pixels 109 and 110 are the right edge of square 0 and the left edge of square 1, so
    // neighbouring frames lie side by side and the lines there are two pixels thick.
    QCOMPARE(buf.pixel(109, 5), 0xFF000000u);
    QCOMPARE(buf.pixel(110, 5), 0xFF000000u);
    QVERIFY(Near(buf.pixel(1, 1), Green, 2));
    QVERIFY(Near(buf.pixel(55, 55), Green, 2));
    // The target (1, 0) at (110, 220)-(220, 330): two red frames, then its
    // marker: a blue frame from 2 pixels in, Round(106 × 0.05) = 5 wide.
    QCOMPARE(buf.pixel(110, 250), 0xFFFF0000u);
    QCOMPARE(buf.pixel(111, 250), 0xFFFF0000u);
    QCOMPARE(buf.pixel(219, 250), 0xFFFF0000u);
    QCOMPARE(buf.pixel(218, 329), 0xFFFF0000u);
    // The blue marker frame starts just inside the second red frame.
    for (int x = 112; x <= 116; ++x)
        QCOMPARE(buf.pixel(x, 250), 0xFF0000FFu);
    QVERIFY(Near(buf.pixel(117, 250), Green, 2));
    // The target (3, 2) without a marker: red frames, no marker.
    QCOMPARE(buf.pixel(330, 0), 0xFFFF0000u);
    QCOMPARE(buf.pixel(331, 1), 0xFFFF0000u);
    QVERIFY(Near(buf.pixel(334, 4), Green, 2));
    // The robot on square (1, 1) = (110, 110)-(220, 220): 66 × 82, centred,
    // its front up.
    QCOMPARE(dlg.RobotRect(), QRect(132, 124, 66, 82));
    QVERIFY(Near(buf.pixel(165, 130), RobotFront));
    QVERIFY(Near(buf.pixel(165, 200), RobotBack));
    QVERIFY(Near(buf.pixel(130, 165), Green, 2)); // just left of it
    // The grid-layer pixel rendered to the screen as well.
    const QImage shot = dlg.Pic->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shot.pixel(110, 250), 0xFFFF0000u);
}

void TestEditHome::robotTurnsWithHeading_data()
{
    QTest::addColumn<int>("clicksCW");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("front");
    QTest::addColumn<QPoint>("back");
    // Square (1, 1) is (110, 110)-(220, 220).
    QTest::newRow("0: front right") << 1 << QRect(124, 132, 82, 66) << QPoint(200, 165) << QPoint(130, 165);
    QTest::newRow("270: front down") << 2 << QRect(132, 124, 66, 82) << QPoint(165, 200) << QPoint(165, 130);
    QTest::newRow("180: front left") << 3 << QRect(124, 132, 82, 66) << QPoint(130, 165) << QPoint(200, 165);
}

void TestEditHome::robotTurnsWithHeading()
{
    QFETCH(int, clicksCW);
    QFETCH(QRect, rect);
    QFETCH(QPoint, front);
    QFETCH(QPoint, back);
    auto mat = Mat("farm.png", 4, 3);
    TActivity home;
    home.Cols = 4;
    home.Rows = 3;
    home.SetHomeSquare(5);
    // The mat's home position is copied from an activity on the same 4 × 3 grid, so square 5 is
    // turned into a position without setting it on the mat directly.
    mat->HomePos = home.HomePos;
    mat->Heading = 90;
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    // Each click rotates the robot layer as well as the scratch heading, so the buffer read below
    // shows the turned picture.
    for (int i = 0; i < clicksCW; ++i)
        dlg.RotateCW->click();
    const QImage &buf = dlg.Pic->Buffer();
    QCOMPARE(dlg.RobotRect(), rect);
    QVERIFY(Near(buf.pixel(front), RobotFront));
    QVERIFY(Near(buf.pixel(back), RobotBack));
}

void TestEditHome::clickMovesRobot()
{
    auto mat = Mat("farm.png", 4, 3);
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    dlg.show();
    // Bottom-left square is column 0, row 0.
    QTest::mouseClick(dlg.Pic, Qt::LeftButton, {}, QPoint(50, 300));
    int col = -1, row = -1;
    // The click is turned into a square by its pixel: (50, 300) lies in x 0–109 and y 220–329, the
    // bottom-left square.
    dlg.Scratch()->GetHomeSquare(col, row);
    QCOMPARE(col, 0);
    QCOMPARE(row, 0);
    dlg.Pic->Buffer();
    // Centred on square (0, 0) = (0, 220)–(110, 330): 0 + 22 = 22 and 220 + 14 = 234.
    QCOMPARE(dlg.RobotRect(), QRect(22, 234, 66, 82));
    // Any button: the right one moves it to the top-right square.
    QTest::mouseClick(dlg.Pic, Qt::RightButton, {}, QPoint(430, 10));
    dlg.Scratch()->GetHomeSquare(col, row);
    QCOMPARE(col, 3);
    QCOMPARE(row, 2);
    QCOMPARE(mat->HomePos, TVector()); // nothing written yet
}

void TestEditHome::clickOutsideSquaresDoesNothing()
{
    auto mat = Mat("farm.png", 4, 3);
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    const TVector before = dlg.Scratch()->HomePos;
    // The box is 440 × 330, so x = 440 and y = 330 lie just past its edges and x = −1 before its
    // left edge; each of these yields −1.
    QCOMPARE(dlg.SquareAt(440, 10), -1);
    QCOMPARE(dlg.SquareAt(-1, 10), -1);
    QCOMPARE(dlg.SquareAt(10, 330), -1);
    // The press is sent to the handler directly, with no mouse event, to show that a point outside
    // every square leaves the home position unchanged.
    dlg.PicMouseDown(Qt::LeftButton, {}, 500, 20);
    QCOMPARE(dlg.Scratch()->HomePos, before);
    // (439, 329) is the last pixel of the box, in the bottom row, so its index is 0 × 4 + 3.
    QCOMPARE(dlg.SquareAt(439, 329), 3); // bottom-right: column 3, row 0
}

void TestEditHome::okForMatWritesHomeOnly()
{
    auto mat = Mat("farm.png", 4, 3);
    mat->Heading = 90;
    mat->Id = 17;
    auto copy = std::make_unique<TKVMat>();
    // A copy taken before the dialog runs gives the fields that OK must leave alone something to
    // be compared with.
    copy->Assign(mat.get());
    UiScript::QueueDialog([](QDialog *d) {
        auto *dlg = qobject_cast<TEditHomeFrm *>(d);
        QTest::mouseClick(dlg->Pic, Qt::LeftButton, {}, QPoint(170, 170)); // column 1, row 1
        dlg->RotateACW->click();                                            // 180
        dlg->ApplyBtn->click();
        return -1;
    });
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    // The script clicks ApplyBtn, so Run returns mrOk, and the recorded dialogs show that exactly
    // one TEditHomeFrm was shown.
    QCOMPARE(dlg.Run(), mrOk);
    QCOMPARE(UiScript::Dialogs(), QStringList{"TEditHomeFrm"});
    QCOMPARE(mat->Heading, 180);
    // X takes the column's centre less half of the 4 columns, in 7-unit squares; Z for row 1 of 3
    // is (3 div 2 − 1) × 7 = 0.
    QCOMPARE(mat->HomePos.X, -3.5f); // (1 + 0.5 - 2) × 7
    QCOMPARE(mat->HomePos.Z, 0.0f);
    QCOMPARE(mat->Id, 17);
    QCOMPARE(mat->Name, copy->Name);
    QCOMPARE(mat->Cols, 4);
}

void TestEditHome::cancelLeavesMatUntouched()
{
    auto mat = Mat("farm.png", 4, 3);
    mat->Heading = 270;
    UiScript::QueueDialog([](QDialog *d) {
        auto *dlg = qobject_cast<TEditHomeFrm *>(d);
        QTest::mouseClick(dlg->Pic, Qt::LeftButton, {}, QPoint(10, 10));
        dlg->RotateCW->click();
        dlg->CancelBtn->click();
        return -1;
    });
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    // Cancel returns mrCancel and writes neither the new square nor the turned heading.
    QCOMPARE(dlg.Run(), mrCancel);
    QCOMPARE(mat->Heading, 270);
    QCOMPARE(mat->HomePos, TVector());
    // Escape, or closing the dialog any other way, is a cancel too.
    UiScript::QueueDialog([](QDialog *d) {
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    });
    TEditHomeFrm again(nullptr, mat.get(), -1, FixtureRobot());
    // ShowModal is used here directly, and the Escape key alone gives mrCancel.
    QCOMPARE(ShowModal(&again), mrCancel);
    QCOMPARE(mat->Heading, 270);
}

void TestEditHome::okForActivityWritesHomeOnly()
{
    auto mat = Mat("farm.png", 4, 3);
    auto act = std::make_unique<TActivity>();
    act->SetText("Find the cow");
    act->AddSquare(std::make_unique<TSquare>());
    act->AddSceneObject(601, 1, TVector(1, 0, 2, 1));
    act->Commands.push_back(std::make_unique<TKVCommand>(ccTurnLeft));
    act->Heading = 90;
    mat->AddActivity(std::move(act));
    // Pointers to the activity's own square, scene object and command are kept so the test can
    // check afterwards that OK did not replace them.
    TActivity *a = mat->Activities[0].get();
    const TSquare *square = a->GetSquare(0);
    const TKVSceneObject *object = a->GetSceneObject(0);
    const TKVCommand *command = a->Commands[0];
    // The mat's heading is set apart from the activity's, so that any write to the wrong object
    // would show.
    mat->Heading = 0;

    UiScript::QueueDialog([](QDialog *d) {
        auto *dlg = qobject_cast<TEditHomeFrm *>(d);
        QTest::mouseClick(dlg->Pic, Qt::LeftButton, {}, QPoint(400, 300)); // column 3, row 0
        dlg->RotateCW->click();                                             // 0
        // Changes the dialog does not make stay out of the activity.
        dlg->Scratch()->Text = "scribbled";
        dlg->ApplyBtn->click();
        return -1;
    });
    TEditHomeFrm dlg(nullptr, mat.get(), 0, FixtureRobot());
    QCOMPARE(dlg.Run(), mrOk);
    int col = -1, row = -1;
    // With an activity index the new square and heading go to that activity, and the mat's own
    // heading and home position stay as they were.
    a->GetHomeSquare(col, row);
    QCOMPARE(col, 3);
    QCOMPARE(row, 0);
    QCOMPARE(a->Heading, 0);
    QCOMPARE(a->Text, QString("Find the cow"));
    // The activity's items are the same objects as before.
    QCOMPARE(a->GetSquare(0), square);
    QCOMPARE(a->GetSceneObject(0), object);
    QCOMPARE(a->Commands[0], command);
    QCOMPARE(mat->Heading, 0);
    QCOMPARE(mat->HomePos, TVector());
}

void TestEditHome::activityWithStaleGridUsesMatGrid()
{
    auto mat = Mat("farm.png", 4, 3);
    auto act = std::make_unique<TActivity>();
    // Pushed straight into Activities rather than added with AddActivity, so the activity keeps a
    // 0 × 0 grid.
    mat->Activities.push_back(std::move(act)); // never given the mat's grid: 0 × 0
    TActivity *a = mat->Activities[0].get();
    UiScript::QueueDialog([](QDialog *d) {
        auto *dlg = qobject_cast<TEditHomeFrm *>(d);
        QTest::mouseClick(dlg->Pic, Qt::LeftButton, {}, QPoint(400, 300)); // column 3, row 0
        dlg->ApplyBtn->click();
        return -1;
    });
    TEditHomeFrm dlg(nullptr, mat.get(), 0, FixtureRobot());
    QCOMPARE(dlg.Run(), mrOk);
    // The position is worked out on the mat's 4 × 3 grid, not the activity's empty one: (3 + 0.5 −
    // 2) × 7 = 10.5.
    QCOMPARE(a->HomePos.X, 10.5f); // (3 + 0.5 - 2) × 7
    QCOMPARE(a->HomePos.Z, 7.0f);  // (3 div 2 - 0) × 7
    QCOMPARE(a->Cols, 0);          // only the start square and heading are written
}

void TestEditHome::zeroGridRefused_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::newRow("no columns") << 0 << 3;
    QTest::newRow("no rows") << 4 << 0;
    QTest::newRow("negative") << -2 << 3;
    // 441 columns would leave each square less than one pixel of the 440-pixel box.
    QTest::newRow("finer than the box") << 441 << 3;
    // A grid this large is refused as well.
    QTest::newRow("huge") << 100000 << 100000;
}

void TestEditHome::zeroGridRefused()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    auto mat = Mat("farm.png", cols, rows);
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    QVERIFY(!dlg.IsUsable());
    QCOMPARE(dlg.Run(), mrCancel);
    QVERIFY(UiScript::Dialogs().isEmpty());
    QVERIFY(UiScript::Messages().isEmpty());
    // A null mat yields a dialog that Run also cancels.
    TEditHomeFrm none(nullptr, nullptr, -1, FixtureRobot());
    QCOMPARE(none.Run(), mrCancel);
}

void TestEditHome::badActivityIndexRefused()
{
    auto mat = Mat("farm.png", 4, 3);
    // Index 0 asks for an activity the mat does not have, since this mat has none.
    TEditHomeFrm dlg(nullptr, mat.get(), 0, FixtureRobot());
    QVERIFY(!dlg.IsUsable());
    QCOMPARE(dlg.Run(), mrCancel);
    QVERIFY(UiScript::Dialogs().isEmpty());
}

void TestEditHome::unreadablePictureReported_data()
{
    QTest::addColumn<QString>("picture");
    QTest::newRow("missing") << "nowhere.jpg";
    QTest::newRow("broken") << "broken.png";
}

void TestEditHome::unreadablePictureReported()
{
    QFETCH(QString, picture);
    auto mat = Mat(picture, 4, 3);
    // The queued mrOk answers the error message box, so Run can report the failure without waiting
    // for input.
    UiScript::QueueAnswer(mrOk);
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    QVERIFY(!dlg.IsUsable());
    QCOMPARE(dlg.Run(), mrCancel);
    QVERIFY(UiScript::Dialogs().isEmpty());
    QCOMPARE(UiScript::Messages().size(), 1);
    // The message names the picture that failed and offers only an OK button.
    QVERIFY(UiScript::Messages()[0].Text.contains(picture));
    QCOMPARE(UiScript::Messages()[0].Buttons, TMsgDlgButtons(mbOK));
}

void TestEditHome::startSquareOffGrid()
{
    auto mat = Mat("farm.png", 4, 3);
    mat->HomePos = TVector(70, 0, -70, 0); // far outside a 4 × 3 grid
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    const QImage &buf = dlg.Pic->Buffer();
    QVERIFY(dlg.RobotRect().isEmpty());
    QVERIFY(Near(buf.pixel(165, 165), Green, 2));
    // A click brings it back onto the grid.
    dlg.PicMouseDown(Qt::LeftButton, {}, 170, 170);
    dlg.Pic->Buffer();
    QCOMPARE(dlg.RobotRect(), QRect(132, 124, 66, 82));
}

void TestEditHome::targetsOffGridSkipped()
{
    auto mat = Mat("farm.png", 4, 3);
    auto act = std::make_unique<TActivity>();
    // Each of the four squares lies one step outside the 4 × 3 grid: column 4, column −1, row 3
    // and row −1.
    for (auto [c, r] : {std::pair{4, 0}, std::pair{-1, 1}, std::pair{0, 3}, std::pair{2, -1}}) {
        auto sq = std::make_unique<TSquare>();
        sq->Col = c;
        sq->Row = r;
        act->AddSquare(std::move(sq));
    }
    mat->AddActivity(std::move(act));
    TEditHomeFrm dlg(nullptr, mat.get(), 0, FixtureRobot());
    for (const TSquareInfo &s : dlg.SquareArray())
        QVERIFY(!s.IsTarget);
}

namespace {

// Dark pixels of a label drawn on its own in the ruler's font: bold Arial,
// 12 pixels, black.
QImage LabelGlyph(const QString &label)
{
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(12);
    const QFontMetrics fm(f);
    // The canvas is the label's advance and line height plus a one-pixel margin on every side,
    // filled white.
    QImage g(fm.horizontalAdvance(label) + 2, fm.height() + 2, QImage::Format_RGB32);
    g.fill(Qt::white);
    QPainter p(&g);
    p.setFont(f);
    p.setPen(Qt::black);
    // The baseline is placed one ascent below the top margin, so the glyph starts one pixel in.
    p.drawText(1, 1 + fm.ascent(), label);
    return g;
}

bool Dark(QRgb c) { return qGray(c) < 110; }

// How badly the glyph matches the ruler at its best place with its middle
// within the area: the pixels where one is dark and the other is not, the
// dark pixels of the ruler outside the glyph's box counted too.
int Mismatch(const QImage &ruler, const QRect &area, const QImage &glyph)
{
    // Counts the dark ruler pixels in the area, skipping points off the image, so that ink the
    // glyph fails to cover can be added to the cost below.
    int inArea = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            inArea += ruler.rect().contains(x, y) && Dark(ruler.pixel(x, y)) ? 1 : 0;
    // A large starting value, so any real placement scores lower.
    int best = 1 << 30;
    for (int cy = area.top(); cy <= area.bottom(); ++cy)
        for (int cx = area.left(); cx <= area.right(); ++cx) {
            // Every pixel of the area is tried as the glyph's centre, so the cost grows with the
            // area times the glyph's size.
            const int ox = cx - glyph.width() / 2, oy = cy - glyph.height() / 2;
            int bad = 0, covered = 0;
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x) {
                    const bool g = Dark(glyph.pixel(x, y));
                    const int rx = ox + x, ry = oy + y;
                    const bool r = ruler.rect().contains(rx, ry) && Dark(ruler.pixel(rx, ry));
                    bad += g != r ? 1 : 0;
                    // Counts dark ruler pixels lying both under the glyph and in the area; those
                    // not counted here are stray ink.
                    covered += r && area.contains(rx, ry) ? 1 : 0;
                }
            // The score is the mismatches inside the glyph's box plus the area's dark pixels
            // outside it; the lowest over every placement is returned.
            best = std::min(best, bad + (inArea - covered));
        }
    return best;
}

} // namespace

void TestEditHome::rulersPainted()
{
    auto mat = Mat("farm.png", 4, 3);
    QStringList faults;
    UiScript::QueueDialog([&](QDialog *d) {
        auto *dlg = qobject_cast<TEditHomeFrm *>(d);
        // Each label is the one its square should carry, centred on it: the
        // letters on the column middles 55, 165, 275, 385; the numbers from
        // the bottom, row 1 at y = 330 - 55. Every other label fits worse.
        auto check = [&](const QImage &ruler, const QStringList &labels, bool rows) {
            for (int i = 0; i < labels.size(); ++i) {
                // Row labels count from the bottom of the 330-high picture: row 1 at y = 275, row
                // 2 at 165, row 3 at 55.
                const int centre = rows ? 330 - (55 + 110 * i) : 55 + 110 * i;
                // The search area reaches 14 pixels either side of the centre, 29 in all, across
                // the whole ruler.
                const QRect area = rows ? QRect(0, centre - 14, ruler.width(), 29) : QRect(centre - 14, 0, 29, ruler.height());
                const int own = Mismatch(ruler, area, LabelGlyph(labels[i]));
                // Up to six mismatched pixels are allowed for differences in rendering.
                if (own > 6)
                    faults << QStringLiteral("%1 drawn wrongly (%2)").arg(labels[i]).arg(own);
                // Each other label is scored in the same area; if one fits as well or better, the
                // drawn label cannot be told apart from it.
                for (const QString &other : labels)
                    if (other != labels[i] && Mismatch(ruler, area, LabelGlyph(other)) <= own)
                        faults << QStringLiteral("%1 looks like %2").arg(labels[i], other);
            }
        };
        check(dlg->XPic->Buffer(), {"A", "B", "C", "D"}, false);
        check(dlg->YPic->Buffer(), {"1", "2", "3"}, true);
        // Between the letters the ruler is plain.
        const QImage &x = dlg->XPic->Buffer();
        // x = 110 is the boundary between columns A and B, so no ink may be found down that pixel
        // column.
        for (int py = 0; py < x.height(); ++py)
            if (Dark(x.pixel(110, py)))
                faults << QStringLiteral("mark between A and B");
        // The checks run while the dialog is showing, and the callback's return of mrCancel
        // becomes Run's result.
        return mrCancel;
    });
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot());
    QCOMPARE(dlg.Run(), mrCancel);
    QCOMPARE(UiScript::Dialogs().size(), 1);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestEditHome::editorBuild()
{
    auto mat = Mat("farm.png", 4, 3);
    // The editor build has its own panel, button sizes, font, tooltip and cursor, and leaves the
    // title empty.
    TEditHomeFrm dlg(nullptr, mat.get(), -1, FixtureRobot(), TBuild::Editor);
    QVERIFY(dlg.IsUsable());
    QCOMPARE(dlg.windowTitle(), QString());
    QCOMPARE(dlg.Pic->toolTip(), rsLeftClickOnThePictureToSelectOrDeSelectASquare);
    QCOMPARE(dlg.Panel->size(), QSize(504, 495));
    QCOMPARE(dlg.ApplyBtn->size(), QSize(87, 42));
    QCOMPARE(dlg.font().family(), QString("Tahoma"));
    QCOMPARE(dlg.font().pixelSize(), 11);
    QVERIFY(dlg.Pic->cursor().shape() != Qt::PointingHandCursor);
    // The picture is centred in the editor's panel.
    QCOMPARE(dlg.Pic->geometry(), QRect(32, 82, 440, 330));
}

QTEST_MAIN(TestEditHome)
#include "tst_edithome.moc"
