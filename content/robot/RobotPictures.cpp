/*
 * Paints the 256 x 256 pictures that go with the robot: a four-cell button texture and a gallery
 * of tiling patterns. It also uses RenderRobot to draw the robot from above and in each shipped
 * shell. Gallery patterns come from small painters on a filled image from Blank: EmojiPattern lays
 * rotated glyphs on a staggered grid over an optional under layer, and the others draw shapes,
 * bands or stripes. LookOf turns a colour scheme into the colours and textures that RenderRobot
 * looks up by material name, and it always gives "keys" the button texture. ShippedShells finds
 * textures by file name in the picture list it is given, and it renders each thumbnail after that
 * shell's texture is set.
 */
#include "content/robot/RobotPictures.h"

#include "content/robot/RobotRender.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace {

// Every picture is Size pixels square, and the painters below step by 32 or 64 pixels, which
// divide it exactly; that is what lets their patterns repeat without a seam.
constexpr int Size = 256;
constexpr double Pi = 3.14159265358979;

QImage Blank(QColor background)
{
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(background);
    return image;
}

// Draws the text centred on centre and turned clockwise by degrees, in a box twice pixels wide;
// save and restore stop the translate and rotate from piling up over the many calls one pattern
// makes.
void Emoji(QPainter &p, const QString &text, QPointF centre, int pixels, double degrees = 0)
{
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(pixels);
    p.save();
    p.translate(centre);
    p.rotate(degrees);
    p.setFont(font);
    p.setPen(Qt::black); // glyphs are drawn with the pen, even colour ones
    p.drawText(QRectF(-pixels, -pixels, 2 * pixels, 2 * pixels), Qt::AlignCenter, text);
    p.restore();
}

// Emoji in a staggered grid that tiles: n per row, n rows, every other row
// shifted by half a step; the emoji cycle through the list.
QImage EmojiPattern(QColor background, const QStringList &emoji, int n, int pixels,
                    const std::function<void(QPainter &)> &under = nullptr)
{
    QImage image = Blank(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The under layer is painted first so the emoji land on top of it.
    if (under)
        under(p);
    // The column loop runs to n inclusive, so each row gets n + 1 emoji. With n = 4 the step is
    // 64: shifted rows sit at x = 32 to 288 and unshifted ones at 0 to 256, so the halves cut off
    // at the left and right edges make whole emoji when the picture repeats.
    const double step = double(Size) / n;
    int k = 0;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col <= n; ++col) {
            const double x = (col + (row % 2 ? 0.0 : 0.5)) * step;
            const double y = (row + 0.5) * step;
            // Tilt ranges from -12 to 12 degrees in 6 degree steps; row 0, col 1 gives (0 + 3) % 5
            // - 2 = 1, which is 6 degrees. k also counts cells past the edge, so the emoji cycle
            // carries on across rows.
            const double tilt = ((row * 7 + col * 3) % 5 - 2) * 6.0;
            Emoji(p, emoji[k++ % emoji.size()], {x, y}, pixels, tilt);
        }
    return image;
}

// Ten points alternate between the outer and inner radius, 36 degrees apart, starting straight up;
// turn rotates the whole star in radians.
QPainterPath Star(QPointF c, double outer, double inner, double turn = 0)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double a = -Pi / 2 + turn + i * Pi / 5;
        const double r = i % 2 ? inner : outer;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    return path;
}

// The heart's point is at c.y + 0.9 s; two cubic curves form the left and right lobes and meet in
// the notch at c.y - 0.35 s.
QPainterPath Heart(QPointF c, double s)
{
    QPainterPath path;
    path.moveTo(c.x(), c.y() + s * 0.9);
    path.cubicTo(c.x() - s * 1.3, c.y() + s * 0.1, c.x() - s * 0.9, c.y() - s * 0.95, c.x(), c.y() - s * 0.35);
    path.cubicTo(c.x() + s * 0.9, c.y() - s * 0.95, c.x() + s * 1.3, c.y() + s * 0.1, c.x(), c.y() + s * 0.9);
    return path;
}

