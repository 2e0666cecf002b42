/*
 * Holds the drawing helpers the content generators share. RequireFonts checks that the colour
 * emoji family and the children's family are installed, and the generators are expected to call it
 * before drawing. EmojiImage draws an emoji large on a transparent canvas, crops it to its visible
 * pixels and scales it into a box. DrawEmoji combines that image with EmojiFontHas, so an emoji
 * that draws nothing or uses a character the font lacks throws instead of leaving a blank. Text
 * becomes outlined painter paths, and cards and gradients are plain painter calls. Bright and
 * Pastel share one eight-entry palette index, and SaveImage writes through QSaveFile.
 */
#include "content/mats/ContentArt.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace ContentArt {

namespace {
const QString EmojiFamily = QStringLiteral("Noto Color Emoji");
const QString KidFamily = QStringLiteral("Comic Neue");
constexpr int EmojiRenderSize = 136; // the font's own bitmap size: crisp

bool HasFamily(const QString &family)
{
    // The comparison ignores case, so the family counts as present however the font database
    // capitalises its name.
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}
} // namespace

void RequireFonts()
{
    // The emoji family is checked first, so when both fonts are missing the error names only the
    // emoji font.
    if (!HasFamily(EmojiFamily))
        throw std::runtime_error("the font \"Noto Color Emoji\" (fonts-noto-color-emoji) is missing");
    if (!HasFamily(KidFamily))
        throw std::runtime_error("the font \"Comic Neue\" (fonts-comic-neue) is missing");
}

