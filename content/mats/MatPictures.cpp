/*
 * Paints the picture of one mat: a grid of Cols × Rows squares, each SquarePixels wide, in the
 * style that mat.Style selects. Cells are read row by row from the top, and what a cell holds
 * depends on the style. The tiles, meadow, sea and sky styles take an emoji. Letters and numbers
 * take text. Fruit takes a digit followed by an emoji. Shapes take "shape:colour". Maps take a
 * ground character optionally followed by an emoji. Decorations drawn at random use a generator
 * seeded from the mat's id, so a mat draws the same picture on every run. An unknown emoji, colour
 * or shape, or a malformed shape cell, throws, so a bad cell stops the picture.
 */
#include "content/mats/MatPictures.h"

#include "content/mats/ContentArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cmath>
#include <stdexcept>

using namespace ContentArt;

namespace {

QRectF SquareRect(const TMatSource &mat, int col, int rowFromTop)
{
    // Rows are counted from the picture's top edge, so row 0 lies at y = 0.
    const double s = mat.SquarePixels;
    return QRectF(col * s, rowFromTop * s, s, s);
}

QString Cell(const TMatSource &mat, int col, int rowFromTop)
{
    // Outside the grid the cell is an empty string. Cells are stored row-major, e.g. column 1 of
    // row 2 on a 4-column mat is index 9.
    if (col < 0 || col >= mat.Cols || rowFromTop < 0 || rowFromTop >= mat.Rows)
        return QString();
    return QString::fromUtf8(mat.Cells[size_t(rowFromTop * mat.Cols + col)]);
}

// ---------------------------------------------------------------- tiles

void DrawTiles(QPainter &p, const TMatSource &mat)
{
    // The white background shows in the gaps between the inset cards.
    p.fillRect(QRectF(0, 0, mat.Cols * mat.SquarePixels, mat.Rows * mat.SquarePixels), Qt::white);
    const double gap = mat.SquarePixels * 0.04;
    for (int r = 0; r < mat.Rows; ++r) {
        for (int c = 0; c < mat.Cols; ++c) {
            const QRectF sq = SquareRect(mat, c, r);
            // The colour shifts by 3 per row, so squares above each other differ. Example: (0,0)
            // gets 0, (0,1) gets 3 and (1,1) gets 4.
            const int colour = (c + 3 * r) % 8;
            DrawCard(p, sq.adjusted(gap, gap, -gap, -gap), Pastel(colour), Bright(colour).lighter(120),
                     mat.SquarePixels * 0.025, mat.SquarePixels * 0.12);
            const QString text = Cell(mat, c, r);
            // An empty cell leaves just the coloured card.
            if (!text.isEmpty())
                DrawEmoji(p, sq, text, 0.74);
        }
    }
}

// ---------------------------------------------------------------- meadow

void DrawShadow(QPainter &p, const QRectF &sq)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    const double w = sq.width() * 0.6, h = sq.height() * 0.1;
    // The ellipse is 60% of the square wide and 10% tall, with its top 17% of the square above the
    // bottom edge, just under the raised emoji.
    p.drawEllipse(QRectF(sq.center().x() - w / 2, sq.bottom() - sq.height() * 0.17, w, h));
    p.restore();
}

void DrawMeadow(QPainter &p, const TMatSource &mat)
{
    const QColor light(0xAE, 0xD5, 0x81), dark(0x9C, 0xCC, 0x65);
    // Seeding from the id gives each mat its own blades, repeated identically on every run.
    QRandomGenerator rng(uint32_t(mat.Id) * 7919u + 17u);
    for (int r = 0; r < mat.Rows; ++r) {
        for (int c = 0; c < mat.Cols; ++c) {
            const QRectF sq = SquareRect(mat, c, r);
            // The two greens alternate like a chessboard.
            p.fillRect(sq, ((c + r) % 2) ? dark : light);
            // A few blades of grass so the field looks alive.
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0x68, 0x9F, 0x38), std::max(1.0, mat.SquarePixels / 64.0), Qt::SolidLine, Qt::RoundCap));
            // Each blade is a V of two strokes rising from a random point in the middle 80% of the
            // square's width and the lower 85% of its height.
            for (int i = 0; i < 5; ++i) {
                const double x = sq.left() + sq.width() * (0.1 + 0.8 * rng.generateDouble());
                const double y = sq.top() + sq.height() * (0.15 + 0.75 * rng.generateDouble());
                const double h = sq.height() * 0.06;
                p.drawLine(QPointF(x, y), QPointF(x - h * 0.4, y - h));
                p.drawLine(QPointF(x, y), QPointF(x + h * 0.4, y - h));
            }
            p.restore();
            const QString text = Cell(mat, c, r);
            if (!text.isEmpty()) {
                DrawShadow(p, sq);
                // The emoji is raised by 4% of the square so it stands above its shadow.
                DrawEmoji(p, sq.adjusted(0, -sq.height() * 0.04, 0, -sq.height() * 0.04), text, 0.74);
            }
        }
    }
}

