// The pictures of the pages and dialogs: splash, warning, file, reward,
// command pictures and the cursors.

#include "content/pages/gen/pictures.h"
#include "content/pages/gen/icons.h"
#include "content/pages/gen/paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace gen {
namespace {

void sun(QPainter &p, const QPointF &c, qreal r)
{
    p.save();
    // The rays are drawn before the disc. Each of the 12, 30° apart, runs from 1.25 r to 1.65 r
    // with a pen of r / 5, so r = 24 gives rays from 30 to 39.6 pixels out, 4.8 wide.
    p.setPen(QPen(QColor(255, 200, 0), r / 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        const qreal a = qDegreesToRadians(30.0 * i);
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * r * 1.25, c + QPointF(std::cos(a), std::sin(a)) * r * 1.65);
    }
    QRadialGradient g(c, r);
    g.setColorAt(0, QColor(255, 250, 150));
    g.setColorAt(1, QColor(255, 210, 0));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r, r);
    p.restore();
}

void cloud(QPainter &p, const QPointF &c, qreal s)
{
    p.save();
    p.setPen(Qt::NoPen);
    // Three overlapping ellipses make the puffs and a rounded bar flattens the bottom, all scaled
    // by s. The brush is slightly translucent, so the sky shows through a little.
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(c + QPointF(-s, 0), s * 0.8, s * 0.6);
    p.drawEllipse(c + QPointF(0, -s * 0.35), s, s * 0.8);
    p.drawEllipse(c + QPointF(s, 0), s * 0.8, s * 0.6);
    p.drawRoundedRect(QRectF(c.x() - s * 1.6, c.y() - s * 0.1, s * 3.2, s * 0.7), s * 0.3, s * 0.3);
    p.restore();
}

// The path a robot leaves on the mat: dotted footsteps between squares.
void dottedPath(QPainter &p, const QPolygonF &pts, const QColor &c, qreal w)
{
    p.save();
    QPen pen(c, w, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(pts);
    p.restore();
}

} // namespace

