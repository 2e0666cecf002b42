// The activity dialogs: the picture's layout, the click rules on the picture
// (real mouse events), the target list, the type items, rotation, the sum
// answer, the square properties opened from the picture, the audio items,
// Apply and Cancel.

#include "editor/tests/ActivityTestMat.h"

#include "platform/media/kivo_media.h"
#include "platform/bitmap/kivo_imageview.h"
#include "platform/ui/kivo_colorpalette.h"
#include "platform/ui/kivo_ui.h"
#include "tests/support/TextContrast.h"
#include "editor/uActivityAudio.h"
#include "editor/uDialogIcons.h"
#include "editor/uEditActivity.h"
#include "editor/uNumberInput.h"
#include "editor/uSoundRecord.h"
#include "editor/uSquareProps.h"
#include "platform/recorder/kivo_recorder.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace at;

namespace {

// Reads the whole file. A file that cannot be opened gives an empty array, so comparing it with
// expected bytes fails the case instead of stopping it.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The middle of a square of the dialog's table, in Pic's pixels.
QPoint Centre(const TActivityDlg &dlg, int col, int row)
{
    // The table is row-major, one entry per square, with index row × Cols + col. On the 5-column
    // mat, C2 (col 2, row 1) is entry 7. The middle uses integer halves of the rectangle's edges.
    const TRectI r = dlg.SquareTable()[size_t(row * dlg.Mat()->Cols + col)].Rect;
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// The list's row texts in display order, so a whole list can be compared with one QStringList.
QStringList Rows(const QListWidget *lb)
{
    QStringList out;
    for (int i = 0; i < lb->count(); ++i)
        out << lb->item(i)->text();
    return out;
}

// "A1" -> column 0, row 0.
void ParseSquare(const QString &name, int &col, int &row)
{
    // The column is the letter's distance from 'A' and the row is the number less one. "C4" gives
    // col 2, row 3. Only one letter is read, so names stay within columns A to Z.
    col = name[0].unicode() - u'A';
    row = name.mid(1).toInt() - 1;
}

// Runs a script of clicks on the picture: "L:A1" left, "R:B2" right,
// "M:A1" middle, "CL:A1" Ctrl + left; "T:0".."T:3" checks a type item
// (any order, sequence, arithmetic, spelling); "H" toggles HomeChk.
void RunScript(TActivityDlg &dlg, const QString &script)
{
    // Steps are separated by spaces, and empty pieces are skipped, so doubled spaces in a script
    // do no harm.
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // op is the text before the first colon and arg everything after it. "H" has no colon, so
        // its arg is empty and never used.
        const QString op = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (op == QLatin1String("T")) {
            // The array's order matches the script's digits: T:0 any order, T:1 sequence, T:2
            // arithmetic, T:3 spelling. A digit outside 0..3 would index past the array.
            QAction *items[] = {dlg.Random1, dlg.Sequence1, dlg.NumberSum1, dlg.Spelling1};
            items[arg.toInt()]->trigger();
            continue;
        }
        if (op == QLatin1String("H")) {
            // A real mouse click 6 pixels from the box's left edge at half its height, so the
            // check box toggles through its own click handling instead of through setChecked.
            QTest::mouseClick(dlg.HomeChk, Qt::LeftButton, {}, QPoint(6, dlg.HomeChk->height() / 2));
            continue;
        }
        int col = 0, row = 0;
        ParseSquare(arg, col, row);
        // The button comes from the op's last letter: "R" right, "M" middle, anything else left.
        // So "L" and "CL" are both left clicks, and an unknown op also clicks left.
        const Qt::MouseButton button = op.endsWith(QLatin1Char('R'))   ? Qt::RightButton
                                       : op.endsWith(QLatin1Char('M')) ? Qt::MiddleButton
                                                                       : Qt::LeftButton;
        // A leading 'C' adds Ctrl. "CL" is Ctrl + left; "L", "R" and "M" have no modifier.
        const Qt::KeyboardModifiers mods = op.startsWith(QLatin1Char('C')) ? Qt::ControlModifier : Qt::NoModifier;
        // The click lands on the square's centre in Pic's own coordinates, as taken from the
        // dialog's table.
        QTest::mouseClick(dlg.Pic, button, mods, Centre(dlg, col, row));
    }
}

} // namespace

// QTest runs each private slot as a case. A slot named X_data supplies the rows that X reads with
// QFETCH.
class TestActivityDialogs : public QObject {
    Q_OBJECT
private slots:
    // The scripted-UI mode is turned on once for the run. Each case starts with nothing queued and
    // must have used up all it queued by its end, or cleanup fails it.
    void initTestCase() { UiScript::Enable(); }
    void init() { UiScript::Reset(); }
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    void layoutSizes_data();
    void layoutSizes();
    void storedSquaresOpen();
    void clickRules_data();
    void clickRules();
    void listButtonsAndMoves();
    void typeItems_data();
    void typeItems();
    void rotation_data();
    void rotation();
    void colourRoundTrip();
    void cancelKeepsTheToolbarsChangesApplyWritesTheRest();
    void instructionLineBreaks_data();
    void instructionLineBreaks();
    void newActivityBuilt();
    void missingPicture();
    void squarePropsFromTheDialog();
    void sumAnswer_data();
    void sumAnswer();
    void audioItems_data();
    void audioItems();
    void audioCopyProblems();
    void lookFinished();
    void rulersReadable_data();
    void rulersReadable();
};

// Each expected size divides evenly by the grid: 440 = 5 × 88 and 264 = 4 × 66, so every square
// has whole pixel sides. The picture's shape is kept to within rounding: 1000×600 and 440×264 are
// both 5:3. The upright row is the first one turned on its side.
void TestActivityDialogs::layoutSizes_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("5x4 1000x600") << 5 << 4 << QSize(1000, 600) << QSize(440, 264);
    QTest::newRow("6x4 1000x700") << 6 << 4 << QSize(1000, 700) << QSize(438, 308);
    QTest::newRow("3x3 900x900") << 3 << 3 << QSize(900, 900) << QSize(438, 438);
    QTest::newRow("4x5 upright") << 4 << 5 << QSize(600, 1000) << QSize(264, 440);
}

