#pragma once
// A picture of a window as it shows on screen, for a look at it: a grab of
// its widgets with each shown 3D view's picture put in its place. A scene
// viewer draws in a GL window of its own, which a grab of widgets does not
// hold.

#include "platform/scene/kivo_viewer.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

inline QImage GrabWithViewers(QWidget *w)
{
    QImage shot = w->grab().toImage();
    QPainter painter(&shot);
    for (kscene::SceneViewer *viewer : w->findChildren<kscene::SceneViewer *>())
        if (viewer->isVisibleTo(w))
            painter.drawImage(viewer->mapTo(w, QPoint(0, 0)), viewer->Snapshot());
    painter.end();
    return shot;
}