// ---------------------------------------------------------------- sea and sky

void DrawSea(QPainter &p, const TMatSource &mat)
{
    const QRectF all(0, 0, mat.Cols * mat.SquarePixels, mat.Rows * mat.SquarePixels);
    FillGradient(p, all, QColor(0x4F, 0xC3, 0xF7), QColor(0x01, 0x57, 0x9B));
    QRandomGenerator rng(uint32_t(mat.Id) * 104729u + 3u);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Rays of light from the surface.
    for (int i = 0; i < 6; ++i) {
        const double x = all.width() * (0.1 + 0.8 * rng.generateDouble());
        QPainterPath ray;
        ray.moveTo(x - all.width() * 0.03, 0);
        ray.lineTo(x + all.width() * 0.03, 0);
        // Each ray is 6% of the width at the surface and widens towards the bottom, from x − 2% to
        // x + 12% of the width, so it slants right.
        ray.lineTo(x + all.width() * 0.12, all.height());
        ray.lineTo(x - all.width() * 0.02, all.height());
        ray.closeSubpath();
        p.fillPath(ray, QColor(255, 255, 255, 22));
    }
    // Bubbles.
    p.setBrush(QColor(255, 255, 255, 60));
    p.setPen(QPen(QColor(255, 255, 255, 150), std::max(1.0, mat.SquarePixels / 80.0)));
    // Two bubbles per square, with radii between 2% and 6% of a square.
    for (int i = 0; i < mat.Cols * mat.Rows * 2; ++i) {
        const double r = mat.SquarePixels * (0.02 + 0.04 * rng.generateDouble());
        p.drawEllipse(QPointF(all.width() * rng.generateDouble(), all.height() * rng.generateDouble()), r, r);
    }
    // Sand and weed along the bottom.
    const double sandTop = all.height() - mat.SquarePixels * 0.22;
    QPainterPath sand;
    sand.moveTo(0, all.height());
    sand.lineTo(0, sandTop);
    // The sand edge has two bumps per column, each a quadratic curve with its control point
    // halfway along and 8% of a square higher. Example: 4 columns give 8 bumps, each an eighth of
    // the width.
    for (int i = 1; i <= mat.Cols * 2; ++i) {
        const double x = all.width() * i / (mat.Cols * 2);
        sand.quadTo(x - all.width() / (mat.Cols * 4), sandTop - mat.SquarePixels * 0.08, x, sandTop);
    }
    sand.lineTo(all.width(), all.height());
    sand.closeSubpath();
    p.fillPath(sand, QColor(0xFF, 0xE0, 0x82));
    p.restore();
    // The emojis are drawn after the rays, bubbles and sand, so they sit on top.
    for (int r = 0; r < mat.Rows; ++r)
        for (int c = 0; c < mat.Cols; ++c) {
            const QString text = Cell(mat, c, r);
            if (!text.isEmpty())
                DrawEmoji(p, SquareRect(mat, c, r), text, 0.74);
        }
}

