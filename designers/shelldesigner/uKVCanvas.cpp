/*
 * Implements the canvas tools on one QImage, Bitmap. The pen is routed through a TLineSink, so the
 * same segment logic can draw into a picture or into a recorder. A pen stroke is a series of
 * DrawSymmetricLine calls, each drawing from LastPoint and moving it on, so the caller sets
 * LastPoint where the stroke begins. The fill, clear, tile and picture tools change Bitmap in
 * place; PushUndo copies it beforehand and PopUndo puts the newest copy back. Static helpers turn
 * points about the square's centre, limit the zoom and draw the small preview pictures for the
 * tool panel.
 */
#include "designers/shelldesigner/uKVCanvas.h"

#include "designers/shelldesigner/GR32_SeedFill.h"
#include "platform/base/kivo_resample.h"
#include "common/board/uCameraMoves.h"

#include <QPainter>
#include <QPen>
#include <QTransform>
#include <cmath>

void TPictureLineSink::DrawLine(const QPointF &from, const QPointF &to)
{
    QPainter p(&m_picture);
    // Width 1 is drawn without anti-aliasing, so a thin line stays one crisp pixel wide.
    p.setRenderHint(QPainter::Antialiasing, m_width > 1);
    QPen pen{QColor::fromRgba(m_colour)};
    pen.setWidth(m_width);
    // Round caps and joins let the short segments of a stroke meet without gaps or notches.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(from, to);
}

void TKVCanvas::InitCanvas()
{
    // ARGB32 lets HasDrawing read each pixel directly as one QRgb.
    Bitmap = QImage(Size, Size, QImage::Format_ARGB32);
    Bitmap.fill(0xFFFFFFFFu);
}

bool TKVCanvas::HasDrawing() const
{
    if (Bitmap.isNull() || Bitmap.width() < 1 || Bitmap.height() < 1)
        return false;
    // Works on an ARGB32 copy, so each pixel reads as one QRgb whatever format a loaded picture
    // had.
    const QImage img = Bitmap.format() == QImage::Format_ARGB32 ? Bitmap : Bitmap.convertToFormat(QImage::Format_ARGB32);
    // Pixel (0, 0) is the reference, so a canvas cleared to any single colour counts as empty.
    const QRgb first = reinterpret_cast<const QRgb *>(img.constScanLine(0))[0];
    // Only the top-left square is scanned: the outer part of a larger picture is ignored, and a
    // smaller picture is scanned in full.
    const int w = std::min(Size, img.width()), h = std::min(Size, img.height());
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (row[x] != first)
                return true;
    }
    return false;
}

void TKVCanvas::PushUndo()
{
    // At MaxUndo entries the oldest snapshot is dropped first, so the list never holds more than
    // 50.
    if (int(UndoList.size()) >= MaxUndo)
        UndoList.pop_front();
    // copy() makes a deep copy, so later drawing on Bitmap does not reach the snapshot.
    UndoList.push_back({Bitmap.copy(), DrawingChanged});
}

bool TKVCanvas::PopUndo()
{
    if (UndoList.empty())
        return false;
    // The image is moved out of the newest entry before pop_back removes it.
    Bitmap = std::move(UndoList.back().Bitmap);
    DrawingChanged = UndoList.back().DrawingChanged;
    UndoList.pop_back();
    return true;
}

QPointF TKVCanvas::Rotate(const QPointF &p, double degrees)
{
    // Turns about (128, 128): at 90 degrees, (228, 128) has dx = 100 and dy = 0, giving x = 128 +
    // 0 and y = 128 + 100, which is (128, 228). With y pointing down, this turns clockwise on
    // screen.
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double dx = p.x() - 128.0, dy = p.y() - 128.0;
    return QPointF(128.0 + dx * c - dy * s, 128.0 + dx * s + dy * c);
}

bool TKVCanvas::DrawSymmetricLine(const QPoint &p, bool symmetric, int n, TLineSink &sink)
{
    const int dx = LastPoint.x() - p.x(), dy = LastPoint.y() - p.y();
    // A squared distance under 5 is skipped: (2, 0) gives 4 and (1, 1) gives 2, while (2, 1) gives
    // 5 and draws. LastPoint stays put, so small moves add up until the pointer is far enough
    // away.
    if (dx * dx + dy * dy < 5)
        return false;
    QPointF a(LastPoint), b(p);
    sink.DrawLine(a, b);
    if (symmetric && n > 0) {
        // Each copy is turned one further step from the one before, so with n = 6 the copies lie
        // at 60, 120, 180, 240 and 300 degrees.
        const double step = 360.0 / n;
        for (int i = 1; i < n; ++i) {
            a = Rotate(a, step);
            b = Rotate(b, step);
            sink.DrawLine(a, b);
        }
    }
    LastPoint = p;
    return true;
}

