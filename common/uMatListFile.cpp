#include "uMatListFile.h"

#include "uFileUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <memory>

namespace {

// The block a file is read in.
constexpr qint64 ReadBlockBytes = 64 * 1024;

// A file of this size or more is read whole.
constexpr qint64 WholeReadBytes = 1024 * 1024;

QString Shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

} // namespace

namespace {

TMatList ReadList(TStreamReader &stream, const QString &badFileMessage)
{
    const int32_t version = stream.ReadInt32();
    if (!IsMatRecordVersion(version))
        throw EBadFile(badFileMessage);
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
        // A large list is read whole, in one go, and its mats decoded on
        // several threads; should the file end before its size (cut while it
        // was read), it is read again in blocks, as a smaller file is.
        if (size >= WholeReadBytes && QThread::idealThreadCount() > 1) {
            std::unique_ptr<char[]> data(new char[size_t(size)]);
            qint64 got = 0;
            while (got < size) {
                const qint64 n = file.read(data.get() + got, size - got);
                if (n <= 0)
                    break;
                got += n;
            }
            if (got == size) {
                TStreamReader stream(data.get(), size);
                return ReadList(stream, badFileMessage);
            }
            if (file.error() != QFileDevice::NoError || !file.seek(0))
                throw EReadError(QStringLiteral("the file could not be read"));
        }
        // The file is read in blocks as the records are taken, never held
        // whole: a buffer that stays in the cache rather than a copy of the
        // file.
        TStreamReader stream(file, size, ReadBlockBytes);
        return ReadList(stream, badFileMessage);
    } catch (const EReadError &e) {
        if (file.error() != QFileDevice::NoError)
            throw EReadError(QStringLiteral("Cannot read the file %1: %2").arg(Shown(fileName), file.errorString()));
        throw EReadError(QStringLiteral("%1 (%2)").arg(e.Message(), Shown(fileName)));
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
    SaveUserFile(fileName, data);
}