QFont EmojiFont(int pixelSize)
{
    QFont f(EmojiFamily);
    f.setPixelSize(pixelSize);
    // NoFontMerging stops Qt from taking missing glyphs from another family, so every glyph drawn
    // comes from the emoji font alone, as EmojiFontHas assumes.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QFont KidFont(int pixelSize, bool bold)
{
    QFont f(KidFamily);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QImage EmojiImage(const QString &emoji, int box)
{
    // The canvas is twice the render size (272 pixels square), so a wide or tall emoji drawn
    // centred is not clipped before it is cropped.
    const int canvas = EmojiRenderSize * 2;
    QImage raw(canvas, canvas, QImage::Format_ARGB32_Premultiplied);
    raw.fill(Qt::transparent);
    {
        QPainter p(&raw);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(EmojiFont(EmojiRenderSize));
        p.drawText(QRect(0, 0, canvas, canvas), Qt::AlignCenter, emoji);
    }
    // The box starts inverted (left and top at the canvas size, right and bottom at -1), so the
    // first visible pixel sets it. If no pixel is visible, right stays -1.
    int left = canvas, top = canvas, right = -1, bottom = -1;
    for (int y = 0; y < canvas; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(raw.constScanLine(y));
        for (int x = 0; x < canvas; ++x) {
            // Pixels with alpha of 8 or less count as empty, so a faint antialiasing fringe does
            // not widen the crop.
            if (qAlpha(line[x]) > 8) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return QImage();
    // Example: visible pixels spanning x 40..231 and y 60..219 give a 192×160 crop, which scaled
    // into a box of 100 keeps its aspect as 100×83.
    QImage cropped = raw.copy(left, top, right - left + 1, bottom - top + 1);
    return cropped.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool EmojiFontHas(const QString &emoji)
{
    // The raw font is built at the same size EmojiImage draws at, so the glyph check and the
    // rendering use the same font.
    const QRawFont raw = QRawFont::fromFont(EmojiFont(EmojiRenderSize));
    if (!raw.isValid())
        return false;
    for (const char32_t c : emoji.toUcs4()) {
        if (c == 0x200D || c == 0xFE0F) // joiners and the emoji selector draw nothing
            continue;
        if (!raw.supportsCharacter(c))
            return false;
    }
    // An empty string passes the loop without a check, so it is rejected here.
    return !emoji.isEmpty();
}

void DrawEmoji(QPainter &p, const QRectF &rect, const QString &emoji, double scale, bool mirrored)
{
    // The box is the shorter side of rect times scale, and at least 1. Example: a 200×160 rect
    // with scale 0.8 gives a box of 128.
    const int box = std::max(1, int(std::min(rect.width(), rect.height()) * scale));
    QImage img = EmojiImage(emoji, box);
    // Both checks must pass: the image must have visible pixels and the font must hold every
    // character, otherwise the exception carries the emoji text.
    if (img.isNull() || !EmojiFontHas(emoji))
        throw std::runtime_error("emoji renders nothing: " + emoji.toStdString());
    if (mirrored)
        img = img.mirrored(true, false);
    // The top-left corner is placed so that the image's centre lands on the rect's centre.
    // Mirroring keeps the size, so it does not move the image.
    const QPointF at(rect.center().x() - img.width() / 2.0, rect.center().y() - img.height() / 2.0);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(at, img);
    p.restore();
}

void DrawBigText(QPainter &p, const QRectF &rect, const QString &text, int pixelSize,
                 const QColor &fill, const QColor &outline, double outlineWidth)
{
    const QFont font = KidFont(pixelSize);
    QPainterPath path;
    // The text is laid out at the origin and then moved by the difference of centres, so it is
    // centred on the glyphs' actual outline rather than on font metrics.
    path.addText(0, 0, font, text);
    const QRectF b = path.boundingRect();
    path.translate(rect.center() - b.center());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (outline.isValid() && outlineWidth > 0) {
        // The pen is twice the outline width because the fill drawn afterwards covers the inner
        // half of the stroke, leaving outlineWidth visible outside the letters.
        QPen pen(outline, outlineWidth * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.strokePath(path, pen);
    }
    p.fillPath(path, fill);
    p.restore();
}

void DrawCard(QPainter &p, const QRectF &rect, const QColor &fill, const QColor &border,
              double borderWidth, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The rect is inset by half the border width, so the stroke, which is centred on the edge,
    // stays inside rect.
    const double h = borderWidth / 2;
    p.setPen(borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawRoundedRect(rect.adjusted(h, h, -h, -h), radius, radius);
    p.restore();
}

void FillGradient(QPainter &p, const QRectF &rect, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(rect, g);
}

namespace {
const QColor BrightColours[] = {
    QColor(0xE5, 0x39, 0x35), // red
    QColor(0x1E, 0x88, 0xE5), // blue
    QColor(0xFD, 0xD8, 0x35), // yellow
    QColor(0x43, 0xA0, 0x47), // green
    QColor(0xFB, 0x8C, 0x00), // orange
    QColor(0x8E, 0x24, 0xAA), // purple
    QColor(0x00, 0xAC, 0xC1), // turquoise
    QColor(0xD8, 0x1B, 0x60), // pink
};
const QColor PastelColours[] = {
    QColor(0xFF, 0xCD, 0xD2), QColor(0xBB, 0xDE, 0xFB), QColor(0xFF, 0xF5, 0x9D),
    QColor(0xC8, 0xE6, 0xC9), QColor(0xFF, 0xE0, 0xB2), QColor(0xE1, 0xBE, 0xE7),
    QColor(0xB2, 0xEB, 0xF2), QColor(0xF8, 0xBB, 0xD0),
};
constexpr int ColourCount = int(sizeof(BrightColours) / sizeof(BrightColours[0]));
// The extra modulo maps negative indices into range. Example: -1 % 8 is -1, and (-1 + 8) % 8 gives
// 7.
int Wrap(int i) { return ((i % ColourCount) + ColourCount) % ColourCount; }
} // namespace

QColor Bright(int index) { return BrightColours[Wrap(index)]; }
// Pastel uses the same wrapping as Bright, so one index always gives a matching bright and pale
// pair.
QColor Pastel(int index) { return PastelColours[Wrap(index)]; }

void SaveImage(const QImage &image, const QString &path, const char *format, int quality)
{
    QSaveFile file(path);
    // Commit runs only after a successful open and save. QSaveFile discards the temporary file
    // when it is not committed, so a failed save does not replace an existing picture.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format, quality) || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace ContentArt
