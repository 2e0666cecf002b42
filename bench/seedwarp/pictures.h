#pragma once
// The pictures both halves of the benchmark work on.

#include <QImage>
#include <QPainter>

// 1024 x 1024 (or n x n) white, with a grid of black rings: the area
// connected to (0, 0) covers most of it.
inline QImage FillPicture(int n)
{
    QImage img(n, n, QImage::Format_ARGB32);
    img.fill(0xFFFFFFFFu);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 3));
    for (int y = 32; y < n; y += 96)
        for (int x = 32; x < n; x += 96)
            p.drawEllipse(QPoint(x, y), 20, 20);
    p.end();
    return img;
}

// A colourful opaque drawing without flat areas.
inline QImage Drawing(int n)
{
    QImage img(n, n, QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    return img;
}

// Prints ours beside OpenCV's on the same work (see side_by_side.cpp).
void RunSideBySide(int rounds);
