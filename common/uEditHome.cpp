/*
 * A modal dialog for choosing the robot's start square and heading on a mat's picture. The
 * constructor lays the picture out in a box whose sides are whole multiples of the grid, builds
 * one rectangle per square, marks the activity's target squares and makes a scratch activity that
 * holds the edits. Run shows the dialog only if all of that succeeded. Clicks and the rotate
 * buttons change only the scratch copy and repaint the robot layer. Apply copies the start
 * position and heading back to the activity, or to the mat when no activity was given.
 */
#include "uEditHome.h"

#include "kv_StrConstants.h"
#include "platform/bitmap/kivo_bitmap.h"
#include "platform/bitmap/kivo_resample.h"
#include "platform/ui/kivo_ui.h"
#include "uKVCommands_Pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include <cmath>

namespace {

// Rounds with std::nearbyint, which under the default rounding mode sends halves to the even
// neighbour: 37.5 gives 38 and 127.5 gives 128.
inline int RoundInt(double v)
{
    return int(std::nearbyint(v));
}

// The form's measures in the two builds.
struct TFormLayout {
    QSize Panel;
    QColor PanelColour;
    QSize Button;
};

// The editor build gets a grey 504 x 495 panel with 87 x 42 buttons; the simulator build gets a
// white 497 x 491 panel with larger 125 x 52 buttons.
TFormLayout LayoutFor(TEditHomeFrm::TBuild build)
{
    if (build == TEditHomeFrm::TBuild::Editor)
        return {QSize(504, 495), QColor(0xF0, 0xF0, 0xF0), QSize(87, 42)};
    return {QSize(497, 491), Qt::white, QSize(125, 52)};
}

// A round arrow turning clockwise or anticlockwise, for the rotate buttons.
QIcon RotateIcon(bool clockwise, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The anticlockwise icon is the clockwise one flipped left to right, since x becomes size - x.
    if (!clockwise)
        p.setTransform(QTransform(-1, 0, 0, 1, size, 0)); // mirrored
    const double m = size * 0.18, w = size * 0.12;
    const QRectF arc(m, m, size - 2 * m, size - 2 * m);
    p.setPen(QPen(QColor(0x1E, 0x88, 0xE5), w, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree and a negative span runs clockwise. The arc starts
    // at 100° and ends at 100 - 280 = -180°, the leftmost point of the circle, which is where the
    // tip below is placed.
    p.drawArc(arc, 100 * 16, -280 * 16);
    // Arrow head at the arc's end, pointing on clockwise.
    const QPointF tip(arc.center().x() + arc.width() / 2 * std::cos(qDegreesToRadians(180.0)),
                      arc.center().y() - arc.height() / 2 * std::sin(qDegreesToRadians(180.0)));
    QPainterPath head;
    head.moveTo(tip + QPointF(-w * 1.6, w * 0.2));
    head.lineTo(tip + QPointF(w * 1.6, w * 0.2));
    head.lineTo(tip + QPointF(0, -w * 2.0));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x88, 0xE5));
    p.drawPath(head);
    return QIcon(pm);
}

} // namespace

// ---- TPaintBox

