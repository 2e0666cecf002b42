/*
 * Lays a mat picture out as a clickable grid and paints what the dialogs draw over it.
 * LayoutSquarePicture sizes the box with SquarePictureSize, loads the scaled picture and places
 * the two rulers beside it. BuildSquareRects gives each square a rectangle, MarkStoredSquare flags
 * stored targets and SquareAtPoint maps clicks back to entries. TurnedHeading, RobotSizeOnSquare
 * and RobotQuarterTurnsFor keep the robot's heading and its turned picture in step.
 */
#include "common/dialogs/uSquarePicture.h"
#include "common/model/uFileUtils.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/base/kivo_bitmap.h"
#include "platform/bitmap/kivo_imageview.h"
#include "platform/base/kivo_resample.h"
#include "common/model/uKVCommands_Pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

inline int RoundInt(double v)
{
    // nearbyint follows the current rounding mode, by default to nearest with halves to even:
    // 127.5 gives 128 and 37.5 gives 38.
    return int(std::nearbyint(v));
}

} // namespace

// ---- TPaintBox

QImage &TPaintBox::Buffer()
{
    // An empty box gets a null buffer. A resize makes a new zero-filled buffer and drops what was
    // drawn, so callers must repaint after the box changes size.
    if (size().isEmpty())
        m_buffer = QImage();
    else if (m_buffer.size() != size())
        m_buffer = NewBitmap32(width(), height(), 0);
    return m_buffer;
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_buffer.isNull())
        p.drawImage(0, 0, m_buffer);
}

// ---- Layout

QSize SquarePictureSize(QSize picture, int cols, int rows)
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
    // Cutting to whole squares: a side shorter than cols (or rows) becomes 0, and the caller reads
    // the empty size as a grid too fine.
    return QSize(w / cols * cols, h / rows * rows);
}

TSquarePictureLayout LayoutSquarePicture(const QString &path, int cols, int rows, QWidget *panel, TImageView *pic,
                                         TPaintBox *xPic, TPaintBox *yPic)
{
    TSquarePictureLayout out;
    // The size is read first without loading the whole picture. When it cannot be read,
    // LoadUserPicture is called only for its error text.
    const QSize full = PictureFileSize(path);
    if (!full.isValid()) {
        LoadUserPicture(path, &out.Error);
        if (out.Error.isEmpty())
            out.Error = QStringLiteral("Cannot read the picture \"%1\"").arg(path);
        return out;
    }
    const QSize box = SquarePictureSize(full, cols, rows);
    if (box.isEmpty()) {
        out.GridTooFine = true;
        return out;
    }
    const QImage shown = LoadUserPictureScaled(path, box, &out.Error);
    if (shown.isNull()) {
        if (out.Error.isEmpty())
            out.Error = QStringLiteral("Cannot read the picture \"%1\"").arg(path);
        return out;
    }
    out.Error.clear();
    const QSize area = panel->size();
    const QRect r((area.width() - box.width()) / 2, (area.height() - box.height()) / 2, box.width(), box.height());
    pic->setGeometry(r);
    pic->SetBitmap(shown);
    yPic->setGeometry(r.left() - 20, r.top(), 20, r.height());
    // QRect::bottom() is top + height - 1, so bottom() + 1 puts the column ruler directly under
    // the picture.
    xPic->setGeometry(r.left(), r.bottom() + 1, r.width(), 20);
    out.Shown = true;
    return out;
}

void BuildSquareRects(TSquareArray &squares, QSize picSize, int cols, int rows)
{
    squares.assign(size_t(std::max(cols, 0)) * size_t(std::max(rows, 0)), TSquareInfo());
    if (cols < 1 || rows < 1)
        return;
    const int sw = picSize.width() / cols, sh = picSize.height() / rows;
    for (int i = 0; i < cols * rows; ++i) {
        const int col = i % cols, row = i / cols;
        TSquareInfo &s = squares[size_t(i)];
        // Rows count from the bottom. For 300×200 on 3×2, sw = sh = 100: entry 0 spans y 100..200
        // and entry 3 spans y 0..100. Right and Bottom are exclusive.
        s.Rect = {col * sw, (rows - 1 - row) * sh, col * sw + sw, (rows - 1 - row) * sh + sh};
        s.IsTarget = false;
    }
}

TColor SquareInfoColour(const TVector &colour)
{
    // Clamped before the narrowing cast, so values outside 0..1 saturate; 0.5 gives 128.
    auto byte = [](float v) { return uint8_t(std::clamp(RoundInt(double(v) * 255), 0, 255)); };
    return RGBColor(byte(colour.X), byte(colour.Y), byte(colour.Z));
}

TVector StoredMarkerColour(TColor colour)
{
    return TVector(ColorRed(colour) / 255.0f, ColorGreen(colour) / 255.0f, ColorBlue(colour) / 255.0f, 1.0f);
}