// The same layout is checked on both dialogs: the one editing activity 0 and the one for a new
// activity.
void TestActivityDialogs::layoutSizes()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    // TFolders points the model's folders at a temporary directory for this case only. PictureMat
    // saves the picture there in the requested size.
    TFolders f;
    auto mat = PictureMat(f, cols, rows, picture);
    // The edit dialog opens activity 0, so the mat needs one, even an empty one.
    mat->AddActivity(std::make_unique<TActivity>());
    TEditActivityFrm edit(nullptr, 0, mat.get(), QImage());
    TNewTaskFrm fresh(nullptr);
    // The new-activity dialog only gets its picture and table through SetupForMat, which must
    // report success before its layout is checked.
    QVERIFY(fresh.SetupForMat(mat->PicturePath(), mat.get()));
    for (TActivityDlg *dlg : {static_cast<TActivityDlg *>(&edit), static_cast<TActivityDlg *>(&fresh)}) {
        QVERIFY(dlg->IsUsable());
        QCOMPARE(dlg->Pic->size(), shown);
        // Centred in the panel, the rulers beside and below it.
        QCOMPARE(dlg->Pic->x(), (dlg->Panel->width() - shown.width()) / 2);
        // The row ruler is a 20-pixel strip just left of the picture with the same top and height.
        // The column ruler is 20 pixels high directly below it; QRect's bottom() is the last row
        // inside, hence the + 1.
        QCOMPARE(dlg->YPic->geometry(), QRect(dlg->Pic->x() - 20, dlg->Pic->y(), 20, shown.height()));
        QCOMPARE(dlg->XPic->geometry(), QRect(dlg->Pic->x(), dlg->Pic->geometry().bottom() + 1, shown.width(), 20));
        // One table entry per square: 20 for 5×4.
        QCOMPARE(int(dlg->SquareTable().size()), cols * rows);
        // A1 is the bottom-left square.
        const TRectI a1 = dlg->SquareTable()[0].Rect;
        // Worked for 5×4 shown at 440×264: A1 runs from x 0 to 88 and from y 264 − 66 = 198 to
        // 264, so the first row of the table is the lowest strip of the picture.
        QCOMPARE(a1, (TRectI{0, shown.height() - shown.height() / rows, shown.width() / cols, shown.height()}));
    }
}

void TestActivityDialogs::storedSquaresOpen()
{
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    // C2 (col 2, row 1) to avoid, and A1 to pause on with a blue cross; both lie on the 5×4 grid.
    a->Squares.push_back(Square(2, 1, saAvoid));
    a->Squares.push_back(Square(0, 0, saPauseOn, msCross, TVector(0, 0, 1, 1)));
    // Squares off the grid are skipped, never written outside the table.
    a->Squares.push_back(Square(7, 1, saVisit));
    // Row −1 and row 9 are outside the 4 rows, as column 7 is outside the 5 columns.
    a->Squares.push_back(Square(1, -1, saVisit));
    a->Squares.push_back(Square(0, 9, saVisit));
    mat->AddActivity(std::move(a));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    QVERIFY(dlg.IsUsable());
    // Only the two squares on the grid become rows, in their stored order.
    QCOMPARE(Rows(dlg.TaskLB), (QStringList{"Avoid square C2", "Pause on square A1"}));
    int targets = 0;
    // IsTarget is a bool, so adding it counts the targeted entries.
    for (const TSquareInfo &s : dlg.SquareTable())
        targets += s.IsTarget;
    QCOMPARE(targets, 2);
    // The picture: double red frames round both targets, the cross of A1
    // in blue, black frames elsewhere.
    dlg.show();
    // Converted to RGB32 so that exact colours can be compared pixel by pixel.
    const QImage shot = dlg.Pic->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Row-major indices on 5 columns: C2 = 1 × 5 + 2 = 7, A1 = 0, B3 = 2 × 5 + 1 = 11, which is
    // not a target.
    const TRectI c2 = dlg.SquareTable()[7].Rect, a1 = dlg.SquareTable()[0].Rect, b3 = dlg.SquareTable()[11].Rect;
    // Both the edge pixel and the one inside it are red on a target: the frame is two pixels
    // thick. Sampling 20 pixels down keeps the check off the corners.
    QCOMPARE(shot.pixelColor(c2.Left, c2.Top + 20), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(c2.Left + 1, c2.Top + 20), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(a1.Left + 1, a1.Top + 20), QColor(Qt::red));
    // A square that is not a target has a black edge and no red just inside it.
    QCOMPARE(shot.pixelColor(b3.Left, b3.Top + 20), QColor(Qt::black));
    QVERIFY(shot.pixelColor(b3.Left + 1, b3.Top + 20) != QColor(Qt::red));
    // The centre of A1 is tested with a margin, not an exact colour, because the drawn cross need
    // not be pure blue there.
    const QColor mid = shot.pixelColor((a1.Left + a1.Right) / 2, (a1.Top + a1.Bottom) / 2);
    QVERIFY2(mid.blue() > 200 && mid.red() < 60, qPrintable(mid.name()));
    // Apply writes only the squares the table holds.
    dlg.ApplyBtn->click();
    // Apply ends the dialog with result 1.
    QCOMPARE(dlg.result(), 1);
    QCOMPARE(mat->GetActivity(0)->SquareCount(), 2);
}

void TestActivityDialogs::clickRules_data()
{
    // Stored type numbers as typeItems_data maps them: 0 sequence, 1 any order, 3 arithmetic, 4
    // spelling.
    QTest::addColumn<int>("type");     // the stored type the dialog opens with
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<QString>("home"); // the start square after
    // The activity holds "avoid C2" and "pause on A1" (cross) at first.
    const QStringList stored{"Avoid square C2", "Pause on square A1"};
    // In any order a left click on a new square adds a visit row; a second click on it removes it
    // again.
    QTest::newRow("any order: left selects") << 1 << "L:B1" << (stored + QStringList{"Visit square B1"}) << true << "A1";
    QTest::newRow("any order: left twice") << 1 << "L:B1 L:B1" << stored << true << "A1";
    QTest::newRow("any order: de-select a stored target") << 1 << "L:C2" << QStringList{"Pause on square A1"} << true
                                                          << "A1";
    // C2 clicked off and on again comes back as "Avoid", not "Visit", and goes to the end of the
    // list.
    QTest::newRow("any order: re-select keeps its action, at the end")
        << 1 << "L:C2 L:C2" << QStringList{"Pause on square A1", "Avoid square C2"} << true << "A1";
    QTest::newRow("any order: ctrl + left is a left click") << 1 << "CL:B1" << (stored + QStringList{"Visit square B1"})
                                                            << true << "A1";
    QTest::newRow("any order: right on no target") << 1 << "R:B1" << stored << true << "A1";
    QTest::newRow("any order: middle button") << 1 << "M:B1" << stored << true << "A1";
    QTest::newRow("sequence: left selects") << 0 << "L:E4" << (stored + QStringList{"Visit square E4"}) << true << "A1";
    // With HomeChk toggled on, every click, left, right or Ctrl, only moves the start square. The
    // last one, B1, wins and the list keeps its rows.
    QTest::newRow("home: any click moves the start square only") << 1 << "H L:D3 R:C2 CL:B1" << stored << true << "B1";
    QTest::newRow("home in spelling") << 4 << "H L:E4" << stored << true << "E4";
    QTest::newRow("empty list disables Apply") << 1 << "L:C2 L:A1" << QStringList{} << false << "A1";
    QTest::newRow("spelling: left adds a pause row") << 4 << "L:B1" << (stored + QStringList{"Pause on square B1"})
                                                     << true << "A1";
    // Traced: C2 off [A1]; A1 off []; A1 on [A1]; B1 on [A1, B1]; Ctrl + A1 adds a second [A1, B1,
    // A1]; B1 off [A1, A1]. The next row's extra A1 clears both A1 rows, leaving the list empty
    // and Apply off.
    QTest::newRow("spelling: the sequence")
        << 4 << "L:C2 L:A1 L:A1 L:B1 CL:A1 L:B1" << QStringList{"Pause on square A1", "Pause on square A1"} << true
        << "A1";
    QTest::newRow("spelling: the sequence, then A1 again") << 4 << "L:C2 L:A1 L:A1 L:B1 CL:A1 L:B1 L:A1" << QStringList{}
                                                           << false << "A1";
    QTest::newRow("spelling: ctrl repeats a square")
        << 4 << "CL:D1 CL:D1" << (stored + QStringList{"Pause on square D1", "Pause on square D1"}) << true << "A1";
    QTest::newRow("spelling: right button toggles too") << 4 << "R:A1" << QStringList{"Avoid square C2"} << true << "A1";
    // B1 is added and removed in spelling, the type is switched to any order, and a left click
    // brings B1 back with a row whose text is empty.
    QTest::newRow("removed in spelling, selected in any order: action 3, empty row")
        << 4 << "L:B1 L:B1 T:0 L:B1" << (stored + QStringList{""}) << true << "A1";
}