// Five clouds, each made of three overlapping ellipses in white at alpha 200, so the background
// shows faintly through; the bees picture also uses this as its under layer.
void Clouds(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    const QPointF spots[] = {{40, 60}, {180, 30}, {120, 150}, {230, 200}, {30, 220}};
    for (const QPointF &c : spots) {
        p.drawEllipse(c, 26, 16);
        p.drawEllipse(c + QPointF(-20, 6), 16, 12);
        p.drawEllipse(c + QPointF(22, 5), 18, 12);
    }
}

QImage Rainbow()
{
    QImage image = Blank(Qt::white);
    QPainter p(&image);
    const QColor bands[] = {{239, 51, 64}, {255, 140, 0}, {255, 214, 0}, {60, 190, 75},
                            {30, 144, 255}, {90, 70, 200}, {170, 80, 200}, {255, 105, 180}};
    // Eight 32 pixel bands fill the 256 rows exactly, and the clouds go on top.
    for (int i = 0; i < 8; ++i)
        p.fillRect(0, i * 32, Size, 32, bands[i]);
    p.setRenderHint(QPainter::Antialiasing);
    Clouds(p);
    return image;
}

QImage Stars()
{
    QImage image = Blank(QColor(25, 35, 110));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Forty dots are placed by multiplying the index modulo 256, which scatters them the same way
    // every run; i = 1 lands at (97, 78).
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor(255, 255, 255, 180));
        p.drawEllipse(QPointF((i * 97) % Size, (i * 61 + 17) % Size), 2, 2);
    }
    const QColor colours[] = {{255, 221, 0}, {255, 170, 40}, {255, 240, 140}};
    int k = 0;
    // The same staggered 4 x 5 grid as EmojiPattern with n = 4, so the stars tile; colours cycle
    // in threes and the turn grows along rows and columns.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col <= 4; ++col) {
            const QPointF c((col + (row % 2 ? 0.0 : 0.5)) * 64, (row + 0.5) * 64);
            p.setBrush(colours[k++ % 3]);
            p.drawPath(Star(c, 22, 9, (row + col) * 0.3));
        }
    return image;
}