void DrawCloud(QPainter &p, const QPointF &centre, double size)
{
    QPainterPath cloud;
    cloud.addEllipse(centre + QPointF(-size * 0.5, 0), size * 0.45, size * 0.32);
    cloud.addEllipse(centre + QPointF(size * 0.05, -size * 0.18), size * 0.5, size * 0.42);
    cloud.addEllipse(centre + QPointF(size * 0.55, 0), size * 0.42, size * 0.3);
    // Winding fill plus simplified merges the three ellipses into one outline. Without it, the
    // translucent white would be drawn twice where the ellipses overlap and those areas would look
    // more opaque.
    cloud.setFillRule(Qt::WindingFill);
    p.fillPath(cloud.simplified(), QColor(255, 255, 255, 200));
}

void DrawSky(QPainter &p, const TMatSource &mat)
{
    const QRectF all(0, 0, mat.Cols * mat.SquarePixels, mat.Rows * mat.SquarePixels);
    FillGradient(p, all, QColor(0x42, 0xA5, 0xF5), QColor(0xE3, 0xF2, 0xFD));
    QRandomGenerator rng(uint32_t(mat.Id) * 15485863u + 5u);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The cloud count grows with the grid. Example: a 5×4 mat gets 20 / 2 + 2 = 12 clouds.
    for (int i = 0; i < mat.Cols * mat.Rows / 2 + 2; ++i)
        DrawCloud(p, QPointF(all.width() * rng.generateDouble(), all.height() * rng.generateDouble()),
                  mat.SquarePixels * (0.35 + 0.3 * rng.generateDouble()));
    p.restore();
    for (int r = 0; r < mat.Rows; ++r)
        for (int c = 0; c < mat.Cols; ++c) {
            const QString text = Cell(mat, c, r);
            if (!text.isEmpty())
                DrawEmoji(p, SquareRect(mat, c, r), text, 0.74);
        }
}

// ---------------------------------------------------------------- letters and numbers

// The colour of a big letter or number: the bright colour, with yellow made
// deeper so that it stands out on its pale tile.
QColor InkColour(int index)
{
    const QColor c = Bright(index);
    // The comparison is against the palette's colour rather than the index, so every index that
    // wraps to yellow (2, 10, −6, …) gets the orange ink.
    if (c == Bright(2))
        return QColor(0xEF, 0x6C, 0x00);
    // The other colours are divided in brightness by 1.15 so they stand out against their pastel
    // card.
    return c.darker(115);
}

void DrawLetters(QPainter &p, const TMatSource &mat)
{
    p.fillRect(QRectF(0, 0, mat.Cols * mat.SquarePixels, mat.Rows * mat.SquarePixels), Qt::white);
    const double s = mat.SquarePixels, gap = s * 0.04;
    int i = 0;
    for (int r = 0; r < mat.Rows; ++r)
        for (int c = 0; c < mat.Cols; ++c, ++i) {
            const QRectF sq = SquareRect(mat, c, r);
            DrawCard(p, sq.adjusted(gap, gap, -gap, -gap), Pastel(i), Bright(i), s * 0.03, s * 0.12);
            const QString text = Cell(mat, c, r);
            // A soft drop shadow, then the letter in its bright colour.
            DrawBigText(p, sq.translated(s * 0.025, s * 0.03), text, int(s * 0.7), QColor(0, 0, 0, 60));
            DrawBigText(p, sq, text, int(s * 0.7), InkColour(i), Qt::white, s * 0.03);
        }
}