void TestActivityDialogs::clickRules()
{
    QFETCH(int, type);
    QFETCH(QString, script);
    QFETCH(QStringList, rows);
    QFETCH(bool, apply);
    QFETCH(QString, home);
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    a->ActivityType = TActivityType(type);
    // The start square is A1 (col 0, row 0), so any row that never touches HomeChk expects "A1".
    a->HomePos = SquareToWorld(5, 4, 0, 0);
    a->Squares.push_back(Square(2, 1, saAvoid));
    a->Squares.push_back(Square(0, 0, saPauseOn, msCross, TVector(0, 0, 1, 1)));
    mat->AddActivity(std::move(a));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    RunScript(dlg, script);
    QCOMPARE(Rows(dlg.TaskLB), rows);
    QCOMPARE(dlg.ApplyBtn->isEnabled(), apply);
    int col = 0, row = 0;
    dlg.Activity()->GetHomeSquare(col, row);
    // The start square is rebuilt as a name: col 1, row 0 gives "B1".
    QCOMPARE(QString(QChar(u'A' + col)) + QString::number(row + 1), home);
    // A target de-selected in any order loses its marker and colour.
    if (script == QLatin1String("L:C2 L:A1")) {
        QCOMPARE(dlg.SquareTable()[0].Marker, msNone);
        QCOMPARE(dlg.SquareTable()[0].Colour, TColor(0));
    }
    // The list's rows are the squares Apply stores, in the same order.
    if (apply) {
        // The rows are compared through RowText, the same text maker the list uses, so each stored
        // square must match its row in order.
        dlg.ApplyBtn->click();
        const TActivity *stored = mat->GetActivity(0);
        QCOMPARE(stored->SquareCount(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const TSquare *s = stored->GetSquare(i);
            QCOMPARE(TActivityDlg::RowText(s->Action, s->Col, s->Row), rows[i]);
        }
    }
}

void TestActivityDialogs::listButtonsAndMoves()
{
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    // Visit rows A1, B1, C1 in that order.
    for (int c = 0; c < 3; ++c)
        a->Squares.push_back(Square(c, 0, saVisit));
    mat->AddActivity(std::move(a));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    // No selection: nothing moves; the edit dialog's Down is off.
    QCOMPARE(dlg.TaskLB->currentRow(), -1);
    QVERIFY(!dlg.UpBtn->isEnabled());
    QVERIFY(!dlg.DnBtn->isEnabled());
    TNewTaskFrm fresh(nullptr);
    QVERIFY(fresh.SetupForMat(mat->PicturePath(), mat.get()));
    QVERIFY(!fresh.DnBtn->isEnabled());
    QVERIFY(!fresh.ApplyBtn->isEnabled());
    // Row clicks set the buttons.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The click goes to the list's viewport at the row's centre, because the viewport is the
    // widget that receives a list's mouse events.
    auto clickRow = [&](int r) {
        QTest::mouseClick(dlg.TaskLB->viewport(), Qt::LeftButton, {},
                          dlg.TaskLB->visualItemRect(dlg.TaskLB->item(r)).center());
    };
    clickRow(0);
    // On the first row Up is off and Down on; on the last row the reverse.
    QVERIFY(!dlg.UpBtn->isEnabled());
    QVERIFY(dlg.DnBtn->isEnabled());
    clickRow(2);
    QVERIFY(dlg.UpBtn->isEnabled());
    QVERIFY(!dlg.DnBtn->isEnabled());
    // C1 up twice: C1, A1, B1; the moved row stays selected.
    dlg.UpBtn->trigger();
    dlg.UpBtn->trigger();
    QCOMPARE(Rows(dlg.TaskLB), (QStringList{"Visit square C1", "Visit square A1", "Visit square B1"}));
    QCOMPARE(dlg.TaskLB->currentRow(), 0);
    QVERIFY(!dlg.UpBtn->isEnabled());
    dlg.DnBtn->trigger();
    QCOMPARE(Rows(dlg.TaskLB), (QStringList{"Visit square A1", "Visit square C1", "Visit square B1"}));
    // Apply stores the squares in the list's order.
    dlg.ApplyBtn->click();
    const TActivity *stored = mat->GetActivity(0);
    // After the moves the list reads A1, C1, B1, so stored square 1 has column 2 and square 2 has
    // column 1.
    QCOMPARE(stored->GetSquare(1)->Col, 2);
    QCOMPARE(stored->GetSquare(2)->Col, 1);
    // The new dialog: Down stays on without a selection while rows exist.
    fresh.show();
    // A left click on B2 in the new dialog, which opens in any order, adds one visit row.
    QTest::mouseClick(fresh.Pic, Qt::LeftButton, {}, Centre(fresh, 1, 1));
    // Clearing the selection by code sends no click, so the buttons are refreshed explicitly
    // before Down is checked.
    fresh.TaskLB->setCurrentRow(-1);
    fresh.UpdateListButtons();
    QVERIFY(fresh.DnBtn->isEnabled());
    fresh.DnBtn->trigger(); // does nothing
    QCOMPARE(Rows(fresh.TaskLB), QStringList{"Visit square B2"});
}

void TestActivityDialogs::typeItems_data()
{
    // Types 2 and 9 are not among the four items. They open with any order checked and are stored
    // as 1 on Apply.
    QTest::addColumn<int>("opened");  // stored type
    QTest::addColumn<int>("item");    // item clicked: -1 none, 0 any order, 1 sequence, 2 arithmetic, 3 spelling
    QTest::addColumn<int>("checked"); // item checked at opening
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("sumTotal");
    QTest::newRow("sequence") << 0 << -1 << 1 << 0 << false;
    QTest::newRow("any order") << 1 << -1 << 0 << 1 << false;
    QTest::newRow("type 2 stored as 1") << 2 << -1 << 0 << 1 << false;
    QTest::newRow("arithmetic") << 3 << -1 << 2 << 3 << true;
    QTest::newRow("spelling") << 4 << -1 << 3 << 4 << false;
    QTest::newRow("unknown type 9") << 9 << -1 << 0 << 1 << false;
    QTest::newRow("any order to arithmetic") << 1 << 2 << 0 << 3 << true;
    QTest::newRow("arithmetic to sequence") << 3 << 1 << 2 << 0 << false;
    QTest::newRow("checked item clicked again") << 3 << 2 << 2 << 3 << true;
    QTest::newRow("to spelling") << 0 << 3 << 1 << 4 << false;
}

void TestActivityDialogs::typeItems()
{
    QFETCH(int, opened);
    QFETCH(int, item);
    QFETCH(int, checked);
    QFETCH(int, stored);
    QFETCH(bool, sumTotal);
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    a->ActivityType = TActivityType(opened);
    a->Squares.push_back(Square(0, 0, saVisit));
    mat->AddActivity(std::move(a));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    QAction *items[] = {dlg.Random1, dlg.Sequence1, dlg.NumberSum1, dlg.Spelling1};
    // Exactly the one item matching the stored type is checked when the dialog opens.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(items[i]->isChecked(), i == checked);
    // A trigger of the item already checked, as in the arithmetic row, changes nothing.
    if (item >= 0)
        items[item]->trigger();
    // The sum answer action is enabled only while arithmetic is the checked type.
    QCOMPARE(dlg.SumTotal->isEnabled(), sumTotal);
    dlg.ApplyBtn->click();
    QCOMPARE(int(mat->GetActivity(0)->ActivityType), stored);
}

void TestActivityDialogs::rotation_data()
{
    QTest::addColumn<int>("heading");
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<int>("after");
    // Clockwise takes 90 off the heading and anticlockwise adds 90, wrapping within 0..359: 0 cw
    // becomes 270, 270 acw becomes 0.
    QTest::newRow("90 cw") << 90 << true << 0;
    QTest::newRow("0 cw") << 0 << true << 270;
    QTest::newRow("270 cw") << 270 << true << 180;
    QTest::newRow("270 acw") << 270 << false << 0;
    QTest::newRow("0 acw") << 0 << false << 90;
    QTest::newRow("180 acw") << 180 << false << 270;
}

void TestActivityDialogs::rotation()
{
    QFETCH(int, heading);
    QFETCH(bool, clockwise);
    QFETCH(int, after);
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    a->Heading = heading;
    a->Squares.push_back(Square(0, 0, saVisit));
    mat->AddActivity(std::move(a));
    // A 40×50 robot is not square, so its drawn size shows which way it lies on its square.
    QImage robot(40, 50, QImage::Format_ARGB32);
    robot.fill(Qt::darkBlue);
    TEditActivityFrm dlg(nullptr, 0, mat.get(), robot);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The click goes to the toolbar button shown for the action, so it travels the toolbar's real
    // mouse path.
    QWidget *button = dlg.ToolBar->widgetForAction(clockwise ? dlg.RotateCW : dlg.RotateACW);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dlg.Activity()->Heading, after);
    // The robot is drawn across or along its square by its heading.
    dlg.Pic->grab();
    const QSize robotSize = dlg.RobotRect().size();
    // 88 is the width of one square: 440 shown pixels over 5 columns.
    QCOMPARE(robotSize, RobotSizeOnSquare(after, 88));
    // Written into the activity at once; Cancel leaves it.
    QCOMPARE(mat->GetActivity(0)->Heading, after);
    QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    QCOMPARE(mat->GetActivity(0)->Heading, after);
}

