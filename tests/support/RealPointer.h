#pragma once
// Input through the X server as a user gives it: xdotool moves the pointer,
// presses buttons and keys, and X delivers the events to whatever window is
// under the pointer or has the focus.

#include <QCursor>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QWidget>

inline bool Xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Puts the pointer on a point of a widget, as a mouse moved there.
inline bool PointerTo(QWidget *w, QPoint p)
{
    const QPoint g = w->mapToGlobal(p);
    // xdotool's --sync waits for the pointer to move: it must not be there.
    if (QCursor::pos() == g)
        return true;
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(g.x()),
                    QString::number(g.y())});
}
