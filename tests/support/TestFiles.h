#pragma once
// What the window tests' program folders are made of: files written and
// read back whole, and mats of the shipped lists.

#include "common/model/uKVCommands.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <memory>

namespace testsupport {

// Writes the file with its folders (nothing when it cannot be written).
inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

inline void WriteText(const QString &path, const QString &text)
{
    WriteBytes(path, text.toUtf8());
}

// The whole file; empty when it cannot be read.
inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The id of a process that has ended, as a program that crashed leaves it
// in the names of its files; 0 when no program could be run.
inline qint64 EndedProcessId()
{
    QProcess p;
    p.start(QStringLiteral("true"), QStringList());
    if (!p.waitForStarted())
        return 0;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// The head of a width x height RGB PNG with almost no picture data: a
// reader learns its size from it, and a picture too large to load is never
// decoded.
inline QByteArray PngHead(quint32 width, quint32 height)
{
    const auto chunk = [](const char *type, const QByteArray &data) {
        const QByteArray typed = QByteArray(type, 4) + data;
        uint32_t crc = 0xFFFFFFFFu;
        for (const char c : typed) {
            crc ^= uint8_t(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        QByteArray out(4, '\0'), tail(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        qToBigEndian<quint32>(~crc, tail.data());
        return out + typed + tail;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bits
    header[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray(8, '\0')) +
           chunk("IEND", QByteArray());
}

// A mat of cols x rows squares with the picture "mat<id>.png", the robot at
// home on the first square.
inline std::unique_ptr<TKVMat> Mat(int32_t id, TMatKind kind, int32_t cols, int32_t rows, const QString &name)
{
    auto m = std::make_unique<TKVMat>();
    m->Id = id;
    m->Kind = kind;
    m->Cols = cols;
    m->Rows = rows;
    m->Name = name;
    m->Picture = QStringLiteral("mat%1.png").arg(id);
    m->HomePos = SquareToWorld(cols, rows, 0, 0);
    return m;
}

} // namespace testsupport
