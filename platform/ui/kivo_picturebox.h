#pragma once
// A widget that shows a 32-bit picture unscaled at its top-left corner and
// reports the mouse in picture pixels (whole pixels, rounded down), moves
// without a button included.

#include <QImage>
#include <QWidget>

#include <functional>

class TPictureBox : public QWidget {
    Q_OBJECT
public:
    explicit TPictureBox(QWidget *parent = nullptr);

    // The picture shown. After drawing on it, call update().
    QImage &Bitmap() { return m_bitmap; }
    const QImage &Bitmap() const { return m_bitmap; }
    // A new ARGB32 picture of the size, filled with the colour.
    void SetBitmapSize(int width, int height, QRgb fill);

    std::function<void(Qt::MouseButton, int x, int y)> OnMouseDown;
    std::function<void(Qt::MouseButtons, int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QImage m_bitmap;
};