void TestActivityDialogs::colourRoundTrip()
{
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    a->Squares.push_back(Square(1, 1, saVisit, msRing, TVector(0.5f, 0.25f, 1.0f, 0.3f), 4));
    mat->AddActivity(std::move(a));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    // B2 (col 1, row 1) is entry 6. Its colour becomes bytes by rounding: 0.5 × 255 = 127.5 gives
    // 128, 0.25 × 255 = 63.75 gives 64. The 0.3 alpha is not kept.
    QCOMPARE(dlg.SquareTable()[6].Colour, RGBColor(128, 64, 255));
    QCOMPARE(dlg.SquareTable()[6].Value, 4);
    dlg.ApplyBtn->click();
    const TSquare *s = mat->GetActivity(0)->GetSquare(0);
    // Apply writes the bytes back over 255 with alpha 1, so 0.5 returns as 128/255 ≈ 0.502, not
    // the 0.5 it started as.
    QCOMPARE(s->Colour, TVector(128 / 255.0f, 64 / 255.0f, 1.0f, 1.0f));
    QCOMPARE(s->Marker, msRing);
    QCOMPARE(s->Value, 4);
}

void TestActivityDialogs::cancelKeepsTheToolbarsChangesApplyWritesTheRest()
{
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    a->Text = QStringLiteral("Go to the barn");
    a->ActivityType = atSumTotal;
    a->SumAnswer = 5;
    a->Audio = QStringLiteral("old.mp3");
    a->Squares.push_back(Square(0, 0, saVisit));
    mat->AddActivity(std::move(a));
    // A file outside the audio folder, which AddSoundFile must copy in.
    QFile src(f.Dir.filePath(QStringLiteral("new.mp3")));
    QVERIFY(src.open(QIODevice::WriteOnly));
    src.write("sound");
    src.close();
    // The file chooser is replaced by a hook returning this path, so no file dialog appears. The
    // hook captures src by reference and is cleared at the end of the case.
    ChooseSoundFile = [&](QWidget *) { return src.fileName(); };
    // What Cancel leaves: the activity as it was but for what the toolbar
    // set, which is written at once.
    TActivity expected;
    expected.Assign(mat->GetActivity(0));
    // The home index is row-major: C3 (col 2, row 2) is 2 × 5 + 2 = 12.
    expected.SetHomeSquare(2 * 5 + 2); // C3
    expected.Heading = 0;
    expected.Audio = QStringLiteral("new.mp3");
    // These four changes (start square, heading, audio and sum answer) are written into the mat's
    // activity as soon as they are made.
    expected.SumAnswer = 17;

    // The same edits are made twice: pass 0 ends with Cancel, pass 1 with Apply.
    for (int pass = 0; pass < 2; ++pass) {
        TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // D4 becomes a target, HomeChk is switched on, and the click on C3 moves the start square.
        RunScript(dlg, QStringLiteral("L:D4 H L:C3"));
        int col = 0, row = 0;
        // The start square is read from the mat's activity, not the dialog's, before Apply or
        // Cancel.
        mat->GetActivity(0)->GetHomeSquare(col, row);
        QCOMPARE(QPoint(col, row), QPoint(2, 2));
        // The second pass turns on from where the first left the robot.
        dlg.RotateCW->trigger();
        QCOMPARE(mat->GetActivity(0)->Heading, pass == 0 ? 0 : 270);
        // The copy of the first pass is in the folder: replace it.
        if (pass == 1)
            UiScript::QueueAnswer(mrYes);
        dlg.AddSoundFile->trigger();
        // The handler for the number dialog that SumTotal opens; it types 17 and presses OK.
        UiScript::QueueDialog([](QDialog *d) {
            auto *n = qobject_cast<TNumberInputFrm *>(d);
            n->NumEdit->setText(QStringLiteral("17"));
            n->btnOK->click();
            return -1;
        });
        dlg.SumTotal->trigger();
        dlg.memo->setPlainText(QStringLiteral("<b>New</b> text"));
        // Clicked 6 pixels in at half height, as for HomeChk.
        QTest::mouseClick(dlg.AxesChk, Qt::LeftButton, {}, QPoint(6, dlg.AxesChk->height() / 2));
        dlg.Sequence1->trigger();
        // Sum answer and audio are already in the mat's activity while the dialog is still open.
        QCOMPARE(mat->GetActivity(0)->SumAnswer, 17);
        QCOMPARE(mat->GetActivity(0)->Audio, QStringLiteral("new.mp3"));
        if (pass == 0) {
            QCOMPARE(dlg.CancelBtn->toolTip(), QStringLiteral("Don't apply changes"));
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
            // Cancel ends the dialog with result 2.
            QCOMPARE(dlg.result(), 2);
            // The whole stored record is compared, so any change Cancel let through beyond the
            // four toolbar changes would fail here, including the D4 target, the text, the axes
            // and the type.
            QCOMPARE(Record(*mat->GetActivity(0)), Record(expected));
        } else {
            QTest::mouseClick(dlg.ApplyBtn, Qt::LeftButton);
            QCOMPARE(dlg.result(), 1);
        }
    }
    // After Apply in pass 1 every edit is in. The heading 270 is two clockwise turns from where
    // pass 0 began.
    const TActivity *after = mat->GetActivity(0);
    int col = 0, row = 0;
    after->GetHomeSquare(col, row);
    QCOMPARE(col, 2);
    QCOMPARE(row, 2);
    QCOMPARE(after->Heading, 270);
    QCOMPARE(after->Audio, QStringLiteral("new.mp3"));
    QCOMPARE(after->SumAnswer, 17);
    QCOMPARE(after->Text, QStringLiteral("<b>New</b> text"));
    // The text holds markup and the applied activity is marked as HTML.
    QVERIFY(after->IsHtml);
    QVERIFY(after->ShowAxes);
    QCOMPARE(after->ActivityType, atSequence);
    // A1 from the start plus D4 added in pass 1.
    QCOMPARE(after->SquareCount(), 2);
    // The mat is built-in, so the copy goes to the program's audio folder, not the common one.
    QVERIFY(QFileInfo(f.Audio + QStringLiteral("new.mp3")).isFile());
    // The hook is global and refers to this case's src, so it is cleared before the case ends.
    ChooseSoundFile = nullptr;
}