void DrawNumbers(QPainter &p, const TMatSource &mat)
{
    p.fillRect(QRectF(0, 0, mat.Cols * mat.SquarePixels, mat.Rows * mat.SquarePixels), Qt::white);
    const double s = mat.SquarePixels, gap = s * 0.04;
    int i = 0;
    for (int r = 0; r < mat.Rows; ++r)
        for (int c = 0; c < mat.Cols; ++c, ++i) {
            const QRectF sq = SquareRect(mat, c, r);
            // The palette is offset by 2, so a numbers mat colours its squares differently from a
            // letters mat with the same layout.
            DrawCard(p, sq.adjusted(gap, gap, -gap, -gap), Pastel(i + 2), Bright(i + 2), s * 0.03, s * 0.12);
            const QString text = Cell(mat, c, r);
            // The numeral occupies the upper 62% of the square, leaving the lower part for the
            // dots.
            const QRectF top(sq.left(), sq.top() + s * 0.04, s, s * 0.62);
            DrawBigText(p, top.translated(s * 0.02, s * 0.025), text, int(s * 0.55), QColor(0, 0, 0, 60));
            DrawBigText(p, top, text, int(s * 0.55), InkColour(i + 2), Qt::white, s * 0.025);
            // As many dots as the number says, in rows of up to five.
            const int n = text.toInt();
            const double d = s * 0.1;
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, s * 0.012));
            p.setBrush(InkColour(i + 2));
            const int rows = n > 5 ? 2 : 1;
            for (int k = 0; k < n; ++k) {
                // With more than five dots, the top row takes the larger half. Example: n = 7 puts
                // dots 0..3 on the top row and dots 4..6 on the bottom row.
                const int row = rows == 2 && k >= (n + 1) / 2 ? 1 : 0;
                const int inRow = rows == 2 ? (row == 0 ? (n + 1) / 2 : n / 2) : n;
                const int pos = row == 0 ? k : k - (n + 1) / 2;
                // Dots are spaced 1.35 dot diameters apart and centred on the square. Example: 4
                // in a row sit at −1.5, −0.5, 0.5 and 1.5 spacings from the centre.
                const double x = sq.center().x() + (pos - (inRow - 1) / 2.0) * d * 1.35;
                // A single row sits at 78% of the square's height. Two rows sit at 72% and 85%.
                const double y = sq.top() + s * (rows == 2 ? 0.72 + row * 0.13 : 0.78);
                p.drawEllipse(QPointF(x, y), d / 2, d / 2);
            }
            p.restore();
        }
}

// ---------------------------------------------------------------- fruit

void DrawFruit(QPainter &p, const TMatSource &mat)
{
    p.fillRect(QRectF(0, 0, mat.Cols * mat.SquarePixels, mat.Rows * mat.SquarePixels), QColor(0xFF, 0xF8, 0xE1));
    const double s = mat.SquarePixels, gap = s * 0.04;
    for (int r = 0; r < mat.Rows; ++r)
        for (int c = 0; c < mat.Cols; ++c) {
            const QRectF sq = SquareRect(mat, c, r);
            // The two card colourings alternate like a chessboard.
            const bool odd = (c + r) % 2;
            DrawCard(p, sq.adjusted(gap, gap, -gap, -gap), odd ? QColor(0xFF, 0xEC, 0xB3) : QColor(0xDC, 0xED, 0xC8),
                     odd ? QColor(0xFF, 0xB3, 0x00) : QColor(0x7C, 0xB3, 0x42), s * 0.025, s * 0.12);
            const QString text = Cell(mat, c, r);
            // The first character is the count and the rest is the fruit emoji. Example: a cell
            // with 3 and an apple gives three apples in layout row 2.
            const int n = text.left(1).toInt();
            const QString fruit = text.mid(1);
            // One to four fruits, arranged so they are easy to count.
            static const QPointF layouts[4][4] = {
                {{0.5, 0.5}},
                {{0.32, 0.5}, {0.68, 0.5}},
                {{0.5, 0.3}, {0.3, 0.66}, {0.7, 0.66}},
                {{0.3, 0.3}, {0.7, 0.3}, {0.3, 0.7}, {0.7, 0.7}},
            };
            // A single fruit is drawn larger, at 62% of the square; two or more are drawn at 40%.
            const double size = n == 1 ? 0.62 : 0.4;
            for (int k = 0; k < n && k < 4; ++k) {
                // Layout coordinates are fractions of the square, measured from its top-left
                // corner.
                const QPointF c0 = sq.topLeft() + QPointF(layouts[n - 1][k].x() * s, layouts[n - 1][k].y() * s);
                DrawEmoji(p, QRectF(c0.x() - s * size / 2, c0.y() - s * size / 2, s * size, s * size), fruit, 1.0);
            }
            // The number on a badge in the corner.
            const QRectF badge(sq.right() - s * 0.3, sq.top() + s * 0.06, s * 0.24, s * 0.24);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, s * 0.015));
            p.setBrush(QColor(0xE5, 0x39, 0x35));
            p.drawEllipse(badge);
            p.restore();
            DrawBigText(p, badge, QString::number(n), int(s * 0.19), Qt::white);
        }
}