bool MarkStoredSquare(TSquareArray &squares, int cols, int rows, const TSquare &square)
{
    if (square.Col < 0 || square.Col >= cols || square.Row < 0 || square.Row >= rows)
        return false;
    const size_t i = size_t(square.Row) * size_t(cols) + size_t(square.Col);
    if (i >= squares.size())
        return false;
    TSquareInfo &info = squares[i];
    info.IsTarget = true;
    info.Action = square.Action;
    info.Marker = square.Marker;
    info.Colour = SquareInfoColour(square.Colour);
    info.Value = square.Value;
    return true;
}

int SquareAtPoint(const TSquareArray &squares, int x, int y)
{
    for (size_t i = 0; i < squares.size(); ++i) {
        const TRectI &r = squares[i].Rect;
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return int(i);
    }
    return -1;
}

// ---- Painting

void PaintSquareGrid(QImage &buffer, const TSquareArray &squares)
{
    for (const TSquareInfo &s : squares) {
        const TRectI &r = s.Rect;
        if (s.IsTarget) {
            FrameRect(buffer, r.Left, r.Top, r.Right, r.Bottom, 0xFFFF0000);
            // The second frame is inset one pixel, giving targets a two-pixel red border.
            FrameRect(buffer, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1, 0xFFFF0000);
            if (s.Marker != msNone)
                DrawSquareMarker(buffer, s);
        } else {
            FrameRect(buffer, r.Left, r.Top, r.Right, r.Bottom, 0xFF000000);
        }
    }
}

QSize RobotSizeOnSquare(int heading, int squareWidth)
{
    const int s = RoundInt(0.6 * squareWidth);
    // For a 50-pixel square, s = 30 and l = 38. The robot is 38×30 at heading 0 or 180 and 30×38
    // otherwise.
    const int l = RoundInt(s * 1.25);
    if (heading == 0 || heading == 180)
        return QSize(l, s);
    return QSize(s, l);
}

int RobotQuarterTurnsFor(int heading)
{
    // Headings 0 and 180 lie sideways and take one or three turns, and 270 takes two. Any other
    // heading, 90 included, keeps the upward picture.
    switch (heading) {
    case 0: return 1;
    case 180: return 3;
    case 270: return 2;
    default: return 0;
    }
}

QRect PaintRobotOnSquare(QImage &buffer, const QImage &robot, const TRectI &square, int heading)
{
    const QSize size = RobotSizeOnSquare(heading, square.Right - square.Left);
    if (size.isEmpty() || robot.isNull())
        return QRect();
    const QImage turned = RotateQuarters(robot, RobotQuarterTurnsFor(heading));
    const QRect r((square.Left + square.Right - size.width()) / 2, (square.Top + square.Bottom - size.height()) / 2,
                  size.width(), size.height());
    LanczosDraw(buffer, r, turned, true);
    return r;
}

int TurnedHeading(int heading, bool clockwise)
{
    // Clockwise lowers the heading by 90 and wraps 0 to 270; anticlockwise raises it and wraps 270
    // to 0. For example, 90 clockwise gives 0.
    if (clockwise)
        return heading < 1 ? 270 : heading - 90;
    return heading < 270 ? heading + 90 : 0;
}

void PaintSquareRuler(TPaintBox *box, int count, bool rows)
{
    QImage &buf = box->Buffer();
    if (buf.isNull() || count < 1)
        return;
    buf.fill(box->palette().color(QPalette::Button));
    QPainter p(&buf);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    // The writing of the button face, readable in every skin.
    p.setPen(box->palette().color(QPalette::ButtonText));
    const QFontMetrics fm(f);
    // Labels are centred in equal steps. With 4 rows in 200 pixels the step is 50, and label 1 is
    // centred 25 pixels above the bottom edge.
    const double step = double(rows ? box->height() : box->width()) / count;
    for (int i = 0; i < count; ++i) {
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

QIcon RotateIcon(bool clockwise, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (!clockwise)
        p.setTransform(QTransform(-1, 0, 0, 1, size, 0)); // mirrored
    const double m = size * 0.18, w = size * 0.12;
    const QRectF arc(m, m, size - 2 * m, size - 2 * m);
    p.setPen(QPen(QColor(0x1E, 0x88, 0xE5), w, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree, and a negative span runs clockwise: from 100° round
    // to 180°, the arc's left end.
    p.drawArc(arc, 100 * 16, -280 * 16);
    // Arrow head at the arc's end, pointing on clockwise.
    const QPointF tip(arc.center().x() + arc.width() / 2 * std::cos(qDegreesToRadians(180.0)),
                      arc.center().y() - arc.height() / 2 * std::sin(qDegreesToRadians(180.0)));
    QPainterPath head;
    head.moveTo(tip + QPointF(-w * 1.6, w * 0.2));
    head.lineTo(tip + QPointF(w * 1.6, w * 0.2));
    // At the left end a clockwise arc moves upward, so the head's point sits above its base.
    head.lineTo(tip + QPointF(0, -w * 2.0));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x88, 0xE5));
    p.drawPath(head);
    return QIcon(pm);
}