// The instructions keep their line breaks as CR LF: applied unchanged, and
// typed with the Return key.
void TestActivityDialogs::instructionLineBreaks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unchanged") << "Go to the barn\r\nthen stop" << "" << "Go to the barn\r\nthen stop";
    // The trailing "\n" becomes a final Return with nothing typed after it, which ends the text in
    // CR LF.
    QTest::newRow("typed") << "" << "Go to the barn\nthen stop\n" << "Go to the barn\r\nthen stop\r\n";
    QTest::newRow("added to") << "One\r\nTwo" << "\nThree" << "One\r\nTwo\r\nThree";
}

void TestActivityDialogs::instructionLineBreaks()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    a->SetText(stored);
    a->Squares.push_back(Square(0, 0, saVisit));
    mat->AddActivity(std::move(a));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The click gives the memo focus so that the key events reach it.
    QTest::mouseClick(dlg.memo->viewport(), Qt::LeftButton);
    // Ctrl+End puts the caret after any stored text, so the typing appends.
    QTest::keyClick(dlg.memo, Qt::Key_End, Qt::ControlModifier);
    // Each "\n" becomes a Return key press between the pieces. "" splits into one empty piece, so
    // nothing is typed in the unchanged row.
    const QStringList lines = typed.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(dlg.memo, Qt::Key_Return);
        QTest::keyClicks(dlg.memo, lines[i]);
    }
    QTest::mouseClick(dlg.ApplyBtn, Qt::LeftButton);
    QCOMPARE(dlg.result(), 1);
    QCOMPARE(mat->GetActivity(0)->Text, expected);
}

void TestActivityDialogs::newActivityBuilt()
{
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    mat->Kind = mkExtra;
    // The mat's start is D3 (col 3, row 2) and its heading 180; the new activity is expected to
    // take both.
    mat->HomePos = SquareToWorld(5, 4, 3, 2);
    mat->Heading = 180;
    // A fake player whose Log records the calls the dialog makes.
    TFakeMediaPlayer player;
    TNewTaskFrm dlg(nullptr);
    dlg.SetMatKind(mat->Kind);
    dlg.MediaPlayer = &player;
    QVERIFY(dlg.SetupForMat(mat->PicturePath(), mat.get()));
    // A new activity opens in any order, with the sum answer action off.
    QVERIFY(dlg.Random1->isChecked());
    QVERIFY(!dlg.SumTotal->isEnabled());
    QCOMPARE(dlg.RotateCW->toolTip(), QStringLiteral("Rotate clockwise"));
    QCOMPARE(dlg.RotateACW->toolTip(), QStringLiteral("Rotate anti-clockwise"));
    QCOMPARE(dlg.Activity()->Heading, 180);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // T:1 switches to sequence before the three squares A1, B2, C3 are added.
    RunScript(dlg, QStringLiteral("T:1 L:A1 L:B2 L:C3"));
    dlg.memo->setPlainText(QStringLiteral("Three steps"));
    dlg.ApplyBtn->click();
    QCOMPARE(dlg.result(), 1);
    QCOMPARE(mat->ActivityCount(), 0); // only BuildActivity adds it
    // BuildActivity appends to the mat and returns the entry now held there; the same pointer
    // comes back from GetActivity(0).
    TActivity *a = dlg.BuildActivity(mat.get());
    QCOMPARE(mat->ActivityCount(), 1);
    QCOMPARE(a, mat->GetActivity(0));
    QCOMPARE(a->ActivityType, atSequence);
    QCOMPARE(a->Heading, 180);
    QCOMPARE(a->HomePos, mat->HomePos);
    QCOMPARE(a->Cols, 5);
    QCOMPARE(a->MatKind, mkExtra);
    QCOMPARE(a->Text, QStringLiteral("Three steps"));
    QCOMPARE(a->Audio, QString());
    QCOMPARE(a->SquareCount(), 3);
    // The third square is C3, col 2 and row 2.
    QCOMPARE(a->GetSquare(2)->Col, 2);
    QCOMPARE(a->GetSquare(2)->Row, 2);
    // At some point the dialog asked its player to close.
    QVERIFY(player.Log.contains(QStringLiteral("close")));
}

