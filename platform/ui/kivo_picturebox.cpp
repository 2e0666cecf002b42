/*
 * Shows m_bitmap unscaled and passes mouse press, move and release to optional callbacks, with the
 * position rounded down to whole pixels; an unset callback leaves the event unused. Coordinates
 * are not clipped to the picture.
 */
#include "platform/ui/kivo_picturebox.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

QPoint PixelOf(const QMouseEvent *e)
{
    const QPointF p = e->position();
    // Floor keeps −0.5 at −1 rather than truncating it to 0.
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

} // namespace

TPictureBox::TPictureBox(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void TPictureBox::SetBitmapSize(int width, int height, QRgb fill)
{
    // The previous picture and anything drawn on it are discarded.
    m_bitmap = QImage(width, height, QImage::Format_ARGB32);
    m_bitmap.fill(fill);
    update();
}

void TPictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Filled first because the picture may be smaller than the widget.
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_bitmap.isNull())
        p.drawImage(0, 0, m_bitmap);
}

void TPictureBox::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = PixelOf(e);
    if (OnMouseDown)
        OnMouseDown(e->button(), p.x(), p.y());
}

void TPictureBox::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = PixelOf(e);
    if (OnMouseMove)
        OnMouseMove(e->buttons(), p.x(), p.y());
}

void TPictureBox::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = PixelOf(e);
    if (OnMouseUp)
        OnMouseUp(e->button(), p.x(), p.y());
}