QImage &TPaintBox::Buffer()
{
    // The buffer follows the widget's size. A size change replaces it with a fresh image and
    // discards what was drawn, and an empty widget leaves it null, so callers must check isNull.
    if (size().isEmpty())
        m_buffer = QImage();
    else if (m_buffer.size() != size())
        m_buffer = NewBitmap32(width(), height(), 0);
    return m_buffer;
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Nothing is drawn until something has filled the buffer.
    if (!m_buffer.isNull())
        p.drawImage(0, 0, m_buffer);
}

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

    // Editor icons are 24 pixels and simulator icons 48.
    const int iconSize = build == TBuild::Editor ? 24 : 48;
    RotateCW = AddButton(this, "RotateCW", RotateIcon(true, iconSize), iconSize);
    RotateACW = AddButton(this, "RotateACW", RotateIcon(false, iconSize), iconSize);
    ApplyBtn = AddOkButton(this, "ApplyBtn", iconSize);
    AddCancelButton(this, iconSize);
    int index = 0;
    // The four buttons are first stacked in a column 8 pixels right of the panel, each 8 pixels
    // below the last, and then Apply and Cancel are moved to the bottom. For the editor (panel 504
    // x 495, buttons 87 x 42), x is 512 and the rotate buttons sit at y 8 and 58. Apply goes to
    // 495 - 100 = 395, Cancel to 445, and the window is 504 + 87 + 16 = 607 wide.
    for (QToolButton *b : {RotateCW, RotateACW, ApplyBtn, CancelBtn})
        b->setGeometry(form.Panel.width() + 8, 8 + index++ * (form.Button.height() + 8), form.Button.width(),
                       form.Button.height());
    ApplyBtn->move(ApplyBtn->x(), form.Panel.height() - 2 * (form.Button.height() + 8));
    CancelBtn->move(CancelBtn->x(), form.Panel.height() - (form.Button.height() + 8));
    setFixedSize(form.Panel.width() + form.Button.width() + 16, form.Panel.height());

    // Both rotate buttons go to one slot, which tells the direction from sender().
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
    if (activityIndex != -1) {
        m_activity = m_mat->GetActivity(activityIndex);
        if (!m_activity)
            return;
    }

    // Each early return in the constructor leaves m_usable false, so Run returns mrCancel without
    // showing the dialog; a load error is reported there.
    LayoutPicture();
    if (!m_loadError.isEmpty() || m_gridTooFine)
        return;

    // The scratch activity is made only after the picture has been laid out, and every click and
    // rotation edits it alone until Apply.
    m_scratch = std::make_unique<TActivity>();
    if (!m_activity) {
        // Without an activity, the mat's own start square and heading are edited.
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
    CreateRobotBitmap(robotPicture);
    BuildSquareRects();
    MarkTargetSquares();
    m_usable = true;
}

std::unique_ptr<TEditHomeFrm> TEditHomeFrm::CreateForMat(QWidget *owner, TKVMat *mat, int activityIndex,
                                                         const QImage &robotPicture, TBuild build)
{
    return std::make_unique<TEditHomeFrm>(owner, mat, activityIndex, robotPicture, build);
}

TEditHomeFrm::~TEditHomeFrm() = default;

int TEditHomeFrm::Run()
{
    // A picture that failed to load is reported to the owner here rather than in the constructor.
    if (!m_loadError.isEmpty()) {
        MessageDlg(m_loadError, TMsgDlgType::mtError, mbOK, parentWidget());
        return mrCancel;
    }
    if (!m_usable)
        return mrCancel;
    const int result = ShowModal(this);
    // Any result other than OK, such as closing the window, counts as cancel.
    return result == mrOk ? mrOk : mrCancel;
}

// The longer side of the picture becomes HomePictureSize and the other side keeps the aspect
// ratio. Each side is then cut down to a whole multiple of the grid, so every square has the same
// integer size: a width of 400 over 7 columns becomes 57 * 7 = 399. With more columns or rows than
// pixels a side becomes 0 and the size is empty. Non-positive input gives 0 x 0.
QSize TEditHomeFrm::LayoutSize(QSize picture, int cols, int rows)
{
    if (picture.width() < 1 || picture.height() < 1 || cols < 1 || rows < 1)
        return QSize(0, 0);
    int w, h;
    if (picture.height() > picture.width()) {
        w = RoundInt(double(HomePictureSize) * picture.width() / picture.height());
        h = HomePictureSize;
    } else {
        w = HomePictureSize;
        h = RoundInt(double(HomePictureSize) * picture.height() / picture.width());
    }
    return QSize(w / cols * cols, h / rows * rows);
}

void TEditHomeFrm::LayoutPicture()
{
    const QString path = m_mat->PicturePath();
    const QSize full = PictureFileSize(path);
    // When the size cannot be read, LoadPicture is called only for its error text, and a fallback
    // message is used if it gives none.
    if (!full.isValid()) {
        LoadPicture(path, &m_loadError);
        if (m_loadError.isEmpty())
            m_loadError = QStringLiteral("Cannot read the picture \"%1\"").arg(path);
        return;
    }
    // A grid finer than the picture box has squares of no size: nothing to
    // click, so the dialog is not shown.
    const QSize box = LayoutSize(full, m_mat->Cols, m_mat->Rows);
    if (box.isEmpty()) {
        m_gridTooFine = true;
        return;
    }
    // LoadPictureScaled fills m_loadError when it fails; on success any earlier text is cleared.
    const QImage shown = LoadPictureScaled(path, box, &m_loadError);
    if (shown.isNull())
        return;
    m_loadError.clear();
    const QSize panel = Panel->size();
    // The picture is centred in the panel. The row ruler is a 20-pixel strip to its left and the
    // column ruler a 20-pixel strip just below it, since QRect::bottom is the last row inside.
    const QRect r((panel.width() - box.width()) / 2, (panel.height() - box.height()) / 2, box.width(), box.height());
    Pic->setGeometry(r);
    Pic->SetBitmap(shown);
    // The grid and the robot are drawn through paint layers of the image view, so a click or a
    // turn can repaint the robot layer alone through m_robotLayer.
    m_gridLayer = Pic->AddPaintLayer([this](QImage &b) { PaintGridLayer(b); });
    m_robotLayer = Pic->AddPaintLayer([this](QImage &b) { PaintRobotLayer(b); });
    YPic->setGeometry(r.left() - 20, r.top(), 20, r.height());
    XPic->setGeometry(r.left(), r.bottom() + 1, r.width(), 20);
}