void TestActivityDialogs::missingPicture()
{
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    mat->AddActivity(std::make_unique<TActivity>());
    // The picture file is gone, so the dialog cannot load it.
    QFile::remove(mat->PicturePath());
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    QVERIFY(!dlg.IsUsable());
    // The load error says what went wrong and names the mat ("Farm").
    QVERIFY2(dlg.LoadError().contains(QStringLiteral("cannot be found")), qPrintable(dlg.LoadError()));
    QVERIFY(dlg.LoadError().contains(QStringLiteral("Farm")));
    // A picture that is not one.
    {
        // The block closes the file before the second dialog tries to read it.
        QFile bad(mat->PicturePath());
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
    }
    TEditActivityFrm again(nullptr, 0, mat.get(), QImage());
    QVERIFY(!again.IsUsable());
    QVERIFY(again.LoadError().contains(QStringLiteral("cannot be read")));
    // Clicks on an unusable dialog do nothing.
    again.PicMouseDown(Qt::LeftButton, {}, 10, 10);
    QCOMPARE(again.TaskLB->count(), 0);
}

void TestActivityDialogs::squarePropsFromTheDialog()
{
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    a->ActivityType = atSumTotal;
    // C4 (col 2, row 3) is entry 3 × 5 + 2 = 17. The activity is arithmetic, so the properties
    // dialog shows the value, here 7.
    a->Squares.push_back(Square(2, 3, saPauseOn, msCross, TVector(0, 1, 0, 1), 7));
    mat->AddActivity(std::move(a));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Cancel: the entry stays as it was, after clicks in the dialog.
    UiScript::QueueDialog([](QDialog *d) {
        auto *p = qobject_cast<TSquarePropsFrm *>(d);
        // The handler answers 0 unless the value group is shown holding 7.
        if (!p || !p->ValueGB->isVisibleTo(p) || p->ValuePnl->text() != QLatin1String("7"))
            return 0;
        // Action and marker are changed, and then the button this case uses as Cancel is pressed.
        p->SquareRB->button(1)->click();
        p->MarkerRB->button(0)->click();
        p->SpTBXButton2->click();
        return -1;
    });
    // A right click on a target opens its properties dialog; on a square that is not a target it
    // does nothing, as the click rules show.
    RunScript(dlg, QStringLiteral("R:C4"));
    QCOMPARE(Rows(dlg.TaskLB), QStringList{"Pause on square C4"});
    // After Cancel the entry keeps its cross.
    QCOMPARE(dlg.SquareTable()[17].Marker, msCross);
    // OK: action 1, no marker, the colour unchanged; a new value through
    // the number dialog.
    UiScript::QueueDialog([](QDialog *d) {
        auto *p = qobject_cast<TSquarePropsFrm *>(d);
        p->SquareRB->button(1)->click();
        p->MarkerRB->button(0)->click();
        // Queued from inside the first handler, because the number dialog only opens when ValueBtn
        // is pressed there. The handler checks the title and that it opens on the current value 7.
        UiScript::QueueDialog([](QDialog *n) {
            auto *num = qobject_cast<TNumberInputFrm *>(n);
            if (!num || num->windowTitle() != QLatin1String("Set a numerical value for the square") ||
                num->NumEdit->text() != QLatin1String("7"))
                return 0;
            num->NumEdit->setText(QStringLiteral("12"));
            num->btnOK->click();
            return -1;
        });
        p->ValueBtn->click();
        // The panel must show 12 before OK, so the value comes back from the number dialog at
        // once.
        if (p->ValuePnl->text() != QLatin1String("12"))
            return 0;
        p->SpTBXButton1->click();
        return -1;
    });
    RunScript(dlg, QStringLiteral("R:C4"));
    // Action button 1 turns the row into "Avoid".
    QCOMPARE(Rows(dlg.TaskLB), QStringList{"Avoid square C4"});
    const TSquareInfo &e = dlg.SquareTable()[17];
    QCOMPARE(e.Action, saAvoid);
    QCOMPARE(e.Marker, msNone);
    // The colour set as TVector(0, 1, 0, 1) reads back as the bytes 0, 255, 0.
    QCOMPARE(e.Colour, RGBColor(0, 255, 0));
    QCOMPARE(e.Value, 12);
    QVERIFY(e.IsTarget);
    // Outside arithmetic the value group is hidden.
    dlg.Random1->trigger();
    UiScript::QueueDialog([](QDialog *d) {
        auto *p = qobject_cast<TSquarePropsFrm *>(d);
        // The handler answers 2 only if the value group is hidden, and 0 otherwise.
        return p && !p->ValueGB->isVisibleTo(p) ? 2 : 0;
    });
    RunScript(dlg, QStringLiteral("R:C4"));
}

void TestActivityDialogs::sumAnswer_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("refused");
    // The answer is a signed 32-bit number: 2147483647 is taken as is. One more, or a value past
    // even 64 bits, is refused and the old 5 stays.
    QTest::newRow("a number") << "42" << 42 << false;
    QTest::newRow("zero") << "0" << 0 << false;
    QTest::newRow("the 32-bit limit") << "2147483647" << 2147483647 << false;
    QTest::newRow("one past it") << "2147483648" << 5 << true;
    QTest::newRow("far past it") << "99999999999999999999" << 5 << true;
}

void TestActivityDialogs::sumAnswer()
{
    QFETCH(QString, entered);
    QFETCH(int, after);
    QFETCH(bool, refused);
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    a->ActivityType = atSumTotal;
    a->SumAnswer = 5;
    a->Squares.push_back(Square(0, 0, saVisit));
    mat->AddActivity(std::move(a));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    // The dialog must open with its title and the current answer 5 before the new text is entered.
    UiScript::QueueDialog([entered](QDialog *d) {
        auto *n = qobject_cast<TNumberInputFrm *>(d);
        if (!n || n->windowTitle() != QLatin1String("Set the answer for the sum") ||
            n->NumEdit->text() != QLatin1String("5"))
            return 0;
        n->NumEdit->setText(entered);
        n->btnOK->click();
        return -1;
    });
    // A refused value shows a message, which the queued OK dismisses.
    if (refused)
        UiScript::QueueAnswer(mrOk);
    dlg.SumTotal->trigger();
    QCOMPARE(dlg.Activity()->SumAnswer, after);
    // Exactly one message when refused, and it names the limit.
    QCOMPARE(UiScript::Messages().size(), refused ? 1 : 0);
    if (refused)
        QVERIFY(UiScript::Messages()[0].Text.contains(QStringLiteral("2147483647")));
    // Cancel in the number dialog changes nothing.
    UiScript::QueueDialog([](QDialog *) { return 2; });
    dlg.SumTotal->trigger();
    QCOMPARE(dlg.Activity()->SumAnswer, after);
}