// ---------------------------------------------------------------- shapes

QColor NamedColour(const QString &name)
{
    // The six names map to the first six palette entries. Any other name throws, naming the
    // colour.
    if (name == u"red") return Bright(0);
    if (name == u"blue") return Bright(1);
    if (name == u"yellow") return Bright(2);
    if (name == u"green") return Bright(3);
    if (name == u"orange") return Bright(4);
    if (name == u"purple") return Bright(5);
    throw std::runtime_error("unknown colour " + name.toStdString());
}

QPainterPath ShapePath(const QString &shape, const QRectF &box)
{
    QPainterPath path;
    const QPointF c = box.center();
    // Every shape is sized from half the box width, so callers pass a square box.
    const double r = box.width() / 2;
    if (shape == u"circle") {
        path.addEllipse(c, r, r);
    } else if (shape == u"square") {
        // The square is inset by 12% of r and rounded by the same amount, so it looks no bigger
        // than the circle.
        path.addRoundedRect(box.adjusted(r * 0.12, r * 0.12, -r * 0.12, -r * 0.12), r * 0.12, r * 0.12);
    } else if (shape == u"triangle") {
        path.moveTo(c.x(), c.y() - r);
        path.lineTo(c.x() + r * 0.98, c.y() + r * 0.78);
        path.lineTo(c.x() - r * 0.98, c.y() + r * 0.78);
        path.closeSubpath();
    } else if (shape == u"star") {
        // Ten points alternating between an outer radius of 1.05r and an inner radius of 0.45r,
        // 36° apart and starting straight up. The whole star is nudged down by 0.06r.
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double rr = (i % 2) ? r * 0.45 : r * 1.05;
            const QPointF pt(c.x() + rr * std::cos(a), c.y() + 0.06 * r + rr * std::sin(a));
            i == 0 ? path.moveTo(pt) : path.lineTo(pt);
        }
        path.closeSubpath();
    } else if (shape == u"heart") {
        // Two mirrored cubic halves, each running from the bottom tip to the notch at the top.
        path.moveTo(c.x(), c.y() + r * 0.9);
        path.cubicTo(c.x() - r * 1.3, c.y() + r * 0.05, c.x() - r * 0.85, c.y() - r * 1.05, c.x(), c.y() - r * 0.45);
        path.cubicTo(c.x() + r * 0.85, c.y() - r * 1.05, c.x() + r * 1.3, c.y() + r * 0.05, c.x(), c.y() + r * 0.9);
        path.closeSubpath();
    } else if (shape == u"diamond") {
        path.moveTo(c.x(), c.y() - r);
        path.lineTo(c.x() + r * 0.75, c.y());
        path.lineTo(c.x(), c.y() + r);
        path.lineTo(c.x() - r * 0.75, c.y());
        path.closeSubpath();
    } else {
        throw std::runtime_error("unknown shape " + shape.toStdString());
    }
    return path;
}

