/*
 * Painting helpers shared by the picture, icon and cursor makers. blank gives a transparent
 * premultiplied canvas, savePng stores a picture atomically, and the draw functions paint onto a
 * caller's QPainter. The robot and mat drawings are designed in fixed coordinate boxes and scaled
 * into the given rectangle, so one design serves every size. Every draw function saves and
 * restores the painter, leaving the caller's pen, brush, clip and transform as they were. Text
 * uses the Comic Neue font, and emoji go through a large intermediate tile.
 */
#include "content/pages/gen/paint.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QSaveFile>
#include <cmath>
#include <stdexcept>

namespace gen {

QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // QImage memory starts uninitialised, so this fill is what makes untouched pixels transparent.
    img.fill(Qt::transparent);
    return img;
}

void savePng(const QImage &img, const QString &path)
{
    // Creates the parent folders first. QSaveFile then writes to a temporary file and replaces the
    // target only when commit succeeds.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot write " + path).toStdString());
    // Stored straight ARGB so every reader sees the same pixels.
    if (!img.convertToFormat(QImage::Format_ARGB32).save(&f, "PNG"))
        throw std::runtime_error(("cannot encode " + path).toStdString());
    if (!f.commit())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

void drawEmoji(QPainter &p, const QRectF &r, const QString &emoji)
{
    // The colour font has one bitmap size; draw it large and scale the picture
    // down so small buttons stay crisp.
    const int big = 160;
    // The tile is 160 × 160 and the font is 128 pixels (160 × 0.80). Where the glyph lands inside
    // the tile depends on the font, hence the crop below.
    QImage tile = blank(big, big);
    {
        QPainter tp(&tile);
        QFont f(QStringLiteral("Noto Color Emoji"));
        f.setPixelSize(int(big * 0.80));
        tp.setFont(f);
        tp.drawText(QRectF(0, 0, big, big), Qt::AlignCenter, emoji);
    }
    // Crop to what was drawn, then fit into r keeping the aspect.
    int l = big, t = big, rr = -1, b = -1;
    // Finds the bounding box of pixels with alpha above 8, so faint antialiasing does not widen
    // it. The scan covers all 25 600 pixels of the tile.
    for (int y = 0; y < big; ++y)
        for (int x = 0; x < big; ++x)
            if (qAlpha(tile.pixel(x, y)) > 8) {
                l = std::min(l, x); rr = std::max(rr, x);
                t = std::min(t, y); b = std::max(b, y);
            }
    // If the font drew nothing, rr stays -1 and nothing is painted into r.
    if (rr < l)
        return;
    const QImage crop = tile.copy(l, t, rr - l + 1, b - t + 1);
    // The smaller ratio keeps the aspect. A 120 × 110 crop placed into 24 × 24 gives scale 0.2, a
    // 24 × 22 picture centred vertically.
    const qreal scale = std::min(r.width() / crop.width(), r.height() / crop.height());
    const QSizeF sz(crop.width() * scale, crop.height() * scale);
    const QRectF target(r.center().x() - sz.width() / 2, r.center().y() - sz.height() / 2,
                        sz.width(), sz.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, crop);
    p.restore();
}

static QFont kidsFont(qreal pixelSize, bool bold)
{
    QFont f(QStringLiteral("Comic Neue"));
    // Rounds to whole pixels and never goes below 1, since setPixelSize needs a positive size: 0.4
    // becomes 1 and 16.6 becomes 17.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(bold);
    return f;
}

void drawLabel(QPainter &p, const QRectF &r, const QString &text, const QColor &colour,
               qreal pixelSize, bool bold, int flags)
{
    p.save();
    p.setFont(kidsFont(pixelSize, bold));
    p.setPen(colour);
    p.drawText(r, flags, text);
    p.restore();
}

void drawOutlinedText(QPainter &p, const QPointF &baseline, const QString &text, qreal pixelSize,
                      const QColor &fill, const QColor &outline, qreal outlineWidth)
{
    QPainterPath path;
    // The text becomes a path so it can be stroked and filled separately.
    path.addText(baseline, kidsFont(pixelSize, true), text);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is stroked first and the fill painted over it, so the fill hides the inner half
    // of the pen. A width of 9 leaves 4.5 pixels of outline outside the letters.
    p.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

void fillOutlined(QPainter &p, const QPainterPath &path, const QColor &fill, qreal penWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill);
    // A pen width of zero or less draws no outline. Otherwise the outline is the fill colour
    // darkened by a factor of 2.3.
    p.setPen(penWidth > 0 ? QPen(fill.darker(230), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                          : QPen(Qt::NoPen));
    p.drawPath(path);
    p.restore();
}

static const QColor kYellow(255, 205, 20);
static const QColor kYellowLight(255, 236, 120);
static const QColor kStripe(30, 30, 36);

void drawRobotFront(QPainter &p, const QRectF &r)
{
    // Designed on a 100 × 100 square, then scaled into r.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // s maps the 100 × 100 design square onto the shorter side of r, and the translation centres
    // it. For r = (4, 20, 104, 104), s = 1.04 and the design origin lands at (4, 20).
    const qreal s = std::min(r.width(), r.height()) / 100.0;
    p.translate(r.center().x() - 50 * s, r.center().y() - 50 * s);
    p.scale(s, s);

    // Shadow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // Shapes are painted back to front, shadow and wheels first, so the body drawn later covers
    // the tops of the wheels.
    p.drawEllipse(QRectF(12, 86, 76, 12));

    // Wheels.
    p.setBrush(kStripe);
    p.drawRoundedRect(QRectF(16, 76, 16, 16), 5, 5);
    p.drawRoundedRect(QRectF(68, 76, 16, 16), 5, 5);

    // Body: a rounded dome.
    QPainterPath body;
    body.addRoundedRect(QRectF(10, 34, 80, 54), 26, 22);
    QLinearGradient g(0, 34, 0, 88);
    g.setColorAt(0, kYellowLight);
    g.setColorAt(1, kYellow);
    p.setBrush(g);
    p.setPen(QPen(QColor(150, 100, 0), 2.2));
    p.drawPath(body);

    // Stripes, clipped to the body.
    p.save();
    // The inner save and restore limit the clip to the stripes. Without them, everything drawn
    // afterwards, head included, would be clipped to the body.
    p.setClipPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(kStripe);
    p.drawRect(QRectF(0, 56, 100, 7));
    p.drawRect(QRectF(0, 70, 100, 7));
    p.restore();

    // Buttons on the back of the body.
    p.setPen(QPen(QColor(20, 80, 160), 1.2));
    p.setBrush(QColor(70, 160, 255));
    p.drawEllipse(QRectF(44, 41, 12, 10));
    p.setBrush(QColor(255, 120, 40));
    p.drawEllipse(QRectF(30, 43, 9, 8));
    p.drawEllipse(QRectF(61, 43, 9, 8));

    // Head.
    QPainterPath head;
    head.addEllipse(QRectF(22, 4, 56, 40));
    QRadialGradient hg(QPointF(42, 14), 40);
    hg.setColorAt(0, kYellowLight);
    hg.setColorAt(1, kYellow);
    p.setBrush(hg);
    p.setPen(QPen(QColor(150, 100, 0), 2.2));
    p.drawPath(head);

    // Eyes with shine.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(32, 12, 15, 17));
    p.drawEllipse(QRectF(53, 12, 15, 17));
    p.setBrush(kStripe);
    p.drawEllipse(QRectF(36, 16, 9, 11));
    p.drawEllipse(QRectF(57, 16, 9, 11));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(39, 17, 3.5, 3.5));
    p.drawEllipse(QRectF(60, 17, 3.5, 3.5));

    // Cheeks and smile.
    p.setBrush(QColor(255, 120, 120, 150));
    p.drawEllipse(QRectF(27, 28, 8, 5));
    p.drawEllipse(QRectF(65, 28, 8, 5));
    p.setPen(QPen(kStripe, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree. The arc starts at 200° and spans 140°, the lower part
    // of the ellipse, which reads as a smile.
    p.drawArc(QRectF(41, 24, 18, 12), 200 * 16, 140 * 16);
    p.restore();
}

void drawRobotTop(QPainter &p, const QRectF &r)
{
    // Designed on a 100 wide × 125 high box (the robot is longer than wide),
    // facing up.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The box is 100 × 125, so both sides bound the scale. r = (28, 21, 12, 14) gives s =
    // min(0.12, 0.112) = 0.112, an 11.2 × 14 robot centred in r.
    const qreal s = std::min(r.width() / 100.0, r.height() / 125.0);
    p.translate(r.center().x() - 50 * s, r.center().y() - 62.5 * s);
    p.scale(s, s);

    QPainterPath body;
    body.addRoundedRect(QRectF(8, 22, 84, 98), 40, 40);
    p.setPen(QPen(QColor(150, 100, 0), 2.5));
    p.setBrush(kYellow);
    p.drawPath(body);
    p.save();
    p.setClipPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(kStripe);
    p.drawRect(QRectF(0, 84, 100, 8));
    p.drawRect(QRectF(0, 100, 100, 8));
    p.restore();

    // Head at the front, eyes looking forward.
    p.setPen(QPen(QColor(150, 100, 0), 2.5));
    p.setBrush(kYellowLight);
    p.drawEllipse(QRectF(24, 4, 52, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(32, 8, 14, 14));
    p.drawEllipse(QRectF(54, 8, 14, 14));
    p.setBrush(kStripe);
    p.drawEllipse(QRectF(35, 8, 8, 9));
    p.drawEllipse(QRectF(57, 8, 8, 9));

    // The command buttons on the back: arrows around a GO button.
    auto btn = [&](const QRectF &b, const QColor &c) {
        p.setPen(QPen(c.darker(180), 1.5));
        p.setBrush(c);
        p.drawRoundedRect(b, 3, 3);
    };
    btn(QRectF(43, 48, 14, 10), QColor(255, 140, 40));  // forward
    btn(QRectF(43, 72, 14, 10), QColor(255, 140, 40));  // back
    btn(QRectF(27, 60, 12, 10), QColor(255, 140, 40));  // left
    btn(QRectF(61, 60, 12, 10), QColor(255, 140, 40));  // right
    p.setPen(QPen(QColor(0, 90, 20), 1.5));
    p.setBrush(QColor(40, 190, 70));
    p.drawEllipse(QRectF(44, 59, 12, 12));               // go
    p.restore();
}

void drawMatGrid(QPainter &p, const QRectF &r, int cols, int rows)
{
    static const QColor palette[] = {
        QColor(255, 99, 99), QColor(255, 190, 60), QColor(255, 240, 90), QColor(120, 220, 110),
        QColor(90, 190, 255), QColor(180, 140, 255), QColor(255, 150, 210), QColor(110, 230, 210)};
    const qreal w = r.width() / cols, h = r.height() / rows;
    p.save();
    p.setPen(Qt::NoPen);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // Stepping x adds 3 and stepping y adds 5, neither a multiple of 8. So no square
            // shares a colour with its neighbour to the right or below: (1, 1) gives 8 % 8 = 0,
            // (2, 1) gives 3.
            p.setBrush(palette[(x * 3 + y * 5) % 8]);
            p.drawRect(QRectF(r.left() + x * w, r.top() + y * h, w, h));
        }
    // Grid lines go over all the squares and thicken with cell width, never below 1 pixel. Cells
    // 50 wide get lines about 2.8 pixels wide.
    p.setPen(QPen(QColor(255, 255, 255, 220), std::max(1.0, w / 18)));
    for (int x = 0; x <= cols; ++x)
        p.drawLine(QPointF(r.left() + x * w, r.top()), QPointF(r.left() + x * w, r.bottom()));
    for (int y = 0; y <= rows; ++y)
        p.drawLine(QPointF(r.left(), r.top() + y * h), QPointF(r.right(), r.top() + y * h));
    p.restore();
}

} // namespace gen