QImage makeSplash()
{
    QImage img = blank(500, 333);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, 333);
    sky.setColorAt(0, QColor(110, 200, 255));
    sky.setColorAt(0.65, QColor(200, 240, 255));
    sky.setColorAt(1, QColor(160, 225, 120));
    p.fillRect(img.rect(), sky);
    sun(p, QPointF(436, 60), 24);
    cloud(p, QPointF(90, 52), 22);
    cloud(p, QPointF(330, 38), 16);

    // A mat in perspective under the robot.
    p.save();
    // quadToQuad maps the flat 300 × 150 mat onto a trapezoid that is wider at the bottom. The
    // grid and path below are given in flat coordinates and come out in perspective.
    QTransform persp;
    QPolygonF from{{0, 0}, {300, 0}, {300, 150}, {0, 150}};
    QPolygonF to{{200, 205}, {470, 205}, {500, 318}, {150, 318}};
    QTransform::quadToQuad(from, to, persp);
    p.setTransform(persp);
    drawMatGrid(p, QRectF(0, 0, 300, 150), 6, 3);
    // With 6 × 3 cells of 50 × 50, the points are cell centres. The path starts in the bottom-left
    // cell, goes two cells right, one up and two more right.
    dottedPath(p, QPolygonF{{25, 125}, {125, 125}, {125, 75}, {225, 75}}, QColor(40, 40, 60), 6);
    // Restoring drops the perspective transform before the robot is drawn, so the robot is not
    // distorted.
    p.restore();

    // The robot is drawn after the mat so it stands on top of it.
    drawRobotFront(p, QRectF(255, 120, 150, 150));

    // Title.
    drawOutlinedText(p, QPointF(28, 170), QStringLiteral("Kivo 3"), 84, QColor(255, 205, 20), QColor(40, 40, 60), 9);
    drawOutlinedText(p, QPointF(34, 218), QStringLiteral("Program me!"), 34, QColor(255, 110, 60), QColor(255, 255, 255), 6);

    // The five commands as a row of buttons.
    const char *names[] = {"forward", "left", "right", "back", "pause", "go"};
    // Six icons of 30 pixels are placed 34 pixels apart, spanning x = 30 to x = 230.
    for (int i = 0; i < 6; ++i)
        p.drawImage(QPointF(30 + i * 34, 250), renderIcon(QString::fromLatin1(names[i]), 30));
    drawLabel(p, QRectF(30, 284, 240, 28), QStringLiteral("Drive, turn and explore!"), QColor(40, 40, 60), 17, true,
              Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

QImage makeWarningPicture()
{
    // The robot holding up a "40" sign: the warning about the command limit.
    QImage img = blank(128, 128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The robot fills the lower left, and the sign drawn after it overlaps its top right.
    drawRobotFront(p, QRectF(4, 20, 104, 104));
    QPainterPath sign;
    sign.addRoundedRect(QRectF(70, 4, 54, 40), 9, 9);
    fillOutlined(p, sign, QColor(255, 90, 70), 3);
    // The label uses the same rectangle as the sign, so the text is centred on it.
    drawLabel(p, QRectF(70, 4, 54, 40), QStringLiteral("40"), Qt::white, 30, true);
    return img;
}

QImage makeRobotPicture()
{
    // The robot saying hello, for the pages.
    QImage img = blank(128, 128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawRobotFront(p, QRectF(2, 22, 104, 104));
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(72, 2, 54, 34), 14, 14);
    // The tail is a second, open subpath. simplified() merges it with the rounded rectangle so the
    // outline runs around both as one shape.
    bubble.moveTo(82, 33);
    bubble.lineTo(74, 46);
    bubble.lineTo(94, 34);
    fillOutlined(p, bubble.simplified(), QColor(90, 190, 255), 3);
    drawLabel(p, QRectF(72, 2, 54, 34), QStringLiteral("Hi!"), Qt::white, 22, true);
    return img;
}

QImage makeFilePicture()
{
    // A computer screen with a mat on it: the work file ("Kivo's activities").
    QImage img = blank(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(90, 90, 110));
    p.setPen(QPen(QColor(40, 40, 60), 2));
    p.drawRoundedRect(QRectF(3, 5, 58, 42), 5, 5);
    // The mat fills the screen area inside the frame, and the top-view robot sits near its middle.
    drawMatGrid(p, QRectF(8, 10, 48, 32), 4, 3);
    drawRobotTop(p, QRectF(28, 21, 12, 14));
    p.setBrush(QColor(90, 90, 110));
    // The stand and base are drawn after the screen, with the same pen and brush.
    p.drawRect(QRectF(27, 47, 10, 7));
    p.drawRoundedRect(QRectF(16, 53, 32, 7), 3, 3);
    return img;
}

QImage makeReward()
{
    // 346 × 96: a smiling face on the left, "Well done" in large red letters,
    // a pale blue gradient and a dark border.
    QImage img(346, 96, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, 96);
    g.setColorAt(0, QColor(235, 248, 255));
    g.setColorAt(1, QColor(170, 215, 250));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(20, 40, 90), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2, 2, 342, 92));

    // Smiling face.
    const QRectF face(12, 10, 76, 76);
    QRadialGradient fg(face.center() - QPointF(12, 14), 50);
    fg.setColorAt(0, QColor(255, 245, 140));
    fg.setColorAt(1, QColor(255, 200, 0));
    p.setBrush(fg);
    p.setPen(QPen(QColor(180, 110, 0), 3));
    p.drawEllipse(face);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 20));
    p.drawEllipse(QRectF(32, 30, 10, 14));
    p.drawEllipse(QRectF(58, 30, 10, 14));
    p.setBrush(QColor(255, 120, 120, 150));
    p.drawEllipse(QRectF(22, 50, 12, 7));
    p.drawEllipse(QRectF(66, 50, 12, 7));
    p.setPen(QPen(QColor(40, 30, 20), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(28, 36, 44, 36), 200 * 16, 140 * 16);

    // Sparkles and the words.
    for (const QPointF &c : {QPointF(104, 18), QPointF(330, 78), QPointF(322, 16)}) {
        p.setPen(QPen(QColor(255, 190, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
        p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
    }
    drawOutlinedText(p, QPointF(104, 66), QStringLiteral("Well done"), 50, QColor(230, 20, 30),
                     QColor(255, 255, 255), 7);
    p.end();
    return img;
}

// Command pictures are the 32-pixel icons of the same name.
QImage makeCommandPicture(const QString &icon) { return renderIcon(icon, 32); }

// ---- Cursors: 32 × 32 with the hot spot the program uses.

static void glove(QPainter &p, bool grab)
{
    // A friendly white glove: four fingers up (open) or curled (grabbing).
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(20, 20, 20);
    QPainterPath hand;
    // Palm, fingers and thumb are separate subpaths. The winding fill and simplified() below merge
    // them into one outline, so only the outer edge gets the ink pen.
    hand.setFillRule(Qt::WindingFill);
    const qreal palmTop = grab ? 13 : 15;
    hand.addRoundedRect(QRectF(7, palmTop, 19, grab ? 15 : 14), 6, 6);
    const qreal fw = 4.5;
    if (grab) {
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRect(QRectF(7.2 + i * fw, 9, fw, 8), 2.2, 2.2);
        hand.addRoundedRect(QRectF(3, 16, 8, 5), 2.5, 2.5);
    } else {
        const qreal tops[] = {5, 2, 3, 6};
        // Each finger reaches 4 pixels into the palm so the merge leaves no gap. A top of 2 with a
        // palm top of 15 gives a finger 17 high that ends at y = 19.
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRect(QRectF(7.2 + i * fw, tops[i], fw, palmTop - tops[i] + 4), 2.2, 2.2);
        QPainterPath thumb;
        // The thumb is built around the origin so the rotation turns it in place before it is
        // moved to (5, 19).
        thumb.addRoundedRect(QRectF(-5, -2.5, 10, 5), 2.5, 2.5);
        QTransform t;
        t.translate(5, 19);
        t.rotate(-35);
        hand.addPath(t.map(thumb));
    }
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(hand.simplified());
    // The gaps between the fingers.
    p.setPen(QPen(ink, 1.1, Qt::SolidLine, Qt::RoundCap));
    // The merged outline hides the finger edges, so lines at the three inner boundaries draw them
    // back. The lines stop a little inside the palm.
    for (int i = 1; i < 4; ++i) {
        const qreal x = 7.2 + i * fw;
        p.drawLine(QPointF(x, grab ? 10.5 : 7.5), QPointF(x, palmTop + (grab ? 3 : 2)));
    }
}

QImage makeCursor(const QString &name, QPoint &hotSpot)
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // An unknown name returns the transparent picture and leaves hotSpot unchanged.
    if (name == QLatin1String("HANDFLAT")) {
        glove(p, false);
        hotSpot = QPoint(16, 4);
    } else if (name == QLatin1String("HANDGRAB")) {
        glove(p, true);
        hotSpot = QPoint(16, 12);
    } else if (name == QLatin1String("yellowpencil")) {
        // A yellow pencil whose tip is the hot spot, bottom left.
        p.translate(2, 30);
        // The tip is drawn at the local origin, which the translation puts at (2, 30). The
        // rotation sends the pencil body up and to the right at 45°.
        p.rotate(-45);
        p.setPen(QPen(QColor(30, 30, 30), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(250, 215, 160));
        p.drawPolygon(QPolygonF{{0, 0}, {9, -4.5}, {9, 4.5}});
        p.setBrush(QColor(30, 30, 30));
        p.drawPolygon(QPolygonF{{0, 0}, {3.2, -1.6}, {3.2, 1.6}});
        p.setBrush(QColor(255, 210, 0));
        p.drawRect(QRectF(9, -4.5, 22, 9));
        p.setBrush(QColor(255, 140, 160));
        p.drawRoundedRect(QRectF(31, -4.5, 6, 9), 2, 2);
        hotSpot = QPoint(2, 29);
    } else if (name == QLatin1String("floodfill")) {
        // A tipped paint pot pouring from its lip, the drop is the hot spot.
        p.setPen(QPen(QColor(30, 30, 30), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The pot is rotated around (17, 13) inside save and restore, so the drop below is drawn
        // in plain picture coordinates.
        p.save();
        p.translate(17, 13);
        p.rotate(-35);
        p.setBrush(QColor(200, 200, 215));
        p.drawRoundedRect(QRectF(-8, -9, 16, 18), 2, 2);
        p.setBrush(QColor(40, 120, 230));
        p.drawEllipse(QRectF(-8, -11, 16, 5));
        p.restore();
        p.setBrush(QColor(40, 120, 230));
        QPainterPath drop;
        drop.moveTo(5, 19);
        drop.cubicTo(1, 24, 1, 29, 5, 29);
        drop.cubicTo(9, 29, 9, 24, 5, 19);
        p.drawPath(drop);
        // The drop's lowest point, (5, 29), is the hot spot.
        hotSpot = QPoint(5, 29);
    }
    return img;
}

QStringList cursorNames()
{
    // Each name here matches one branch of makeCursor, and this order is the row order of the
    // hot-spot table written by makePictures.
    return {QStringLiteral("HANDFLAT"), QStringLiteral("HANDGRAB"), QStringLiteral("yellowpencil"),
            QStringLiteral("floodfill")};
}

} // namespace gen
