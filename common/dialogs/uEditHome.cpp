/*
 * Sets the robot's start square and heading, on a mat or on one of its activities, by clicking the
 * mat picture and turning the robot. The constructor builds a panel with the picture, its two
 * rulers and a column of four buttons, then lays the picture out on the mat's grid. Only when that
 * works does it fill a scratch activity, the robot bitmap and the square rectangles; m_usable
 * records that, and Run refuses to show the dialog otherwise. Clicks and turns change only the
 * scratch copy and repaint the robot layer, and ApplyBtnClick copies the home square and heading
 * back.
 */
#include "common/dialogs/uEditHome.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/base/kivo_bitmap.h"
#include "platform/base/kivo_resample.h"
#include "platform/ui/kivo_ui.h"
#include "common/model/uKVCommands_Pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include <cmath>

namespace {

// The form's measures in the two builds.
struct TFormLayout {
    QSize Panel;
    QColor PanelColour;
    QSize Button;
};

TFormLayout LayoutFor(TBuild build)
{
    // The editor build gets its own measures; every other build gets the second set.
    if (build == TBuild::Editor)
        return {QSize(504, 495), QColor(0xF0, 0xF0, 0xF0), QSize(87, 42)};
    return {QSize(497, 491), Qt::white, QSize(125, 52)};
}

} // namespace

// ---- TEditHomeFrm

TEditHomeFrm::TEditHomeFrm(QWidget *owner, TKVMat *mat, int activityIndex, const QImage &robotPicture,
                           TBuild build)
    : TPictureDlg(owner, build), m_mat(mat)
{
    const TFormLayout form = LayoutFor(build);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Panel = new QFrame(this);
    Panel->setObjectName("Panel");
    Panel->setGeometry(0, 0, form.Panel.width(), form.Panel.height());
    Panel->setAutoFillBackground(true);
    QPalette pal = Panel->palette();
    pal.setColor(QPalette::Window, form.PanelColour);
    Panel->setPalette(pal);

    Pic = new TImageView(Panel);
    Pic->setObjectName("Pic");
    Pic->SetScaleMode(TImageView::TScaleMode::Stretch);
    if (build == TBuild::Simulator)
        Pic->setCursor(Qt::PointingHandCursor);
    XPic = new TPaintBox(Panel);
    XPic->setObjectName("XPic");
    YPic = new TPaintBox(Panel);
    YPic->setObjectName("YPic");

    const int iconSize = build == TBuild::Editor ? 24 : 48;
    RotateCW = AddButton(this, "RotateCW", RotateIcon(true, iconSize), iconSize);
    RotateACW = AddButton(this, "RotateACW", RotateIcon(false, iconSize), iconSize);
    ApplyBtn = AddOkButton(this, "ApplyBtn", iconSize);
    AddCancelButton(this, iconSize);
    int index = 0;
    // The four buttons stack down from the top, 8 pixels apart. Apply and Cancel are then moved to
    // the bottom: with the editor's panel height of 495 and button height of 42, Apply goes to y =
    // 395 and Cancel to y = 445.
    for (QToolButton *b : {RotateCW, RotateACW, ApplyBtn, CancelBtn})
        b->setGeometry(form.Panel.width() + 8, 8 + index++ * (form.Button.height() + 8), form.Button.width(),
                       form.Button.height());
    ApplyBtn->move(ApplyBtn->x(), form.Panel.height() - 2 * (form.Button.height() + 8));
    CancelBtn->move(CancelBtn->x(), form.Panel.height() - (form.Button.height() + 8));
    // The window is the panel plus one button column with 8 pixels on each side, for example 504 +
    // 87 + 16 = 607 in the editor.
    setFixedSize(form.Panel.width() + form.Button.width() + 16, form.Panel.height());

    // Both turn buttons go to the same slot, which tells them apart with sender().
    connect(RotateCW, &QToolButton::clicked, this, &TEditHomeFrm::RotateACWClick);
    connect(RotateACW, &QToolButton::clicked, this, &TEditHomeFrm::RotateACWClick);
    connect(ApplyBtn, &QToolButton::clicked, this, &TEditHomeFrm::ApplyBtnClick);
    connect(CancelBtn, &QToolButton::clicked, this, &TEditHomeFrm::CancelBtnClick);
    Pic->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { PicMouseDown(b, s, x, y); };

    // Captions.
    if (build == TBuild::Simulator)
        setWindowTitle(rsClickOnThePictureToSetTheHomeSquare);
    // Only the editor's build shows hints.
    if (build == TBuild::Editor)
        Pic->setToolTip(rsLeftClickOnThePictureToSelectOrDeSelectASquare);
    RotateCW->setText(rsRotate);
    RotateACW->setText(rsRotate);

    // A grid is needed to lay the picture out, and an activity index must
    // name an activity.
    if (!m_mat || m_mat->Cols < 1 || m_mat->Rows < 1)
        return;
    // An index of -1 means the mat's own start square is edited, and m_activity stays null.
    if (activityIndex != -1) {
        m_activity = m_mat->GetActivity(activityIndex);
        if (!m_activity)
            return;
    }

    LayoutPicture();
    if (!m_loadError.isEmpty() || m_gridTooFine)
        return;

    m_scratch = std::make_unique<TActivity>();
    if (!m_activity) {
        m_scratch->HomePos = m_mat->HomePos;
        m_scratch->Heading = m_mat->Heading;
        m_scratch->Cols = m_mat->Cols;
        m_scratch->Rows = m_mat->Rows;
    } else {
        m_scratch->Assign(m_activity);
        // Squares are picked on the mat's grid, the one the picture shows.
        m_scratch->Cols = m_mat->Cols;
        m_scratch->Rows = m_mat->Rows;
    }
    // The order matters: the square rectangles need the picture size set by LayoutPicture, and
    // marking needs the rectangles.
    CreateRobotBitmap(robotPicture);
    BuildSquareRects();
    MarkTargetSquares();
    m_usable = true;
}

