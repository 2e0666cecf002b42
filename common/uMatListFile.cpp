#include "uMatListFile.h"

#include "uFileUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

// Files up to this size are read into memory in one go and parsed from
// there; larger ones are parsed from the (buffered) file itself.
constexpr qint64 WholeReadLimit = qint64(256) * 1024 * 1024;

QString Shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

TMatList ReadOpenFile(QFile &file, const QString &badFileMessage)
{
    if (file.isSequential()) {
        // A pipe or a device: its size is unknown, so read a bounded amount.
        QByteArray data = file.read(WholeReadLimit + 1);
        if (data.size() > WholeReadLimit)
            throw EReadError(QStringLiteral("Read error: the file is too large"));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return ReadMatList(buffer, badFileMessage);
    }
    if (file.size() > WholeReadLimit)
        return ReadMatList(file, badFileMessage);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Read error: %1").arg(file.errorString()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered); // the data is in memory already
    return ReadMatList(buffer, badFileMessage);
}

} // namespace

TMatList ReadMatList(QIODevice &device, const QString &badFileMessage)
{
    TStreamReader stream(device);
    const int32_t version = stream.ReadInt32();
    if (!IsMatRecordVersion(version))
        throw EBadFile(badFileMessage);
    return ReadMatRecords(stream, version);
}

TMatList ReadMatListFile(const QString &fileName, const QString &badFileMessage)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Cannot open the file %1: %2").arg(Shown(fileName), file.errorString()));
    try {
        return ReadOpenFile(file, badFileMessage);
    } catch (const EReadError &e) {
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
