#include "content/landmarks/LandmarkArt.h"

#include "content/mats/ContentArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <stdexcept>

using namespace ContentArt;

namespace {

struct TBackdrop {
    QColor Top, Bottom;
};

// A backdrop that suits each category: sky, sea, grass, sand or a warm room.
TBackdrop CategoryBackdrop(int kind)
{
    const QColor sky(0xB3, 0xE5, 0xFC), skyLow(0xE1, 0xF5, 0xFE);
    const QColor sea(0x4F, 0xC3, 0xF7), seaLow(0x01, 0x88, 0xD1);
    const QColor grass(0xDC, 0xED, 0xC8), grassLow(0x9C, 0xCC, 0x65);
    const QColor sand(0xFF, 0xF3, 0xC4), sandLow(0xFF, 0xCC, 0x80);
    const QColor room(0xFF, 0xEB, 0xEE), roomLow(0xF8, 0xBB, 0xD0);
    const QColor lilac(0xED, 0xE7, 0xF6), lilacLow(0xB3, 0x9D, 0xDB);
    switch (kind) {
    case 0: case 1: case 11: return {sand, sandLow};          // Africa, Australia, holiday
    case 2: case 12: case 15: return {room, roomLow};         // babies, kitchen, toys
    case 3: case 22: case 24: case 4: case 6: return {sky, skyLow}; // the air and buildings
    case 16: case 19: return {sea, seaLow};                   // water and sea life
    case 14: case 17: case 20: return {lilac, lilacLow};      // music, helpers, sport
    default: return {grass, grassLow};                        // wildlife, garden, food
    }
}

void DrawBoardSide(QPainter &p, const QRectF &side, const TLandmarkSource &lm, bool back)
{
    // A wooden frame matching the board's edges, then the picture card.
    p.fillRect(side, QColor(0xE8, 0xC2, 0xA6));
    TBackdrop bd = CategoryBackdrop(lm.Kind);
    if (back) {
        bd.Top = bd.Top.darker(108);
        bd.Bottom = bd.Bottom.darker(112);
    }
    const QRectF card = side.adjusted(12, 12, -12, -12);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(card, 22, 22);
    p.setClipPath(clip);
    FillGradient(p, card, bd.Top, bd.Bottom);
    // A soft shadow for the picture to stand on.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(card.center().x() - 80, card.bottom() - 46, 160, 26));
    p.restore();
    DrawCard(p, card, Qt::transparent, QColor(0xFF, 0xFF, 0xFF), 5, 22);
    DrawEmoji(p, card.adjusted(8, 4, -8, -14), QString::fromUtf8(lm.Emoji), 0.84, back);
}

} // namespace

QImage LandmarkPicture(const TLandmarkSource &landmark)
{
    QImage img(512, 256, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    DrawBoardSide(p, QRectF(0, 0, 256, 256), landmark, false);
    DrawBoardSide(p, QRectF(256, 0, 256, 256), landmark, true);
    p.end();
    return img;
}

QImage ArrowThumbnail(int n)
{
    if (n < 1 || n > 9)
        throw std::out_of_range("arrow thumbnails are numbered 1 to 9");
    static const QColor colours[3] = {QColor::fromRgbF(0.5f, 0.5f, 1.0f),
                                      QColor::fromRgbF(1.0f, 0.086f, 0.0f),
                                      QColor::fromRgbF(1.0f, 1.0f, 0.0f)};
    static const double factors[3] = {0.5, 1.0, 1.5};
    const QColor colour = colours[(n - 1) / 3];
    const double length = factors[(n - 1) % 3] * 7.0; // scene units
    // The arrow's own outline, widened a little so that it reads at list size.
    const double scale = 10.0;                        // pixels per scene unit
    const double w = 1.6;                             // drawn width (the solid is 0.8)
    const double L = length;
    const QPolygonF outline({{-L / 2, 0}, {-L / 2 + 1.5 * w, -w / 2}, {-L / 2 + 1.5 * w, -w / 4},
                             {L / 2, -w / 4}, {L / 2, w / 4}, {-L / 2 + 1.5 * w, w / 4},
                             {-L / 2 + 1.5 * w, w / 2}});
    const int width = int(L * scale) + 8, height = int(w * scale) + 8;
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width / 2.0, height / 2.0);
    p.scale(scale, scale);
    p.setPen(QPen(colour.darker(170), 1.6 / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPolygon(outline);
    p.end();
    return img;
}
