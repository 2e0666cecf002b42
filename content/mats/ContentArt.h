#pragma once
// Drawing helpers shared by the content generators: colour emoji, big
// friendly letters, cards and tiles for the pictures children see.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace ContentArt {

// Makes sure the colour emoji font and the children's font are there;
// throws std::runtime_error naming the missing one.
void RequireFonts();

// The colour emoji font, at a pixel size.
QFont EmojiFont(int pixelSize);
// The big friendly font for letters, numbers and words.
QFont KidFont(int pixelSize, bool bold = true);

// One emoji (a grapheme, possibly with joiners and selectors) rendered in
// colour, trimmed to its visible pixels and scaled so that its longer side
// is box pixels. Transparent around it.
QImage EmojiImage(const QString &emoji, int box);
// True when the colour emoji font holds every character of the text.
bool EmojiFontHas(const QString &emoji);

// Draws an emoji centred in rect, as large as fits (times scale), optionally
// mirrored left to right.
void DrawEmoji(QPainter &p, const QRectF &rect, const QString &emoji, double scale = 0.8,
               bool mirrored = false);
// Draws text centred in rect with the kid font, filled with fill and
// outlined with outline (outline width in pixels, 0 for none).
void DrawBigText(QPainter &p, const QRectF &rect, const QString &text, int pixelSize,
                 const QColor &fill, const QColor &outline = QColor(), double outlineWidth = 0);
// A rounded card with a border.
void DrawCard(QPainter &p, const QRectF &rect, const QColor &fill, const QColor &border,
              double borderWidth, double radius);
// A soft top-to-bottom gradient filling rect.
void FillGradient(QPainter &p, const QRectF &rect, const QColor &top, const QColor &bottom);

// Bright, friendly colours that children tell apart, by index (wraps).
QColor Bright(int index);
// Pale versions of the same colours, for backgrounds.
QColor Pastel(int index);

// Saves a picture; throws std::runtime_error when it cannot be written.
void SaveImage(const QImage &image, const QString &path, const char *format, int quality = -1);

} // namespace ContentArt