void DrawShapes(QPainter &p, const TMatSource &mat)
{
    p.fillRect(QRectF(0, 0, mat.Cols * mat.SquarePixels, mat.Rows * mat.SquarePixels), QColor(0xFA, 0xFA, 0xFA));
    const double s = mat.SquarePixels, gap = s * 0.04;
    for (int r = 0; r < mat.Rows; ++r)
        for (int c = 0; c < mat.Cols; ++c) {
            const QRectF sq = SquareRect(mat, c, r);
            DrawCard(p, sq.adjusted(gap, gap, -gap, -gap), Qt::white, QColor(0xE0, 0xE0, 0xE0), s * 0.02, s * 0.12);
            // A cell such as "star:red" splits into exactly two parts. Anything else, including an
            // empty cell, throws.
            const QStringList parts = Cell(mat, c, r).split(u':');
            if (parts.size() != 2)
                throw std::runtime_error("a shape cell is shape:colour");
            const QColor colour = NamedColour(parts[1]);
            // The shape box is 66% of the square, centred on it.
            const QRectF box(sq.center().x() - s * 0.33, sq.center().y() - s * 0.33, s * 0.66, s * 0.66);
            const QPainterPath path = ShapePath(parts[0], box);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            // A translucent copy offset right and down gives the drop shadow, drawn before the
            // shape itself.
            p.fillPath(path.translated(s * 0.025, s * 0.03), QColor(0, 0, 0, 45));
            p.fillPath(path, colour);
            p.strokePath(path, QPen(colour.darker(140), s * 0.025, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // A highlight so the shapes look shiny and friendly.
            p.setClipPath(path);
            p.fillRect(QRectF(box.left(), box.top(), box.width(), box.height() * 0.35), QColor(255, 255, 255, 50));
            p.restore();
        }
}

// ---------------------------------------------------------------- maps

QChar Ground(const QString &cell) { return cell.isEmpty() ? QChar(u'.') : cell.at(0); }

void DrawMap(QPainter &p, const TMatSource &mat)
{
    const double s = mat.SquarePixels;
    const QColor grass(0x9C, 0xCC, 0x65), sand(0xFF, 0xE0, 0x82), water(0x4F, 0xC3, 0xF7);
    const QColor road(0x61, 0x61, 0x61), kerb(0xBD, 0xBD, 0xBD), path(0xD7, 0xCC, 0xC8);
    // Ground first, so that roads and paths can run over the edges.
    for (int r = 0; r < mat.Rows; ++r)
        for (int c = 0; c < mat.Cols; ++c) {
            // Ground characters: ':' is sand and '~' is water. Anything else is filled with grass
            // here, including '#' (road) and '=' (footpath), which are painted over it in the next
            // loop.
            const QChar g = Ground(Cell(mat, c, r));
            const QRectF sq = SquareRect(mat, c, r);
            if (g == u':')
                p.fillRect(sq, sand);
            else if (g == u'~') {
                p.fillRect(sq, water);
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(QColor(255, 255, 255, 140), s * 0.025, Qt::SolidLine, Qt::RoundCap));
                for (int k = 0; k < 3; ++k) {
                    const double y = sq.top() + s * (0.2 + 0.3 * k);
                    // Successive waves start alternately at 15% and 45% of the square's width, so
                    // the rows do not line up.
                    const double x = sq.left() + s * (k % 2 ? 0.45 : 0.15);
                    QPainterPath wave;
                    wave.moveTo(x, y);
                    wave.quadTo(x + s * 0.1, y - s * 0.06, x + s * 0.2, y);
                    wave.quadTo(x + s * 0.3, y + s * 0.06, x + s * 0.4, y);
                    p.drawPath(wave);
                }
                p.restore();
            } else
                p.fillRect(sq, grass);
        }
    // Roads and footpaths join the neighbours of the same kind.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 paints every road's kerb and every footpath's edge, and pass 1 paints the
        // surfaces. Because of the two passes, a kerb never covers the surface of a neighbour it
        // joins.
        for (int r = 0; r < mat.Rows; ++r)
            for (int c = 0; c < mat.Cols; ++c) {
                const QChar g = Ground(Cell(mat, c, r));
                if (g != u'#' && g != u'=')
                    continue;
                const QRectF sq = SquareRect(mat, c, r);
                const bool isRoad = g == u'#';
                const double half = s * (isRoad ? 0.3 : 0.2);
                const QPointF centre = sq.center();
                // The directions in order are right, left, up and down, and joins uses the same
                // order.
                const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, -1, 1};
                QPainterPath shape;
                // Each piece starts as a centre block, 60% of the square for roads and 40% for
                // footpaths, and gains an arm towards each neighbour it joins.
                shape.addRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half));
                bool joins[4];
                for (int k = 0; k < 4; ++k) {
                    const int nc = c + dc[k], nr = r + dr[k];
                    const bool edge = nc < 0 || nc >= mat.Cols || nr < 0 || nr >= mat.Rows;
                    // Only a neighbour with the same ground character joins, so roads and
                    // footpaths never connect to each other.
                    joins[k] = !edge && Ground(Cell(mat, nc, nr)) == g;
                    // A road that reaches the edge of the map carries on out of it.
                    if (edge && isRoad) {
                        // At the map's edge, a road continues outwards only when the square
                        // opposite it is also road. Example: a road in column 0 with road in
                        // column 1 extends off the left edge, while a lone road square there does
                        // not.
                        const int oc = c - dc[k], orr = r - dr[k];
                        joins[k] = oc >= 0 && oc < mat.Cols && orr >= 0 && orr < mat.Rows &&
                                   Ground(Cell(mat, oc, orr)) == g;
                    }
                    if (!joins[k])
                        continue;
                    if (dc[k] != 0)
                        shape.addRect(QRectF(dc[k] > 0 ? centre.x() : sq.left(), centre.y() - half, s / 2, 2 * half));
                    else
                        shape.addRect(QRectF(centre.x() - half, dr[k] > 0 ? centre.y() : sq.top(), 2 * half, s / 2));
                }
                // Winding fill makes the overlapping block and arms fill as one union rather than
                // cancelling where they overlap.
                shape.setFillRule(Qt::WindingFill);
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                if (pass == 0) {
                    // The kerb or the path's edge, a little wider.
                    QPainterPathStroker st;
                    st.setWidth(s * (isRoad ? 0.07 : 0.05));
                    st.setJoinStyle(Qt::MiterJoin);
                    // The stroke united with the shape widens the outline all round. The surface
                    // painted in pass 1 then leaves just a rim of kerb or edge colour.
                    p.fillPath(st.createStroke(shape).united(shape), isRoad ? kerb : path.darker(115));
                } else {
                    // Simplifying merges the block and arms into one outline, so antialiasing
                    // draws no seams where they overlap.
                    p.fillPath(shape.simplified(), isRoad ? road : path);
                    if (isRoad) {
                        p.setPen(QPen(Qt::white, s * 0.035, Qt::CustomDashLine, Qt::FlatCap));
                        QPen pen = p.pen();
                        // The dash pattern is in pen widths: three on, three off.
                        pen.setDashPattern({3, 3});
                        p.setPen(pen);
                        // The white centre lines run from the middle of the square only towards
                        // the directions it joins.
                        for (int k = 0; k < 4; ++k)
                            if (joins[k])
                                p.drawLine(centre, centre + QPointF(dc[k] * s / 2, dr[k] * s / 2));
                    }
                }
                p.restore();
            }
    }
    // The things on the map.
    for (int r = 0; r < mat.Rows; ++r)
        for (int c = 0; c < mat.Cols; ++c) {
            const QString cell = Cell(mat, c, r);
            // Everything after the ground character is the thing drawn on the square. A bare
            // ground character, or an empty cell, draws nothing.
            const QString thing = cell.mid(1);
            if (thing.isEmpty())
                continue;
            const QRectF sq = SquareRect(mat, c, r);
            DrawShadow(p, sq);
            // The emoji is raised by 3% of the square so it stands above its shadow.
            DrawEmoji(p, sq.adjusted(0, -s * 0.03, 0, -s * 0.03), thing, 0.78);
        }
}

} // namespace

