/*
 * Reads and writes work files as one stream: version, mat records, current mat id, default-shell
 * byte, and an optional shell record read or written by the caller's callback. The file variants
 * go through an in-memory buffer. The RemoveUnknownCommands pair strips commands whose codes lie
 * past ccPause.
 */
#include "simulator/uWorkFile.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"
#include "common/model/uMatListFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <algorithm>

int32_t WorkFileRecordVersion(int32_t workFileVersion)
{
    switch (workFileVersion) {
    case 3645:
        return 27900;
    case 3646:
        return 27902;
    case 3647:
        return 27903;
    default:
        return -1;
    }
}

TWorkFile ReadWorkFile(QIODevice &device, const std::function<void(QIODevice &)> &readShell)
{
    TStreamReader stream(device);
    // The version is read and checked before any mat, so an unknown number fails with nothing else
    // consumed.
    const int32_t recordVersion = WorkFileRecordVersion(stream.ReadInt32());
    if (recordVersion < 0)
        throw EBadFile(rsNotAValidFile);
    TWorkFile work;
    work.Mats = ReadMatRecords(stream, recordVersion);
    work.CurrentMatId = stream.ReadInt32();
    // Any nonzero byte means the default shell, and readShell is skipped. Otherwise readShell gets
    // the device itself, after the byte.
    work.DefaultShell = stream.ReadByte() != 0;
    if (!work.DefaultShell && readShell)
        readShell(device);
    return work;
}

TWorkFile ReadWorkFileFromFile(const QString &fileName, const std::function<void(QIODevice &)> &readShell)
{
    QFile file;
    OpenUserFile(fileName, file, MaxMatListFileBytes);
    // Work files are small: read in one go, then parse from memory.
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        EReadError unread(rsFileNotRead, file.errorString());
        unread.SetFile(fileName);
        throw unread;
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    try {
        return ReadWorkFile(buffer, readShell);
    } catch (EReadError &e) {
        e.SetFile(fileName);
        throw;
    }
}

void WriteWorkFile(QIODevice &device, const TMatList &mats, int32_t currentMatId, bool defaultShell,
                   const std::function<void(QIODevice &)> &writeShell)
{
    TStreamWriter stream(device);
    stream.WriteInt32(WorkFileWriteVersion);
    WriteMatRecords(stream, mats, true);
    stream.WriteInt32(currentMatId);
    stream.WriteByte(defaultShell ? 1 : 0);
    if (!defaultShell && writeShell)
        writeShell(device);
}

void WriteWorkFileToFile(const QString &fileName, const TMatList &mats, int32_t currentMatId, bool defaultShell,
                         const std::function<void(QIODevice &)> &writeShell)
{
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        WriteWorkFile(buffer, mats, currentMatId, defaultShell, writeShell);
    }
    // The whole file is built in memory first; if the writer throws, SaveUserFile is never
    // reached.
    SaveUserFile(fileName, data, MaxMatListFileBytes);
}

namespace {
int RemoveFrom(TCommandList &list)
{
    // Removes the codes above ccPause and returns how many were removed.
    return int(list.RemoveIf([](const TKVCommand &c) { return c.Code > ccPause; }));
}
} // namespace

int RemoveUnknownCommands(TKVMat &mat)
{
    int n = RemoveFrom(mat.Commands);
    // Null activities are skipped. Example: 2 removed from the mat's own list and 1 and 0 from two
    // activities return 3.
    for (auto &a : mat.Activities)
        if (a)
            n += RemoveFrom(a->Commands);
    return n;
}

int RemoveUnknownCommands(TMatList &mats)
{
    int n = 0;
    for (auto &m : mats)
        if (m)
            n += RemoveUnknownCommands(*m);
    return n;
}
