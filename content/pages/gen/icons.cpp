// The button pictures of both programs: one design per icon on a 48 × 48
// grid, drawn at 20, 24 and 48 pixels.

#include "content/pages/gen/icons.h"
#include "content/pages/gen/paint.h"

#include <QFile>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextStream>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace gen {
namespace {

using Draw = std::function<void(QPainter &)>;

// Draws each button picture with QPainter calls in a 48-unit square, y growing downward. Shared
// colours and helpers (shaded discs and buttons, arrows built as paths, corner badges, ticks,
// crosses, mini mats, cubes) are combined by the lambdas in the static table that icons() returns.
// iconNames lists the table's names in table order. renderIcon looks a name up, scales the painter
// so the 48 units fill four times the asked size, runs that lambda, and shrinks the result
// smoothly. circleArrow and miniMat save and restore the painter; the other helpers leave their
// pen and brush set for whatever draws next.
const QColor cBlue(40, 120, 230), cGreen(40, 180, 70), cRed(230, 50, 50), cOrange(255, 140, 30),
    cYellow(255, 205, 20), cPurple(150, 80, 220), cInk(35, 35, 45), cSky(90, 190, 255);

// Dark ink pen with round caps and joins, 2.5 units wide unless a width is given.
QPen outline(qreal w = 2.5) { return QPen(cInk, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// The gradient centre sits a fifth of the size up and left, with a radius of three quarters of the
// width, so the light spot falls upper left. With the default rect it centres at (15.6, 15.6) with
// radius 31.5. The colour is lightened by 150 at the spot, plain at the rim, and edged in a shade
// darkened by 170.
void disc(QPainter &p, const QColor &c, const QRectF &r = QRectF(3, 3, 42, 42))
{
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.75);
    g.setColorAt(0, c.lighter(150));
    g.setColorAt(1, c);
    p.setBrush(g);
    p.setPen(QPen(c.darker(170), 2.5));
    p.drawEllipse(r);
}

// The vertical gradient runs from y 3 to 45, exactly the height of the 42-unit square it fills,
// lighter at the top. The corner radius is 11.
void roundButton(QPainter &p, const QColor &c)
{
    QLinearGradient g(0, 3, 0, 45);
    g.setColorAt(0, c.lighter(145));
    g.setColorAt(1, c);
    p.setBrush(g);
    p.setPen(QPen(c.darker(170), 2.5));
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 11, 11);
}

// A straight arrow pointing up, centred on (24, 24), length l.
QPainterPath upArrow(qreal l = 30, qreal shaft = 9, qreal head = 24)
{
    // The tip is at top and the head's base (neck) lies 62% of the head length below it. With the
    // defaults (length 30, head 24, shaft 9) the tip is at y 9, the neck at 23.88 and the bottom
    // at 39. The barbs reach 12 either side of x 24 and the shaft 4.5.
    const qreal top = 24 - l / 2, bottom = 24 + l / 2, neck = top + head * 0.62;
    QPainterPath a;
    a.moveTo(24, top);
    a.lineTo(24 + head / 2, neck);
    a.lineTo(24 + shaft / 2, neck);
    a.lineTo(24 + shaft / 2, bottom);
    a.lineTo(24 - shaft / 2, bottom);
    a.lineTo(24 - shaft / 2, neck);
    a.lineTo(24 - head / 2, neck);
    a.closeSubpath();
    return a;
}

// Turns about the grid centre (24, 24). Since y grows downward, positive angles turn clockwise on
// screen: 90 makes an upward arrow point right, 180 down and 135 down-right.
QPainterPath rotated(const QPainterPath &path, qreal degrees)
{
    QTransform t;
    t.translate(24, 24);
    t.rotate(degrees);
    t.translate(-24, -24);
    return t.map(path);
}

// White fill with a black edge at alpha 90, so the shape keeps a soft outline on any button
// colour.
void whiteShape(QPainter &p, const QPainterPath &path)
{
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// A curved arrow turning right (clockwise) or left.
QPainterPath turnArrow(bool right)
{
    // The stroker turns the centreline into an 8-wide outline with flat ends. The line runs up
    // from (17, 38) to (17, 25), then bends right to (30, 12). The triangle head, from x 29 to its
    // tip at (40, 12), overlaps the stroke's end at x 30. united merges them into one closed path,
    // so whiteShape fills and edges it once.
    QPainterPath stroke;
    stroke.moveTo(17, 38);
    stroke.lineTo(17, 25);
    stroke.cubicTo(17, 15, 24, 12, 30, 12);
    QPainterPathStroker st;
    st.setWidth(8);
    st.setCapStyle(Qt::FlatCap);
    st.setJoinStyle(Qt::RoundJoin);
    QPainterPath a = st.createStroke(stroke);
    QPainterPath head;
    head.moveTo(40, 12);
    head.lineTo(29, 2);
    head.lineTo(29, 22);
    head.closeSubpath();
    a = a.united(head);
    // The left arrow is the right one mirrored about x 24: translate by 48, then scale x by −1.
    if (!right) {
        QTransform t;
        t.translate(48, 0);
        t.scale(-1, 1);
        a = t.map(a);
    }
    return a;
}

// A circular arrow for rotate, reset and undo buttons.
void circleArrow(QPainter &p, const QColor &c, bool clockwise, const QRectF &r = QRectF(8, 8, 32, 32))
{
    // Saved so the mirror, pen and brush set here do not reach the caller.
    p.save();
    // The mirror also moves r about x 24, so an off-centre rect drawn anticlockwise lands on the
    // other side of the icon.
    if (!clockwise) {
        p.translate(48, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(c, 6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, zero at three o'clock and positive
    // anticlockwise. Starting at 100° with a −280° span runs clockwise to 180°, the left point,
    // leaving the 80° gap between top and left.
    p.drawArc(r, 100 * 16, -280 * 16);
    // Arrow head at the end of the arc, pointing along the way it turns.
    const QPointF centre = r.center();
    const qreal rad = r.width() / 2;
    // The arc ends at −180°. With the screen's y flipped, the end point is (centre.x − rad,
    // centre.y).
    const qreal a = qDegreesToRadians(100.0 - 280.0);
    const QPointF end(centre.x() + rad * std::cos(a), centre.y() - rad * std::sin(a));
    // At −180° this gives d = (0, −1), pointing up the screen, which is the direction the
    // clockwise arc travels at its left end. n = (1, 0) lies across it.
    const QPointF d(std::sin(a), std::cos(a));   // clockwise on screen
    const QPointF n(-d.y(), d.x());
    // The head size scales with the rect: 9 units for the default 32-wide rect, 11.25 for 40, 4.5
    // for 16. The tip sits hs ahead of the arc end and the base corners sit 1 unit behind it.
    const qreal hs = r.width() / 32.0 * 9;
    QPolygonF head{end + d * hs, end + n * hs * 0.95 - d * 1.0, end - n * hs * 0.95 - d * 1.0};
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(head);
    p.restore();
}

// Small round badge in the lower right corner: a plus, a cross or a tick.
void badge(QPainter &p, char kind)
{
    // Any kind other than '+' or 'x' gives the blue tick badge, as the "apply" icon's 't' does.
    const QColor c = kind == '+' ? cGreen : kind == 'x' ? cRed : cBlue;
    p.setBrush(c);
    p.setPen(QPen(Qt::white, 2.5));
    // The circle spans 27 to 47, centred on (37, 37), where each mark below is drawn.
    p.drawEllipse(QRectF(27, 27, 20, 20));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    if (kind == '+') {
        p.drawLine(QPointF(37, 31), QPointF(37, 43));
        p.drawLine(QPointF(31, 37), QPointF(43, 37));
    } else if (kind == 'x') {
        p.drawLine(QPointF(32, 32), QPointF(42, 42));
        p.drawLine(QPointF(42, 32), QPointF(32, 42));
    } else {
        p.drawLine(QPointF(31, 37), QPointF(36, 42));
        p.drawLine(QPointF(36, 42), QPointF(43, 32));
    }
}

// Drawn twice, first a path darkened by 160 and 3 units wider, then the colour on top. This leaves
// a 1.5-unit dark edge on each side.
void tick(QPainter &p, const QColor &c, qreal w = 9)
{
    QPainterPath t;
    t.moveTo(9, 26);
    t.lineTo(19, 37);
    t.lineTo(40, 12);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.darker(160), w + 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(t);
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(t);
}

// m is the inset from each corner, with the same two-pass edging as tick. The default 11 draws
// from 11 to 37; the 15 used on discs draws from 15 to 33, inside the disc's rim.
void cross(QPainter &p, const QColor &c, qreal w = 9, qreal m = 11)
{
    for (const QPen &pen : {QPen(c.darker(160), w + 3, Qt::SolidLine, Qt::RoundCap),
                            QPen(c, w, Qt::SolidLine, Qt::RoundCap)}) {
        p.setPen(pen);
        p.drawLine(QPointF(m, m), QPointF(48 - m, 48 - m));
        p.drawLine(QPointF(48 - m, m), QPointF(m, 48 - m));
    }
}

// The default rect is the same 42-unit square that disc and roundButton fill.
void emoji(QPainter &p, const char *e, const QRectF &r = QRectF(3, 3, 42, 42))
{
    drawEmoji(p, r, QString::fromUtf8(e));
}

void page(QPainter &p, const QRectF &r, const QColor &fill = Qt::white)
{
    p.setBrush(fill);
    p.setPen(outline(2.2));
    p.drawRoundedRect(r, 3, 3);
}

void text(QPainter &p, const QRectF &r, const QString &t, const QColor &c, qreal size)
{
    drawLabel(p, r, t, c, size, true);
}

// The handle is drawn first so the lens covers its inner end. Every sign gets the horizontal bar,
// and only '+' adds the vertical one.
void magnifier(QPainter &p, char sign)
{
    p.setPen(QPen(QColor(120, 70, 20), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 30), QPointF(42, 42));
    p.setBrush(QColor(200, 235, 255));
    p.setPen(QPen(cBlue.darker(130), 4));
    p.drawEllipse(QRectF(5, 5, 28, 28));
    p.setPen(QPen(cInk, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 19), QPointF(26, 19));
    if (sign == '+')
        p.drawLine(QPointF(19, 12), QPointF(19, 26));
}

// The 3×3 grid sits one unit inside the border so the outline is not covered.
void miniMat(QPainter &p, const QRectF &r)
{
    p.save();
    p.setPen(outline(2));
    p.setBrush(Qt::white);
    p.drawRect(r);
    drawMatGrid(p, r.adjusted(1, 1, -1, -1), 3, 3);
    p.restore();
}

// Three faces meet at (24, 24) in an isometric view. The top is lightened by 140, the left is
// plain and the right is darkened by 130, so the light seems to come from the upper left.
void cube(QPainter &p, const QColor &c)
{
    QPolygonF top{{24, 6}, {42, 15}, {24, 24}, {6, 15}};
    QPolygonF left{{6, 15}, {24, 24}, {24, 44}, {6, 35}};
    QPolygonF right{{24, 24}, {42, 15}, {42, 35}, {24, 44}};
    p.setPen(outline(2));
    p.setBrush(c.lighter(140));
    p.drawPolygon(top);
    p.setBrush(c);
    p.drawPolygon(left);
    p.setBrush(c.darker(130));
    p.drawPolygon(right);
}

void bars(QPainter &p, const QColor &c)
{
    p.setBrush(c);
    p.setPen(QPen(c.darker(170), 2));
    p.drawRoundedRect(QRectF(12, 9, 9, 30), 3, 3);
    p.drawRoundedRect(QRectF(27, 9, 9, 30), 3, 3);
}

// Both point inward from a 26-wide base. The right one spans x 14 to 40 and the left one x 8 to
// 34.
void triangle(QPainter &p, const QColor &c, bool right = true)
{
    QPolygonF t = right ? QPolygonF{{14, 8}, {40, 24}, {14, 40}} : QPolygonF{{34, 8}, {8, 24}, {34, 40}};
    p.setBrush(c);
    p.setPen(QPen(c.darker(170), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(t);
}

// A longer, broader arrow than upArrow's default: it spans y 5 to 43, with a 12-wide shaft and a
// 30-wide head, then is turned by the given angle.
void plainArrow(QPainter &p, const QColor &c, qreal degrees)
{
    p.setBrush(c);
    p.setPen(QPen(c.darker(170), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(rotated(upArrow(38, 12, 30), degrees));
}

void robotSmall(QPainter &p, const QRectF &r = QRectF(2, 2, 44, 44)) { drawRobotFront(p, r); }

// A name looked up by renderIcon, paired with the lambda that draws it in the 48-unit square.
struct Icon {
    const char *name;
    Draw draw;
};

const std::vector<Icon> &icons()
{
    // Built once on the first call. Its order is the order iconNames reports, and if a name were
    // listed twice renderIcon would use the first.
    static const std::vector<Icon> list = {
        // Programming the robot.
        {"forward", [](QPainter &p) { roundButton(p, cBlue); whiteShape(p, upArrow()); }},
        {"back", [](QPainter &p) { roundButton(p, cBlue); whiteShape(p, rotated(upArrow(), 180)); }},
        {"left", [](QPainter &p) { roundButton(p, cGreen); whiteShape(p, turnArrow(false)); }},
        {"right", [](QPainter &p) { roundButton(p, cGreen); whiteShape(p, turnArrow(true)); }},
        {"pause", [](QPainter &p) {
             // Two 7-wide bars at x 14 and 27 with the same soft edge as whiteShape.
             roundButton(p, cOrange);
             p.setBrush(Qt::white);
             p.setPen(QPen(QColor(0, 0, 0, 90), 1.5));
             p.drawRoundedRect(QRectF(14, 12, 7, 24), 2, 2);
             p.drawRoundedRect(QRectF(27, 12, 7, 24), 2, 2);
         }},
        {"go", [](QPainter &p) {
             disc(p, cGreen);
             drawOutlinedText(p, QPointF(7.5, 31), QStringLiteral("GO"), 20, Qt::white, cGreen.darker(200), 3);
         }},
        {"clear", [](QPainter &p) { disc(p, cRed); cross(p, Qt::white, 6, 15); }},
        {"stop", [](QPainter &p) {
             // Vertices at 22.5° plus multiples of 45° on a radius-21 circle put a flat edge at
             // the top, bottom and both sides.
             QPolygonF oct;
             for (int i = 0; i < 8; ++i) {
                 const qreal a = qDegreesToRadians(22.5 + 45 * i);
                 oct << QPointF(24 + 21 * std::cos(a), 24 + 21 * std::sin(a));
             }
             p.setBrush(cRed);
             p.setPen(QPen(cRed.darker(170), 2.5));
             p.drawPolygon(oct);
             p.setBrush(Qt::white);
             p.setPen(Qt::NoPen);
             p.drawRoundedRect(QRectF(15, 15, 18, 18), 2, 2);
         }},
        {"home", [](QPainter &p) { emoji(p, "🏠"); }},
        {"steps", [](QPainter &p) { emoji(p, "👣"); }},
        {"insert", [](QPainter &p) {
             // A lined page with the green plus badge overlapping its lower right corner.
             page(p, QRectF(6, 4, 30, 38));
             p.setPen(QPen(cSky, 4, Qt::SolidLine, Qt::RoundCap));
             for (int y : {12, 20, 28, 36}) p.drawLine(QPointF(11, y), QPointF(30, y));
             badge(p, '+');
         }},
        {"edit", [](QPainter &p) { emoji(p, "✏️"); }},
        {"delete", [](QPainter &p) { emoji(p, "🗑️"); }},
        // Files, printing and windows.
        {"open", [](QPainter &p) { emoji(p, "📂"); }},
        {"save", [](QPainter &p) { emoji(p, "💾"); }},
        {"print", [](QPainter &p) { emoji(p, "🖨️"); }},
        {"printshell", [](QPainter &p) { emoji(p, "🖨️", QRectF(1, 1, 36, 36)); robotSmall(p, QRectF(24, 22, 25, 25)); }},
        {"portrait", [](QPainter &p) {
             // The same lined page stood upright; landscape below turns it on its side.
             page(p, QRectF(11, 4, 26, 40));
             p.setPen(QPen(cSky, 3, Qt::SolidLine, Qt::RoundCap));
             for (int y : {12, 18, 24}) p.drawLine(QPointF(16, y), QPointF(32, y));
         }},
        {"landscape", [](QPainter &p) {
             page(p, QRectF(4, 11, 40, 26));
             p.setPen(QPen(cSky, 3, Qt::SolidLine, Qt::RoundCap));
             for (int y : {18, 24, 30}) p.drawLine(QPointF(10, y), QPointF(38, y));
         }},
        {"close", [](QPainter &p) { disc(p, QColor(150, 150, 160)); cross(p, Qt::white, 6, 15); }},
        {"help", [](QPainter &p) {
             disc(p, cBlue);
             drawOutlinedText(p, QPointF(15, 36), QStringLiteral("?"), 32, Qt::white, cBlue.darker(200), 2);
         }},
        {"info", [](QPainter &p) {
             disc(p, cSky);
             drawOutlinedText(p, QPointF(19, 37), QStringLiteral("i"), 32, Qt::white, cBlue.darker(200), 2);
         }},
        {"index", [](QPainter &p) { emoji(p, "📖"); }},
        {"options", [](QPainter &p) { emoji(p, "⚙️"); }},
        // Answers.
        {"ok", [](QPainter &p) { tick(p, cGreen); }},
        {"cancel", [](QPainter &p) { cross(p, cRed); }},
        {"yes", [](QPainter &p) { disc(p, cGreen); tick(p, Qt::white, 6); }},
        {"no", [](QPainter &p) { disc(p, cRed); cross(p, Qt::white, 6, 15); }},
        {"apply", [](QPainter &p) { robotSmall(p, QRectF(0, 0, 36, 36)); badge(p, 't'); }},
        // Views and the 3D scene.
        {"view3d", [](QPainter &p) { cube(p, cOrange); }},
        {"viewtop", [](QPainter &p) {
             // The downward arrow spans nearly the full height, so it overlaps the mini mat below
             // it.
             miniMat(p, QRectF(6, 18, 36, 26));
             plainArrow(p, cBlue, 180);
         }},
        {"vieweye", [](QPainter &p) { emoji(p, "👀"); }},
        {"zoomin", [](QPainter &p) { magnifier(p, '+'); }},
        {"zoomout", [](QPainter &p) { magnifier(p, '-'); }},
        {"rotateview", [](QPainter &p) {
             // The arc is drawn first at full size. The transforms after it shrink everything
             // drawn later to 55% about the centre, so the cube's 6 to 42 span lands at about 14.1
             // to 33.9. The transform lasts until the painter ends, which is safe because the cube
             // is the last thing drawn.
             circleArrow(p, cPurple, true, QRectF(4, 4, 40, 40));
             p.translate(24, 24);
             p.scale(0.55, 0.55);
             p.translate(-24, -24);
             cube(p, cOrange);
         }},
        {"pan", [](QPainter &p) {
             // Each copy is a small arrow moved 11 units up (spanning y 3 to 23) and turned by 0,
             // 90, 180 and 270 about the centre. This gives four arrows pointing outward.
             for (int d = 0; d < 360; d += 90) {
                 p.setBrush(cPurple);
                 p.setPen(QPen(cPurple.darker(170), 1.5));
                 p.drawPath(rotated(QPainterPath(upArrow(20, 6, 14)).translated(0, -11), d));
             }
             // The white centre dot keeps the last purple pen as its edge.
             p.setBrush(Qt::white);
             p.drawEllipse(QRectF(19, 19, 10, 10));
         }},
        {"rotatecw", [](QPainter &p) { circleArrow(p, cBlue, true); }},
        {"rotateacw", [](QPainter &p) { circleArrow(p, cBlue, false); }},
        {"rotateobj", [](QPainter &p) { emoji(p, "🌳", QRectF(12, 12, 24, 24)); circleArrow(p, cPurple, true, QRectF(4, 4, 40, 40)); }},
        {"flip", [](QPainter &p) {
             emoji(p, "🌳", QRectF(12, 4, 24, 24));
             p.setPen(QPen(cPurple, 5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(6, 40), QPointF(42, 40));
             plainArrow(p, cPurple, 0);
         }},
        {"deleteobj", [](QPainter &p) { emoji(p, "🌳", QRectF(2, 2, 38, 38)); badge(p, 'x'); }},
        {"snap", [](QPainter &p) { emoji(p, "🧲"); }},
        {"markers", [](QPainter &p) { emoji(p, "🎯"); }},
        {"grid", [](QPainter &p) { miniMat(p, QRectF(5, 5, 38, 38)); }},
        {"camera", [](QPainter &p) { emoji(p, "🎥"); }},
        // Mats and the index.
        {"photomats", [](QPainter &p) { emoji(p, "📷"); }},
        {"maps", [](QPainter &p) { emoji(p, "🗺️"); }},
        {"objects3d", [](QPainter &p) { cube(p, cGreen); }},
        {"extramats", [](QPainter &p) { miniMat(p, QRectF(3, 3, 34, 34)); emoji(p, "⭐", QRectF(25, 25, 22, 22)); }},
        {"newmat", [](QPainter &p) { miniMat(p, QRectF(3, 3, 34, 34)); badge(p, '+'); }},
        {"collagemat", [](QPainter &p) {
             // The scissors share the lower right corner spot used by badges and pencils.
             miniMat(p, QRectF(3, 3, 34, 34));
             emoji(p, "✂️", QRectF(24, 24, 23, 23));
         }},
        {"deletemat", [](QPainter &p) { miniMat(p, QRectF(3, 3, 34, 34)); badge(p, 'x'); }},
        {"editmat", [](QPainter &p) { miniMat(p, QRectF(3, 3, 34, 34)); emoji(p, "✏️", QRectF(24, 24, 23, 23)); }},
        {"rename", [](QPainter &p) {
             // The text sits in the upper left 40 × 28 so the pencil in the corner does not cover
             // it.
             text(p, QRectF(0, 4, 40, 28), QStringLiteral("abc"), cBlue, 19);
             emoji(p, "✏️", QRectF(24, 24, 23, 23));
         }},
        {"changepicture", [](QPainter &p) { emoji(p, "🖼️", QRectF(2, 2, 38, 38)); circleArrow(p, cGreen, true, QRectF(28, 28, 16, 16)); }},
        {"up", [](QPainter &p) { plainArrow(p, cBlue, 0); }},
        {"down", [](QPainter &p) { plainArrow(p, cBlue, 180); }},
        {"next", [](QPainter &p) { triangle(p, cBlue, true); }},
        {"previous", [](QPainter &p) { triangle(p, cBlue, false); }},
        {"reset", [](QPainter &p) {
             // Drawn anticlockwise, with a filled dot in the middle.
             circleArrow(p, cOrange, false);
             p.setBrush(cOrange);
             p.setPen(Qt::NoPen);
             p.drawEllipse(QRectF(19, 19, 10, 10));
         }},
        {"newactivity", [](QPainter &p) { emoji(p, "🏁", QRectF(2, 2, 38, 38)); badge(p, '+'); }},
        {"editactivity", [](QPainter &p) { emoji(p, "🏁", QRectF(2, 2, 38, 38)); emoji(p, "✏️", QRectF(24, 24, 23, 23)); }},
        {"deleteactivity", [](QPainter &p) { emoji(p, "🏁", QRectF(2, 2, 38, 38)); badge(p, 'x'); }},
        {"number", [](QPainter &p) { text(p, QRectF(0, 0, 48, 48), QStringLiteral("123"), cPurple, 21); }},
        {"colour", [](QPainter &p) { emoji(p, "🎨"); }},
        // Sounds.
        {"speaker", [](QPainter &p) { emoji(p, "🔊"); }},
        {"sound", [](QPainter &p) { emoji(p, "🎵"); }},
        {"play", [](QPainter &p) { triangle(p, cGreen, true); }},
        {"pausesound", [](QPainter &p) { bars(p, cOrange); }},
        {"stopsound", [](QPainter &p) {
             p.setBrush(cRed);
             p.setPen(QPen(cRed.darker(170), 2.5));
             p.drawRoundedRect(QRectF(10, 10, 28, 28), 4, 4);
         }},
        {"record", [](QPainter &p) { disc(p, cRed, QRectF(8, 8, 32, 32)); }},
        {"microphone", [](QPainter &p) { emoji(p, "🎤"); }},
        {"filename", [](QPainter &p) { emoji(p, "📝"); }},
        // The shell designer and the picture tools.
        {"shelldesigner", [](QPainter &p) { robotSmall(p, QRectF(0, 0, 38, 38)); emoji(p, "🎨", QRectF(24, 24, 23, 23)); }},
        {"gallery", [](QPainter &p) {
             // i % 2 picks the column and i / 2 the row. A 21-unit step with 19-unit tiles puts
             // tiles at 4 and 25, with a 2-unit gap between them.
             p.setPen(outline(2));
             const QColor cs[] = {cYellow, cSky, cRed, cGreen};
             for (int i = 0; i < 4; ++i) {
                 p.setBrush(cs[i]);
                 p.drawRoundedRect(QRectF(4 + (i % 2) * 21, 4 + (i / 2) * 21, 19, 19), 4, 4);
             }
         }},
        {"addtogallery", [](QPainter &p) { robotSmall(p, QRectF(0, 0, 38, 38)); badge(p, '+'); }},
        {"resetcolours", [](QPainter &p) { robotSmall(p, QRectF(0, 0, 38, 38)); circleArrow(p, cOrange, false, QRectF(28, 28, 16, 16)); }},
        {"colours", [](QPainter &p) { emoji(p, "🎨"); }},
        {"applytexture", [](QPainter &p) { robotSmall(p, QRectF(0, 0, 38, 38)); emoji(p, "🖌️", QRectF(24, 24, 23, 23)); }},
        {"removetexture", [](QPainter &p) { robotSmall(p, QRectF(0, 0, 38, 38)); emoji(p, "🧽", QRectF(24, 24, 23, 23)); }},
        {"pattern", [](QPainter &p) {
             // Each petal is drawn in a saved, translated and rotated painter as an ellipse from
             // 21 to 3 units above the centre. The hue steps by 60 per petal. restore also drops
             // the ink pen, so the yellow centre is edged with the pen the painter had before the
             // loop.
             for (int i = 0; i < 6; ++i) {
                 p.save();
                 p.translate(24, 24);
                 p.rotate(60 * i);
                 p.setBrush(QColor::fromHsv(i * 60, 200, 255));
                 p.setPen(QPen(cInk, 1.5));
                 p.drawEllipse(QRectF(-5, -21, 10, 18));
                 p.restore();
             }
             p.setBrush(cYellow);
             p.drawEllipse(QRectF(18, 18, 12, 12));
         }},
        {"warp", [](QPainter &p) { emoji(p, "🌀"); }},
        {"addpicture", [](QPainter &p) { emoji(p, "🖼️", QRectF(2, 2, 38, 38)); badge(p, '+'); }},
        {"newpicture", [](QPainter &p) { page(p, QRectF(9, 4, 30, 40)); emoji(p, "✨", QRectF(24, 24, 22, 22)); }},
        {"undo", [](QPainter &p) { circleArrow(p, cOrange, false, QRectF(9, 11, 30, 30)); }},
        {"tile", [](QPainter &p) {
             // Four 20-unit tiles in a 2 × 2 block from 4 to 44. Each star is inset 3 units inside
             // its tile.
             p.setPen(outline(2));
             for (int i = 0; i < 4; ++i) {
                 p.setBrush(Qt::white);
                 const QRectF r(4 + (i % 2) * 20, 4 + (i / 2) * 20, 20, 20);
                 p.drawRect(r);
                 drawEmoji(p, r.adjusted(3, 3, -3, -3), QString::fromUtf8("⭐"));
             }
         }},
        {"pen", [](QPainter &p) { emoji(p, "🖍️"); }},
        {"fill", [](QPainter &p) { emoji(p, "🪣"); }},
        {"addtodrawing", [](QPainter &p) {
             // The page sits lower right and the picture upper left; the arrow turned 135° points
             // down and right from one to the other.
             page(p, QRectF(12, 16, 30, 28));
             emoji(p, "🖼️", QRectF(2, 2, 24, 24));
             plainArrow(p, cGreen, 135);
         }},
        {"addtokivo", [](QPainter &p) { robotSmall(p, QRectF(10, 10, 38, 38)); emoji(p, "🖼️", QRectF(0, 0, 22, 22)); }},
        {"addtomytextures", [](QPainter &p) { emoji(p, "⭐", QRectF(2, 2, 38, 38)); badge(p, '+'); }},
        {"newshape", [](QPainter &p) { emoji(p, "🔷", QRectF(2, 2, 38, 38)); badge(p, '+'); }},
        {"background", [](QPainter &p) {
             // The gradient runs along the grid's diagonal from sky at the top left to purple at
             // the bottom right.
             QLinearGradient g(0, 0, 48, 48);
             g.setColorAt(0, cSky);
             g.setColorAt(1, cPurple);
             p.setBrush(g);
             p.setPen(outline(2));
             p.drawRoundedRect(QRectF(5, 5, 38, 38), 5, 5);
         }},
        {"crop", [](QPainter &p) { emoji(p, "✂️"); }},
        {"addtext", [](QPainter &p) { text(p, QRectF(0, 0, 48, 48), QStringLiteral("Aa"), cBlue, 30); }},
        {"fillcolour", [](QPainter &p) { emoji(p, "🪣"); }},
        {"copy", [](QPainter &p) {
             // The tinted back page is drawn first so the white front page overlaps it.
             page(p, QRectF(5, 4, 24, 30), QColor(220, 240, 255));
             page(p, QRectF(18, 14, 24, 30));
         }},
        {"paste", [](QPainter &p) { emoji(p, "📋"); }},
        {"bold", [](QPainter &p) { text(p, QRectF(0, 0, 48, 48), QStringLiteral("B"), cInk, 38); }},
        {"italic", [](QPainter &p) {
             // Builds its own bold italic font, since the label helper used by text is not given a
             // slant here.
             QFont f(QStringLiteral("Comic Neue"));
             f.setPixelSize(38);
             f.setItalic(true);
             f.setBold(true);
             p.setFont(f);
             p.setPen(cInk);
             p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("I"));
         }},
        {"robot", [](QPainter &p) { robotSmall(p); }},
    };
    return list;
}

} // namespace

// Returned in table order, one entry per table row.
QStringList iconNames()
{
    QStringList names;
    for (const Icon &i : icons())
        names << QString::fromLatin1(i.name);
    return names;
}

// A linear search by exact name. An unknown name throws instead of returning an empty image.
QImage renderIcon(const QString &name, int size)
{
    for (const Icon &i : icons()) {
        if (name != QLatin1String(i.name))
            continue;
        // Drawn at four times the size and scaled down: clean edges at 20 pixels.
        const int big = size * 4;
        QImage img = blank(big, big);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.scale(big / 48.0, big / 48.0);
            i.draw(p);
        }
        // The image is square, so ignoring the aspect ratio changes nothing. Smooth scaling
        // averages the four-times detail down to the asked size.
        return img.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    throw std::runtime_error(("no icon " + name).toStdString());
}

} // namespace gen
