#include "platform/base/kivo_bitmap.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

QImage NewBitmap32(int width, int height, QRgb fill)
{
    if (width < 1 || height < 1)
        return QImage();
    QImage img(width, height, QImage::Format_ARGB32);
    if (!img.isNull())
        img.fill(fill);
    return img;
}

QImage ToBitmap32(const QImage &img)
{
    if (img.isNull() || img.format() == QImage::Format_ARGB32)
        return img;
    return img.convertToFormat(QImage::Format_ARGB32);
}

namespace {

// Blends colour over the pixel with the given coverage (0..256).
inline void BlendPixel(uint32_t &dst, QRgb colour, int coverage)
{
    const int a = (int(qAlpha(colour)) * coverage) >> 8;
    if (a <= 0)
        return;
    if (a >= 255) {
        dst = colour | 0xFF000000u;
        return;
    }
    const int da = int(dst >> 24);
    const int outA = a + da * (255 - a) / 255;
    if (outA == 0) {
        dst = 0;
        return;
    }
    auto mix = [&](int shift) {
        const int s = int((colour >> shift) & 0xFF), d = int((dst >> shift) & 0xFF);
        return (s * a + d * da * (255 - a) / 255 + outA / 2) / outA;
    };
    dst = (uint32_t(outA) << 24) | (uint32_t(std::clamp(mix(16), 0, 255)) << 16) |
          (uint32_t(std::clamp(mix(8), 0, 255)) << 8) | uint32_t(std::clamp(mix(0), 0, 255));
}

// Aliased even-odd scanline fill: a pixel is set when its centre is inside.
void FillAliased(QImage &bitmap, const std::vector<std::vector<QPointF>> &contours, QRgb colour)
{
    const int w = bitmap.width(), h = bitmap.height();
    std::vector<double> xs;
    for (int y = 0; y < h; ++y) {
        const double sy = y + 0.5;
        xs.clear();
        for (const auto &c : contours) {
            const size_t n = c.size();
            if (n < 2)
                continue;
            for (size_t i = 0; i < n; ++i) {
                const QPointF &p = c[i], &q = c[(i + 1) % n];
                // Half-open in y so a vertex on the scanline counts once.
                if ((p.y() <= sy) != (q.y() <= sy))
                    xs.push_back(p.x() + (sy - p.y()) * (q.x() - p.x()) / (q.y() - p.y()));
            }
        }
        if (xs.size() < 2)
            continue;
        std::sort(xs.begin(), xs.end());
        uint32_t *row = reinterpret_cast<uint32_t *>(bitmap.scanLine(y));
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Pixels whose centre x + 0.5 lies in [xa, xb).
            const int x0 = std::max(0, int(std::ceil(xs[i] - 0.5)));
            const int x1 = std::min(w, int(std::ceil(xs[i + 1] - 0.5)));
            for (int x = x0; x < x1; ++x)
                BlendPixel(row[x], colour, 256);
        }
    }
}

} // namespace

void PolyPolygonFill(QImage &bitmap, const std::vector<std::vector<QPointF>> &contours, QRgb colour,
                     bool antialiased)
{
    if (bitmap.isNull())
        return;
    if (bitmap.format() != QImage::Format_ARGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (!antialiased) {
        FillAliased(bitmap, contours, colour);
        return;
    }
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const auto &c : contours) {
        if (c.size() < 2)
            continue;
        path.moveTo(c[0]);
        for (size_t i = 1; i < c.size(); ++i)
            path.lineTo(c[i]);
        path.closeSubpath();
    }
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(colour));
    p.drawPath(path);
}

void PolyPolygonFillFixed(QImage &bitmap, const TArrayOfArrayOfFixedPoint &contours, QRgb colour,
                          bool antialiased)
{
    std::vector<std::vector<QPointF>> f;
    f.reserve(contours.size());
    for (const auto &c : contours) {
        std::vector<QPointF> pts;
        pts.reserve(c.size());
        for (const TFixedPoint &p : c)
            pts.emplace_back(FixedToFloat(p.X), FixedToFloat(p.Y));
        f.push_back(std::move(pts));
    }
    PolyPolygonFill(bitmap, f, colour, antialiased);
}

void FrameRect(QImage &bitmap, int left, int top, int right, int bottom, QRgb colour)
{
    if (bitmap.isNull() || right <= left || bottom <= top)
        return;
    const QRgb c = colour | 0xFF000000u;
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < bitmap.width() && y < bitmap.height())
            reinterpret_cast<uint32_t *>(bitmap.scanLine(y))[x] = c;
    };
    for (int x = left; x < right; ++x) {
        put(x, top);
        put(x, bottom - 1);
    }
    for (int y = top; y < bottom; ++y) {
        put(left, y);
        put(right - 1, y);
    }
}

QImage RotateQuarters(const QImage &img, int quarterTurns)
{
    const int q = ((quarterTurns % 4) + 4) % 4;
    if (q == 0 || img.isNull())
        return img.copy();
    return img.transformed(QTransform().rotate(90.0 * q));
}

uint32_t ColorToRGB(uint32_t c)
{
    if ((c & 0xFF000000u) != 0x80000000u)
        return c;
    // The element colours of a standard desktop, by system colour index
    // (scroll bar, desktop, captions, menu, window, ..., menu bar), as
    // red | green << 8 | blue << 16.
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); };
    static const uint32_t system[31] = {
        rgb(200, 200, 200), // scroll bar
        rgb(0, 0, 0),       // desktop background
        rgb(153, 180, 209), // active caption
        rgb(191, 205, 219), // inactive caption
        rgb(240, 240, 240), // menu
        rgb(255, 255, 255), // window
        rgb(100, 100, 100), // window frame
        rgb(0, 0, 0),       // menu text
        rgb(0, 0, 0),       // window text
        rgb(0, 0, 0),       // caption text
        rgb(180, 180, 180), // active border
        rgb(244, 247, 252), // inactive border
        rgb(171, 171, 171), // application workspace
        rgb(0, 120, 215),   // highlight
        rgb(255, 255, 255), // highlighted text
        rgb(240, 240, 240), // button face
        rgb(160, 160, 160), // button shadow
        rgb(109, 109, 109), // grey text
        rgb(0, 0, 0),       // button text
        rgb(0, 0, 0),       // inactive caption text
        rgb(255, 255, 255), // button highlight
        rgb(105, 105, 105), // 3D dark shadow
        rgb(227, 227, 227), // 3D light
        rgb(0, 0, 0),       // tooltip text
        rgb(255, 255, 225), // tooltip background
        rgb(0, 0, 0),       // (no element)
        rgb(0, 102, 204),   // hot-tracked item
        rgb(185, 209, 234), // active caption gradient
        rgb(215, 228, 242), // inactive caption gradient
        rgb(0, 120, 215),   // highlighted menu item
        rgb(240, 240, 240), // menu bar
    };
    const uint32_t index = c & 0x00FFFFFFu;
    return index < 31 ? system[index] : 0;
}
