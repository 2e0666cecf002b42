#pragma once
// A start-up timing hook for the benchmarks: when the environment variable
// KIVO_FIRST_FRAME_FILE names a file, the first frame a GL widget puts on
// screen appends one line to it: the monotonic clock in nanoseconds and
// the process's peak resident memory in KiB ("<ns> <kib>\n"). Without the
// variable nothing is connected.
//
// A program whose 3D view is a scene viewer (a GL window of its own among
// raster widgets) reports when its whole first frame is on screen: the later
// of its window's first widget flush and its viewer's first swap.

#include <QString>

#include <functional>

class QOpenGLWidget;
namespace kscene { class SceneViewer; }

void ReportFirstFrame(QOpenGLWidget *widget);
void ReportFirstFrame(kscene::SceneViewer *viewer);

// Calls done once, when both the first flush of the widgets of the viewer's
// top-level window and the viewer's first swap have happened (whichever
// comes last), from the event loop.
void WhenFirstFrameShown(kscene::SceneViewer *viewer, std::function<void()> done);

// Appends the line for a first frame at this moment to file.
void AppendFirstFrameLine(const QString &file);
