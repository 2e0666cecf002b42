#pragma once
// A start-up timing hook for the benchmarks: when the environment variable
// KIVO_FIRST_FRAME_FILE names a file, the first frame a GL widget puts on
// screen appends one line to it: the monotonic clock in nanoseconds and
// the process's peak resident memory in KiB ("<ns> <kib>\n"). Without the
// variable nothing is connected.

class QOpenGLWidget;

void ReportFirstFrame(QOpenGLWidget *widget);