void TEditHomeFrm::CreateRobotBitmap(const QImage &robotPicture)
{
    // copy() takes a deep copy, so the stored robot does not share data with the converted image.
    m_robot = ToBitmap32(robotPicture).copy();
}

// Squares are indexed row * cols + col with row 0 at the bottom of the picture, so a rectangle's
// top is (rows - 1 - row) * sh. With 4 rows of height 50, row 0 spans y 150 to 200. Right and
// Bottom are exclusive, as SquareAt tests them. The integer division loses nothing because
// LayoutSize made the picture a whole multiple of the grid.
void TEditHomeFrm::BuildSquareRects()
{
    const int cols = m_mat->Cols, rows = m_mat->Rows;
    const int sw = Pic->width() / cols, sh = Pic->height() / rows;
    m_squares.assign(size_t(cols) * rows, TSquareInfo());
    for (int i = 0; i < cols * rows; ++i) {
        const int col = i % cols, row = i / cols;
        TSquareInfo &s = m_squares[i];
        s.Rect = {col * sw, (rows - 1 - row) * sh, col * sw + sw, (rows - 1 - row) * sh + sh};
        s.IsTarget = false;
    }
}

void TEditHomeFrm::MarkTargetSquares()
{
    const int cols = m_mat->Cols, rows = m_mat->Rows;
    for (int k = 0; k < m_scratch->SquareCount(); ++k) {
        const TSquare *sq = m_scratch->GetSquare(k);
        // Squares outside the mat's grid are skipped.
        if (sq->Col < 0 || sq->Col >= cols || sq->Row < 0 || sq->Row >= rows)
            continue;
        TSquareInfo &info = m_squares[size_t(sq->Row) * cols + sq->Col];
        info.IsTarget = true;
        info.Action = sq->Action;
        info.Marker = sq->Marker;
        // Colour components run from 0 to 1 and are scaled to bytes and clamped: 0.5 gives 128 and
        // 1.2 gives 255.
        info.Colour = RGBColor(uint8_t(std::clamp(RoundInt(sq->Colour.X * 255), 0, 255)),
                               uint8_t(std::clamp(RoundInt(sq->Colour.Y * 255), 0, 255)),
                               uint8_t(std::clamp(RoundInt(sq->Colour.Z * 255), 0, 255)));
    }
}

void TEditHomeFrm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The rulers are painted on show, when the boxes have their final sizes for Buffer to match.
    CentreOnScreen();
    FormShow();
}

void TEditHomeFrm::FormShow()
{
    PaintColumnLetters();
    PaintRowNumbers();
}

namespace {

// Labels of a ruler beside the picture: one per square, centred on it.
// Columns read A, B, C … from the left; rows 1, 2, 3 … from the bottom.
void PaintRuler(TPaintBox *box, int count, bool rows)
{
    QImage &buf = box->Buffer();
    // Nothing is painted before the box has a size, or when there are no squares.
    if (buf.isNull() || count < 1)
        return;
    buf.fill(box->palette().color(QPalette::Button));
    QPainter p(&buf);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::black);
    const QFontMetrics fm(f);
    // Each label is centred on its square. With a 200-pixel strip and 4 squares the step is 50, so
    // centres fall at 25, 75, 125 and 175. Row centres are measured up from the bottom, so row 1
    // sits lowest, matching BuildSquareRects.
    const double step = double(rows ? box->height() : box->width()) / count;
    for (int i = 0; i < count; ++i) {
        // Column letters count on from 'A' by character code.
        const QString label = rows ? QString::number(i + 1) : QString(QChar(u'A' + i));
        const int centre = RoundInt(0.5 * step + i * step);
        const int tw = fm.horizontalAdvance(label), th = fm.height();
        if (rows)
            p.drawText((buf.width() - tw) / 2, box->height() - centre - th / 2 + fm.ascent(), label);
        else
            p.drawText(centre - tw / 2, (buf.height() - th) / 2 + fm.ascent(), label);
    }
    p.end();
    box->update();
}

} // namespace