TEditHomeFrm::~TEditHomeFrm() = default;

int TEditHomeFrm::Run()
{
    // A picture load error is reported here, over the parent, instead of showing the dialog.
    if (!m_loadError.isEmpty()) {
        MessageDlg(m_loadError, TMsgDlgType::mtError, mbOK, parentWidget());
        return mrCancel;
    }
    if (!m_usable)
        return mrCancel;
    const int result = ShowModal(this);
    // Any result other than mrOk, closing the window included, counts as cancel.
    return result == mrOk ? mrOk : mrCancel;
}

QSize TEditHomeFrm::LayoutSize(QSize picture, int cols, int rows)
{
    return SquarePictureSize(picture, cols, rows);
}

void TEditHomeFrm::LayoutPicture()
{
    const TSquarePictureLayout layout =
        LayoutSquarePicture(m_mat->PicturePath(), m_mat->Cols, m_mat->Rows, Panel, Pic, XPic, YPic);
    m_loadError = layout.Error;
    // A grid finer than the picture box has squares of no size: nothing to
    // click, so the dialog is not shown.
    m_gridTooFine = layout.GridTooFine;
    if (!layout.Shown)
        return;
    m_gridLayer = Pic->AddPaintLayer([this](QImage &b) { PaintGridLayer(b); });
    // The robot layer is kept so that clicks and turns can repaint it alone.
    m_robotLayer = Pic->AddPaintLayer([this](QImage &b) { PaintRobotLayer(b); });
}

void TEditHomeFrm::CreateRobotBitmap(const QImage &robotPicture)
{
    // copy() gives the dialog its own pixels, apart from the caller's image.
    m_robot = ToBitmap32(robotPicture).copy();
}

void TEditHomeFrm::BuildSquareRects()
{
    ::BuildSquareRects(m_squares, Pic->size(), m_mat->Cols, m_mat->Rows);
}

void TEditHomeFrm::MarkTargetSquares()
{
    // Marks every square the scratch activity holds, on the mat's grid.
    for (int k = 0; k < m_scratch->SquareCount(); ++k)
        MarkStoredSquare(m_squares, m_mat->Cols, m_mat->Rows, *m_scratch->GetSquare(k));
}

void TEditHomeFrm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centring follows the base show, and the rulers are painted on each show.
    CentreOnScreen();
    FormShow();
}

void TEditHomeFrm::FormShow()
{
    PaintColumnLetters();
    PaintRowNumbers();
}

void TEditHomeFrm::PaintColumnLetters()
{
    if (m_mat)
        PaintSquareRuler(XPic, m_mat->Cols, false);
}

void TEditHomeFrm::PaintRowNumbers()
{
    if (m_mat)
        PaintSquareRuler(YPic, m_mat->Rows, true);
}

void TEditHomeFrm::PaintGridLayer(QImage &buffer)
{
    PaintSquareGrid(buffer, m_squares);
}

QSize TEditHomeFrm::RobotSize(int heading, int squareWidth)
{
    return RobotSizeOnSquare(heading, squareWidth);
}

int TEditHomeFrm::RobotQuarterTurns(int heading)
{
    return RobotQuarterTurnsFor(heading);
}

void TEditHomeFrm::PaintRobotLayer(QImage &buffer)
{
    // Reset first so that no earlier rectangle remains when nothing is painted.
    m_robotRect = QRect();
    if (!m_scratch)
        return;
    int col = 0, row = 0;
    m_scratch->GetHomeSquare(col, row);
    // A start square off the grid has no square to stand on.
    if (col < 0 || col >= m_mat->Cols || row < 0 || row >= m_mat->Rows)
        return;
    // Squares are stored row by row: with 8 columns, column 3 of row 2 is index 2 * 8 + 3 = 19.
    const TRectI &r = m_squares[size_t(row) * m_mat->Cols + col].Rect;
    m_robotRect = PaintRobotOnSquare(buffer, m_robot, r, m_scratch->GetHeading());
}

int TEditHomeFrm::SquareAt(int x, int y) const
{
    return SquareAtPoint(m_squares, x, y);
}

void TEditHomeFrm::PicMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    if (!m_scratch)
        return;
    const int i = SquareAt(x, y);
    // A click outside every square gives a negative index and is ignored; any mouse button sets
    // the square.
    if (i < 0)
        return;
    m_scratch->SetHomeSquare(i);
    if (m_robotLayer)
        m_robotLayer->Update();
}

void TEditHomeFrm::Rotate(bool clockwise)
{
    if (!m_scratch)
        return;
    m_scratch->SetHeading(TurnedHeading(m_scratch->GetHeading(), clockwise));
    if (m_robotLayer)
        m_robotLayer->Update();
}

void TEditHomeFrm::RotateACWClick()
{
    // The clockwise button passes true and the other passes false.
    Rotate(sender() == RotateCW);
}

void TEditHomeFrm::ApplyBtnClick()
{
    // Without a scratch activity nothing is copied, but the dialog still closes with mrOk.
    if (m_scratch) {
        // Only the start square and heading are edited here; every other
        // field, and the objects of the activity's lists, stay as they are.
        if (m_activity) {
            m_activity->HomePos = m_scratch->HomePos;
            m_activity->Heading = m_scratch->Heading;
        } else if (m_mat) {
            m_mat->HomePos = m_scratch->HomePos;
            m_mat->Heading = m_scratch->Heading;
        }
    }
    done(mrOk);
}

void TEditHomeFrm::CancelBtnClick()
{
    done(mrCancel);
}
