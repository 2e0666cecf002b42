#pragma once
// What the window tests' program folders are made of: files written and
// read back whole, and mats of the shipped lists.

#include "common/model/uKVCommands.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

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