void TKVCanvas::SymmetricFill(const QPoint &p, QRgb colour, int n)
{
    // The click is checked against the canvas as it really is, which may be
    // smaller than the square after a small picture was loaded.
    if (!InSquare(p) || p.x() >= Bitmap.width() || p.y() >= Bitmap.height())
        return;
    // Brought to ARGB32 before the fill, whatever format a loaded picture had.
    if (Bitmap.format() != QImage::Format_ARGB32)
        Bitmap = Bitmap.convertToFormat(QImage::Format_ARGB32);
    TSeedFill fill(&Bitmap);
    // When SetSeed returns false the fill at p is skipped, but the turned copies below are still
    // tried.
    if (fill.SetSeed(p.x(), p.y())) {
        fill.Execute();
        fill.FillMasked(colour);
    }
    // An n of zero or below would make the step a division by zero.
    if (n <= 0)
        return;
    const double step = 360.0 / n;
    QPointF q(p);
    for (int i = 1; i < n; ++i) {
        q = Rotate(q, step);
        // The test is strict, so a turned point lying exactly on 0 or Size is skipped as well as
        // one outside.
        if (!(q.x() > 0 && q.x() < Size && q.y() > 0 && q.y() < Size))
            continue;
        // Rounded to the nearest pixel, then checked against the real Bitmap size, which may be
        // smaller than Size.
        const int x = int(std::nearbyint(q.x())), y = int(std::nearbyint(q.y()));
        if (x < 0 || y < 0 || x >= Bitmap.width() || y >= Bitmap.height())
            continue;
        if (fill.SetSeed(x, y)) {
            fill.Execute();
            fill.FillMasked(colour);
        }
    }
}

void TKVCanvas::Clear(QRgb colour)
{
    // The alpha byte is forced to 0xFF, so the cleared canvas is opaque whatever alpha the colour
    // had.
    Bitmap.fill(colour | 0xFF000000u);
}

void TKVCanvas::TilePicture(int n)
{
    if (n <= 0)
        return;
    // Integer division: Size 256 with n 8 gives tiles of 32. With n = 3 the tiles are 85 wide, so
    // the last column and row of pixels keep their old values.
    const int s = Size / n;
    QImage work = Bitmap.convertToFormat(QImage::Format_ARGB32);
    // The scaled copy is taken from the whole image before any painting, so no tile contains
    // earlier tiles.
    const QImage small = LanczosResample(work, s, s);
    QPainter p(&work);
    // Source mode replaces pixels, alpha included, instead of blending over what was there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < n * n; ++i)
        p.drawImage(s * (i % n), s * (i / n), small);
    p.end();
    Bitmap = work;
}

void TKVCanvas::DrawPicture(const QImage &picture)
{
    if (picture.isNull())
        return;
    // A canvas smaller than the square is first grown on white so that the whole 256 x 256 target
    // exists; its old pixels stay at the top-left.
    if (Bitmap.width() < Size || Bitmap.height() < Size) {
        QImage grown(std::max(Size, Bitmap.width()), std::max(Size, Bitmap.height()), QImage::Format_ARGB32);
        grown.fill(0xFFFFFFFFu);
        QPainter(&grown).drawImage(0, 0, Bitmap);
        Bitmap = grown;
    }
    LanczosDraw(Bitmap, QRect(0, 0, Size, Size), picture.convertToFormat(QImage::Format_ARGB32), false);
}

double TKVCanvas::ClampZoom(double scale)
{
    return std::clamp(scale, MinZoom, MaxZoom);
}

double TKVCanvas::WheelZoom(double scale, int delta)
{
    // The factor multiplies the current scale and the result is clamped, so repeated turns stop at
    // the limits instead of overshooting.
    return ClampZoom(scale * WheelZoomFactor(delta));
}

QImage TKVCanvas::PenPreview(QSize size, int width, QRgb colour)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(0xFFFFFFFFu);
    // c is the middle row: a preview 28 pixels high gives 14.
    const int w = size.width(), h = size.height(), c = h / 2;
    QPainter p(&img);
    if (width <= 1) {
        p.fillRect(QRect(0, c, w, 1), QColor::fromRgba(colour));
    } else {
        // The bar's corners are inclusive: width 4 at c = 14 fills rows 12 to 15.
        p.fillRect(QRect(QPoint(0, c - width / 2), QPoint(w - 1, c + width / 2 - 1)), QColor::fromRgba(colour));
    }
    p.setPen(QColor::fromRgba(0xFF3F3F3F));
    // With w - 1 and h - 1, a 1-pixel pen draws the frame on the image's outermost pixels.
    p.drawRect(0, 0, w - 1, h - 1);
    return img;
}

QImage TKVCanvas::SymmetryPreview(QSize size, int n)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(0xFFFFFFFFu);
    const int w = size.width(), h = size.height();
    const QPointF centre(w / 2, h / 2);
    // Spokes stop 4 pixels short of the frame: a preview 90 wide gives a length of 41.
    const double r = w / 2 - 4;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgba(0xFF000000));
    pen.setWidthF(1.5);
    p.setPen(pen);
    for (int i = 0; i < n; ++i) {
        // y is negated, so the angle grows anticlockwise on screen; i = 0 points to the right.
        const double a = i * 2.0 * M_PI / n;
        p.drawLine(centre, centre + QPointF(r * std::cos(a), -r * std::sin(a)));
    }
    // Anti-aliasing is turned off so the frame is drawn as sharp single pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor::fromRgba(0xFF3F3F3F));
    p.drawRect(0, 0, w - 1, h - 1);
    return img;
}
