// Feeds arbitrary bytes to the work-file reader, with the robot's shell read
// as the simulator reads it. Whatever it accepts is written again and must
// read back to the same bytes.

#include "designers/shells/kvDesignerObj.h"
#include "simulator/uWorkFile.h"

#include <QBuffer>
#include <cstdlib>

namespace {

struct TRead {
    TWorkFile Work;
    std::unique_ptr<TKVColorScheme> Shell;
};

TRead Read(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TRead r;
    r.Work = ReadWorkFile(buffer, [&r](QIODevice &device) {
        r.Shell = std::make_unique<TKVColorScheme>();
        r.Shell->LoadFromStream(device);
    });
    return r;
}

QByteArray Written(const TRead &r)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteWorkFile(buffer, r.Work.Mats, r.Work.CurrentMatId, r.Work.DefaultShell || !r.Shell,
                  [&r](QIODevice &device) { r.Shell->SaveToStream(device); });
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TRead read;
    try {
        read = Read(input);
    } catch (const EKivoError &) {
        return 0;
    }
    RemoveUnknownCommands(read.Work.Mats);
    const QByteArray first = Written(read);
    const QByteArray second = Written(Read(first));
    if (first != second)
        std::abort();
    return 0;
}