void TEditHomeFrm::PaintColumnLetters()
{
    if (m_mat)
        PaintRuler(XPic, m_mat->Cols, false);
}

void TEditHomeFrm::PaintRowNumbers()
{
    if (m_mat)
        PaintRuler(YPic, m_mat->Rows, true);
}

void TEditHomeFrm::PaintGridLayer(QImage &buffer)
{
    for (const TSquareInfo &s : m_squares) {
        const TRectI &r = s.Rect;
        // Target squares get a two-pixel red frame and their marker; other squares get a one-pixel
        // black frame.
        if (s.IsTarget) {
            FrameRect(buffer, r.Left, r.Top, r.Right, r.Bottom, 0xFFFF0000);
            FrameRect(buffer, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1, 0xFFFF0000);
            if (s.Marker != msNone)
                DrawSquareMarker(buffer, s);
        } else {
            FrameRect(buffer, r.Left, r.Top, r.Right, r.Bottom, 0xFF000000);
        }
    }
}

// The robot is 0.6 of a square across and 1.25 times that long, lying along x for headings 0 and
// 180. For a 50-pixel square this gives 30 and round(37.5) = 38, so 38 x 30 at heading 0 and 30 x
// 38 at 90.
QSize TEditHomeFrm::RobotSize(int heading, int squareWidth)
{
    const int s = RoundInt(0.6 * squareWidth);
    const int l = RoundInt(s * 1.25);
    if (heading == 0 || heading == 180)
        return QSize(l, s);
    return QSize(s, l);
}

// These are the quarter turns handed to RotateQuarters for each heading; the picture is used
// unturned for 90 and for any heading not listed.
int TEditHomeFrm::RobotQuarterTurns(int heading)
{
    switch (heading) {
    case 0: return 1;
    case 180: return 3;
    case 270: return 2;
    default: return 0;
    }
}

void TEditHomeFrm::PaintRobotLayer(QImage &buffer)
{
    // The rectangle is cleared first, so a skipped draw leaves no stale rectangle.
    m_robotRect = QRect();
    if (!m_scratch)
        return;
    int col = 0, row = 0;
    m_scratch->GetHomeSquare(col, row);
    // A start square off the grid has no square to stand on.
    if (col < 0 || col >= m_mat->Cols || row < 0 || row >= m_mat->Rows)
        return;
    const TRectI &r = m_squares[size_t(row) * m_mat->Cols + col].Rect;
    const int heading = m_scratch->GetHeading();
    const QSize size = RobotSize(heading, r.Right - r.Left);
    if (size.isEmpty() || m_robot.isNull())
        return;
    const QImage turned = RotateQuarters(m_robot, RobotQuarterTurns(heading));
    // The robot is centred in the home square.
    m_robotRect = QRect((r.Left + r.Right - size.width()) / 2, (r.Top + r.Bottom - size.height()) / 2, size.width(),
                        size.height());
    LanczosDraw(buffer, m_robotRect, turned, true);
}

// A linear scan over the half-open square rectangles, giving -1 when no square holds the point.
int TEditHomeFrm::SquareAt(int x, int y) const
{
    for (size_t i = 0; i < m_squares.size(); ++i) {
        const TRectI &r = m_squares[i].Rect;
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return int(i);
    }
    return -1;
}

// Any button sets the start square and modifiers are ignored. Only the robot layer is repainted,
// since the grid does not change.
void TEditHomeFrm::PicMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    if (!m_scratch)
        return;
    const int i = SquareAt(x, y);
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
    int h = m_scratch->GetHeading();
    if (clockwise)
        h = h < 1 ? 270 : h - 90;
    else
        h = h < 270 ? h + 90 : 0;
    m_scratch->SetHeading(h);
    if (m_robotLayer)
        m_robotLayer->Update();
}

void TEditHomeFrm::RotateACWClick()
{
    Rotate(sender() == RotateCW);
}

void TEditHomeFrm::ApplyBtnClick()
{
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