QImage DrawMatPicture(const TMatSource &mat)
{
    // An empty grid, or a cell count that does not match Cols × Rows, throws before any painting.
    // This is the same rule BuildMat applies.
    if (mat.Cols < 1 || mat.Rows < 1 || int(mat.Cells.size()) != mat.Cols * mat.Rows)
        throw std::runtime_error(std::string("the cells of ") + mat.Name + " do not fill its grid");
    // The format has no alpha channel, so every style paints onto the opaque white fill.
    QImage img(mat.Cols * mat.SquarePixels, mat.Rows * mat.SquarePixels, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    switch (mat.Style) {
    case TMatStyle::Tiles: DrawTiles(p, mat); break;
    case TMatStyle::Meadow: DrawMeadow(p, mat); break;
    case TMatStyle::Sea: DrawSea(p, mat); break;
    case TMatStyle::Sky: DrawSky(p, mat); break;
    case TMatStyle::Letters: DrawLetters(p, mat); break;
    case TMatStyle::Numbers: DrawNumbers(p, mat); break;
    case TMatStyle::Fruit: DrawFruit(p, mat); break;
    case TMatStyle::Shapes: DrawShapes(p, mat); break;
    case TMatStyle::Map: DrawMap(p, mat); break;
    }
    // The painter is ended before the image is returned, so all drawing is finished.
    p.end();
    return img;
}