void TestActivityDialogs::audioItems_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("common"); // the common audio folder, else the program's
    // Kinds 1 and 2 take their audio from the common folder's audio/, kinds 0 and 3 from the
    // program's audio folder.
    QTest::newRow("kind 0") << 0 << false;
    QTest::newRow("kind 1") << 1 << true;
    QTest::newRow("kind 2") << 2 << true;
    QTest::newRow("kind 3") << 3 << false;
}

void TestActivityDialogs::audioItems()
{
    QFETCH(int, kind);
    QFETCH(bool, common);
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    mat->Kind = TMatKind(kind);
    // Kinds 1 and 2 keep their pictures elsewhere; the picture is there too.
    QFile::copy(f.Mats + mat->Picture, mat->PicturePath());
    auto a = std::make_unique<TActivity>();
    a->Squares.push_back(Square(0, 0, saVisit));
    mat->AddActivity(std::move(a));
    const QString folder = common ? f.Common + QStringLiteral("audio/") : f.Audio;
    TFakeMediaPlayer player;
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    QVERIFY(dlg.IsUsable());
    // The fake player is set after construction, before any item plays.
    dlg.MediaPlayer = &player;
    QCOMPARE(dlg.AudioFolder(), folder);
    // The popup refreshes the audio items. With no audio set, Play and Delete are off.
    dlg.Sound1Popup();
    QVERIFY(!dlg.PlaySound->isEnabled());
    QVERIFY(!dlg.DeleteAudio->isEnabled());
    // A file from elsewhere is copied into the folder.
    const QString chosen = f.Dir.filePath(QStringLiteral("Turn Left.mp3"));
    {
        QFile src(chosen);
        QVERIFY(src.open(QIODevice::WriteOnly));
        src.write("ID3 left");
    }
    ChooseSoundFile = [&](QWidget *) { return chosen; };
    dlg.AddSoundFile->trigger();
    // The activity stores only the file name; the bytes in the folder match the source, so it was
    // copied there.
    QCOMPARE(dlg.Activity()->Audio, QStringLiteral("Turn Left.mp3"));
    QCOMPARE(ReadAll(folder + QStringLiteral("Turn Left.mp3")), QByteArray("ID3 left"));
    dlg.Sound1Popup();
    QVERIFY(dlg.PlaySound->isEnabled());
    QVERIFY(dlg.DeleteAudio->isEnabled());
    dlg.PlaySound->trigger();
    // Play closes the player first and then plays the full path inside the chosen folder.
    QCOMPARE(player.Log, (QStringList{"close", "play " + folder + "Turn Left.mp3"}));
    // Removing the audio keeps the file.
    dlg.DeleteAudio->trigger();
    QCOMPARE(dlg.Activity()->Audio, QString());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("Turn Left.mp3")));
    dlg.Sound1Popup();
    QVERIFY(!dlg.PlaySound->isEnabled());
    // A recording lands in the same folder.
    SetAudioRecorderFactory([] {
        auto r = std::make_unique<TFakeAudioRecorder>();
        r->Devices = {{QStringLiteral("Mic"), {QStringLiteral("Microphone")}}};
        return r;
    });
    // The handler checks that the record dialog was given the activity's audio folder, writes a
    // file there as its output and answers 1. The activity then takes that file's name.
    UiScript::QueueDialog([folder](QDialog *d) {
        auto *s = qobject_cast<TSoundFrm *>(d);
        if (!s || s->Folder != folder)
            return 0;
        s->OutputFile = folder + QStringLiteral("mine.wma");
        QFile out(s->OutputFile);
        out.open(QIODevice::WriteOnly);
        out.write("wma");
        return 1;
    });
    dlg.RecordSoundFile->trigger();
    QCOMPARE(dlg.Activity()->Audio, QStringLiteral("mine.wma"));
    // Both global hooks are reset so that later cases get the real file chooser and recorder.
    ChooseSoundFile = nullptr;
    SetAudioRecorderFactory(nullptr);
}

void TestActivityDialogs::audioCopyProblems()
{
    TFolders f;
    QString name;
    const QString inFolder = f.Audio + QStringLiteral("hello.mp3");
    {
        QFile a(inFolder);
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write("the folder's own");
    }
    // The folder's own file, reached by another path: nothing to copy, no question.
    QDir().mkpath(f.Dir.filePath(QStringLiteral("x")));
    // A path through "x/.." reaches the folder's own file; nothing is copied and no question is
    // asked.
    QVERIFY(TakeSoundFile(nullptr, f.Dir.filePath(QStringLiteral("x/../audio/hello.mp3")), f.Audio, name));
    QCOMPARE(name, QStringLiteral("hello.mp3"));
    QVERIFY(QFile::link(inFolder, f.Dir.filePath(QStringLiteral("link.mp3"))));
    // A symbolic link to the folder's own file also needs no copy, but the name returned is the
    // link's, "link.mp3".
    QVERIFY(TakeSoundFile(nullptr, f.Dir.filePath(QStringLiteral("link.mp3")), f.Audio, name));
    QCOMPARE(name, QStringLiteral("link.mp3"));
    QCOMPARE(UiScript::Messages().size(), 0);
    // Another file of the same name: asked first; No keeps the folder's file.
    const QString other = f.Dir.filePath(QStringLiteral("hello.mp3"));
    {
        QFile b(other);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("another");
    }
    name.clear();
    // Another file with the same name: after No, TakeSoundFile returns false, name stays empty and
    // the folder's bytes are untouched.
    UiScript::QueueAnswer(mrNo);
    QVERIFY(!TakeSoundFile(nullptr, other, f.Audio, name));
    QCOMPARE(name, QString());
    QCOMPARE(UiScript::Messages().last().Type, TMsgDlgType::mtConfirmation);
    QVERIFY(UiScript::Messages().last().Text.contains(QStringLiteral("hello.mp3")));
    QCOMPARE(ReadAll(inFolder), QByteArray("the folder's own"));
    UiScript::QueueAnswer(mrYes);
    // After Yes the source overwrites the folder's file.
    QVERIFY(TakeSoundFile(nullptr, other, f.Audio, name));
    QCOMPARE(ReadAll(inFolder), QByteArray("another"));
    // Names differing in case are different files.
    const QString upper = f.Dir.filePath(QStringLiteral("HELLO.mp3"));
    {
        QFile c(upper);
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write("upper");
    }
    // The message count is noted so that the copy of HELLO.mp3 can be shown to ask nothing.
    const int shown = int(UiScript::Messages().size());
    QVERIFY(TakeSoundFile(nullptr, upper, f.Audio, name));
    QCOMPARE(name, QStringLiteral("HELLO.mp3"));
    QCOMPARE(int(UiScript::Messages().size()), shown);
    QCOMPARE(ReadAll(f.Audio + QStringLiteral("HELLO.mp3")), QByteArray("upper"));
    // A source that is no regular file: reported, nothing taken.
    QDir().mkpath(f.Dir.filePath(QStringLiteral("folder.mp3")));
    UiScript::QueueAnswer(mrOk);
    name = QStringLiteral("kept");
    QVERIFY(!TakeSoundFile(nullptr, f.Dir.filePath(QStringLiteral("folder.mp3")), f.Audio, name));
    QCOMPARE(name, QStringLiteral("kept"));
    QCOMPARE(UiScript::Messages().last().Type, TMsgDlgType::mtError);
    QVERIFY(!QFileInfo::exists(f.Audio + QStringLiteral("folder.mp3")));
    // A folder that cannot take the file: reported; the activity keeps its old audio.
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto act = std::make_unique<TActivity>();
    act->Audio = QStringLiteral("old.mp3");
    act->Squares.push_back(Square(0, 0, saVisit));
    mat->AddActivity(std::move(act));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), QImage());
    // The audio folder's place is taken by a file: nothing can be made there.
    QDir(f.Audio).removeRecursively();
    {
        QFile block(f.Dir.filePath(QStringLiteral("audio")));
        QVERIFY(block.open(QIODevice::WriteOnly));
    }
    ChooseSoundFile = [&](QWidget *) { return other; };
    UiScript::QueueAnswer(mrOk);
    dlg.AddSoundFile->trigger();
    // The failed copy leaves the activity's audio as "old.mp3" and reports an error saying the
    // file could not be copied.
    QCOMPARE(dlg.Activity()->Audio, QStringLiteral("old.mp3"));
    QCOMPARE(UiScript::Messages().last().Type, TMsgDlgType::mtError);
    QVERIFY(UiScript::Messages().last().Text.contains(QStringLiteral("could not be copied")));
    ChooseSoundFile = nullptr;
}

