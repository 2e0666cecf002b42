// Feeds arbitrary bytes to the user picture library reader, through a file
// as the programs read it. A library it accepts holds no more records than
// the bytes can carry, names that are not bare give no path, and it writes
// and reads back to the same pictures. A refused file leaves the library as
// it was.

#include "designers/shells/kvUserPicObjects.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

const QString &InputFile()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/") + UserLibFileName;
    return path;
}

QByteArray Written(const TUserTextureLib &lib)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    lib.SaveToStream(buffer);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile f(InputFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    TUserTextureLib lib;
    lib.Folder = QStringLiteral("/nonexistent-kivo-fuzz/");
    lib.Add(QStringLiteral("mykivo7.png"), 7);
    try {
        lib.LoadFromFile(InputFile());
    } catch (const EKivoError &) {
        // Refused: the library is unchanged.
        if (lib.Count() != 1 || lib.Items(0)->ID != 7)
            std::abort();
        return 0;
    }
    // Magic and count, then at least an ID and a length a record.
    if (size < 8 || size_t(lib.Count()) > (size - 8) / 8)
        std::abort();
    for (int i = 0; i < lib.Count(); ++i) {
        const TUserPicInfo *p = lib.Items(i);
        const QString path = lib.PathOf(*p);
        if (!p->HasBareName() ? !path.isEmpty() : path != lib.Folder + p->FileName)
            std::abort();
    }
    // The next picture's ID is one no picture has.
    const int32_t next = lib.NextID();
    for (int i = 0; i < lib.Count(); ++i)
        if (lib.Items(i)->ID == next)
            std::abort();
    (void)UserGridLayout(lib);
    (void)UserGridRows(lib.Count());
    // The current form keeps every picture.
    const QByteArray first = Written(lib);
    TUserTextureLib again;
    {
        QByteArray copy = first;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        again.LoadFromStream(buffer);
    }
    if (again.Count() != lib.Count() || Written(again) != first)
        std::abort();
    for (int i = 0; i < lib.Count(); ++i)
        if (again.Items(i)->ID != lib.Items(i)->ID || again.Items(i)->FileName != lib.Items(i)->FileName)
            std::abort();
    return 0;
}
