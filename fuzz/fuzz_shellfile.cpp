// Feeds arbitrary bytes, as a file, to the reader of an older single-shell
// file. A shell it accepts keeps pictures of shell sizes and survives its
// record being written and read again.

#include "designers/shells/kvDesignerObj.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/kivo-fuzz-XXXXXX")
                                                                     : QDir::tempPath() + QStringLiteral("/kivo-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("shell.kvx"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TKVColorScheme shell;
    try {
        shell.LoadFromFile(path);
    } catch (const EKivoError &) {
        return 0;
    }
    for (const QImage *p : {shell.Thumbnail.get(), shell.Texture.get()})
        if (p && (p->width() > MaxSchemePictureSide || p->height() > MaxSchemePictureSide))
            std::abort();
    QBuffer record;
    record.open(QIODevice::WriteOnly);
    shell.SaveToStream(record);
    record.close();
    record.open(QIODevice::ReadOnly);
    TKVColorScheme again;
    again.LoadFromStream(record);
    if (again.Body != shell.Body || again.Head != shell.Head || again.Stripe != shell.Stripe)
        std::abort();
    return 0;
}
