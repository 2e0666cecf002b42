#pragma once
// Drawing helpers shared by the picture, icon and cursor makers.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace gen {

// A transparent ARGB picture of the given size.
QImage blank(int w, int h);
// Saves a picture as PNG, making the folders; throws std::runtime_error.
void savePng(const QImage &img, const QString &path);

// An emoji of the colour font, centred in the rectangle and filling it.
void drawEmoji(QPainter &p, const QRectF &r, const QString &emoji);
// Text in the children's font (Comic Neue), centred in the rectangle.
void drawLabel(QPainter &p, const QRectF &r, const QString &text, const QColor &colour,
               qreal pixelSize, bool bold = true, int flags = Qt::AlignCenter);
// Text with a dark outline around bright letters.
void drawOutlinedText(QPainter &p, const QPointF &baseline, const QString &text, qreal pixelSize,
                      const QColor &fill, const QColor &outline, qreal outlineWidth);

// The Kivo robot as children see it from the front and a little above:
// a yellow body with black stripes, a yellow head with eyes and a smile.
// Drawn to fit the rectangle.
void drawRobotFront(QPainter &p, const QRectF &r);
// The robot seen from straight above, facing up the picture.
void drawRobotTop(QPainter &p, const QRectF &r);

// A chequered mat with bright squares, as the robot drives on, in the rectangle.
void drawMatGrid(QPainter &p, const QRectF &r, int cols, int rows);

// A filled rounded shape with a darker outline (outline width scaled by s).
void fillOutlined(QPainter &p, const QPainterPath &path, const QColor &fill, qreal penWidth);

} // namespace gen
