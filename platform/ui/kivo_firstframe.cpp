/*
 * Appends a time and memory line when a GL widget swaps its first frame. ReportFirstFrame connects
 * to frameSwapped and disconnects on the first call, so later swaps write nothing. PeakResidentKiB
 * reads the VmHWM line of /proc/self/status and gives 0 when it cannot.
 */
#include "platform/ui/kivo_firstframe.h"

#include <QFile>
#include <QOpenGLWidget>

#include <ctime>
#include <memory>

static long long PeakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = status.read(16384);
    const int at = text.indexOf("VmHWM:");
    if (at < 0)
        return 0;
    const int end = text.indexOf('\n', at);
    // The text between "VmHWM:" and the line's end, without "kB" and trimmed: "VmHWM:   51234 kB"
    // gives 51234.
    return text.mid(at + 6, end < 0 ? -1 : end - at - 6).replace("kB", "").trimmed().toLongLong();
}

void ReportFirstFrame(QOpenGLWidget *widget)
{
    const QString file = qEnvironmentVariable("KIVO_FIRST_FRAME_FILE");
    if (!widget || file.isEmpty())
        return;
    // The handle is shared so that the lambda can disconnect itself; it is filled when connect
    // returns, before any swap can arrive.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(widget, &QOpenGLWidget::frameSwapped, widget, [once, file] {
        const QString name = file;
        QObject::disconnect(*once);
        AppendFirstFrameLine(name);
    });
}

void AppendFirstFrameLine(const QString &file)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // A monotonic clock, so wall-clock changes do not shift the times.
    const long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write(QByteArray::number(ns) + ' ' + QByteArray::number(PeakResidentKiB()) + '\n');
}
