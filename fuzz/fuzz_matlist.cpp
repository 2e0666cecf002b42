// Feeds arbitrary bytes to the mat-list reader. Whatever it accepts must
// survive the writer and read back to the same bytes, and the model's
// queries must cope with any stored value.

#include "common/model/uMatListFile.h"

#include <QBuffer>
#include <cstdlib>

namespace {

QByteArray Written(const TMatList &mats)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteMatList(buffer, mats);
    return bytes;
}

TMatList Read(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadMatList(buffer, QStringLiteral("Not a valid file"));
}

// The same bytes read through a device in small blocks, as files are read:
// the same mats or a failure, whatever the input.
bool ReadsAlikeInBlocks(const QByteArray &bytes, const TMatList *inPlace)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    try {
        TStreamReader stream(buffer, buffer.size(), TStreamReader::MinBufferBytes + qint64(bytes.size() % 61));
        const int32_t version = stream.ReadInt32();
        if (!IsMatRecordVersion(version))
            return inPlace == nullptr;
        const TMatList mats = ReadMatRecords(stream, version);
        return inPlace && Written(mats) == Written(*inPlace);
    } catch (const EKivoError &) {
        return inPlace == nullptr;
    }
}

// What a read gives: the mats, or the error.
template <typename Read>
QByteArray Outcome(Read read)
{
    try {
        return Written(read());
    } catch (const EKivoError &e) {
        return QByteArray("error: ") + e.what();
    }
}

// The bytes read in parts, with the mats decoded on threads (and at times
// a device that gives fewer bytes than it claims, as a file cut while it is
// read): the same mats or the same error as a read of them in blocks.
bool ReadsAlikeOnThreads(const QByteArray &bytes)
{
    const qint64 claimed = bytes.size() + (bytes.size() % 7 == 0 ? bytes.size() % 50 : 0);
    QByteArray first = bytes, second = bytes;
    QBuffer inBlocks(&first), onThreads(&second);
    inBlocks.open(QIODevice::ReadOnly);
    onThreads.open(QIODevice::ReadOnly);
    const QByteArray expected = Outcome([&] {
        TStreamReader stream(inBlocks, claimed, TStreamReader::MinBufferBytes + qint64(bytes.size() % 53));
        const int32_t version = stream.ReadInt32();
        if (!IsMatRecordVersion(version))
            throw EBadFile(QStringLiteral("bad version"));
        return ReadMatRecords(stream, version);
    });
    const int threads = 2 + int(bytes.size() % 3);
    const qint64 partBytes = TStreamReader::MinBufferBytes + bytes.size() % 400;
    return expected == Outcome([&] {
               TStreamReader head(onThreads, claimed, TStreamReader::MinBufferBytes);
               const int32_t version = head.ReadInt32();
               if (!IsMatRecordVersion(version))
                   throw EBadFile(QStringLiteral("bad version"));
               // The version alone from the device: the list follows it.
               onThreads.seek(4);
               return ReadMatRecordsOnThreads(onThreads, claimed - 4, version, threads, partBytes);
           });
}

void Query(TKVMat &m)
{
    TKVMat copy;
    copy.Assign(&m);
    (void)m.PerspectiveCamera(m.ViewRect);
    (void)m.PlanCamera(TRectI{0, 0, 640, 480});
    (void)m.PicturePath();
    (void)m.AudioPath();
    (void)m.CommandCaption(0);
    (void)m.HasActivityAudio();
    (void)SquareToWorld(m.Cols, m.Rows, m.Rows, m.Cols);
    for (const auto &a : m.Activities) {
        int32_t col, row;
        a->GetHomeSquare(col, row);
        (void)a->TargetSet();
        (void)a->TargetCount();
        (void)a->SquareAction(col);
        TSquareInfo info;
        (void)a->FindSquare(col, row, info);
        (void)a->FindSquareFromTop(col, row, info);
        (void)a->AudioPath();
        a->SetHomeSquare(col);
    }
    copy.ClearAllCommands();
    copy.DeleteActivity(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!ReadsAlikeOnThreads(input))
        std::abort();
    TMatList mats;
    try {
        mats = Read(input);
    } catch (const EKivoError &) {
        if (!ReadsAlikeInBlocks(input, nullptr))
            std::abort();
        return 0;
    }
    if (!ReadsAlikeInBlocks(input, &mats))
        std::abort();
    // The writer's output is version 27903 and reads back to itself.
    const QByteArray first = Written(mats);
    const QByteArray second = Written(Read(first));
    if (first != second)
        std::abort();
    for (auto &m : mats)
        Query(*m);
    return 0;
}
