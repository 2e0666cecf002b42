#include "common/model/uMatListFile.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

// The block a file is read in.
constexpr qint64 ReadBlockBytes = 64 * 1024;

// A file of this size or more is read on several threads, in parts of
// ThreadedPartBytes.
constexpr qint64 ThreadedReadBytes = 1024 * 1024;
constexpr qint64 ThreadedPartBytes = 256 * 1024;

// The version a mat-list file begins with; EBadFile when it is none.
int32_t ReadListVersion(TStreamReader &stream, const QString &badFileMessage)
{
    const int32_t version = stream.ReadInt32();
    if (!IsMatRecordVersion(version))
        throw EBadFile(badFileMessage);
    return version;
}

TMatList ReadList(TStreamReader &stream, const QString &badFileMessage)
{
    const int32_t version = ReadListVersion(stream, badFileMessage);
    return ReadMatRecords(stream, version);
}

} // namespace

TMatList ReadMatList(QIODevice &device, const QString &badFileMessage)
{
    // Bytes in memory already are read where they are.
    auto *buffer = qobject_cast<QBuffer *>(&device);
    if (buffer && buffer->isReadable() && !buffer->isTextModeEnabled()) {
        const QByteArray &data = buffer->data();
        const qint64 start = buffer->pos();
        TStreamReader stream(data.constData() + start, data.size() - start);
        TMatList mats;
        try {
            mats = ReadList(stream, badFileMessage);
        } catch (...) {
            buffer->seek(start + stream.Consumed());
            throw;
        }
        buffer->seek(start + stream.Consumed());
        return mats;
    }
    TStreamReader stream(device);
    return ReadList(stream, badFileMessage);
}

TMatList ReadMatListFile(const QString &fileName, const QString &badFileMessage)
{
    QFile file;
    OpenUserFile(fileName, file, MaxMatListFileBytes);
    const qint64 size = file.size();
    try {
        // A large list is read in parts on the other cores, each walked over
        // here as it comes in and the mats found whole in it decoded there.
        // With two cores, one thread reading and decoding beside the walk
        // gains nothing over a read in file order.
        const int threads = QThread::idealThreadCount();
        if (size >= ThreadedReadBytes && threads >= 3) {
            TStreamReader head(file);
            const int32_t version = ReadListVersion(head, badFileMessage);
            return ReadMatRecordsOnThreads(file, size - 4, version, threads, ThreadedPartBytes);
        }
        // The file is read in blocks as the records are taken, never held
        // whole: a buffer that stays in the cache rather than a copy of the
        // file.
        TStreamReader stream(file, size, ReadBlockBytes);
        return ReadList(stream, badFileMessage);
    } catch (EReadError &e) {
        if (file.error() != QFileDevice::NoError) {
            EReadError unread(rsFileNotRead, file.errorString());
            unread.SetFile(fileName);
            throw unread;
        }
        e.SetFile(fileName);
        throw;
    }
}

void ReadMatListFile(const QString &fileName, const QString &badFileMessage, TMatList &mats)
{
    TMatList read = ReadMatListFile(fileName, badFileMessage);
    mats = std::move(read);
}

void WriteMatList(QIODevice &device, const TMatList &mats)
{
    TStreamWriter stream(device);
    stream.WriteInt32(MatRecordWriteVersion);
    WriteMatRecords(stream, mats, false);
}

void WriteMatListFile(const QString &fileName, const TMatList &mats)
{
    // The whole file is built in memory first and written in one block.
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        WriteMatList(buffer, mats);
    }
    SaveUserFile(fileName, data, MaxMatListFileBytes);
}