QImage Spots()
{
    QImage image = Blank(QColor(228, 30, 40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    // Dots of radius 17 on the staggered 64 pixel grid; the ones centred on x = 0 and x = 256 are
    // halved by the edges and join up when the picture is tiled.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col <= 4; ++col)
            p.drawEllipse(QPointF((col + (row % 2 ? 0.0 : 0.5)) * 64, (row + 0.5) * 64), 17, 17);
    return image;
}

QImage Hearts()
{
    QImage image = Blank(QColor(255, 200, 225));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor colours[] = {{235, 30, 90}, {255, 90, 160}, {200, 40, 170}};
    int k = 0;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col <= 4; ++col) {
            p.setBrush(colours[k++ % 3]);
            p.drawPath(Heart(QPointF((col + (row % 2 ? 0.0 : 0.5)) * 64, (row + 0.5) * 64), 22));
        }
    return image;
}

QImage Checks()
{
    QImage image = Blank(Qt::white);
    QPainter p(&image);
    // An 8 x 8 board of 32 pixel squares; a square is dark when x + y is odd, so the top-left
    // square is white, and since 8 is even the board repeats seamlessly.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2)
                p.fillRect(x * 32, y * 32, 32, 32, QColor(30, 30, 40));
    return image;
}

QImage ZigZag()
{
    QImage image = Blank(QColor(0, 190, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {{255, 214, 0}, {255, 90, 120}, {255, 255, 255}, {120, 80, 220}};
    for (int band = 0; band < 8; ++band) {
        QPen pen(colours[band % 4], 12, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.setPen(pen);
        QPainterPath path;
        const double y = band * 32 + 16;
        // Each line starts at x = -16 and its last corner is at 288, past both edges, so its flat
        // ends never show. Corners every 32 pixels alternate 10 below and above the band centre, a
        // period of 64 that divides 256.
        path.moveTo(-16, y);
        for (int i = 0; i <= 9; ++i)
            path.lineTo(i * 32.0, y + (i % 2 ? -10 : 10));
        p.drawPath(path);
    }
    return image;
}

QImage TigerStripes()
{
    QImage image = Blank(QColor(255, 150, 20));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 20, 15));
    for (int i = 0; i < 8; ++i) {
        const double x = i * 32 + 6;
        QPainterPath path;
        // Each stripe is one closed shape: down one curve from (x, 0) to (x + 10, 256), across,
        // and back up the other curve to (x - 8, 0), so it bends and changes width on the way
        // down.
        path.moveTo(x, 0);
        path.cubicTo(x + 22, 60, x - 14, 130, x + 10, 256);
        path.lineTo(x + 2, 256);
        path.cubicTo(x - 22, 130, x + 12, 60, x - 8, 0);
        path.closeSubpath();
        p.drawPath(path);
    }
    return image;
}

QImage Waves(QColor deep, QColor light)
{
    QImage image = Blank(deep);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(light, 6, Qt::SolidLine, Qt::RoundCap));
    for (int band = 0; band < 6; ++band) {
        QPainterPath path;
        const double y = band * 43 + 20;
        path.moveTo(0, y);
        for (int i = 0; i < 4; ++i)
            path.cubicTo(i * 64 + 16, y - 10, i * 64 + 48, y + 10, i * 64 + 64, y);
        p.drawPath(path);
    }
    return image;
}

// Turns a UTF-8 literal into a QString so the glyph lists read as written.
QString E(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

QImage ButtonTexture()
{
    QImage image = Blank(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Cells in painting order: c = 0 is the orange top-left, 1 the green top-right with the text,
    // 2 the blue bottom-left with the pause bars and 3 the red bottom-right with the cross. Since
    // 3DS v = 0 is the bottom row, the top cells cover v from 0.5 to 1.
    const QColor cells[4] = {{255, 140, 0}, {40, 185, 70}, {40, 120, 230}, {230, 45, 45}};
    for (int c = 0; c < 4; ++c)
        p.fillRect((c % 2) * 128, (c / 2) * 128, 128, 128, cells[c]);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // go
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(44);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(128, 0, 128, 128), Qt::AlignCenter, QStringLiteral("GO"));
    // Text is drawn with the pen, so the pen is white only for the label and is switched off
    // again; the bars get their white from the brush set earlier and have no outline.
    p.setPen(Qt::NoPen);
    // pause: two bars
    p.drawRoundedRect(QRectF(40, 168, 16, 48), 4, 4);
    p.drawRoundedRect(QRectF(72, 168, 16, 48), 4, 4);
    // clear: a cross
    QPen cross(Qt::white, 14, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    p.drawLine(QPointF(172, 172), QPointF(212, 212));
    p.drawLine(QPointF(212, 172), QPointF(172, 212));
    return image;
}

std::vector<NamedPicture> GalleryPictures()
{
    std::vector<NamedPicture> list;
    // Names are listed in alphabetical order. ShippedShells finds its textures by these names, so
    // renaming one here leaves the shell that uses it with a null image.
    auto add = [&](const char *name, QImage image) { list.push_back({QString::fromLatin1(name), std::move(image)}); };
    add("animals-bees.png", EmojiPattern(QColor(135, 206, 250), {E("🐝")}, 4, 46, Clouds));
    add("animals-butterflies.png", EmojiPattern(QColor(255, 190, 220), {E("🦋"), E("🌸")}, 4, 46));
    add("animals-cats-dogs.png", EmojiPattern(QColor(255, 232, 110), {E("🐱"), E("🐶")}, 4, 46));
    // The fish picture paints lighter waves on the same blue under the emoji.
    add("animals-fish.png", EmojiPattern(QColor(30, 130, 220), {E("🐠"), E("🐟"), E("🐙")}, 4, 46,
                                         [](QPainter &p) { p.drawImage(0, 0, Waves(QColor(30, 130, 220), QColor(90, 180, 250))); }));
    add("animals-frogs.png", EmojiPattern(QColor(150, 225, 110), {E("🐸")}, 4, 48));
    add("animals-ladybirds.png", EmojiPattern(QColor(110, 200, 90), {E("🐞"), E("🌼")}, 4, 44));
    add("animals-pandas.png", EmojiPattern(QColor(180, 240, 210), {E("🐼"), E("🎋")}, 4, 46));
    add("animals-zoo.png", EmojiPattern(QColor(255, 215, 160), {E("🦁"), E("🐘"), E("🦒"), E("🐵")}, 4, 46));
    add("fruit-apples.png", EmojiPattern(QColor(255, 248, 220), {E("🍎"), E("🍏")}, 4, 46));
    add("fruit-oranges.png", EmojiPattern(QColor(180, 225, 255), {E("🍊"), E("🍋")}, 4, 46));
    add("fruit-salad.png", EmojiPattern(QColor(255, 240, 250), {E("🍌"), E("🍇"), E("🍒"), E("🍐")}, 4, 46));
    add("fruit-strawberries.png", EmojiPattern(QColor(255, 205, 215), {E("🍓")}, 4, 46));
    add("fruit-watermelon.png", EmojiPattern(QColor(120, 200, 100), {E("🍉")}, 4, 48));
    add("pattern-checks.png", Checks());
    add("pattern-flowers.png", EmojiPattern(QColor(170, 235, 140), {E("🌼"), E("🌸"), E("🌻"), E("🌷")}, 4, 46));
    add("pattern-hearts.png", Hearts());
    add("pattern-rainbow.png", Rainbow());
    add("pattern-spots.png", Spots());
    add("pattern-stars.png", Stars());
    add("pattern-tiger.png", TigerStripes());
    add("pattern-zigzag.png", ZigZag());
    add("things-vehicles.png", EmojiPattern(QColor(200, 230, 255), {E("🚗"), E("🚒"), E("🚜"), E("🚀")}, 4, 44));
    return list;
}

namespace {

// Scales 0 to 255 channels into the 0 to 1 range that RenderRobot works in.
std::array<float, 3> Rgb(TColor c)
{
    return {ColorRed(c) / 255.0f, ColorGreen(c) / 255.0f, ColorBlue(c) / 255.0f};
}

// Maps the scheme's parts onto material names: body to yellow1, stripes to black1 and head to
// yellow. Its single texture goes on the body, the stripes, both or neither according to its two
// flags, and keys always gets a freshly painted button texture.
RobotLook LookOf(const TKVColorScheme &scheme)
{
    RobotLook look;
    look.Colours["yellow1"] = Rgb(scheme.Body);
    look.Colours["black1"] = Rgb(scheme.Stripe);
    look.Colours["yellow"] = Rgb(scheme.Head);
    if (scheme.Texture && scheme.BodyTextured)
        look.Textures["yellow1"] = *scheme.Texture;
    if (scheme.Texture && scheme.StripesTextured)
        look.Textures["black1"] = *scheme.Texture;
    look.Textures["keys"] = ButtonTexture();
    look.ButtonsVisible = scheme.ButtonsVisible;
    return look;
}

} // namespace

QImage RobotTopView(const RobotModel &model)
{
    RobotView view;
    // Looks straight down with +x toward the top of the picture, so the robot's front faces up and
    // its right (+z) is on the picture's right. The bounds, 5.6 by 7 units, have the same 0.8
    // ratio as 60 x 75 pixels, so nothing is stretched.
    view.ToEye = {0, 1, 0};
    view.Up = {1, 0, 0};
    view.Left = -2.8f;
    view.Right = 2.8f;
    view.Bottom = -3.5f;
    view.Top = 3.5f;
    // 60 x 75 pixels: the size the dialogs and prints draw it at on a square
    // 100 pixels wide.
    return RenderRobot(model, LookOf(TKVColorScheme()), view, 60, 75, Qt::transparent);
}

QImage ShellThumbnail(const RobotModel &model, const TKVColorScheme &scheme)
{
    RobotView view;
    // Seen from the front, above and right. The bounds are left as RobotView gives them; the
    // margin only counts when RenderRobot fits the view to the model, which it does when those
    // bounds are empty or inverted.
    view.ToEye = {0.78f, 0.62f, 0.72f};
    view.Up = {0, 1, 0};
    view.Margin = 0.06f;
    // The designer's view is dark blue behind the robot.
    return RenderRobot(model, LookOf(scheme), view, 64, 64, QColor(0, 0x3D, 0x84));
}

std::vector<std::unique_ptr<TKVColorScheme>> ShippedShells(const RobotModel &model,
                                                           const std::vector<NamedPicture> &pictures)
{
    // A linear search by file name; a name that is not in the list gives a null QImage.
    auto picture = [&](const char *name) {
        for (const NamedPicture &p : pictures)
            if (p.FileName == QLatin1String(name))
                return p.Image;
        return QImage();
    };
    struct Spec {
        const char *Texture; // nullptr: colours only
        TColor Body, Stripe, Head;
        bool BodyTextured, StripesTextured;
    };
    // One shell per row, returned in this order; the two rows without a picture name use plain
    // colours only.
    const Spec specs[] = {
        {"pattern-spots.png", RGBColor(228, 30, 40), RGBColor(20, 20, 20), RGBColor(20, 20, 20), true, false},
        {"animals-bees.png", KivoYellow, 0, KivoYellow, true, false},
        {"animals-frogs.png", RGBColor(90, 200, 60), RGBColor(40, 140, 40), RGBColor(90, 200, 60), true, true},
        {"animals-fish.png", RGBColor(30, 130, 220), RGBColor(255, 140, 0), RGBColor(60, 170, 255), true, false},
        {"fruit-strawberries.png", RGBColor(255, 80, 110), RGBColor(60, 170, 60), RGBColor(235, 30, 60), true, false},
        {"pattern-rainbow.png", RGBColor(255, 214, 0), RGBColor(255, 255, 255), RGBColor(255, 255, 255), true, true},
        {"pattern-stars.png", RGBColor(25, 35, 110), RGBColor(255, 221, 0), RGBColor(255, 221, 0), true, false},
        {"animals-butterflies.png", RGBColor(255, 150, 200), RGBColor(150, 70, 200), RGBColor(255, 120, 190), true, false},
        {"pattern-tiger.png", RGBColor(255, 150, 20), RGBColor(30, 20, 15), RGBColor(255, 150, 20), true, false},
        {"pattern-checks.png", RGBColor(255, 255, 255), RGBColor(230, 30, 30), RGBColor(230, 30, 30), true, false},
        {"fruit-watermelon.png", RGBColor(120, 200, 100), RGBColor(240, 70, 90), RGBColor(240, 70, 90), false, true},
        {nullptr, RGBColor(255, 255, 255), RGBColor(20, 20, 20), RGBColor(255, 255, 255), false, false},
        {nullptr, RGBColor(90, 170, 255), RGBColor(255, 255, 255), RGBColor(40, 110, 230), false, false},
    };
    std::vector<std::unique_ptr<TKVColorScheme>> shells;
    for (const Spec &s : specs) {
        auto scheme = std::make_unique<TKVColorScheme>();
        scheme->Body = s.Body;
        scheme->Stripe = s.Stripe;
        scheme->Head = s.Head;
        scheme->BodyTextured = s.BodyTextured;
        scheme->StripesTextured = s.StripesTextured;
        if (s.Texture)
            scheme->SetTexture(picture(s.Texture));
        // Rendered after the colours and texture are set, so the thumbnail shows the shell as
        // configured.
        scheme->SetThumbnail(ShellThumbnail(model, *scheme));
        shells.push_back(std::move(scheme));
    }
    return shells;
}