// Both dialogs as the user sees them: every control inside the window and
// nothing cut off; the pictures are kept for a look.
void TestActivityDialogs::lookFinished()
{
    // Icons are loaded from the program directory so the toolbar has its real buttons.
    SetDialogIconFolder(QStringLiteral(KIVO_PROGRAM_DIR "/"));
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    auto a = std::make_unique<TActivity>();
    a->Text = QStringLiteral("Visit the farm animals in order.");
    a->Squares.push_back(Square(1, 1, saVisit, msRing, TVector(0, 0, 1, 1)));
    a->Squares.push_back(Square(3, 2, saAvoid, msCross, TVector(1, 0, 0, 1)));
    a->Squares.push_back(Square(4, 0, saPauseOn, msTick, TVector(0, 0.6f, 0, 1)));
    mat->AddActivity(std::move(a));
    QImage robot(40, 50, QImage::Format_ARGB32);
    robot.fill(QColor(30, 60, 200));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), robot);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The dialog opens at a fixed 884×528.
    QCOMPARE(dlg.size(), QSize(884, 528));
    // Every visible toolbar child must lie inside the toolbar. The overflow button is skipped here
    // and then required to be hidden, so no item spilled over.
    for (QWidget *w : dlg.ToolBar->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->objectName() == QLatin1String("qt_toolbar_ext_button"))
            continue;
        QVERIFY2(dlg.ToolBar->rect().contains(w->geometry()), qPrintable(w->objectName()));
    }
    QVERIFY(!dlg.ToolBar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"))->isVisible());
    // The column ruler's bottom-right corner must still be inside the dialog.
    QVERIFY(dlg.rect().contains(dlg.XPic->mapTo(&dlg, dlg.XPic->rect().bottomRight())));
    QVERIFY(dlg.TaskLB->width() > 250);
    // Pictures are saved only when KIVO_SCREENSHOT_DIR names a folder.
    const QString shots = qEnvironmentVariable("KIVO_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QVERIFY(dlg.grab().save(QDir(shots).filePath(QStringLiteral("edit_activity.png"))));
    TSquareInfo sq;
    sq.Action = saPauseOn;
    sq.Marker = msCross;
    sq.Value = 7;
    sq.Colour = RGBColor(255, 0, 0);
    TSquarePropsFrm props(nullptr, sq);
    props.show();
    QVERIFY(QTest::qWaitForWindowExposed(&props));
    // Only the dialog's direct visible children are checked against its rectangle.
    for (QWidget *w : props.findChildren<QWidget *>())
        if (w->isVisible() && w->parentWidget() == &props)
            QVERIFY2(props.rect().contains(w->geometry()), qPrintable(w->objectName()));
    // Each radio button must be at least as wide as its size hint, so its label is not cut.
    for (QAbstractButton *b : props.SquareRB->buttons() + props.MarkerRB->buttons())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    if (!shots.isEmpty())
        QVERIFY(props.grab().save(QDir(shots).filePath(QStringLiteral("square_props.png"))));
    // The number dialog is only shown and, when asked, saved as a picture.
    TNumberInputFrm num;
    num.setWindowTitle(QStringLiteral("Set the answer for the sum"));
    num.NumEdit->setText(QStringLiteral("12"));
    num.show();
    QVERIFY(QTest::qWaitForWindowExposed(&num));
    if (!shots.isEmpty())
        QVERIFY(num.grab().save(QDir(shots).filePath(QStringLiteral("number_input.png"))));
}

// The column letters and row numbers stand out from their face in every skin.
void TestActivityDialogs::rulersReadable_data()
{
    // The rows come from the shared skin table, one per skin, each giving the skin column.
    textcontrast::SkinRows();
}

void TestActivityDialogs::rulersReadable()
{
    QFETCH(int, skin);
    ApplySkin(skin);
    TFolders f;
    auto mat = PictureMat(f, 5, 4, QSize(1000, 600));
    mat->AddActivity(std::make_unique<TActivity>());
    QImage robot(40, 50, QImage::Format_ARGB32);
    robot.fill(QColor(30, 60, 200));
    TEditActivityFrm dlg(nullptr, 0, mat.get(), robot);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    for (QWidget *ruler : {static_cast<QWidget *>(dlg.XPic), static_cast<QWidget *>(dlg.YPic)}) {
        const QImage shot = ruler->grab().toImage();
        // The ruler's face is the lightness of its Button colour.
        const int face = ruler->palette().color(QPalette::Button).lightness();
        // The largest lightness gap between any pixel and the face must exceed 120 on the 0–255
        // scale, so at least some of the drawn text stands well apart from the face.
        int contrast = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                contrast = std::max(contrast, std::abs(shot.pixelColor(x, y).lightness() - face));
        QVERIFY2(contrast > 120, qPrintable(ruler->objectName() + QStringLiteral(": %1").arg(contrast)));
    }
    // Skin 0 is put back so that later cases do not run in this row's skin.
    ApplySkin(0);
}

// QTEST_MAIN creates the application and runs the slots. The .moc include after it is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestActivityDialogs)
#include "tst_activitydialogs.moc"
